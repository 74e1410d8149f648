// The quick start: business names in use, the page operations in the wizard's order, the stores
// after the run, and the whole run checked before it stores.
#include "business/setup/quick_start.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/setup/new_business.h"
#include "business/tax/business_text.h"
#include "business/tax/country_tax_defaults.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"

namespace {

// Each row holds a name and its code. LProposedProvinceIndex returns fixed positions in this
// table, 8 for Ontario and 10 for Quebec, so a change of order must be made there too.
constexpr const char* kProvinces[kProvinceCount][2] = {
    {"Alberta", "AB"},     {"British Columbia", "BC"}, {"Manitoba", "MB"},
    {"New Brunswick", "NB"}, {"Newfoundland and Labrador", "NL"}, {"Northwest Territories", "NT"},
    {"Nova Scotia", "NS"}, {"Nunavut", "NU"},          {"Ontario", "ON"},
    {"Prince Edward Island", "PE"}, {"Quebec", "QC"}, {"Saskatchewan", "SK"},
    {"Yukon", "YT"},       {" ", ""},
};

// Builds a failed outcome. Success needs no counterpart, because a default LQuickStartOutcome
// already has ok set.
LQuickStartOutcome RefuseQuickStart(int control, const char* message) {
  LQuickStartOutcome outcome;
  outcome.ok = false;
  outcome.control = control;
  outcome.message = message;
  return outcome;
}

// False for a null country, and blind to letter case.
bool QuickStartSameCountry(const char* country, const char* code) { return country && strcasecmp(country, code) == 0; }

// The list must consist of two-letter codes with one separator character between them, because the
// pointer advances three characters at a time. For "GB,AU" it stands on "GB" and then on "AU". A
// null country, or one that is not two characters long, is in no list.
bool InCountryList(const char* country, const char* list) {
  for (const char* p = list; country && strlen(country) == 2 && *p; p += 3) {
    if (strncasecmp(p, country, 2) == 0) return true;
    // After the last code the terminator stands where a separator would be; stepping three
    // characters on from there would pass the end of the text.
    if (!p[2]) break;
  }
  return false;
}

// Reads the name straight from a data folder, so it works for businesses that are not open. A
// record that cannot be read gives an empty name, the same as a business without one.
std::string CompanyName(const char* dataFolder) {
  LFileStoreDataStore store(dataFolder);
  LDataRecord company;
  if (!LReadMiscRecord(store, kMiscCompany, company)) return std::string();
  LShortString name;
  company.GetString("Name", "", name);
  return name.c_str();
}

// The Company Names of the primary business and of every further business.
std::vector<std::string> BusinessNames() {
  std::vector<std::string> names;
  LShortString shared, multiBus;
  // Without a shared folder the list is empty, and the duplicate check then has nothing to compare
  // with.
  if (!LGetSharedFolder(shared)) return names;
  names.push_back(CompanyName(shared.c_str()));
  if (!LJoinPathIfFits(multiBus, shared.c_str(), "MultiBus")) return names;
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(multiBus.c_str(), "*"); more; more = scan.FindNext()) {
    const char* name = scan.GetName();
    LShortString folder;
    // Passes over hidden entries, the "." and ".." entries, archive leftovers and names for which
    // no business folder can be formed.
    if (name[0] == '.' || strncmp(name, "__MACOSX", 8) == 0 || !LGetMultiBusFolder(name, folder)) continue;
    names.push_back(CompanyName(folder.c_str()));
  }
  return names;
}

bool OpenMisc(const LProfile& profile, LShortString& misc) { return LOpenMiscTable(profile, misc); }

// Control 0 is used because a failed save belongs to no particular input field.
LQuickStartOutcome SaveFailed() { return RefuseQuickStart(0, "The business could not be saved."); }

}  // namespace

// The first variable that is set and not empty decides, in the usual POSIX order of precedence.
// With LC_ALL=en_CA.UTF-8 and LANG=fr_CA.UTF-8 the result is 8, Ontario, because LANG is never
// reached.
int LProposedProvinceIndex() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value && *value) return strncmp(value, "fr", 2) == 0 ? 10 : 8;
  }
  return 8;
}

