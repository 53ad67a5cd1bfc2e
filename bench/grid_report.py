#!/usr/bin/env python3
"""Prints the grid benchmark's table and targets from lines of rows, mode, run, key, value."""
import statistics
import sys
from collections import defaultdict

values = defaultdict(list)
for line in sys.stdin:
    rows, mode, _run, key, value = line.rstrip("\n").split("\t")
    values[(int(rows), mode, key)].append(float(value))


def med(rows, mode, key):
    return statistics.median(values[(rows, mode, key)])


sizes = sorted({rows for rows, mode, _ in values if mode == "ui"})
small, large = sizes[0], sizes[-1]

print(f"{'rows':>8} {'key ms':>8} {'ratio':>6} {'page ms':>8} {'ratio':>6} "
      f"{'RSS MiB':>8} {'UI +MiB':>8} {'book +MiB':>9} {'editors':>7} {'live rows':>9}")
for rows in sizes:
    key, page = med(rows, "ui", "key_ms"), med(rows, "ui", "scroll_ms")
    # Growth over the 100-row file of what the import added, with and without the window.
    ui_growth = med(rows, "ui", "rss_delta_kib") - med(small, "ui", "rss_delta_kib")
    book_growth = med(rows, "workbook", "rss_delta_kib") - med(small, "workbook", "rss_delta_kib")
    print(f"{rows:>8} {key:>8.3f} {key / med(small, 'ui', 'key_ms'):>6.2f} "
          f"{page:>8.3f} {page / med(small, 'ui', 'scroll_ms'):>6.2f} "
          f"{med(rows, 'ui', 'rss_kib') / 1024:>8.1f} {ui_growth / 1024:>8.1f} "
          f"{book_growth / 1024:>9.1f} {max(values[(rows, 'ui', 'editors_max')]):>7.0f} "
          f"{med(rows, 'ui', 'live_rows'):>9.0f}")

print(f"\n{'rows':>8} {'key':>22} {'ms':>7} {'ratio':>6} {'notifications':>13} {'editors shown':>13}")
for rows in sizes:
    for name, prefix in (("water temp., result", "key"), ("water temp., steady", "steady_key"),
                         ("soaking time, budget", "budget_key")):
        ms = med(rows, "ui", prefix + "_ms")
        print(f"{rows:>8} {name:>22} {ms:>7.3f} {ms / med(small, 'ui', prefix + '_ms'):>6.2f} "
              f"{med(rows, 'ui', prefix + '_notifications'):>13.2f} "
              f"{med(rows, 'ui', prefix + '_editors_shown'):>13.2f}")

# Every measured keystroke and scroll must have reached the field and repainted.
sane = all(min(values[(rows, "ui", key)]) >= 1
           for rows in sizes for key in ("key_recorded", "key_field_paints", "scroll_viewport_paints"))
print("\nkeystrokes recorded and every step repainted:", "yes" if sane else "NO")


def verdict(name, met, detail):
    print(f"{'met   ' if met else 'MISSED'} {name}: {detail}")


key_ratio = med(large, "ui", "key_ms") / med(small, "ui", "key_ms")
page_ratio = med(large, "ui", "scroll_ms") / med(small, "ui", "scroll_ms")
ui_growth = med(large, "ui", "rss_delta_kib") - med(small, "ui", "rss_delta_kib")
book_growth = med(large, "workbook", "rss_delta_kib") - med(small, "workbook", "rss_delta_kib")
most_editors = max(max(values[(rows, "ui", "editors_max")]) for rows in sizes)
budget_ratio = med(large, "ui", "budget_key_ms") / med(small, "ui", "budget_key_ms")
most_notifications = max(max(values[(rows, "ui", prefix + "_notifications")])
                         for rows in sizes for prefix in ("key", "steady_key", "budget_key"))
most_shown = max(max(values[(rows, "ui", prefix + "_editors_shown")])
                 for rows in sizes for prefix in ("key", "steady_key", "budget_key"))


def round_ratios(key):
    """The ratio of the large file to the small one in each round, which runs both."""
    pairs = zip(values[(large, "ui", key)], values[(small, "ui", key)])
    ratios = [big / little for big, little in pairs]
    return f"rounds {min(ratios):.2f}-{max(ratios):.2f}x"


verdict(f"keystroke at {large} rows within 1.1x of {small}", key_ratio <= 1.1,
        f"{key_ratio:.2f}x ({round_ratios('key_ms')})")
