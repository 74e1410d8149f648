// A second process converting a quote into an invoice (or, with "order", into a sales order; with
// "invoice-order", a sales order into an invoice), started by the conversion tests.
//
//   quote_converter BUSINESS QUOTE DATE [order | invoice-order]
//
// Opens the business folder BUSINESS, waits for the file BUSINESS/go, then converts the recorded
// quote QUOTE into an invoice (an order) dated DATE. Exit 0 when the invoice was recorded, 3 when the
// conversion was refused because the quote was already converted, 1 for any other outcome, 2 on
// bad arguments.
#include <unistd.h>

#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/documents/document_conversion.h"

int main(int argc, char** argv) {
  const bool toOrder = argc == 5 && strcmp(argv[4], "order") == 0;
  const bool fromOrder = argc == 5 && strcmp(argv[4], "invoice-order") == 0;
  if (argc != 4 && !toOrder && !fromOrder) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  LInvoiceResult result;
  LSalesDocumentResult order;
  const LOperationOutcome outcome =
      toOrder     ? ConvertQuotesToOrder(profile, argv[2], "", argv[3], LAnswers(), order)
      : fromOrder ? ConvertOrderToInvoice(profile, argv[2], argv[3], LAnswers(), result)
                  : ConvertQuotesToInvoice(profile, argv[2], "", argv[3], LAnswers(), result);
  if (outcome.IsSaved()) return 0;
  if (outcome.IsRefused() && strstr(outcome.message.c_str(), "already converted")) return 3;
  return 1;
}
