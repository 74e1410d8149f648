// Second process for the ledger crash tests: posts general-journal transactions of six lines
// (1110, 1200 and 6110 debited, 4110, 4910 and 2100 credited) dated 2024-03-07 and 2024-03-08 in
// turn, printing each reference once its posting succeeded.
//   ledger_crash_poster DATAFOLDER loop
//     posts until it is killed (or 100000 postings).
//   ledger_crash_poster DATAFOLDER stop-at POINT
//     posts three transactions, then kills itself with SIGKILL during the fourth at POINT:
//     "reference" (a reference taken, nothing written), "lines" (the lines appended, no balance
//     moved) or "balances" (the lines appended and the balances of the first two lines moved),
//     the steps in the order PostLedgerTransaction takes them.
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "business/ledger/account_balances.h"
#include "business/ledger/ledger_files.h"

namespace {

void Build(LLedgerTransaction& txn, int i) {
  int64_t a = 100 + i, b = 7 * (i % 13) + 1, c = 3;
  txn.AddLine("1110", "in", a, "peer", "", "");
  txn.AddLine("1200", "in", b, "peer", "", "");
  txn.AddLine("6110", "out", c, "peer", "", "");
  txn.AddLine("4110", "in", -a, "peer", "", "");
  txn.AddLine("4910", "in", -b, "peer", "", "");
  txn.AddLine("2100", "out", -c, "peer", "", "");
}

bool PostOne(const char* folder, int i, const char* stopAt) {
  LShortString reference, error;
  if (!NewLedgerReference(folder, LLedgerJournal::kGeneral, reference)) return false;
  LLedgerTransaction txn(i % 2 ? "2024-03-08" : "2024-03-07", reference, "General");
  Build(txn, i);
  if (stopAt) {
    if (strcmp(stopAt, "reference") == 0) raise(SIGKILL);
    if (!AppendLedgerTransactionLines(folder, txn)) return false;
    if (strcmp(stopAt, "lines") == 0) raise(SIGKILL);
    LLedgerTransaction firstTwo(txn.m_date, txn.m_reference, txn.m_journal);
    firstTwo.AddLine("1110", "in", txn.m_lines.First()->amount, "peer", "", "");
    firstTwo.AddLine("1200", "in", txn.m_lines.First()->next->amount, "peer", "", "");
    if (!ApplyLedgerTransactionToBalances(folder, firstTwo, +1, nullptr)) return false;
    raise(SIGKILL);
  }
  if (!PostLedgerTransaction(folder, txn, error)) {
    printf("failed %s\n", error.c_str());
    return false;
  }
  printf("%s\n", reference.c_str());
  fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* folder = argv[1];
  if (strcmp(argv[2], "loop") == 0) {
    for (int i = 0; i < 100000; ++i)
      if (!PostOne(folder, i, nullptr)) return 1;
    return 0;
  }
  if (strcmp(argv[2], "stop-at") != 0 || argc != 4) return 2;
  for (int i = 0; i < 3; ++i)
    if (!PostOne(folder, i, nullptr)) return 1;
  (void)PostOne(folder, 3, argv[3]);
  return 1;
}
