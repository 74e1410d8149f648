// The item lines of a document before it is recorded (item_lines.h).
#include "business/documents/item_lines.h"

#include <strings.h>

#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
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

constexpr int32_t kLinesControl = 143;
constexpr size_t kMaxItemCode = 100;
constexpr int64_t kMoneyCap = 10000000000000LL;

bool OpenItems(const LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, "Items");
}

}  // namespace

bool ItemCodeExists(const LProfile& profile, const char* code) {
  LShortString folder;
  if (!code || !*code || !profile.m_dataStore || !profile.m_dataStore->TablePath(folder, "Items")) return false;
  LDataTableScan scan(folder.c_str());
  for (; scan.Record().IsBound(); scan.Next()) {
    if (strcasecmp(scan.Record().Key(), code) == 0) return true;
  }
  return false;
}

LOperationOutcome SaveNewLineItems(LProfile& profile, const std::vector<LInvoiceLine>& lines, bool purchase) {
  LShortString folder;
  if (!OpenItems(profile, folder)) return LOperationOutcome::Failed("The business is not open.");
  LStringList written;
  LShortString today;
  LFormatDate(time(nullptr), today);
  for (const LInvoiceLine& line : lines) {
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    if (code.IsEmpty() || code == "Discount" || line.description.IsEmpty() ||
        LCheckRecordKey(folder, code.c_str()) != LKeyCheck::kOk || ItemCodeExists(profile, code.c_str()) ||
        LRecordExists(folder, code.c_str()))
      continue;
    int64_t price = profile.ParseMoney(line.unitPrice.c_str());
    // Held within the money bound, keeping its sign.
    if (price > kMoneyCap) price = kMoneyCap;
    if (price < -kMoneyCap) price = -kMoneyCap;
    LDataRecord item;
    item.Bind(folder, code.c_str());
    item.SetString("Description", line.description.View());
    item.SetInt64(purchase ? "Cost" : "Value", price);
    item.SetInt("TaxRate", GetTaxChoiceIndex(profile, line.taxName.c_str()));
    item.SetString("LastUsed", today.c_str());
    SetItemPLAccount(item, "General Sales");
    if (!item.Commit()) {
      LOperationOutcome outcome = LOperationOutcome::Failed("A new item could not be saved.");
      outcome.changed = written;
      return outcome;
    }
    LShortString name("Items/");
    name.Append(code.c_str());
    written.Add(name.c_str());
  }
  return LOperationOutcome::Saved();
}