std::string LStoredMiscText(const LProfile& profile, const char* record, const char* field) {
  LDataRecord misc;
  // The read result is ignored on purpose: after a failed read, or with a closed profile, the
  // record has no such field and the default "" is returned.
  if (profile.IsOpen()) (void)LReadMiscRecord(profile, record, misc);
  LShortString text;
  misc.GetString(field, "", text);
  return text.c_str();
}

// An index outside the table, such as the -1 of a list without a selection, gives an empty text
// instead of reading past the rows.
const char* LProvinceName(int index) { return index >= 0 && index < kProvinceCount ? kProvinces[index][0] : ""; }
const char* LProvinceCode(int index) { return index >= 0 && index < kProvinceCount ? kProvinces[index][1] : ""; }

// FinishQuickStart sets AccountsUpdated after a cancelled run too, so such a business also counts
// as set up.
bool IsBusinessSetUp(const LProfile& profile) {
  if (!profile.IsOpen()) return false;
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  LShortString name;
  company.GetString("Name", "", name);
  return !name.IsEmpty() || company.GetBool("AccountsUpdated", false);
}

bool IsCurrencyPageNeeded(const LProfile& profile) {
  if (!profile.IsOpen()) return false;
  LDataRecord options;
  // Options that cannot be read count as having no currency, so the page is asked; a closed
  // profile, by contrast, asks nothing.
  if (!LReadMiscRecord(profile, kMiscOptions, options)) return true;
  LShortString symbol;
  options.GetString("CurrencySymbol", "", symbol);
  return symbol.IsEmpty();
}

// Account 1110 is the one SaveQuickStartAccountsPage later gives the checking balance, so the
// question names the account that will really be changed.
std::string LQuickStartBankBalanceQuestion(const LProfile& profile, const char* country) {
  LShortString bank;
  GetAccountDescription(profile, "1110", bank);
  if (bank.IsEmpty()) bank = LStandardAccountDescription("1110", country);
  return std::string(bank.c_str()) + " Opening Balance:";
}

bool IsChartImportOffered(const LProfile& profile) {
  LShortString shared;
  if (!profile.IsOpen() || !LGetSharedFolder(shared)) return false;
  // Compares stored names, not folders. The primary business equals itself and is never offered
  // the import, and neither is a second business while both are still unnamed.
  return CompanyName(profile.DataFolder()) != CompanyName(shared.c_str());
}

// Compares the trimmed name, as SaveQuickStartBusinessPage stores it, so " Acme " is checked as
// "Acme". Nothing is stored here.
LQuickStartOutcome CheckQuickStartBusinessName(const LProfile& profile, const std::string& typed) {
  const std::string name = LTrimmed(typed);
  if (name.empty()) return RefuseQuickStart(34606, "Please Input Business Name.");
  // BusinessNames also lists the business being set up. Without this exit, running the quick start
  // again with an unchanged name would be refused as a duplicate.
  if (name == CompanyName(profile.DataFolder())) return LQuickStartOutcome();
  for (const std::string& other : BusinessNames()) {
    // Businesses that have no name yet appear as empty entries and are passed over.
    if (!other.empty() && strcasecmp(other.c_str(), name.c_str()) == 0) {
      return RefuseQuickStart(34606, "Business name already exists.");
    }
  }
  return LQuickStartOutcome();
}

// Tests the import choice first and the balances afterwards, stopping at the first refusal, which
// carries the control of the field concerned.
LQuickStartOutcome CheckQuickStartAccounts(const LProfile& profile, const LQuickStartAnswers& answers,
                                           const char* country) {
  if (answers.chart == LChartChoice::kImport && !IsChartImportOffered(profile)) {
    return RefuseQuickStart(35620, "The chart of accounts can only be imported into a business other than the primary one.");
  }
  // Balances matter just for the default chart with opening balances requested; in other cases
  // text left in those fields is not examined.
  if (answers.chart != LChartChoice::kDefault || !answers.openingBalances) return LQuickStartOutcome();
  int64_t amount = 0;
  // Blank input is caught before parsing so that it gets its own message. A zero balance has to be
  // typed as 0.
  if (LTrimmed(answers.checkingBalance).empty()) {
    return RefuseQuickStart(35612, InCountryList(country, "GB,AU,IE,NZ,IN,ZA") ? "Please enter an initial cheque account balance."
                                                                       : "Please enter an initial checking account balance.");
  }
  // The parsed amount is discarded; what counts here is whether the text can be read as money.
  if (!profile.ParseMoneyChecked(answers.checkingBalance.c_str(), &amount)) {
    return RefuseQuickStart(35612, "Please enter a valid opening balance.");
  }
  if (LTrimmed(answers.creditCardBalance).empty()) {
    return RefuseQuickStart(35614, "Please enter an initial credit card account balance.");
  }
  if (!profile.ParseMoneyChecked(answers.creditCardBalance.c_str(), &amount)) {
    return RefuseQuickStart(35614, "Please enter a valid opening balance.");
  }
  return LQuickStartOutcome();
}

