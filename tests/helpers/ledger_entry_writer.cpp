// A second process for the journal entry and cash transaction tests.
//
//   ledger_entry_writer record BUSINESS COUNT
//     waits for the file BUSINESS/go, then COUNT times records a General journal entry under
//     GJ[AUTO] (Rent debited, Bank credited) and a cash payment by cheque under PMT[AUTO], the
//     cheque numbered from RefNumberCheck; a number another process took meanwhile is tried again
//     with the next one. Exit 0 when everything was recorded, 1 when something was not.
//   ledger_entry_writer record BUSINESS COUNT SUPPLIER
//     the same, and each time a bill of SUPPLIER besides, numbered by the bill operation, over two
//     Rent rows (12.00 at the default rate, 3.00 untaxed) and owed on "Accounts Payable".
//   ledger_entry_writer replace BUSINESS DATE REFERENCE NEWDATE AMOUNT [KILLAT]
//     records the stored entry REFERENCE of DATE again on NEWDATE with Rent debited and Bank
//     credited AMOUNT cents. With KILLAT it kills itself with SIGKILL at its KILLAT-th rename or
//     link of any file (record files and ledger day files alike). Exit 0 when it was recorded.
// Exit 2 on bad arguments.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/purchase_entry.h"
#include "business/ledger/journal_entries.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/format.h"

namespace {

long g_killAt = 0;
long g_calls = 0;

void Count() {
  if (g_killAt > 0 && ++g_calls == g_killAt) raise(SIGKILL);
}

}  // namespace

// Every rename and link of the process passes here, whichever library makes it.
extern "C" int rename(const char* from, const char* to) {
  Count();
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  Count();
  return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}
extern "C" int link(const char* from, const char* to) {
  Count();
  return static_cast<int>(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

LAnswers Yes() {
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  answers.Set(LQuestion::kRecordReconciled, true);
  return answers;
}

int64_t NextCheque(const char* business) {
  LDataRecord options;
  const std::string misc = std::string(business) + "/Misc";
  return options.Load(misc.c_str(), "Options") ? options.GetInt64("RefNumberCheck", 1) : 1;
}

// A bill of supplier over two Rent rows, its amount what the rows and their taxes come to.
int RecordBillOf(LProfile& profile, const char* supplier, const char* date, int i) {
  LBillEntryValues bill;
  bill.supplier = supplier;
  bill.date = date;
  bill.dueDate = date;
  bill.payableAccount = "Accounts Payable";
  bill.amount = "0.00";
  bill.memo.AssignText("Stationery");
  bill.userName = "peer";
  bill.lines.resize(2);
  bill.lines[0].account = "6110";
  bill.lines[0].amount = "12.00";
  bill.lines[0].taxName = "Default";
  bill.lines[1].account = "6110";
  bill.lines[1].amount = "3.00";
  bill.lines[1].taxName = "None";
  LBillAllocation allocation;
  if (!CalculateBillAllocation(profile, bill, allocation)) return 1;
  profile.FormatAmount(allocation.allocated, bill.amount);
  const LOperationOutcome outcome = RecordBill(profile, bill, Yes());
  if (outcome.IsSaved()) return 0;
  fprintf(stderr, "bill %d: %s\n", i + 1, outcome.message.c_str());
  return 1;
}

int Record(LProfile& profile, const char* business, int count, const char* supplier) {
  const std::string go = std::string(business) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  LShortString today;
  LFormatDate(time(nullptr), today);
  for (int i = 0; i < count; ++i) {
    LJournalEntryValues entry;
    entry.date = today;
    entry.journal = "General";
    entry.reference = "GJ[AUTO]";
    entry.memo.AssignText("Rent");
    entry.lines = {{"6110", 100 + i}, {"1110", -100 - i}};
    entry.userName = "peer";
    LJournalEntryResult recorded;
    const LOperationOutcome outcome = RecordJournalEntry(profile, entry, Yes(), recorded);
    if (!outcome.IsSaved()) {
      fprintf(stderr, "entry %d: %s\n", i + 1, outcome.message.c_str());
      return 1;
    }
    LCashTransactionValues payment;
    payment.date = today;
    payment.account = "Bank";
    payment.method = "Check";
    payment.amount = "12.00";
    payment.reference = "PMT[AUTO]";
    payment.payee = "Lumber Yard";
    payment.memo.AssignText("Shelving");
    payment.rows = {{"6110", 1200, "None"}};
    payment.userName = "peer";
    bool saved = false;
    int64_t tried = 0;
    for (int attempt = 0; attempt < 200 && !saved; ++attempt) {
      int64_t number = NextCheque(business);
      if (number <= tried) number = tried + 1;
      tried = number;
      LFormatShortText(payment.chequeNumber, "%lld", static_cast<long long>(number));
      LCashTransactionResult result;
      const LOperationOutcome paid = RecordCashTransaction(profile, payment, Yes(), result);
      saved = paid.IsSaved();
      if (!saved && paid.control != kCashChequeControl && paid.kind != LOutcomeKind::kFailed) {
        fprintf(stderr, "payment %d: %s\n", i + 1, paid.message.c_str());
        return 1;
      }
    }
    if (!saved) return 1;
    if (supplier && RecordBillOf(profile, supplier, today.c_str(), i) != 0) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  LProfile profile;
  if (!profile.Open(argv[2])) return 2;
  if (strcmp(argv[1], "record") == 0 && (argc == 4 || argc == 5))
    return Record(profile, argv[2], atoi(argv[3]), argc == 5 ? argv[4] : nullptr);
  if (strcmp(argv[1], "replace") != 0 || (argc != 7 && argc != 8)) return 2;
  LJournalEntryValues entry;
  if (!LoadJournalEntry(profile, argv[3], argv[4], entry)) return 1;
  entry.date = argv[5];
  const int64_t amount = atoll(argv[6]);
  entry.lines = {{"6110", amount}, {"1110", -amount}};
  entry.userName = "peer";
  if (argc == 8) g_killAt = atol(argv[7]);
  LJournalEntryResult result;
  const LOperationOutcome outcome = RecordJournalEntry(profile, entry, Yes(), result);
  if (!outcome.IsSaved()) fprintf(stderr, "%s\n", outcome.message.c_str());
  return outcome.IsSaved() ? 0 : 1;
}
