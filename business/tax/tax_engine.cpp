// The tax engine: exact integer arithmetic first (256-bit multiply-divide, component taxes), then
// rate texts and names of the Tax record, then the computations by rate number and by document.

#include "business/tax/tax_engine.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"

namespace {

using u128 = unsigned __int128;

LTaxPricing PricingOf(bool pricesIncludeTax) {
  return pricesIncludeTax ? LTaxPricing::kInclusive : LTaxPricing::kExclusive;
}
LTaxStacking StackingOf(bool compound) { return compound ? LTaxStacking::kCompound : LTaxStacking::kSeparate; }

// Subtracting from zero in unsigned arithmetic gives the right magnitude even for the lowest
// __int128, whose signed negation would overflow.
u128 Magnitude(__int128 value) { return value < 0 ? u128(0) - u128(value) : u128(value); }

// hi:lo = a * b.
void Multiply(u128 a, u128 b, u128* hi, u128* lo) {
  // Each factor is split into 64-bit halves, so each of the four partial products fits 128 bits
  // exactly.
  const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64), b0 = uint64_t(b), b1 = uint64_t(b >> 64);
  const u128 p00 = u128(a0) * b0, p01 = u128(a0) * b1, p10 = u128(a1) * b0, p11 = u128(a1) * b1;
  // Adds three values below 2^64, so the sum cannot wrap; its upper half is the carry that goes
  // into *hi.
  const u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
  *lo = (mid << 64) | uint64_t(p00);
  *hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
}

// Returns true when the sum fits. On overflow *out still receives the wrapped value, so callers
// must drop it: they return kTaxOverflow before anything is copied to their own outputs.
bool AddCheckedTaxEngine(int64_t a, int64_t b, int64_t* out) { return !__builtin_add_overflow(a, b, out); }

// Splits a combined-tax definition into its component names (after an optional leading '*'),
// each cut at 259 bytes. Sets *compound.
void SplitDefinition(const char* definition, bool* compound, std::vector<LShortString>* names) {
  names->clear();
  *compound = definition[0] == '*';
  const char* cursor = *compound ? definition + 1 : definition;
  // An empty definition, or a lone '*', yields no names at all rather than one empty name.
  if (!*cursor) return;
  // "*A+B" gives compound = true and the names "A" and "B". Blanks around '+' are kept as part of
  // the name, and a trailing '+' adds an empty last name.
  while (true) {
    const char* plus = strchr(cursor, '+');
    const size_t length = plus ? size_t(plus - cursor) : strlen(cursor);
    names->emplace_back(std::string_view(cursor, length));
    if (!plus) break;
    cursor = plus + 1;
  }
}

// A strict decimal number: blanks, optional sign, digits with one optional point (pointChars
// lists which bytes may serve as the point), blanks. An empty text is allowed only when
// emptyIsZero.
bool ParseStrictNumber(std::string_view text, const char* pointChars, bool emptyIsZero, double* out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  if (text.empty()) {
    *out = 0.0;
    // *out is already 0 here, whichever result is returned; the other failures below leave *out
    // untouched.
    return emptyIsZero;
  }
  std::string clean;
  bool digit = false, point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 0 && (c == '-' || c == '+')) {
      // A leading '+' is accepted but not copied, because std::from_chars does not take a plus
      // sign.
      if (c == '-') clean.push_back('-');
    } else if (c >= '0' && c <= '9') {
      digit = true;
      clean.push_back(c);
    } else if (!point && strchr(pointChars, c)) {
      point = true;
      clean.push_back('.');
    } else {
      return false;
    }
  }
  // Refuses a text of only a sign or a point, and anything longer than 64 characters counting sign
  // and point.
  if (!digit || clean.size() > 64) return false;
  double value = 0.0;
  const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  // The whole text must be consumed and the value must be finite.
  if (result.ec != std::errc() || result.ptr != clean.data() + clean.size() || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

void TaxEngineFieldName(LShortString& out, const char* format, int k) { LFormatShortText(out, format, k); }

// The first percentage of the rate named name, as units; 0 when no rate has that name.
LTaxError ComponentUnits(const LDataRecord& tax, const char* name, int64_t* units, int* index) {
  *units = 0;
  *index = FindTaxIndexByName(tax, name);
  // An unknown name is no error: it leaves 0 units, and CombinedComponents then drops the
  // component.
  if (*index == 0) return kTaxOk;
  LTaxRate rate;
  if (LTaxError error = ReadTaxRate(tax, *index, &rate)) return error;
  // Only the component's own first percentage counts. If the component is itself a combined rate,
  // its definition is not followed, so there is no recursion.
  if (!LTaxPercentToUnits(rate.first, units)) return kTaxMalformedRate;
  return kTaxOk;
}

// The participating components of rate k (combined) with their units and own rate numbers.
LTaxError CombinedComponents(const LDataRecord& tax, const char* definition, bool* compound,
                             std::vector<int64_t>* units, std::vector<int>* indexes) {
  std::vector<LShortString> names;
  SplitDefinition(definition, compound, &names);
  units->clear();
  indexes->clear();
  for (const LShortString& name : names) {
    int64_t r = 0;
    int index = 0;
    if (LTaxError error = ComponentUnits(tax, name.c_str(), &r, &index)) return error;
    // Components without a positive percentage are left out of both vectors together, which keeps
    // units[i] and indexes[i] about the same component.
    if (r <= 0) continue;
    units->push_back(r);
    indexes->push_back(index);
  }
  return kTaxOk;
}

// Rates are numbered from 1 to TaxSystem; 0 is never a valid rate number and serves elsewhere as
// "not found".
bool InRange(const LDataRecord& tax, int k) { return k >= 1 && k <= ReadTaxSystem(tax); }

}  // namespace

