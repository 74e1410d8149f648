#pragma once
// The customer's Balance moved by invoices, payments and credit notes, its OldestDue, and the
// customer list; the locked field changes that every party balance (customers' and suppliers')
// and a document's AmountPaid are made with.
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

// The sum of the Balance fields of every record of the Customers (or Suppliers) table, what the
// customers owe (what is owed to the suppliers); a record without the field counts 0. A table
// that cannot be read sums to 0. The sum is held at the 64-bit limits.
int64_t SumCustomerBalances(const LProfile& profile);
int64_t SumSupplierBalances(const LProfile& profile);
