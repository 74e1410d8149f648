// Fuzz target: rate texts as they come from documents and the Tax record, then the tax of an amount
// under whatever they give. Parsing never fails silently into a wrong rate, and a computation
// either succeeds with a credit mirroring its invoice or reports an error.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "business/tax/tax_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  int64_t amount = 0;
  memcpy(&amount, data, sizeof amount);
  const bool inclusive = data[8] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 9), size - 9);
  LTaxRate rate;
  if (LParseTaxRateText(text.c_str(), &rate) != kTaxOk) {
    if (rate.first != 0.0 || rate.second != 0.0 || rate.compound) abort();
    return 0;
  }
  if (amount == INT64_MIN) amount = INT64_MAX;
  int64_t plus = 0, minus = 0;
  const LTaxError a = CalculateTaxOnAmount(amount, inclusive, rate, &plus);
  const LTaxError b = CalculateTaxOnAmount(-amount, inclusive, rate, &minus);
  if (a != b) abort();
  if (a == kTaxOk && plus != -minus) abort();
  return 0;
}
