#pragma once
// The tax engine: rate texts and names of a business's "Tax" record, and the tax of amounts, of
// numbered rates and of whole documents, plain or combined, compounding or not, with prices
// exclusive or inclusive of tax.
//
// Arithmetic: amounts are int64 minor units; percentages are used to six decimals (the stored
// real-number form), and every product is formed exactly in 128-bit or wider integers, so results
// are exact to the cent up to the largest int64 amounts. Every single tax is rounded half away from
// zero, so a negative amount (a credit) gets exactly the negated tax of its positive twin. A result
// that does not fit int64 is reported as kTaxOverflow and leaves the outputs as they were.
//
// Thread safety: stateless; any thread may call these functions on records and maps it owns.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/text/map.h"
#include "foundation/text/string.h"

class LProfile;

enum LTaxError : int {
  kTaxOk = 0,
  kTaxUnknownRate = 1,     // a rate number outside 1 to TaxSystem
  kTaxMalformedRate = 2,   // a rate text that is not a percentage
  kTaxOverflow = 3,        // an amount or tax beyond int64 minor units
};
// A short English description of the error for logs and messages.
const char* LTaxErrorText(LTaxError error);

// Percentages as exact integers: one unit is a millionth of a percent (7.5 % is 7500000).
inline constexpr int64_t kTaxPercentUnit = 1000000;
inline constexpr int64_t kTaxHundredPercent = 100 * kTaxPercentUnit;

// The two percentages and the compound flag of a rate text.
struct LTaxRate {
  double first = 0.0;
  double second = 0.0;
  bool compound = false;
};

// Parses a rate text: empty gives zeros; "r1/r2/flag" gives both percentages (stored real-number
// form) and compound = (flag == 1); a text without '/' is an older single percentage, read with
// '.' (or a lone ',') as its decimal point under every locale. Leading and trailing blanks are
// allowed. Anything else gives kTaxMalformedRate with *out zeroed.
[[nodiscard]] LTaxError LParseTaxRateText(const char* text, LTaxRate* out);

// A percentage as exact units (round to the nearest millionth); false for a value that is not
// finite or beyond +-1e9 percent.
[[nodiscard]] bool LTaxPercentToUnits(double percent, int64_t* units);

// The tax of base at rate (units of kTaxPercentUnit), rounded half away from zero. False on
// overflow (never for rates up to 100 % on any int64 base).
[[nodiscard]] bool LTaxOfAmount(int64_t rateUnits, int64_t base, int64_t* tax);

// Number of defined rates (TaxSystem, 0 when missing or negative).
int ReadTaxSystem(const LDataRecord& tax);
// The name of rate k: TaxName<k>; missing for rate 1 gives "Sales Tax", missing for another k the
// TaxName of the DefaultRate rate (empty when that is missing too).
void ReadTaxName(const LDataRecord& tax, int k, LShortString& out);
// TaxRate<k> parsed by LParseTaxRateText (zeros when the field is missing or empty).
[[nodiscard]] LTaxError ReadTaxRate(const LDataRecord& tax, int k, LTaxRate* out);
// TaxCombined<k> ("" for a plain rate).
void ReadTaxCombined(const LDataRecord& tax, int k, LShortString& out);
// The first k in 1..TaxSystem whose ReadTaxName equals name exactly; 0 when none.
int FindTaxIndexByName(const LDataRecord& tax, const char* name);
// The ZeroRate%d flag of the tax rate named name in the Misc Tax record; false for an empty name
// or a name that is no tax rate.
bool IsZeroRatedTax(const LDataRecord& tax, const char* name);
// The tax choice number of name: 0 for "", 1 for "None", k + 1 for rate k, 0 when unknown.
int GetTaxChoiceIndex(const LDataRecord& tax, const char* name);
// The same, loading the business's Tax record itself (0 for everything but "None" when the
// business is closed).
int GetTaxChoiceIndex(const LProfile& profile, const char* name);

// The business's tax rates as the document and allocation forms offer them, read from its Misc
// records Tax and Invoice without creating anything: a business without them has no rates.
struct LTaxRateEntry {
  LShortString name;      // ReadTaxName
  LTaxRate rate;          // ReadTaxRate, zeros when its text is malformed
  LShortString combined;  // ReadTaxCombined, "" for a plain rate
};
struct LTaxSettings {
  int32_t defaultRate = 0;               // DefaultRate: the rate of the choice "Default"
  int32_t combinedShownSeparately = 1;   // DisplayCombinedTaxSeparately of Invoice, default 1
  int32_t taxInclusive = 0;              // TaxInclusive: not 0 when prices hold their tax
  std::vector<LTaxRateEntry> rates;      // rates 1 to TaxSystem
};
void LReadTaxSettings(const LProfile& profile, LTaxSettings& out);
// The first k in 1..rates.size() whose name equals name exactly; 0 when none.
int FindTaxIndexByName(const LTaxSettings& settings, const char* name);
// The texts of a line's tax choices in choice number order (GetTaxChoiceIndex reads them back):
// "None" alone for a business without rates, else "Default", "None" and the rate names.
std::vector<std::string> LTaxChoiceTexts(const LTaxSettings& settings);

