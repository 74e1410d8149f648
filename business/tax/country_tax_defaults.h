#pragma once
// Country tax defaults: the built-in table of countries' tax rates, and the operations that give a
// business its country's rates, account suggestions, tax label, paper size and payment methods,
// apply dated rate changes, and make the suggested tax accounts real.
//
// The date up to which dated rate changes were looked at is kept in the business's own Tax record
// (field TaxUpdatesCheckDate), so every business receives the changes, not only the first one a
// user opens after a change.
//
// Thread safety: the table is constant; the operations change only the records they are given (and,
// for ApplyCountryDefaults and CreateTaxAccounts, records of the business they open themselves).

#include <cstdint>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "foundation/text/string_map.h"

class LProfile;

struct LCountryTaxRow {
  const char* country;    // two-letter code; null ends the table
  const char* region;     // Canadian province or territory, "" elsewhere
  const char* name;       // tax name; "A+B" names a combined tax of A and B
  double rate;            // percent
  const char* startDate;  // stored date text or "" (open)
  const char* endDate;
};

// The first row of the table; the table ends with a row whose country is null.
const LCountryTaxRow* LGetCountryTaxDefaults();

// The field of the Tax record that holds the date of the last look at the table.
inline constexpr const char* kTaxUpdatesCheckDateField = "TaxUpdatesCheckDate";

// Writes the table's current rates of country (and region, when given) into tax as rates 1..n with
// their dates and account suggestions (2301 and 2302 for rate 1, ...), then TaxSystem, DefaultRate
// 1, TaxInclusive 0, CountryCode and SubRegion, and completes the last combined rate from its two
// components. Canada without a region does nothing (the province decides). today is a stored date
// text ("" for the current date). The caller saves the record.
void SetCountryTaxRates(LDataRecord& tax, const char* country, const char* region, const char* today = "");

// The first-use defaults of a country: SetCountryTaxRates, the titles of an Australian business,
// SalesTaxLabel and PaperSize of options, and the business's PaymentMethodsList (its Company record
// is read and saved here). The caller saves the four records it passes. False when the Company
// record could not be saved.
[[nodiscard]] bool ApplyCountryDefaults(const LProfile& profile, const char* country, LDataRecord& options,
                                        LDataRecord& tax, LDataRecord& invoice, LDataRecord& order,
                                        const char* today = "");

// Applies the table's dated rate changes that took effect after the record's check date and not
// after today, at most once every 30 days per business; renamed rates get "name(rate%)". The caller
// saves the record.
void ApplyTaxRateUpdates(const char* country, LDataRecord& tax, const char* region, const char* today = "");

// Makes the suggested tax accounts of every rate real (CreateTaxAccount) and binds them to their
// rates; rate 1's accounts become the default accounts of kinds 5 and 6. False when a record could
// not be saved.
[[nodiscard]] bool CreateTaxAccounts(const LProfile& profile);
// Makes sure the account exists: an existing one is undeleted (its description kept), a new one is
// a liability with the description. False when the number is empty or the save failed.
[[nodiscard]] bool CreateTaxAccount(const LProfile& profile, const char* description, const char* number);

// The value of key read as a number ('.' as the decimal point under every locale; what follows the
// number is ignored); defaultValue when the key is missing, holds no value or an empty one.
double GetMapDouble(const LStringMap& map, const char* key, double defaultValue);
