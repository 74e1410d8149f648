#pragma once
// The stock of managed items that sales documents move, and the record of what each document moved.
//
// Every stock move a document makes is kept in the table StockMoves, in the store step of the
// Quantity change: one record per document, keyed "<table>/<document key>" (for example
// "Invoices/10042"), holding the net quantity the document moved of each item code, as Count and
// the pairs Code1, Moved1, Code2, Moved2, ... (a code whose moves cancel out is dropped). The
// record stays when the document is deleted: the documents' moves of a code then still sum to
// what the item took from documents, which the item keeps in StockMoved (see AdjustItemQuantity),
// and a deleted document that took its stock back leaves a record of no moves. So the books check
// holds each item's StockMoved to its code's moves, and a deleted document to a record of none.
// A direct set of Quantity (the item sheet, the stock server's list, an import) moves no
// StockMoved: the part of Quantity outside the documents' moves is the item's base.
//
// Thread safety: reentrant; records belong to the calling thread. Callers pass a context that is
// open.

#include <string>
#include <utility>
#include <vector>

class LDataRecord;
class LDocumentRecord;
class LOrderRecord;
class LProfile;

// The table of the documents' stock moves.
inline constexpr const char* kStockMovesTable = "StockMoves";

// Adds quantity x sign of every line to the Quantity of its item when the item exists and has
// ManageInventory set; other lines change nothing. Each item moves by a locked read-modify-write,
// and the moves are kept under the document in StockMoves, all in one store step (the caller's,
// when one is open). keptAs names the stored document the moves belong to when document is a copy
// that is bound to no table (a version of it before a change); by default document itself.
// False when an item that manages its stock could not be changed: the lines moved before it are
// moved back, so the stock is as it was. A stock client queues each move for its stock server
// (client_stock_queue.h).
bool AdjustItemStock(const LProfile& profile, const LDocumentRecord& document, int sign,
                     const LDataRecord* keptAs = nullptr);
// AdjustItemStock of a sales order, with sign negated once when the order's OrderType (default 2)
// is 1; its result.
bool AdjustOrderStock(const LProfile& profile, const LOrderRecord& order, int sign,
                      const LDataRecord* keptAs = nullptr);
// Takes the line quantities of the invoice / sales order of number (any table that
// FindInvoiceByNumber / FindOrderByNumber looks in) out of the stock of its managed items; an
// unknown number changes nothing.
void ReduceStockForInvoice(LProfile& profile, const char* number);
void ReduceStockForOrder(LProfile& profile, const char* number);

// The moves of code and quantity a record of StockMoves holds, in its order.
using LStockMoves = std::vector<std::pair<std::string, double>>;
void ReadStockMoves(const LDataRecord& record, LStockMoves& out);
// The StockMoves key of the document of tableFolder and key: "<table name>/<key>".
std::string StockMovesKey(const char* tableFolder, const char* key);
// Takes back every move kept for the document of tableFolder and key (whatever its lines say now),
// in one store step, leaving its record of moves empty. *moved (when given) tells whether any move
// was kept for it. False when a managed item could not be changed (nothing is then taken back).
bool TakeBackDocumentStock(const LProfile& profile, const char* tableFolder, const char* key, bool* moved = nullptr);
