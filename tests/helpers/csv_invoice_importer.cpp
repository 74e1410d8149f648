// A second process importing invoices from a CSV file, started by the CSV import tests.
//
//   csv_invoice_importer BUSINESS FILE GO
//
// Opens the business folder BUSINESS, waits for the file GO, then imports FILE as an invoice CSV
// whose columns are in the import's field order, with data from row 2. Prints "saved N failed M"
// and exits 0 when the run read the whole file, 1 when it did not, 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/threads/wait_handler.h"
#include "imports/document_csv.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  for (int i = 0; i < 10000 && access(argv[3], F_OK) != 0; ++i) usleep(1000);
  LShortString today;
  LFormatDate(time(nullptr), today);
  LDocumentCsvImportTarget target(profile, LCsvDocumentKind::kInvoice, today.c_str(), "importer");
  for (int field = 0; field < target.FieldCount(); ++field) target.Assign(field, field);
  target.SetFilePath(argv[2]);
  LBlockingWaitHandler waiter;
  const int result = target.RunImport(waiter);
  printf("saved %d failed %d\n", target.SuccessfulRows(), target.FailedRows());
  for (uint64_t i = 0; i < target.ResultLog().Count(); ++i) printf("%s\n", target.ResultLog()[i]);
  return result == 0 ? 0 : 1;
}
