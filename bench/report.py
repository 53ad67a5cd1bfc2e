#!/usr/bin/env python3
"""Prints the benchmark table from the result lines on standard input.

Lines: tool, rows, op, bytes, median seconds, best seconds; or teabrew, rows, memory, file
bytes, baseline KiB, peak KiB; or teabrew, rows, roundtrip, identical|differs.
"""
import sys

TOOLS = ["teabrew", "pandas", "csv"]
LARGEST = 1000000


def main():
    speed, memory, roundtrip, checks = {}, None, {}, None
    for line in sys.stdin:
        fields = line.rstrip("\n").split("\t")
        tool, rows, op = fields[0], int(fields[1]), fields[2]
        if op == "memory":
            memory = [int(f) for f in fields[3:6]]
        elif op == "checks":
            checks = [float(f) for f in fields[3:8]]
        elif op == "roundtrip":
            roundtrip[rows] = fields[3]
        else:
            size, median = int(fields[3]), float(fields[4])
            speed[(tool, rows, op)] = size / median / 1e6

    print("MB/s (10^6 bytes per second, median of the runs)")
    print(f"{'rows':>8} {'op':<7}" + "".join(f"{t:>10}" for t in TOOLS)
          + f"{'tb/pandas':>11}{'tb/csv':>9}  export == input")
    for rows in sorted({key[1] for key in speed}):
        for op in ["import", "export"]:
            rates = [speed.get((t, rows, op)) for t in TOOLS]
            cells = "".join(f"{r:>10.1f}" if r else f"{'-':>10}" for r in rates)
            ratios = f"{rates[0] / rates[1]:>10.2f}x{rates[0] / rates[2]:>8.2f}x"
            same = roundtrip.get(rows, "") if op == "export" else ""
            print(f"{rows:>8} {op:<7}{cells}{ratios}  {same}")

    print()
    results = []
    for op, target in [("import", 1.5), ("export", 2.0)]:
        ratio = speed[("teabrew", LARGEST, op)] / speed[("pandas", LARGEST, op)]
        results.append((f"{op} >= {target}x pandas at 10^6 rows", f"{ratio:.2f}x", ratio >= target))
    file_bytes, baseline_kib, peak_kib = memory
    net = (peak_kib - baseline_kib) * 1024 / file_bytes
    gross = peak_kib * 1024 / file_bytes
    print(f"Import of 10^6 rows: file {file_bytes / 1e6:.1f} MB, peak RSS {peak_kib / 1024:.1f} MiB, "
          f"baseline before import {baseline_kib / 1024:.1f} MiB")
    print(f"  peak minus baseline = {net:.2f}x the file size (whole peak RSS = {gross:.2f}x)")
    results.append(("import peak memory <= 10x file size (minus baseline)", f"{net:.2f}x", net <= 10))
    if checks:
        cells, import_s, checked_s, unchecked_s, result_bytes = checks
        added = (checked_s - unchecked_s) / import_s
        per_cell = result_bytes / cells
        print(f"Checking every value at 10^6 rows: reading {unchecked_s * 1000:.0f} ms without the "
              f"checks, {checked_s * 1000:.0f} ms with them and their results, import "
              f"{import_s * 1000:.0f} ms")
        print(f"  checks add {added * 100:.1f}% to the import; results {result_bytes / 1e6:.2f} MB "
              f"for {cells / 1e6:.1f} M checked cells ({per_cell:.2f} bytes per cell)")
        results.append(("checking adds <= 15% to the import", f"{added * 100:.1f}%", added <= 0.15))
        results.append(("results <= 1 byte per checked cell", f"{per_cell:.2f}", per_cell <= 1))
    print()
    for name, value, met in results:
        print(f"{'met   ' if met else 'MISSED'}  {name}: {value}")


if __name__ == "__main__":
    main()
