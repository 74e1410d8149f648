#!/usr/bin/python3
# Reads the titles of a running program's windows through the accessibility bus, as a screen reader
# does, and writes them one a line. Waits up to ten seconds for a window with the title wanted.
# Exit status 0 when that window was found.
# Usage: atspi_titles.py PID TITLE OUTPUT
import sys
import time

import pyatspi

WINDOW_ROLES = (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_WINDOW,
                pyatspi.ROLE_FILE_CHOOSER)


def titles(pid):
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for window in app:
                if window is not None and window.getRole() in WINDOW_ROLES:
                    found.append(window.name or "")
        except Exception:  # an application that went away while it was read
            continue
    return found


def main():
    pid, wanted, output = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    deadline = time.monotonic() + 10
    seen = titles(pid)
    while wanted not in seen and time.monotonic() < deadline:
        time.sleep(0.1)
        seen = titles(pid)
    with open(output, "w") as out:
        out.write("".join(title + "\n" for title in seen))
    return 0 if wanted in seen else 1


if __name__ == "__main__":
    sys.exit(main())