// Repeats the name check because the wizard calls this operation by itself. The company record is
// saved before the country defaults are applied, so a later failure leaves the new name stored.
LQuickStartOutcome SaveQuickStartBusinessPage(LProfile& profile, const LQuickStartAnswers& answers,
                                              const char* country) {
  LQuickStartOutcome checked = CheckQuickStartBusinessName(profile, answers.name);
  if (!checked.ok) return checked;
  LShortString misc;
  if (!OpenMisc(profile, misc)) return SaveFailed();
  LDataRecord company;
  company.Get(misc.c_str(), kMiscCompany);
  company.SetString("Name", LTrimmed(answers.name).c_str());
  if (!answers.address.empty()) company.SetString("Address", answers.address.c_str());
  if (!answers.contact.empty()) company.SetString("Contact", answers.contact.c_str());
  // The default year end is 31 December. The branches change the month and, where needed, the day:
  // CA, ZA and NZ keep day 31 and get 31 March, AU gets 30 June and GB 5 April.
  int month = 12, day = 31;
  if (QuickStartSameCountry(country, "CA") || QuickStartSameCountry(country, "ZA") || QuickStartSameCountry(country, "NZ")) {
    month = 3;
  } else if (QuickStartSameCountry(country, "AU")) {
    month = 6, day = 30;
  } else if (QuickStartSameCountry(country, "GB")) {
    month = 4, day = 5;
  }
  company.SetInt("FiscalYearEnd", month);
  company.SetInt("FiscalYearEndDay", day);
  if (!company.Commit()) return SaveFailed();
  // Loaded after the company is saved; ApplyCountryDefaults receives all four records and they are
  // committed here, the first failure ending the chain.
  LDataRecord options, tax, invoice, order;
  LoadOptionsRecord(options, misc.c_str());
  tax.Get(misc.c_str(), kMiscTax);
  invoice.Get(misc.c_str(), kMiscInvoice);
  order.Get(misc.c_str(), kMiscOrder);
  if (!ApplyCountryDefaults(profile, country, options, tax, invoice, order)) return SaveFailed();
  if (!options.Commit() || !tax.Commit() || !invoice.Commit() || !order.Commit()) return SaveFailed();
  return LQuickStartOutcome();
}

// A blank symbol becomes "$", and a blank name is replaced by the one belonging to the symbol: "£"
// without a name is stored as Pound with Pence.
LQuickStartOutcome SaveQuickStartCurrencyPage(LProfile& profile, const LQuickStartAnswers& answers,
                                              const char* country) {
  LShortString misc;
  if (!OpenMisc(profile, misc)) return SaveFailed();
  std::string symbol = LTrimmed(answers.currencySymbol);
  if (symbol.empty()) symbol = std::string("$");
  std::string name = LTrimmed(answers.currencyName);
  if (strcasecmp(name.c_str(), "Dollar") == 0) name = std::string("Dollars");
  LShortString proposed, subunit;
  // Called even when a name was typed, because the subunit comes from the symbol and country
  // alone; a typed name does not influence it.
  GetCurrencyNames(symbol.c_str(), country, proposed, subunit);
  if (name.empty()) name = proposed.c_str();
  LDataRecord options;
  LoadOptionsRecord(options, misc.c_str());
  options.SetString("CurrencySymbol", symbol.c_str());
  options.SetString("CurrencyName", name.c_str());
  options.SetString("CurrencySubunit", subunit.c_str());
  if (!options.Commit()) return SaveFailed();
  // Brings the open profile in line with what was just stored, before the accounts page parses its
  // balances through the same profile.
  profile.LoadRegionalSettings();
  return LQuickStartOutcome();
}

