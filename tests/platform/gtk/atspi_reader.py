#!/usr/bin/python3
# Reads a running program's buttons and date fields through the accessibility bus, as a screen reader does, and
# writes one line per button: role, name, description (the tooltip) and whether it is enabled,
# separated by '|'. Waits up to ten seconds for the program to show at least `count` buttons.
# Usage: atspi_reader.py PID COUNT OUTPUT
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

ROLES = {Atspi.Role.PUSH_BUTTON: "push button", Atspi.Role.CHECK_BOX: "check box",
         Atspi.Role.TOGGLE_BUTTON: "toggle button", Atspi.Role.RADIO_BUTTON: "radio button",
         Atspi.Role.DATE_EDITOR: "date editor"}


def buttons(node, found):
    try:
        role = node.get_role()
        if role in ROLES:
            states = node.get_state_set()
            enabled = states.contains(Atspi.StateType.SENSITIVE) and states.contains(Atspi.StateType.ENABLED)
            found.append("|".join([ROLES[role], node.get_name() or "", node.get_description() or "",
                                   "enabled" if enabled else "disabled"]))
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                buttons(child, found)
    except gi.repository.GLib.Error:
        pass  # a node that went away while it was read
    return found


def collect(pid, count, output, walk):
    """Writes what walk(app, []) finds in the program pid to output, one line each; waits up to ten
    seconds for at least count lines. Returns the exit status: 0 when there were enough."""
    found = []
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                found = walk(app, [])
        if len(found) >= count:
            break
        time.sleep(0.2)
    with open(output, "w") as f:
        f.write("\n".join(found) + "\n")
    return 0 if len(found) >= count else 1


def main():
    return collect(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], buttons)


if __name__ == "__main__":
    sys.exit(main())
