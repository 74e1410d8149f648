#pragma once
// The independent double-entry tool as the peer of the ledger reports: the business's ledger
// exported as a plain-text journal whose transactions are tagged with their journal, then
// balances and registers asked of the tool.

#include <string>
#include <utility>
#include <vector>

#include "business/ledger/ledger_transaction.h"
#include "foundation/files/csv.h"
#include "tests/support/journal_oracle.h"
#include "tests/support/temp_folder.h"

class LLedgerPeer {
 public:
  // Exports the business's ledger to journalPath, with types declaring every account with its
  // type first. False when the export failed.
  bool Export(const std::string& business, const std::string& journalPath, bool types = false) {
    m_path = journalPath;
    std::string journal;
    std::vector<std::string> argv = {LTestHelperPath("ledger_journal_export"), business};
    if (types) argv.push_back("--types");
    if (LTestRun(argv, &journal) != 0) return false;
    LTestWriteFile(journalPath, journal);
    return true;
  }

  // The tool's total in cents of the postings the query selects (account names, tag:journal=...,
  // date:...); ok is set false when the tool failed.
  int64_t Balance(const std::vector<std::string>& query, bool* ok) {
    std::vector<std::string> argv = {kLJournalTool, "-f", m_path, "bal", "--flat", "-O", "csv"};
    argv.insert(argv.end(), query.begin(), query.end());
    std::string csv;
    *ok = LTestRun(argv, &csv) == 0 && *ok;
    int64_t total = 0;
    ForEachRow(csv, [&](LCsvFieldTokenizer& fields) {
      LShortString account, amount;
      fields.TakeFields(&account, &amount);
      if (account == "total") total = ParseLedgerAmount(amount);
    });
    return total;
  }

  // The tool's register of the query: (date, amount in cents) per posting, in its date order.
  std::vector<std::pair<std::string, int64_t>> Register(const std::vector<std::string>& query, bool* ok) {
    std::vector<std::string> argv = {kLJournalTool, "-f", m_path, "reg", "-O", "csv"};
    argv.insert(argv.end(), query.begin(), query.end());
    std::string csv;
    *ok = LTestRun(argv, &csv) == 0 && *ok;
    std::vector<std::pair<std::string, int64_t>> rows;
    ForEachRow(csv, [&](LCsvFieldTokenizer& fields) {
      LShortString index, date, code, description, account, amount;
      fields.TakeFields(&index, &date, &code, &description, &account, &amount);
      if (index == "txnidx") return;
      rows.emplace_back(date.c_str(), ParseLedgerAmount(amount));
    });
    return rows;
  }

  // Every row of the CSV a command of the tool prints for the journal (the tool, -f and the
  // journal put before args, "-O csv" after), each as its fields; ok is set false when it failed.
  std::vector<std::vector<std::string>> Csv(const char* tool, const std::vector<std::string>& args, bool* ok) {
    std::vector<std::string> argv = {tool, "-f", m_path};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"-O", "csv"});
    std::string csv;
    *ok = LTestRun(argv, &csv) == 0 && *ok;
    std::vector<std::vector<std::string>> rows;
    ForEachRow(csv, [&](LCsvFieldTokenizer& fields) {
      std::vector<std::string> cells;
      for (; !fields.AtEnd(); fields.Next()) cells.emplace_back(fields.Field());
      rows.push_back(cells);
    });
    return rows;
  }
  const std::string& Path() const { return m_path; }

 private:
  template <typename Use>
  static void ForEachRow(const std::string& csv, Use use) {
    size_t start = 0;
    while (start < csv.size()) {
      size_t stop = csv.find('\n', start);
      if (stop == std::string::npos) stop = csv.size();
      std::string row = csv.substr(start, stop - start);
      start = stop + 1;
      if (row.empty()) continue;
      LCsvFieldTokenizer fields(row.c_str());
      use(fields);
    }
  }
  std::string m_path;
};
