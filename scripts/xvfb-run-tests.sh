#!/usr/bin/env bash
# Runs a command on an X display of its own: an Xvfb server on the first free display number (the
# server picks it and holds its lock, so two runs started at once never share one), the openbox
# window manager on it and a session bus of its own (dbus-run-session), all started here and
# stopped when the command ends. GTK runs with the Adwaita theme, and any GTK or GLib warning ends
# the program (G_DEBUG=fatal-warnings), so a critical warning fails the test that caused it.
#
# Every GTK test is run through this script by CTest, one display per test, so the GTK tests run
# in parallel like the others. A GoogleTest listing (--gtest_list_tests, which CTest asks for when
# it looks for the tests of a program) needs no display and runs as it is.
# Usage: xvfb-run-tests.sh COMMAND [ARGS...]
set -euo pipefail
for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done

# GTK's own settings (the colour chooser's custom colours) stay in memory, not the machine's store.
export GTK_THEME=Adwaita G_DEBUG=fatal-warnings NO_AT_BRIDGE=1 QM_REQUIRE_DISPLAY=1 GSETTINGS_BACKEND=memory
# The test command keeps the GTK tests' screenshots in one folder (QM_GTK_SCREENSHOT_DIR).
[ -n "${QM_GTK_SCREENSHOT_DIR:-}" ] && export QM_SCREENSHOT_DIR="$QM_GTK_SCREENSHOT_DIR"
# The caches of GTK and the font libraries live as long as the process: LeakSanitizer is told so.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/tests/support/lsan_gtk.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/qm-display.XXXXXX")
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# An X server on a display of its own. The number is drawn from a range that other servers leave
# alone (they take the first free one from 0, or one near 99), and Xvfb takes it only when no other
# server holds its lock and socket; it writes the number to a file once it accepts clients, and
# the display must then answer. -noreset: an X server resets itself when its last client leaves,
# and a client that connects meanwhile (the window manager after the probe) is turned away. The
# servers of this script take their numbers one at a time: two servers that see one number free at
# the same moment both take it, and the second removes the first's socket. A server started with
# -displayfd keeps no lock file; its socket is what the next one sees, so the next may look once
# the socket is there, or once the server has ended, and the rest of the server's start (its key
# map, its screen) runs beside the others'. -r: no key repeats. xdotool
# presses and releases each key it types; on a loaded machine the release can come later than the
# repeat delay, and the server would type the key again.
# The server writes its number to a file, which it never waits on; the number is there once its
# line is whole. (Read from a pipe with a time-out, on a loaded machine the shell can be stopped
# between two reads, and the time-out can end a read that took the line's last character: the
# number is then lost, or read as two.)
# The screen is 1280 x 800 points at either scale: at GDK_SCALE=2 it shows twice the pixels, so a
# window has the room in points that it has at scale 1 (a screen of 1280 x 800 pixels would give
# it 640 x 400 points, smaller than the windows' minimum sizes, and the window manager squeezes
# them below what their controls need).
screen=1280x800x24
[ "${GDK_SCALE:-1}" = 2 ] && screen=2560x1600x24
exec 9>/tmp/.qm-xvfb-start.lock
display_number=
for _ in $(seq 50); do
  candidate=$((1000 + RANDOM % 30000))
  flock 9
  if [ -e "/tmp/.X11-unix/X$candidate" ] || [ -e "/tmp/.X$candidate-lock" ]; then
    flock -u 9
    continue
  fi
  Xvfb ":$candidate" -displayfd 3 -noreset -r -screen 0 "$screen" -nolisten tcp 3>"$runtime/display" 9>&- \
    >"$runtime/xvfb.log" 2>&1 &
  xvfb_pid=$!
  while [ ! -e "/tmp/.X11-unix/X$candidate" ] && kill -0 "$xvfb_pid" 2>/dev/null; do sleep 0.01; done
  flock -u 9
  display_number=
  while kill -0 "$xvfb_pid" 2>/dev/null; do
    read -r display_number <"$runtime/display" && break
    display_number=
    sleep 0.01
  done
  if [ "$display_number" = "$candidate" ] &&
     xdpyinfo -display ":$candidate" >/dev/null 2>&1; then
    break
  fi
  display_number=
  # The server may have ended already, and with a status of its own: neither ends this script.
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done
exec 9>&-
if [ -z "$display_number" ]; then
  echo "xvfb-run-tests.sh: Xvfb did not start:" >&2
  cat "$runtime/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":${display_number}"
unset WAYLAND_DISPLAY

# The window manager is up once it names itself on the display.
openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
wm_pid=$!
until wmctrl -m >/dev/null 2>&1; do
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "xvfb-run-tests.sh: openbox did not start on $DISPLAY (Xvfb $(kill -0 "$xvfb_pid" 2>/dev/null && echo runs || echo ended)):" >&2
    cat "$runtime/openbox.log" "$runtime/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done

# The window manager's process, which a test may pause to see a window while it is being framed.
export QM_WINDOW_MANAGER_PID="$wm_pid"
# The notification tests put a mock notification server on the bus, which only a private bus allows.
export QM_PRIVATE_SESSION_BUS=1
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
