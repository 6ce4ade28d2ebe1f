#!/usr/bin/env python3
"""Kill test: the bot plays, the process is killed with SIGKILL at a random moment, and the next launch
must find every bit of progress the game reported writing.

After each kill it checks that
  - save.db passes SQLite's integrity check and was never set aside as unreadable;
  - the counters that only grow (level counter, player level, card counts, upgrade levels, quest progress;
    see MONOTONE) did not go back, and every saved key is known to the test as growing or not;
  - every key holds the last value the killed process traced as committed (--trace-saves), and keys it did
    not write kept their value from before;
  - analytics.jsonl and social.jsonl hold whole JSON lines; a torn last line is allowed only as the very
    end of the file, and the next launch must cut it off (and say so in the log) without failing. (Every
    third kill the test cuts the end of analytics.jsonl itself, as a power loss would.)

Usage: kill_test.py --binary build/release/flushpoint [--kills 10] [--seed 1] [--keep DIR]
Exit status 0 when every kill passes; the last lines say what failed otherwise.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

# Every key the game saves, by whether play may lower it. Keys that never go down while playing:
#   CurrLevelLocation   the level counter: +1 per level won, never reset
#   CurrLevelChests     the player level: +1 per level-up
#   Card_W:<item>       weapon cards: chests and quest rewards add, nothing spends them
#   Upgrade[<type>]     upgrade levels: bought one at a time, never sold
#   Q:<quest> G:<n>     a quest goal's progress: counted up, kept once the goal is met
#   Q:<quest> Done      1 once a quest is paid (written before the reward: never paid twice)
MONOTONE = [re.compile(p) for p in (r"^CurrLevelLocation$", r"^CurrLevelChests$", r"^Card_W:.+$",
                                    r"^Upgrade\[[A-Za-z]+\]$", r"^Q:.+ G:\d+$", r"^Q:.+ Done$")]
# Keys that play lowers as it should:
#   CurrMoney, CurrDiamond       balances: upgrades are paid for
#   CountSimpleBox, CountADBox   unopened chests: opening one spends it
#   CurrExperience               experience inside the level: starts again at each level-up
#   CurrWeapon                   the weapon in hand: any unlocked one may be chosen
#   LastIndexLocation            the last level part's template index
MAY_GO_DOWN = [re.compile(p) for p in (r"^Curr(Money|Diamond)$", r"^Count(SimpleBox|ADBox)$", r"^CurrExperience$",
                                       r"^CurrWeapon$", r"^LastIndexLocation$")]
JSONL_FILES = ("analytics.jsonl", "social.jsonl")


def read_saves(db_path):
    """(integrity result, {key: value}) of save_store, read the way the game reads it (WAL included)."""
    con = sqlite3.connect(db_path)
    try:
        integrity = con.execute("PRAGMA integrity_check").fetchone()[0]
        rows = dict(con.execute("SELECT key, value FROM save_store").fetchall())
    finally:
        con.close()
    return integrity, rows


def last_traced(stderr_text):
    """(committed, in flight) of a --trace-saves stream: the last committed value of each key, and the
    value of a write begun ("saving") after it and not reported committed, which the kill may or may not
    have let reach the file. A torn last line is ignored."""
    values = {}
    writing = {}
    lines = stderr_text.split("\n")
    for line in lines[:-1]:  # the text after the last newline may have been cut by the kill
        if line.startswith("save "):
            target, rest = values, line[5:]
        elif line.startswith("saving "):
            target, rest = writing, line[7:]
        else:
            continue
        key, _, value = rest.rpartition(" ")
        try:
            target[key] = int(value)
        except ValueError:
            continue
        if target is values:
            writing.pop(key, None)
    return values, writing


def check_jsonl(path):
    """(torn tail bytes, problems) of one JSONL file: every whole line must be a JSON object."""
    if not os.path.exists(path):
        return 0, []
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    whole, _, tail = data.rpartition(b"\n")
    if not whole and not data.endswith(b"\n"):
        whole, tail = b"", data
    for n, line in enumerate(whole.split(b"\n") if whole else [], 1):
        try:
            if not isinstance(json.loads(line), dict):
                problems.append(f"{os.path.basename(path)} line {n}: not a JSON object")
        except ValueError:
            problems.append(f"{os.path.basename(path)} line {n}: not whole JSON: {line[:80]!r}")
    return len(tail), problems


def run_game(binary, data_dir, seed, extra, timeout=None):
    cmd = [binary, "--headless", "--fixed-dt", "--seed", str(seed), "--data-dir", data_dir, "--log-level",
           "warning", "--trace-saves"] + extra
    return subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--kills", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--min-delay", type=float, default=0.3, help="earliest kill, seconds after launch")
    ap.add_argument("--max-delay", type=float, default=3.0, help="latest kill, seconds after launch")
    ap.add_argument("--tear-every", type=int, default=3, help="cut the analytics file's end after every Nth kill")
    ap.add_argument("--keep", help="use and keep this data directory instead of a temporary one")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    work = args.keep or tempfile.mkdtemp(prefix="fp-kill-")
    if args.keep:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    data_dir = os.path.join(work, "data")
    os.makedirs(data_dir, exist_ok=True)
    db_path = os.path.join(data_dir, "save.db")

    before = {}
    monotone_seen = set()  # monotone keys checked at least once
    moved_forward = {}  # monotone key -> kills after which it had grown
    passed = 0
    torn_seen = 0
    failures = []
    start = time.time()
    for kill in range(1, args.kills + 1):
        delay = rng.uniform(args.min_delay, args.max_delay)
        proc = run_game(args.binary, data_dir, args.seed * 1000 + kill,
                        ["--bot", "--keep-going", "--levels", "100000"])
        # Read standard error while it runs so the pipe never fills, then kill at the chosen moment.
        chunks = []
        os.set_blocking(proc.stderr.fileno(), False)
        deadline = time.time() + delay
        while time.time() < deadline and proc.poll() is None:
            time.sleep(0.01)
            try:
                chunk = proc.stderr.read()
                if chunk:
                    chunks.append(chunk)
            except BlockingIOError:
                pass
        exited_early = proc.poll() is not None
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        rest = proc.stderr.read()
        if rest:
            chunks.append(rest)
        proc.stderr.close()
        trace, in_flight = last_traced(b"".join(chunks).decode("utf-8", "replace"))

        problems = []
        if exited_early:
            problems.append(f"the game exited by itself (status {proc.returncode}) before the kill")
        if any(n.startswith("save.db.corrupt-") for n in os.listdir(data_dir)):
            problems.append("save.db was set aside as unreadable")
        if os.path.exists(db_path):
            integrity, after = read_saves(db_path)
            if integrity != "ok":
                problems.append(f"integrity_check: {integrity}")
        else:
            after = {}
            if trace:
                problems.append("save.db is missing though saves were traced")
        for key, value in sorted(after.items()):
            old = before.get(key)
            monotone = any(p.match(key) for p in MONOTONE)
            if not monotone and not any(p.match(key) for p in MAY_GO_DOWN):
                problems.append(f"{key} is a save key this test does not know: list it in MONOTONE or "
                                f"MAY_GO_DOWN in kill_test.py")
            if old is not None and monotone:
                if value < old:
                    problems.append(f"{key} went back from {old} to {value}")
                elif value > old:
                    moved_forward[key] = moved_forward.get(key, 0) + 1
            if monotone:
                monotone_seen.add(key)
            expected = trace.get(key, old)
            if expected is not None and value != expected and value != in_flight.get(key):
                problems.append(f"{key} = {value}, but the last value written was {expected}")
        for key in before:
            if key not in after:
                problems.append(f"{key} (was {before[key]}) is gone")
        for key in trace:
            if key not in after:
                problems.append(f"{key} was traced as {trace[key]} but is not in the file")
        torn = {}
        for name in JSONL_FILES:
            torn[name], jsonl_problems = check_jsonl(os.path.join(data_dir, name))
            problems += jsonl_problems
        # A kill lands between write calls, each of which appends whole lines; a power loss can cut one.
        # Every few kills the file gets the cut end such a loss leaves, for the relaunch to deal with.
        analytics = os.path.join(data_dir, "analytics.jsonl")
        if args.tear_every and kill % args.tear_every == 0 and not torn["analytics.jsonl"] and \
                os.path.exists(analytics):
            with open(analytics, "ab") as f:
                f.write(b'{"seq":999999,"time":"2026-01-01T00:00:0')
            torn["analytics.jsonl"] = 1

        # The next launch reads everything back; a torn tail is cut off and counted, never fatal.
        log_path = os.path.join(data_dir, "flushpoint.log")
        log_size = os.path.getsize(log_path) if os.path.exists(log_path) else 0
        check = subprocess.run([args.binary, "--headless", "--frames", "3", "--fixed-dt", "--data-dir", data_dir,
                                "--log-level", "warning"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               timeout=120)
        if check.returncode != 0:
            problems.append(f"the relaunch failed with status {check.returncode}: "
                            f"{check.stderr.decode(errors='replace')[-300:]}")
        with open(log_path, "rb") as f:
            f.seek(log_size)
            new_log = f.read().decode("utf-8", "replace")
        for name in JSONL_FILES:
            tail, jsonl_problems = check_jsonl(os.path.join(data_dir, name))
            problems += [p + " (after the relaunch)" for p in jsonl_problems]
            if tail:
                problems.append(f"{name} still ends in a torn line after the relaunch")
            if torn[name]:
                torn_seen += 1
                if "torn line" not in new_log:
                    problems.append(f"the relaunch did not report the torn end of {name}")
        _, before = read_saves(db_path) if os.path.exists(db_path) else ("ok", {})

        level = after.get("CurrLevelLocation", 0)
        status = "ok" if not problems else "FAIL"
        print(f"kill {kill}/{args.kills} after {delay:.2f} s: {status}, {len(trace)} keys traced, "
              f"level counter {level}, player level {after.get('CurrLevelChests', 0)}", flush=True)
        if problems:
            failures.append((kill, problems))
            for p in problems:
                print(f"    {p}", flush=True)
        else:
            passed += 1

    def group(key):
        return {"CurrLevelLocation": "level counter", "CurrLevelChests": "player level"}.get(key) or \
            ("card counts" if key.startswith("Card_W:") else "upgrade levels" if key.startswith("Upgrade[")
             else "quest progress")
    grown = {}
    for key, n in moved_forward.items():
        grown[group(key)] = grown.get(group(key), 0) + n
    print(f"monotone keys: {len(monotone_seen)} checked, each never went back; grew across a kill: " +
          (", ".join(f"{name} {n} times" for name, n in sorted(grown.items())) or "none"))
    print(f"kill test: {passed} of {args.kills} kills passed in {time.time() - start:.0f} s "
          f"(final level counter {before.get('CurrLevelLocation', 0)}, {torn_seen} torn JSONL ends cut off at the relaunch)")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if passed == args.kills else 1


if __name__ == "__main__":
    sys.exit(main())
