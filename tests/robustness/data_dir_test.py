#!/usr/bin/env python3
"""The data directory under pressure, end to end on the real binary:

  two-games    a second launch on a directory a running game uses says which directory is in use and exits 1
               without changing a file in it; the first game's progress and analytics stay its own; a killed
               game never blocks the next launch;
  locked-file  another program holds a write transaction on save.db: the bot still plays its levels, an exit
               (SIGTERM included) waits about a second at most and says how many keys stay unsaved, the file
               keeps its values; once the lock is gone the writer catches up with everything;
  small-disk   on an 8 MB tmpfs with about 120 KB free the saves keep up with play level after level, and a
               relaunch on the same disk plays on (skipped, exit 77, where no tmpfs can be mounted).

Usage: data_dir_test.py --binary build/release/flushpoint [--case two-games|locked-file|small-disk]...
Exit status 0 when every case passes, 77 when the only case run was skipped.
"""

import argparse
import hashlib
import json
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77


def game(binary, data_dir, *extra, trace=False):
    cmd = [binary, "--headless", "--fixed-dt", "--seed", "5", "--data-dir", data_dir, "--log-level", "warning"]
    if trace:
        cmd.append("--trace-saves")
    return cmd + list(extra)


def start(cmd):
    return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def wait_for_save(data_dir, timeout=20.0):
    """Waits until the game has committed something to save.db (its lock is taken long before)."""
    end = time.time() + timeout
    while time.time() < end:
        try:
            if saves(data_dir):
                return True
        except sqlite3.Error:
            pass
        time.sleep(0.05)
    return False


def saves(data_dir):
    con = sqlite3.connect(os.path.join(data_dir, "save.db"), timeout=5)
    try:
        return dict(con.execute("SELECT key, value FROM save_store").fetchall())
    finally:
        con.close()


def snapshot(data_dir):
    out = {}
    for name in sorted(os.listdir(data_dir)):
        path = os.path.join(data_dir, name)
        st = os.stat(path)
        with open(path, "rb") as f:
            out[name] = (st.st_size, st.st_mtime_ns, hashlib.sha256(f.read()).hexdigest())
    return out


def last_committed(stderr_text):
    values = {}
    for line in stderr_text.split("\n")[:-1]:
        if line.startswith("save "):
            key, _, value = line[5:].rpartition(" ")
            values[key] = int(value)
    return values


def stop(proc, sig=signal.SIGTERM, timeout=30.0):
    """Sends `sig` and waits; returns (status, seconds to exit, stdout, stderr)."""
    t0 = time.time()
    proc.send_signal(sig)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        return None, time.time() - t0, out.decode(errors="replace"), err.decode(errors="replace")
    return proc.returncode, time.time() - t0, out.decode(errors="replace"), err.decode(errors="replace")


def case_two_games(binary, work):
    problems = []
    data = os.path.join(work, "two")
    first = start(game(binary, data, "--bot", "--keep-going", "--levels", "100000", trace=True))
    if not wait_for_save(data):
        first.kill()
        return ["the first game saved nothing within 20 s"]
    time.sleep(0.5)
    # Frozen, the first game cannot change a file while the second one runs: any change is the second's.
    first.send_signal(signal.SIGSTOP)
    before = snapshot(data)
    second = subprocess.run(game(binary, data, "--bot", "--levels", "2"), capture_output=True, timeout=60)
    after = snapshot(data)
    first.send_signal(signal.SIGCONT)
    err = second.stderr.decode(errors="replace")
    if second.returncode != 1:
        problems.append(f"the second game exited with {second.returncode}, not 1")
    if data not in err or "in use" not in err:
        problems.append(f"the second game did not say that {data} is in use: {err[-300:]!r}")
    if before != after:
        changed = sorted(n for n in set(before) | set(after) if before.get(n) != after.get(n))
        problems.append(f"the second game changed {changed}")
    time.sleep(0.5)
    status, took, _, trace = stop(first)
    if status != 0:
        problems.append(f"the first game exited with {status} after SIGTERM")
    committed = last_committed(trace)
    on_disk = saves(data)
    for key in ("CurrLevelLocation", "CurrLevelChests"):
        if key in committed and on_disk.get(key) != committed[key]:
            problems.append(f"{key} is {on_disk.get(key)} in the file, but the first game saved {committed[key]}")
    sessions, seqs = set(), []
    with open(os.path.join(data, "analytics.jsonl"), "rb") as f:
        for line in f.read().splitlines():
            event = json.loads(line)
            sessions.add(event["session"])
            seqs.append(event["seq"])
    if len(sessions) != 1:
        problems.append(f"analytics.jsonl holds {len(sessions)} sessions")
    if len(seqs) != len(set(seqs)):
        problems.append(f"analytics.jsonl holds {len(seqs) - len(set(seqs))} duplicate seq numbers")

    # A killed game leaves its lock file behind, and the kernel has dropped the lock with the process.
    killed = start(game(binary, data, "--bot", "--keep-going", "--levels", "100000"))
    time.sleep(1.0)
    stop(killed, signal.SIGKILL)
    after_kill = subprocess.run(game(binary, data, "--frames", "3"), capture_output=True, timeout=60)
    if after_kill.returncode != 0:
        problems.append(f"a launch after a killed game exited with {after_kill.returncode}: "
                        f"{after_kill.stderr.decode(errors='replace')[-300:]!r}")
    print(f"two-games: second launch status {second.returncode}, {len(before)} files unchanged; first game's "
          f"level counter {on_disk.get('CurrLevelLocation')}, {len(seqs)} analytics events of one session")
    return problems


def hold_write_lock(db_path):
    con = sqlite3.connect(db_path, isolation_level=None, timeout=5)
    con.execute("BEGIN IMMEDIATE")
    con.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('held by another program', 1)")
    return con