const char* LTaxErrorText(LTaxError error) {
  // There is no default label, so compilers can warn when a new error code has no text; the return
  // after the switch covers values outside the listed codes.
  switch (error) {
    case kTaxOk: return "no error";
    case kTaxUnknownRate: return "the tax rate number is not one of the business's tax rates";
    case kTaxMalformedRate: return "a tax rate text is not a percentage";
    case kTaxOverflow: return "the amount or its tax is too large";
  }
  return "unknown tax error";
}

// Computes a * b / c through a 256-bit product, so the product itself never overflows. Returns
// false, with *out unchanged, for c = 0 or a result beyond int64.
bool LMulDivRound(__int128 a, __int128 b, __int128 c, int64_t* out) {
  if (c == 0) return false;
  // The sign is worked out separately and the division runs on magnitudes, which makes rounding
  // symmetric: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3.
  const bool negative = (((a < 0) != (b < 0)) != (c < 0)) && a != 0 && b != 0;
  const u128 divisor = Magnitude(c);
  u128 hi = 0, lo = 0;
  Multiply(Magnitude(a), Magnitude(b), &hi, &lo);
  if (hi >= divisor) return false;  // the quotient would need more than 128 bits
  // Binary long division. The high half already counts as the running remainder, which is allowed
  // because it was just shown to be below the divisor; the loop then brings in the low half bit by
  // bit and keeps the remainder below the divisor.
  u128 remainder = hi, quotient = 0;
  for (int bit = 127; bit >= 0; --bit) {
    // The shift can push the top bit out of 128 bits. The true remainder is then larger than the
    // divisor, and the unsigned subtraction below still gives the correct difference.
    const bool carry = (remainder >> 127) != 0;
    remainder = (remainder << 1) | ((lo >> bit) & 1);
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
  }
  // Compares the remainder with what is left to the divisor instead of doubling it, since doubling
  // could overflow. For 5 / 2 the remainder 1 equals 2 - 1, so the quotient 2 becomes 3.
  if (remainder >= divisor - remainder) ++quotient;  // half away from zero
  // The limit applies to the magnitude, so INT64_MIN is refused too and a negative amount fits
  // exactly when its positive twin does.
  if (quotient > u128(INT64_MAX)) return false;
  *out = negative ? -int64_t(quotient) : int64_t(quotient);
  return true;
}

bool LTaxPercentToUnits(double percent, int64_t* units) {
  // The check must come before llround, whose result is unspecified for NaN, infinity or a value
  // that does not fit.
  if (!std::isfinite(percent) || std::fabs(percent) > 1e9) return false;
  *units = std::llround(percent * double(kTaxPercentUnit));
  return true;
}

bool LTaxOfAmount(int64_t rateUnits, int64_t base, int64_t* tax) {
  return LMulDivRound(rateUnits, base, kTaxHundredPercent, tax);
}

