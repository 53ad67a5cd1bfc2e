#!/usr/bin/env python3
"""Times the peers on one settings file: pandas read_csv / to_csv and the csv module.

usage: peers.py FILE [RUNS]
Lines: tool, op, bytes, median seconds, best seconds.
"""
import csv
import inspect
import os
import statistics
import sys
import tempfile
import time
import warnings

import pandas as pd

# Columns mixing the text rows with the numbers are expected; pandas warns on each.
warnings.simplefilter("ignore", pd.errors.DtypeWarning)

# pandas 1.5 renamed line_terminator to lineterminator.
LINE_TERMINATOR = (
    "lineterminator"
    if "lineterminator" in inspect.signature(pd.DataFrame.to_csv).parameters
    else "line_terminator"
)


def timed(step, runs):
    seconds, result = [], None
    for _ in range(runs):
        start = time.perf_counter()
        result = step()
        seconds.append(time.perf_counter() - start)
    return result, statistics.median(seconds), min(seconds)


def convert(cell):
    try:
        return int(cell)
    except ValueError:
        try:
            return float(cell)
        except ValueError:
            return cell


def csv_read(path):
    with open(path, newline="", encoding="utf-8") as f:
        return [[convert(cell) for cell in row] for row in csv.reader(f)]


def csv_write(rows, path):
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\r\n").writerows(rows)


def report(tool, op, size, median, best):
    print(f"{tool}\t{op}\t{size}\t{median:.6f}\t{best:.6f}", flush=True)


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    size = os.path.getsize(path)
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "export.csv")

        frame, median, best = timed(lambda: pd.read_csv(path, engine="c"), runs)
        report("pandas", "import", size, median, best)
        write = lambda: frame.to_csv(out, index=False, encoding="utf-8", **{LINE_TERMINATOR: "\r\n"})
        _, median, best = timed(write, runs)
        report("pandas", "export", os.path.getsize(out), median, best)
        del frame

        rows, median, best = timed(lambda: csv_read(path), runs)
        report("csv", "import", size, median, best)
        _, median, best = timed(lambda: csv_write(rows, out), runs)
        report("csv", "export", os.path.getsize(out), median, best)


if __name__ == "__main__":
    main()
