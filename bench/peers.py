#!/usr/bin/env python3
"""Times pandas on one settings file in this fresh process: the first import, RUNS more
imports, then RUNS exports (read_csv with the C engine, to_csv with CR LF).

usage: peers.py FILE COLUMNS RUNS
Lines: version, name; first, bytes, seconds; memory, file bytes, baseline KiB, peak KiB;
       import, bytes, seconds; export, bytes written, seconds.

Like the other peers, pandas reads COLUMNS text columns, the width of the file's widest row,
with no header and no type or missing-value inference.
"""
import inspect
import os
import resource
import sys
import tempfile
import time

import pandas as pd

# pandas 1.5 renamed line_terminator to lineterminator.
LINE_TERMINATOR = (
    "lineterminator"
    if "lineterminator" in inspect.signature(pd.DataFrame.to_csv).parameters
    else "line_terminator"
)


def seconds_of(step):
    start = time.perf_counter()
    result = step()
    return time.perf_counter() - start, result


def peak_kib():
    # Linux gives KiB, macOS bytes.
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    return peak // 1024 if sys.platform == "darwin" else peak


def main():
    path, columns, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    size = os.path.getsize(path)
    read = lambda: pd.read_csv(path, engine="c", header=None, names=range(columns), dtype=str,
                               na_filter=False)
    print(f"version\tpandas {pd.__version__}", flush=True)

    baseline = peak_kib()
    first, frame = seconds_of(read)
    peak = peak_kib()
    print(f"first\t{size}\t{first:.6f}\nmemory\t{size}\t{baseline}\t{peak}", flush=True)
    for _ in range(runs):
        del frame  # freeing the previous frame is not part of an import
        elapsed, frame = seconds_of(read)
        print(f"import\t{size}\t{elapsed:.6f}", flush=True)

    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "export.csv")
        write = lambda: frame.to_csv(out, header=False, index=False, encoding="utf-8",
                                     **{LINE_TERMINATOR: "\r\n"})
        for _ in range(runs):
            elapsed, _ = seconds_of(write)
            print(f"export\t{os.path.getsize(out)}\t{elapsed:.6f}", flush=True)


if __name__ == "__main__":
    main()
