// Line amounts, then the collection of a document's taxes, its taxable sums and the single-line tax
// and percentage text.

#include "business/tax/line_amounts.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/format.h"

namespace {

// Turns a quantity or percentage into a whole number of 1/kTaxPercentUnit steps, halves rounding
// away from zero. The finite and range tests come before llround, whose result is unspecified for
// values it cannot represent. On failure *units keeps its value.
bool ToUnits(double value, int64_t* units) {
  if (!std::isfinite(value) || std::fabs(value) > 9.2e12) return false;
  *units = std::llround(value * double(kTaxPercentUnit));
  return true;
}

// Has no overflow check, so callers bound n; an n of 0 or less gives 1.
__int128 Power10(int n) {
  __int128 value = 1;
  for (int i = 0; i < n; ++i) value *= 10;
  return value;
}

void LoadTaxRecord(const LProfile& profile, LDataRecord& tax) {
  // Emptied first, so fields from the record's earlier use cannot mix with the settings read here.
  tax.Reset();
  (void)LReadMiscRecord(profile, kMiscTax, tax);
}

bool ReadMiscFlag(const LProfile& profile, const char* recordName, const char* field, bool defaultValue) {
  LDataRecord record;
  (void)LReadMiscRecord(profile, recordName, record);
  // Any value but 0 counts as true; the default goes in as 1 or 0.
  return LGetMiscInt(record, recordName, field, defaultValue ? 1 : 0, INT32_MIN, INT32_MAX) != 0;
}

// Registers a plain tax name with its percentage and zero amounts.
void RegisterPlain(const char* name, double percent, LTaxDefinitionMap& definitions, LTaxPercentageMap& percentages,
                   LTaxAmountMap& taxAmounts, LTaxAmountMap& taxableAmounts) {
  // The definition of a plain tax is its own name, which marks it as its only component. The zero
  // entries give the later steps a place to add to.
  percentages.Set(name, percent);
  taxAmounts.Set(name, 0);
  taxableAmounts.Set(name, 0);
  LLongString self;
  self.Format("%s", name);
  definitions.Set(name, self);
}

}  // namespace

// Computes qty x unitValue x (100% - discount) / 10^k in 128-bit integers and rounds once, at the
// end, so no intermediate rounding builds up. A quantity of 3 at 1000 with 10% off and k = 0 gives
// 2700; a unit value of 100000 with k = 2 gives the same.
LTaxError LLineAmountOf(double qty, int64_t unitValue, double discount, bool applyDiscount, int k, int64_t* amount) {
  int64_t qtyUnits = 0, discountUnits = 0;
  if (!ToUnits(qty, &qtyUnits)) return kTaxOverflow;
  if (applyDiscount && !ToUnits(discount, &discountUnits)) return kTaxOverflow;
  // Power10 does not check for overflow, so the exponent is bounded before it is called; 10^24
  // still fits easily in 128 bits.
  if (k > 24 || k < -24) return kTaxOverflow;
  __int128 product = 0;
  if (__builtin_mul_overflow(__int128(qtyUnits), __int128(unitValue), &product)) return kTaxOverflow;
  // When no discount applies, discountUnits is still 0 and the factor is the full hundred percent.
  const __int128 factor = kTaxHundredPercent - discountUnits;
  __int128 divisor = __int128(kTaxPercentUnit) * kTaxHundredPercent;
  if (k > 0) divisor *= Power10(k);
  // A negative k means that the unit value has fewer decimals than the currency, so the product is
  // scaled up, which can overflow and is checked.
  if (k < 0 && __builtin_mul_overflow(product, Power10(-k), &product)) return kTaxOverflow;
  return LMulDivRound(product, factor, divisor, amount) ? kTaxOk : kTaxOverflow;
}

