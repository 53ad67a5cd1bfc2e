#!/usr/bin/env python3
"""What a screen reader finds of the running editor, read through AT-SPI.

Usage: atspi_check.py ready | COMMAND PID ARGS
  ready                              the accessibility bus is up (started on first use); exits 2
                                     where nothing on the session bus starts one
  prompt PID NAME DESCRIPTION BUTTON the focused object is the default button BUTTON of a dialog
                                     or alert named NAME with DESCRIPTION as its description
  table PID ROWS ROW COLUMN          a table of ROWS rows holds the focused field, in the cell at
                                     ROW and COLUMN (from 0)
  headers PID ROW TEAS TITLE...      the focused field's row has a header named ROW, and the tea
                                     table is a table of TEAS rows under column headers TITLE...
  bar PID NAME DEFAULT FOCUSED       an alert named NAME shows in the window, not modal, with its
                                     default button DEFAULT, and the focus is on FOCUSED
  announced PID TEXT                 prints "listening", then waits until a notification in a
                                     status bar shows with TEXT in its name
  back PID NAME [window]             prints "listening", then waits until the window is active
                                     and the field NAME has the focus, as a prompt closes; with
                                     "window", as a dialog window closes, and until the window's
                                     activation and the field's focus are heard too
  focuses PID                        prints "listening", then the name of each object that takes
                                     the focus, a line each, until none has for three seconds
  round FILE TEAS ROWS STATUS TITLE...
                                     the focuses in FILE go round the window in reading order:
                                     TEAS teas, then ROWS grid rows under the column titles
                                     TITLE..., then the open bars, then the status line's buttons
                                     ending with STATUS, and round again, each place once a round
  texts PID                          every field that shows answers each text query at every
                                     offset, one past the end too, at once and with the right
                                     range, and its attribute runs cover every character
Each prints what it found when that is not what was asked, and exits 1.
"""

import os
import sys
import time
import unicodedata

from gi.repository import Gio, GLib

TIMEOUT_SECONDS = 10
# The program learns of a new listener through the registry, and sends only the events someone
# listens for; on a loaded machine that takes a while.
LISTENER_SETTLE_MS = 3000


def accessibility_bus():
    """The accessibility bus's address, asked of the session bus (which starts it on first use)."""
    return Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
        Gio.DBusCallFlags.NONE, TIMEOUT_SECONDS * 1000).unpack()[0]


# Told to the AT-SPI library before it connects: on a busy machine its own lookup can give up and
# fall back to a bus of the user's home that this session does not have.
try:
    os.environ.setdefault("AT_SPI_BUS_ADDRESS", accessibility_bus())
except GLib.Error as error:
    print("no accessibility bus yet: %s" % error.message, file=sys.stderr)

import pyatspi  # noqa: E402


def fail(message):
    print(message)
    sys.exit(1)


def application(pid):
    # The program registers itself a moment after it starts.
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.2)
    fail("the program is not on the accessibility bus")


def has_state(node, state):
    return node.getState().contains(state)


