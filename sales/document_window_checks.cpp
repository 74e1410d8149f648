// The tax choice over the item lines of a document window.

#include "sales/document_window_checks.h"

#include <strings.h>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/data_record.h"

namespace {

// The name of tax choice c: empty for 0 or less, "None" for 1, the name of rate c - 1 otherwise.
void TaxChoiceName(const LDataRecord& tax, int choice, LShortString& out) {
  out.Clear();
  if (choice == 1) {
    out = "None";
  } else if (choice > 1) {
    ReadTaxName(tax, choice - 1, out);
  }
}

}  // namespace

void ApplyTaxChoiceToLines(LProfile& profile, std::vector<LInvoiceLine>& lines, int choice) {
  LDataRecord tax;
  if (profile.m_dataStore) (void)LReadMiscRecord(*profile.m_dataStore, "Tax", tax);
  LShortString forced, fallback, itemTax;
  TaxChoiceName(tax, choice, forced);
  const int defaultRate = static_cast<int>(LGetMiscInt(tax, "Tax", "DefaultRate", 0, 0, 1000));
  TaxChoiceName(tax, defaultRate + 1, fallback);
  LShortString items;
  const bool haveItems = profile.m_dataStore && profile.m_dataStore->OpenTable(items, "Items");
  for (LInvoiceLine& line : lines) {
    if (line.code.IsEmpty() || strcasecmp(line.code.c_str(), "Discount") == 0) continue;
    if (choice != 0) {
      line.taxName = forced;
      continue;
    }
    LDataRecord item;
    const bool itemFound = haveItems && item.Load(items.c_str(), line.code.c_str());
    if (itemFound && item.GetInt("TaxRate", 0) != 0) {
      TaxChoiceName(tax, item.GetInt("TaxRate", 0), itemTax);
      line.taxName = itemTax;
    } else if (!itemFound && !line.taxName.IsEmpty() && strcmp(line.taxName.c_str(), fallback.c_str()) != 0 &&
               FindTaxIndexByName(tax, line.taxName.c_str()) > 0) {
      // The line keeps a known tax of its own.
    } else {
      line.taxName = fallback;
    }
  }
}
