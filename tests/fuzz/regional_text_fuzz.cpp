// Fuzz target for typed and stored money, numbers and dates: every reader must take any bytes,
// and money it accepts must stay within the cap and read back the same after formatting.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/formats/date_time.h"
#include "foundation/formats/money.h"
#include "foundation/formats/numbers.h"

namespace {

LRegionalSettings Settings(const char* symbol, int order, int digits, const char* decimal, const char* thousands) {
  LRegionalSettings s;
  s.m_currencySymbol = symbol;
  s.m_currencyOrder = order;
  s.m_currencyDigits = digits;
  s.m_decimalSymbol = decimal;
  s.m_thousandsSymbol = thousands;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* input = text.c_str();  // stops at the first NUL, as every caller's text does

  static const LRegionalSettings kSettings[] = {
      Settings("$", 0, 2, ".", ","),
      Settings("\xe2\x82\xac", 1, 2, ",", "\xe2\x80\xaf"),
      Settings("kr.", 0, 0, ".", ""),
      Settings("", 2, 3, "\xd9\xab", "'"),
      Settings("$", 0, 40, ".", ","),
  };
  for (const LRegionalSettings& s : kSettings) {
    int64_t amount = 0;
    if (s.ParseMoneyChecked(input, &amount)) {
      if (amount > LRegionalSettings::kMoneyCap || amount < -LRegionalSettings::kMoneyCap) abort();
      for (bool parentheses : {false, true}) {
        LShortString written;
        s.FormatMoney(amount, written, " ", parentheses);
        int64_t back = 1;
        if (!s.ParseMoneyChecked(written, &back) || back != amount) abort();
      }
    } else if (amount != 0) {
      abort();
    }
  }

  LTime time = 0;
  for (int order = 0; order < 3; ++order) LParseFreeDateInOrder(&time, input, order);
  LParseDate(&time, input);
  LParseDateTime(&time, input, input);
  LParseDateTimeText(&time, input);
  if (LIsValidDateText(input) && *input) {
    // A valid stored date reads as itself.
    LParseDate(&time, input);
    LShortString date;
    LFormatDate(time, date);
    LTime again = 0;
    LParseDate(&again, date);
    if (again != time) abort();
  }

  (void)LParseStoredDouble(input);
  (void)LParseLocaleNumber(",", input);
  (void)LParseLocaleNumber("\xd9\xab", input);
  return 0;
}
