// Second process for the bank statement import tests.
//   statement_importer BUSINESS FILE.ofx ACCOUNTDESCRIPTION
//     waits for BUSINESS/go, reads the OFX statement and imports every line into the cash account;
//     prints "posted N skipped M" and exits 0, or prints the message and exits 1.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/bank_statement.h"
#include "ledger/bank_import.h"
#include "ledger/ofx_statement.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  LProfile profile;
  if (!profile.Open(argv[1])) return 1;
  LBankStatement statement;
  LShortString error;
  ReadOfxStatement(profile.CurrencyDigits(), argv[2], statement, error);
  if (!error.IsEmpty()) {
    printf("%s\n", error.c_str());
    return 1;
  }
  std::vector<LStatementImportRow> rows;
  LStatementImportRows(statement, rows);
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  LStatementImportResult result;
  const LOperationOutcome outcome = ImportStatementRows(profile, argv[3], rows, "peer", answers, result);
  if (!outcome.IsSaved()) {
    printf("%s\n", outcome.message.c_str());
    return 1;
  }
  printf("posted %zu skipped %zu\n", result.posted.size(), result.skipped.size());
  return 0;
}
