#!/usr/bin/python3
# Reads a running program's menu bar through the accessibility bus, as a screen reader does, and
# writes one line per menu and item: the menu's name, then each item's name and whether it is
# enabled, separated by '|' ("menu|Accounts", "item|Accounts|Web Access|enabled"). Waits up to
# twenty seconds for a menu bar with at least `count` menus.
# Usage: atspi_menus.py PID COUNT OUTPUT
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def enabled(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.SENSITIVE) and states.contains(Atspi.StateType.ENABLED)


def find_bar(node):
    try:
        if node.get_role() == Atspi.Role.MENU_BAR:
            return node
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            bar = find_bar(child) if child is not None else None
            if bar is not None:
                return bar
    except gi.repository.GLib.Error:
        pass  # a node that went away while it was read
    return None


def read_bar(bar):
    lines = []
    for i in range(bar.get_child_count()):
        menu = bar.get_child_at_index(i)
        if menu is None:
            continue
        name = menu.get_name() or ""
        lines.append("menu|" + name)
        for j in range(menu.get_child_count()):
            item = menu.get_child_at_index(j)
            if item is not None and item.get_role() != Atspi.Role.SEPARATOR and item.get_name():
                lines.append("|".join(["item", name, item.get_name(), "enabled" if enabled(item) else "disabled"]))
    return lines


def main():
    pid, count, output = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    lines = []
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                bar = find_bar(app)
                if bar is not None:
                    lines = read_bar(bar)
        if sum(1 for line in lines if line.startswith("menu|")) >= count:
            break
        time.sleep(0.2)
    with open(output, "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0 if sum(1 for line in lines if line.startswith("menu|")) >= count else 1


if __name__ == "__main__":
    sys.exit(main())