// Computes one rounded tax per component, in the order of rateUnits. The order matters only for
// compound taxes, where each tax is also charged on the ones before it. taxes is written only on
// success, and not at all when count is 0.
LTaxError LComputeComponentTaxes(int64_t amount, LTaxPricing pricing, LTaxStacking stacking, const int64_t* rateUnits,
                                 int count, int64_t* taxes) {
  if (count <= 0) return kTaxOk;
  const bool compound = stacking == LTaxStacking::kCompound;
  std::vector<int64_t> result(size_t(count), 0);
  // With 5 % and 10 % on a net amount of 1000, separate taxes are 50 and 100. Compound taxes are
  // 50 and then 105, because the second is taken on 1050.
  if (pricing == LTaxPricing::kExclusive) {
    int64_t base = amount;
    for (int i = 0; i < count; ++i) {
      if (!LTaxOfAmount(rateUnits[i], base, &result[size_t(i)])) return kTaxOverflow;
      if (compound && !AddCheckedTaxEngine(base, result[size_t(i)], &base)) return kTaxOverflow;
    }
  } else if (!compound) {
    // net = amount * 100 / (100 + S); each tax r * net / 100 = r * amount / (100 + S).
    __int128 divisor = kTaxHundredPercent;
    // All rates must be summed before any tax is computed, since each tax is extracted from the
    // same gross amount. For 1150 with 5 % and 10 % the divisor stands for 115 %, giving 50 and
    // 100.
    for (int i = 0; i < count; ++i) divisor += rateUnits[i];
    for (int i = 0; i < count; ++i)
      if (!LMulDivRound(rateUnits[i], amount, divisor, &result[size_t(i)])) return kTaxOverflow;
  } else {
    // net = N / D with N = amount * 100^n and D = product of (100 + r), in percent units; each tax
    // is r * net / 100 and is added to the net before the next one.
    __int128 numerator = amount, denominator = 1;
    // Builds the net as an exact fraction, so it is not rounded before the taxes are taken. For
    // 1155 with 5 % and 10 % the fraction is 1155 / (1.05 * 1.10) = 1000. Every multiplication is
    // checked, because each further component enlarges both numbers.
    for (int i = 0; i < count; ++i) {
      if (__builtin_mul_overflow(numerator, __int128(kTaxHundredPercent), &numerator)) return kTaxOverflow;
      if (__builtin_mul_overflow(denominator, __int128(kTaxHundredPercent) + rateUnits[i], &denominator))
        return kTaxOverflow;
    }
    __int128 divisor = 0;
    if (__builtin_mul_overflow(denominator, __int128(kTaxHundredPercent), &divisor)) return kTaxOverflow;
    for (int i = 0; i < count; ++i) {
      if (!LMulDivRound(rateUnits[i], numerator, divisor, &result[size_t(i)])) return kTaxOverflow;
      __int128 step = 0;
      // Adding tax * denominator to the numerator raises the fraction by exactly the rounded tax.
      // In the example the base goes from 1000 to 1050, so the second tax is 105.
      if (__builtin_mul_overflow(__int128(result[size_t(i)]), denominator, &step) ||
          __builtin_add_overflow(numerator, step, &numerator))
        return kTaxOverflow;
    }
  }
  // Copied only now, so a failure at any component leaves the caller's array as it was.
  for (int i = 0; i < count; ++i) taxes[i] = result[size_t(i)];
  return kTaxOk;
}

// Reads "first/second/flag", where the second slash and the flag may be missing: "5/9.975/1" gives
// 5, 9.975 and compound. A null or empty text is a zero rate. On failure *out holds the default
// rate, not the part that was readable.
LTaxError LParseTaxRateText(const char* text, LTaxRate* out) {
  *out = LTaxRate();
  if (!text) return kTaxOk;
  const std::string_view all(text);
  const size_t slash = all.find('/');
  LTaxRate rate;
  if (slash == std::string_view::npos) {
    // An older single percentage: '.' or ',' as its point, never the process's locale.
    if (!ParseStrictNumber(all, ".,", true, &rate.first)) return kTaxMalformedRate;
    *out = rate;
    return kTaxOk;
  }
  const std::string_view first = all.substr(0, std::min<size_t>(slash, LShortString::kMaxLength));
  const std::string_view rest = all.substr(slash + 1);
  const size_t slash2 = rest.find('/');
  // Without a second slash slash2 is npos, and substr then takes the whole rest.
  const std::string_view second = rest.substr(0, slash2);
  if (!ParseStrictNumber(first, ".", true, &rate.first) || !ParseStrictNumber(second, ".", true, &rate.second))
    return kTaxMalformedRate;
  if (slash2 != std::string_view::npos) {
    double flag = 0.0;
    // The empty point list admits only whole numbers as the flag. Only 1 means compound; an empty
    // flag reads as 0, and a further slash makes the text malformed.
    if (!ParseStrictNumber(rest.substr(slash2 + 1), "", true, &flag)) return kTaxMalformedRate;
    rate.compound = flag == 1.0;
  }
  *out = rate;
  return kTaxOk;
}

