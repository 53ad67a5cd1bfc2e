#!/usr/bin/env python3
"""Starts the editor's probe and the bare window's probe in turn and prints the medians of their
times from process start to first painted frame.

usage: startup_runs.py EDITOR_PROBE BARE_PROBE RUNS
"""
import os
import statistics
import subprocess
import sys
import time

WARMUP = 2  # runs of each that fill the file cache and are not counted


def first_frame_ms(exe):
    env = dict(os.environ)
    # Taken last before the spawn: what the probe prints includes starting the process.
    env["TEABREW_BENCH_START_NS"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
    done = subprocess.run([exe], env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        sys.exit(f"{exe} failed ({done.returncode}): {done.stderr.strip()}")
    return float(done.stdout.split()[-1])


def main():
    editor, bare, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    times = {editor: [], bare: []}
    # The two alternate, so that a busy spell of the machine falls on both.
    for run in range(WARMUP + runs):
        for exe in (editor, bare):
            ms = first_frame_ms(exe)
            if run >= WARMUP:
                times[exe].append(ms)
    editor_ms, bare_ms = statistics.median(times[editor]), statistics.median(times[bare])
    ratio = editor_ms / bare_ms
    print(f"platform: {os.environ.get('QT_QPA_PLATFORM', 'default')}, {runs} runs each")
    print(f"{'':<14} {'median ms':>10} {'min ms':>8} {'max ms':>8}")
    for name, exe in (("bare window", bare), ("home screen", editor)):
        t = times[exe]
        print(f"{name:<14} {statistics.median(t):>10.1f} {min(t):>8.1f} {max(t):>8.1f}")
    print(f"ratio home screen / bare window: {ratio:.2f}x")
    print(f"{'met   ' if ratio <= 1.3 else 'MISSED'} first frame within 1.3x of a bare window")


if __name__ == "__main__":
    main()
