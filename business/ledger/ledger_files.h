#pragma once
// The ledger of a business: one comma-separated day file per calendar day in the folder "Ledger"
// of the business's data folder, named by the date in the stored form (2024-03-07.csv). Posting
// appends a transaction's lines to its day file and then moves the account balances; removal
// takes every line of a reference out of a day file, out of the reconciliation files and off the
// balances again. Also here: the journal names and the reference counters of each kind of posting.
//
// Every function takes the business's data folder (LProfile::DataFolder(), or a folder the
// program itself resolved); it is never outside input. Dates and account numbers may come from
// outside: a day-file name is made only from a date that was checked and re-formatted, so no text
// can name a file outside the ledger folder.
//
// Concurrency: the desktop application and the background service share the files. An append
// is one write under the day file's exclusive lock; a removal rewrites the file under that lock
// through a temporary file renamed over it. Balances change afterwards, each account record under
// its own exclusive lock, so two processes posting at once lose nothing. Posting and removal hold
// the books lock (books_lock.h) shared throughout, so the whole-books jobs never see a
// transaction half applied. Every change of a day file counts a change of the ledger folder
// (LNoteFileChange), which figures kept over the ledger watch. Any thread may call these
// functions; nothing is cached in memory.

#include <cstdint>
#include <vector>

#include "business/ledger/ledger_transaction.h"
#include "foundation/text/string.h"

class LProfile;

// Lock waits of the ledger files.
inline constexpr int kLedgerWriteTimeoutMs = 10000;
inline constexpr int kLedgerReadTimeoutMs = 5000;

// Largest amount a line may carry: the reader caps the units at 99,999,999,999, so a larger
// amount would not read back as written.
inline constexpr int64_t kLedgerMaxAmount = 9999999999999LL;

// Reads a date typed or stored as year-month-day (digits and two "-" only, 1970-2999, a real
// day of the month) and writes it in the stored form "%.4d-%.2d-%.2d". False, out empty, for
// anything else, including an empty text.
[[nodiscard]] bool LCanonicalLedgerDate(const char* text, LShortString& out, int* year = nullptr,
                                        int* month = nullptr, int* day = nullptr);

// The ledger folder of a business (created, 0700, when missing). False when it cannot be made
// or the path does not fit.
[[nodiscard]] bool GetLedgerFolder(const char* dataFolder, LShortString& path);
// The day file of a date: the ledger folder, the canonical date and ".csv". False (path empty)
// for an empty or invalid date or when the folder cannot be made.
[[nodiscard]] bool GetLedgerDayFilePath(const char* dataFolder, LShortString& path, const char* date);

// True when the open store step of this thread holds the books of dataFolder for posting until
// it commits, taking them for it if need be (at once or not at all: call it while a lock of this
// thread holds them shared). False when no step is open or they were not granted.
[[nodiscard]] bool HoldBooksForStoreStep(const char* dataFolder);

// Appends every line of the transaction to the day file of its date in one checked write under
// the file's exclusive lock (10000 ms), synced; on failure the file is left as it was. True only
// when every line is in the file.
[[nodiscard]] bool AppendLedgerTransactionLines(const char* dataFolder, const LLedgerTransaction& transaction);

// Posts the transaction: checks it, appends its lines (dated in the stored form), then adds them
// to the balances, holding the books lock shared from the append to the last balance move. A
// transaction without lines posts nothing and succeeds. Refused, with nothing written and error
// set to a message for the user, when the date is not a valid date, a line has no account (the
// message names the line, so a missing default account is found), an amount is beyond
// kLedgerMaxAmount, the lines do not sum to zero, the books lock is not granted in time (a
// balance rebuild or an account number change runs), a line's account has no record in Accounts
// (the message names the account) or holds a balance field that is not a number. False
// with a message when the day file could not be locked or written. When the balance update of an
// account record fails after the lines were written the result is false with a message naming
// the account; the day file then holds the lines and a balance rebuild puts the balances right.
// The caller keeps the lines and frees them.
[[nodiscard]] bool PostLedgerTransaction(const char* dataFolder, const LLedgerTransaction& transaction,
                                         LShortString& error);