# The innermost object with the focus: a field's cell says it has it too. Hidden tabs say they
# are focused, so only what shows counts.
def focused_in(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        found = focused_in(child) if child is not None else None
        if found is not None:
            return found
    states = node.getState()
    if states.contains(pyatspi.STATE_FOCUSED) and states.contains(pyatspi.STATE_SHOWING):
        return node
    return None


def ancestor(node, roles):
    node = node.parent
    while node is not None and node.getRole() not in roles:
        node = node.parent
    return node


def describe(node):
    return "[%s] %r (%r)" % (node.getRoleName(), node.name, node.description)


def until_found(problem):
    """Asks problem() again until it finds none: the keys sent last may still be on their way.
    Fails with the last problem found."""
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while True:
        try:
            found = problem()
        except GLib.Error as error:
            # An object went while it was being read: a prompt closing, a row recycled.
            found = error.message
        if found is None:
            return
        if time.monotonic() > deadline:
            fail(found)
        time.sleep(0.2)


def prompt_problem(app, name, description, button):
    target = focused_in(app)
    if target is None:
        return "nothing has the focus"
    prompt = ancestor(target, (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT))
    if prompt is None:
        return "the focus is on %s, in no dialog or alert" % describe(target)
    if (prompt.name, prompt.description) != (name, description):
        return "the prompt is %s" % describe(prompt)
    if target.getRole() != pyatspi.ROLE_PUSH_BUTTON or target.name != button:
        return "the focus is on %s" % describe(target)
    if not has_state(target, pyatspi.STATE_IS_DEFAULT):
        return "the focused button is not the default one"
    return None


def table_problem(app, rows, row, column):
    target = focused_in(app)
    if target is None:
        return "nothing has the focus"
    table = ancestor(target, (pyatspi.ROLE_TABLE,))
    if table is None:
        return "the focused %s is in no table" % describe(target)
    cells = table.queryTable()
    if cells.nRows != rows:
        return "the table has %d rows" % cells.nRows
    # The table's own children are its cells; the field lies in one of them.
    cell = target
    while cell.parent is not None and cell.parent != table:
        cell = cell.parent
    index = cell.getIndexInParent()
    place = (cells.getRowAtIndex(index), cells.getColumnAtIndex(index))
    if place != (row, column):
        return "the focused field is in row %d, column %d" % place
    return None


def tables_in(node, found):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_TABLE:
            found.append(child)
        else:
            tables_in(child, found)
    return found


def headers_problem(app, row_name, teas, titles):
    target = focused_in(app)
    table = ancestor(target, (pyatspi.ROLE_TABLE,)) if target else None
    if table is None:
        return "the focus is in no table"
    cells = table.queryTable()
    cell = target
    while cell.parent is not None and cell.parent != table:
        cell = cell.parent
    row = cells.getRowAtIndex(cell.getIndexInParent())
    header = cells.getRowHeader(row)
    said = (header.name if header else None, cells.getRowDescription(row))
    if said != (row_name, row_name):
        return "row %d's header and description are %r" % (row, said)
    others = [other for other in tables_in(app, []) if other != table]
    if len(others) != 1:
        return "%d other tables" % len(others)
    teas_table = others[0].queryTable()
    if teas_table.nRows != teas:
        return "the tea table has %d rows" % teas_table.nRows
    found = []
    for column in range(teas_table.nColumns):
        header = teas_table.getColumnHeader(column)
        found.append(header.name if header else None)
    if found != titles:
        return "the tea table's column headers are %r" % found
    return None


def out_of_view_problem(app, rows):
    """Cells of rows out of view answer as cells: Qt's bridge uses what the table gives unchecked,
    so a missing one ended the program."""
    grids = [table for table in tables_in(app, []) if table.queryTable().nRows == rows]
    if len(grids) != 1:
        return "%d tables of %d rows" % (len(grids), rows)
    cells = grids[0].queryTable()
    for row in (rows - 1, rows // 2):
        cell = cells.getAccessibleAt(row, 0)
        if cell is None or cell.name != "注水溫度":
            return "row %d's first cell is %r" % (row, cell.name if cell else None)
        header = cells.getRowHeader(row)
        if header is None or header.name != "第 %d 列" % (row + 5):
            return "row %d's header is %r" % (row, header.name if header else None)
        if (cells.getRowExtentAt(row, 0), cells.getColumnExtentAt(row, 0)) != (1, 1):
            return "row %d's first cell spans more than itself" % row
        if cells.isSelected(row, 0):
            return "row %d's first cell is selected" % row
    if app.name != "teabrew":
        return "the program answers as %r" % app.name
    return None


def showing_with_role(node, role, found):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None or not has_state(child, pyatspi.STATE_SHOWING):
            continue
        if child.getRole() == role:
            found.append(child)
        showing_with_role(child, role, found)
    return found


def bar_problem(app, name, default, focused):
    alerts = [alert for alert in showing_with_role(app, pyatspi.ROLE_ALERT, []) if alert.name == name]
    if not alerts:
        return "no alert named %r shows" % name
    if has_state(alerts[0], pyatspi.STATE_MODAL):
        return "the alert is modal"
    buttons = [button for button in showing_with_role(alerts[0], pyatspi.ROLE_PUSH_BUTTON, [])
               if has_state(button, pyatspi.STATE_IS_DEFAULT)]
    if [button.name for button in buttons] != [default]:
        return "the default buttons are %r" % [button.name for button in buttons]
    target = focused_in(app)
    if target is None or target.name != focused:
        return "the focus is on %s" % (describe(target) if target else "nothing")
    return None


def wait_for_announcement(text):
    heard = []

    def on_event(event):
        source = event.source
        if not event.detail1 or source.getRole() != pyatspi.ROLE_NOTIFICATION:
            return
        if ancestor(source, (pyatspi.ROLE_STATUS_BAR,)) is None:
            return
        heard.append(source.name)
        if text in source.name:
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing")
    # Heard too, so that the name read at the showing is the new one, not one kept from before.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    GLib.timeout_add_seconds(TIMEOUT_SECONDS * 2, pyatspi.Registry.stop)
    GLib.timeout_add(LISTENER_SETTLE_MS, lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()
    if not any(text in name for name in heard):
        fail("not announced; heard: %r" % heard)


# The top-level window an object lies in: a child of the application.
def window_of(node):
    while node is not None and node.parent is not None and \
            node.parent.getRole() != pyatspi.ROLE_APPLICATION:
        node = node.parent
    return node


def wait_for_return(app, name, window):
    if not window:
        # A prompt in the window: the focus is back where it was, as the window's state tells.
        print("listening", flush=True)
        until_found(lambda: return_problem(app, name))
        return
    heard = {"activated": False, "focused": []}

    def on_activate(event):
        if event.host_application.get_process_id() == app.get_process_id():
            heard["activated"] = True
            if name in heard["focused"]:
                pyatspi.Registry.stop()

    def on_focus(event):
        if not event.detail1 or event.source.get_process_id() != app.get_process_id():
            return
        heard["focused"].append(event.source.name)
        if heard["activated"] and event.source.name == name:
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_activate, "window:activate")
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # A recycled field is renamed for its new cell; heard, so that the name read is the new one.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    GLib.timeout_add_seconds(TIMEOUT_SECONDS * 2, pyatspi.Registry.stop)
    GLib.timeout_add(LISTENER_SETTLE_MS, lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()
    if not heard["activated"]:
        fail("the window was not activated; focus went to %r" % heard["focused"])
    if name not in heard["focused"]:
        fail("%r was not announced; focus went to %r" % (name, heard["focused"]))

    until_found(lambda: return_problem(app, name))


def return_problem(app, name):
    target = focused_in(app)
    if target is None or target.name != name:
        return "the focus is on %s" % (describe(target) if target else "nothing")
    window = window_of(target)
    if window is None or not has_state(window, pyatspi.STATE_ACTIVE):
        return "the window %s is not active" % (describe(window) if window else "")
    return None


def print_focuses(app):
    state = {"last": time.monotonic(), "any": False}

    def on_focus(event):
        if event.detail1 and event.source.get_process_id() == app.get_process_id():
            print(event.source.name, flush=True)
            state["last"], state["any"] = time.monotonic(), True

    def quiet():
        if state["any"] and time.monotonic() - state["last"] > 3:
            pyatspi.Registry.stop()
            return False
        return True

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # A recycled field is renamed for its new cell; heard, so that the name read is the new one.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    GLib.timeout_add_seconds(TIMEOUT_SECONDS * 6, pyatspi.Registry.stop)
    GLib.timeout_add(200, quiet)
    GLib.timeout_add(LISTENER_SETTLE_MS, lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()


def round_problem(walk, teas, rows, status, titles):
    cells = []
    for tea in range(1, teas + 1):
        cells += ["第 2 列第 %d 格，順序" % tea, "第 3 列第 %d 格，名稱" % tea]
    for row in range(5, 5 + rows):
        cells += ["第 %d 列第 %d 格，%s" % (row, cell, title) for cell, title in enumerate(titles, 1)]
    if cells[0] not in walk:
        return "Tab never reached the first tea: %r" % walk[:20]
    start = walk.index(cells[0])
    if cells[0] not in walk[start + 1:]:
        return "Tab did not come round to the first tea again: %r" % walk[start:start + 20]
    one_round = walk[start:walk.index(cells[0], start + 1)]
    if one_round[:len(cells)] != cells:
        wrong = next(i for i, (a, b) in enumerate(zip(one_round, cells)) if a != b) \
            if any(a != b for a, b in zip(one_round, cells)) else min(len(one_round), len(cells))
        return "the tables' cells in reading order stop at %d: %r" % (
            wrong, one_round[max(0, wrong - 2):wrong + 3])
    rest = one_round[len(cells):]
    if len(rest) < 2 or rest[-1] != status:
        return "after the grid came %r, not the bars and then the status line ending with %r" % (
            rest, status)
    if len(set(one_round)) != len(one_round):
        return "a place came twice in a round: %r" % rest
    again = walk[start + len(one_round):]
    if again != one_round[:len(again)]:
        return "the second round differs: %r" % again[:10]
    return None


def is_word_character(character):
    return character.isalnum()


def is_ideograph(character):
    return unicodedata.name(character, "").startswith("CJK UNIFIED IDEOGRAPH")


# Where the pieces of a text start, as a screen reader moves by them: words run from a word's
# first character to the next word's (an ideograph is a word of its own); a field has one line
# and, in these texts, one sentence.
def piece_starts(text, boundary):
    if boundary == pyatspi.TEXT_BOUNDARY_CHAR:
        return list(range(len(text)))
    if boundary == pyatspi.TEXT_BOUNDARY_WORD_START:
        return [0] + [i for i in range(1, len(text)) if is_word_character(text[i]) and (
            not is_word_character(text[i - 1]) or is_ideograph(text[i]) or is_ideograph(text[i - 1]))]
    return [0]


# The ranges getTextAtOffset, getTextBeforeOffset and getTextAfterOffset answer with. At the end
# and past it the piece is the last one, apart from characters: there it is the empty place after
# the last one.
def expected_ranges(text, boundary, offset):
    length = len(text)
    starts = piece_starts(text, boundary) if text else []
    bounds = starts + [length]
    pieces = [(bounds[i], bounds[i + 1]) for i in range(len(starts))]
    if offset >= length:
        index = len(pieces) if boundary == pyatspi.TEXT_BOUNDARY_CHAR or not text else len(pieces) - 1
    else:
        index = max(i for i, (start, _) in enumerate(pieces) if start <= offset)
    piece = lambda i: (0, 0) if i < 0 else (length, length) if i >= len(pieces) else pieces[i]
    return {"at": piece(index), "before": piece(index - 1), "after": piece(index + 1)}


EXACT_BOUNDARIES = (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                    pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_LINE_START)
# The bridge passes no end boundary on: it answers them as the start ones, which only have to be
# a range of the text about the offset.
END_BOUNDARIES = (pyatspi.TEXT_BOUNDARY_WORD_END, pyatspi.TEXT_BOUNDARY_SENTENCE_END,
                  pyatspi.TEXT_BOUNDARY_LINE_END)


def showing_fields(node, found):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None or not has_state(child, pyatspi.STATE_SHOWING):
            continue
        if has_state(child, pyatspi.STATE_EDITABLE):
            found.append(child)
        showing_fields(child, found)
    return found


def text_query_problem(field):
    text = field.queryText()
    whole = text.getText(0, -1)
    if text.characterCount != len(whole):
        return "%s counts %d characters in %r" % (describe(field), text.characterCount, whole)
    queries = (("at", text.getTextAtOffset), ("before", text.getTextBeforeOffset),
               ("after", text.getTextAfterOffset))
    for boundary in EXACT_BOUNDARIES + END_BOUNDARIES:
        for offset in range(len(whole) + 2):
            expected = expected_ranges(whole, boundary, offset)
            for kind, query in queries:
                asked = "%s(%d, %s) of %r" % (query.__name__, offset, boundary, whole)
                try:
                    said, start, end = query(offset, boundary)
                except GLib.Error as error:
                    return "no answer to %s: %s" % (asked, error.message)
                if said != whole[start:end] or not 0 <= start <= end <= len(whole):
                    return "%s says %r at %d..%d" % (asked, said, start, end)
                if boundary in EXACT_BOUNDARIES and (start, end) != expected[kind]:
                    return "%s gives %d..%d, not %d..%d" % ((asked, start, end) + expected[kind])
                if kind == "at" and boundary in END_BOUNDARIES and whole and not (
                        start <= min(offset, len(whole) - 1) < end):
                    return "%s gives %d..%d" % (asked, start, end)
    for offset in range(len(whole)):
        _, start, end = text.getAttributeRun(offset, False)
        if not start <= offset < end:
            return "the attribute run at %d of %r is %d..%d" % (offset, whole, start, end)
    return None


def check_texts(app):
    # A query that spins the program gets no answer within this time.
    pyatspi.setTimeout(3000, 0)
    fields = showing_fields(app, [])
    if len(fields) < 10:
        fail("only %d fields show" % len(fields))
    seen = set()
    for field in fields:
        whole = field.queryText().getText(0, -1)
        if whole in seen:
            continue
        seen.add(whole)
        problem = text_query_problem(field)
        if problem is not None:
            fail(problem)


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "ready":
        if "AT_SPI_BUS_ADDRESS" not in os.environ:
            try:
                accessibility_bus()
            except GLib.Error as error:
                print(error.message)
                sys.exit(2)
        pyatspi.Registry.getDesktop(0)
        return
    if len(sys.argv) < 3:
        fail(__doc__)
    if command == "round":
        with open(sys.argv[2], encoding="utf-8") as heard:
            walk = [line.rstrip("\n") for line in heard if line.strip() != "listening"]
        teas, rows, status = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
        problem = round_problem(walk, teas, rows, status, sys.argv[6:])
        if problem is not None:
            fail(problem)
        return
    pid, arguments = int(sys.argv[2]), sys.argv[3:]
    if command == "prompt":
        app = application(pid)
        until_found(lambda: prompt_problem(app, *arguments))
    elif command == "table":
        app = application(pid)
        until_found(lambda: table_problem(app, *map(int, arguments)))
    elif command == "back":
        wait_for_return(application(pid), arguments[0], arguments[1:] == ["window"])
    elif command == "focuses":
        print_focuses(application(pid))
    elif command == "texts":
        check_texts(application(pid))
    elif command == "headers":
        app = application(pid)
        until_found(lambda: headers_problem(app, arguments[0], int(arguments[1]), arguments[2:]))
    elif command == "bar":
        app = application(pid)
        until_found(lambda: bar_problem(app, *arguments))
    elif command == "out_of_view":
        app = application(pid)
        until_found(lambda: out_of_view_problem(app, int(arguments[0])))
    elif command == "announced":
        application(pid)
        wait_for_announcement(arguments[0])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main()
