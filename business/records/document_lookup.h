#pragma once
// Finding documents by number and records by name, the payments and linked purchase orders of a
// document, item stock changes with their queue for the stock synchronisation, and two word
// operations for matching typed names.
//
// Lookups report absence by false; an unknown number never creates or changes anything. Every
// function runs on the caller's thread with the caller's business context.

#include <string>
#include <vector>

#include "foundation/text/map.h"
#include "foundation/text/string.h"

class LProfile;
class LDataRecord;
class LDocumentRecord;
class LInvoiceRecord;
class LOrderRecord;
class LQuoteRecord;
class LCreditNoteRecord;
class LBillRecord;

using LItemQuantityMap = LMap<LMapStringKeyTemplate<char>, double>;

// Loads the document of number into record, looking in the recorded table, then the recurring
// table (invoices and sales orders), then the drafts table, then the in-memory store of the kind;
// the first hit wins. False when none holds the number (record unbound and empty).
[[nodiscard]] bool FindInvoiceByNumber(LProfile* profile, LInvoiceRecord* record, const char* number);
[[nodiscard]] bool FindOrderByNumber(LProfile* profile, LOrderRecord* record, const char* number);
[[nodiscard]] bool FindQuoteByNumber(LProfile* profile, LQuoteRecord* record, const char* number);
[[nodiscard]] bool FindCreditNoteByNumber(LProfile* profile, LCreditNoteRecord* record, const char* number);

// Reads the record of key from the business's table of that name (an unbound copy in out), or,
// when the table's files hold none, from the context's sample records of the table
// (LProfile::SampleTable). False when neither has it (out empty).
[[nodiscard]] bool LReadBusinessRecord(const LProfile& profile, const char* tableName, const char* key,
                                       LDataRecord* out);

// Loads the first record of table (scan order) whose Name equals name ignoring ASCII case. A table
// whose look-up table names its records by Name (document_index.h) is read there first, the
// records of that name in key order. False for an empty name (without scanning) and when none
// matches.
[[nodiscard]] bool FindRecordByName(const char* table, LDataRecord* record, const char* name);

// The recorded documents of a customer (Customer equal ignoring ASCII case): the keys of its
// invoices, sales orders, quotes and credit notes, each in key order. Reads only the look-up
// tables when they are current (see document_index.h).
struct LCustomerDocuments {
  std::vector<std::string> invoices, orders, quotes, creditNotes;
};
void ListCustomerDocuments(LProfile* profile, const char* customer, LCustomerDocuments& out);

// The keys of the bill payments (table BillPayments) whose bill list (BillNumber) holds the bill.
void ListBillPaymentsForBill(LProfile* profile, LBillRecord* bill, LLongString& out);
// The purchase orders of the bill's LinkedPONumbers that exist in POrders, as a comma list.
void ListLinkedPurchaseOrders(LProfile* profile, LBillRecord* bill, LLongString& out);

// The field of an item that sums the stock moves of documents it took (AdjustItemQuantity); the
// rest of its Quantity is what direct sets gave it (see business/documents/item_stock.h).
inline constexpr const char* kItemStockMoved = "StockMoved";
// What the documents' kept moves of the item's code (StockMoves) held beyond its StockMoved when
// the books check first saw the item: moves of documents of another item that had its code. An
// item without it is not checked until the check has kept it; renaming an item removes it.
inline constexpr const char* kItemStockMovedOpening = "StockMovedOpening";

// Quantity = Quantity + quantity, and StockMoved with it: a document's move of the item's stock,
// committed when the item has a live Quantity field (manages stock); the commit's result. The sum is taken from the item's file under its exclusive lock, so
// processes changing one item's stock at once lose no change; the record then holds the saved
// Quantity. False, nothing changed, for an item without one and for an item whose file was deleted
// since it was read (it is not created again).
[[nodiscard]] bool AdjustItemQuantity(LDataRecord* item, double quantity);

// Adds each line's quantity to map under its item code (lines without a code are skipped).
void SumItemQuantities(const LDocumentRecord* document, LItemQuantityMap& map);

// True when a word of text (a run of bytes above 32, cut to 259 bytes) equals word ignoring case.
bool TextHasWord(const char* text, const char* word);
// Joins the words of text with single blanks (no leading or trailing blank), cut to 259 bytes.
void CollapseBlanks(LShortString& text);
