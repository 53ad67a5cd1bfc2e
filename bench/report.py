#!/usr/bin/env python3
"""Prints the import/export benchmark as markdown from the result lines on standard input.

Lines: contender, rows, then one of: version, name; absent, why; first|import|export, bytes,
seconds; memory, file bytes, baseline KiB, peak KiB; roundtrip, identical|differs; checks,
checked cells, import, checked and unchecked seconds, result bytes. Also: load, start|end,
uptime's line.
Rows are a count for a file whose values repeat, "d" and a count for one whose values almost
never repeat, or "commas" for the file of one-byte cells.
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
    return rows


class Results:
    def __init__(self, lines):
        self.seconds = defaultdict(list)  # (who, rows, op) -> seconds of each run
        self.bytes = {}  # (who, rows, op) -> bytes read or written
        self.memory = defaultdict(list)  # (who, rows) -> peak minus baseline / file bytes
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
    files = sorted({key[1] for key in results.seconds},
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
                     for rows, same in sorted(results.roundtrip.items(),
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
    for name, value, met in targets:
        print(f"- {'met' if met else 'MISSED'}: {name}: {value}")


if __name__ == "__main__":
    main()
