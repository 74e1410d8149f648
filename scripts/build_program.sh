#!/usr/bin/env bash
# Sourced by scripts/run.sh, scripts/desktop.sh and scripts/package.sh, in the repository root: sets
# up the machine, builds the program (in $QM_RUN_BUILD_DIR, build/release by default) with warnings
# as errors, and sets program to its absolute path.
bash scripts/setup.sh
build=${QM_RUN_BUILD_DIR:-build/release}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# QM_RUN_BUILD_TYPE chooses the build type: RelWithDebInfo by default (-O2 with the debug
# information that a crash report's backtrace names lines from); CI and the package build Release,
# which is what a packager's `cmake -DCMAKE_BUILD_TYPE=Release` builds: -O3, whose optimiser warns
# where -O2 does not, and no debug information.
type=${QM_RUN_BUILD_TYPE:-RelWithDebInfo}
# The program compiles its sources in batches, as CI's test build does (about half the compile time
# at -O2); QM_UNITY=OFF compiles each source alone, as a developer's build does. QM_UNITY_BATCH_SIZE
# chooses the sources per batch (8 by default, which a change to one source recompiles).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQM_WERROR=ON -DQM_TESTS=OFF -DQM_UNITY="${QM_UNITY:-ON}" \
  -DQM_UNITY_BATCH_SIZE="${QM_UNITY_BATCH_SIZE:-8}" "${launcher[@]}"
cmake --build "$build" --target quillmere
program=$(cd "$build" && pwd)/app/quillmere
