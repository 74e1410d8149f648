// Country tax defaults: the table, then writing a country's rates, the first-use defaults, the
// dated updates and the tax accounts.

#include "business/tax/country_tax_defaults.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/os/locale.h"
#include "foundation/text/format.h"

namespace {

// Both passes over the table stop at the row whose country is null, so that row must stay last.
// Rows of one country and region must stay next to each other, because ApplyTaxRateUpdates stops
// at the first row that no longer matches. Their order matters too: the first row in force becomes
// rate 1, which SetCountryTaxRates makes the default.
const LCountryTaxRow kCountryTaxTable[] = {
#include "business/tax/country_tax_rows.inc"
    {nullptr, nullptr, nullptr, 0.0, nullptr, nullptr},
};

// Rate 1 gets this number for collected tax and the next one for paid tax; each further rate moves
// on by two, so rate 2 has 2303 and 2304.
constexpr int kFirstTaxAccount = 2301;

// Two characters are compared, so a longer text such as "USA" matches a "US" row. Null matches no
// row.
bool CountryTaxDefaultsSameCountry(const LCountryTaxRow& row, const char* country) {
  return country && strncmp(row.country, country, 2) == 0 && strlen(country) >= 2;
}

// A given date is used as it stands. The callers compare the result with the table's dates by
// strcmp, which orders them correctly only when both are texts with the year first and fixed
// widths.
void Today(const char* today, LShortString& out) {
  if (today && *today) {
    out = today;
    return;
  }
  LFormatDate(time(nullptr), out);
}

void CountryTaxDefaultsField(LShortString& out, const char* format, int k) { LFormatShortText(out, format, k); }

// Writes suggestions only: the accounts themselves are made later by CreateTaxAccounts, which
// reads these same fields. The pair takes number and number + 1, so a caller must advance by two
// per rate.
void WriteAccountSuggestions(LDataRecord& tax, int n, int number) {
  LShortString field, value;
  CountryTaxDefaultsField(field, "TaxAccountCollectedPrefillNumber%d", n);
  tax.SetInt(field.c_str(), number);
  CountryTaxDefaultsField(field, "TaxAccountCollectedPrefillDescription%d", n);
  CountryTaxDefaultsField(value, "Sales Tax Collected %d", n);
  tax.SetString(field.c_str(), value.c_str());
  CountryTaxDefaultsField(field, "TaxAccountPaidPrefillNumber%d", n);
  tax.SetInt(field.c_str(), number + 1);
  CountryTaxDefaultsField(field, "TaxAccountPaidPrefillDescription%d", n);
  CountryTaxDefaultsField(value, "Sales Tax Paid %d", n);
  tax.SetString(field.c_str(), value.c_str());
}

// Writes row as rate n: name, rate (unless combined), dates, account suggestions. True when the row
// names a combined tax.
bool WriteRow(LDataRecord& tax, int n, const char* name, const LCountryTaxRow& row, int accountNumber) {
  LShortString field;
  CountryTaxDefaultsField(field, "TaxName%d", n);
  tax.SetString(field.c_str(), name);
  // The '+' is looked for in the table's name, not in the possibly renamed one. A combined rate
  // gets no percentage here, because its parts may be written after it; the caller completes it
  // with CompleteCombined once all rows are in.
  const bool combined = strchr(row.name, '+') != nullptr;
  if (!combined) WriteTaxRate(tax, n, false, row.rate, 0.0);
  SetTaxRateDates(tax, n, row.startDate, row.endDate);
  WriteAccountSuggestions(tax, n, accountNumber);
  return combined;
}

// Index 0 means that no rate has this name. An unknown or unreadable part therefore counts as 0
// percent instead of stopping the caller.
double FirstPercent(const LDataRecord& tax, const char* name) {
  const int k = FindTaxIndexByName(tax, name);
  LTaxRate rate;
  if (k == 0 || ReadTaxRate(tax, k, &rate) != kTaxOk) return 0.0;
  return rate.first;
}

// Splits "A+B[+...]" into A and B.
void SplitPair(const char* combined, LShortString& first, LShortString& second) {
  const char* plus = strchr(combined, '+');
  if (!plus) {
    first = combined;
    second = "";
    return;
  }
  first.Assign(std::string_view(combined, size_t(plus - combined)));
  const char* rest = plus + 1;
  const char* plus2 = strchr(rest, '+');
  // A third part is dropped: "A+B+C" gives "A" and "B".
  second.Assign(plus2 ? std::string_view(rest, size_t(plus2 - rest)) : std::string_view(rest));
}

// Stores both percentages in rate c and, in TaxCombined, the names of the parts they came from.
// After a rate change these names can differ from the parts in the rate's own TaxName.
void CompleteCombined(LDataRecord& tax, int c, const char* first, double r1, const char* second, double r2) {
  WriteTaxRate(tax, c, false, r1, r2);
  LShortString field, value;
  CountryTaxDefaultsField(field, "TaxCombined%d", c);
  LFormatShortText(value, "%s+%s", first, second);
  tax.SetString(field.c_str(), value.c_str());
}

// The rate as a short number: "21", "13.5".
void ShortRate(double rate, LShortString& out) {
  LFormatDouble(out, rate);
  std::string text = out.c_str();
  // Zeros are cut only behind a decimal point; without this test "20" would become "2". "13.50"
  // becomes "13.5", and "21.00" loses its zeros and then the point.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  out = text.c_str();
}

}  // namespace

