#!/usr/bin/env python3
"""Writes a copy of a settings file with scattered changes, the same every time: mostly cell
edits (some failing their rules), and a few rows inserted, deleted and moved.

usage: scatter_changes.py IN OUT CHANGES [SEED]
SEED (7 by default) picks other changes of the same kinds: two sides of a merge.
"""
import random
import sys

source, target, changes = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
lines = data.split(b"\r\n")
# Rows 5 to n-1 are settings rows; none of the generated ones holds a line break in quotes.
first, last = 4, len(lines) - 1
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 7)
structural = max(changes // 100, 1)
edits = changes - 3 * structural
for row in rng.sample(range(first, last), edits):
    cells = lines[row].split(b",")
    field = rng.randrange(3)
    cells[field] = str(rng.choice([85, 90, 200, 120, 3500, 60])).encode()
    lines[row] = b",".join(cells)
moved = []
for row in sorted(rng.sample(range(first, last), structural), reverse=True):
    moved.append(lines.pop(row))
for row in sorted(rng.sample(range(first, len(lines) - 1), structural), reverse=True):
    del lines[row]
for line in moved:
    lines.insert(rng.randrange(first, len(lines) - 1), line)
for _ in range(structural):
    lines.insert(rng.randrange(first, len(lines) - 1), b"88,100,300,25,25,25,25,inserted")
open(target, "wb").write(b"\r\n".join(lines))