verdict(f"budget keystroke at {large} rows within 1.1x of {small}", budget_ratio <= 1.1,
        f"{budget_ratio:.2f}x ({round_ratios('budget_key_ms')})")
verdict("one notification per keystroke", most_notifications <= 1,
        f"at most {most_notifications:.2f}")
verdict("editors shown per keystroke at most the edited row's 8", most_shown <= 8,
        f"at most {most_shown:.2f}")
verdict(f"page scroll at {large} rows within 1.2x of {small}", page_ratio <= 1.2,
        f"{page_ratio:.2f}x")
verdict(f"memory growth {small} -> {large} rows within 2.5x the workbook's",
        ui_growth <= 2.5 * max(book_growth, 1),
        f"{ui_growth / 1024:.1f} MiB vs {book_growth / 1024:.1f} MiB "
        f"({ui_growth / max(book_growth, 1):.2f}x)")
verdict("at most 200 editor widgets", most_editors <= 200, f"at most {most_editors:.0f}")

# The row operations on the large file, from the key to the repaint: every repetition of every
# process counts, so that the spread shows.
ops = sorted({rows for rows, mode, _ in values if mode == "ops"})
operations = (("insert above", "insert"), ("duplicate below", "duplicate"), ("delete", "delete"),
              ("move up", "move_up"), ("move down", "move_down"))
places = ("first", "middle", "end")
for rows in ops:
    def samples(key):
        return values[(rows, "ops", key)]

    def cell(key):
        if not samples(key):
            return f"{'-':>7}{'':14}"
        spread = f"({min(samples(key)):.2f}-{max(samples(key)):.2f})"
        return f"{statistics.median(samples(key)):>7.2f} {spread:<13}"

    runs = len(samples("rows"))
    count = len(samples("op_insert_first_ms"))
    print(f"\n{rows} rows, key to repaint: ms, median (min-max) of {count}, "
          f"{runs} processes x {count // max(runs, 1)}")
    print(f"{'operation':>20} " + " ".join(f"{place:>7}{'':14}" for place in places).rstrip())
    for name, key in operations:
        line = f"{name:>20} " + " ".join(cell(f"op_{key}_{place}_ms") for place in places)
        print(line.rstrip())
    bulk = f"{med(rows, 'ops', 'bulk_rows'):.0f} rows"
    print(f"{'delete ' + bulk:>20} {cell('bulk_delete_ms')}".rstrip())
    print(f"{'undo that delete':>20} {cell('bulk_undo_ms')}".rstrip())
    print(f"identities: {med(rows, 'ops', 'order_bytes_per_row'):.3f} bytes a row allocated, "
          f"{med(rows, 'ops', 'order_used_bytes_per_row'):.3f} in use "
          f"({med(rows, 'ops', 'added_rows'):.0f} rows added)")
    sane = all(min(samples(key)) >= 1
               for key in ("ops_stepped", "ops_repainted", "ops_file_unchanged"))
    print("every key made one step and repainted, and the undone file is unchanged:",
          "yes" if sane else "NO")

    op_keys = [f"op_{key}_{place}_ms" for _, key in operations for place in places
               if samples(f"op_{key}_{place}_ms")]
    slowest = max(op_keys, key=lambda key: statistics.median(samples(key)))
    slowest_ms = statistics.median(samples(slowest))
    worst = max(max(samples(key)) for key in op_keys)
    verdict(f"each operation at {rows} rows within 16 ms", slowest_ms <= 16,
            f"slowest {slowest[3:-3].replace('_', ' ')} {slowest_ms:.2f} ms, worst single {worst:.2f} ms")
    undo_ms = statistics.median(samples("bulk_undo_ms"))
    verdict(f"undo of the {bulk} delete within 100 ms", undo_ms <= 100,
            f"{undo_ms:.2f} ms, worst {max(samples('bulk_undo_ms')):.2f} ms")
    order_bytes = max(samples("order_bytes_per_row"))
    verdict("identities at most 8 bytes a row", order_bytes <= 8, f"{order_bytes:.3f} bytes")

# The review and find, from the key to the repaint: every repetition counts.
def spread_of(samples):
    return (f"{statistics.median(samples):.1f} ms, median of {len(samples)} "
            f"({min(samples):.1f}-{max(samples):.1f})")


