#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz under libFuzzer for a number of seconds:
#   scripts/fuzz.sh TARGET SECONDS      (TARGET as json or json_fuzz; `all` runs every target at once)
# The targets are built with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz
# ($QM_FUZZ_BUILD_DIR). The search starts from the target's saved inputs (tests/fuzz/NAME), tries
# inputs of up to 4 MB ($QM_FUZZ_MAX_LEN bytes) and counts one that takes more than 30 s
# ($QM_FUZZ_TIMEOUT) as a finding, as it does a crash, a leak or more than 1 GB of memory ($QM_FUZZ_RSS_MB). At the
# end the inputs it found that reach code the saved ones do not are merged into tests/fuzz/NAME,
# which the test suite replays; a finding is kept in build/fuzz/findings/NAME and ends the script
# with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS (TARGET: all, or one of: $(cd tests/fuzz && ls ./*_fuzz.cpp | sed 's|./||; s|_fuzz.cpp||' | tr '\n' ' '))" >&2
  exit 2
fi
target=${1%_fuzz}
seconds=$2
build=${QM_FUZZ_BUILD_DIR:-build/fuzz}
targets=()
if [ "$target" = all ]; then
  for src in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" _fuzz.cpp)"); done
else
  [ -f "tests/fuzz/${target}_fuzz.cpp" ] || { echo "fuzz.sh: no fuzz target $target" >&2; exit 2; }
  targets=("$target")
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Several runs of this script may share one build folder: one configures and builds at a time.
mkdir -p "$build"
exec 9>"$build/.fuzz-build.lock"
flock 9
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DQM_SANITIZE=ON -DQM_FUZZ=ON -DQM_UNITY=ON -DQM_PCH=ON \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzz}"
flock -u 9
exec 9>&-

# One target: fuzz into a scratch folder seeded by the saved inputs, then merge what adds coverage.
fuzz_one() {
  local name=$1 saved="tests/fuzz/$1" scratch="$build/corpus/$1" findings="$build/findings/$1"
  mkdir -p "$saved" "$scratch" "$findings"
  local status=0
  ASAN_OPTIONS=handle_sigill=1:quarantine_size_mb=64 "$build/tests/${name}_fuzz" "$scratch" "$saved" -max_total_time="$seconds" \
    -max_len="${QM_FUZZ_MAX_LEN:-4194304}" -timeout="${QM_FUZZ_TIMEOUT:-30}" -rss_limit_mb="${QM_FUZZ_RSS_MB:-1024}" \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$build/$name.log" 2>&1 || status=$?
  ASAN_OPTIONS=handle_sigill=1:quarantine_size_mb=64 "$build/tests/${name}_fuzz" -merge=1 -max_len="${QM_FUZZ_MAX_LEN:-4194304}" \
    -timeout="${QM_FUZZ_TIMEOUT:-30}" "$saved" "$scratch" >>"$build/$name.log" 2>&1 || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz.sh: $name found a fault (exit $status): $(ls "$findings" | head -3 | tr '\n' ' ')see $build/$name.log" >&2
  else
    echo "fuzz.sh: $name: $(grep -E '^stat::number_of_executed_units' "$build/$name.log" | awk '{print $2}') runs, no finding"
  fi
  return "$status"
}

pids=()
for name in "${targets[@]}"; do
  fuzz_one "$name" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
