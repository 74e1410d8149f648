#!/usr/bin/env bash
# Sets up the machine, builds the program (release build) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${QM_RUN_BUILD_DIR:-build/release}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_WERROR=OFF "${launcher[@]}"
cmake --build "$build" --target quillmere
exec "$build/app/quillmere" "$@"
