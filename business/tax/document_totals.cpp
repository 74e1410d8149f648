/*
 * Re-totals a document from its lines. The business's tax settings are read and the rate choices
 * checked first, then the taxes are collected into maps keyed by tax name and the line amounts
 * summed into them. Shipping joins those sums, and the tax calculation runs twice over them,
 * booking once per component tax and once per combined tax. Errors return at once, and the record
 * is written only after the whole computation has succeeded, so a failure leaves the document's
 * fields as they were.
 */
#include "business/tax/document_totals.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"

namespace {

// The fields are numbered from 1, and the count is what bounds the list: numbered fields left by
// an earlier, longer list are not cleared here. An empty map writes just a count of 0.
void WriteTaxList(LDataRecord& record, LTaxAmountMap& taxes, const char* countField, const char* amountFormat,
                  const char* nameFormat) {
  taxes.SortByKey();
  int d = 0;
  for (auto* node = taxes.First(); node; node = node->next) {
    ++d;
    char field[LDataField::kMaxNameLength + 1];
    LFormatToBuffer(field, sizeof field, amountFormat, d);
    record.SetInt64(field, node->value);
    LFormatToBuffer(field, sizeof field, nameFormat, d);
    record.SetString(field, node->key.c_str());
  }
  record.SetInt(countField, d);
}

// Adds the shipping costs to the maps as the invoice's shipping tax asks.
LTaxError AddShipping(const LDocumentRecord& invoice, int64_t shipping, LTaxDefinitionMap& definitions,
                      LTaxPercentageMap& percentages, LTaxAmountMap& taxes, LTaxAmountMap& taxable) {
  LShortString name, combined, rateText;
  invoice.GetShippingTaxName(name);
  // Untaxed shipping enters no map; the caller still adds it to the subtotal, so it reaches the
  // Total without tax.
  if (name.IsEmpty() || strcmp(name.c_str(), "None") == 0) return kTaxOk;
  LTaxRate rate;
  invoice.GetString("ShippingTaxRate", "", rateText);
  if (LTaxError error = LParseTaxRateText(rateText.c_str(), &rate); error != kTaxOk) return error;
  long long zero = 0;
  // A tax no line uses yet starts from the zero fallback. With 10000 of lines already under this
  // name and 500 of shipping, the taxable sum becomes 10500.
  long long base = *taxable.Find(name.c_str(), &zero);
  long long sum = 0;
  if (__builtin_add_overflow(base, static_cast<long long>(shipping), &sum)) return kTaxOverflow;
  taxable.Set(name.c_str(), sum);
  invoice.GetShippingCombinedTaxName(combined);
  if (strchr(combined.c_str(), '+')) {
    definitions.Set(name.c_str(), LStringLongTemplate<char>(combined.c_str()));
    const char* p = combined.c_str();
    // A leading '*' is no part of the first component's name: "*A+B" gives the components "A" and
    // "B".
    if (*p == '*') ++p;
    std::string text(p);
    const size_t plus = text.find('+');
    const std::string first = text.substr(0, plus);
    std::string second = text.substr(plus + 1);
    // Only two components are read; text from a second '+' on is dropped. Without one, find gives
    // npos and the whole rest stays.
    second = second.substr(0, second.find('+'));
    const std::pair<std::string, double> components[2] = {{first, rate.first}, {second, rate.second}};
    for (const auto& component : components) {
      // A component the lines have registered already keeps its percentage.
      if (component.first.empty() || percentages.Contains(component.first.c_str())) continue;
      percentages.Set(component.first.c_str(), component.second);
      taxes.Set(component.first.c_str(), 0);
      definitions.Set(component.first.c_str(), LStringLongTemplate<char>(component.first.c_str()));
    }
  } else {
    percentages.Set(name.c_str(), rate.first);
    taxes.Set(name.c_str(), 0);
    definitions.Set(name.c_str(), LStringLongTemplate<char>(name.c_str()));
  }
  return kTaxOk;
}

}  // namespace

void WriteDocumentTaxLists(LDocumentRecord& document, LDocumentTotals& totals) {
  WriteTaxList(document, totals.byComponent, "TaxAmountCount", "TaxAmount%d", "TaxAmountName%d");
  WriteTaxList(document, totals.byCombined, "TaxAmountCountCombined", "TaxAmountCombined%d", "TaxAmountNameCombined%d");
}