const LCountryTaxRow* LGetCountryTaxDefaults() { return kCountryTaxTable; }

void SetCountryTaxRates(LDataRecord& tax, const char* country, const char* region, const char* today) {
  if (!country) return;
  const bool hasRegion = region && *region;
  if (strncmp(country, "CA", 2) == 0 && !hasRegion) return;
  LShortString now;
  Today(today, now);
  int n = 0, account = kFirstTaxAccount, combined = 0;
  std::vector<std::string> written;
  for (const LCountryTaxRow* row = kCountryTaxTable; row->country; ++row) {
    if (!CountryTaxDefaultsSameCountry(*row, country)) continue;
    // Without a region, the rows of all regions of the country are taken.
    if (hasRegion && strcmp(row->region, region) != 0) continue;
    // An empty start date sorts before any date text, so an open row always passes the first test.
    // A row that has an end date is passed over, whatever the date.
    if (strcmp(now.c_str(), row->startDate) < 0 || *row->endDate) continue;
    ++n;
    // Rates are told apart by their names (the item dialog's list, a combined tax's parts): a
    // name the country's table repeats (Ireland's second "VAT(9%)") is numbered.
    std::string name = row->name;
    // Counts up until the name is free: a second "VAT(9%)" becomes "VAT(9%) 2", a third "VAT(9%)
    // 3".
    for (int copy = 2; std::find(written.begin(), written.end(), name) != written.end(); ++copy)
      name = std::string(row->name) + " " + std::to_string(copy);
    written.push_back(name);
    if (WriteRow(tax, n, name.c_str(), *row, account)) combined = n;
    account += 2;
  }
  if (n > 0) {
    tax.SetInt("TaxSystem", n);
    tax.SetInt("DefaultRate", 1);
    tax.SetString("TaxInclusive", "0");
    tax.SetString("CountryCode", country);
    tax.SetString("SubRegion", hasRegion ? region : "");
    // Done after the loop, when both parts can be found by name wherever they stood in the table.
    // With A at 5 and B at 7, "A+B" gets the percentages 5 and 7. Only the last combined rate is
    // completed.
    if (combined) {
      LShortString name, first, second;
      ReadTaxName(tax, combined, name);
      SplitPair(name.c_str(), first, second);
      CompleteCombined(tax, combined, first.c_str(), FirstPercent(tax, first.c_str()), second.c_str(),
                       FirstPercent(tax, second.c_str()));
    }
  }
  // Written even when no row matched. ApplyTaxRateUpdates takes only rows that start after this
  // date, so the rates just written are not added a second time.
  tax.SetString(kTaxUpdatesCheckDateField, now.c_str());
}

bool ApplyCountryDefaults(const LProfile& profile, const char* country, LDataRecord& options, LDataRecord& tax,
                          LDataRecord& invoice, LDataRecord& order, const char* today) {
  // An empty country matches no row; the tax record then gets just its check date, and the other
  // records get the settings used outside North America.
  if (!country) country = "";
  SetCountryTaxRates(tax, country, "", today);
  const bool au = strncmp(country, "AU", 2) == 0;
  const bool northAmerica = strncmp(country, "CA", 2) == 0 || strncmp(country, "US", 2) == 0;
  if (au) {
    invoice.SetString("Title", "Tax Invoice");
    order.SetString("Title", "Sales Order");
  }
  options.SetString("SalesTaxLabel", northAmerica ? "Sales Tax" : "VAT/Sales Tax");
  SetPaperSize(options, northAmerica ? 1 : 0);
  LShortString misc;
  // The records passed in have already been changed at this point, so false does not mean that
  // they are untouched.
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord company;
  company.Get(misc.c_str(), kMiscCompany);
  company.SetString("PaymentMethodsList", strncmp(country, "US", 2) == 0 ? "Cash,Check,Credit Card,Bank Deposit,Other"
                                                                          : "Cash,Cheque,Credit Card,Bank Deposit,Other");
  return company.Commit();
}

