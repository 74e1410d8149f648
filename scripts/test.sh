#!/usr/bin/env bash
# Sets up the machine, builds the test build (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer, the layers as shared libraries) and runs every test. Exits non-zero
# when any test fails. Prints how long each phase took ("phase NAME: N s"), which is what the CI
# time budget of docs/development.md is kept against.
set -euo pipefail
cd "$(dirname "$0")/.."
phase_start=$SECONDS
phase() {
  echo "phase $1: $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}
bash scripts/setup.sh test
phase setup
# An include against the layer order fails at once, before anything is built.
bash scripts/check-layers.sh
phase layer-check
build=${QM_TEST_BUILD_DIR:-build/test}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# CI precompiles the common headers (a quarter less compile time); a developer's build does not by
# default, so that it still finds a source that forgets an include. QM_PCH=ON|OFF chooses.
pch=${QM_PCH:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
# CI runs the store fault sweeps at every call once, within the one CTest pass (label store_sweeps),
# on a machine of 8 cores or more, where they run beside the other tests: together they take about
# an hour of two cores, more than a two-core CI run has to spare. QM_EVERY_CALL_SWEEPS=ON|OFF chooses.
every=${QM_EVERY_CALL_SWEEPS:-$([ "${CI:-}" = true ] && [ "$(nproc)" -ge 8 ] && echo ON || echo OFF)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=ON -DQM_SHARED_LAYERS=ON \
  -DQM_PCH="$pch" -DQM_EVERY_CALL_SWEEPS="$every" "${launcher[@]}"
cmake --build "$build"
phase test-build
# Every test in one run, in parallel: the headless window tests with no display at all; each GTK
# test on an X display, window manager and session bus of its own (CTest runs it through
# scripts/xvfb-run-tests.sh), keeping its screenshots in $build/screenshots; each browser test
# against its own service on a free port with a browser profile of its own. No test is tried twice:
# one that fails on a loaded machine is a fault to mend.
jobs=$(( $(nproc) + 2 ))
mkdir -p "$build/screenshots"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QM_GTK_SCREENSHOT_DIR="$PWD/$build/screenshots" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
phase tests
exit "$status"
