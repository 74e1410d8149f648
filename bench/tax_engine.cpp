// The arithmetic of re-totalling a 2,000-line invoice: line amounts, the per-line tax of a compound
// pair, and the document tax maps of a few dozen tax names, all exact in 128-bit integers.
#include <benchmark/benchmark.h>

#include <string>

#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"

namespace {

void BM_LineAmounts2000(benchmark::State& state) {
  for (auto _ : state) {
    int64_t sum = 0;
    for (int line = 0; line < 2000; ++line) {
      int64_t amount = 0;
      (void)LLineAmountOf(1.5 + line % 7, 1999 + line, line % 3 ? 10.0 : 0.0, true, 0, &amount);
      sum += amount;
    }
    // Without a use of the sum the compiler could drop the whole loop.
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LineAmounts2000);

// Amounts run from 10000 to 11999 and the flag alternates, so both of its branches are timed
// equally often.
void BM_LineTaxCompound2000(benchmark::State& state) {
  for (auto _ : state) {
    int64_t sum = 0;
    for (int line = 0; line < 2000; ++line) {
      int64_t tax = 0;
      (void)CalculateTaxOnAmount(10000 + line, line % 2 == 0, LTaxRate{5.0, 9.975, true}, &tax);
      sum += tax;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LineTaxCompound2000);

void BM_DocumentTaxes(benchmark::State& state) {
  // The input maps are filled once, outside the timed loop. Percentages repeat every ten names:
  // Tax12 gets 5.0 + 2 = 7.0.
  LTaxDefinitionMap definitions;
  LTaxPercentageMap percentages;
  LTaxAmountMap taxable;
  for (int i = 0; i < state.range(0); ++i) {
    const std::string name = "Tax" + std::to_string(i);
    LLongString definition;
    definition.Format("%s", name.c_str());
    definitions.Set(name.c_str(), definition);
    percentages.Set(name.c_str(), 5.0 + i % 10);
    taxable.Set(name.c_str(), 1000000 + i);
  }
  for (auto _ : state) {
    // The result map and total start empty in each iteration, so no iteration works on the taxes
    // of the one before.
    LTaxAmountMap taxes;
    int64_t total = 0;
    (void)CalculateDocumentTaxes(&total, definitions, percentages, taxes, taxable, nullptr, LTaxPricing::kExclusive,
                                 LTaxBooking::kByComponent);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_DocumentTaxes)->Arg(4)->Arg(40);

}  // namespace

BENCHMARK_MAIN();
