"""Reads and drives the running window through the accessibility tree (AT-SPI), as assistive tools do.

Usage: window_a11y.py COMMAND [ARGS]   (run with the system's python3, which has pyatspi)
  window                     waits until the window "Brisleaf" is in the tree
  press NAME                 presses the enabled button or link NAME through its action
  indicator TEXT             waits until the ON/OFF indicator reads TEXT
  rows COUNT [filled]        waits until the client list has COUNT rows (with IP and host name filled in);
                             prints the rows, one a line, cells separated by tabs
  amount MAC COLUMN LOW HIGH waits until the row of MAC shows in COLUMN (0-based) an amount ("1.05 MB") of
                             LOW to HIGH bytes; prints the cell
  boxes                      prints the text of every open message box, one a line
  enabled NAME yes|no        waits until the button NAME is enabled (yes) or disabled (no)

Every wait ends at the absolute time E2E_DEADLINE (seconds since the epoch, default: 120 s from now): a
condition that never comes is a failure, reported with what the tree showed last.
"""

import os
import sys
import time

import pyatspi

WINDOW = "Brisleaf"
PROGRAM = "pondwick"


def deadline():
    value = os.environ.get("E2E_DEADLINE")
    return float(value) if value else time.time() + 120


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == PROGRAM:
            return app
    return None


def windows():
    app = program()
    return [w for w in app if w is not None] if app is not None else []


def main_window():
    for window in windows():
        if window.name == WINDOW:
            return window
    return None


def descendants(node, predicate):
    return pyatspi.findAllDescendants(node, predicate) if node is not None else []


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def indicator_text(window):
    # The indicator reads as what it shows; its label is its description.
    for label in descendants(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL):
        if label.description == "Router Status:":
            return label.name
    return None


def client_rows(window):
    tables = descendants(window, lambda n: n.getRole() == pyatspi.ROLE_TABLE and n.name == "Clients:")
    if not tables:
        return None
    table = tables[0].queryTable()
    rows = []
    # The list's own columns (MAC, IP, host name); the usage columns after them change every second.
    for row in range(table.nRows):
        rows.append([table.getAccessibleAt(row, column).name for column in range(min(3, table.nColumns))])
    return rows


def row_of(window, mac):
    tables = descendants(window, lambda n: n.getRole() == pyatspi.ROLE_TABLE and n.name == "Clients:")
    if not tables:
        return None
    table = tables[0].queryTable()
    for row in range(table.nRows):
        if table.getAccessibleAt(row, 0).name == mac:
            return [table.getAccessibleAt(row, column).name for column in range(table.nColumns)]
    return None


# The window writes amounts with decimal prefixes, three significant digits at most.
UNITS = {"B": 1, "kB": 10**3, "MB": 10**6, "GB": 10**9, "TB": 10**12}


def amount_of(text):
    number, _, unit = text.partition(" ")
    try:
        return float(number) * UNITS[unit]
    except (ValueError, KeyError):
        return None


def box_texts():
    texts = []
    for window in windows():
        if window.name == WINDOW or window.getRole() not in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
            continue
        labels = descendants(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name)
        texts.append(" ".join(label.name for label in labels))
    return texts


def wait(what, probe, seen=None):
    """Polls probe() until it returns something other than None; fails at the deadline, reporting what
    seen() holds (what the probe read last) or the last error."""
    end = deadline()
    last = None
    while True:
        try:
            result = probe()
        except Exception as error:  # the tree changes under us while the window works
            result, last = None, error
        if result is not None:
            return result
        if time.time() >= end:
            shown = seen() if seen is not None else None
            last = shown if shown is not None else last
            sys.stderr.write("window_a11y: never saw %s (last: %r)\n" % (what, last))
            sys.exit(1)
        time.sleep(0.2)


def press(name):
    def find():
        window = main_window()
        for node in descendants(window, lambda n: n.name == name and
                                n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LINK)):
            if enabled(node):
                return node
        return None

    node = wait("an enabled '%s'" % name, find)
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "press", "click"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    sys.stderr.write("window_a11y: '%s' offers no press action (only %r)\n" % (name, names))
    sys.exit(1)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    command, args = argv[1], argv[2:]
    if command == "window":
        wait("the window '%s'" % WINDOW, main_window)
    elif command == "press" and len(args) == 1:
        press(args[0])
    elif command == "indicator" and len(args) == 1:
        state = {}

        def reads():
            state["last"] = indicator_text(main_window())
            return True if state["last"] == args[0] else None

        wait("the indicator read '%s'" % args[0], reads, lambda: state.get("last"))
    elif command == "rows" and len(args) in (1, 2):
        count = int(args[0])
        filled = args[1:] == ["filled"]

        state = {}

        def ready():
            rows = state["last"] = client_rows(main_window())
            if rows is None or len(rows) != count:
                return None
            if filled and not all(len(row) == 3 and all(row) for row in rows):
                return None
            return rows

        for row in wait("%d %srows" % (count, "filled " if filled else ""), ready, lambda: state.get("last")):
            print("\t".join(row))
    elif command == "enabled" and len(args) == 2 and args[1] in ("yes", "no"):
        state = {}

        def reads():
            buttons = descendants(main_window(), lambda n: n.name == args[0] and
                                  n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            state["last"] = [enabled(b) for b in buttons]
            return True if state["last"] == [args[1] == "yes"] else None

        wait("'%s' %s" % (args[0], "enabled" if args[1] == "yes" else "disabled"), reads,
             lambda: state.get("last"))
    elif command == "amount" and len(args) == 4:
        mac, column, low, high = args[0], int(args[1]), float(args[2]), float(args[3])
        state = {}

        def reads():
            row = row_of(main_window(), mac)
            state["last"] = row
            if row is None or len(row) <= column:
                return None
            value = amount_of(row[column])
            return row[column] if value is not None and low <= value <= high else None

        print(wait("the row of %s to show %d to %d bytes in column %d" % (mac, low, high, column), reads,
                   lambda: state.get("last")))
    elif command == "boxes":
        for text in box_texts():
            print(text)
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
