#!/usr/bin/env python3
"""Prints the import/export benchmark as markdown from the result lines on standard input.

Lines: contender, rows, then one of: version, name; absent, why; first|import|export, bytes,
seconds; memory, file bytes, baseline KiB, peak KiB; roundtrip, identical|differs; checks,
checked cells, import, checked and unchecked seconds, result bytes. Also: load, start|end,
uptime's line.
Rows are a count for a file whose values repeat, "d" and a count for one whose values almost
never repeat, "SHAPE/repeating" or "SHAPE/distinct" for a file of 10^6 rows whose numbers are
written in that shape (bench/gen_shapes.py), or "commas" for the file of one-byte cells. A
shape's lines also hold: normalize, file bytes, seconds, peak KiB of the whole process.
"""
import os
import re
import statistics
import sys
from collections import defaultdict

NAMES = {
    "teabrew": "Teabrew",
    "pandas": "pandas",
    "duckdb-1": "DuckDB, 1 thread",
    "duckdb-2": "DuckDB, 2 threads",
    "polars-1": "Polars, 1 thread",
    "polars-2": "Polars, 2 threads",
}
LARGEST = 1000000
KINDS = {"repeating": "repeating", "distinct": "distinct"}


def file_key(rows):
    """(kind, count) of a row tag; the tag itself where it is no count."""
    if rows.isdigit():
        return ("repeating", int(rows))
    if rows.startswith("d") and rows[1:].isdigit():
        return ("distinct", int(rows[1:]))
    if "/" in rows:
        shape, kind = rows.split("/")
        return ("shape", shape, kind)
    return rows


def is_size(rows):
    """Whether a key is one of the files of a kind and a count."""
    return isinstance(rows, tuple) and len(rows) == 2


class Results:
    def __init__(self, lines):
        self.seconds = defaultdict(list)  # (who, rows, op) -> seconds of each run
        self.bytes = {}  # (who, rows, op) -> bytes read or written
        self.memory = defaultdict(list)  # (who, rows) -> peak minus baseline / file bytes
        self.normalize_peak = defaultdict(list)  # (who, rows) -> peak / file bytes
        self.versions, self.roundtrip, self.load, self.absent = {}, {}, {}, {}
        self.checks = None
        for line in lines:
            who, rows, op, *fields = line.rstrip("\n").split("\t")
            if who == "load":
                self.load[rows] = re.search(r"load averages?: (.*)", op).group(1)
                continue
            rows = file_key(rows)
            if op == "absent":
                self.absent[who] = fields[0]
            elif op == "version":
                self.versions[who] = fields[0]
            elif op in ("first", "import", "export"):
                self.bytes[(who, rows, op)] = int(fields[0])
                self.seconds[(who, rows, op)].append(float(fields[1]))
            elif op == "memory":
                file_bytes, baseline, peak = (int(f) for f in fields)
                self.memory[(who, rows)].append((peak - baseline) * 1024 / file_bytes)
                self.bytes[(who, rows, op)] = file_bytes
            elif op == "normalize":
                file_bytes, seconds, peak = int(fields[0]), float(fields[1]), int(fields[2])
                self.bytes[(who, rows, op)] = file_bytes
                self.seconds[(who, rows, op)].append(seconds)
                self.normalize_peak[(who, rows)].append(peak * 1024 / file_bytes)
            elif op == "roundtrip":
                self.roundtrip[rows] = fields[0]
            elif op == "checks":
                self.checks = [float(f) for f in fields]

    def median(self, who, rows, op):
        runs = self.seconds.get((who, rows, op))
        return statistics.median(runs) if runs else None

    def rate(self, who, rows, op):
        """MB/s of the median run, with those of the slowest and the fastest run."""
        runs = self.seconds.get((who, rows, op))
        if not runs:
            return "–"
        size = self.bytes[(who, rows, op)] / 1e6
        return (f"{size / statistics.median(runs):.1f} "
                f"({size / max(runs):.1f}–{size / min(runs):.1f})")

    def ratio(self, who, rows, op):
        """The peer's median time over Teabrew's: above 1 when Teabrew is faster."""
        peer, teabrew = self.median(who, rows, op), self.median("teabrew", rows, op)
        return f"{peer / teabrew:.2f}" if peer and teabrew else "–"


