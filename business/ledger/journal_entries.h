#pragma once
// Recording a manual journal entry without a window: the journal entry dialog's values as plain
// data, its checks in their order with their texts, the numbering of "[AUTO]" references from the
// journal's counter, and the recording of a new entry or the replacement of a stored one.
//
// Outcomes name the dialog's controls: 106 date, 108 journal, 110 reference, 112 memo, 114 the
// grid, 116 the out-of-balance line. Questions: kRecordReconciled (a line's cash account has the
// reference reconciled) and kRecordOldDate (a date more than a year ago).
//
// What the operation refuses itself, whatever its caller checked: lines that do not sum to zero,
// unknown, deleted or header accounts, amounts beyond the ledger's limit, references with control
// bytes, a typed reference already recorded on the entry's date (appending would merge two
// transactions), and changing the reference or the date of a transaction a document posted (the
// document finds its transaction by both).
//
// Concurrency: a new entry's counter, lines and balances are written in one store step; a
// replacement is one rewrite of the ledger (ledger_entries.h) and is refused when another
// process changed the stored transaction since it was read. Reentrant; a business belongs to its
// thread.

#include <cstdint>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;
class LLedgerTransaction;

inline constexpr int32_t kJournalDateControl = 106;
inline constexpr int32_t kJournalJournalControl = 108;
inline constexpr int32_t kJournalReferenceControl = 110;
inline constexpr int32_t kJournalMemoControl = 112;
inline constexpr int32_t kJournalGridControl = 114;
inline constexpr int32_t kJournalBalanceControl = 116;

// One grid row: the account number and the signed amount in minor units (DR positive).
struct LJournalEntryLine {
  LShortString account;
  int64_t amount = 0;
};

struct LJournalEntryValues {
  LShortString storedReference;  // the entry being edited (empty for a new entry)
  LShortString storedDate;       // and the date it was opened under
  LShortString date;             // YYYY-MM-DD
  LShortString journal;          // "Payments", "Receipts", "Sales", "Purchases" or "General"
  LShortString reference;        // as typed; from the first '[' on replaced by the journal's number
  LLongString memo;              // the description of every line
  std::vector<LJournalEntryLine> lines;
  LShortString userName;         // the person recording (the web user on the web)
  // For an entry that posts a bank statement line: the line's key, kept in the extras of the
  // first line (the cash account's) as kLedgerStatementLineExtra. Empty for every other entry.
  LShortString statementLine;
  // The stored lines as the entry was opened (LoadJournalEntry): when the transaction on file no
  // longer has them, another process changed it meanwhile and the edit is refused.
  std::vector<LJournalEntryLine> opened;
};

// The fields of the journal entry form, each with the dialog's control and the page's field that
// show it; the grid's lines are one field.
const std::vector<LFormField<LJournalEntryValues>>& JournalEntryFormFields();
// The table's layout against LJournalEntryValues: the form does not show the entry it edits, the
// user, the statement line it posts and the lines it opened with.
LFormTableLayout JournalEntryFormLayout();

struct LJournalEntryResult {
  LShortString reference;  // the reference recorded under
  bool written = false;    // false when an unchanged stored entry was left as it was
};

// The Record of the journal entry dialog. On kSaved the entry is in the ledger under
// result.reference and LastAccountJournalApplied names the last line's account.
LOperationOutcome RecordJournalEntry(LProfile& profile, const LJournalEntryValues& values, const LAnswers& answers,
                                     LJournalEntryResult& result);

// Fills values from the stored transaction of reference on date, as the dialog opens it: the
// journal, the lines in order and the memo (the first non-empty line description). False when no
// such transaction is on file.
[[nodiscard]] bool LoadJournalEntry(const LProfile& profile, const char* date, const char* reference,
                                    LJournalEntryValues& values);

// Shown (title "Quillmere", one OK button) before JournalEntryDefaults when the journal of an
// entry being edited is changed: the entry then gets the new journal's automatic reference.
inline constexpr const char* kJournalChangeWarning =
    "You are changing the journal for the existing transaction. You should check that amount signs are correct.";

// The prefix of a new entry's reference in journal: "%s[AUTO]" of the journal's prefix ("GJ[AUTO]"),
// and the memo a new entry starts with ("Journal Entry" ...). False for an unknown journal.
[[nodiscard]] bool JournalEntryDefaults(const LProfile& profile, const char* journal, LShortString& reference,
                                        LShortString& memo);

// The text a reference of journal is recorded under: everything from the first '[' on replaced by
// the journal's next number (the counter then raised), cut to kLedgerReferenceMaxBytes first. A
// reference without '[' is returned as typed and no counter moves. False when the counter could
// not be stored.
[[nodiscard]] bool ExpandLedgerReference(const LProfile& profile, const char* journal, const char* typed,
                                         LShortString& out);
