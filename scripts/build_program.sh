#!/usr/bin/env bash
# Sourced by scripts/run.sh and scripts/desktop.sh, in the repository root: sets up the machine,
# builds the program (the release build in $QM_RUN_BUILD_DIR, build/release by default) and sets
# program to its absolute path.
bash scripts/setup.sh
build=${QM_RUN_BUILD_DIR:-build/release}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# QM_RUN_DEBUG_INFO=OFF leaves out the debug information (CI, which only needs to know that the
# program builds: the same optimisation and so the same warnings, in about a third less time).
flags=()
[ "${QM_RUN_DEBUG_INFO:-ON}" = OFF ] && flags=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
# The program compiles its sources in batches, as CI's test build does (about half the compile time
# at -O2); QM_UNITY=OFF compiles each source alone, as a developer's build does.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_UNITY="${QM_UNITY:-ON}" \
  "${flags[@]}" "${launcher[@]}"
cmake --build "$build" --target quillmere
program=$(cd "$build" && pwd)/app/quillmere
