#pragma once
// The stock of managed items that sales documents move, and the record of what each document moved.
//
// Every stock move a document makes is kept, in the store step of the Quantity change, as lines
// of the file StockMoves/Moves.txt of the business, appended in the step: one line per item of a
// move, in the record file form "Document=Invoices%2F10042&Code=WIDGET&Moved=-3" (the document as
// "<table>/<document key>"). The lines stay when the document is deleted: the documents' moves of a
// code then still sum to what the item took from documents, which the item keeps in StockMoved
// (see AdjustItemQuantity), and a deleted document that took its stock back sums to no move. So
// the books check holds each item's StockMoved to its code's moves, and a deleted document to
// moves that sum to none. A direct set of Quantity (the item sheet, the stock server's list, an
// import) moves no StockMoved: the part of Quantity outside the documents' moves is the item's base.
//
// Thread safety: reentrant; records belong to the calling thread. Callers pass a context that is
// open.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "business/records/document_kinds.h"

class LDataRecord;
class LDocumentRecord;
class LOrderRecord;
class LProfile;

// The folder and file of the documents' stock moves.
inline constexpr const char* kStockMovesTable = "StockMoves";
inline constexpr const char* kStockMovesFile = "Moves.txt";

// Adds quantity x sign of every line to the Quantity of its item when the item exists and has
// ManageInventory set; other lines change nothing. Each item moves by a locked read-modify-write,
// and the moves are kept under the document's name in StockMoves/Moves.txt, all in one store step
// (the caller's, when one is open). keptAs names the stored document the moves belong to when document is a copy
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
// Takes the line quantities of the invoice (kInvoice) or sales order (kOrder) of number (any
// table that FindInvoiceByNumber / FindOrderByNumber looks in) out of the stock of its managed
// items; an unknown number, or any other kind, changes nothing.
void ReduceStockForDocument(LProfile& profile, LDocumentKind kind, const char* number);

// Moves of item codes and quantities.
using LStockMoves = std::vector<std::pair<std::string, double>>;
// Adds moved to code's move in moves (a code met first goes last).
void AddStockMove(LStockMoves& moves, const std::string& code, double moved);
// The document's name in the moves: "<table name>/<key>" of the document of tableFolder and key.
std::string StockMovesKey(const char* tableFolder, const char* key);
// Calls visit(document, code, moved) for every move on file, in the order they were kept. Moves
// the open store step of this thread keeps are not on file yet. False when the file exists but
// could not be read.
bool ReadKeptStockMoves(const LProfile& profile,
                        const std::function<void(const std::string& document, const std::string& code, double moved)>& visit);
// The moves of one document summed per code (codes whose moves cancel out left out), in the order
// of their first move.
void SumDocumentStockMoves(const LProfile& profile, const std::string& document, LStockMoves& out);
// Takes back every move kept for the document of tableFolder and key (whatever its lines say now),
// in one store step, so that its moves sum to none. *moved (when given) tells whether any move was
// kept for it. False when a managed item could not be changed (nothing is then taken back).
bool TakeBackDocumentStock(const LProfile& profile, const char* tableFolder, const char* key, bool* moved = nullptr);
