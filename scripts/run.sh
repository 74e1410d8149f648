#!/usr/bin/env bash
# Sets up the machine, builds the program (release build, the same warnings as errors as the test
# build) and starts it. Without arguments it runs the program's main job: the background service in
# the foreground on the default data folder, with web access switched on; it says where web access
# answers, and Ctrl-C stops it. When the default business has never been set up and standard input
# is a terminal, the set-up questions (quillmere -setup) come first. Arguments are handed to the program instead
# (scripts/run.sh --createinvoice FILE, ...); paths among them are taken from where the command is
# run, not from the repository.
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/build_program.sh
cd "$here"
if [ $# -gt 0 ]; then
  exec "$program" "$@"
fi
if [ -t 0 ] && ! "$program" -setup -check; then
  "$program" -setup
fi
"$program" -webaccess on >/dev/null
exec "$program" -service
