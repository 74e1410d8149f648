// A second process recording invoices from plain values, started by the invoice recording tests.
//
//   invoice_values_recorder BUSINESS CUSTOMER ITEM QUANTITY COUNT [KILLAT]
//
// Opens the business folder BUSINESS, waits for the file BUSINESS/go, then COUNT times records an
// invoice of one line (QUANTITY x ITEM at 10.00, the default tax) for CUSTOMER under the next
// number, answering every question with yes. With KILLAT it kills itself with SIGKILL at its
// KILLAT-th rename or link of a record file. Exit 0 when every invoice was recorded, 1 when one
// was not, 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/formats/date_time.h"
#include "tests/helpers/kill_at_rename.h"

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) return 2;
  if (argc == 7) LKillAtRecordRename(atol(argv[6]));
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  LInvoiceValues values;
  values.customer = argv[2];
  LFormatDate(time(nullptr), values.date);
  values.useNextNumber = true;
  LInvoiceLine line;
  line.quantity = argv[4];
  line.code = argv[3];
  line.description.AssignText("Recorded by a second process");
  line.unitPrice = "10.00";
  line.taxName = "Default";
  values.lines.push_back(line);
  const int count = atoi(argv[5]);
  for (int i = 0; i < count; ++i) {
    LAnswers answers;
    LInvoiceResult result;
    LOperationOutcome outcome = RecordInvoice(profile, values, answers, result);
    for (int round = 0; round < 4 && outcome.IsQuestion(); ++round) {
      answers.Set(outcome.question, true);
      outcome = RecordInvoice(profile, values, answers, result);
    }
    if (!outcome.IsSaved()) {
      fprintf(stderr, "invoice %d of %d not recorded: %s\n", i + 1, count, outcome.message.c_str());
      return 1;
    }
  }
  return 0;
}
