#pragma once
// Generated books for the ledger benchmarks: 500 accounts (100 asset, 100 liability, 50 equity,
// 100 income, 150 expense) and a number of postings over three years (2022-2024), written as day
// files and as a plain-text journal for the independent journal tool; the accounts carry no
// balance (kept aside in AccountsFresh), so a balance rebuild makes them as a user would.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

struct LBenchBooks {
  std::string folder;
  std::string journal;
};

inline constexpr int kBenchAccounts = 500;

inline std::string LBenchAccountNumber(int i) {
  // 100 asset, 100 liability, 50 equity, 100 income and 150 expense accounts.
  int type = i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5;
  return std::to_string(type * 1000 + 100 + i);
}
inline int LBenchAccountType(int i) { return i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5; }

inline void LBenchWriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Writes the day files, the journal, and the account records without balances (kept aside in
// AccountsFresh, so each timed rebuild starts from them). run(argv) runs a command.
template <typename Run>
LBenchBooks LBenchMakeBooks(int64_t postings, Run run) {
  // Each book is a business of its own under the benchmark's MultiBus folder.
  const std::string folder = std::string(LGetSharedFolderCached()) + "/MultiBus/Books" + std::to_string(postings);
  if (mkdir(folder.c_str(), 0700) != 0) abort();
  const char* base = folder.c_str();
  LBenchBooks books{base, folder + "/books.journal"};
  LShortString ledger;
  if (!GetLedgerFolder(base, ledger)) abort();
  std::vector<std::string> days;
  for (int y = 2022; y <= 2024; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= LGetDaysInMonth(y, m); ++d) {
        char text[40];
        snprintf(text, sizeof text, "%.4d-%.2d-%.2d", y, m, d);
        days.push_back(text);
      }
  std::map<std::string, std::string> dayText;
  std::string journal;
  uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  for (int64_t t = 0; t < postings / 2; ++t) {
    const std::string& day = days[static_cast<size_t>(t * static_cast<int64_t>(days.size()) / (postings / 2))];
    int a = static_cast<int>(next() % kBenchAccounts), b = static_cast<int>(next() % kBenchAccounts);
    if (a == b) b = (b + 1) % kBenchAccounts;
    int64_t amount = static_cast<int64_t>(next() % 1000000) + 1;
    LShortString reference;
    LFormatShortText(reference, "GJ%lld", static_cast<long long>(10000 + t));
    LLedgerTransaction txn(day.c_str(), reference, "General");
    txn.AddLine(LBenchAccountNumber(a).c_str(), "debit", amount, "bench", "", "");
    txn.AddLine(LBenchAccountNumber(b).c_str(), "credit", -amount, "bench", "", "");
    LStringLongTemplate<char> text;
    for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text);
    dayText[day] += text.c_str();
    LShortString amountText;
    FormatLedgerAmount(amount, amountText);
    journal += "\n" + day + " " + reference.c_str() + "\n    " + LBenchAccountNumber(a) + "    " + (amountText.c_str() + 1) +
               "\n    " + LBenchAccountNumber(b) + "    -" + (amountText.c_str() + 1) + "\n";
  }
  for (const auto& [day, text] : dayText) LBenchWriteBytes(std::string(ledger.c_str()) + "/" + day + ".csv", text);
  LBenchWriteBytes(books.journal, journal);
  LShortString table;
  if (!LOpenTable(table, base, "Accounts", "ID")) abort();
  for (int i = 0; i < kBenchAccounts; ++i) {
    LDataRecord record;
    record.Bind(table, LBenchAccountNumber(i).c_str());
    record.SetString("Description", ("Account " + LBenchAccountNumber(i)).c_str());
    record.SetInt("Type", LBenchAccountType(i));
    record.SetString("Header", "0");
    if (!record.Commit()) abort();
  }
  run({"/bin/cp", "-a", table.c_str(), folder + "/AccountsFresh"});
  return books;
}


// Rebuilds every account's balances of the books in folder, as a user would: 0 when done.
inline int LBenchRebuildBalances(const char* folder) {
  LProfile profile;
  if (!profile.Open(folder)) return 3;
  LRecalculateAccountsArgs args;
  args.business = &profile;
  LBlockingWaitHandler never;
  return RebuildAccountBalances(never, args) == kAccountJobDone ? 0 : 4;
}

// The books' journal with every account declared with its type first, for the tools' statements
// (bs, is); written beside it as typed.journal, whose path it returns.
inline std::string LBenchTypedJournal(const LBenchBooks& books) {
  const char letters[] = {0, 'A', 'L', 'E', 'R', 'X'};
  std::string typed;
  for (int i = 0; i < kBenchAccounts; ++i)
    typed += "account " + LBenchAccountNumber(i) + "  ; type: " + letters[LBenchAccountType(i)] + "\n";
  FILE* in = fopen(books.journal.c_str(), "rb");
  if (!in) abort();
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) typed.append(buffer, n);
  fclose(in);
  const std::string path = books.folder + "/typed.journal";
  LBenchWriteBytes(path, typed);
  return path;
}