namespace {

// A rate choice as stored: an integer, blanks around it allowed.
bool IsChoiceNumber(const char* text) {
  while (*text == ' ') ++text;
  if (*text == '-' || *text == '+') ++text;
  // At least one digit must follow the optional sign: " 12 " and "-1" pass, while "", "+" and "1
  // 2" do not.
  if (*text < '0' || *text > '9') return false;
  while (*text >= '0' && *text <= '9') ++text;
  while (*text == ' ') ++text;
  return *text == 0;
}

// Refuses what the sums would otherwise tax at some other rate or not at all: a default rate or a
// line's rate choice (Item%dTaxRate without '/': 0 the default, 1 no tax, k + 1 rate k) that names
// no rate of the business or is no number ("7.5" would read as choice 7), and a line's rate text
// ("r1/r2/flag") that is not a percentage.
LTaxError CheckRateChoices(const LDataRecord& tax, const LDocumentRecord& document, int defaultRate) {
  const int rates = ReadTaxSystem(tax);
  // Rate 0 stands for no default rate, so it is accepted even when the business has no rates.
  if (defaultRate < 0 || defaultRate > rates) return kTaxUnknownRate;
  const int count = document.GetItemCount();
  LShortString text, field;
  for (int line = 0; line < count; ++line) {
    LFormatShortText(field, "Item%dTaxRate", line + 1);
    document.GetString(field.c_str(), "", text);
    if (!text.IsEmpty() && !strchr(text.c_str(), '/') && !IsChoiceNumber(text.c_str())) return kTaxMalformedRate;
    text.Clear();  // a choice leaves it as it was
    const int choice = document.GetItemTaxRate(line, text);
    // Choices are one above the rate number: with 3 rates the highest valid choice is 4. The value
    // -1 means that the line carries its own rate text, which is parsed below.
    if (choice < -1 || choice > rates + 1) return kTaxUnknownRate;
    LTaxRate rate;
    if (choice == -1 && !text.IsEmpty())
      if (LTaxError e = LParseTaxRateText(text.c_str(), &rate); e != kTaxOk) return e;
  }
  return kTaxOk;
}

// What the totals read of the business and the document's lines: the tax tables the lines use, the
// taxable sum per tax and the untaxed lines (after the fixed-percentage discount), and what that
// discount takes off.
struct LLineSums {
  LDataRecord tax;
  // 0 leaves the tax to the lines and the business's default rate; 1 turns the tax calculation off
  // for the whole document.
  int taxRate = 0;
  bool inclusive = false;
  LTaxDefinitionMap definitions;
  LTaxPercentageMap percentages;
  LTaxAmountMap taxes, taxable;
  int64_t untaxed = 0;
  int64_t fixedDiscount = 0;
};

// The rate check comes before the collection and the sums, since both look rates up by number. The
// label carries the name under which the collection put lines without a tax name, so that the sums
// look for them under the same one.
LTaxError SumDocumentLines(const LProfile& profile, const LDocumentRecord& document, LLineSums& sums) {
  LDataRecord options;
  // Without a data store both records stay empty and the fallbacks below apply: discounts ignored,
  // prices exclusive of tax, no default rate.
  if (profile.m_dataStore) {
    (void)LReadMiscRecord(profile, kMiscOptions, options);
    (void)LReadMiscRecord(profile, kMiscTax, sums.tax);
  }
  const bool ignoreDiscounts = options.GetInt("DontShowDiscountColumn", 1) != 0;
  sums.taxRate = document.GetInt("TaxRate", 0);
  // The business's default rate counts only when the document has no TaxRate of its own.
  const int defaultRate = sums.taxRate == 0 ? sums.tax.GetInt("DefaultRate", 0) : 0;
  sums.inclusive = sums.tax.GetInt("TaxInclusive", 0) != 0;
  if (LTaxError e = CheckRateChoices(sums.tax, document, defaultRate); e != kTaxOk) return e;
  LShortString label;
  if (LTaxError e = CollectDocumentTaxes(profile, sums.tax, document, sums.definitions, sums.percentages, sums.taxes,
                                         sums.taxable, defaultRate, document.GetInt("UseOldTaxRates", 1) != 0, &label);
      e != kTaxOk) {
    return e;
  }
  return SumTaxableAmounts(profile, document, sums.taxable, defaultRate, ignoreDiscounts, label.c_str(), &sums.untaxed,
                           &sums.fixedDiscount);
}

}  // namespace

