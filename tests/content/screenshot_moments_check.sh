#!/bin/sh
# Runs the real game offscreen to check that screenshots can be aimed at a moment of play:
#   1. --screenshot-at play with the bot writes a PNG once the first level runs;
#   2. --screenshot-at lose with the bot playing to lose writes a PNG of the lose panel;
#   3. --screenshot-at win writes a PNG of a won level's results, --screenshot-at pause one of the pause
#      panel (the bot taps the pause button 2 s into its first level), --screenshot-at chest one of the
#      first chest bursting open and --screenshot-at unlocked one of the first weapon a chest unlocks (the
#      bot watches each step of its chests);
#   4. --screenshot-at menu writes one of the menu after the bot's first won level, --screenshot-at damage
#      one of the first moment with three damage numbers on the screen;
#   5. an unknown moment is a usage error (exit 2) and writes nothing.
# Small windows keep the software renderer quick. Screenshot runs step a fixed 1/60 s, so with a seed they
# replay exactly: the losing bot does not always lose (the character shoots whatever it faces, and at level
# 17 it wins about half its fights), and seed 5 is one that loses its first fight. --seconds bounds the game
# time, so a change that makes the bot win fails here with a message instead of running on.
# Usage: tests/content/screenshot_moments_check.sh path/to/flushpoint   (exit 0 when all hold)
set -eu
bin=${1:?usage: $0 path/to/flushpoint}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin" --screenshot "$work/play.png" --window 270x480 --bot --screenshot-at play --frames 30 --seed 1 \
    --seconds 60 --data-dir "$work/a" \
    --log-level warning >/dev/null
test -s "$work/play.png" || { echo "no play screenshot"; exit 1; }

"$bin" --screenshot "$work/lose.png" --window 270x480 --bot --bot-lose --start-level 17 --screenshot-at lose --frames 5 \
    --seed 5 --seconds 90 --data-dir "$work/b" --log-level warning >/dev/null
test -s "$work/lose.png" || { echo "no lose screenshot"; exit 1; }

# The first unlock comes in the third level's menu.
for moment in win:60 pause:60 chest:60 unlocked:150; do
    seconds=${moment#*:}
    moment=${moment%:*}
    "$bin" --screenshot "$work/$moment.png" --window 270x480 --bot --screenshot-at $moment --frames 20 --seed 1 \
        --seconds $seconds --data-dir "$work/$moment" --log-level warning >/dev/null
    test -s "$work/$moment.png" || { echo "no $moment screenshot"; exit 1; }
done

for moment in menu damage; do
    "$bin" --screenshot "$work/$moment.png" --window 270x480 --bot --screenshot-at $moment --frames 5 --seed 1 \
        --start-level 3 --seconds 60 --data-dir "$work/$moment" --log-level warning >/dev/null
    test -s "$work/$moment.png" || { echo "no $moment screenshot"; exit 1; }
done

set +e
"$bin" --screenshot "$work/x.png" --screenshot-at dawn --data-dir "$work/c" >/dev/null 2>&1
rc=$?
set -e
test "$rc" -eq 2 || { echo "an unknown moment exited $rc, expected 2"; exit 1; }
test ! -e "$work/x.png" || { echo "an unknown moment wrote a screenshot"; exit 1; }
echo "screenshot moments: ok"
