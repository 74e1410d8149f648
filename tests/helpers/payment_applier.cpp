// A process applying customer payments to one invoice, started twice at once by the payment-link
// tests.
//
//   payment_applier BUSINESS INVOICE PREFIX COUNT AMOUNT
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then COUNT times saves a new payment PREFIX<i> of AMOUNT and applies it whole to
// the invoice INVOICE. Exit 0 when every payment was saved and applied, 1 when one was not, 2 on
// bad arguments or a missing invoice.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/documents/payment_links.h"
#include "business/records/document_record.h"
#include "foundation/store/data_record.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  LProfile profile;
  LShortString payments;
  if (!profile.Open(argv[1]) || !profile.m_dataStore->OpenTable(payments, "Payments")) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  const int count = atoi(argv[4]);
  const long long amount = atoll(argv[5]);
  for (int i = 0; i < count; ++i) {
    LDataRecord payment;
    payment.Bind(payments.c_str(), (std::string(argv[3]) + std::to_string(i)).c_str());
    payment.SetInt64("Amount", amount);
    payment.SetString("InvoiceNumber", "");
    payment.SetString("InvoiceAmounts", "");
    if (!payment.Commit()) return 1;
    LInvoiceRecord invoice;
    if (!invoice.Load(profile.m_invoices->Folder(), argv[2])) return 2;
    if (ApplyPaymentToInvoice(payment, invoice, amount, profile, false) != amount) return 1;
  }
  return 0;
}
