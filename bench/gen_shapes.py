#!/usr/bin/env python3
"""Writes a settings file whose numbers are written the way other programs write them, the same
bytes every time.

usage: gen_shapes.py SHAPE ROWS OUTPUT [--values repeating|distinct]

Settings files reach the editor from spreadsheets, machines' exports, scripts and people, and
each writes a number its own way. SHAPE names one such way:

  plain      the shortest text of each number (85.5, 120), as most scripts print it
  fixed6     printf("%.6f"): six places, trailing zeros kept (85.500000, 120.250000)
  fixed2     a spreadsheet's fixed number format of two places (85.50, 120.00)
  leading    zero-padded to a fixed width, as fixed-record exports do (0085.50, 0120)
  signs      an explicit sign on every number (+85.5, +120, and -0 now and then)
  spaces     right-aligned in a fixed-width column, or padded on both sides ( 85.5 ,    120)
  exponent   scientific notation, lower and upper case (8.55e+01, 1.2E2)
  hex        integers in hexadecimal, as firmware dumps them (0x78, 0X1F4), decimals as they are
  quoted     every cell in double quotes, as QUOTE_ALL writers do ("85.5","120")
  final-crlf plain numbers, the last row ended by CR LF as well, as most spreadsheets end a file
  mixed      every cell in one of the shapes above, as in a file put together from several sources

With --values repeating (the default) the numbers come from the few values a brewing log holds
(whole degrees, whole seconds, half steps); with --values distinct they are decimals of two to
four places drawn from a continuous range, so that almost none repeats. Every species names its
row's lot, so that rows can be told apart. About one water temperature in twenty lies outside its
range, so that the checks find something.
"""
import argparse
import random

TEAS = ["鐵觀音", "東方美人", "阿里山烏龍", "Earl Grey, classic", "凍頂烏龍"]
TITLE = ["", "注水溫度", "浸泡時間", "總注水量", "靜置時間1", "攪拌時間1", "靜置時間2", "攪拌時間2", "茶種"]
SHAPES = ["plain", "fixed6", "fixed2", "leading", "signs", "spaces", "exponent", "hex", "quoted",
          "final-crlf"]


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def text_cell(text):
    """A text as any CSV writer writes it: quoted where it holds a separator or a quote, or where
    it would be taken for a number (a careful writer quotes those)."""
    if any(c in text for c in ',"\r\n'):
        return quoted(text)
    try:
        float(text)
        return quoted(text)
    except ValueError:
        return text


def shortest(value):
    """The shortest decimal of a value that is whole or has a few places, as %g-like printing
    gives it: 85.5, 120."""
    if value == int(value):
        return str(int(value))
    return repr(value)


class Writer:
    """Writes numbers in one shape, choosing per cell where the shape varies."""

    def __init__(self, shape, rng):
        self.shape = shape
        self.rng = rng

    def number(self, value, places):
        shape = self.shape
        if shape == "mixed":
            shape = self.rng.choice([s for s in SHAPES if s != "final-crlf"])
        rng = self.rng
        whole = value == int(value)
        if shape in ("plain", "final-crlf"):
            return shortest(value)
        if shape == "fixed6":
            return f"{value:.6f}"
        if shape == "fixed2":
            return f"{value:.2f}"
        if shape == "leading":
            if whole:
                return f"{int(value):04d}"
            return f"{value:0{5 + places}.{places}f}"
        if shape == "signs":
            if value == 0 and rng.random() < 0.5:
                return "-0"
            return "+" + shortest(value)
        if shape == "spaces":
            text = shortest(value)
            if rng.random() < 0.5:
                return text.rjust(10)
            return " " + text + " "
        if shape == "exponent":
            if rng.random() < 0.5:
                return f"{value:.6e}"
            mantissa, exponent = f"{value:E}".split("E")
            return mantissa.rstrip("0").rstrip(".") + "E" + str(int(exponent))
        if shape == "hex":
            if whole:
                return ("0x" if rng.random() < 0.7 else "0X") + f"{int(value):X}"
            return shortest(value)
        if shape == "quoted":
            return quoted(shortest(value))
        raise ValueError(shape)


def draw(rng, distinct, low, high, places):
    """A value in [low, high): from a continuous range, or a whole or half step."""
    if distinct:
        scale = 10**places
        return rng.randrange(low * scale, high * scale) / scale
    if rng.random() < 0.9:
        return float(rng.randrange(low, high))
    return rng.randrange(low, high) + 0.5


def settings_row(rng, writer, distinct, row):
    places = rng.randint(2, 4) if distinct else 0
    temp = draw(rng, distinct, 80, 100, places) if rng.random() < 0.95 else draw(
        rng, distinct, 60, 80, places)
    soaking = draw(rng, distinct, 600, 3000, places)
    water = draw(rng, distinct, 100, 5000, places)
    # The four times fit the soaking time, as a real schedule does.
    times = [draw(rng, distinct, 0, int(soaking) // 4, places) for _ in range(4)]
    cells = [writer.number(v, places) for v in [temp, soaking, water] + times]
    lot = f"lot {row:07d}"
    kind = rng.random()
    if kind < 0.5:
        species = f"Darjeeling first flush {lot}"
    elif kind < 0.75:
        species = quoted(f"Assam, second flush, {lot}")
    elif kind < 0.78:
        species = quoted(f'高山 "冬片" {lot}')
    else:
        species = f"阿里山烏龍 {lot}"
    if writer.shape == "quoted" and not species.startswith('"'):
        species = quoted(species)
    return ",".join(cells + [species])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("shape", choices=SHAPES + ["mixed"])
    parser.add_argument("rows", type=int)
    parser.add_argument("output")
    parser.add_argument("--values", choices=["repeating", "distinct"], default="repeating")
    args = parser.parse_args()
    distinct = args.values == "distinct"
    rng = random.Random(f"{args.shape}-{args.values}-{args.rows}")
    writer = Writer(args.shape, rng)
    header = ["Brewing log", "exported", f"{args.shape} numbers", "", "", "", "", "", ""]
    text_rows = [header, TITLE, ['Exported by the brewing station']]
    if args.shape == "quoted":
        row_of = lambda cells: ",".join(quoted(c) for c in cells)
    else:
        row_of = lambda cells: ",".join(text_cell(c) for c in cells)
    with open(args.output, "w", encoding="utf-8", newline="") as f:
        f.write(row_of(text_rows[0]) + "\r\n")
        # Tea indexes are integers the reader takes whatever their form; most writers leave them
        # plain.
        f.write(",".join(str(i + 1) for i in range(len(TEAS))) + "\r\n")
        f.write(row_of(TEAS) + "\r\n")
        f.write(row_of(text_rows[1]) + "\r\n")
        for row in range(args.rows):
            f.write(settings_row(rng, writer, distinct, row) + "\r\n")
        f.write(row_of(text_rows[2]))
        if args.shape == "final-crlf":
            f.write("\r\n")


if __name__ == "__main__":
    main()
