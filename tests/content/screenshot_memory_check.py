#!/usr/bin/env python3
"""A long screenshot run on the real game keeps its memory flat.

On the offscreen driver no display holds a frame back until the one before it is drawn, so unless the
loop finishes every frame the software renderer queues them and the process grows by hundreds of
megabytes over a run of a thousand frames. This runs a short and a long screenshot of the menu and bounds
the long one's peak resident memory, both outright and against the short one's.

Usage: screenshot_memory_check.py --binary build/release/flushpoint     (exit 0 when both bounds hold)
"""

import argparse
import os
import subprocess
import sys
import tempfile

SHORT_FRAMES = 30
LONG_FRAMES = 900
PEAK_LIMIT_MB = 200  # the whole game with its software renderer, at any --frames
GROWTH_LIMIT_MB = 32  # the long run over the short one: a few textures, no queue of frames


def peak_rss_mb(binary, frames, work):
    """Runs one screenshot of `frames` frames and returns the child's peak resident memory in MB."""
    data_dir = tempfile.mkdtemp(dir=work)
    shot = os.path.join(work, f"shot-{frames}.png")
    cmd = [binary, "--screenshot", shot, "--frames", str(frames), "--data-dir", data_dir,
           "--log-level", "warning"]
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # wait4 gives this child's own usage, not the largest of every child so far.
    _, status, usage = os.wait4(child.pid, 0)
    stderr = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0 or not os.path.getsize(shot):
        sys.exit(f"screenshot of {frames} frames failed (exit {code}):\n{stderr}")
    return usage.ru_maxrss / 1024.0  # Linux reports kilobytes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        short = peak_rss_mb(args.binary, SHORT_FRAMES, work)
        long = peak_rss_mb(args.binary, LONG_FRAMES, work)
    print(f"peak resident memory: {short:.0f} MB after {SHORT_FRAMES} frames, "
          f"{long:.0f} MB after {LONG_FRAMES}")
    failed = False
    if long > PEAK_LIMIT_MB:
        print(f"the long run peaked at {long:.0f} MB, over {PEAK_LIMIT_MB} MB")
        failed = True
    if long - short > GROWTH_LIMIT_MB:
        print(f"the long run grew {long - short:.0f} MB over the short one, over {GROWTH_LIMIT_MB} MB")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
