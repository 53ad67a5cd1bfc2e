#!/usr/bin/env python3
"""Starts the editor's probe, the bare window's probe and the one-label probe in turn and
prints, for each, the medians of its steps from process start to first painted frame, and the
ratios of their first frames.

usage: startup_runs.py EDITOR_PROBE BARE_PROBE LABEL_PROBE RUNS

Each probe prints "step milliseconds cpu_milliseconds faults" lines: the time since the spawn,
the main thread's processor time and the process's page faults so far, the last one
"first_frame" (see first_frame.h). All run in the same environment with warm caches: the
warm-up runs fill the file cache, and fontconfig's caches stay as the runs find them.
"""
import os
import resource
import statistics
import subprocess
import sys
import time

WARMUP = 2  # runs of each that fill the file cache and are not counted


def run_probe(exe):
    """The probe's steps as (name, ms since the spawn, main thread's cpu ms, faults), and the
    processor time it used."""
    env = dict(os.environ)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    # Taken last before the spawn: what the probe prints includes starting the process.
    env["TEABREW_BENCH_START_NS"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
    done = subprocess.run([exe], env=env, capture_output=True, text=True, timeout=60)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{exe} failed ({done.returncode}): {done.stderr.strip()}")
    steps = []
    for line in done.stdout.splitlines():
        name, ms, thread_ms, faults = line.split()
        steps.append((name, float(ms), float(thread_ms), int(faults)))
    if not steps or steps[-1][0] != "first_frame":
        sys.exit(f"{exe} printed no first frame: {done.stdout!r}")
    # Under load this varies far less than the time on the clock; the X server's share is not
    # in it.
    cpu_ms = 1000 * (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return steps, cpu_ms


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def print_steps(name, runs):
    """Per step: the median time since the spawn, and the medians of the time the step itself
    took, of the main thread's processor time in it and of the page faults in it."""
    print(f"{name}")
    print(f"  {'step':<14} {'at ms':>8} {'took ms':>8} {'cpu ms':>8} {'faults':>8}")
    for i, (step, *_) in enumerate(runs[0]):
        def took(column, run):
            return run[i][column] - (run[i - 1][column] if i else 0)
        at = statistics.median(run[i][1] for run in runs)
        wall, cpu, faults = (statistics.median(took(c, run) for run in runs) for c in (1, 2, 3))
        print(f"  {step:<14} {at:>8.1f} {wall:>8.1f} {cpu:>8.1f} {faults:>8.0f}")


def ratio_line(name, over, under, first, cpu):
    """The ratio of two contenders' first frames: of the medians, and run by run (run i of the
    one was started right next to run i of the other, so each pair shares the load of its
    moment)."""
    pairs = [a / b for a, b in zip(first[over], first[under])]
    q1, q3 = quartiles(pairs)
    medians = statistics.median(first[over]) / statistics.median(first[under])
    cpu_ratio = statistics.median(cpu[over]) / statistics.median(cpu[under])
    print(f"ratio {name}: {medians:.2f}x of the medians; run by run median "
          f"{statistics.median(pairs):.2f}x, quartiles {q1:.2f}x-{q3:.2f}x, "
          f"range {min(pairs):.2f}x-{max(pairs):.2f}x; processor time {cpu_ratio:.2f}x")
    return medians


def main():
    editor, bare, label, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    contenders = (("home screen", editor), ("bare window", bare), ("one Chinese label", label))
    steps = {exe: [] for _, exe in contenders}
    cpu = {exe: [] for _, exe in contenders}
    load_before = os.getloadavg()
    # They take turns, so that a busy spell of the machine falls on all of them.
    for run in range(WARMUP + runs):
        for _, exe in contenders:
            marks, cpu_ms = run_probe(exe)
            if run >= WARMUP:
                steps[exe].append(marks)
                cpu[exe].append(cpu_ms)
    load_after = os.getloadavg()

    for _, exe in contenders:
        if len({tuple(name for name, *_ in marks) for marks in steps[exe]}) != 1:
            sys.exit(f"{exe} did not mark the same steps on every run")
    first = {exe: [marks[-1][1] for marks in steps[exe]] for exe in steps}

    print(f"platform: {os.environ.get('QT_QPA_PLATFORM', 'default')}, {runs} interleaved runs "
          f"each after {WARMUP} warm-up runs, warm caches; session bus: "
          f"{os.environ.get('TEABREW_STARTUP_BUS', 'as found')}")
    print("load average (1, 5, 15 min): before {:.2f} {:.2f} {:.2f}, after {:.2f} {:.2f} {:.2f}"
          .format(*load_before, *load_after))
    for name, exe in contenders:
        print_steps(f"{name} (median ms since the spawn)", steps[exe])
    print(f"{'first frame':<18} {'median ms':>10} {'q1 ms':>8} {'q3 ms':>8} {'min ms':>8} "
          f"{'max ms':>8} {'cpu ms':>8}")
    for name, exe in contenders:
        t = first[exe]
        q1, q3 = quartiles(t)
        print(f"{name:<18} {statistics.median(t):>10.1f} {q1:>8.1f} {q3:>8.1f} {min(t):>8.1f} "
              f"{max(t):>8.1f} {statistics.median(cpu[exe]):>8.1f}")
    ratio = ratio_line("home screen / bare window", editor, bare, first, cpu)
    ratio_line("one Chinese label / bare window (what Chinese text costs any Qt window)", label,
               bare, first, cpu)
    ratio_line("home screen / one Chinese label (the editor's own share)", editor, label, first,
               cpu)
    print(f"{'met   ' if ratio <= 1.3 else 'MISSED'} first frame within 1.3x of a bare window")


if __name__ == "__main__":
    main()
