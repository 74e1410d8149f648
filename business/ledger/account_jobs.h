#pragma once
// Jobs over the whole books that run as cancellable progress tasks: rebuilding every account's
// balances from the ledger and changing an account's number throughout the ledger files and its
// reconciliation file; the task classes that carry them, and the results that every such job of the
// books answers (the bill and supplier jobs of business/documents answer them too).
//
// The jobs run on the caller's thread (the main thread inside a modal progress task, or any thread
// with a plain wait handler). The background service may post meanwhile: the rebuild and the
// renumbering hold the books lock exclusively, so postings wait for them (or fail cleanly at
// their time-out) instead of falling into the middle; the file locks of the record store and of
// the ledger files keep each file consistent.

#include <cstdint>

#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"

class LProfile;

// Results of the jobs, in the progress tasks' convention.
enum LAccountJobResult : int32_t {
  kAccountJobDone = 0,       // the whole job was done
  kAccountJobCancelled = 1,  // stopped by the user before anything was changed
  kAccountJobFailed = 2,     // not done, or not done in full; the reason went to ReportError and the log
};

struct LRecalculateAccountsArgs {
  const LProfile* business = nullptr;
};

// Rebuilds TotalBalance, every Balance%d and BalanceFirst of every account from the ledger.
// Holds the books lock exclusively for the whole job, so no posting or removal runs meanwhile
// (fails, changing nothing, when it is not granted in time). Computes first, writes after: every
// ledger line is read into a working map (asking Idle before each line) while nothing is changed,
// so a cancel or a failure before the writing leaves every balance as it was. Then every account's
// new record (TotalBalance = OpeningBalance plus its lines, its month fields replaced by the sums
// of its lines per month, BalanceFirst the first of them) is written to a temporary file, and
// only when all of them are on disk are the accounts replaced, each under its lock; an account
// whose OpeningBalance is not a number fails the job before anything is replaced. The writing is
// not cancelled halfway; an account already right is not written at all. Lines of every date are
// counted, those dated after today included, exactly as posting counted them. Lines without an
// account or whose account has no record are passed over. Fails, writing nothing, when a day file
// could not be read, a sum overflows or a line of an existing account has no usable date; lines
// that are malformed are counted and reported as a warning.
int32_t RebuildAccountBalances(LWaitHandler& waiter, const LRecalculateAccountsArgs& args);

struct LChangeAccountNumberArgs {
  LShortString oldNumber;
  LShortString newNumber;
  const LProfile* business = nullptr;
  // Filled by the job: every file it could not lock, rewrite or move, by path.
  LStringList failedFiles;
};

// Holds the books lock exclusively for the whole job (fails, changing nothing, when it is not
// granted in time), then replaces the account oldNumber by newNumber in the account field of every line of every day
// file (other lines keep their text; a file without such a line is left untouched), each file
// rewritten atomically under its exclusive lock, and moves the reconciliation file of the old
// number to the new number. kAccountJobDone only when all of that was done; kAccountJobFailed
// when the numbers are unusable (nothing changed) or when a day file could not be locked or
// rewritten, or the reconciliation file could not be locked or moved (also because the new
// number has one already, which is then left alone with the old one kept): the job still does
// every other file, and each file not done is logged and listed in args.failedFiles.
// kAccountJobCancelled when the waiter had cancelled before the job began.
int32_t ChangeLedgerAccountNumber(LWaitHandler& waiter, LChangeAccountNumberArgs& args);

// The progress tasks. Each keeps a pointer to its argument (not owned, outliving the task); Work
// runs the job with the task as wait handler, stores the job's result in `result` and answers true.
class LRecalculateAccountsTask : public LProgressTask {
 public:
  explicit LRecalculateAccountsTask(const LRecalculateAccountsArgs* args);
  bool Work() override;

 private:
  const LRecalculateAccountsArgs* m_args;
};

class LChangeAccountNumberTask : public LProgressTask {
 public:
  explicit LChangeAccountNumberTask(LChangeAccountNumberArgs* args);
  bool Work() override;

 private:
  LChangeAccountNumberArgs* m_args;
};

