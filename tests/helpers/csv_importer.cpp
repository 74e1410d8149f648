// A second process importing a CSV file, started by the CSV import tests.
//
//   csv_importer KIND BUSINESS FILE GO [KILL]
//
// KIND is "invoice", "order", "quote", "journal" or "item". With KILL the process kills itself
// at its KILL-th rename or link of a record file. Opens the business folder BUSINESS, waits for
// the file GO, then imports FILE with its columns in the import's field order, with data from row
// 2. Prints "saved N failed M" and the result lines, and exits 0 when the run read the whole file,
// 1 when it did not, 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/threads/wait_handler.h"
#include "imports/contact_csv.h"
#include "imports/document_csv.h"
#include "imports/journal_csv.h"
#include "tests/helpers/kill_at_rename.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  if (argc == 6) LKillAtRecordRename(atol(argv[5]));
  const std::string kind = argv[1];
  LProfile profile;
  if (!profile.Open(argv[2])) return 2;
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::unique_ptr<LCsvImportTarget> target;
  if (kind == "invoice") target = std::make_unique<LDocumentCsvImportTarget>(profile, LDocumentKind::kInvoice, today.c_str(), "importer");
  if (kind == "order") target = std::make_unique<LDocumentCsvImportTarget>(profile, LDocumentKind::kOrder, today.c_str(), "importer");
  if (kind == "quote") target = std::make_unique<LDocumentCsvImportTarget>(profile, LDocumentKind::kQuote, today.c_str(), "importer");
  if (kind == "journal") target = std::make_unique<LJournalCsvImportTarget>(profile, today.c_str(), "importer");
  if (kind == "item") target = std::make_unique<LItemCsvImportTarget>(profile);
  if (!target) return 2;
  for (int i = 0; i < 10000 && access(argv[4], F_OK) != 0; ++i) usleep(1000);
  for (int field = 0; field < target->FieldCount(); ++field) target->Assign(field, field);
  target->SetFilePath(argv[3]);
  LBlockingWaitHandler waiter;
  const int result = target->RunImport(waiter);
  printf("saved %d failed %d\n", target->SuccessfulRows(), target->FailedRows());
  for (uint64_t i = 0; i < target->ResultLog().Count(); ++i) printf("%s\n", target->ResultLog()[i]);
  return result == 0 ? 0 : 1;
}
