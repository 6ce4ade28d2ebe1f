#!/bin/sh
# scripts/check-portable-math on a made-up build: a fast-math file, a -march file and a file without
# -ffp-contract=off are each named, and the check fails; a build of clean commands passes.
set -eu
root=$1
tmp=$(mktemp -d)
prebuilt=$(mktemp -d) # outside the build, as /usr/lib is
trap 'rm -rf "$tmp" "$prebuilt"' EXIT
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

# The binary's side: of a made-up link step, an object of this build that calls sinf is named with its
# symbol; a prebuilt archive outside the build is named too unless it is a tolerated one; a build whose
# objects call only fp_ functions passes.
mkdir -p "$tmp/src"
printf '#include <math.h>\nfloat f(float x) { return sinf(x) + powf(x, 2.5f); }\n' >"$tmp/src/bad.c"
printf 'float fp_sinf(float);\nfloat g(float x) { return fp_sinf(x); }\n' >"$tmp/src/good.c"
printf '#include <math.h>\ndouble h(double x) { return atan2(x, 1.0); }\n' >"$tmp/src/prebuilt.c"
cc -O2 -fno-builtin -c "$tmp/src/bad.c" -o "$tmp/bad.o"
cc -O2 -c "$tmp/src/good.c" -o "$tmp/good.o"
cc -O2 -fno-builtin -c "$tmp/src/prebuilt.c" -o "$prebuilt/prebuilt.o"
ar rcs "$prebuilt/libother.a" "$prebuilt/prebuilt.o"
ar rcs "$prebuilt/libimgui.a" "$prebuilt/prebuilt.o"
echo "[]" >"$tmp/compile_commands.json"
link() {
    printf 'build game: CXX_EXECUTABLE_LINKER %s | x || y\n  LINK_LIBRARIES = %s\n' "$1" "$2" >"$tmp/build.ninja"
}
link "good.o bad.o" "$prebuilt/libother.a $prebuilt/libimgui.a"
if out=$("$root/scripts/check-portable-math" --build "$tmp" --target game); then
    echo "the check passed objects that call the C library's sinf"; exit 1
fi
for want in "bad.o (bad.o): references sinf" "bad.o (bad.o): references powf" \
    "libother.a (prebuilt.o): references atan2"; do
    echo "$out" | grep -qF "$want" || { echo "missing: $want"; echo "$out"; exit 1; }
done
if echo "$out" | grep -qE "good.o|libimgui"; then echo "a clean or tolerated input was named: $out"; exit 1; fi
link "good.o" "$prebuilt/libimgui.a"
"$root/scripts/check-portable-math" --build "$tmp" --target game
