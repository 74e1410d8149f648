#!/usr/bin/python3
# A small window of another program that offers files to drag, as a file manager does: a label
# filling a 200 x 100 window at the screen point X, Y, whose drag carries the URIs of the files
# named on the command line (text/uri-list). Once it is shown it writes its X window id into
# READY_FILE; once the window under a drag has accepted it (the drag's action is no longer none,
# which the source learns from that window's status reply), it writes READY_FILE.accepted; it quits
# when the drag has ended or after a minute.
# Usage: file_drag_source.py X Y READY_FILE FILE...
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GLib, Gdk, GdkX11, Gtk  # noqa: E402,F401


def main():
    x, y, ready = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    uris = [GLib.filename_to_uri(path, None) for path in sys.argv[4:]]
    window = Gtk.Window(title="Files to drag")
    window.set_default_size(200, 100)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="Drag me"))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.connect("drag-data-get", lambda w, ctx, data, info, time: data.set_uris(uris))
    box.connect("drag-end", lambda *a: GLib.timeout_add(200, Gtk.main_quit))

    # A release before the source knows the target accepts ends the drag with no drop: the test
    # releases only once this file is there.
    def note_accepted(context, action):
        if action and not os.path.exists(ready + ".accepted"):
            with open(ready + ".accepted.part", "w") as f:
                f.write("%d\n" % int(action))
            os.rename(ready + ".accepted.part", ready + ".accepted")

    box.connect("drag-begin", lambda w, context: context.connect("action-changed", note_accepted))

    def report_when_shown():
        # Polled rather than told: the window counts once the server shows it.
        gdk_window = window.get_window()
        if not (gdk_window and window.get_mapped() and gdk_window.is_viewable()):
            return True
        with open(ready + ".part", "w") as f:
            f.write("%d\n" % gdk_window.get_xid())
        os.rename(ready + ".part", ready)
        return False

    GLib.timeout_add(50, report_when_shown)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    GLib.timeout_add_seconds(60, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
