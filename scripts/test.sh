#!/usr/bin/env bash
# Sets up the machine, builds the test build (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer, the layers as shared libraries) and runs every test. Exits non-zero
# when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
# An include against the layer order fails at once, before anything is built.
bash scripts/check-layers.sh
build=${QM_TEST_BUILD_DIR:-build/test}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=ON -DQM_SHARED_LAYERS=ON "${launcher[@]}"
cmake --build "$build"
jobs=$(nproc)
# The tests that drive a real browser run alone afterwards: a browser starved of CPU by the rest of
# the suite can miss its sign-in time-out.
source scripts/browser_tests.sh
# The window tests of the headless backend run with no display at all; the GTK backend's tests run
# alone on a private Xvfb display with openbox, keeping their screenshots in $build/screenshots.
env -u DISPLAY -u WAYLAND_DISPLAY ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$browser" -LE gtk
# A real browser starved by a loaded machine can still miss a sign-in; such a test gets one more try.
ctest --test-dir "$build" --output-on-failure -j 1 -R "$browser" --repeat until-pass:2
# Real pointer gestures sent through the X server race the window manager and GTK's frame clock
# on a loaded machine the same way: a GTK test that fails gets one more try too.
mkdir -p "$build/screenshots"
QM_SCREENSHOT_DIR="$PWD/$build/screenshots" bash scripts/xvfb-run-tests.sh \
  ctest --test-dir "$build" --output-on-failure -j 1 -L gtk --repeat until-pass:2
