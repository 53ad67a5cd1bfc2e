#!/usr/bin/env python3
"""Writes a settings file whose values (almost) never repeat, the same bytes every time.

usage: gen_distinct.py ROWS OUTPUT

Every numeric cell is a decimal with four to six places, written as the editor writes it (no
trailing zero), and every species names its own lot: plain, quoted with commas, with doubled
quotes, or Chinese. About one water temperature in twenty lies outside its range, so that the
checks find something.
"""
import argparse
import random

from gen_settings import text_cell

TEAS = ["鐵觀音", "東方美人", "阿里山烏龍", "Earl Grey, classic", "凍頂烏龍"]
HEADER = ["Teabrew settings", "2024", "distinct values", "", "", "", "", "", ""]
TITLE = ["", "注水溫度", "浸泡時間", "總注水量", "靜置時間1", "攪拌時間1", "靜置時間2", "攪拌時間2", "茶種"]
FOOTER = ['Generated for the "distinct values" benchmark']


def decimal(rng, low, high):
    """A decimal of four to six places whose last place is not zero."""
    places = rng.randint(4, 6)
    scale = 10**places
    units = rng.randrange(int(low * scale), int(high * scale))
    if units % 10 == 0:
        units += rng.randint(1, 9)
    whole, fraction = divmod(units, scale)
    return f"{whole}.{fraction:0{places}d}"


def species(rng, row):
    lot = f"{row:07d}-{rng.randrange(10**6):06d}"
    kind = rng.random()
    if kind < 0.45:
        return f"Darjeeling first flush lot {lot}"
    if kind < 0.7:
        return text_cell(f"Assam, second flush, lot {lot}")
    if kind < 0.72:
        return text_cell(f'高山 "冬片" {lot}')
    return f"阿里山烏龍 第{lot}批"


def settings_row(rng, row):
    temp = decimal(rng, 80, 99) if rng.random() < 0.95 else decimal(rng, 60, 80)
    soaking = decimal(rng, 600, 3000)
    water = decimal(rng, 100, 5000)
    times = [decimal(rng, 1, 149) for _ in range(4)]
    return ",".join([temp, soaking, water] + times + [species(rng, row)])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rows", type=int)
    parser.add_argument("output")
    args = parser.parse_args()
    rng = random.Random(20261217)
    with open(args.output, "w", encoding="utf-8", newline="") as f:
        f.write(",".join(text_cell(c) for c in HEADER) + "\r\n")
        f.write(",".join(str(i + 1) for i in range(len(TEAS))) + "\r\n")
        f.write(",".join(text_cell(c) for c in TEAS) + "\r\n")
        f.write(",".join(text_cell(c) for c in TITLE) + "\r\n")
        for row in range(args.rows):
            f.write(settings_row(rng, row) + "\r\n")
        f.write(text_cell(FOOTER[0]))


if __name__ == "__main__":
    main()
