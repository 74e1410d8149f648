// Second program for the ledger tests: writes the ledger of a business as a plain-text journal
// that an independent double-entry tool can read.
//   ledger_journal_export DATAFOLDER [--types]
//     with --types first declares every account of the chart with its type (asset, or cash for
//     an asset account marked Cash; liability, equity, revenue, expense), so that the tool's
//     balance sheet, income and cash flow statements group the accounts as the business does;
//     then prints one journal entry per transaction (the lines of one reference in one day file, in
//     file order): "DATE REFERENCE  ; journal:NAME" (the tag names the transaction's journal, so
//     the tool can select by it with tag:journal=NAME), then one indented posting per line,
//     account number and amount with two decimals. Exits 1 when a line is malformed or a day file could not be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "business/ledger/ledger_reader.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"

namespace {

// The tool's account type letter of an account record; 0 for a type it has none for.
char TypeLetter(LDataRecord& account) {
  switch (account.GetInt("Type", 0)) {
    case 1: return account.GetBool("Cash", false) ? 'C' : 'A';
    case 2: return 'L';
    case 3: return 'E';
    case 4: return 'R';
    case 5: return 'X';
    default: return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && strcmp(argv[2], "--types") == 0)) return 2;
  if (argc == 3) {
    const std::string accounts = std::string(argv[1]) + "/Accounts";
    LDataTableScan scan(accounts.c_str());
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      const char letter = TypeLetter(record);
      if (letter) printf("account %s  ; type: %c\n", record.Key(), letter);
    }
  }
  LLedgerReader reader;
  std::string lastFile, lastReference;
  for (bool more = reader.Open(argv[1], "", ""); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    if (lastFile != reader.FileName() || lastReference != line.reference.c_str()) {
      lastFile = reader.FileName();
      lastReference = line.reference.c_str();
      printf("\n%s %s  ; journal:%s\n", line.date.c_str(), line.reference.c_str(), line.journal.c_str());
    }
    LShortString amount;
    FormatLedgerAmount(line.amount, amount);
    const char* text = amount.c_str();
    if (*text == '+') ++text;
    printf("    %s    %s\n", line.account.c_str(), text);
  }
  return reader.MalformedLineCount() == 0 && reader.SkippedFileCount() == 0 ? 0 : 1;
}
