// Second process for the ledger tests.
//   ledger_poster DATAFOLDER COUNT TAG [DAYS]
//     posts COUNT general-journal transactions dated 2024-03-07 (with DAYS 2, on 2024-03-07 and
//     2024-03-08 in turn), each taking a new reference and moving TAG * (i + 1) cents from 4110 to
//     1110 and TAG cents from 6110 to 2100; exits 0 when every posting succeeded, 1 otherwise
//     (printing the message).
#include <cstdio>
#include <cstdlib>

#include "business/ledger/ledger_files.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const bool twoDays = argc == 5 && atoi(argv[4]) == 2;
  const char* folder = argv[1];
  int count = atoi(argv[2]);
  int64_t tag = atoll(argv[3]);
  for (int i = 0; i < count; ++i) {
    LShortString reference, error;
    if (!NewLedgerReference(folder, LLedgerJournal::kGeneral, reference)) {
      printf("no reference\n");
      return 1;
    }
    LLedgerTransaction txn(twoDays && i % 2 ? "2024-03-08" : "2024-03-07", reference, "General");
    txn.AddLine("1110", "in", tag * (i + 1), "peer", "", "");
    txn.AddLine("4110", "in", -tag * (i + 1), "peer", "", "");
    txn.AddLine("6110", "out", tag, "peer", "", "");
    txn.AddLine("2100", "out", -tag, "peer", "", "");
    if (!PostLedgerTransaction(folder, txn, error)) {
      printf("%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