int ReadTaxSystem(const LDataRecord& tax) {
  const int n = tax.GetInt("TaxSystem", 0);
  // A negative count becomes 0, so the loops from 1 to n simply do not run.
  return n < 0 ? 0 : n;
}

void ReadTaxName(const LDataRecord& tax, int k, LShortString& out) {
  LShortString field;
  TaxEngineFieldName(field, "TaxName%d", k);
  // A stored name wins even when it is empty; the fallbacks apply only to a missing field.
  if (tax.HasField(field.c_str())) {
    tax.GetString(field.c_str(), "", out);
    return;
  }
  if (k == 1) {
    out = "Sales Tax";
    return;
  }
  // A rate other than 1 without a name field takes the name stored for the default rate, or an
  // empty text when that is missing too.
  TaxEngineFieldName(field, "TaxName%d", tax.GetInt("DefaultRate", 0));
  tax.GetString(field.c_str(), "", out);
}

LTaxError ReadTaxRate(const LDataRecord& tax, int k, LTaxRate* out) {
  LShortString field, text;
  TaxEngineFieldName(field, "TaxRate%d", k);
  tax.GetString(field.c_str(), "", text);
  // A missing field arrives as an empty text and therefore reads as a zero rate, not as an error.
  return LParseTaxRateText(text.c_str(), out);
}

void ReadTaxCombined(const LDataRecord& tax, int k, LShortString& out) {
  LShortString field;
  TaxEngineFieldName(field, "TaxCombined%d", k);
  tax.GetString(field.c_str(), "", out);
}

int FindTaxIndexByName(const LDataRecord& tax, const char* name) {
  // The comparison is exact, including case, and the lowest number wins when names repeat.
  const int n = ReadTaxSystem(tax);
  LShortString rateName;
  for (int k = 1; k <= n; ++k) {
    ReadTaxName(tax, k, rateName);
    if (strcmp(rateName.c_str(), name) == 0) return k;
  }
  return 0;
}

bool IsZeroRatedTax(const LDataRecord& tax, const char* name) {
  if (!name || !*name) return false;
  const int index = FindTaxIndexByName(tax, name);
  if (index <= 0) return false;
  char field[32];
  LFormatToBuffer(field, sizeof field, "ZeroRate%d", index);
  return tax.GetBool(field, false);
}

int GetTaxChoiceIndex(const LDataRecord& tax, const char* name) {
  // The result is a position in the list "Default", "None", then the rates, as LTaxChoiceTexts
  // builds it when rates exist. An empty or unknown name gives 0, "None" gives 1 and rate 2 gives
  // 3.
  if (!name || !*name) return 0;
  if (strcmp(name, "None") == 0) return 1;
  const int k = FindTaxIndexByName(tax, name);
  return k > 0 ? k + 1 : 0;
}

int GetTaxChoiceIndex(const LProfile& profile, const char* name) {
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  return GetTaxChoiceIndex(tax, name);
}

void LReadTaxSettings(const LProfile& profile, LTaxSettings& out) {
  out = LTaxSettings();
  LDataRecord tax, invoice;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  (void)LReadMiscRecord(profile, kMiscInvoice, invoice);
  out.defaultRate = tax.GetInt("DefaultRate", 0);
  out.combinedShownSeparately = invoice.GetInt("DisplayCombinedTaxSeparately", 1);
  out.taxInclusive = tax.GetInt("TaxInclusive", 0);
  const int count = ReadTaxSystem(tax);
  for (int k = 1; k <= count; ++k) {
    // An entry is added for every rate, even one whose text cannot be read, because
    // FindTaxIndexByName takes position + 1 as the rate number. ReadTaxRate leaves such an entry
    // with the default rate.
    LTaxRateEntry& entry = out.rates.emplace_back();
    ReadTaxName(tax, k, entry.name);
    (void)ReadTaxRate(tax, k, &entry.rate);
    ReadTaxCombined(tax, k, entry.combined);
  }
}

