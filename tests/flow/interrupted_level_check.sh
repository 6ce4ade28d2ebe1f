#!/bin/sh
# Runs the real game to check how interrupted levels reach analytics.jsonl:
#   1. the bot plays in real time, the process is killed (SIGKILL) mid-level, the next launch reports
#      "level_finish" with result "game_close" and a time of at least 1 s (never negative);
#   2. with enemies that kill in one strike, the bot dies, taps restart, and the reloaded scene reports
#      "lose" within the same run.
# Usage: tests/flow/interrupted_level_check.sh path/to/flushpoint   (exit 0 when both hold)
set -eu
bin=${1:?usage: $0 path/to/flushpoint}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

last_finish() { grep '"event":"level_finish"' "$1" | tail -n 1; }

# 1. Kill in the middle of the first level: 2 s after its "level_start" reached the file (the start gate
# opens 2 s after launch; a slow or busy machine may take longer to get there, so wait for it).
"$bin" --headless --bot --levels 3 --data-dir "$work/kill" --log-level warning >/dev/null &
pid=$!
waited=0
until grep -q '"event":"level_start"' "$work/kill/analytics.jsonl" 2>/dev/null; do
    waited=$((waited + 1))
    [ "$waited" -le 600 ] || { kill -KILL "$pid"; echo "FAIL: no level started within 60 s"; exit 1; }
    sleep 0.1
done
sleep 2
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
if grep -q '"event":"level_finish"' "$work/kill/analytics.jsonl"; then
    echo "FAIL: a level finished before the kill"; exit 1
fi
"$bin" --headless --frames 5 --data-dir "$work/kill" --log-level warning >/dev/null
line=$(last_finish "$work/kill/analytics.jsonl")
echo "after the kill: $line"
echo "$line" | grep -q '"result":"game_close","time":[1-9][0-9]*}' || { echo "FAIL: expected game_close with time >= 1"; exit 1; }

# 2. Death, restart, "lose".
cp -r "$root/assets" "$work/assets"
sed -i 's/"damage": [0-9]*/"damage": 500/' "$work/assets/data/enemies.json"
status=0
FLUSHPOINT_ASSETS="$work/assets" "$bin" --headless --bot --bot-lose --levels 6 --fixed-dt --seed 1 \
    --data-dir "$work/lose" --log-level warning || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: a lost run exits 1, got $status"; exit 1; }
line=$(last_finish "$work/lose/analytics.jsonl")
echo "after the death: $line"
echo "$line" | grep -q '"result":"lose","time":[0-9][0-9]*}' || {
    echo "FAIL: expected lose (does the lose panel's restart button reach CanvasController::OnRestart?)"
    exit 1
}
echo "OK"