// Gives how many more decimals the line's unit value has than the currency. Four digits in a
// currency of two give k = 2, so a unit value of 12345 at quantity 1 becomes 123 minor units. A
// negative digit count means no scaling.
int LineScaleExponent(const LDocumentRecord& document, int line, int currencyDigits) {
  const int digits = document.GetItemUnitValueDigits(line);
  return digits < 0 ? 0 : digits - currencyDigits;
}

LTaxError CalculateLineAmount(const LDocumentRecord& document, int line, bool ignoreDiscounts, int k,
                              int64_t* amount) {
  // The discount of the fixed-percentage line is the percentage taken off the other lines, so it
  // must not reduce that line's own amount.
  const bool discount = !ignoreDiscounts && document.GetFixedPercentageDiscountItem() != line;
  return LLineAmountOf(document.GetItemQty(line), document.GetItemUnitValue(line),
                       discount ? document.GetItemDiscount(line) : 0.0, discount, k, amount);
}

// The fixed-percentage discount line counts as well, since its percentage is kept as its item
// discount.
bool HasLineDiscount(const LDocumentRecord& document) {
  const int count = document.GetStoredItemCount();
  for (int line = 0; line < count; ++line)
    if (document.GetItemDiscount(line) != 0.0) return true;
  return false;
}

// Registers the taxes the lines use, with zero amounts; SumTaxableAmounts fills in the taxable
// sums afterwards and needs these keys to exist. The maps are added to, not cleared. The label
// returns the name that stands for lines without a tax name when the stored rates are used.
LTaxError CollectDocumentTaxes(const LProfile& profile, const LDataRecord& tax, const LDocumentRecord& document,
                               LTaxDefinitionMap& definitions, LTaxPercentageMap& percentages,
                               LTaxAmountMap& taxAmounts, LTaxAmountMap& taxableAmounts, int defaultRate,
                               bool useOldTaxRates, LShortString* label) {
  (void)profile;
  if (label) {
    *label = "";
    if (useOldTaxRates) {
      document.GetDefaultTaxName(*label);
      // The label must not be empty here, because lines whose name is empty after the lookups are
      // skipped as untaxed.
      if (label->IsEmpty()) *label = "Historical Default Tax";
    }
  }
  const int count = document.GetItemCount();
  LShortString name, combined;
  for (int line = 0; line < count; ++line) {
    document.GetItemTaxName(line, name);
    // The first line with a given name settles its definition and rates; later lines of that name
    // add nothing.
    if (definitions.Contains(name) || strcmp(name.c_str(), "None") == 0) continue;
    LTaxRate rate;
    const bool defaultName = name.IsEmpty() || strcmp(name.c_str(), "Default") == 0;
    if (!defaultName || useOldTaxRates) {
      if (defaultName && label) name = *label;
      int k = 0;
      if (useOldTaxRates) {
        // With the stored rates k is the line's rate choice, where -1 means that the line holds
        // its own percentages; otherwise k is the index of the named rate, negative when the
        // business has none of that name.
        k = document.ParseItemTaxRate(line, &rate.first, &rate.second, &rate.compound);
      } else {
        k = FindTaxIndexByName(tax, name.c_str());
      }
      if (k >= 0) {
        k = GetTaxChoiceIndex(tax, name.c_str()) - 1;
        LTaxRate stored;
        if (LTaxError error = ReadTaxRate(tax, k, &stored)) return error;
        // Just the first percentage is kept; the second one and the compound flag go back to their
        // defaults.
        rate = LTaxRate();
        rate.first = stored.first;
      }
      if (useOldTaxRates) {
        document.GetItemCombinedTaxName(line, combined);
      } else {
        const int index = FindTaxIndexByName(tax, name.c_str());
        ReadTaxCombined(tax, index, combined);
        // A combined tax needs both percentages and the compound flag, so the full rate is read
        // over the partial one from above.
        if (!combined.IsEmpty())
          if (LTaxError error = ReadTaxRate(tax, index, &rate)) return error;
      }
      // Neither the line nor its name gave a percentage. A name the business knows leads to its
      // rate (choice 3 is rate 2), and an unknown one falls back to the default rate. Name and
      // combined name are replaced too, so that all three describe the same tax.
      if (k == -1 && rate.first == 0.0 && rate.second == 0.0) {
        const int choice = GetTaxChoiceIndex(tax, name.c_str());
        const int j = choice < 1 ? defaultRate : choice - 1;
        ReadTaxName(tax, j, name);
        ReadTaxCombined(tax, j, combined);
        if (LTaxError error = ReadTaxRate(tax, j, &rate)) return error;
      }
    } else {
      ReadTaxName(tax, defaultRate, name);
      ReadTaxCombined(tax, defaultRate, combined);
      if (LTaxError error = ReadTaxRate(tax, defaultRate, &rate)) return error;
    }
    // An empty name names no tax (a business without a default rate); such lines stay untaxed.
    if (name.IsEmpty()) continue;
    if (!strchr(combined.c_str(), '+')) {
      // The name is tested for "None" again because the lookups above may have changed it.
      if (!percentages.Contains(name) && strcmp(name.c_str(), "None") != 0)
        RegisterPlain(name.c_str(), rate.first, definitions, percentages, taxAmounts, taxableAmounts);
      continue;
    }
    // A combined tax gets a taxable sum under its own name, but no percentage or tax amount: those
    // are registered under its components.
    taxableAmounts.Set(name, 0);
    if (!definitions.Contains(combined)) {
      LLongString text;
      text.Format("%s", combined.c_str());
      definitions.Set(name, text);
    }
    const char* parts = combined.c_str();
    if (parts[0] == '*' && parts[1]) ++parts;
    // Never null: the combined text was found to hold a '+', and the '*' skipped above is not one.
    const char* plus = strchr(parts, '+');
    const LShortString first(std::string_view(parts, size_t(plus - parts)));
    const char* rest = plus + 1;
    const char* plus2 = strchr(rest, '+');
    const LShortString second(plus2 ? std::string_view(rest, size_t(plus2 - rest)) : std::string_view(rest));
    // Components can be shared between combined taxes; the first registration keeps its
    // percentage.
    if (!first.IsEmpty() && !percentages.Contains(first))
      RegisterPlain(first.c_str(), rate.first, definitions, percentages, taxAmounts, taxableAmounts);
    if (!second.IsEmpty() && !percentages.Contains(second))
      RegisterPlain(second.c_str(), rate.second, definitions, percentages, taxAmounts, taxableAmounts);
  }
  return kTaxOk;
}

