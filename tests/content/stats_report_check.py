#!/usr/bin/env python3
"""--stats on the real game: at exit, one block on standard output after everything the run printed
(frames, frame time percentiles in ms, draw calls per frame, peak memory), with exactly the frames run,
percentiles in order, no draw calls without a window and some with one; without --stats, no block and the
same lines. Checks the block's shape, not how fast this machine is."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

BLOCK = [
    re.compile(r"^stats: (\d+) frames$"),
    re.compile(r"^  frame time ms: p50 (\d+\.\d\d)  p95 (\d+\.\d\d)  p99 (\d+\.\d\d)  max (\d+\.\d\d)$"),
    re.compile(r"^  draw calls per frame: median (\d+)  max (\d+)$"),
    re.compile(r"^  peak memory: (\d+\.\d) MiB$"),
]


def run(binary, args):
    with tempfile.TemporaryDirectory() as data_dir:
        proc = subprocess.run([binary, *args, "--data-dir", data_dir], capture_output=True, text=True,
                              timeout=240)
    return proc.returncode, proc.stdout.splitlines()


def check_block(name, lines, frames, drawn):
    """The block's values, or a list of what is wrong with it."""
    problems = []
    if len(lines) < len(BLOCK):
        return [f"{name}: {len(lines)} lines on standard output, expected the {len(BLOCK)}-line block"]
    block = lines[-len(BLOCK):]
    matches = [p.match(line) for p, line in zip(BLOCK, block)]
    for m, line, pattern in zip(matches, block, BLOCK):
        if not m:
            problems.append(f"{name}: {line!r} does not read as {pattern.pattern!r}")
    if problems:
        return problems
    if frames is not None and int(matches[0].group(1)) != frames:
        problems.append(f"{name}: the block counts {matches[0].group(1)} frames, the run had {frames}")
    times = [float(v) for v in matches[1].groups()]
    if times != sorted(times):
        problems.append(f"{name}: frame time percentiles out of order: {times}")
    median, most = (int(v) for v in matches[2].groups())
    if median > most:
        problems.append(f"{name}: draw calls median {median} above max {most}")
    if drawn and most == 0:
        problems.append(f"{name}: a rendered run reports no draw calls")
    if not drawn and most != 0:
        problems.append(f"{name}: a run without a window reports {most} draw calls")
    if float(matches[3].group(1)) <= 0.0:
        problems.append(f"{name}: peak memory {matches[3].group(1)} MiB")
    if any(line.startswith("stats:") for line in lines[:-len(BLOCK)]):
        problems.append(f"{name}: a stats line before the end")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    binary = parser.parse_args().binary
    bot = ["--headless", "--bot", "--levels", "1", "--seed", "3", "--fixed-dt", "--log-level", "warning"]
    cases = [
        # name, arguments, frames the block must count (None: as many as the run took), drawn
        ("headless", ["--headless", "--frames", "90", "--fixed-dt", "--seed", "1"], 90, False),
        ("bot", bot, None, False),
        # The game counts a screenshot's --frames from its moment to shoot (at the end of the first frame).
        ("window", ["--screenshot", "shot.png", "--window", "135x240", "--frames", "12", "--seed", "1"], None,
         True),
    ]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        for name, args, frames, drawn in cases:
            rc, lines = run(binary, [*args, "--stats"])
            if rc != 0:
                problems.append(f"{name}: exit {rc}")
                continue
            problems += check_block(name, lines, frames, drawn)
            if name == "bot":
                rc, plain = run(binary, args)
                if any(line.startswith("stats:") for line in plain):
                    problems.append("bot: a stats block without --stats")
                if plain != lines[:-len(BLOCK)]:
                    problems.append(f"bot: --stats changed the run's lines:\n{plain}\n{lines}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