int FindTaxIndexByName(const LTaxSettings& settings, const char* name) {
  for (size_t k = 0; k < settings.rates.size(); ++k)
    if (strcmp(settings.rates[k].name.c_str(), name) == 0) return static_cast<int>(k + 1);
  return 0;
}

std::vector<std::string> LTaxChoiceTexts(const LTaxSettings& settings) {
  if (settings.rates.empty()) return {"None"};
  std::vector<std::string> choices{"Default", "None"};
  for (const LTaxRateEntry& entry : settings.rates) choices.emplace_back(entry.name.c_str());
  return choices;
}

void FormatTaxPercentageWith(const char* decimalSymbol, LShortString& out, double percent) {
  char text[64];
  // Whole percentages are printed without decimals, others with three: 8 becomes "8%" and 8.25 is
  // first "8.250".
  const bool whole = std::isfinite(percent) && percent == std::floor(percent);
  // std::to_chars ignores the process's locale, so the point is always '.' until the replacement
  // below. Two bytes are held back for '%' and the terminating zero.
  auto result = std::to_chars(text, text + sizeof text - 2, percent, std::chars_format::fixed, whole ? 0 : 3);
  if (result.ec != std::errc()) {
    out = "0%";
    return;
  }
  char* end = result.ptr;
  if (!whole) {
    // At most the three decimals are removed, so zeros of the whole part survive: 10.0001 prints
    // as "10.000" and ends as "10%".
    for (int removed = 0; removed < 3 && end[-1] == '0'; ++removed) --end;
    if (end[-1] == '.') --end;  // a fraction below the third decimal: "7%", never "7.%"
  }
  *end++ = '%';
  *end = 0;
  if (decimalSymbol && decimalSymbol[0] && decimalSymbol[0] != '.')
    if (char* point = strchr(text, '.')) *point = decimalSymbol[0];
  out = text;
}

void FormatTaxPercentage(const LProfile& profile, LShortString& out, double percent) {
  FormatTaxPercentageWith(profile.DecimalSymbol(), out, percent);
}

// Taxes an amount by a rate pair directly, without the Tax record. Both percentages are checked
// before the zero-amount shortcut, so an unusable rate is reported even for amount 0.
LTaxError CalculateTaxOnAmount(int64_t amount, bool pricesIncludeTax, const LTaxRate& rate, int64_t* tax) {
  const bool compound = rate.compound;
  int64_t units[2];
  int count = 0;
  for (double percent : {rate.first, rate.second}) {
    int64_t r = 0;
    if (!LTaxPercentToUnits(percent, &r)) return kTaxMalformedRate;
    // Percentages of zero or less take no part, so count may be 0, 1 or 2.
    if (r > 0) units[count++] = r;
  }
  if (amount == 0) {
    *tax = 0;
    return kTaxOk;
  }
  // Starts at zero because only the first count entries are written, while the sum below always
  // reads both.
  int64_t taxes[2] = {0, 0};
  if (LTaxError error =
          LComputeComponentTaxes(amount, PricingOf(pricesIncludeTax), StackingOf(compound), units, count, taxes))
    return error;
  int64_t sum = 0;
  if (!AddCheckedTaxEngine(taxes[0], taxes[1], &sum)) return kTaxOverflow;
  *tax = sum;
  return kTaxOk;
}

namespace {

// The component taxes of rate k on amount, with the rate number each one belongs to.
LTaxError RateTaxes(const LDataRecord& tax, int k, int64_t amount, bool pricesIncludeTax,
                    std::vector<int64_t>* taxes, std::vector<int>* indexes) {
  taxes->clear();
  indexes->clear();
  LShortString definition;
  ReadTaxCombined(tax, k, definition);
  std::vector<int64_t> units;
  bool compound = false;
  // A combined definition takes precedence over the rate's own text. Without one, only the first
  // percentage of that text is used; its second percentage and compound flag have no effect here.
  if (!definition.IsEmpty()) {
    if (LTaxError error = CombinedComponents(tax, definition.c_str(), &compound, &units, indexes)) return error;
  } else {
    LTaxRate rate;
    if (LTaxError error = ReadTaxRate(tax, k, &rate)) return error;
    int64_t r = 0;
    if (!LTaxPercentToUnits(rate.first, &r)) return kTaxMalformedRate;
    if (r > 0) {
      units.push_back(r);
      indexes->push_back(k);
    }
  }
  // Sized before the shortcut, so taxes and indexes have equal lengths even for amount 0, and
  // rates that cannot be read were already reported.
  taxes->assign(units.size(), 0);
  if (amount == 0) return kTaxOk;
  return LComputeComponentTaxes(amount, PricingOf(pricesIncludeTax), StackingOf(compound), units.data(),
                                int(units.size()), taxes->data());
}

// The starting value lets one helper serve both callers: 0 gives the tax alone, the net amount
// gives the gross.
LTaxError Sum(const std::vector<int64_t>& values, int64_t start, int64_t* out) {
  int64_t sum = start;
  for (int64_t value : values)
    if (!AddCheckedTaxEngine(sum, value, &sum)) return kTaxOverflow;
  *out = sum;
  return kTaxOk;
}

}  // namespace