// The display text of a percentage: "8%", "7.25%", "7.125%" (at most three decimals, trailing
// zeros removed), with the business's decimal symbol in place of '.'.
void FormatTaxPercentage(const LProfile& profile, LShortString& out, double percent);
void FormatTaxPercentageWith(const char* decimalSymbol, LShortString& out, double percent);

// The total tax of amount under the two percentages of rate (only those above 0 take part).
// Exclusive prices: the second is computed on amount + first tax when the rate is compound.
// Inclusive prices: the net amount is taken out first (by the product of (100 + r) when compound,
// by their sum otherwise) and each tax is computed on it, compound taxes on the net plus the taxes
// before them.
[[nodiscard]] LTaxError CalculateTaxOnAmount(int64_t amount, bool pricesIncludeTax, const LTaxRate& rate,
                                             int64_t* tax);
// The total tax of amount under rate k (1..TaxSystem), plain or combined. kTaxUnknownRate for
// another k, kTaxMalformedRate when a rate text it needs is malformed.
[[nodiscard]] LTaxError CalculateTaxForRate(const LDataRecord& tax, int k, int64_t amount, bool pricesIncludeTax,
                                            int64_t* result);
// The amount including the tax of rate k.
[[nodiscard]] LTaxError CalculateGrossFromNet(const LDataRecord& tax, int k, int64_t net, int64_t* gross);
// Whether an amount is before its taxes (they go on top) or holds them (they are taken out).
enum class LTaxPricing { kExclusive, kInclusive };
// Whether each tax of a sequence is on the amount alone or also on the taxes before it.
enum class LTaxStacking { kSeparate, kCompound };
// Whether the taxes of a combined rate's components are booked each under its component or
// together under the combined rate.
enum class LTaxBooking { kCombined, kByComponent };

// Adds the tax of every rate 1..n with a non-zero taxable[i] into taxes[i] (or, for the components
// of a combined rate booked by component, into the component's own slot). The arrays hold n + 1
// entries. With exclusive prices the taxes 1..n are added to *total. On any failure nothing is
// changed: neither the arrays nor *total.
[[nodiscard]] LTaxError CalculateTaxAmounts(const LDataRecord& tax, int64_t* total, int n, int64_t* taxes,
                                            const int64_t* taxable, LTaxPricing pricing, LTaxBooking booking);

// The four document tax maps.
using LTaxDefinitionMap = LMap<LMapStringKeyTemplate<char>, LStringLongTemplate<char> >;
using LTaxPercentageMap = LMap<LMapStringKeyTemplate<char>, double>;
using LTaxAmountMap = LMap<LMapStringKeyTemplate<char>, long long>;

// Adds the tax of every taxed name of definitions into taxAmounts (by component or under the
// combined name) and, with exclusive prices, every entry of taxAmounts to *total. missing (may be
// null) receives, when not booking by component, the components that have no taxable amount of
// their own. On failure taxAmounts and *total are left as they were.
[[nodiscard]] LTaxError CalculateDocumentTaxes(int64_t* total, const LTaxDefinitionMap& definitions,
                                               const LTaxPercentageMap& percentages, LTaxAmountMap& taxAmounts,
                                               const LTaxAmountMap& taxableAmounts, LStringList* missing,
                                               LTaxPricing pricing, LTaxBooking booking);


// The taxes of one amount under a sequence of participating percentages (units, all above 0),
// each rounded by itself: exclusive on amount (plus the taxes before when compound), inclusive on
// the net taken out of amount. taxes receives count values. The shared arithmetic of the above.
[[nodiscard]] LTaxError LComputeComponentTaxes(int64_t amount, LTaxPricing pricing, LTaxStacking stacking,
                                               const int64_t* rateUnits, int count, int64_t* taxes);

// round(a * b / c) half away from zero, exactly (256-bit product); c must not be 0. False when the
// result does not fit int64.
[[nodiscard]] bool LMulDivRound(__int128 a, __int128 b, __int128 c, int64_t* out);
