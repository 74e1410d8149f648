// The businesses, currencies and rates of the consolidated statements.
#include "reports/consolidation.h"

#include <strings.h>

#include <algorithm>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/business_text.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"
#include "foundation/settings/shared_settings.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"

namespace {

// Finds the businesses that can be consolidated, keeps currency rates in the shared settings and
// turns the user's choice into the linked list that the statements take. A rate is stored as a
// numbered pair of name and value, with a count that limits every search through the pairs.
// Building the list runs in two passes, first checking all choices and then saving and linking
// them, so a bad folder or rate is refused before anything has been written.
constexpr int kMostStoredRates = 1000;  // a damaged Count cannot make a loop without end

// One text buffer serves for name, currency and rate in turn, so each value is copied into the
// result before the next call overwrites it.
LConsolidationBusiness DescribeBusiness(const char* folder, const LShortString& currentFolder) {
  LConsolidationBusiness business;
  business.folder = folder;
  LFileStoreDataStore store(folder);
  LDataRecord company;
  LShortString text;
  if (LReadMiscRecord(store, kMiscCompany, company)) {
    company.GetString("Name", "", text);
    business.name = text.c_str();
    company.GetString("DefaultCurrency", "USD", text);
  } else {
    text = "USD";
  }
  // Covers a company record whose currency is present but empty, for which the default above does
  // not step in.
  if (text.IsEmpty()) text = "USD";
  business.currency = text.c_str();
  GetCurrencyRate(business.currency.c_str(), text);
  business.rate = text.c_str();
  business.current = strcasecmp(folder, currentFolder.c_str()) == 0;
  return business;
}

// A stored count of -5 is read as 0 and one of 5000 as 1000.
int StoredRateCount() { return std::clamp(LGetSharedSettingInt("CurrencyRates", "Count", 0), 0, kMostStoredRates); }

bool WriteDefaultCurrency(const char* folder, const char* currency) {
  LShortString misc;
  if (!LOpenTable(misc, folder, kMiscTable, "ID")) return false;
  LDataRecord company;
  // The record is fetched before its currency is set, so that the change is made to the existing
  // company record.
  company.Get(misc.c_str(), kMiscCompany);
  company.SetString("DefaultCurrency", currency);
  return company.Commit();
}

}  // namespace

void LListConsolidationBusinesses(const LProfile& current, std::vector<LConsolidationBusiness>& out,
                                  std::vector<std::string>* leftOut) {
  out.clear();
  LShortString currentFolder, shared, resolved;
  // Falls back to the folder as given, so that there is still something to compare for the current
  // mark.
  if (!LResolveBusinessFolder(current.DataFolder(), currentFolder)) currentFolder = current.DataFolder();
  if (!LGetSharedFolder(shared) || !LResolveBusinessFolder(shared.c_str(), resolved)) return;
  out.push_back(DescribeBusiness(resolved.c_str(), currentFolder));
  LShortString multiBus;
  if (!LJoinPathIfFits(multiBus, shared.c_str(), "MultiBus")) return;
  std::vector<std::string> names;
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(multiBus.c_str(), "*"); more; more = scan.FindNext()) {
    if (scan.GetName()[0] != '.') names.emplace_back(scan.GetName());
  }
  // Names are gathered first and sorted, since a directory scan promises no useful order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    LShortString folder;
    if (!LGetMultiBusFolder(name.c_str(), folder)) {
      if (leftOut) leftOut->push_back(name);
      continue;
    }
    out.push_back(DescribeBusiness(folder.c_str(), currentFolder));
  }
}

std::vector<std::string> LConsolidationCurrencies() {
  std::vector<std::string> codes = {"AUD", "CDN", "EUR", "GBP", "MXN", "RUB", "USD", "YEN"};
  const int count = StoredRateCount();
  for (int i = 1; i <= count; ++i) {
    char key[32];
    LFormatToBuffer(key, sizeof key, "Name %d", i);
    LShortString name;
    if (LGetSharedSetting("CurrencyRates", key, "", &name) && !name.IsEmpty()) codes.emplace_back(name.c_str());
  }
  // std::unique drops only neighbouring duplicates, so the sort has to come first. A stored EUR
  // then merges with the built-in one.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

bool LStoreCurrencyRate(const char* currency, const char* rate) {
  const int count = StoredRateCount();
  int index = 0;
  for (int i = 1; i <= count; ++i) {
    char key[32];
    LFormatToBuffer(key, sizeof key, "Name %d", i);
    LShortString name;
    // The search does not stop at the first match, so the last pair with this name is the one
    // updated.
    if (LGetSharedSetting("CurrencyRates", key, "", &name) && name == currency) index = i;
  }
  const bool added = index == 0;
  if (added) index = count + 1;
  char nameKey[32], rateKey[32], countText[32];
  LFormatToBuffer(nameKey, sizeof nameKey, "Name %d", index);
  LFormatToBuffer(rateKey, sizeof rateKey, "Rate %d", index);
  LFormatToBuffer(countText, sizeof countText, "%d", added ? count + 1 : count);
  // The count is written last, and only if name and rate were saved: with three pairs stored, a
  // new currency goes to index 4 before the count becomes 4.
  return LSetSharedSetting("CurrencyRates", nameKey, currency) && LSetSharedSetting("CurrencyRates", rateKey, rate) &&
         LSetSharedSetting("CurrencyRates", "Count", countText);
}

bool LBuildConsolidation(const LProfile& current, const std::vector<LConsolidationChoice>& ticked,
                         LBusinessRate*& list, std::string& problem) {
  list = nullptr;
  problem.clear();
  // Everything is checked before anything is written or listed.
  std::vector<LShortString> folders(ticked.size());
  std::vector<LCurrencyRate> rates(ticked.size());
  for (size_t i = 0; i < ticked.size(); ++i) {
    const LConsolidationChoice& choice = ticked[i];
    if (!LResolveBusinessFolder(choice.folder.c_str(), folders[i])) {
      problem = "This folder is not a business of this installation and is left out: " + choice.folder;
      return false;
    }
    if (!LParseCurrencyRate(choice.rate.c_str(), current.DecimalSymbol(), rates[i])) {
      problem = "The rate \"" + choice.rate + "\" of the business in " + choice.folder +
                " is not a positive number. Please type the rate as a number, for example 1.25.";
      return false;
    }
  }
  for (size_t i = 0; i < ticked.size(); ++i) {
    // Each node goes to the front, so ticking A and then B gives the list B, A. Two businesses in
    // EUR at 1.10 and 1.20 keep their own rates here, while the settings keep 1.20, stored last.
    list = new LBusinessRate{list, folders[i], rates[i]};
    if (!WriteDefaultCurrency(folders[i].c_str(), ticked[i].currency.c_str()) ||
        !LStoreCurrencyRate(ticked[i].currency.c_str(), ticked[i].rate.c_str())) {
      // Currencies and rates already saved for earlier businesses stay saved; only the list is
      // given up.
      problem = "The currency and rate of the business in " + ticked[i].folder + " could not be saved.";
      LFreeBusinessRateList(list);
      return false;
    }
  }
  return true;
}
