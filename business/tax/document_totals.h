#pragma once
// Customer bookkeeping that documents drive: the customer Balance moved by invoices, payments and
// credit notes, and the customer list.
//
// Every change of a Balance is one locked read-modify-write of the customer's record file (the
// record store's LChangeRecordLocked): the desktop application and the service may record for the
// same customer at once and no increment is lost. A Balance move never creates a customer record.
//
// Thread safety: reentrant; records belong to the calling thread. Callers pass a context that is
// open.
#include <cstdint>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

class LProfile;

// Customer table fields.
inline constexpr const char* kCustomerBalance = "Balance";
inline constexpr const char* kCustomerOldestDue = "OldestDue";
inline constexpr const char* kCustomerLastInvoice = "LastInvoice";
inline constexpr const char* kCustomerSalesPerson = "SalesPerson";
inline constexpr const char* kCustomerActive = "Active";

// The result of a Balance move.
enum class LBalanceMove {
  kMoved,            // the customer's Balance now holds the sum
  kNoCustomer,       // no customer (or other) record of that name, or an empty name: nothing written
  kOverflow,         // the sum does not fit 64 bits: nothing written
  kSaveFailed,       // the record could not be written: nothing written
};

// Adds amount to the Balance of the customer named customerName, under the exclusive lock of the
// customer's record from read to write. Nothing is written unless the move succeeds.
[[nodiscard]] LBalanceMove AddToCustomerBalance(const LProfile& profile, const char* customerName, int64_t amount);

// The machinery of every such move: adds amount to the int64 field of the record key of tableFolder
// (a customer's or supplier's Balance, a document's AmountPaid) under the record's exclusive lock.
// kNoCustomer when there is no such record: it is never created.
[[nodiscard]] LBalanceMove AddToExistingRecordInt64(const char* tableFolder, const char* key, const char* field,
                                                    int64_t amount);

// Sets the text field of the record key of tableFolder under the record's exclusive lock, keeping
// what other writers saved meanwhile. False, nothing written, when there is no such record (it is
// never created) or the save failed.
bool SetExistingRecordText(const char* tableFolder, const char* key, const char* field, const char* value);

// AddToCustomerBalance(Customer, -(Amount x sign)) of a payment record. Recording a payment passes
// sign 1, deleting it -1.
[[nodiscard]] LBalanceMove PostPaymentToCustomerBalance(const LProfile& profile, const LDataRecord& payment, int sign);

// PostPaymentToCustomerBalance with sign 1 when apply is set (else -1), then commits the payment
// record. When the commit fails the Balance move is taken back, so a payment is either saved with
// its Balance move or not at all. Returns the commit result.
[[nodiscard]] bool ApplyPaymentToCustomerBalance(const LProfile& profile, LDataRecord& payment, bool apply);

// AddToCustomerBalance(Customer, -(Total x sign)) of a document (a credit note applied passes 1,
// removed -1).
[[nodiscard]] LBalanceMove PostDocumentToCustomerBalance(const LProfile& profile, const LDataRecord& document, int sign);

// AddToCustomerBalance(Customer, Total) of a recorded invoice.
[[nodiscard]] LBalanceMove AddInvoiceToCustomerBalance(const LProfile& profile, const LDataRecord& invoice);

// Appends the key of every customer (or of every customer whose Active is set, default 1) in table
// order.
void ListCustomerNames(const LProfile& profile, LStringListTemplate<char>& names, bool activeOnly);

// A node of a singly linked list sorted by SortListByInt64Key.
struct LInt64KeyNode {
  LInt64KeyNode* m_next = nullptr;
  int64_t m_key = 0;
  int64_t m_value = 0;
};

// Sorts the list by ascending key, keeping nodes of equal keys in their order, and makes *head the
// first node. False (list untouched) when it holds fewer than two nodes.
bool SortListByInt64Key(LInt64KeyNode** head);

class LWaitHandler;

// Recomputes the customer's OldestDue, the due date of the oldest invoice not yet covered by
// payments (payments are taken to settle the oldest invoices first): empty when Balance < 1, when
// the customer has no invoice with a non-zero Total, or when those invoices sum to less than the
// Balance. Asks the waiter before each such invoice; on cancellation returns true and changes
// nothing. A name without a customer record changes nothing: no record is created. The field is
// written under the customer's lock, so other fields saved meanwhile are kept.
bool RecalculateCustomerOldestDue(LWaitHandler& task, const LProfile& profile, const char* customerName);
// The same rule for any party whose Balance its documents raise: the records of documentFolder whose
// partyField names the party of partyFolder (customers and invoices, suppliers and bills). The
// party's record is keyed by key, or by its name when key is null.
bool RecalculateOldestDue(LWaitHandler& task, const char* partyFolder, const char* documentFolder,
                          const char* partyField, const char* name, const char* key = nullptr);

class LInvoiceRecord;
class LOrderRecord;
class LDocumentRecord;
enum LTaxError : int;

