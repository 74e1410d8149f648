#!/usr/bin/env bash
# Runs a command on a private X display: Xvfb with the openbox window manager, both started here
# and stopped when the command ends. GTK runs with the Adwaita theme, and any GTK or GLib warning
# ends the program (G_DEBUG=fatal-warnings), so a critical warning fails the test that caused it.
# Usage: xvfb-run-tests.sh COMMAND [ARGS...]
set -euo pipefail
display_number=${QM_XVFB_DISPLAY:-$((90 + RANDOM % 400))}
while [ -e "/tmp/.X11-unix/X${display_number}" ] || [ -e "/tmp/.X${display_number}-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":${display_number}" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":${display_number}"
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.1
done
# GTK's own settings (the colour chooser's custom colours) stay in memory, not the machine's store.
export GTK_THEME=Adwaita G_DEBUG=fatal-warnings NO_AT_BRIDGE=1 QM_REQUIRE_DISPLAY=1 GSETTINGS_BACKEND=memory
"$@"
