// A process recording invoices from drafts, paying them, moving them to another customer and
// deleting them, started twice at once by the document look-up tests.
//
//   books_writer BUSINESS COUNT MODE
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then COUNT rounds: round i records a draft for the customer "Customer i%4" (every
// fourth in lower case), pays every second invoice 50 by a new payment, moves every fifth round's
// invoice of two rounds before to "Customer 9", and deletes every third round the invoice of the
// round before with its payments re-applied. MODE "keep" keeps the look-up tables as every program
// does; "forget" takes the document terms back first, so its saves leave the tables behind.
// Exit 0 when every step succeeded, 1 when one failed, 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_recording.h"
#include "business/records/document_numbers.h"
#include "business/documents/payment_links.h"
#include "business/records/document_record.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"

namespace {

// Names the step that failed on standard error, so that a refused step is known from the log.
int BooksWriterFailed(int round, const char* step) {
  fprintf(stderr, "books_writer %d: round %d: %s failed\n", static_cast<int>(getpid()), round, step);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  LProfile profile;
  LShortString payments;
  if (!profile.Open(argv[1]) || !profile.m_dataStore->OpenTable(payments, "Payments")) return 2;
  // Both writers hold one business's counters for a few milliseconds at a time: a shorter time-out
  // makes the first wait for a held lock shorter (it is a thirty-second of the time-out).
  LSetRecordLockTimeout(3000);
  if (strcmp(argv[3], "forget") == 0) {
    for (const char* table : {"Invoices", "Orders", "Quotes", "CreditNotes", "Payments"})
      LRegisterTableIndex(table, nullptr);
  } else if (strcmp(argv[3], "keep") != 0) {
    return 2;
  }
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  const int count = atoi(argv[2]);
  std::vector<std::string> recorded;
  for (int i = 0; i < count; ++i) {
    LInvoiceRecord draft;
    draft.SetString("Customer", ((i % 4 == 3 ? "customer " : "Customer ") + std::to_string(i % 4)).c_str());
    draft.SetString("Date", "2026-03-01");
    draft.SetInt64("Total", 100 + i);
    if (!AssignDraftNumber(&profile, LDocumentKind::kInvoice, &draft)) return BooksWriterFailed(i, "the draft number");
    LShortString number(draft.Key());
    draft.Reset();
    if (!RecordInvoiceFromDraft(profile, number, LDraftAfterRecording::kDelete, ""))
      return BooksWriterFailed(i, "recording the draft");
    recorded.emplace_back(number.c_str());

    if (i % 2 == 0) {
      LDataRecord payment;
      payment.CreateIn(payments.c_str());
      payment.SetString("Customer", ("Customer " + std::to_string(i % 4)).c_str());
      payment.SetInt64("Amount", 50);
      payment.SetString("InvoiceNumber", "");
      payment.SetString("InvoiceAmounts", "");
      if (!payment.Commit()) return BooksWriterFailed(i, "the payment");
      LInvoiceRecord invoice;
      if (!invoice.Load(profile.m_invoices->Folder(), number.c_str())) return BooksWriterFailed(i, "loading the invoice");
      if (ApplyPaymentToInvoice(payment, invoice, 50, profile, false) != 50)
        return BooksWriterFailed(i, "applying the payment");
    }
    if (i % 5 == 4) {
      LInvoiceRecord invoice;
      if (invoice.Load(profile.m_invoices->Folder(), recorded[i - 2].c_str())) {
        invoice.SetString("Customer", "Customer 9");
        if (!invoice.Commit()) return BooksWriterFailed(i, "moving the invoice");
      }
    }
    if (i % 3 == 2) DeleteDocumentAndReapplyPayments(LDocumentKind::kInvoice, recorded[i - 1].c_str(), &profile);
  }
  return 0;
}
