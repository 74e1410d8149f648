// A second process recording invoices for a customer the way the documents do, started by the
// customer rename tests.
//
//   customer_invoice_recorder BUSINESS CUSTOMER COUNT
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then COUNT times drafts an invoice {Customer, Date, Total = 100 + i} under a new
// draft number and records it (RecordInvoiceFromDraft: the recorded invoice, the customer's
// Balance). Exit 0 when every invoice was recorded, 1 when one was not, 2 on bad arguments.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/documents/document_recording.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  const int count = atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    LInvoiceRecord draft;
    draft.SetString("Customer", argv[2]);
    draft.SetString("Date", "2026-11-01");
    draft.SetInt64("Total", 100 + i);
    if (!AssignDraftNumber(&profile, LDocumentKind::kInvoice, &draft)) return 1;
    LShortString number(draft.Key());
    draft.Reset();
    if (!RecordInvoiceFromDraft(profile, number, LDraftAfterRecording::kDelete, "")) return 1;
  }
  return 0;
}
