#!/usr/bin/env bash
# Sets up the machine, builds the program (the same release build as scripts/run.sh) and starts
# the desktop application on the display ($DISPLAY). A later start while it runs brings its window
# to the front, and a later start with a command (scripts/desktop.sh --createinvoice FILE) hands
# the command to it and prints the answer. A default business that has never been set up is set
# up in the desktop's Quick Start wizard. Paths among the arguments are taken from where the
# command is run.
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}" ]; then
  echo "scripts/desktop.sh: the desktop application needs a display (DISPLAY is not set); scripts/run.sh runs web access without one." >&2
  exit 1
fi
source scripts/build_program.sh
cd "$here"
exec "$program" "$@"
