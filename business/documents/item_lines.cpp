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

LOperationOutcome ValidateItemLines(const LProfile& profile, std::vector<LItemLineValues>& lines, bool stockAware,
                                    const LItemQuantityMap* quantitiesAtOpen) {
  auto isEmpty = [](const LItemLineValues& line) {
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    return code.IsEmpty() && line.description.IsEmpty();
  };
  while (!lines.empty() && isEmpty(lines.back())) lines.pop_back();
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  const bool warnAboutQty = options.GetBool("WarnAboutQty", false);
  LShortString items;
  const bool haveItems = profile.m_dataStore && profile.m_dataStore->TablePath(items, "Items");
  auto refuse = [](const char* text) { return LOperationOutcome::Refused(kLinesControl, "Lines", text); };
  for (const LItemLineValues& line : lines) {
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    int64_t price = 0;
    int digits = 0;
    (void)ParseMoneyTextChecked(profile.m_regional, line.price.c_str(), &price, &digits);
    if (code.Length() > kMaxItemCode)
      return refuse("Please enter a shorter item code.");
    if (line.quantity < 0) return refuse("Item quantity cannot be negative.");
    if (line.quantity > 0 && !(code == "Discount") && line.description.IsEmpty())
      return refuse("All items with a quantity must also have a Description.");
    if (price == 0 && line.discount != 0) return refuse("All items with a discount must also have a unit value.");
    if (line.discount > 100 || line.discount < 0) return refuse("Item discount must be between 0 and 100 percent.");
    LDataRecord item;
    if (warnAboutQty && stockAware && haveItems && !code.IsEmpty() && item.Load(items, code.c_str())) {
      double atOpen = 0;
      if (quantitiesAtOpen) {
        const double* found = quantitiesAtOpen->Find(code.c_str(), static_cast<const double*>(nullptr));
        if (found) atOpen = *found;
      }
      if (item.GetBool("ManageInventory", false) && item.HasField("Quantity") &&
          line.quantity - atOpen > item.GetDouble("Quantity")) {
        LShortString itemDescription;
        item.GetString("Description", "", itemDescription);
        char text[1024];
        LFormatToBuffer(text, sizeof text, "%s\n%s [%s] %.2f unit(s) left",
                        "Managed item quantity is greater than current inventory quantity.", code.c_str(),
                        itemDescription.c_str(), item.GetDouble("Quantity") + atOpen);
        return refuse(text);
      }
    }
  }
  return LOperationOutcome::Saved();
}

LOperationOutcome SaveNewLineItems(LProfile& profile, const std::vector<LItemLineValues>& lines, bool purchase) {
  LShortString folder;
  if (!OpenItems(profile, folder)) return LOperationOutcome::Failed("The business is not open.");
  LStringList written;
  LShortString today;
  LFormatDate(time(nullptr), today);
  for (const LItemLineValues& line : lines) {
    LShortString code;
    LTrimmedCopy(line.code.c_str(), code);
    if (code.IsEmpty() || code == "Discount" || line.description.IsEmpty() ||
        LCheckRecordKey(folder, code.c_str()) != LKeyCheck::kOk || ItemCodeExists(profile, code.c_str()) ||
        LRecordExists(folder, code.c_str()))
      continue;
    int64_t price = profile.ParseMoney(line.price.c_str());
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
