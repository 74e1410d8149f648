// Second process for the reconciliation tests.
//   account_reconciler BUSINESS ACCOUNTDESCRIPTION STATEMENTDATE
//     loads the account's unreconciled entries up to the date, ticks them all, takes the calculated
//     balance as the statement's and finishes; exits 0 when it was recorded, 3 when it was refused
//     (printing the message), 1 when the account could not be loaded.
#include <cstdio>

#include "business/context/profile.h"
#include "ledger/reconciliation.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 1;
  LReconcileModel model(profile);
  if (!model.Load(argv[2], argv[3], true, true)) return 1;
  model.SetAllLedgerTicks(true);
  model.SetNewStatementBalance(model.CalculatedBalance());
  LReconciliation done;
  const LOperationOutcome outcome = model.Finish(LReconcileFinish::kContinue, done);
  if (!outcome.IsSaved()) {
    printf("%s\n", outcome.message.c_str());
    return 3;
  }
  printf("reconciled %zu\n", done.entries.size());
  return 0;
}
