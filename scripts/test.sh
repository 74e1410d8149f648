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
# Every test in one run, in parallel: the headless window tests with no display at all; each GTK
# test on an X display, window manager and session bus of its own (CTest runs it through
# scripts/xvfb-run-tests.sh), keeping its screenshots in $build/screenshots; each browser test
# against its own service on a free port with a browser profile of its own. No test is tried twice:
# one that fails on a loaded machine is a fault to mend.
jobs=$(( $(nproc) + 2 ))
mkdir -p "$build/screenshots"
env -u DISPLAY -u WAYLAND_DISPLAY QM_GTK_SCREENSHOT_DIR="$PWD/$build/screenshots" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
