#!/usr/bin/python3
# Reads every label, text field, list, tab and button of a running program through the
# accessibility bus, as a screen reader does, and writes one line per node: role and name (for
# text fields their text), separated by '|'. Waits up to ten seconds for at least `count` nodes.
# Usage: atspi_labels.py PID COUNT OUTPUT
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_reader import collect  # noqa: E402

ROLES = {Atspi.Role.LABEL: "label", Atspi.Role.TEXT: "text", Atspi.Role.ENTRY: "text",
         Atspi.Role.COMBO_BOX: "combo box", Atspi.Role.PUSH_BUTTON: "push button",
         Atspi.Role.CHECK_BOX: "check box", Atspi.Role.PAGE_TAB: "page tab",
         Atspi.Role.DATE_EDITOR: "date editor", Atspi.Role.SPIN_BUTTON: "spin button",
         Atspi.Role.TABLE_COLUMN_HEADER: "column header", Atspi.Role.TOGGLE_BUTTON: "toggle button"}


def text_of(node):
    try:
        text = node.get_text_iface()
        if text is not None:
            return text.get_text(0, text.get_character_count())
    except gi.repository.GLib.Error:
        pass
    return ""


def walk(node, found):
    try:
        role = node.get_role()
        if role in ROLES:
            name = node.get_name() or ""
            if not name and role in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
                name = text_of(node)
            found.append(ROLES[role] + "|" + name)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                walk(child, found)
    except gi.repository.GLib.Error:
        pass  # a node that went away while it was read
    return found


def main():
    return collect(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], walk)


if __name__ == "__main__":
    sys.exit(main())
