// Benchmarks of the text layer at realistic sizes: building a page of escaped rows with the
// formatter, and filling and querying the red-black text map with request-sized key sets.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/text/format.h"
#include "foundation/text/string_map.h"

static void BM_FormatEscapedRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    LStringLongTemplate<char> page;
    for (int i = 0; i < rows; ++i)
      LAppendFormat(page, "<tr><td>%d</td><td>%H</td><td><a href=\"?id=%U\">%.2f</a></td></tr>\n", i,
                    "Smith & \"Sons\" <Ltd>", "INV 0001/A", i * 1.25);
    benchmark::DoNotOptimize(page.c_str());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FormatEscapedRows)->Arg(10000)->Arg(100000);

static void BM_StringMapSetFind(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("field" + std::to_string(i * 7919 % count));
  for (auto _ : state) {
    LStringMap map;
    for (const auto& key : keys) map.Set(key.c_str(), "value");
    for (const auto& key : keys) benchmark::DoNotOptimize(map.Find(key.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StringMapSetFind)->Arg(10000)->Arg(100000);

BENCHMARK_MAIN();
