#!/usr/bin/env bash
# The form fields benchmark before and after, side by side in one run: builds bench/form_fields.cpp
# optimised (Release, no sanitizers) from the working tree and from the commit BASE (the first
# argument; by default the commit the field tables started from), runs the two programs
# alternately ROUNDS times (default 5) on the same machine, and prints for each figure the median
# of each side's medians, the ratio after/before and the median of each round's own ratio (a round
# runs before, then after), with the machine's load.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-75a1ffc6}
rounds=${ROUNDS:-5}
jobs=${JOBS:-5}
out=build/bench-fields
before_src=$out/before-src
# The tree of BASE is unpacked once (a stamp names its commit), so that its build is kept between runs.
commit=$(git rev-parse "$base")
if [ "$(cat "$before_src/.commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$before_src"
  mkdir -p "$before_src"
  git archive "$commit" | tar -x -C "$before_src"
  echo "$commit" >"$before_src/.commit"
fi
cmp -s bench/form_fields.cpp "$before_src/bench/form_fields.cpp" || cp bench/form_fields.cpp "$before_src/bench/"
if ! grep -q bench_form_fields "$before_src/bench/CMakeLists.txt"; then
  cat >>"$before_src/bench/CMakeLists.txt" <<'CMAKE'
if(TARGET bench_form_fields)
  target_link_libraries(bench_form_fields PRIVATE sales preview layout output reports ui)
endif()
CMAKE
fi
for side in before after; do
  src=.
  [ "$side" = before ] && src=$before_src
  cmake -S "$src" -B "$out/$side" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON -DQM_TESTS=OFF \
    -DQM_WERROR=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$out/$side" -j "$jobs" --target bench_form_fields >/dev/null
done
results=$out/results.txt
: >"$results"
for ((round = 1; round <= rounds; ++round)); do
  for side in before after; do
    "$out/$side/bench/bench_form_fields" | sed "s/^/$side /" >>"$results"
  done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $rounds rounds each, alternating"
for figure in $(awk '{print $2}' "$results" | sort -u); do
  awk -v f="$figure" '
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return a[int((n + 1) / 2)]
    }
    $2 == f && $1 == "before" { b[++nb] = $3; unit = $4 }
    $2 == f && $1 == "after" { a[++na] = $3; r[++nr] = $3 / b[nb] }
    END {
      mb = median(b, nb); ma = median(a, na); mr = median(r, nr)
      printf "%-24s before %10.3f %s   after %10.3f %s   after/before %.3fx (median of the rounds\047 own ratios %.3fx)\n",
             f, mb, unit, ma, unit, ma / mb, mr
    }' "$results"
done
