// The working copies of linked purchase orders: made, applied over their orders, discarded.
#include "business/documents/purchase_order_links.h"

#include "business/context/profile.h"
#include "business/documents/purchase_records.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

// Manages editable copies of purchase orders while a bill that links them is prepared. The copies
// are made first, with their keys in the same order as the order numbers, and later either applied
// or discarded. Both lists must keep that order between the calls, because position alone pairs a
// copy with its order.
bool MakePurchaseOrderWorkingCopies(LProfile& profile, const std::vector<std::string>& numbers,
                                    std::vector<std::string>& copyKeys) {
  copyKeys.clear();
  // Without an open store the call succeeds only when no copies were asked for.
  if (!profile.IsOpen() || !profile.m_pOrders || !profile.m_draftPOrders) return numbers.empty();
  for (const std::string& number : numbers) {
    LPurchaseOrderRecord order;
    LPurchaseOrderRecord copy;
    copy.CreateIn(profile.m_draftPOrders->Folder());
    if (order.Load(profile.m_pOrders->Folder(), number.c_str())) copy.CopyFields(order);
    if (!copy.Commit()) {
      DiscardPurchaseOrderWorkingCopies(profile, copyKeys);
      copyKeys.clear();
      return false;
    }
    copyKeys.emplace_back(copy.Key());
  }
  return true;
}

LOperationOutcome ApplyPurchaseOrderWorkingCopies(LProfile& profile, const std::vector<std::string>& numbers,
                                                  const std::vector<std::string>& copyKeys) {
  if (!profile.IsOpen() || !profile.m_pOrders || !profile.m_draftPOrders)
    return LOperationOutcome::Failed("The business is not open.");
  return LInOneStoreStep("The purchase orders could not be written to disk.", [&] {
    for (size_t i = 0; i < numbers.size() && i < copyKeys.size(); ++i) {
      LPurchaseOrderRecord copy;
      // A copy that is gone leaves its order and stock unchanged.
      if (!copy.Load(profile.m_draftPOrders->Folder(), copyKeys[i].c_str())) continue;
      LPurchaseOrderRecord order;
      if (order.Load(profile.m_pOrders->Folder(), numbers[i].c_str())) {
        // Must precede CopyFields, while the order still holds its old quantities. Correcting 10
        // units to 8 takes back 10 here and adds 8 below, a net change of -2. A draft skips the
        // taking back.
        if (!order.IsDraft()) AdjustStockForPurchaseOrder(profile, order, -1);
        order.CopyFields(copy);
        if (RetotalPurchaseOrder(profile, order) != kTaxOk)
          return LOperationOutcome::Failed("The tax of the purchase order cannot be computed.");
        AdjustStockForPurchaseOrder(profile, order, 1);
        if (!order.Commit()) return LOperationOutcome::Failed("The purchase order could not be saved.");
      }
      // The loaded copy is let go before its record is deleted.
      copy.Reset();
      if (!LDeleteRecord(profile.m_draftPOrders->Folder(), copyKeys[i].c_str()))
        return LOperationOutcome::Failed("The working copy of the purchase order could not be deleted.");
    }
    return LOperationOutcome::Saved();
  });
}

void DiscardPurchaseOrderWorkingCopies(LProfile& profile, const std::vector<std::string>& copyKeys) {
  if (!profile.m_draftPOrders) return;
  for (const std::string& key : copyKeys) (void)LDeleteRecord(profile.m_draftPOrders->Folder(), key.c_str());
}
