// The item lines of a document before it is recorded (item_lines.h).
#include "business/documents/item_lines.h"

#include <strings.h>

#include <algorithm>
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// In minor units: with a two-decimal currency this is 100,000,000,000.00. NewItemPrice applies it
// to both signs.
constexpr int64_t kMoneyCap = 10000000000000LL;

bool OpenItems(const LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, "Items");
}

}  // namespace

// Reads the table record by record until a key matches, so its cost grows with the number of
// items. The code is compared as given, blanks included, so trim it first. An empty code or a
// business without a store counts as not found.
bool ItemCodeExists(const LProfile& profile, const char* code) {
  LShortString folder;
  if (!code || !*code || !profile.m_dataStore || !profile.m_dataStore->TablePath(folder, "Items")) return false;
  LDataTableScan scan(folder.c_str());
  for (; scan.Record().IsBound(); scan.Next()) {
    if (strcasecmp(scan.Record().Key(), code) == 0) return true;
  }
  return false;
}

namespace {

// A new item's price from its line's typed text, with the decimals it was typed with; text that is
// no amount is read as leniently as the money field reads it.
int64_t NewItemPrice(const LProfile& profile, const char* text, int* digits) {
  int64_t amount = 0;
  *digits = profile.CurrencyDigits();
  // The failed parse was handed digits too, so the currency's own count is put back before the
  // lenient read.
  if (!ParseMoneyTextChecked(profile.m_regional, text, &amount, digits)) {
    *digits = profile.CurrencyDigits();
    amount = profile.ParseMoney(text);
  }
  return std::clamp(amount, -kMoneyCap, kMoneyCap);
}

bool MakeNewItem(LProfile& profile, const char* folder, const char* code, const LInvoiceLine& line,
                 LLineItemPrice price, const char* today) {
  int digits = 0;
  const int64_t amount = NewItemPrice(profile, line.unitPrice.c_str(), &digits);
  const bool cost = price == LLineItemPrice::kCost;
  LDataRecord item;
  item.Bind(folder, code);
  item.SetString("Description", line.description.View());
  item.SetInt64(cost ? "Cost" : "Value", amount);
  // Stored only when it differs from the currency: a price typed with four decimals in a
  // two-decimal currency gets a digits field of 4, one typed with two gets none.
  if (digits != profile.CurrencyDigits()) item.SetInt(cost ? "CostDigits" : "ValueDigits", digits);
  item.SetInt("TaxRate", GetTaxChoiceIndex(profile, line.taxName.c_str()));
  item.SetString("LastUsed", today);
  SetItemPLAccount(item, "General Sales");
  return item.Commit();
}

// Stamps the item under exactly code with today; true when nothing needed writing or it was written.
bool StampUsedItem(const char* folder, const char* code, const char* today) {
  LDataRecord item;
  // A record that does not load leaves nothing to stamp and is not counted as a failure.
  if (!item.Load(folder, code)) return true;
  LShortString last;
  item.GetString("LastUsed", "", last);
  if (last == today) return true;
  item.SetString("LastUsed", today);
  return item.Commit();
}

}  // namespace

LOperationOutcome SaveLineItems(LProfile& profile, const std::vector<LInvoiceLine>& lines, LLineItemsSave save,
                                LLineItemPrice price) {
  LShortString folder;
  if (!OpenItems(profile, folder)) return LOperationOutcome::Failed("The business is not open.");
  // kNewAndUsedItems passes both tests, since each one excludes only the opposite single choice.
  const bool makeNew = save != LLineItemsSave::kUsedItems;
  const bool stampUsed = save != LLineItemsSave::kNewItems;
  LStringList written;
  LShortString today;
  LFormatDate(time(nullptr), today);
  bool failedNew = false, failedUsed = false;
  for (const LInvoiceLine& line : lines) {
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    if (code.IsEmpty() || code == "Discount") continue;
    // The exact key is tried first. A code that differs from an item's key only in letter case
    // gets past this, is caught by ItemCodeExists below, and is neither stamped nor made again.
    // When two lines share a new code, the first makes the item and the second finds it here.
    if (LRecordExists(folder, code.c_str())) {
      if (stampUsed && !StampUsedItem(folder.c_str(), code.c_str(), today.c_str())) failedUsed = true;
      continue;
    }
    // The full table scan stands last, so only a line that could really become an item pays for
    // it.
    if (!makeNew || line.description.IsEmpty() || LCheckRecordKey(folder, code.c_str()) != LKeyCheck::kOk ||
        ItemCodeExists(profile, code.c_str()))
      continue;
    if (!MakeNewItem(profile, folder.c_str(), code.c_str(), line, price, today.c_str())) {
      failedNew = true;
      continue;
    }
    LShortString name("Items/");
    name.Append(code.c_str());
    written.Add(name.c_str());
  }
  if (!failedNew && !failedUsed) return LOperationOutcome::Saved();
  // If both kinds of write failed, the message names the new item. The changed list is filled only
  // on this path; a full success returns without it.
  LOperationOutcome outcome =
      LOperationOutcome::Failed(failedNew ? "A new item could not be saved." : "An item could not be saved.");
  outcome.changed = written;
  return outcome;
}

// The other fields keep their LInvoiceLine defaults, so an item made from these lines takes its
// TaxRate from the default tax name, not from the document.
std::vector<LInvoiceLine> LStoredItemLines(const LProfile& profile, const LDocumentRecord& document) {
  std::vector<LInvoiceLine> lines;
  const int count = document.GetItemCount();
  for (int i = 0; i < count; ++i) {
    LInvoiceLine line;
    document.GetItemCode(i, line.code);
    document.GetItemDescription(i, line.description);
    profile.FormatMoney(document.GetItemUnitValue(i), line.unitPrice);
    lines.push_back(std::move(line));
  }
  return lines;
}