LTaxError CalculateTaxForRate(const LDataRecord& tax, int k, int64_t amount, bool pricesIncludeTax, int64_t* result) {
  if (!InRange(tax, k)) return kTaxUnknownRate;
  std::vector<int64_t> taxes;
  std::vector<int> indexes;
  if (LTaxError error = RateTaxes(tax, k, amount, pricesIncludeTax, &taxes, &indexes)) return error;
  return Sum(taxes, 0, result);
}

LTaxError CalculateGrossFromNet(const LDataRecord& tax, int k, int64_t net, int64_t* gross) {
  if (!InRange(tax, k)) return kTaxUnknownRate;
  std::vector<int64_t> taxes;
  std::vector<int> indexes;
  // The amount is a net one, so the taxes are always added on top: 1000 with separate components
  // of 5 % and 10 % gives 1150.
  if (LTaxError error = RateTaxes(tax, k, net, false, &taxes, &indexes)) return error;
  return Sum(taxes, net, gross);
}

// Adds the taxes of each rate's taxable sum to the amounts already in taxes. Both arrays are
// indexed by rate number and need n + 1 elements; slot 0 is never used for a rate. Neither *total
// nor taxes changes on failure.
LTaxError CalculateTaxAmounts(const LDataRecord& tax, int64_t* total, int n, int64_t* taxes, const int64_t* taxable,
                              LTaxPricing pricing, LTaxBooking booking) {
  if (n < 0) return kTaxUnknownRate;
  const bool pricesIncludeTax = pricing == LTaxPricing::kInclusive;
  const bool byComponent = booking == LTaxBooking::kByComponent;
  std::vector<int64_t> work(taxes, taxes + n + 1);
  const int defined = ReadTaxSystem(tax);
  std::vector<int64_t> parts;
  std::vector<int> indexes;
  for (int i = 1; i <= n; ++i) {
    // Skipped before the range check, so slots beyond the defined rates are accepted as long as
    // their taxable sum is 0.
    if (taxable[i] == 0) continue;
    if (i > defined) return kTaxUnknownRate;
    if (LTaxError error = RateTaxes(tax, i, taxable[i], pricesIncludeTax, &parts, &indexes)) return error;
    for (size_t c = 0; c < parts.size(); ++c) {
      // A component rate beyond the caller's array is booked under the combined rate.
      const int slot = byComponent && indexes[c] >= 1 && indexes[c] <= n ? indexes[c] : i;
      if (!AddCheckedTaxEngine(work[size_t(slot)], parts[c], &work[size_t(slot)])) return kTaxOverflow;
    }
  }
  int64_t newTotal = *total;
  // Inclusive prices already contain the tax, so the total stays. Otherwise it grows by the whole
  // content of the slots, including what taxes held before the call; the caller's total must not
  // contain those amounts yet.
  if (!pricesIncludeTax)
    for (int i = 1; i <= n; ++i)
      if (!AddCheckedTaxEngine(newTotal, work[size_t(i)], &newTotal)) return kTaxOverflow;
  for (int i = 0; i <= n; ++i) taxes[i] = work[size_t(i)];
  *total = newTotal;
  return kTaxOk;
}