// Spreads the line amounts over the registered taxes; what matches none of them goes to *untaxed.
// The results gather in local variables and are stored at the end, so an error leaves the map and
// both outputs unchanged.
LTaxError SumTaxableAmounts(const LProfile& profile, const LDocumentRecord& document, LTaxAmountMap& taxableAmounts,
                            int defaultRate, bool ignoreDiscounts, const char* defaultTaxName, int64_t* untaxed,
                            int64_t* fixedDiscount) {
  LDataRecord tax;
  LoadTaxRecord(profile, tax);
  std::vector<std::pair<LShortString, int64_t> > sums;
  // The sums start at 0, so any taxable amount already in the map is replaced, not added to.
  for (auto* node = taxableAmounts.First(); node; node = node->next) sums.emplace_back(node->key, 0);
  const int fixed = document.GetFixedPercentageDiscountItem();
  int64_t fixedUnits = 0, cuts = 0;
  if (fixed >= 0 && !ToUnits(document.GetItemDiscount(fixed), &fixedUnits)) return kTaxOverflow;
  auto lessFixed = [&](int64_t* value) {
    // The truncation of p x value / 100, towards zero for either sign.
    const __int128 product = __int128(fixedUnits) * *value;
    // For 10% a value of 1005 is cut by 100 to 905, and -1005 by -100 to -905. The cuts are
    // gathered with the opposite sign, so a discount on positive lines is reported as a negative
    // amount.
    const __int128 quotient = product / kTaxHundredPercent;
    if (quotient > INT64_MAX || quotient < -INT64_MAX) return false;
    const int64_t cut = int64_t(quotient);
    return !__builtin_sub_overflow(*value, cut, value) && !__builtin_sub_overflow(cuts, cut, &cuts);
  };

  int64_t rest = 0;
  const int count = document.GetItemCount();
  LShortString name, rateText;
  for (int line = 0; line < count; ++line) {
    int64_t amount = 0;
    if (LTaxError error = CalculateLineAmount(document, line, ignoreDiscounts,
                                              LineScaleExponent(document, line, profile.CurrencyDigits()), &amount))
      return error;
    // The choice decides which name the line is summed under: 0 is the default rate, 1 no tax, k +
    // 1 rate k, and a negative value means the line's own tax name.
    const int index = document.GetItemTaxRate(line, rateText);
    if (index == 1) {
      name = "None";  // the choice of no tax: never the default rate's name, which rate 0 would read as
    } else if (index >= 0) {
      ReadTaxName(tax, index >= 2 ? index - 1 : defaultRate, name);
    } else {
      document.GetItemTaxName(line, name);
    }
    const bool unnamed = name.IsEmpty() || strcmp(name.c_str(), "Default") == 0;
    if (unnamed && defaultTaxName && *defaultTaxName && taxableAmounts.Contains(defaultTaxName)) {
      // The collection registered the document's default tax under this very name (with the
      // lines' stored rates, also one that is no rate of the business): the line is taxed there.
      name = defaultTaxName;
    } else if (unnamed) {
      LShortString start;
      if (defaultTaxName && *defaultTaxName)
        start = defaultTaxName;
      else
        ReadTaxName(tax, defaultRate, start);
      // The starting name is resolved to a rate number and back, so that the line ends up under
      // the name that rate has in the settings.
      const int choice = GetTaxChoiceIndex(tax, start.c_str());
      const int j = choice >= 1 ? choice - 1 : defaultRate;
      ReadTaxName(tax, j, name);
      // A rate with no name of its own is looked for under its combined name.
      if (name.IsEmpty()) ReadTaxCombined(tax, j, name);
    }
    // The discount line adds no amount of its own; it acts through lessFixed on the other lines.
    if (line == fixed) continue;
    bool taxed = false;
    for (auto& entry : sums) {
      if (strcmp(entry.first.c_str(), name.c_str()) != 0) continue;
      // Each taxed line is cut by itself, while untaxed amounts stay whole until their sum is cut
      // once after the loop. At 10%, two taxed lines of 15 lose 1 each, but two untaxed ones lose
      // 3 together.
      if (fixed >= 0 && !lessFixed(&amount)) return kTaxOverflow;
      if (__builtin_add_overflow(entry.second, amount, &entry.second)) return kTaxOverflow;
      taxed = true;
      break;
    }
    if (!taxed && __builtin_add_overflow(rest, amount, &rest)) return kTaxOverflow;
  }
  if (fixed >= 0 && !lessFixed(&rest)) return kTaxOverflow;
  for (const auto& entry : sums) taxableAmounts.Set(entry.first, entry.second);
  *untaxed = rest;
  if (fixedDiscount) *fixedDiscount = cuts;
  return kTaxOk;
}

