#pragma once
// Sending one recorded document by number to its customer or supplier: the address or fax number
// settled (the stored one, one given by the caller, or asked for in a prompt when there is an
// owner window, with the answer optionally stored on the customer or supplier), the texts built,
// the send run, failures told in words. With an owner window the send runs as a progress task
// ("Sending", "Faxing") over it and a failure asks whether to open the settings; without one
// (owner null: the web pages, unattended runs) nothing is shown, the send blocks under a wait
// handler that never cancels, and the reason is left in the error text.
//
// An invoice's e-mails and faxes each leave one line in its InvLog, in the order they were tried.
//
// Main thread when an owner window is given; otherwise any thread with its own business context.

#include <cstdint>

#include "foundation/text/string.h"
#include "output/document_job.h"
#include "windows/output/document_output.h"

class LProfile;
class LWindow;

// The recipient choices of an e-mail by number.
struct LEmailRecipient {
  const char* givenAddress = "";  // the caller's address, used when useGiven is set
  bool useGiven = false;          // else the customer's (supplier's) Email
  bool alwaysAsk = false;         // show the prompt (owner window only)
  bool askWhenInvalid = true;     // show the prompt when the address is not a valid list (owner only)
  const char* presetMessage = ""; // not empty: replaces the composed body (quotes)
};

// The invoice, with the e-mail details (PDF or HTML body). True when it was sent; message gets the
// reason otherwise (empty after a cancelled prompt).
bool EmailInvoice(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                  LShortString& message);
bool EmailQuote(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                LShortString& message);
bool EmailQuoteWithMessage(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                           LShortString& message);
bool EmailSalesOrderToCustomer(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                               LShortString& message);
// A receipt (a payment's number) to the payment's customer, with the e-mail details.
bool EmailReceiptToCustomer(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                            LShortString& message);
bool EmailCreditNoteToCustomer(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                               LShortString& message);
bool EmailPurchaseOrder(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                        LShortString& message);

// An invoice's packing slip and shipping label (instructions: what the label prints, may be null)
// to the invoice's customer.
bool EmailPackingSlip(LProfile& profile, const char* number, const LEmailRecipient& to, LWindow* owner,
                      LShortString& message);
bool EmailShippingLabel(LProfile& profile, const char* number, const char* instructions, const LEmailRecipient& to,
                        LWindow* owner, LShortString& message);
// A customer's own shipping label (customer: the key of its record) to the customer.
bool EmailCustomerShippingLabel(LProfile& profile, const char* customer, const char* instructions,
                                const LEmailRecipient& to, LWindow* owner, LShortString& message);

// Faxes to the customer's (supplier's) Fax. True when sent; error gets the reason otherwise.
bool FaxInvoiceToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error);
bool FaxSalesOrderToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error);
bool FaxQuoteToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error);
bool FaxCreditNoteToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error);
bool FaxPurchaseOrder(LProfile& profile, const char* number, LWindow* owner, LShortString& error);
bool FaxReceiptToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error);
bool FaxPackingSlipToCustomer(LProfile& profile, const char* number, LWindow* owner, LShortString& error);
bool FaxShippingLabelToCustomer(LProfile& profile, const char* number, const char* instructions, LWindow* owner,
                                LShortString& error);

// Prints the invoice and logs the attempt ("was printed" and the printed mark only after a print
// that succeeded). True when printed.
bool PrintInvoiceWithLog(LProfile& profile, const char* number, LWindow* owner);

// Writes text (length bytes) over the file at path under an exclusive lock taken within timeoutMs
// (the file is made 0600 when it is new). True only when every byte was written; a lock not had in
// time leaves the file as it was and answers true only for an empty text.
[[nodiscard]] bool WriteTextFileLocked(const char* path, const char* text, uint64_t length, int timeoutMs);

// One customer statement to a destination: 0 print, 1 preview (not available yet: false),
// 2 e-mail, 3 fax, 4 PDF file (the save panel). True when it was made.
bool SendCustomerStatement(LProfile& profile, LWindow* owner, int destination, const LStatementJob& job);

// Runs a mail job over owner's window as LRunSendTask (output/document_send.h) runs it.
int LRunSendJob(LWindow* owner, const char* title, int (*job)(class LWaitHandler* wait, void* record), void* record,
                LShortString* reason = nullptr);

// A customer's envelope e-mailed with its PDF (named base, or the send's own name when empty) at
// the plain paper size, run as LRunSendJob runs it ("Sending"); the send's result. Without owner
// the first error the send reported goes to reason (when given).
int RunCustomerEnvelopeEmailTask(LWindow* owner, const LEnvelopeJob& job, const char* recipients, const char* subject,
                                 const char* body, const char* base, LShortString* reason = nullptr);
// The same envelope faxed ("Faxing"); true only when it was sent.
bool RunCustomerEnvelopeFaxTask(LWindow* owner, const LEnvelopeJob& job, const char* number,
                                LShortString* reason = nullptr);
