#!/usr/bin/env python3
"""Bad saved values on the real game: each case writes values into save.db that the game never writes
itself (an edited, damaged or older save), lets the bot play one level, and checks that the game neither
crashed nor stopped, that the log names the key with a warning, and what the game made of the value.

Usage: bad_saves_test.py --binary build/release/flushpoint     (exit 0 when every case holds)
"""

import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

MAX_LEVEL_COUNTER = 1000000000  # LevelGenerator::kMaxLevelCounter
MAX_BALANCE = 2147483647 // 2  # CurrencyManager: the highest balance a save is read with

# (name, saved values, warnings expected in the log, checks on the values saved after one level:
#  key -> a set of allowed values; a level may be won or lost, which some values depend on)
CASES = [
    ("level counter below zero", {"CurrLevelLocation": -7},
     ["'CurrLevelLocation' = -7 lies outside 0..1000000000; using 0"], {"CurrLevelLocation": {-7, 1}}),
    ("level counter far past the track", {"CurrLevelLocation": 2147483647},
     ["'CurrLevelLocation' = 2147483647 lies outside"],
     {"CurrLevelLocation": {2147483647, MAX_LEVEL_COUNTER + 1}}),
    ("level counter at the limit", {"CurrLevelLocation": MAX_LEVEL_COUNTER}, [],
     {"CurrLevelLocation": {MAX_LEVEL_COUNTER, MAX_LEVEL_COUNTER + 1}}),
    ("last part index naming no template", {"LastIndexLocation": 99, "CurrLevelLocation": 40},
     ["'LastIndexLocation' = 99 names none of the"], {}),
    ("weapon index past the mounted weapons", {"CurrWeapon": 17},
     ["'CurrWeapon' = 17 names none of the", "using the default weapon"], {}),
    ("weapon index below -1", {"CurrWeapon": -5}, ["'CurrWeapon' = -5 names none of the"], {}),
    ("upgrade levels negative and past the table", {"Upgrade[Health]": -3, "Upgrade[Damage]": 4000},
     ["'Upgrade[Health]' = -3 lies outside its table", "'Upgrade[Damage]' = 4000 lies outside its table"],
     {}),
    ("chest counts below zero", {"CountSimpleBox": -2, "CountADBox": -9},
     ["'CountSimpleBox' = -2 lies outside", "'CountADBox' = -9 lies outside"], {}),
    ("player level and experience below zero", {"CurrLevelChests": -4, "CurrExperience": -50},
     ["'CurrLevelChests' = -4 lies outside", "'CurrExperience' = -50 lies outside"],
     {"CurrExperience": {-50} | set(range(0, 10000))}),
    ("player level and chest counts far past any play",
     {"CurrLevelChests": 2147483647, "CountSimpleBox": 2147483647, "CountADBox": 2147483647},
     ["'CurrLevelChests' = 2147483647 lies outside 0..1073741823", "'CountSimpleBox' = 2147483647 lies outside",
      "'CountADBox' = 2147483647 lies outside"],
     {"CurrLevelChests": {2147483647} | set(range(MAX_BALANCE, MAX_BALANCE + 10))}),
    ("money below zero", {"CurrMoney": -100}, ["'CurrMoney' = -100 lies outside"],
     {"CurrMoney": {-100} | set(range(0, 100000))}),
    ("money past 2^30", {"CurrMoney": 2147483647}, ["'CurrMoney' = 2147483647 lies outside 0..1073741823"],
     {"CurrMoney": {2147483647} | set(range(MAX_BALANCE - 100000, MAX_BALANCE + 100000))}),
    # Pistol costs 4 cards, Flush Cannon 16 (items.json); the mounted guns follow items.json order.
    ("card count below zero", {"Card_W:Pistol": -5}, ["'Card_W:Pistol' = -5 lies outside 0..4"],
     {"Card_W:Pistol": {-5} | set(range(0, 5))}),
    ("card count above the cost", {"Card_W:Pistol": 40},
     ["'Card_W:Pistol' = 40 lies outside 0..4 (the cards that unlock it); using 4"], {"Card_W:Pistol": {40}}),
    ("saved weapon still locked", {"CurrWeapon": 7, "Card_W:Flush Cannon": 3},
     ["'CurrWeapon' = 7 names Flush Cannon, which is still locked; using the default weapon"], {}),
    ("experience past what the level needs", {"CurrExperience": 2000000000},
     ["'CurrExperience' = 2000000000 lies outside 0.."], {"CurrLevelChests": set(range(0, 10))}),
]


def run(binary, data_dir, extra):
    cmd = [binary, "--headless", "--fixed-dt", "--seed", "3", "--data-dir", data_dir, "--log-level", "warning"]
    return subprocess.run(cmd + extra, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="fp-badsave-")
    failed = 0
    try:
        for n, (name, values, warnings, checks) in enumerate(CASES):
            data_dir = os.path.join(work, str(n))
            first = run(args.binary, data_dir, ["--frames", "2"])  # makes save.db
            if first.returncode != 0:
                print(f"FAIL {name}: the first launch failed: {first.stderr.decode()[-300:]}")
                failed += 1
                continue
            con = sqlite3.connect(os.path.join(data_dir, "save.db"))
            with con:
                for key, value in values.items():
                    con.execute("INSERT OR REPLACE INTO save_store (key, value) VALUES (?, ?)", (key, value))
            con.close()
            result = run(args.binary, data_dir, ["--bot", "--keep-going", "--levels", "1"])
            err = result.stderr.decode("utf-8", "replace")
            problems = []
            if result.returncode != 0:
                problems.append(f"exit status {result.returncode}")
            if b"result" not in result.stdout:
                problems.append("no level was played")
            for w in warnings:
                if w not in err:
                    problems.append(f"no warning containing {w!r}")
            con = sqlite3.connect(os.path.join(data_dir, "save.db"))
            saved = dict(con.execute("SELECT key, value FROM save_store").fetchall())
            con.close()
            for key, allowed in checks.items():
                if saved.get(key) not in allowed:
                    problems.append(f"{key} = {saved.get(key)} afterwards")
            if any(f.startswith("save.db.corrupt-") for f in os.listdir(data_dir)):
                problems.append("the save was set aside")
            line = result.stdout.decode().strip().splitlines()[-1:] or ["(no output)"]
            if problems:
                failed += 1
                print(f"FAIL {name}: {'; '.join(problems)}\n    {line[0]}\n    {err[-600:]}")
            else:
                print(f"ok   {name}: {line[0]}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"bad saved values: {len(CASES) - failed} of {len(CASES)} cases hold")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