bool AreLineDiscountsIgnored(const LProfile& profile) {
  // Without a stored setting, discounts are ignored.
  return ReadMiscFlag(profile, kMiscOptions, "DontShowDiscountColumn", true);
}

// Reads the settings anew on each call, which a caller with many lines can avoid by passing the
// tax record to the overload below. A document with a TaxRate of its own gives 0 before anything
// is read.
LTaxError CalculateLineTax(const LDocumentRecord& document, const LProfile& profile, int line, int64_t* tax) {
  if (document.GetInt("TaxRate", 0) != 0) {
    *tax = 0;
    return kTaxOk;
  }
  LDataRecord taxRecord;
  LoadTaxRecord(profile, taxRecord);
  return CalculateLineTax(document, profile, line, taxRecord, AreLineDiscountsIgnored(profile), tax);
}

namespace {

// The rate a line is taxed at: its rate choice, its own rates, or the rate its tax name (else the
// default rate) names.
LTaxError LineTaxRate(const LDocumentRecord& document, const LDataRecord& taxRecord, int line, LTaxRate* out) {
  LTaxRate rate;
  const int choice = document.ParseItemTaxRate(line, &rate.first, &rate.second, &rate.compound);
  // Choice 3 reads rate 2, and choice 1 reads rate 0. As in the collection, just the first
  // percentage of the stored rate is used.
  if (choice >= 1) {
    LTaxRate stored;
    if (LTaxError error = ReadTaxRate(taxRecord, choice - 1, &stored)) return error;
    rate = LTaxRate();
    rate.first = stored.first;
  } else if (rate.first == 0.0 && rate.second == 0.0) {
    if (choice == 0) rate = LTaxRate();
    LShortString name;
    document.GetItemTaxName(line, name);
    const int number = GetTaxChoiceIndex(taxRecord, name.c_str());
    const int j = number >= 1 ? number - 1 : taxRecord.GetInt("DefaultRate", 0);
    if (LTaxError error = ReadTaxRate(taxRecord, j, &rate)) return error;
  }
  *out = rate;
  return kTaxOk;
}

}  // namespace

