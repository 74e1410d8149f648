#pragma once
// The independent double-entry tool as an oracle: the business's ledger exported as a plain-text
// journal (by the ledger_journal_export helper) and read back by the tool, balance per account.

#include <map>
#include <string>
#include <vector>

#include "business/ledger/ledger_transaction.h"
#include "foundation/files/csv.h"
#include "tests/support/temp_folder.h"

inline const char kLJournalTool[] = "/usr/bin/hledger";

// Fills out with every account's balance in cents over [begin, end) when they are given; the
// journal is written to journalPath. False when the export or the tool failed.
inline bool LTestJournalBalances(const std::string& business, const std::string& journalPath,
                                 std::map<std::string, int64_t>& out, const char* begin = nullptr,
                                 const char* end = nullptr) {
  std::string journal, csv;
  if (LTestRun({LTestHelperPath("ledger_journal_export"), business}, &journal) != 0) return false;
  LTestWriteFile(journalPath, journal);
  std::vector<std::string> argv = {kLJournalTool, "-f", journalPath, "bal", "--flat", "-O", "csv"};
  if (begin) argv.insert(argv.end(), {"-b", begin});
  if (end) argv.insert(argv.end(), {"-e", end});
  if (LTestRun(argv, &csv) != 0) return false;
  out.clear();
  size_t start = 0;
  while (start < csv.size()) {
    size_t stop = csv.find('\n', start);
    if (stop == std::string::npos) stop = csv.size();
    const std::string row = csv.substr(start, stop - start);
    start = stop + 1;
    LCsvFieldTokenizer fields(row.c_str());
    LShortString account, amount;
    fields.TakeFields(&account, &amount);
    if (account.IsEmpty() || account == "account" || account == "total") continue;
    out[account.c_str()] = ParseLedgerAmount(amount);
  }
  return true;
}
