#!/usr/bin/env python3
"""What a start of the real game loads and leaves behind: a headless run maps no SDL (nor the libraries SDL
pulls in), a run that renders opens SDL when it needs it, and either run on a fresh data directory leaves a
save file whose tables and first saves are there, in write-ahead-log mode.

Usage: start_libraries_test.py --binary build/release/flushpoint     (exit 0 when every case holds)
"""

import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile

# (name, arguments after the data directory's, whether SDL is loaded)
CASES = [
    ("headless", ["--headless", "--frames", "1"], False),
    ("headless bot", ["--headless", "--bot", "--levels", "1", "--seed", "3", "--fixed-dt"], False),
    ("screenshot", ["--screenshot", "{dir}/shot.png", "--frames", "2"], True),
]


def loaded_files(stderr):
    """The shared objects the dynamic loader reports opening (LD_DEBUG=files)."""
    return [line.split("file=", 1)[1].split(" ", 1)[0] for line in stderr.splitlines() if "file=" in line]


def check_save(path):
    db = sqlite3.connect(path)
    try:
        mode = db.execute("PRAGMA journal_mode").fetchone()[0]
        tables = sorted(r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'"))
        keys = [r[0] for r in db.execute("SELECT key FROM save_store")]
    finally:
        db.close()
    problems = []
    if mode != "wal":
        problems.append(f"journal mode {mode}, expected wal")
    if tables != ["save_store", "settings"]:
        problems.append(f"tables {tables}")
    if "CurrMoney" not in keys:
        problems.append(f"no CurrMoney among the saved keys {keys}")
    return problems


def run_case(binary, name, args, sdl_expected):
    data_dir = tempfile.mkdtemp(prefix="start-libraries-")
    args = [a.replace("{dir}", data_dir) for a in args]
    env = dict(os.environ, LD_DEBUG="files")
    run = subprocess.run([binary, "--data-dir", data_dir] + args, env=env, capture_output=True, text=True,
                         timeout=120)
    if sdl_expected and run.returncode != 0 and "cannot" in run.stderr:
        print(f"{name}: skipped, no GLES 3 context here")
        return []
    problems = []
    if run.returncode != 0:
        problems.append(f"exit {run.returncode}")
    sdl = [f for f in loaded_files(run.stderr) if os.path.basename(f).startswith("libSDL2-2.0")]
    if bool(sdl) != sdl_expected:
        problems.append("SDL was loaded" if sdl else "SDL was never loaded")
    problems += check_save(os.path.join(data_dir, "save.db"))
    return [f"{name}: {p}" for p in problems]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    failures = []
    for name, case_args, sdl in CASES:
        failures += run_case(args.binary, name, case_args, sdl)
    for f in failures:
        print(f"FAIL {f}")
    print(f"start_libraries_test: {len(CASES)} cases, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
