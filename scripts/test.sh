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
# CI compiles each library and test program in batches of sources (a unity build: about half the
# compile time); a developer's build compiles each source on its own by default, for the same
# reason as above. QM_UNITY=ON|OFF chooses.
unity=${QM_UNITY:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
# QM_UNITY_BATCH_SIZE chooses the sources per batch: 32 here (the build's default is 8), which
# takes 7.5% off the test build's processor time. The batches also set the order in which
# GoogleTest deals the tests round the shards; every test passed in batches of 32 with each
# process's tests in shuffled orders (docs/development.md), once the settings store's tests no
# longer left a foreign file in the store, nor the invoice list's a vanished save folder, for a
# later test of their process.
batch=${QM_UNITY_BATCH_SIZE:-32}
# CI's test build keeps line tables only (-g1): a sanitizer's report still names the file and line
# of every frame, and a batch compiles in about 6% less processor time than with the full debug
# information (-g: every local variable and type for a debugger), which a developer's build keeps.
# QM_DEBUG_INFO=-g|-g1 chooses.
debug=${QM_DEBUG_INFO:-$([ "${CI:-}" = true ] && echo -g1 || echo -g)}
# The store fault sweeps at every call (label store_sweeps) are a run of their own, not part of
# every CI run: even with each state checked once and large kinds sampled they take several
# minutes of two cores each, more than the tests' budget (docs/development.md).
# QM_EVERY_CALL_SWEEPS=ON registers them; then `ctest -L store_sweeps`.
every=${QM_EVERY_CALL_SWEEPS:-OFF}
# CI runs the headless tests of each program in a few processes (GoogleTest shards) rather than a
# process per test, which saves a quarter of a CPU second per test; a developer's build keeps a
# process per test by default, so that ctest -R finds a test by its name. QM_TEST_SHARDS=ON|OFF
# chooses.
shards=${QM_TEST_SHARDS:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}
# The GTK tests in shards as well (each shard a process and a display of its own: 1.3 to 4 CPU s
# less for each GTK test that shares one), as CI runs them; QM_GTK_TEST_SHARDS=ON|OFF chooses.
gtk_shards=${QM_GTK_TEST_SHARDS:-$shards}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=ON -DQM_SHARED_LAYERS=ON -DQM_TESTS=ON \
  -DQM_PCH="$pch" -DQM_UNITY="$unity" -DQM_UNITY_BATCH_SIZE="$batch" -DQM_EVERY_CALL_SWEEPS="$every" -DQM_TEST_SHARDS="$shards" \
  -DQM_GTK_TEST_SHARDS="$gtk_shards" -DCMAKE_CXX_FLAGS_DEBUG="$debug" "${launcher[@]}"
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
