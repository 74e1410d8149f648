#pragma once
// Recording sales documents: an invoice or sales order recorded from its draft or from fields in
// memory under the next recorded number, draft numbers, and the re-total of an invoice that moves
// its customer's Balance by the difference.
//
// Thread safety: reentrant; records belong to the calling thread. Callers pass a context that is
// open.
#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LDataRecord;
class LInvoiceRecord;
class LOrderRecord;
class LProfile;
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

// Writes the sales person (trimmed), the tax choice ("TaxRate" 1 for an exempt customer) and the
// billing address of a sales window's values into the document, as every sales document keeps them.
void LWriteSalesPartyFields(LDataRecord& document, const char* salesPerson, bool taxExempt, const char* address);

// Makes the document of the next run of the recurring template number and replaces number by the
// new document's number; false when none was made. Built by the recurring schedules.
using LRecurringRunRecorder = bool (*)(LProfile& profile, LShortString& number);
// Installs what RecordInvoiceFromDraft and RecordOrderFromDraft do with a number of the recurring
// invoice / order table (null: such a number is not recorded, false). Call at start-up, before
// documents are recorded; any thread may record afterwards.
void SetRecurringRunRecorders(LRecurringRunRecorder invoice, LRecurringRunRecorder order);

// What recording a draft does with the draft afterwards, and with a number of a recurring
// template (hand it to the recurring recorder, or record nothing).
enum class LDraftAfterRecording { kDelete, kKeep };
enum class LRecurringNumber { kRun, kSkip };

// Records the draft invoice number (a record of InvoicesDrafts) under a recorded number (typed when
// not empty, else the next number), returned in number: the recorded invoice is created whole with
// the draft's fields, its Total is added to the customer's Balance, the draft is deleted and the
// draft counter stepped back unless draft is kKeep, and the customer's OldestDue (moved earlier to the
// invoice's due date), LastInvoice and SalesPerson are kept under the customer's lock (a missing
// customer is not created). When the Balance cannot move (an overflow, a customer that cannot be
// saved) the recorded invoice is deleted again: false, the draft and the customer as they were (the
// taken number stays used). A number of InvoicesRecurring goes to the installed recurring recorder
// unless recurring is kSkip. False, nothing written, for any other number.
[[nodiscard]] bool RecordInvoiceFromDraft(LProfile& profile, LShortString& number, LDraftAfterRecording draft,
                                          const char* typed, LRecurringNumber recurring = LRecurringNumber::kRun);
// The same for a draft sales order of OrdersDrafts (numbered from the Misc record Order, recurring
// numbers of OrdersRecurring): no customer field changes and no balance moves.
[[nodiscard]] bool RecordOrderFromDraft(LProfile& profile, LShortString& number, LDraftAfterRecording draft,
                                        LRecurringNumber recurring = LRecurringNumber::kRun);

// Records an invoice or a sales order (kInvoice, kOrder) held only in memory (unbound, every field
// set) as the two functions above record a draft, without a draft file: the next recorded number (returned in number), the same
// balance and customer changes, the same undoing when the Balance cannot move. For a caller that
// has the whole document at hand, such as an import; it saves the draft's writes.
// The document is recorded under typed when it is not empty (the number the user typed), created
// exclusively: false when a record of that number exists, and for any other kind.
[[nodiscard]] bool RecordDocumentFromFields(LProfile& profile, LDocumentKind kind, const LDataRecord& fields,
                                            LShortString& number, const char* typed = "");
