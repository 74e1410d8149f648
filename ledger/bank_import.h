#pragma once
// Bank statements into the general ledger without a window: the import window's rows (one per
// statement line, ticked), their posting as balanced transactions, and the XML transactions file
// of the "--importtransaction" command read into presets for the cash transaction operation.
//
// Every posted line is one transaction in the journal "Payments" or "Receipts": the cash account
// against the row's allocation account (by default the allocation account used last), never one
// unbalanced line. The rows are checked whole before anything is posted; then they post in store
// steps of kBankImportRowsPerStep. Each posted line is recorded in the account's file of recorded
// statement lines (statement_lines.h), keyed by a digest of the line's identity (the bank's FITID
// with the statement's bank account, or for a line without one its date, amount, description and
// its ordinal among equal lines of the file), appended in the line's store step, which holds the business's step
// lock from the look-up of the lines recorded before to its commit. So a line already imported
// into that account, by this process or another, earlier or at the same moment, is skipped and
// named, and a retry or an overlapping statement never posts a line twice. The FITID also rides in
// the cash line's extras.
//
// Thread safety: a business belongs to its thread; the files are shared with other processes
// through the store's locks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/cash_transactions.h"
#include "foundation/text/string.h"
#include "ledger/statement_lines.h"

struct LBankStatement;
class LProfile;

// A step's commit costs about one sync of each day file it appends to, whatever the lines in it, so
// a statement of up to this many lines is one step; the step holds the business's step lock from
// its first look-up to its commit (a few hundred milliseconds for a full step).
inline constexpr size_t kBankImportRowsPerStep = 10000;
// For tests that cover an import of several steps with a few rows: the rows of each step in this
// process (0 puts back kBankImportRowsPerStep).
void LSetBankImportRowsPerStep(size_t rows);

// One row of the import window's list.
struct LStatementImportRow {
  bool ticked = true;
  LShortString date;         // YYYY-MM-DD
  LShortString id;           // FITID; empty from a CSV statement
  LLongString description;   // the "Journal Memo"
  int64_t amount = 0;        // deposits positive, payments negative
  LShortString allocation;   // account number of the other side; empty: LDefaultImportAllocation
  LShortString statementAccount;  // the statement's bank account (LStatementAccountOf)
  LShortString ledgerRef;    // "Ledger's Ref": the entry on the books the line matches (LMarkRowsOnTheBooks)
};

// A statement line recorded one at a time (from the reconciliation page): what identifies it and
// what its record holds.
struct LStatementLineIdentity {
  const char* key = "";       // LStatementLineKey
  const char* olderKey = "";  // LOlderStatementLineKey
  const char* account = "";
  const char* date = "";
  const char* id = "";
  const char* description = "";
  int64_t amount = 0;
};
enum class LStatementLinePosting {
  kPosted,    // the line's record and its posting are on file together
  kRecorded,  // the line was recorded before (by a page or an import): nothing was posted
  kRefused,   // post refused (and told its caller why): nothing was posted
  kFailed,    // the store could not take the change: nothing was posted
};
// Posts a statement line once: in one store step, which holds the business's step lock from the
// look-up of the account's recorded lines to its commit, post() records the transaction, naming
// the reference it posted, and the line's record with that reference is appended. So the record
// and the posting are one outcome: a refusal, a failed write, a kill or a power loss leaves
// neither, and of two processes that post one line at once the second finds it recorded and
// writes nothing. post runs inside the step; it may open steps of its own.
LStatementLinePosting LPostStatementLineOnce(const LProfile& profile, const LStatementLineIdentity& line,
                                             const std::function<bool(LShortString& reference)>& post);

// The rows of a statement in its list order, all ticked.
void LStatementImportRows(const LBankStatement& statement, std::vector<LStatementImportRow>& rows);

// Matches the rows with the ledger entries of the cash account of accountDescription as the
// reconciliation matches a statement (the same amount within a day, an entry matched once, none
// reconciled before): a row with a partner is on the books already and is unticked, with the
// partner's reference in ledgerRef; the others are ticked with ledgerRef empty. Rows are left
// as they are when the account cannot be loaded.
void LMarkRowsOnTheBooks(LProfile& profile, const char* accountDescription, std::vector<LStatementImportRow>& rows);

// The allocation account a new row posts against: the one the last import used (Misc Options
// BankImportAllocation) while it exists, else the default expense account for a payment and the
// default income account for a receipt.
void LDefaultImportAllocation(const LProfile& profile, bool payment, LShortString& account);
// Sets every row without an allocation to that default, read once for payments and once for
// receipts.
void LFillDefaultImportAllocations(const LProfile& profile, std::vector<LStatementImportRow>& rows);

// The number of the cash account with this Description (Cash set, Deleted not set; the first in
// table-scan order). False when there is none.
[[nodiscard]] bool LFindCashAccount(const LProfile& profile, const char* description, LShortString& number);
// The Descriptions of the cash accounts by number (LCashAccountDescriptions).
void LListCashAccounts(const LProfile& profile, std::vector<std::string>& descriptions);

struct LStatementImportResult {
  std::vector<std::string> posted;   // the references posted, in row order
  std::vector<std::string> skipped;  // "date description amount" of the rows already imported
};

// Posts the ticked rows to the cash account of accountDescription, as the import window's Import
// does. Refused, posting nothing, when no account is chosen ("Please select an account."), a row's
// date is refused by the date checks (a date over a year ago asks kRecordOldDate), an amount is
// zero ("Invalid amount in one or more entries."), a description is empty ("Invalid description in
// one or more entries.") or a row's transaction would be refused by the ledger (its allocation
// account unknown, deleted or a header). Failed when a store step could not be made durable: the
// steps before it stay posted and result says which.
LOperationOutcome ImportStatementRows(LProfile& profile, const char* accountDescription,
                                      const std::vector<LStatementImportRow>& rows, const char* userName,
                                      const LAnswers& answers, LStatementImportResult& result);

// Posts every line of the OFX file at path (ReadOfxStatementLines) to the cash account of
// accountDescription against the default allocations, as ImportStatementRows posts the rows of
// the file's statement all ticked, with the same checks, steps and record of the lines; but the
// file is read twice, once for the checks and once for the posting, and no more than a step's
// rows are held, so a long statement costs no more memory than a short one. Refused, posting
// nothing, when the file cannot be read as a statement ("The bank statement cannot be read: " and
// the reader's message). Failed, with the steps before posted, when a line read for posting
// differs from the one checked ("The bank statement changed while it was imported.").
LOperationOutcome ImportOfxStatementFile(LProfile& profile, const char* accountDescription, const char* path,
                                         const char* userName, const LAnswers& answers,
                                         LStatementImportResult& result);

// Reads the XML transactions file at path into presets of the cash transaction operation, one per
// "transaction" element, in order: payment unless type is 1, the date (today when missing), the
// reference, the account name, the memo and the amount formatted in the business's money format.
// The whole file is checked first: false, with no presets, and error set to "You tried to import
// transactions, but there are errors in the file:\n\r" and the cause ("wrong 'date' value",
// "'amount' should be numeric", the XML reader's message, or nothing for a file without a
// "transactions" element). Amounts are read as decimal text, never through a double.
[[nodiscard]] bool ReadTransactionsXmlFile(const LProfile& profile, const char* path, const char* today,
                                           std::vector<LCashTransactionValues>& presets, LLongString& error);
