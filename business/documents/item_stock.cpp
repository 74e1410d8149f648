#include "business/documents/item_stock.h"

#include "business/context/profile.h"
#include "business/documents/client_stock_queue.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

bool AdjustItemStock(const LProfile& profile, const LDocumentRecord& document, int sign) {
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) return true;
  const int count = document.GetItemCount();
  // Moves line's quantity x direction; 1 moved, 0 nothing to move, -1 failed.
  auto move = [&](int line, int direction) {
    LShortString code;
    document.GetItemCode(line, code);
    if (code.IsEmpty()) return 0;
    LDataRecord item;
    if (!item.Load(items.c_str(), code.c_str()) || item.GetInt("ManageInventory", 0) == 0) return 0;
    if (!item.HasField("Quantity")) return 0;  // a managed item without a count is not counted
    const double change = document.GetItemQty(line) * direction;
    if (!AdjustItemQuantity(&item, change)) return -1;
    // A stock client's server keeps the master count: it learns of every move (a move taken back
    // below is queued back, and inside a store step the two cancel out).
    LQueueClientStockChange(profile, code.c_str(), change);
    return 1;
  };
  for (int line = 0; line < count; ++line) {  // the typed record numbers its lines from 0
    if (move(line, sign) >= 0) continue;
    for (int back = line - 1; back >= 0; --back) (void)move(back, -sign);
    return false;
  }
  return true;
}

bool AdjustOrderStock(const LProfile& profile, const LOrderRecord& order, int sign) {
  return AdjustItemStock(profile, order, order.GetInt("OrderType", 2) == 1 ? -sign : sign);
}

void ReduceStockForInvoice(LProfile& profile, const char* number) {
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&profile, &invoice, number)) return;
  AdjustItemStock(profile, invoice, -1);
}

void ReduceStockForOrder(LProfile& profile, const char* number) {
  LOrderRecord order;
  if (!FindOrderByNumber(&profile, &order, number)) return;
  AdjustOrderStock(profile, order, -1);
}
