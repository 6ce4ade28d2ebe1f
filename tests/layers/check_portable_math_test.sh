#!/bin/sh
# scripts/check-portable-math on a made-up build: a fast-math file, a -march file and a file without
# -ffp-contract=off are each named, and the check fails; a build of clean commands passes.
set -eu
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ok="-O2 -ffp-contract=off -c"
cat >"$tmp/compile_commands.json" <<JSON
[{"directory": "$tmp", "command": "c++ $ok -ffast-math $root/src/a.cpp", "file": "$root/src/a.cpp"},
 {"directory": "$tmp", "command": "c++ $ok -march=native $root/src/b.cpp", "file": "$root/src/b.cpp"},
 {"directory": "$tmp", "command": "c++ -O2 -c $root/src/c.cpp", "file": "$root/src/c.cpp"},
 {"directory": "$tmp", "command": "c++ $ok $root/src/d.cpp", "file": "$root/src/d.cpp"}]
JSON
if out=$("$root/scripts/check-portable-math" --build "$tmp" --flags-only); then
    echo "the check passed a build with forbidden flags"; exit 1
fi
for want in "src/a.cpp: compiled with -ffast-math" "src/b.cpp: compiled with -march=native" \
    "src/c.cpp: compiled without -ffp-contract=off"; do
    echo "$out" | grep -qF "$want" || { echo "missing: $want"; echo "$out"; exit 1; }
done
if echo "$out" | grep -q "d.cpp"; then echo "a clean file was named: $out"; exit 1; fi
echo "[{\"directory\": \"$tmp\", \"command\": \"c++ $ok $root/src/d.cpp\", \"file\": \"$root/src/d.cpp\"}]" \
    >"$tmp/compile_commands.json"
"$root/scripts/check-portable-math" --build "$tmp" --flags-only