// Taxes the line alone, after its own discount but without the document's fixed-percentage cut.
// CalculateLineTaxes applies that cut, so its figures can differ from these.
LTaxError CalculateLineTax(const LDocumentRecord& document, const LProfile& profile, int line,
                           const LDataRecord& taxRecord, bool ignore, int64_t* tax) {
  if (document.GetInt("TaxRate", 0) != 0) {
    *tax = 0;
    return kTaxOk;
  }
  int64_t amount = 0;
  if (LTaxError error = CalculateLineAmount(document, line, ignore,
                                            LineScaleExponent(document, line, profile.CurrencyDigits()), &amount))
    return error;
  LTaxRate rate;
  if (LTaxError error = LineTaxRate(document, taxRecord, line, &rate)) return error;
  return CalculateTaxOnAmount(amount, taxRecord.GetInt("TaxInclusive", 0) != 0, rate, tax);
}

// Gives one tax per line such that the lines of a rate add up to the tax on their summed amount.
// Each line is taxed by itself first, and the rounding difference is settled at the end.
LTaxError CalculateLineTaxes(const LDocumentRecord& document, const LProfile& profile, const LDataRecord& taxRecord,
                             bool ignoreDiscounts, std::vector<int64_t>& taxes) {
  const int count = document.GetItemCount();
  // Sized and zeroed before any return, so the discount line and documents with their own TaxRate
  // read as 0.
  taxes.assign(count > 0 ? size_t(count) : 0, 0);
  if (document.GetInt("TaxRate", 0) != 0) return kTaxOk;
  const bool inclusive = taxRecord.GetInt("TaxInclusive", 0) != 0;
  const int fixed = document.GetFixedPercentageDiscountItem();
  int64_t fixedUnits = 0;
  if (fixed >= 0 && !ToUnits(document.GetItemDiscount(fixed), &fixedUnits)) return kTaxOverflow;
  struct Group {
    LTaxRate rate;
    int64_t amount = 0;  // the lines' amounts after the fixed-percentage discount
    int64_t taxes = 0;   // the lines' own taxes
    int last = -1;
  };
  std::vector<Group> groups;
  for (int line = 0; line < count; ++line) {
    if (line == fixed) continue;
    int64_t amount = 0;
    if (LTaxError error = CalculateLineAmount(document, line, ignoreDiscounts,
                                              LineScaleExponent(document, line, profile.CurrencyDigits()), &amount))
      return error;
    // The fixed-percentage discount's cut, truncated as the totals cut each taxed line.
    if (fixed >= 0) {
      // The product is formed in 128 bits, as percentage units times an amount can exceed 64.
      const __int128 cut = __int128(fixedUnits) * amount / kTaxHundredPercent;
      if (cut > INT64_MAX || cut < -INT64_MAX || __builtin_sub_overflow(amount, int64_t(cut), &amount))
        return kTaxOverflow;
    }
    LTaxRate rate;
    if (LTaxError error = LineTaxRate(document, taxRecord, line, &rate)) return error;
    int64_t tax = 0;
    if (LTaxError error = CalculateTaxOnAmount(amount, inclusive, rate, &tax)) return error;
    taxes[size_t(line)] = tax;
    Group* group = nullptr;
    // Groups are matched by percentages and compound flag, not by tax name, so two taxes with the
    // same rate share one group.
    for (Group& g : groups)
      if (g.rate.first == rate.first && g.rate.second == rate.second && g.rate.compound == rate.compound) group = &g;
    if (!group) {
      groups.emplace_back();
      // The pointer is taken after emplace_back, which may move the vector's elements, and is
      // looked up afresh for every line.
      group = &groups.back();
      group->rate = rate;
    }
    if (__builtin_add_overflow(group->amount, amount, &group->amount) ||
        __builtin_add_overflow(group->taxes, tax, &group->taxes))
      return kTaxOverflow;
    group->last = line;
  }
  // The totals tax each rate's sum once: the rounding difference goes to the rate's last line.
  for (const Group& group : groups) {
    int64_t total = 0;
    if (LTaxError error = CalculateTaxOnAmount(group.amount, inclusive, group.rate, &total)) return error;
    // Three lines of 14 at 10%, tax exclusive, get 1 each, or 3 together, while their sum of 42 is
    // taxed 4; the last line takes the missing 1 and ends with 2. A group exists only once a line
    // has joined it, so last is a valid index.
    taxes[size_t(group.last)] += total - group.taxes;
  }
  return kTaxOk;
}

