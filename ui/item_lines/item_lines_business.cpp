// The business reads and writes of the item-lines editor.
#include "ui/item_lines/item_lines_business.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/table_scan.h"

namespace {

// Fails for a business without a data store, so callers treat that case like a missing table.
bool ItemsFolder(const LProfile& profile, LShortString& out) {
  return profile.m_dataStore && profile.m_dataStore->TablePath(out, "Items");
}

// Sets one field of a Misc record (read, changed, written back).
bool SetMiscField(const LProfile& profile, const char* name, const char* field, const char* value) {
  // The callback runs on the record that was read, and the return value says whether the settings
  // could be written.
  return LChangeMiscRecord(profile, name, [&](LDataRecord& record) {
    LShortString old;
    // A missing field reads as "\x01", which differs from the digits stored here, so it gets
    // written. A field that already holds the value is left alone.
    record.GetString(field, "\x01", old);
    if (!(old == value)) record.SetString(field, value);
  });
}

}  // namespace

bool LoadItem(const LProfile& profile, const char* code, LDataRecord& item) {
  LShortString folder;
  if (!code || !*code || !ItemsFolder(profile, folder)) return false;
  LDataRecord record;
  // On failure item stays as the caller passed it, so the result must be checked before item is
  // read.
  if (!record.Load(folder.c_str(), code)) return false;
  item.CopyFields(record);
  return true;
}

void ForEachItem(const LProfile& profile, const std::function<bool(const char* code, const LDataRecord& item)>& visit) {
  LShortString folder;
  if (!ItemsFolder(profile, folder)) return;
  // The whole table is copied before the first visit, so visit runs after the scan has ended and
  // sees code order, not table order.
  std::vector<std::pair<std::string, LDataRecord*>> items;
  LDataRecord record;
  for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record)) {
    auto* copy = new LDataRecord;
    copy->CopyFields(record);
    items.emplace_back(record.Key(), copy);
  }
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  bool go = true;
  for (auto& entry : items) {
    // Once visit returns false the loop goes on just to delete the remaining copies. The code and
    // record passed to visit die with this loop, so a visitor must copy what it keeps.
    if (go) go = visit(entry.first.c_str(), *entry.second);
    delete entry.second;
  }
}

void GetTaxChoiceName(const LDataRecord& tax, int choice, LShortString& out) {
  out.Clear();
  if (choice == 1)
    out = "None";
  else if (choice >= 2)
    ReadTaxName(tax, choice - 1, out);
}

std::vector<std::string> SortedTaxNames(const LDataRecord& tax) {
  std::vector<std::string> names;
  LShortString name;
  const int rates = ReadTaxSystem(tax);
  for (int k = 1; k <= rates; ++k) {
    ReadTaxName(tax, k, name);
    names.emplace_back(name.c_str());
  }
  // The sort drops the rate numbers, so a chosen name has to be looked up again to find its rate.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

bool PercentageOfAmount(double percent, int64_t amount, int64_t* out) {
  int64_t units = 0;
  if (!LTaxPercentToUnits(percent, &units)) return false;
  // The product can exceed 64 bits, hence __int128. For example 12.5 percent of 999 is 124.875 and
  // gives 124, and of -999 gives -124.
  const __int128 quotient = __int128(units) * amount / kTaxHundredPercent;
  // INT64_MIN is refused too, so a caller can negate the result without overflow.
  if (quotient > INT64_MAX || quotient < -INT64_MAX) return false;
  *out = int64_t(quotient);
  return true;
}

int ReadDiscountType(const LProfile& profile) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  return settings.GetInt("DiscountType", 0);
}

bool StoreDiscountType(const LProfile& profile, int mode) {
  char text[16];
  snprintf(text, sizeof text, "%d", mode);
  return SetMiscField(profile, kMiscInvoice, "DiscountType", text);
}

bool ShowDiscountColumnForGood(const LProfile& profile) {
  // The setting is phrased as a negative, so "0" is what shows the column.
  return SetMiscField(profile, kMiscOptions, "DontShowDiscountColumn", "0");
}

namespace {
bool (*g_taxSetupOpener)(LProfile&, LWindow*) = nullptr;
}

void LSetTaxSetupOpener(bool (*opener)(LProfile& business, LWindow* owner)) { g_taxSetupOpener = opener; }

// Without an opener this returns false, and the editor then posts no taxes-changed command.
bool OpenTaxSetup(LProfile& business, LWindow* owner) { return g_taxSetupOpener && g_taxSetupOpener(business, owner); }
