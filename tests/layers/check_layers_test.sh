#!/bin/sh
# scripts/check-layers on a small tree of its own: clean, it passes; with an include that runs up the order,
# a platform file that includes a game header, a game header that includes SDL, a test that includes a
# folder above its own, a link list that names a folder the code does not use, or a stale tolerated entry,
# it fails and names each.
set -eu
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() { python3 "$repo/scripts/check-layers" --root "$work" >"$work/out" 2>&1; }
expect() { grep -qF "$1" "$work/out" || { echo "expected: $1"; cat "$work/out"; exit 1; }; }

mkdir -p "$work/src/platform/core" "$work/src/items" "$work/src/flow" "$work/scripts"
cp "$repo/src/CMakeLists.txt" "$work/src/CMakeLists.txt"
printf '#pragma once\n#include "platform/core/Event.h"\n' >"$work/src/items/Item.h"
printf '#include "items/Item.h"\n#include "flow/GameController.h"\n' >"$work/src/flow/GameController.cpp"
: >"$work/src/flow/GameController.h"
: >"$work/src/platform/core/Event.h"
check || { echo "a tree whose includes point down failed"; cat "$work/out"; exit 1; }

printf '#include "flow/GameController.h"\n' >>"$work/src/items/Item.h"
printf '#include <SDL2/SDL.h>\n' >>"$work/src/items/Item.h"
printf '#include "items/Item.h"\n' >"$work/src/platform/core/Event.cpp"
printf 'fp_library(game_flow DEPS game_items game_ui)\n' >"$work/src/flow/CMakeLists.txt"
mkdir -p "$work/tests/items"
printf '#include "items/Item.h"\n#include "flow/GameController.h"\n' >"$work/tests/items/ItemTest.cpp"
printf 'src/flow/GameController.cpp items/Gone.h\n' >"$work/scripts/layers-tolerated.txt"
if check; then echo "upward includes passed"; cat "$work/out"; exit 1; fi
expect "src/items/Item.h:3: items includes flow/GameController.h, but flow is above items"
expect "src/items/Item.h:4: a game header includes <SDL2/SDL.h>"
expect "src/platform/core/Event.cpp:1: the engine layer includes the game header items/Item.h"
expect "'src/flow/GameController.cpp items/Gone.h' no longer occurs"
expect "src/flow/CMakeLists.txt: links game_ui, whose headers the folder's code never includes"
expect "tests/items/ItemTest.cpp:2: a test of items includes flow/GameController.h, but flow is above items"

# A tolerated upward include is reported, not failed.
printf 'src/items/Item.h flow/GameController.h\n' >"$work/scripts/layers-tolerated.txt"
sed -i '/SDL/d' "$work/src/items/Item.h"
rm "$work/src/platform/core/Event.cpp" "$work/tests/items/ItemTest.cpp" "$work/src/flow/CMakeLists.txt"
check || { echo "a tolerated include failed"; cat "$work/out"; exit 1; }
expect "1 known upward includes still to remove"
echo "check-layers: all cases behave"
