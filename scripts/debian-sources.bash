# Debian source packages without touching /etc/apt, for the scripts that build libraries from them
# (scripts/build-web-deps, scripts/fetch-sources). Sourced, not run. The caller sets WORK (a scratch
# folder of its own) and defines say().

# A private apt set-up: deb-src entries with the URIs, suites and components of the machine's own deb
# entries, lists under $WORK/apt. Nothing in /etc/apt changes.
APT_OPTS=()
apt_setup() {
    [ ${#APT_OPTS[@]} -eq 0 ] || return 0
    local d="$WORK/apt"
    mkdir -p "$d/lists/partial" "$d/cache/archives/partial" "$d/sources"
    shopt -s nullglob
    local f n=0
    for f in /etc/apt/sources.list.d/*.sources; do
        # deb822: one stanza per entry; only stanzas whose Types has "deb" become deb-src ones.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*[ \t]deb([ \t\n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
            "$f" >"$d/sources/$n.sources"
        n=$((n + 1))
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$d/sources/$n.list"
        n=$((n + 1))
    done
    shopt -u nullglob
    APT_OPTS=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$d/sources"
              -o "Dir::State::Lists=$d/lists" -o "Dir::Cache=$d/cache" -o "Debug::NoLocking=1"
              -o "APT::Sandbox::User=root")
    say "reading the source package lists"
    apt-get -qq "${APT_OPTS[@]}" update
}

# source_version DEV-PACKAGE: "source=version" of the installed package (scripts/install-deps installed it).
source_version() {
    local v
    v=$(dpkg-query -W -f='${db:Status-Status} ${source:Package}=${source:Version}' "$1" 2>/dev/null) || v=""
    [[ "$v" == "installed "* ]] || { echo "$(basename "$0"): $1 is not installed" >&2; return 1; }
    printf '%s' "${v#installed }"
}

# fetch_source SOURCE[=VERSION]: downloads and unpacks it under $WORK; prints the unpacked folder.
# apt_setup has run before.
fetch_source() {
    local dir="$WORK/src/${1%%=*}"
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get -qq "${APT_OPTS[@]}" source --download-only "$1" >/dev/null 2>&1) \
        || { echo "$(basename "$0"): apt-get source $1 failed" >&2; return 1; }
    (cd "$dir" && dpkg-source --no-check -x ./*.dsc unpacked >/dev/null)
    printf '%s\n' "$dir/unpacked"
}
