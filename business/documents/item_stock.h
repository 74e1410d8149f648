#pragma once
// The stock of managed items that sales documents move.
//
// Thread safety: reentrant; records belong to the calling thread. Callers pass a context that is
// open.

class LDocumentRecord;
class LOrderRecord;
class LProfile;

// Adds quantity x sign of every line to the Quantity of its item when the item exists and has
// ManageInventory set; other lines change nothing. Each item moves by a locked read-modify-write.
// False when an item that manages its stock could not be changed: the lines moved before it are
// moved back, so the stock is as it was. A stock client queues each move for its stock server
// (client_stock_queue.h).
bool AdjustItemStock(const LProfile& profile, const LDocumentRecord& document, int sign);
// AdjustItemStock of a sales order, with sign negated once when the order's OrderType (default 2)
// is 1; its result.
bool AdjustOrderStock(const LProfile& profile, const LOrderRecord& order, int sign);
// Takes the line quantities of the invoice / sales order of number (any table that
// FindInvoiceByNumber / FindOrderByNumber looks in) out of the stock of its managed items; an
// unknown number changes nothing.
void ReduceStockForInvoice(LProfile& profile, const char* number);
void ReduceStockForOrder(LProfile& profile, const char* number);