// Applies Canadian rates whatever the country of the business, so the caller decides whether the
// page belongs to the run; ApplyQuickStart calls it just for CA.
LQuickStartOutcome SaveQuickStartProvincePage(LProfile& profile, const LQuickStartAnswers& answers) {
  if (answers.province.empty()) return LQuickStartOutcome();
  LShortString misc;
  if (!OpenMisc(profile, misc)) return SaveFailed();
  LDataRecord tax;
  tax.Get(misc.c_str(), kMiscTax);
  SetCountryTaxRates(tax, "CA", answers.province.c_str());
  // The order matters: the rates are saved first, and accounts are not created when that save
  // fails.
  if (!tax.Commit() || !CreateTaxAccounts(profile)) return SaveFailed();
  return LQuickStartOutcome();
}

// A product business changes nothing. The other two types switch off the same invoice style block,
// and a pure service business also gets its own column titles. Titles stored by an earlier run are
// not reset by a different answer.
LQuickStartOutcome SaveQuickStartBusinessTypePage(LProfile& profile, const LQuickStartAnswers& answers) {
  if (answers.businessType == LBusinessType::kProduct) return LQuickStartOutcome();
  LShortString misc;
  if (!OpenMisc(profile, misc)) return SaveFailed();
  LDataRecord style;
  style.Get(misc.c_str(), "InvoiceStyle");
  style.SetInt("TextBlockBottomRight", 0);
  if (!style.Commit()) return SaveFailed();
  if (answers.businessType == LBusinessType::kService) {
    LDataRecord invoice;
    invoice.Get(misc.c_str(), kMiscInvoice);
    invoice.SetString("QuantityColumnTitle", "Hrs");
    invoice.SetString("ItemcodeColumnTitle", "Rate Code");
    if (!invoice.Commit()) return SaveFailed();
  }
  return LQuickStartOutcome();
}

// Stores the manual flag for each choice, then either imports the primary business's chart,
// creates the standard one, or leaves the accounts to the user. The flag stays stored when a later
// step is refused.
LQuickStartOutcome SaveQuickStartAccountsPage(LProfile& profile, const LQuickStartAnswers& answers,
                                              const char* country) {
  LShortString misc;
  if (!OpenMisc(profile, misc)) return SaveFailed();
  {
    // The inner block ends this record before the chart functions start working on the same
    // business.
    LDataRecord company;
    company.Get(misc.c_str(), kMiscCompany);
    company.SetString("ManualCreateAccounts", answers.chart == LChartChoice::kManual ? "1" : "0");
    if (!company.Commit()) return SaveFailed();
  }
  if (answers.chart == LChartChoice::kImport) {
    LShortString shared;
    if (!IsChartImportOffered(profile) || !LGetSharedFolder(shared)) {
      // CheckQuickStartAccounts makes the same test of the import choice and so supplies the
      // refusal with its message and control.
      return CheckQuickStartAccounts(profile, answers, country);
    }
    if (!ImportChartOfAccounts(profile, shared.c_str())) return RefuseQuickStart(35620, "The chart of accounts could not be imported.");
    return LQuickStartOutcome();
  }
  if (answers.chart != LChartChoice::kDefault) return LQuickStartOutcome();
  // The chart comes first, so a refused balance leaves it in place (creating it again changes
  // nothing that exists).
  if (!CreateStandardAccounts(profile, country)) return SaveFailed();
  // Checked again because the wizard may come here without ApplyQuickStart. Without opening
  // balances the check passes and the work ends at the next line.
  LQuickStartOutcome checked = CheckQuickStartAccounts(profile, answers, country);
  if (!checked.ok || !answers.openingBalances) return checked;
  // The plain parser is enough at this point, since both texts have just passed ParseMoneyChecked.
  const int64_t checking = profile.ParseMoney(answers.checkingBalance.c_str());
  const int64_t card = profile.ParseMoney(answers.creditCardBalance.c_str());
  if (!SetAccountOpeningBalance(profile, "1110", checking)) return RefuseQuickStart(35612, "The opening balance could not be saved.");
  // The two balances are saved one after the other; if this one fails, the checking balance
  // already stored remains.
  if (!SetAccountOpeningBalance(profile, "2110", card)) return RefuseQuickStart(35614, "The opening balance could not be saved.");
  return LQuickStartOutcome();
}