void ApplyTaxRateUpdates(const char* country, LDataRecord& tax, const char* region, const char* today) {
  if (!country) return;
  LShortString now, checked;
  Today(today, now);
  // A record without a check date is treated as never looked at, so the dated rows up to today are
  // all candidates.
  tax.GetString(kTaxUpdatesCheckDateField, "1970-01-01", checked);
  LTime checkTime = 0, nowTime = 0;
  LParseDate(&checkTime, checked.c_str());
  LParseDate(&nowTime, now.c_str());
  // 30 days are 2592000 seconds, so a distance of exactly 30 days still returns here. The check
  // date is not moved in that case, so frequent calls do not postpone the next look.
  if (nowTime < checkTime + 2592001) return;

  const bool hasRegion = region && *region;
  // New rates are appended behind the old ones, which stay in place. Searches below are limited to
  // 1..old so that a rate added in this run is not mistaken for one the business already had.
  const int old = ReadTaxSystem(tax);
  int count = old, account = kFirstTaxAccount;
  std::vector<int> combinedRates;
  // Runs parallel to renamedRates: entry i holds the table name and the new name, and
  // renamedRates[i] the new percentage.
  std::vector<std::pair<std::string, std::string> > renamed;
  std::vector<double> renamedRates;
  bool matched = false;
  LShortString name;
  for (const LCountryTaxRow* row = kCountryTaxTable; row->country; ++row) {
    const bool match = CountryTaxDefaultsSameCountry(*row, country) && (!hasRegion || strcmp(row->region, region) == 0);
    if (!match) {
      if (matched) break;
      continue;
    }
    matched = true;
    // Takes the rows that start after the check date and up to today. One starting on the check
    // date itself was covered by the earlier look; one starting today is taken now.
    if (!*row->startDate || strcmp(row->startDate, checked.c_str()) <= 0 || strcmp(row->startDate, now.c_str()) > 0)
      continue;
    int existing = 0;
    for (int k = 1; k <= old && !existing; ++k) {
      ReadTaxName(tax, k, name);
      if (strcmp(name.c_str(), row->name) == 0) existing = k;
    }
    LShortString newName(row->name);
    if (existing) {
      LTaxRate rate;
      (void)ReadTaxRate(tax, existing, &rate);
      // The sum is compared so that a combined rate, stored as two percentages, can be matched
      // with the table's single total: 5 and 7 against 12. When they agree, just the dates are
      // refreshed.
      if (std::fabs(rate.first + rate.second - row->rate) <= std::ldexp(1.0, -52)) {
        SetTaxRateDates(tax, existing, row->startDate, row->endDate);
        continue;
      }
      LShortString number;
      ShortRate(row->rate, number);
      // The old rate keeps its name and percentage; the changed one is added under a name such as
      // "VAT(21%)".
      LFormatShortText(newName, "%s(%s%%)", row->name, number.c_str());
      const int already = FindTaxIndexByName(tax, newName.c_str());
      // The business already had this percentage under the new name, so refreshing its dates
      // avoids a duplicate.
      if (already >= 1 && already <= old) {
        SetTaxRateDates(tax, already, row->startDate, row->endDate);
        continue;
      }
      renamed.emplace_back(row->name, newName.c_str());
      renamedRates.push_back(row->rate);
    }
    const int n = count + 1;
    if (WriteRow(tax, n, newName.c_str(), *row, account)) combinedRates.push_back(n);
    account += 2;
    // The default follows the replaced rate: if rate 2 of 3 was the default and is replaced, the
    // new rate 4 becomes the default.
    if (existing && tax.GetInt("DefaultRate", 0) == existing) tax.SetInt("DefaultRate", n);
    count = n;
  }
  tax.SetInt("TaxSystem", count);
  for (int c : combinedRates) {
    ReadTaxName(tax, c, name);
    LShortString parts[2];
    SplitPair(name.c_str(), parts[0], parts[1]);
    double rates[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
      const int k = FindTaxIndexByName(tax, parts[p].c_str());
      bool done = false;
      // A part found behind the old rates was added in this run and keeps its name. Otherwise its
      // replacement is used, if it has one. For a newly added "A+B" where A was replaced by
      // "A(6%)" and B stays at 7, the parts become "A(6%)" and "B" with 6 and 7.
      if (k <= old)
        for (size_t i = 0; i < renamed.size() && !done; ++i)
          if (renamed[i].first == parts[p].c_str()) {
            rates[p] = renamedRates[i];
            parts[p] = renamed[i].second.c_str();
            done = true;
          }
      if (!done) rates[p] = FirstPercent(tax, parts[p].c_str());
    }
    CompleteCombined(tax, c, parts[0].c_str(), rates[0], parts[1].c_str(), rates[1]);
  }
  tax.SetString(kTaxUpdatesCheckDateField, now.c_str());
}

