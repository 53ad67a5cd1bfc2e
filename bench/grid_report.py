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


sizes = sorted({rows for rows, _, _ in values})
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
verdict(f"keystroke at {large} rows within 1.1x of {small}", key_ratio <= 1.1, f"{key_ratio:.2f}x")
verdict(f"budget keystroke at {large} rows within 1.1x of {small}", budget_ratio <= 1.1,
        f"{budget_ratio:.2f}x")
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