// Can be run repeatedly: the vehicle and the salesperson are created just when their keys are
// missing. After the tables are open, a failed save is remembered in ok and the remaining steps
// still run.
bool FinishQuickStart(LProfile& profile, bool cancelled, const char* country) {
  LShortString misc, vehicles;
  if (!OpenMisc(profile, misc) || !LOpenTable(vehicles, profile.DataFolder(), "Vehicles", "ID")) return false;
  bool ok = true;
  {
    LDataRecord company;
    company.Get(misc.c_str(), kMiscCompany);
    LShortString name;
    company.GetString("Name", "", name);
    // A name that is already stored survives a cancelled run; the placeholder fills an empty one
    // and nothing else.
    if (cancelled && name.IsEmpty()) company.SetString("Name", "[Change the company name]");
    company.SetString("AccountsUpdated", "1");
    ok = company.Commit() && ok;
  }
  if (!LRecordExists(vehicles.c_str(), "Default Vehicle")) {
    LDataRecord vehicle;
    vehicle.CreateIn(vehicles.c_str());
    vehicle.SetKey("Default Vehicle");
    ok = vehicle.Commit() && ok;
  }
  // The login comes from the user database: the environment can name anybody.
  if (const struct passwd* user = getpwuid(getuid()); user && user->pw_name && *user->pw_name && profile.m_salesPeople) {
    // Reached just when the user database knows the login and the salespeople table is present;
    // otherwise the step is left out and does not count as a failure. The passwd entry belongs to
    // the C library and must not be freed.
    if (!LRecordExists(profile.m_salesPeople->Folder(), user->pw_name)) {
      LDataRecord person;
      person.CreateIn(profile.m_salesPeople->Folder());
      person.SetKey(user->pw_name);  // a new key: saved without fields
      ok = person.Commit() && ok;
    }
  }
  LDataRecord options;
  LoadOptionsRecord(options, misc.c_str());
  // The conditional applies to the whole "or" expression: US and HK give "0", and other countries,
  // a null one included, give "1".
  const char* taxColumns = QuickStartSameCountry(country, "US") || QuickStartSameCountry(country, "HK") ? "0" : "1";
  options.SetString("DisplayTaxRateColumn", taxColumns);
  options.SetString("DisplayRowTaxAmount", taxColumns);
  options.SetString("TrackTaxPaid", taxColumns);
  options.SetString("DisplayRowTaxPercentage", "1");
  options.SetString("DisplayRowTaxName", "0");
  // Commit is called first so that the options are saved even when an earlier step has already
  // cleared ok.
  return options.Commit() && ok;
}

// Each page runs just when the ones before it succeeded. Once storing has begun nothing is rolled
// back, so a page that fails leaves the earlier pages' results in the business.
LQuickStartOutcome ApplyQuickStart(LProfile& profile, const LQuickStartAnswers& answers, const char* country) {
  LQuickStartOutcome checked = CheckQuickStartBusinessName(profile, answers.name);
  if (checked.ok) checked = CheckQuickStartAccounts(profile, answers, country);
  if (!checked.ok) return checked;
  // Asked before the business page, which saves the Options record this test reads; asked
  // afterwards, the answer could differ from the one the user was shown.
  const bool currencyPage = IsCurrencyPageNeeded(profile);
  LQuickStartOutcome step = SaveQuickStartBusinessPage(profile, answers, country);
  if (step.ok && currencyPage) step = SaveQuickStartCurrencyPage(profile, answers, country);
  if (step.ok && QuickStartSameCountry(country, "CA")) step = SaveQuickStartProvincePage(profile, answers);
  if (step.ok) step = SaveQuickStartBusinessTypePage(profile, answers);
  if (step.ok) step = SaveQuickStartAccountsPage(profile, answers, country);
  // FinishQuickStart runs in either case and treats a failed step as a cancelled run. Its own
  // failure is reported just when the pages succeeded, so the more precise message of a failed
  // page is kept.
  if (!FinishQuickStart(profile, !step.ok, country) && step.ok) return SaveFailed();
  return step;
}