// Uses the same line sums as the totals, so the amount given matches what they take off, including
// its truncation line by line.
LTaxError ComputeFixedPercentageDiscount(const LProfile& profile, const LDocumentRecord& document, int64_t* amount) {
  LLineSums sums;
  if (LTaxError e = SumDocumentLines(profile, document, sums); e != kTaxOk) return e;
  *amount = sums.fixedDiscount;
  return kTaxOk;
}

LTaxError ComputeDocumentTotals(const LProfile& profile, const LDocumentRecord& invoice, bool withShipping,
                          LDocumentTotals& out) {
  LLineSums sums;
  if (LTaxError e = SumDocumentLines(profile, invoice, sums); e != kTaxOk) return e;
  const int taxRate = sums.taxRate;
  const LTaxPricing pricing = sums.inclusive ? LTaxPricing::kInclusive : LTaxPricing::kExclusive;
  LTaxDefinitionMap& definitions = sums.definitions;
  LTaxPercentageMap& percentages = sums.percentages;
  LTaxAmountMap &taxes = sums.taxes, &taxable = sums.taxable;
  int64_t subtotal = sums.untaxed;
  // This loop must run before AddShipping, which puts taxed shipping into the same map. With 2000
  // untaxed, 10000 taxable and 500 shipping the subtotal is 12500; summing afterwards would count
  // the shipping twice and give 13000.
  for (auto* node = taxable.First(); node; node = node->next) {
    if (__builtin_add_overflow(subtotal, static_cast<int64_t>(node->value), &subtotal)) return kTaxOverflow;
  }
  const int64_t shipping = withShipping ? invoice.GetInt64("ShippingCosts", 0) : 0;
  if (LTaxError e = withShipping ? AddShipping(invoice, shipping, definitions, percentages, taxes, taxable) : kTaxOk; e != kTaxOk) return e;
  if (__builtin_add_overflow(subtotal, shipping, &subtotal)) return kTaxOverflow;

  int64_t total = subtotal;
  if (taxRate != 1) {
    if (LTaxError e = CalculateDocumentTaxes(&total, definitions, percentages, taxes, taxable, nullptr, pricing,
                                             LTaxBooking::kByComponent);
        e != kTaxOk) {
      return e;
    }
  }
  // The second pass starts again from the subtotal, so the tax of the first pass is not counted
  // twice. The total of this combined pass is the one handed out.
  total = subtotal;
  LStringList missing;
  if (taxRate != 1) {
    if (LTaxError e =
            CalculateDocumentTaxes(&total, definitions, percentages, out.byCombined, taxable, &missing, pricing,
                                   LTaxBooking::kCombined);
        e != kTaxOk) {
      return e;
    }
  }
  out.byComponent = std::move(taxes);
  out.total = total;
  return kTaxOk;
}

LTaxError CalculateOrderTotals(const LProfile& profile, LOrderRecord& order) {
  LDocumentTotals totals;
  if (LTaxError e = ComputeDocumentTotals(profile, order, false, totals); e != kTaxOk) return e;
  WriteDocumentTaxLists(order, totals);
  // A missing Total reads as 0, so a total of 0 adds no field to such an order, and an unchanged
  // Total is not set again.
  if (totals.total != order.GetInt64("Total", 0)) order.SetInt64("Total", totals.total);
  return kTaxOk;
}

LTaxError CalculateDocumentTaxLists(const LProfile& profile, LDocumentRecord& document, bool withShipping,
                                    int64_t* total) {
  LDocumentTotals totals;
  if (LTaxError e = ComputeDocumentTotals(profile, document, withShipping, totals); e != kTaxOk) return e;
  WriteDocumentTaxLists(document, totals);
  // The pointer may be null when just the lists are wanted.
  if (total) *total = totals.total;
  return kTaxOk;
}
