// Second program for the ledger tests: writes the ledger of a business as a plain-text journal
// that an independent double-entry tool can read.
//   ledger_journal_export DATAFOLDER
//     prints one journal entry per transaction (the lines of one reference in one day file, in
//     file order): "DATE REFERENCE  ; journal:NAME" (the tag names the transaction's journal, so
//     the tool can select by it with tag:journal=NAME), then one indented posting per line,
//     account number and amount with two decimals. Exits 1 when a line is malformed or a day file could not be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "business/ledger/ledger_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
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
