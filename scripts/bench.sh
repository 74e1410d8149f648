#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs them all, or those named.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON -DQM_TESTS=OFF -DQM_WERROR=OFF
cmake --build "$build"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  if [ $# -gt 0 ]; then
    name=$(basename "$b"); keep=0
    for want in "$@"; do [ "$name" = "bench_$want" ] && keep=1; done
    [ $keep = 1 ] || continue
  fi
  echo "== $(basename "$b")"; "$b"
done
