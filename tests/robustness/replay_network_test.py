#!/usr/bin/env python3
"""The network is an input of the run: a bot run recorded with the network up (the rewarded ad at the end
of level 3 is watched) replays on a machine whose network is down to the same saves and the same analytics
lines (their clock time and launch id aside). --network down stands in for the machine being offline.

Usage: replay_network_test.py --binary build/release/flushpoint     (exit 0 when it holds)
"""

import argparse
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile


def run(binary, args):
    return subprocess.run([binary, *args], capture_output=True, text=True, timeout=600)


def events(data_dir):
    with open(os.path.join(data_dir, "analytics.jsonl"), encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r'"time":"[^"]*",', "", text)
    return re.sub(r'"session":"[^"]*",', "", text)


def saves(data_dir):
    db = sqlite3.connect(os.path.join(data_dir, "save.db"))
    try:
        return dict(db.execute("SELECT key, value FROM save_store ORDER BY key"))
    finally:
        db.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        rec = os.path.join(tmp, "run.fpr")
        played, replayed = os.path.join(tmp, "played"), os.path.join(tmp, "replayed")
        r = run(args.binary, ["--headless", "--bot", "--levels", "4", "--fixed-dt", "--seed", "3",
                              "--network", "up", "--log-level", "warning", "--data-dir", played,
                              "--record", rec])
        if r.returncode != 0:
            print(f"the recorded run failed ({r.returncode}):\n{r.stdout}{r.stderr}")
            return 1
        a = events(played)
        watched = [json.loads(line) for line in a.splitlines()
                   if '"event":"video_ads_available"' in line and '"ad_type":"rewarded"' in line]
        if not any(e["params"].get("result") == "success" for e in watched):
            failures.append("the recorded run never had a rewarded ad to offer: it does not test the network")

        r = run(args.binary, ["--headless", "--network", "down", "--log-level", "warning", "--data-dir",
                              replayed, "--replay", rec])
        if r.returncode != 0:
            failures.append(f"the replay failed ({r.returncode}):\n{r.stdout}{r.stderr}")
        elif a != events(replayed):
            failures.append("the replay's analytics lines differ from the recorded run's")
        elif saves(played) != saves(replayed):
            failures.append(f"the replay's saves differ: {saves(played)} vs {saves(replayed)}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
