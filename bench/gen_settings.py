#!/usr/bin/env python3
"""Writes a settings file with the given number of settings rows, the same bytes every time.

usage: gen_settings.py ROWS OUTPUT [--header-commas N]
--header-commas N ends the header row with N more commas, so N more empty cells: a file that is
mostly cells of one byte, for measuring what a cell costs in memory.
"""
import argparse
import random

TEAS = ["鐵觀音", "東方美人", "阿里山烏龍", "Earl Grey, classic", "凍頂烏龍"]
SPECIES = ["烏龍", "綠茶", "紅茶", "白茶", "普洱", "Assam, second flush", '高山 "冬片"', "包種"]
HEADER = ["Teabrew settings", "2024", "brewing, steeping", "", "", "", "", "", ""]
TITLE = ["", "注水溫度", "浸泡時間", "總注水量", "靜置時間1", "攪拌時間1", "靜置時間2", "攪拌時間2", "茶種"]
FOOTER = ['Generated for the "import/export" benchmark']


def looks_like_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def text_cell(text):
    """A text cell: quoted when it holds a separator, a quote, or reads as a number."""
    if any(c in text for c in ',"\r\n') or looks_like_number(text):
        return '"' + text.replace('"', '""') + '"'
    return text


def text_row(cells):
    return ",".join(text_cell(c) for c in cells)


def settings_row(rng):
    temp = str(rng.randint(80, 99)) if rng.random() < 0.9 else f"{rng.randint(80, 98)}.5"
    soaking = rng.randint(60, 3000)
    times = [rng.randint(0, soaking // 4) for _ in range(4)]
    water = rng.randint(100, 5000)
    species = text_cell(rng.choice(SPECIES))
    return ",".join([temp, str(soaking), str(water)] + [str(t) for t in times] + [species])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rows", type=int)
    parser.add_argument("output")
    parser.add_argument("--header-commas", type=int, default=0)
    args = parser.parse_args()
    rng = random.Random(20240601)
    lines = [
        text_row(HEADER) + "," * args.header_commas,
        ",".join(str(i + 1) for i in range(len(TEAS))),
        text_row(TEAS),
        text_row(TITLE),
    ]
    lines.extend(settings_row(rng) for _ in range(args.rows))
    lines.append(text_row(FOOTER))
    with open(args.output, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines))


if __name__ == "__main__":
    main()