def table(results):
    contenders = [who for who in NAMES if any(key[0] == who for key in results.seconds)]
    print("| rows | values | contender | first import MB/s | ratio | warm import MB/s | ratio "
          "| export MB/s | ratio | import memory |")
    print("|---:|---|---|---:|---:|---:|---:|---:|---:|---:|")
    files = sorted({key[1] for key in results.seconds if is_size(key[1])},
                   key=lambda f: (f[1], list(KINDS).index(f[0])))
    for rows in files:
        for who in contenders:
            cells = [f"{rows[1]:,}", KINDS[rows[0]], NAMES[who]]
            for op in ("first", "import", "export"):
                cells.append(results.rate(who, rows, op))
                cells.append("" if who == "teabrew" else results.ratio(who, rows, op))
            memory = results.memory.get((who, rows))
            cells.append(f"{statistics.median(memory):.1f}x" if memory else "–")
            print("| " + " | ".join(cells) + " |")


def shape_table(results):
    """Each shape of number at 10^6 rows: the import, and normalize as a user runs it."""
    shapes = sorted({key[1] for key in results.seconds if key[1][0:1] == ("shape",)},
                    key=lambda f: (f[1], list(KINDS).index(f[2])))
    if not shapes:
        return []
    print("| numbers | values | MB | contender | first import MB/s | ratio | warm import MB/s "
          "| first / warm | normalize s | ratio | normalize peak | import memory |")
    print("|---|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    targets = []
    for rows in shapes:
        size = results.bytes.get(("teabrew", rows, "first"), 0) / 1e6
        for who in [w for w in NAMES if (w, rows, "first") in results.seconds or
                    (w, rows, "normalize") in results.seconds]:
            first, warm = results.median(who, rows, "first"), results.median(who, rows, "import")
            runs = results.seconds.get((who, rows, "normalize"))
            normalize = (f"{statistics.median(runs):.2f} ({min(runs):.2f}–{max(runs):.2f})"
                         if runs else "–")
            peak = results.normalize_peak.get((who, rows))
            memory = results.memory.get((who, rows))
            teabrew = who == "teabrew"
            print("| " + " | ".join([
                rows[1], rows[2], f"{size:.1f}", NAMES[who],
                results.rate(who, rows, "first"), "" if teabrew else results.ratio(who, rows,
                                                                                   "first"),
                results.rate(who, rows, "import"),
                f"{first / warm:.2f}" if first and warm else "–",
                normalize, "" if teabrew else results.ratio(who, rows, "normalize"),
                f"{statistics.median(peak):.2f}x" if peak else "–",
                f"{statistics.median(memory):.2f}x" if memory else "–"]) + " |")
        goal = 1.5 if rows[2] == "repeating" else 1.0
        name = f"{rows[1]} numbers, {rows[2]} values"
        for op, what in [("normalize", "normalize"), ("first", "first import")]:
            peer, ours = results.median("polars-2", rows, op), results.median("teabrew", rows, op)
            if peer and ours:
                targets.append((f"{what} >= {goal}x Polars with 2 threads, {name}",
                                f"{peer / ours:.2f}x", peer / ours >= goal))
        peak = results.normalize_peak.get(("teabrew", rows))
        if peak:
            net = statistics.median(peak)
            targets.append((f"normalize peak memory <= 2x the file, {name}", f"{net:.2f}x",
                            net <= 2))
        first, warm = (results.median("teabrew", rows, "first"),
                       results.median("teabrew", rows, "import"))
        if first and warm:
            targets.append((f"first import <= 1.25x a warm one, {name}", f"{first / warm:.2f}x",
                            first / warm <= 1.25))
    print()
    print("Numbers: how the file's numbers are written (bench/gen_shapes.py). Normalize: the "
          "whole process, `teabrew normalize IN -o OUT`, or a peer's process reading the file "
          "and writing it once, median seconds with the fastest and slowest run; its peak: peak "
          "resident memory of that process over the file size. Ratios: the peer's median time "
          "over Teabrew's, above 1.00 when Teabrew is faster.")
    return targets


def peer_targets(results, kind, peer, name, first, export):
    """Teabrew against a peer on the largest file of a kind: first import and export."""
    rows = (kind, LARGEST)
    targets = []
    if (peer, rows, "first") not in results.seconds:
        return targets
    for op, what, target in [("first", "first import", first), ("export", "export", export)]:
        ratio = results.median(peer, rows, op) / results.median("teabrew", rows, op)
        targets.append((f"{what} >= {target}x {name} at 10^6 rows, {kind} values",
                        f"{ratio:.2f}x", ratio >= target))
    return targets


def growth_targets(results, kind):
    """Time per byte of the first import at 10^6 rows against 10^5: linear within 1.5x."""
    large, small = (kind, LARGEST), (kind, LARGEST // 10)
    if not results.median("teabrew", large, "first") or not results.median("teabrew", small,
                                                                            "first"):
        return []
    per_byte = [results.median("teabrew", rows, "first") / results.bytes[("teabrew", rows,
                                                                            "first")]
                for rows in (large, small)]
    growth = per_byte[0] / per_byte[1]
    return [(f"first import time per byte at 10^6 rows <= 1.5x that at 10^5, {kind} values",
             f"{growth:.2f}x", growth <= 1.5)]


def main():
    results = Results(sys.stdin)
    versions = dict.fromkeys(results.versions[who] for who in NAMES if who in results.versions)
    # The cores this run may use (bench/run under taskset takes fewer than the machine has).
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    print(f"Load average (1, 5, 15 min) on {cores} cores: "
          f"{results.load.get('start', '?')} at the start, {results.load.get('end', '?')} at the "
          f"end. " + "".join(f"{version}. " for version in versions))
    print()
    table(results)
    print()
    print("MB/s: 10^6 bytes a second (read or written by that contender), median of the runs, "
          "slowest and fastest run in brackets. First import: the first import of a fresh "
          "process, one a process; warm import: that process's later imports. Ratio: the "
          "contender's median time over Teabrew's, above 1.00 when Teabrew is faster. Import "
          "memory: peak resident memory of the first import minus the process's before it, "
          "over the file size.")
    same = ", ".join(f"{rows[1]:,} rows of {rows[0]} values {same}"
                     for rows, same in sorted(
                         (item for item in results.roundtrip.items() if is_size(item[0])),
                         key=lambda item: (item[0][1], item[0][0])))
    print()
    print(f"- Teabrew's export against its input: {same}.")
    for who, why in results.absent.items():
        print(f"- {who} left out: {why}.")

    targets = []
    repeating = ("repeating", LARGEST)
    if ("pandas", repeating, "first") in results.seconds:
        for op, name, target in [("first", "first import", 1.5), ("export", "export", 2.0)]:
            ratio = (results.median("pandas", repeating, op) /
                     results.median("teabrew", repeating, op))
            targets.append((f"{name} >= {target}x pandas at 10^6 rows", f"{ratio:.2f}x",
                            ratio >= target))
    targets += peer_targets(results, "repeating", "polars-2", "Polars with 2 threads", 1.5, 1.5)
    targets += peer_targets(results, "distinct", "polars-2", "Polars with 2 threads", 1.0, 1.0)
    for kind, limit in [("repeating", 2), ("distinct", 3)]:
        memory = results.memory.get(("teabrew", (kind, LARGEST)))
        if memory:
            net = statistics.median(memory)
            targets.append((f"import peak memory <= {limit}x file size (minus baseline), "
                            f"{kind} values", f"{net:.2f}x", net <= limit))
    for kind in KINDS:
        targets += growth_targets(results, kind)
    commas = results.memory.get(("teabrew", "commas"))
    if commas:
        size = results.bytes[("teabrew", "commas", "memory")] / 1e6
        print(f"- One-byte cells (a file of {size:.1f} MB, nearly all of it a header row of "
              f"commas): Teabrew's import peak minus baseline = {commas[0]:.1f}x the file size.")
    if results.checks:
        cells, import_s, checked_s, unchecked_s, result_bytes = results.checks
        added = (checked_s - unchecked_s) / import_s
        per_cell = result_bytes / cells
        print(f"- Checking every value at 10^6 rows: reading {unchecked_s * 1000:.0f} ms without "
              f"the checks, {checked_s * 1000:.0f} ms with them and their results, import "
              f"{import_s * 1000:.0f} ms; the checks add {added * 100:.1f}% to the import, "
              f"results {result_bytes / 1e6:.2f} MB for {cells / 1e6:.1f} M checked cells "
              f"({per_cell:.2f} bytes a cell).")
        targets.append(("checking adds <= 15% to the import", f"{added * 100:.1f}%",
                        added <= 0.15))
        targets.append(("results <= 1 byte per checked cell", f"{per_cell:.2f}", per_cell <= 1))
    print()
    targets += shape_table(results)
    print()
    for name, value, met in targets:
        print(f"- {'met' if met else 'MISSED'}: {name}: {value}")


if __name__ == "__main__":
    main()