[[nodiscard]] bool PostLedgerTransaction(const LProfile& profile, const LLedgerTransaction& transaction,
                                         LShortString& error);
// Posts the transactions in the open store step of this thread, as PostLedgerTransaction would
// post each in it, with the work shared: every check comes first (refused as there, with error
// naming the transaction), each account's record is read once, the lines of one day go in one
// append, and each account's balances move once by the sums of its months. The step holds the
// books for posting until its commit. False, with error set, when no step is open or a check or
// write failed: what was kept must then be dropped with the step (so a failure posts nothing).
[[nodiscard]] bool PostLedgerTransactionsInStep(const char* dataFolder,
                                                const std::vector<const LLedgerTransaction*>& transactions,
                                                LShortString& error);
// Posts as PostLedgerTransaction, only a reference that no line of its date has yet (ASCII case
// ignored), checked and posted in the open store step of this thread (one of its own, committed
// before the return, when none is open) under the business's step lock, which the step holds to
// its commit; so another process that posts the same reference this way meanwhile waits and then
// finds it. A reference already there: false, nothing written, *taken (may be null) set and error
// naming it.
[[nodiscard]] bool PostNewLedgerTransaction(const LProfile& profile, const LLedgerTransaction& transaction,
                                            LShortString& error, bool* taken = nullptr);

// Moves every line whose reference equals reference (ASCII case ignored) out of the day file of
// date into transaction, rewriting the file atomically with the other lines in their order. True
// when lines were taken (the transaction then has the given date and reference and the journal
// of the last taken line); false when none matched, the file could not be locked or the rewrite
// failed, and the file is then as it was. In an open store step the rewrite is part of the step
// (see RewriteLedgerFileLines), which then holds the books for posting until its commit. Takes no
// books lock otherwise: a caller that moves the balances of what it took holds one
// (LBooksLock::kPosting) around both.
[[nodiscard]] bool TakeLedgerTransactionFromDayFile(const char* dataFolder, LLedgerTransaction& transaction,
                                                    const char* date, const char* reference);

// Removes the transaction of reference from the day file of date, with its reconciliation lines
// and its effect on the balances, holding the books lock shared throughout. True when lines were
// removed; false, changing nothing, when none matched or the books lock was not granted in time
// (logged). Only the given day is searched.
bool UnpostLedgerTransaction(const char* dataFolder, const char* date, const char* reference);
bool UnpostLedgerTransaction(const LProfile& profile, const char* date, const char* reference);

// The posting kinds, their journal names and reference counters.
enum class LLedgerJournal { kSales, kReceipts, kPurchases, kPayments, kGeneral };
// "Sales", "Receipts", "Purchases", "Payments" or "General".
const char* LedgerJournalName(LLedgerJournal journal);
// The journal of one of those names (exact bytes); false for any other text.
[[nodiscard]] bool LedgerJournalFromName(const char* name, LLedgerJournal* journal);
// The journal's reference prefix of the Options record (RefPrefixSales ..., with its default).
void ReadLedgerJournalPrefix(const char* dataFolder, LLedgerJournal journal, LShortString& prefix);
// Takes the journal's next reference number: the counter (RefNumberSales ..., default 10000) is
// raised by one under the Options record's exclusive lock, and on disk before anything of an open
// store step that carries the number. False when the counter could not be stored.
[[nodiscard]] bool TakeLedgerReferenceNumber(const char* dataFolder, LLedgerJournal journal, int64_t* number);
// Takes the next reference of a kind: the Options prefix (RefPrefixSales ...) followed by the
// counter (RefNumberSales ..., default 10000), which is raised by one under the Options record's
// exclusive lock, so two processes never get the same reference. False (reference empty) when the
// counter could not be stored.
[[nodiscard]] bool NewLedgerReference(const char* dataFolder, LLedgerJournal journal, LShortString& reference);
// Takes count references of a kind at once, in the order count calls of NewLedgerReference would
// hand them out: the counter is raised by count in one locked change. False (references empty)
// when the counter could not be stored.
[[nodiscard]] bool NewLedgerReferences(const char* dataFolder, LLedgerJournal journal, size_t count,
                                       std::vector<LShortString>& references);
