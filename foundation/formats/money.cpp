// Money text. Map: writing money and amounts; reading typed money; plain numbers; settings from
// a locale.
#include "foundation/formats/money.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "foundation/text/scanning.h"
#include "foundation/text/format.h"
#include "foundation/os/locale.h"

namespace {


// Writes text into the writer as far as it has room (lists format an amount per row: no format
// engine on this road).
void MoneyPutText(LBoundedWriter& writer, const char* text) {
  if (!text) return;
  for (; *text; ++text) writer.Put(*text);
}

constexpr const char* kNumberFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f",
                                          "%.5f", "%.6f", "%.7f", "%.8f", "%.9f"};

int ClampDigits(int32_t digits, int most) {
  if (digits < 0) return 0;
  return digits > most ? most : digits;
}

void CutSymbol(LShortString& symbol) { symbol.Truncate(LRegionalSettings::kSymbolMaxBytes); }

}  // namespace

void LRegionalSettings::CutSymbols() {
  CutSymbol(m_decimalSymbol);
  CutSymbol(m_thousandsSymbol);
  CutSymbol(m_currencySymbol);
}

// ---- Writing -------------------------------------------------------------------------------------

void LRegionalSettings::Format(int64_t amount, LShortString& out, const char* suffix, bool parentheses,
                               Symbol symbol) const {
  const bool withSymbol = symbol == Symbol::kWritten;
  LBoundedWriter writer{out.Buffer(), 0, LShortString::kMaxLength};
  bool negative = amount < 0;
  // The magnitude in unsigned arithmetic, so that the smallest int64 has one too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  if (negative) writer.Put(parentheses ? '(' : '-');
  if (withSymbol && m_currencyOrder == 0) MoneyPutText(writer, m_currencySymbol.c_str());

  int digits = ClampDigits(m_currencyDigits, kMaxCurrencyDigits);
  uint64_t units = magnitude;
  uint64_t fraction = 0;
  if (digits > 0) {
    units = magnitude / kLPowersOfTen[digits];
    fraction = magnitude % kLPowersOfTen[digits];
  }
  // The units in groups of three digits, as many groups as the amount has.
  char reversed[24];
  int unitCount = 0;
  do {
    reversed[unitCount++] = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units > 0);
  for (int i = unitCount; i-- > 0;) {
    writer.Put(reversed[i]);
    if (i > 0 && i % 3 == 0) MoneyPutText(writer, m_thousandsSymbol.c_str());
  }
  if (digits > 0) {
    MoneyPutText(writer, m_decimalSymbol.c_str());
    // The fraction zero-padded to its digits.
    char fractionDigits[24];
    for (int i = digits; i-- > 0;) {
      fractionDigits[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    for (int i = 0; i < digits; ++i) writer.Put(fractionDigits[i]);
  }

  if (withSymbol && m_currencyOrder == 1) MoneyPutText(writer, m_currencySymbol.c_str());
  if (negative && parentheses) writer.Put(')');
  MoneyPutText(writer, suffix);
  out.Buffer()[writer.used] = 0;
  // The writer cuts bytes, not characters: never leave half a UTF-8 character at the end.
  out.Truncate(writer.used);
}

void LRegionalSettings::FormatMoney(int64_t amount, LShortString& out, const char* suffix, bool parentheses) const {
  Format(amount, out, suffix, parentheses, Symbol::kWritten);
}

void LRegionalSettings::FormatAmount(int64_t amount, LShortString& out, const char* suffix, bool parentheses) const {
  Format(amount, out, suffix, parentheses, Symbol::kOmitted);
}

// ---- Reading -------------------------------------------------------------------------------------

namespace {

// ParseMoneyChecked's reading, with an amount beyond the cap given as the cap and *beyond set.
bool ParseMoneyText(const LRegionalSettings& settings, const char* text, int64_t* amount, bool* beyond) {
  constexpr int64_t kMoneyCap = LRegionalSettings::kMoneyCap;
  const LShortString& m_currencySymbol = settings.m_currencySymbol;
  const LShortString& m_decimalSymbol = settings.m_decimalSymbol;
  const int32_t m_currencyDigits = settings.m_currencyDigits;
  *amount = 0;
  if (!text) return true;
  const int digits = ClampDigits(m_currencyDigits, LRegionalSettings::kMaxCurrencyDigits);
  std::string_view input(text);
  std::string_view symbol = m_currencySymbol.View();
  const char decimalByte = m_decimalSymbol.IsEmpty() ? 0 : m_decimalSymbol.c_str()[0];

  char units[LShortString::kSize];
  size_t unitsLength = 0;
  bool unitsSaturated = false;
  char fraction[LShortString::kSize];
  int fractionLength = 0;
  bool fractionStarted = false;
  bool fractionFull = false;
  bool negative = false;
  bool anyDigit = false;
  bool anyContent = false;
  bool opened = false;
  bool closed = false;

  size_t i = 0;
  while (i < input.size()) {
    char c = input[i];
    if (!symbol.empty() && c == symbol[0]) {
      // The symbol is skipped as a whole; the first byte after it (or the first one that differs
      // from it) is read as usual.
      size_t matched = 1;
      while (matched < symbol.size() && i + matched < input.size() && input[i + matched] == symbol[matched]) {
        ++matched;
      }
      anyContent = true;
      i += matched;
      if (i >= input.size()) break;
      c = input[i];
    }
    if (static_cast<unsigned char>(c) > 32) anyContent = true;
    if (c >= '0' && c <= '9') {
      if (closed) return false;
      anyDigit = true;
      if (!fractionStarted) {
        // Leading zeros are not counted; 15 significant digits already pass the cap.
        if (unitsLength > 0 || c != '0') {
          if (unitsLength < 15) {
            units[unitsLength++] = c;
          } else {
            unitsSaturated = true;
          }
        }
      } else if (!fractionFull && (digits > 0)) {
        fraction[fractionLength++] = c;
        if (fractionLength == digits) fractionFull = true;
      }
      // Digits past the currency digits are dropped without rounding.
    } else if (c == '-') {
      // A sign belongs before the number; "12-3" is no amount.
      if (anyDigit) return false;
      negative = true;
    } else if (decimalByte && c == decimalByte) {
      if (fractionStarted || closed) return false;
      fractionStarted = true;
    } else if (c == '(') {
      if (anyDigit || opened) return false;
      opened = true;
    } else if (c == ')') {
      if (!opened || closed || !anyDigit) return false;
      closed = true;
    }
    // Every other byte (thousands symbols, blanks, letters) is skipped.
    ++i;
  }
  if (opened != closed) return false;
  if (!anyDigit) return !anyContent;

  units[unitsLength] = 0;
  unsigned __int128 value = unitsSaturated || unitsLength > 14 ? static_cast<unsigned __int128>(kMoneyCap)
                                                                : static_cast<unsigned __int128>(LParseInt64(units));
  if (digits > 0) {
    fraction[fractionLength] = 0;
    uint64_t fractionValue = fractionLength > 0 ? static_cast<uint64_t>(LParseInt64(fraction)) : 0;
    fractionValue *= kLPowersOfTen[digits - fractionLength];
    value = value * kLPowersOfTen[digits] + fractionValue;
  }
  if (value > static_cast<unsigned __int128>(kMoneyCap)) {
    *beyond = true;
    value = kMoneyCap;
  }
  int64_t result = static_cast<int64_t>(value);
  *amount = negative || opened ? -result : result;
  return true;
}

}  // namespace

bool LRegionalSettings::ParseMoneyChecked(const char* text, int64_t* amount) const {
  bool beyond = false;
  if (!ParseMoneyText(*this, text, amount, &beyond)) return false;
  if (beyond) *amount = 0;
  return !beyond;
}

int64_t LRegionalSettings::ParseMoney(const char* text) const {
  int64_t amount = 0;
  bool beyond = false;
  if (!ParseMoneyText(*this, text, &amount, &beyond)) return 0;
  return amount;
}

// ---- Plain numbers -------------------------------------------------------------------------------

void LRegionalSettings::FormatNumber(LShortString& out, double value) const {
  bool whole = value - std::trunc(value) == 0;
  const char* format = whole ? kNumberFormats[0] : kNumberFormats[ClampDigits(m_numberDigits, 9)];
  LFormatToBuffer(out.Buffer(), LShortString::kSize, format, value);
  // The C library writes the current locale's point; the business's symbol goes in its place.
  char point[16];
  LOsGetDecimalPoint(point, sizeof point);
  if (m_decimalSymbol.IsEmpty() || m_decimalSymbol.View() == point) return;
  std::string_view view = out.View();
  size_t at = view.find(point);
  if (at == std::string_view::npos) return;
  LShortString result(view.substr(0, at));
  result.Append(m_decimalSymbol.View());
  result.Append(view.substr(at + strlen(point)));
  out = result;
}

// ---- Settings from a locale ----------------------------------------------------------------------

bool LRegionalSettingsFromLocale(const char* locale, LRegionalSettings* settings) {
  LOsMonetaryConventions conventions;
  if (!LOsGetMonetaryConventions(locale, &conventions)) return false;
  settings->m_decimalSymbol = conventions.m_decimalPoint[0] ? conventions.m_decimalPoint : ".";
  settings->m_thousandsSymbol = conventions.m_thousandsSeparator;
  settings->m_currencySymbol = conventions.m_currencySymbol;
  settings->m_currencyOrder = conventions.m_symbolPrecedes == 0 ? 1 : 0;
  settings->m_currencyDigits = conventions.m_fractionDigits < 0 ? 2 : conventions.m_fractionDigits;
  settings->m_numberDigits = 2;
  settings->CutSymbols();
  return true;
}