// Re-totals an invoice: its taxes per component tax (TaxAmountCount, TaxAmount%d,
// TaxAmountName%d) and per combined tax (TaxAmountCountCombined, TaxAmountCombined%d,
// TaxAmountNameCombined%d), both in ascending byte order of the names, and Total (lines, shipping
// costs and, with prices excluding tax, the taxes). When Total changed the invoice is committed and,
// for a recorded invoice, its customer's Balance moves by the difference. On an error (an unknown
// or malformed rate, an overflow of the amounts, of the difference or of the customer's Balance)
// nothing of the invoice is changed and no balance moves. *saved (may be null) is false when the
// invoice or its customer's Balance could not be saved; the Balance has then not moved (a
// customer save that failed also leaves the invoice unchanged).
[[nodiscard]] LTaxError CalculateInvoiceTotals(const LProfile& profile, LInvoiceRecord& invoice, bool* saved = nullptr);

// Binds the document to a new draft number "DFT%d" of InvoicesDrafts / OrdersDrafts (counter
// DraftNumber of the Misc record Invoice / Order). The record file is created at once with the
// document's fields, under the counter's lock, so two processes never draft under one number.
// False, the document untouched, when no number could be had.
[[nodiscard]] bool AssignDraftInvoiceNumber(LProfile& profile, LInvoiceRecord& invoice);
[[nodiscard]] bool AssignDraftOrderNumber(LProfile& profile, LOrderRecord& order);

// Makes the document of the next run of the recurring template number and replaces number by the
// new document's number; false when none was made. Built by the recurring schedules.
using LRecurringRunRecorder = bool (*)(LProfile& profile, LShortString& number);
// Installs what RecordInvoiceFromDraft and RecordOrderFromDraft do with a number of the recurring
// invoice / order table (null: such a number is not recorded, false). Call at start-up, before
// documents are recorded; any thread may record afterwards.
void SetRecurringRunRecorders(LRecurringRunRecorder invoice, LRecurringRunRecorder order);

// Records the draft invoice number (a record of InvoicesDrafts) under a recorded number (typed when
// not empty, else the next number), returned in number: the recorded invoice is created whole with
// the draft's fields, its Total is added to the customer's Balance, the draft is deleted and the
// draft counter stepped back unless keepDraft, and the customer's OldestDue (moved earlier to the
// invoice's due date), LastInvoice and SalesPerson are kept under the customer's lock (a missing
// customer is not created). When the Balance cannot move (an overflow, a customer that cannot be
// saved) the recorded invoice is deleted again: false, the draft and the customer as they were (the
// taken number stays used). A number of InvoicesRecurring goes to the installed recurring recorder
// unless skipRecurring. False, nothing written, for any other number.
[[nodiscard]] bool RecordInvoiceFromDraft(LProfile& profile, LShortString& number, bool keepDraft, const char* typed,
                                          bool skipRecurring = false);
// The same for a draft sales order of OrdersDrafts (numbered from the Misc record Order, recurring
// numbers of OrdersRecurring): no customer field changes and no balance moves.
[[nodiscard]] bool RecordOrderFromDraft(LProfile& profile, LShortString& number, bool keepDraft,
                                        bool skipRecurring = false);

// Record a document held only in memory (unbound, every field set) as the two functions above
// record a draft, without a draft file: the next recorded number (returned in number), the same
// balance and customer changes, the same undoing when the Balance cannot move. For a caller that
// has the whole document at hand, such as an import; it saves the draft's writes.
// An invoice is recorded under typed when it is not empty (the number the user typed).
[[nodiscard]] bool RecordInvoiceFromFields(LProfile& profile, const LInvoiceRecord& fields, LShortString& number,
                                           const char* typed = "");
[[nodiscard]] bool RecordOrderFromFields(LProfile& profile, const LOrderRecord& fields, LShortString& number);

// The re-total of a sales order: the tax lists and Total as for an invoice, without shipping
// costs. The order is not committed (the caller saves it) and no balance moves.
[[nodiscard]] LTaxError CalculateOrderTotals(const LProfile& profile, LOrderRecord& order);

// The re-total of any document kind (purchase orders and bills): writes the two tax lists as for
// an invoice (withShipping adds ShippingCosts with its shipping tax) and gives the new Total in
// *total; the Total field itself, the record's binding and every balance are left to the caller.
[[nodiscard]] LTaxError CalculateDocumentTaxLists(const LProfile& profile, LDocumentRecord& document, bool withShipping,
                                                  int64_t* total);

// Adds quantity x sign of every line to the Quantity of its item when the item exists and has
// ManageInventory set; other lines change nothing. Each item moves by a locked read-modify-write.
// False when an item that manages its stock could not be changed: the lines moved before it are
// moved back, so the stock is as it was.
bool AdjustItemStock(const LProfile& profile, const LDocumentRecord& document, int sign);
// AdjustItemStock of a sales order, with sign negated once when the order's OrderType (default 2)
// is 1; its result.
bool AdjustOrderStock(const LProfile& profile, const LOrderRecord& order, int sign);
// Takes the line quantities of the invoice / sales order of number (any table that
// FindInvoiceByNumber / FindOrderByNumber looks in) out of the stock of its managed items; an
// unknown number changes nothing.
void ReduceStockForInvoice(LProfile& profile, const char* number);
void ReduceStockForOrder(LProfile& profile, const char* number);
