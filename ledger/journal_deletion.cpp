/*
 * Deletes a ledger transaction together with the document that posted it. DeleteJournalEntry reads
 * the transaction, takes the source number from its lines and lets FindDocument look for a
 * document of that number which names the same reference, in the tables that suit the
 * transaction's journal. Without such a document the transaction is unposted directly; with one
 * the caller is asked first and the document's own deletion routine does the work. The ledger is
 * then read again, and the entry counts as deleted only when the transaction is gone.
 */
#include "ledger/journal_deletion.h"

#include <strings.h>

#include <string>

#include "business/context/profile.h"
#include "business/documents/document_deletion.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/documents/purchase_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/documents/bill_payment_entry.h"
#include "business/documents/credit_notes.h"
#include "business/documents/customer_payments.h"
#include "foundation/store/data_record.h"

namespace {

enum class JournalDeletionSource { kNone, kInvoice, kCreditNote, kCustomerPayment, kRefund, kBill, kBillPayment };

// Compares without regard to case. A document without a JournalTxnRef reads as empty and so
// matches no real reference.
bool NamesReference(const LDataRecord& record, const char* reference) {
  LShortString named;
  record.GetString("JournalTxnRef", "", named);
  return strcasecmp(named.c_str(), reference) == 0;
}

// On true the record stays loaded for the caller, which reads IsRefund from it. The conditions run
// in order: the key is tried only in a table that opened.
bool TableRecordNames(LProfile& profile, const char* table, const char* key, const char* reference,
                      LDataRecord& record) {
  LShortString folder;
  return profile.m_dataStore->OpenTable(folder, table) && record.Load(folder, key) &&
         NamesReference(record, reference);
}

// The document of the transaction's journal whose number is source and whose JournalTxnRef names
// reference; its kind and a caption for the question.
JournalDeletionSource FindDocument(LProfile& profile, const char* journal, const char* source, const char* reference,
                           const char** caption) {
  if (strcmp(journal, "Sales") == 0) {
    LInvoiceRecord invoice;
    if (FindInvoiceByNumber(&profile, &invoice, source) && NamesReference(invoice, reference)) {
      *caption = "invoice";
      return JournalDeletionSource::kInvoice;
    }
    LCreditNoteRecord credit;
    // An invoice and a credit note may carry the same number, so a number alone settles nothing.
    // When invoice 1042 names another reference, the search goes on to credit note 1042.
    if (FindCreditNoteByNumber(&profile, &credit, source) && NamesReference(credit, reference)) {
      *caption = "credit note";
      return JournalDeletionSource::kCreditNote;
    }
    return JournalDeletionSource::kNone;
  }
  LDataRecord record;
  // A customer payment and a refund both post as receipts, the refund with its signs reversed.
  if (strcmp(journal, "Receipts") == 0 && TableRecordNames(profile, "Payments", source, reference, record)) {
    const bool refund = record.GetBool("IsRefund", false);
    *caption = refund ? "refund" : "customer payment";
    return refund ? JournalDeletionSource::kRefund : JournalDeletionSource::kCustomerPayment;
  }
  if (strcmp(journal, "Purchases") == 0) {
    LBillRecord bill;
    if (FindBill(profile, bill, source) && NamesReference(bill, reference)) {
      *caption = "bill";
      return JournalDeletionSource::kBill;
    }
  }
  if (strcmp(journal, "Payments") == 0) {
    if (TableRecordNames(profile, "BillPayments", source, reference, record)) {
      *caption = "bill payment";
      return JournalDeletionSource::kBillPayment;
    }
    // Here a record of the Payments table counts only when it is a refund; a customer payment with
    // the same number and reference is passed over, since its entry belongs to the Receipts
    // journal.
    if (TableRecordNames(profile, "Payments", source, reference, record) && record.GetBool("IsRefund", false)) {
      *caption = "refund";
      return JournalDeletionSource::kRefund;
    }
  }
  return JournalDeletionSource::kNone;
}

}  // namespace

LOperationOutcome DeleteJournalEntry(LProfile& profile, const char* date, const char* reference,
                                     const LAnswers& answers) {
  if (!profile.IsOpen()) return LOperationOutcome::Failed("The business is not open.");
  (void)FinishLedgerReplacements(profile.DataFolder());
  LLedgerTransaction transaction;
  if (!ReadLedgerTransaction(profile, transaction, date, reference)) return LOperationOutcome::Saved();
  const char* source = "";
  // Takes the first source that is not empty: lines with the sources "", "1042" and "1042" give
  // "1042". The pointer leads into transaction, which must therefore outlive source.
  for (const LLedgerLine* line = transaction.m_lines.First(); line && !*source; line = line->next)
    source = line->source.c_str();
  const char* caption = "";
  const JournalDeletionSource kind =
      *source ? FindDocument(profile, transaction.m_journal, source, reference, &caption) : JournalDeletionSource::kNone;
  // Covers entries without a source as well as those whose source leads to no matching document.
  // Nothing would be left without its posting, so no question is asked.
  if (kind == JournalDeletionSource::kNone) {
    if (!UnpostLedgerTransaction(profile, transaction.m_date, reference))
      return LOperationOutcome::Failed("The journal entry could not be taken out of the ledger.");
    return LOperationOutcome::Saved();
  }
  const std::string text = std::string("This journal entry was posted by the ") + caption + " " + source +
                           ". Deleting it deletes the " + caption +
                           " as well, with everything that depends on it. Do you want to delete it?";
  LOperationOutcome outcome;
  if (LAskUnlessAnswered(answers, LQuestion::kDeleteWithDocument, outcome, text.c_str(), "Delete Journal Entry",
                         "Delete", "Cancel"))
    return outcome;
  const std::string number = source;
  switch (kind) {
    case JournalDeletionSource::kInvoice: outcome = DeleteOneInvoice(profile, number.c_str()); break;
    case JournalDeletionSource::kCreditNote: outcome = DeleteCreditNote(profile, number.c_str()); break;
    case JournalDeletionSource::kCustomerPayment: outcome = ReverseAndDeletePayment(profile, number.c_str(), false); break;
    case JournalDeletionSource::kRefund: outcome = ReverseAndDeletePayment(profile, number.c_str(), true); break;
    // This deletion hands no outcome back, so for a bill the second reading of the ledger below is
    // what shows whether it succeeded.
    case JournalDeletionSource::kBill: DeleteDocumentAndReapplyPayments(LDocumentKind::kBill, number.c_str(), &profile); break;
    case JournalDeletionSource::kBillPayment: outcome = DeleteBillPayment(profile, number.c_str()); break;
    case JournalDeletionSource::kNone: break;
  }
  if (!outcome.IsSaved()) return outcome;
  LLedgerTransaction left;
  if (ReadLedgerTransaction(profile, left, transaction.m_date, reference))
    return LOperationOutcome::Failed("The document could not be deleted; its journal entry stays.");
  return LOperationOutcome::Saved();
}