bool CreateTaxAccount(const LProfile& profile, const char* description, const char* number) {
  if (!number || !*number || !profile.m_dataStore) return false;
  LShortString table;
  if (!profile.m_dataStore->OpenTable(table, kAccountsTable)) return false;
  LDataRecord account;
  // An existing account keeps its description and type; at most its Deleted mark is taken back.
  if (account.Load(table.c_str(), number)) {
    if (account.GetInt("Deleted", 0) != 0) account.SetString("Deleted", "0");
  } else {
    account.Bind(table.c_str(), number);
    account.SetString("Description", description ? description : "");
    account.SetInt("Type", 2);
    account.SetString("Header", "0");
    account.SetString("Cash", "0");
    account.SetInt("Classification", 1);
  }
  return account.Commit();
}

// Works through the rates twice each, first for collected and then for paid tax. Nothing is rolled
// back on a failure: accounts already made stay, and the remaining ones are still tried.
bool CreateTaxAccounts(const LProfile& profile) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord tax, options;
  tax.Get(misc.c_str(), kMiscTax);
  options.Get(misc.c_str(), kMiscOptions);
  const int n = ReadTaxSystem(tax);
  int next = kFirstTaxAccount;
  bool ok = true;
  LShortString field, number, description;
  for (int r = 1; r <= n; ++r) {
    const char* kinds[2][3] = {{"TaxAccountCollectedPrefillNumber%d", "TaxAccountCollectedPrefillDescription%d",
                                "Sales Tax Collected %d"},
                               {"TaxAccountPaidPrefillNumber%d", "TaxAccountPaidPrefillDescription%d",
                                "Sales Tax Paid %d"}};
    for (int paid = 0; paid < 2; ++paid) {
      CountryTaxDefaultsField(field, kinds[paid][0], r);
      tax.GetString(field.c_str(), "", number);
      // The counter moves on only when a number is missing, so with no suggestions at all rate 1
      // gets 2301 and 2302.
      if (number.IsEmpty()) CountryTaxDefaultsField(number, "%d", next++);
      CountryTaxDefaultsField(field, kinds[paid][1], r);
      tax.GetString(field.c_str(), "", description);
      if (description.IsEmpty()) CountryTaxDefaultsField(description, kinds[paid][2], r);
      // The call stands before "&& ok" so that it runs even after an earlier failure; the other
      // way round, the first failure would skip all later accounts.
      ok = CreateTaxAccount(profile, description.c_str(), number.c_str()) && ok;
      // Binding looks the account up by description: the account's own description counts.
      GetAccountDescription(profile, number.c_str(), description);
      ok = (paid ? SetTaxPaidAccount(tax, profile, r, description.c_str())
                 : SetTaxPayableAccount(tax, profile, r, description.c_str())) &&
           ok;
      if (r == 1) SetDefaultAccount(options, paid ? kAccountSalesTaxPaid : kAccountSalesTaxCollected, number.c_str());
    }
  }
  // Both records are saved even if an account failed, so the bindings that worked are kept.
  ok = tax.Commit() && ok;
  ok = options.Commit() && ok;
  return ok;
}

// A null key counts as a missing one.
double GetMapDouble(const LStringMap& map, const char* key, double defaultValue) {
  const char* value = key ? map.FindValue(key) : nullptr;
  if (!value || !*value) return defaultValue;
  return LOsStrtodC(value, nullptr);
}
