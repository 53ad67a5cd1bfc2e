#!/usr/bin/env python3
"""What a screen reader finds of the running editor, read through AT-SPI.

Usage: atspi_check.py ready | COMMAND PID ARGS
  ready                              the accessibility bus is up (started on first use); exits 2
                                     where nothing on the session bus starts one
  prompt PID NAME DESCRIPTION BUTTON the focused object is the default button BUTTON of a dialog
                                     or alert named NAME with DESCRIPTION as its description
  table PID ROWS ROW COLUMN          a table of ROWS rows holds the focused field, in the cell at
                                     ROW and COLUMN (from 0)
  announced PID TEXT                 prints "listening", then waits until a notification in a
                                     status bar shows with TEXT in its name
Each prints what it found when that is not what was asked, and exits 1.
"""

import sys
import time

import pyatspi
from gi.repository import Gio, GLib

TIMEOUT_SECONDS = 10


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
    # The program learns of a new listener through the registry; give it a moment.
    GLib.timeout_add(500, lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()
    if not any(text in name for name in heard):
        fail("not announced; heard: %r" % heard)


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "ready":
        try:
            Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                Gio.DBusCallFlags.NONE, TIMEOUT_SECONDS * 1000)
        except GLib.Error as error:
            print(error.message)
            sys.exit(2)
        pyatspi.Registry.getDesktop(0)
        return
    if len(sys.argv) < 3:
        fail(__doc__)
    pid, arguments = int(sys.argv[2]), sys.argv[3:]
    if command == "prompt":
        app = application(pid)
        until_found(lambda: prompt_problem(app, *arguments))
    elif command == "table":
        app = application(pid)
        until_found(lambda: table_problem(app, *map(int, arguments)))
    elif command == "announced":
        application(pid)
        wait_for_announcement(arguments[0])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main()
