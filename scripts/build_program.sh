#!/usr/bin/env bash
# Sourced by scripts/run.sh and scripts/desktop.sh, in the repository root: sets up the machine,
# builds the program (the release build in $QM_RUN_BUILD_DIR, build/release by default) and sets
# program to its absolute path.
bash scripts/setup.sh
build=${QM_RUN_BUILD_DIR:-build/release}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF "${launcher[@]}"
cmake --build "$build" --target quillmere
program=$(cd "$build" && pwd)/app/quillmere