for rows in sorted({rows for rows, mode, _ in values if mode == "review"}):
    opened = values[(rows, "review", "review_open_ms")]
    entries = min(values[(rows, "review", "review_entries")])
    print(f"\nreview opened over {entries:.0f} changes ({rows} rows): {spread_of(opened)}")
    verdict(f"review with {entries:.0f} changes opens within 100 ms",
            statistics.median(opened) <= 100 and entries >= rows, spread_of(opened))
for rows in sorted({rows for rows, mode, _ in values if mode == "find"}):
    counted = values[(rows, "find", "find_count_ms")]
    reached = values[(rows, "find", "find_next_ms")]
    print(f"\nfind at {rows} rows: typed to the count shown {spread_of(counted)}; "
          f"F3 from the first row to the last {spread_of(reached)}")
    verdict(f"find over {rows} rows answers within 200 ms",
            max(statistics.median(counted), statistics.median(reached)) <= 200 and
            min(values[(rows, "find", "find_reached_last")]) >= 1,
            f"count {statistics.median(counted):.1f} ms, next {statistics.median(reached):.1f} ms")

# Every row sorted and filtered at 10^6 rows, from the call to the repaint.
for mode, what in (("arrange", "rows of few values"), ("arrange_distinct", "distinct values")):
    for rows in sorted({rows for rows, m, _ in values if m == mode}):
        numbers = values[(rows, mode, "sort_numbers_ms")]
        texts = values[(rows, mode, "sort_texts_ms")]
        print(f"\nsort of {rows} rows, {what}: by numbers {spread_of(numbers)}; "
              f"by texts, descending {spread_of(texts)}")
        sane = all(min(values[(rows, mode, key)]) >= 1
                   for key in ("sort_stepped", "sort_file_unchanged"))
        verdict(f"sort of {rows} rows ({what}) within 500 ms, one step, undone to the file",
                max(statistics.median(numbers), statistics.median(texts)) <= 500 and sane,
                f"numbers {statistics.median(numbers):.1f} ms, texts "
                f"{statistics.median(texts):.1f} ms")
        filters = ("failing", "changed", "equals", "between")
        for name in filters:
            applied = values[(rows, mode, f"filter_{name}_ms")]
            kept = statistics.median(values[(rows, mode, f"filter_{name}_rows")])
            print(f"filter of {rows} rows, {what}, {name}: {kept:.0f} rows kept, "
                  f"applied {spread_of(applied)}")
        slowest = max(statistics.median(values[(rows, mode, f"filter_{name}_ms")])
                      for name in filters)
        verdict(f"each filter of {rows} rows ({what}) applied within 100 ms", slowest <= 100,
                f"slowest {slowest:.1f} ms")
        inside = values[(rows, mode, "filter_key_inside_ms")]
        outside = values[(rows, mode, "filter_key_outside_ms")]
        print(f"a keystroke and its undo by Backspace: inside a filter {spread_of(inside)}; "
              f"every row shown {spread_of(outside)}")
        verdict(f"keys inside a filter of {rows} rows ({what}) as fast as without (within 1.5x)",
                statistics.median(inside) <= 1.5 * statistics.median(outside),
                f"{statistics.median(inside) / statistics.median(outside):.2f}x")

# The editor holding a file of values that never repeat: the same growth as the table's UI +MiB,
# against the file's size.
for rows in sorted({rows for rows, mode, _ in values if mode == "distinct"}):
    file_bytes = med(rows, "distinct", "file_bytes")
    growth = med(rows, "distinct", "rss_delta_kib") - med(small, "ui", "rss_delta_kib")
    ratio = growth * 1024 / file_bytes
    ratios = [(delta - med(small, "ui", "rss_delta_kib")) * 1024 / file_bytes
              for delta in values[(rows, "distinct", "rss_delta_kib")]]
    print(f"\ndistinct values, {rows} rows ({file_bytes / 2**20:.1f} MiB): the editor holds "
          f"{growth / 1024:.1f} MiB, {ratio:.2f}x the file (rounds {min(ratios):.2f}-"
          f"{max(ratios):.2f}x); {med(rows, 'distinct', 'rss_kib') / 1024:.1f} MiB resident in all")
    verdict(f"editor holding a 10^{len(str(rows)) - 1}-row file of distinct values <= 3x the "
            "file size", ratio <= 3, f"{ratio:.2f}x ({growth / 1024:.1f} MiB for "
            f"{file_bytes / 2**20:.1f} MiB)")

loads = values[(0, "machine", "load_1min")]
if loads:
    print("\nload average (1 min), before each round and at the end: "
          + " ".join(f"{load:.2f}" for load in loads))
