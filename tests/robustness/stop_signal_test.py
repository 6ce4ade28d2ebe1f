#!/usr/bin/env python3
"""SIGTERM ends the real game within about a second, whatever it is doing: in play it finishes the frame,
saves and exits 0; in a frame that never ends (the simulator's injected hang, a stand-in for any loop that
runs away inside a frame) it is stopped there a second later, exit 1, keeping what was saved.

Usage: stop_signal_test.py --binary build/release/flushpoint     (exit 0 when every case holds)
"""

import argparse
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

GUARD_SECONDS = 5  # a failure guard, not a timing: the game is asked to stop within about a second

# (name, extra arguments, level starts to wait for before the signal, the exit status expected)
CASES = [
    ("in play", ["--levels", "50"], 1, 0),
    # The hang starts with the second level, right after its level_start line.
    ("in a frame that never ends", ["--levels", "3", "--fixed-dt", "--sim-rows", "1", "--sim-fault", "hang"],
     2, 1),
]


def level_starts(log_path):
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            return sum(1 for line in f if line.rstrip().endswith("[info] level_start"))
    except FileNotFoundError:
        return 0


def run_case(binary, name, extra, starts, expected):
    data_dir = tempfile.mkdtemp(prefix="stop-signal-")
    log_path = os.path.join(data_dir, "flushpoint.log")
    game = subprocess.Popen([binary, "--headless", "--bot", "--seed", "3", "--data-dir", data_dir] + extra,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while level_starts(log_path) < starts:
        if game.poll() is not None or time.monotonic() > deadline:
            game.kill()
            return f"{name}: the game never reached level start {starts} (status {game.wait()})"
        time.sleep(0.02)
    time.sleep(0.2)  # into the level (or its hang)
    game.send_signal(signal.SIGTERM)
    try:
        status = game.wait(GUARD_SECONDS)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        return f"{name}: still running {GUARD_SECONDS} s after SIGTERM"
    err = game.stderr.read().decode(errors="replace")
    if status != expected:
        return f"{name}: exit status {status}, expected {expected}; stderr tail: {err[-400:]}"
    with sqlite3.connect(os.path.join(data_dir, "save.db")) as db:
        if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            return f"{name}: the save fails its integrity check"
        level = db.execute("SELECT value FROM save_store WHERE key = 'CurrLevelLocation'").fetchone()
        if starts > 1 and (not level or level[0] < starts - 1):
            return f"{name}: the finished level was not kept (CurrLevelLocation {level})"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    results = [run_case(args.binary, *case) for case in CASES]
    failures = [f for f in results if f]
    for case, failure in zip(CASES, results):
        print(f"{'FAIL' if failure else 'ok  '} {case[0]}" + (f": {failure}" if failure else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