void FormatLineTaxPercentage(const LDocumentRecord& document, const LProfile& profile, int line, LShortString& out) {
  LTaxRate rate;
  const int choice = document.ParseItemTaxRate(line, &rate.first, &rate.second, &rate.compound);
  if (choice >= 0) rate = LTaxRate();
  // Percentages no larger than 2^-52 count as zero, so floating-point residue does not show up as
  // a second rate.
  const double tiny = std::ldexp(1.0, -52);
  const bool hasFirst = std::fabs(rate.first) > tiny, hasSecond = std::fabs(rate.second) > tiny;
  LShortString first, second;
  if (hasFirst && hasSecond) {
    if (ReadMiscFlag(profile, kMiscInvoice, "DisplayCombinedTaxSeparately", true)) {
      FormatTaxPercentage(profile, first, rate.first);
      FormatTaxPercentage(profile, second, rate.second);
      LFormatShortText(out, "%s, %s", first.c_str(), second.c_str());
    } else {
      // A compound second tax is also charged on the first: 5 and 10 give 5 + 10 + 0.5 = 15.5,
      // against 15 without compounding.
      const double sum = rate.compound ? rate.first + rate.second + rate.first * rate.second / 100.0
                                       : rate.first + rate.second;
      FormatTaxPercentage(profile, out, sum);
    }
  } else {
    FormatTaxPercentage(profile, out, hasFirst ? rate.first : hasSecond ? rate.second : 0.0);
  }
}

