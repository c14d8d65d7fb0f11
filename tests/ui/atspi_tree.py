#!/usr/bin/env python3
"""Lists the accessible tree of a running window through the accessibility bus (AT-SPI)
and fails on a control that a screen reader could not name.

    atspi_tree.py --pid PID --title TITLE [--timeout S]
                  [--button NAME]... [--label NAME]... [--banner]

Waits until the program with process id PID shows a frame named TITLE, and until every
named push button (--button) and label (--label) is in its tree (names change while the
window measures). Then prints the tree (role and name, indented) and checks that every
showing control has a name: push buttons, links, check and radio boxes, combo boxes,
text entries, and labels. --banner also asks for a pane that reads the text
of one of its own labels (the status banner). Exit status 0 when all holds, 1 with the
reasons otherwise (also when the window does not appear on the bus), 77 when the Python
bindings are missing (skipped).
"""

import argparse
import sys
import time

try:
    import pyatspi
except ImportError as error:  # the test is skipped where the bindings are missing
    print(f"skipped: python3-pyatspi is not installed ({error})")
    sys.exit(77)

# Roles whose objects a user acts on or reads, and so need a name.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_MENU_ITEM,
}
MAX_DEPTH = 60


class Node:
    def __init__(self, depth, where, role, role_name, name, text, showing, children):
        self.depth = depth
        self.where = where  # the nearest named ancestor, to find the node in the listing
        self.role = role
        self.role_name = role_name
        self.name = name
        self.text = text
        self.showing = showing
        self.children = children


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def snapshot(accessible, depth=0, where=""):
    """The subtree under `accessible` as plain values (the bus is asked once per node)."""
    state = accessible.getState()
    name = accessible.name or ""
    children = []
    if depth < MAX_DEPTH:
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is not None:
                children.append(snapshot(child, depth + 1, name or where))
    return Node(depth, where, accessible.getRole(), accessible.getRoleName(), name,
                text_of(accessible), state.contains(pyatspi.STATE_SHOWING), children)


def walk(node):
    yield node
    for child in node.children:
        yield from walk(child)


def find_frame(pid, title):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:  # an application that went away while being listed
            continue
        for child_index in range(app.childCount):
            frame = app.getChildAtIndex(child_index)
            if frame is not None and frame.name == title:
                return frame
    return None


def unnamed_controls(tree):
    found = []
    for node in walk(tree):
        if not node.showing or node.name.strip():
            continue
        # A label that shows is there to be read; Qt gives labels no text interface, so
        # an empty name is all the bus tells of one.
        if node.role in CONTROL_ROLES or node.role == pyatspi.ROLE_LABEL:
            found.append(node)
    return found


def has_banner(tree):
    """A pane named like one of its labels: the banner reads its text."""
    for node in walk(tree):
        if node.role == pyatspi.ROLE_LABEL or not node.name:
            continue
        if any(c.role == pyatspi.ROLE_LABEL and c.name == node.name for c in node.children):
            return True
    return False


def missing(tree, args):
    names = {(n.role, n.name) for n in walk(tree) if n.showing}
    lacking = [f'push button "{b}"' for b in args.button
               if (pyatspi.ROLE_PUSH_BUTTON, b) not in names]
    lacking += [f'label "{l}"' for l in args.label if (pyatspi.ROLE_LABEL, l) not in names]
    if args.banner and not has_banner(tree):
        lacking.append("a banner that reads its text")
    return lacking


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--title", required=True)
    parser.add_argument("--timeout", type=float, default=30)
    parser.add_argument("--button", action="append", default=[])
    parser.add_argument("--label", action="append", default=[])
    parser.add_argument("--banner", action="store_true")
    args = parser.parse_args()

    deadline = time.monotonic() + args.timeout
    tree = None
    lacking = ["the window"]
    while time.monotonic() < deadline:
        try:
            frame = find_frame(args.pid, args.title)
            if frame is not None:
                tree = snapshot(frame)
                lacking = missing(tree, args)
                if not lacking:
                    break
        except Exception as error:  # the bus answered mid-change: ask again
            print(f"retrying after: {error}", file=sys.stderr)
        time.sleep(0.5)

    if tree is None:
        print(f'FAIL no frame "{args.title}" of process {args.pid} on the accessibility bus '
              f"within {args.timeout:.0f} s")
        return 1
    for node in walk(tree):
        mark = "" if node.showing else " (hidden)"
        print(f'{"  " * node.depth}{node.role_name}: "{node.name}"{mark}')
    failures = [f"missing: {what}" for what in lacking]
    failures += [f'unnamed {n.role_name} in "{n.where}" at depth {n.depth}'
                 for n in unnamed_controls(tree)]
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
