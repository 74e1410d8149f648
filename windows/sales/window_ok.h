#pragma once
// The OK of the invoice, sales order and quote windows without a window. The window (or a page
// that offers the same record button) gathers its values and calls one operation, which:
//
//   1. offers the "Record Option" choice (question kRecordOption with its rows in
//      LOperationOutcome::choices) while the business's FirstTimeUse of that document kind is
//      set and the button's choice is plain Record (or Record and Preview); the chosen row's ID
//      less 2000 becomes the record method or exit action; closing the choice (answered no) ends
//      with kCancelled, the method back at Record, and nothing recorded;
//   2. carries out the method: record, save as draft, save as recurring (invoices and orders);
//   3. hands the output of the method on as the outcome's followUp (print, e-mail, PDF, preview,
//      the payment of "Apply payment"): the caller makes it once the document is recorded, so a
//      failed output never undoes the recording;
//   4. turns FirstTimeUse off once it was set, whatever the result but a question (which
//      changes nothing), so the choice is offered once per business;
//   5. after a save with "Same as billing" on, keeps the user setting SameAsBillingAddress.
//
// Questions come back one at a time as kQuestion; the caller answers in LAnswers and calls again
// with the same values, the chosen row included.
//
// Thread safety: reentrant; a context and its records belong to the calling thread.

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"

class LProfile;

enum class LRecordOptionDocument : int32_t { kInvoice, kOrder, kQuote };

// The rows of the "Record Option" choice of a document kind, in their order.
std::vector<LOutcomeChoice> RecordOptionChoices(LRecordOptionDocument document);

// FirstTimeUse of the document kind's Misc record (on when missing).
bool IsRecordOptionFirstUse(LProfile& profile, LRecordOptionDocument document);

// The invoice window's OK for values.method. A deposit account left at "-- Create a new account
// --" is refused for every method but save as draft. result.number names the recorded invoice,
// draft or template.
LOperationOutcome InvoiceWindowOK(LProfile& profile, const LInvoiceValues& values, const LAnswers& answers,
                                  LInvoiceResult& result);

// The sales order window's OK for values.exitAction (RecordSalesOrder with the chosen action).
LOperationOutcome SalesOrderWindowOK(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                     LSalesDocumentResult& result);

// The quote window's OK for values.exitAction (RecordQuote with the chosen action).
LOperationOutcome QuoteWindowOK(LProfile& profile, const LSalesDocumentValues& values, const LAnswers& answers,
                                LSalesDocumentResult& result);
