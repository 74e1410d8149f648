#pragma once
// Credit notes without a window: recording one from the credit note window's values (drafts,
// recorded numbers, the customer's Balance, the mirror-image Sales transaction, the stock of its
// own lines when it was made from an invoice), its totals on the stored record, applying its
// credit to the customer's invoices and taking it off again, and deleting it.
//
// Outcomes name the window's controls: 213 date, 108 customer, 143 lines, 154 notes; the apply
// window's 119 invoice list and 105 credit note.
//
// All or nothing: a recording whose posting or Balance move fails takes back what it wrote, as
// invoices do. Balances and AmountPaid move under their records' locks.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/invoice_recording.h"
#include "foundation/text/string.h"

class LCreditNoteRecord;
class LInvoiceRecord;
class LProfile;

struct LCreditNoteValues {
  // in/out: empty or a draft number for a new credit note, the recorded number to record again;
  // the draft or recorded number after a save.
  LShortString number;
  LShortString customer;
  LShortString date;  // YYYY-MM-DD
  LShortString salesPerson;
  bool taxExempt = false;
  LLongString address;
  LLongString notes;
  LLongString internalNotes;
  LShortString depositAccount;
  LShortString sourceOrder;
  // The invoice the credit note was made from: the quantities of the credit note's own lines go
  // back into stock when it is first saved, also as a draft. A draft that holds its goods keeps
  // its stock in step with its lines when it is saved again, moves nothing more when it is
  // recorded (whether or not this is given then), and gives the goods up when it is deleted.
  LShortString sourceInvoice;
  std::vector<LInvoiceLine> lines;
  bool saveAsDraft = false;
  // The window's "Save changes to this customer": a customer on file takes the salesperson and
  // (when there is one) the address of the values when the credit note is recorded.
  bool saveCustomerChanges = false;
  // The window's record action kept as the customer's LastMethod (1 print, 2 e-mail, 3 fax, 4
  // record); 0 keeps it.
  int lastMethod = 0;
  LShortString userName;  // carried by the posting
  // Saved as a draft: the owner of a form's working draft, which the draft is marked with
  // (working_drafts.h); empty for every other save, which takes the mark off.
  LShortString workingDraftOf;
  // What the form showed of the stored credit note values.number names (LRememberForm over
  // CreditNoteFormFields): the save then writes only the fields the form changed and refuses,
  // naming them, when another save changed those too (form_edits.h). Empty: the values are
  // written as they are.
  LFormBase formBase;
};

// The fields of the credit note form as its saves compare them: the header fields by their
// labels, each with the credit note window's control and the page's field that show it, the item
// lines as one field.
const std::vector<LFormField<LCreditNoteValues>>& CreditNoteFormFields();
// The table's layout against LCreditNoteValues: the form does not show the number, the source
// documents, the save's own settings and the form base.
LFormTableLayout CreditNoteFormLayout();

// Reads a stored credit note (recorded or draft) back into values, as its form fills itself.
// False when the number names none.
[[nodiscard]] bool LoadCreditNoteValues(LProfile& profile, const char* number, LCreditNoteValues& values);

// Records the credit note of values (or saves it as a draft). A date more than a year ago asks
// kRecordOldDate.
LOperationOutcome RecordCreditNote(LProfile& profile, LCreditNoteValues& values, const LAnswers& answers);

// The Record and Apply of the credit note form: records the credit note (RecordCreditNote) and
// applies what is left of it, at most what the recorded invoice invoiceNumber still owes, to that
// invoice, in one store step, so that a crash leaves the credit note with its application or
// neither. Nothing is applied to an unknown or draft invoice, or one that owes nothing.
LOperationOutcome RecordCreditNoteAndApply(LProfile& profile, LCreditNoteValues& values, const LAnswers& answers,
                                           const char* invoiceNumber);

// What is still to apply of a recorded credit note: Total less its applications.
int64_t CreditNoteUnapplied(LProfile& profile, LCreditNoteRecord& creditNote);

// An amount typed for one invoice in the apply window: the credit note's whole application to it.
struct LCreditApplication {
  LShortString invoice;
  LShortString amount;
};

// The OK of the apply window: each typed application above 0 replaces the credit note's earlier
// application to that invoice; the others stay. Refused, nothing written, for an amount that does
// not read, is negative, exceeds the invoice's Total or what is open on it, an invoice that is not
// one of the credit note's customer's, or applications that together take more than the credit
// left (what an invoice already held of this credit note counts as its own).
LOperationOutcome ApplyCreditNote(LProfile& profile, const char* number,
                                  const std::vector<LCreditApplication>& applications);

// Spreads what is left of the credit note over its customer's open invoices, oldest due first.
// *applied (may be null) receives what was newly applied.
LOperationOutcome SpreadCreditNote(LProfile& profile, const char* number, int64_t* applied = nullptr);

// Takes the credit note off the invoice (the invoice's AmountPaid or AmountRefunded goes back).
LOperationOutcome TakeCreditNoteOff(LProfile& profile, const char* number, const char* invoice);

// Takes every application of the recorded credit note off its invoices (each invoice's AmountPaid
// or AmountRefunded goes back) and empties its lists, in one store step: Undo Credit of the credit
// note list. Refused for a number that names no recorded credit note.
LOperationOutcome UndoCreditNoteApplications(LProfile& profile, const char* number);

// Every credit note of the customer (exact name) with credit left, in number order, spread over
// the customer's open invoices. Returns what was applied.
int64_t ApplyCustomerCreditNotes(LProfile& profile, const char* customer);

// Takes every credit note of the customer (exact name) off the invoice.
void TakeCustomerCreditNotesOff(LProfile& profile, const char* customer, LInvoiceRecord& invoice);

// Deletes the credit note: a draft's file; a recorded one gives its Total back to the customer's
// Balance, leaves the ledger and its invoices, then its file goes. kRefused when number names no
// credit note; kFailed when its transaction could not be taken out of the ledger (it stays whole).
LOperationOutcome DeleteCreditNote(LProfile& profile, const char* number);