def case_locked_file(binary, work):
    problems = []
    data = os.path.join(work, "locked")
    subprocess.run(game(binary, data, "--bot", "--levels", "1"), capture_output=True, timeout=60, check=True)
    kept = saves(data)
    db_path = os.path.join(data, "save.db")

    # 1. The bot plays its levels and exits while the file stays locked.
    locker = hold_write_lock(db_path)
    t0 = time.time()
    try:
        run = subprocess.run(game(binary, data, "--bot", "--levels", "4"), capture_output=True, timeout=120)
        took = time.time() - t0
        out, err = run.stdout.decode(errors="replace"), run.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired:
        run, took, out, err = None, time.time() - t0, "", ""
        problems.append("the bot's four levels did not end within 120 s")
    levels = sum(1 for line in out.splitlines() if line.startswith("level "))
    if run is not None and levels != 4:
        problems.append(f"the bot finished {levels} of 4 levels while save.db was locked")
    if run is not None and ("stay unsaved" not in err or "intact" not in err):
        problems.append(f"the exit did not say what stays unsaved: {err[-300:]!r}")

    # 2. SIGTERM in the middle of play, still locked: a prompt exit.
    playing = start(game(binary, data, "--bot", "--keep-going", "--levels", "100000"))
    time.sleep(1.5)
    status, term_took, _, term_err = stop(playing)
    if status != 0 or term_took > 10:
        problems.append(f"SIGTERM with save.db locked: status {status} after {term_took:.1f} s")
    locker.execute("ROLLBACK")
    locker.close()
    if saves(data) != kept:
        problems.append("the values the file held before the lock changed")

    # 3. The lock goes away during play: the writer catches up, and the file ends as the game saved it.
    locker = hold_write_lock(db_path)
    playing = start(game(binary, data, "--bot", "--keep-going", "--levels", "100000", trace=True))
    time.sleep(1.0)
    locker.execute("ROLLBACK")
    locker.close()
    time.sleep(1.5)
    status, _, _, trace = stop(playing)
    committed = last_committed(trace)
    on_disk = saves(data)
    behind = [k for k, v in committed.items() if on_disk.get(k) != v]
    if status != 0 or not committed or behind:
        problems.append(f"after the lock went away: status {status}, keys not as saved: {behind[:5]}")
    if "held by another program" in dict(sqlite3.connect(db_path).execute("SELECT key, value FROM settings")):
        problems.append("the other program's rolled-back row is in the file")
    print(f"locked-file: 4 levels in {took:.1f} s with save.db locked, SIGTERM exit in {term_took:.1f} s, "
          f"{len(committed)} keys caught up once the lock went away (level counter "
          f"{on_disk.get('CurrLevelLocation')})")
    return problems


def free_bytes(path):
    st = os.statvfs(path)
    return st.f_bavail * st.f_frsize


def case_small_disk(binary, work):
    mount = os.path.join(work, "small")
    os.makedirs(mount)
    tried = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8m", "tmpfs", mount], capture_output=True)
    if tried.returncode != 0:
        print(f"small-disk: skipped: cannot mount an 8 MB tmpfs here "
              f"({tried.stderr.decode(errors='replace').strip() or 'mount failed'}); run as root to check it")
        return None
    problems = []
    try:
        data = os.path.join(mount, "data")
        subprocess.run(game(binary, data, "--bot", "--levels", "1"), capture_output=True, timeout=60, check=True)
        # Everything but ~120 KB goes to another file, as on a phone whose storage is nearly full.
        with open(os.path.join(mount, "filler"), "wb") as f:
            f.write(b"\0" * max(free_bytes(mount) - 120 * 1024, 0))
        free_at_start = free_bytes(mount)
        largest_wal = 0
        played = 0
        for run, levels in enumerate((25, 10)):  # the second run is the relaunch on the same full disk
            proc = start(game(binary, data, "--bot", "--levels", str(levels)))
            while proc.poll() is None:
                wal = os.path.join(data, "save.db-wal")
                if os.path.exists(wal):
                    largest_wal = max(largest_wal, os.path.getsize(wal))
                time.sleep(0.01)
            out, err = proc.communicate()
            lines = [line for line in out.decode(errors="replace").splitlines() if line.startswith("level ")]
            played += len(lines)
            counter = saves(data).get("CurrLevelLocation", 0)
            if proc.returncode != 0 or len(lines) != levels:
                problems.append(f"run {run + 1}: status {proc.returncode}, {len(lines)} of {levels} levels")
            if counter < played:  # 1 level before the filler, and every won level counts one
                problems.append(f"run {run + 1}: save.db's level counter is {counter} after {played + 1} levels")
        print(f"small-disk: {played} levels on an 8 MB disk with {free_at_start // 1024} KB free, level counter "
              f"{saves(data).get('CurrLevelLocation')} in save.db, write-ahead log at most {largest_wal // 1024} KB")
    finally:
        subprocess.run(["umount", mount], capture_output=True)
    return problems


CASES = {"two-games": case_two_games, "locked-file": case_locked_file, "small-disk": case_small_disk}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--case", action="append", choices=sorted(CASES))
    args = ap.parse_args()
    failed = skipped = 0
    chosen = args.case or list(CASES)
    with tempfile.TemporaryDirectory(prefix="fp-datadir-") as work:
        for name in chosen:
            problems = CASES[name](os.path.abspath(args.binary), work)
            if problems is None:
                skipped += 1
                continue
            for p in problems:
                print(f"{name}: FAIL: {p}")
            failed += bool(problems)
    if failed:
        return 1
    return SKIP if skipped == len(chosen) else 0


if __name__ == "__main__":
    sys.exit(main())