LTaxError SetSampleDocumentTaxDefaults(const LDataRecord& tax, LDocumentRecord& document, int k) {
  if (k == 0) {
    document.SetDefaultTaxName("None");
    document.SetDefaultCombinedTaxName("");
    document.SetDefaultTaxRate(0.0, 0.0, false);
    return kTaxOk;
  }
  LShortString name, combined;
  LTaxRate rate;
  // The rate is read before any field is set, so an error leaves the document's defaults
  // unchanged.
  if (LTaxError error = ReadTaxRate(tax, k, &rate)) return error;
  ReadTaxName(tax, k, name);
  ReadTaxCombined(tax, k, combined);
  document.SetDefaultTaxName(name.c_str());
  document.SetDefaultCombinedTaxName(combined.c_str());
  document.SetDefaultTaxRate(rate.first, rate.second, rate.compound);
  return kTaxOk;
}

// Fills a document with placeholder texts and seven equal lines. The tax and percentage fields
// come from the same functions that serve real documents, so the sample follows the business's
// settings.
LTaxError FillSampleDocument(const LProfile& profile, const LDataRecord& options, LDocumentRecord& document) {
  LShortString today;
  LFormatDate(time(nullptr), today);
  document.SetString("Date", today.c_str());
  document.SetString("Customer", "[Customer Name]");
  document.SetString("Address", "[Billing Address]");
  document.SetString("ShippingAddress", "[Shipping Address]");
  LDataRecord tax;
  LoadTaxRecord(profile, tax);
  const int k = tax.GetInt("DefaultRate", 0);
  LShortString taxName, combined;
  LTaxRate rate;
  if (k != 0) {
    ReadTaxName(tax, k, taxName);
    ReadTaxCombined(tax, k, combined);
    if (LTaxError error = ReadTaxRate(tax, k, &rate)) return error;
  } else {
    // Without a default rate the sample still shows a tax, a placeholder at 8%.
    taxName = "[Tax]";
    rate.first = 8.0;
  }
  if (combined.IsEmpty()) combined = taxName;
  document.SetString("ShippingTaxName", "None");
  document.SetInt("ItemCount", 7);
  const bool discounts = LGetMiscInt(options, kMiscOptions, "DontShowDiscountColumn", 1, INT32_MIN, INT32_MAX) == 0;
  LShortString field, percentage;
  for (int line = 0; line < 7; ++line) {
    const int n = line + 1;
    LFormatShortText(field, "Item%dQty", n);
    document.SetDouble(field.c_str(), 1.0);
    LFormatShortText(field, "Item%dCode", n);
    document.SetString(field.c_str(), "0000");
    LFormatShortText(field, "Item%dDescription", n);
    document.SetString(field.c_str(), "Test Item");
    LFormatShortText(field, "Item%dUnitValue", n);
    document.SetInt64(field.c_str(), 1000);
    // The percentages are stored on the line itself, where the two calls at the end of the loop
    // read them back.
    document.SetItemTaxRates(line, rate.compound, rate.first, rate.second);
    LFormatShortText(field, "Item%dTaxName", n);
    document.SetString(field.c_str(), taxName.c_str());
    LFormatShortText(field, "Item%dCombinedTaxName", n);
    document.SetString(field.c_str(), combined.c_str());
    if (discounts) {
      LFormatShortText(field, "Item%dDiscount", n);
      document.SetDouble(field.c_str(), 10.0);
    }
    int64_t lineTax = 0;
    // Must follow the quantity, unit value, rates and discount it is computed from. At 8%, tax
    // exclusive and with no scaling, a line of 1000 gives 80, or 72 when the 10% discount applies.
    if (LTaxError error = CalculateLineTax(document, profile, line, &lineTax)) return error;
    LFormatShortText(field, "Item%dVATAmount", n);
    document.SetInt64(field.c_str(), lineTax);
    FormatLineTaxPercentage(document, profile, line, percentage);
    LFormatShortText(field, "Item%dVATPercentage", n);
    document.SetString(field.c_str(), percentage.c_str());
  }
  // With no default rate this sets the document's default tax to "None", while the lines keep the
  // placeholder.
  return SetSampleDocumentTaxDefaults(tax, document, k);
}
