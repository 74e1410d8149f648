#pragma once
// Whole ledger transactions by date and reference: reading one back from its day file, comparing
// two, checking one before anything is written, and replacing a posted transaction by another so
// that the books hold the old or the new one, never neither and never both.
//
// A replacement is one store step (foundation/store/record_file.h): the new text of the day file,
// or of both day files when the transaction moves to another day, and the balance moves are kept
// in the step and become visible together at its commit, journalled, so a kill leaves the old or
// the new transaction and the next holder of the business's step lock completes a step that was
// on its way. FinishLedgerReplacements completes a move that an earlier way of replacing left as
// a note in the table LedgerReplacements: when the new lines are on file the old ones go,
// otherwise the old transaction stays. Every operation of this file that writes runs it first.
//
// Concurrency: day files are read under a shared lock and rewritten under an exclusive one, held
// from the read to the commit; a replacement holds the books lock (books_lock.h) shared until its
// step commits. Any thread may call these functions.

#include "business/ledger/ledger_transaction.h"
#include "foundation/text/string.h"

class LProfile;

// The longest reference a transaction is recorded under, in bytes.
inline constexpr size_t kLedgerReferenceMaxBytes = 243;

// Empties transaction, then reads every line of the day file of date whose reference equals
// reference (ASCII case ignored), in file order. True when at least one matched: the header then
// holds the given date (in the stored form), the given reference and the journal of the last
// matching line. False for none, an invalid date or a day file that could not be read.
[[nodiscard]] bool ReadLedgerTransaction(const char* dataFolder, LLedgerTransaction& transaction, const char* date,
                                         const char* reference);
[[nodiscard]] bool ReadLedgerTransaction(const LProfile& profile, LLedgerTransaction& transaction,
                                         const char* date, const char* reference);

// True when both headers are equal (date, reference, journal; exact bytes), both have as many
// lines, and every line of a has its own line of b with equal account, amount, date,
// description, journal, reference, source and reserved text (each line of b matches once). The
// extras (UserName, Tax) are not compared.
[[nodiscard]] bool LedgerTransactionsEqual(const LLedgerTransaction& a, const LLedgerTransaction& b);

// The checks every recorded transaction passes before anything is written: a valid date, a
// reference of 1 to kLedgerReferenceMaxBytes bytes without control bytes, at least one line,
// every line's account an existing account that is neither deleted nor a header, every amount
// within kLedgerMaxAmount, the balance fields a posting moves holding numbers, and the lines
// summing to zero: what passes is refused by a posting only for a lock or a write. False with
// error set to the message for the user.
[[nodiscard]] bool LCheckLedgerTransaction(const char* dataFolder, const LLedgerTransaction& transaction,
                                           LShortString& error);

// Replaces the transaction of oldReference on oldDate by replacement (checked first with
// LCheckLedgerTransaction). When expected is given, the lines found on file must still be equal
// to it (LedgerTransactionsEqual), so a transaction another process changed since it was read is
// not overwritten. The old lines leave the reconciliation files and the balances; the new lines
// join the balances. Refused, changing nothing, with error set, when the old transaction is not
// on file (or no longer as expected), the replacement's reference is already used by another
// transaction of its day, the books lock is not granted in time or a day file cannot be
// rewritten. In a store step open on this thread the replacement joins the step; otherwise it is
// a step of its own.
[[nodiscard]] bool ReplaceLedgerTransaction(const char* dataFolder, const char* oldDate, const char* oldReference,
                                            const LLedgerTransaction& replacement,
                                            const LLedgerTransaction* expected, LShortString& error);

// Completes the moves to another day that a killed replacement left (see above). Returns how
// many it completed or rolled back.
int FinishLedgerReplacements(const char* dataFolder);