LTaxError CalculateDocumentTaxes(int64_t* total, const LTaxDefinitionMap& definitions,
                                 const LTaxPercentageMap& percentages, LTaxAmountMap& taxAmounts,
                                 const LTaxAmountMap& taxableAmounts, LStringList* missing, LTaxPricing pricing,
                                 LTaxBooking booking) {
  const bool pricesIncludeTax = pricing == LTaxPricing::kInclusive;
  const bool byComponent = booking == LTaxBooking::kByComponent;
  // Work on a copy of the amounts (existing names in map order, then new names) and change the
  // caller's map only when everything fitted.
  std::vector<std::pair<LShortString, int64_t> > work;
  for (auto* node = taxAmounts.First(); node; node = node->next) work.emplace_back(node->key, node->value);
  std::vector<LShortString> missingNames;
  // Adds to the entry of that name or appends a new one. An overflow spoils only the working copy,
  // which is then abandoned.
  auto increase = [&work](const LShortString& name, int64_t delta) {
    for (auto& entry : work)
      if (strcmp(entry.first.c_str(), name.c_str()) == 0) return AddCheckedTaxEngine(entry.second, delta, &entry.second);
    work.emplace_back(name, delta);
    return true;
  };
  // A name without a percentage counts as 0 units and so as untaxed; only a percentage that cannot
  // be converted is a failure.
  auto percentUnits = [&percentages](const LShortString& name, int64_t* units) {
    const double* percent = percentages.Find(LMapStringKeyTemplate<char>(name), nullptr);
    *units = 0;
    return !percent || LTaxPercentToUnits(*percent, units);
  };

  std::vector<LShortString> names;
  std::vector<LShortString> targets;
  std::vector<int64_t> units, parts;
  for (auto* node = definitions.First(); node; node = node->next) {
    const LMapStringKeyTemplate<char>& key = node->key;
    const long long* taxableValue = taxableAmounts.Find(key, nullptr);
    const int64_t base = taxableValue ? *taxableValue : 0;
    // A tax without a taxable sum is passed over entirely: its rates are not checked and its
    // components are not reported as missing.
    if (base == 0) continue;
    const LShortString definition(node->value.c_str());
    // Here a '+' makes a tax combined. A definition without one is taxed at the percentage stored
    // under the tax's own name.
    if (strchr(definition.c_str(), '+')) {
      bool compound = false;
      SplitDefinition(definition.c_str(), &compound, &names);
      units.clear();
      targets.clear();
      for (const LShortString& name : names) {
        int64_t r = 0;
        if (!percentUnits(name, &r)) return kTaxMalformedRate;
        // units and targets grow together, so parts[c] below is booked under targets[c]: the
        // component's name, or the combined tax's name for each part.
        if (r > 0) {
          units.push_back(r);
          targets.push_back(byComponent ? name : LShortString(key));
        }
        // When booked under the combined name, components without a taxable sum of their own are
        // noted for the caller, including those with a zero rate. A name can be noted more than
        // once if several combined taxes share it.
        if (!byComponent) {
          const long long* own = taxableAmounts.Find(LMapStringKeyTemplate<char>(name), nullptr);
          if (!own || *own == 0) missingNames.push_back(name);
        }
      }
      parts.assign(units.size(), 0);
      if (LTaxError error = LComputeComponentTaxes(base, PricingOf(pricesIncludeTax), StackingOf(compound),
                                                   units.data(), int(units.size()), parts.data()))
        return error;
      for (size_t c = 0; c < parts.size(); ++c)
        if (!increase(targets[c], parts[c])) return kTaxOverflow;
    } else {
      int64_t r = 0;
      if (!percentUnits(key, &r)) return kTaxMalformedRate;
      // Left before increase is called, so a zero-rated tax does not add a new name to the
      // amounts.
      if (r <= 0) continue;
      int64_t part = 0;
      if (LTaxError error =
              LComputeComponentTaxes(base, PricingOf(pricesIncludeTax), LTaxStacking::kSeparate, &r, 1, &part))
        return error;
      if (!increase(key, part)) return kTaxOverflow;
    }
  }
  // As in CalculateTaxAmounts, the total takes in every entry, also amounts that were in the map
  // before the call. This is the last step that can fail; the caller's maps, list and total are
  // written only after it.
  int64_t newTotal = *total;
  if (!pricesIncludeTax)
    for (const auto& entry : work)
      if (!AddCheckedTaxEngine(newTotal, entry.second, &newTotal)) return kTaxOverflow;

  for (const auto& entry : work) taxAmounts.Set(LMapStringKeyTemplate<char>(entry.first), entry.second);
  if (missing) {
    // The list is replaced, not extended, and ends up empty when taxes are booked by component.
    missing->RemoveAll();
    for (const LShortString& name : missingNames) missing->Add(name.c_str());
  }
  *total = newTotal;
  return kTaxOk;
}
