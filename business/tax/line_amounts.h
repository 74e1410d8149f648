#pragma once
// Line amounts of business documents and their taxable sums: what a line is worth in minor units,
// the taxes a document's lines use collected into the document tax maps, the lines sorted into
// taxable sums per tax name, and the tax and percentage text of one line.
//
// Amounts are exact: quantities, discounts and percentages are used to six decimals (their stored
// form) and multiplied in 128-bit or wider integers; rounding is half away from zero, so a negative
// line is exactly the negated amount of its positive twin. Unit values stored with fewer decimals
// than the currency (0 <= digits < CurrencyDigits) are scaled up to minor units, the same way in the
// taxable sums and in the single-line tax. A product beyond int64 gives kTaxOverflow.
//
// Thread safety: stateless; records and maps belong to the calling thread.

#include <cstdint>
#include <vector>

#include "business/tax/tax_engine.h"

class LDocumentRecord;
class LProfile;

// The amount of qty x unitValue less discount percent (when applyDiscount), divided by 10^k (or
// multiplied by 10^-k when k < 0), rounded half away from zero. kTaxOverflow when it does not fit
// int64 (or the quantity or discount is not a finite number within int64 millionths).
[[nodiscard]] LTaxError LLineAmountOf(double qty, int64_t unitValue, double discount, bool applyDiscount, int k,
                                      int64_t* amount);
// The scale exponent of a line: UnitValueDigits - currencyDigits, 0 when the digits are missing.
int LineScaleExponent(const LDocumentRecord& document, int line, int currencyDigits);
// The line amount: discounts apply unless ignoreDiscounts or the line is the fixed-percentage line.
[[nodiscard]] LTaxError CalculateLineAmount(const LDocumentRecord& document, int line, bool ignoreDiscounts, int k,
                                            int64_t* amount);
// True when some line has a discount other than 0.
bool HasLineDiscount(const LDocumentRecord& document);

// Registers every tax name the document's lines use in the four maps, with zero amounts (a combined
// tax with its first two components). defaultRate is the Tax record's DefaultRate for a document
// whose TaxRate is 0, else 0. label (may be null) receives the default tax name. Fails with
// kTaxMalformedRate when a rate text it needs cannot be read; the maps may then hold part of the
// names, all with zero amounts.
[[nodiscard]] LTaxError CollectDocumentTaxes(const LProfile& profile, const LDataRecord& tax,
                                             const LDocumentRecord& document, LTaxDefinitionMap& definitions,
                                             LTaxPercentageMap& percentages, LTaxAmountMap& taxAmounts,
                                             LTaxAmountMap& taxableAmounts, int defaultRate, bool useOldTaxRates,
                                             LShortString* label);
// Sets every key of taxableAmounts to the sum of the lines taxed under it (after the fixed-
// percentage discount line's percentage) and stores in *untaxed the sum of the other lines. The
// map's keys are those CollectDocumentTaxes registered. The percentage is cut from each taxed line
// and from the untaxed sum, each cut truncated; *fixedDiscount (when given) receives what the cuts
// take off together, negative, 0 without a fixed-percentage line. On failure the map and the
// outputs are left as they were.
[[nodiscard]] LTaxError SumTaxableAmounts(const LProfile& profile, const LDocumentRecord& document,
                                          LTaxAmountMap& taxableAmounts, int defaultRate, bool ignoreDiscounts,
                                          const char* defaultTaxName, int64_t* untaxed,
                                          int64_t* fixedDiscount = nullptr);
// The tax of one line (0 for a document whose TaxRate is not 0).
[[nodiscard]] LTaxError CalculateLineTax(const LDocumentRecord& document, const LProfile& profile, int line,
                                         int64_t* tax);
// The same with what it reads of the business given by a caller that works out many lines: the
// Misc record Tax and whether discounts are ignored (DontShowDiscountColumn of Options, default on).
[[nodiscard]] LTaxError CalculateLineTax(const LDocumentRecord& document, const LProfile& profile, int line,
                                         const LDataRecord& taxRecord, bool ignoreDiscounts, int64_t* tax);
// The tax of every line as the document's rows show and store it: each line's amount less its
// share of the fixed-percentage discount (the discount line itself has none), taxed at the
// line's rate; the lines of one rate add up to that rate's tax on their sum (the rounding
// difference goes to the rate's last line), as the totals compute it. All zero for a document
// without tax.
[[nodiscard]] LTaxError CalculateLineTaxes(const LDocumentRecord& document, const LProfile& profile,
                                           const LDataRecord& taxRecord, bool ignoreDiscounts,
                                           std::vector<int64_t>& taxes);
// DontShowDiscountColumn of the business's Options (true when missing): line discounts are then
// ignored.
bool AreLineDiscountsIgnored(const LProfile& profile);
// The percentage text of the line's explicit rate pair ("5%, 9.975%", or one combined figure when
// the business does not show combined taxes separately); "0%" for a line without one.
void FormatLineTaxPercentage(const LDocumentRecord& document, const LProfile& profile, int line, LShortString& out);

// Writes the sample content that style previews print into document (not committed): seven
// "Test Item" lines of 10.00 under the business's default rate (or "[Tax]" at 8 % without one),
// each with its stored tax and percentage text, and the document's default tax. Fails, with the
// document partly filled, when a line's tax cannot be computed.
[[nodiscard]] LTaxError FillSampleDocument(const LProfile& profile, const LDataRecord& options,
                                           LDocumentRecord& document);
// The document's DefaultTaxName, DefaultCombinedTaxName and DefaultTaxRate from rate k ("None",
// "" and zero rates for k = 0).
[[nodiscard]] LTaxError SetSampleDocumentTaxDefaults(const LDataRecord& tax, LDocumentRecord& document, int k);
