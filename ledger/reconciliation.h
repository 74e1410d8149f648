#pragma once
// Bank reconciliation without a window: the reconciliation window's two lists as plain rows, its
// totals, finishing or postponing, the one rollback, the transactions added while reconciling, and
// the matching of a loaded bank statement against the ledger entries.
//
// The ledger side lists every line of the account dated up to the statement date that the
// account's reconciliation file does not name; the calculated balance is the account's
// OpeningBalance plus the file's amounts dated up to the statement date plus the ticked rows.
//
// Finishing writes the ".bak" copy, the appended rows and the account's reconciliation dates in
// one store step, under the business's step lock, after checking that neither the file nor the
// account's dates changed since the rows were loaded: of two people (or processes) reconciling
// one account the first wins and the second is told, with nothing written. A rollback puts the
// ".bak" back and the dates with it, in one store step, and then removes the ".bak".
//
// Statement matching: each statement line takes the first unticked ledger row of the same amount
// dated at most a day and 23:59:59 from it. Remembered fee postings (the folder SavedMatchedTxn,
// 0700, one file per account and description, both escaped as record keys are) are offered for
// unmatched lines and posted only when the user confirms, once per statement line.
//
// Thread safety: a model belongs to the thread that made it, with its business.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/documents/cash_transactions.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/text/string.h"

struct LStatementLineIdentity;

struct LBankStatement;
struct LLedgerLine;
class LLedgerTransaction;
class LProfile;

// Row text colours.
enum class LReconcileColour { kBlack, kGreen, kGrey, kBlue, kRed };

// A row of the ledger list (113).
struct LReconcileLedgerRow {
  bool ticked = false;
  LShortString date;          // YYYY-MM-DD
  LShortString reference;     // "Transaction"
  LShortString description;   // "Journal Memo"
  int64_t amount = 0;         // "Deposits" minus "Payments"
  LShortString bankMemo;      // "Bank's Memo": the linked statement line's description
  LReconcileColour colour = LReconcileColour::kBlack;
};

// A row of the statement list (118).
struct LReconcileStatementRow {
  bool ticked = false;
  LShortString date;
  LShortString description;   // "Journal Memo", the row's key
  int64_t amount = 0;
  LShortString ledgerRef;     // "Ledger's Ref": the linked ledger row's reference
  LReconcileColour colour = LReconcileColour::kBlack;
  bool remembered = false;    // a remembered fee posting is offered for it
  bool recorded = false;      // a transaction was recorded for it (by hand or from a remembered fee)
  LShortString id;            // the bank's FITID; empty from a CSV statement
  LShortString lineKey;       // its key among the recorded lines (LStatementLineKey), which a recording claims
  LShortString olderKey;      // the key books written before gave it (LOlderStatementLineKey)
};

enum class LReconcileFinish { kAsk, kPostpone, kContinue };

// The fee keywords: a description holds one when its upper-cased text does.
bool LIsFeeDescription(const char* description);

class LReconcileModel {
 public:
  explicit LReconcileModel(LProfile& profile) : m_business(profile) {}

  // RefreshReconcileLedgerList: loads the cash account of description as of statementDate
  // (YYYY-MM-DD); unless force, nothing changes when it is the account already loaded. clearing
  // the statement empties the statement list. False, with nothing loaded, when there is no such
  // cash account, the date is invalid or the ledger or the reconciliation file cannot be read.
  [[nodiscard]] bool Load(const char* description, const char* statementDate, bool force, bool clearStatement);

  bool IsLoaded() const { return !m_account.IsEmpty(); }
  // A digest of what the rows were loaded from: the account's reconciliation file and its
  // reconciliation dates. A page carries it to its submission, which loads the rows again and
  // refuses when the digest differs (the account was reconciled or rolled back meanwhile).
  std::string LoadedState() const;
  const char* Account() const { return m_account.c_str(); }
  // What identifies the line of the statement row at index to the table of recorded lines.
  LStatementLineIdentity LineIdentity(size_t index) const;
  const char* AccountDescription() const { return m_description.c_str(); }
  const char* StatementDate() const { return m_statementDate.c_str(); }
  const char* LastReconciledDate() const { return m_lastReconciled.c_str(); }
  int64_t ReconciledBase() const { return m_reconciledBase; }
  int64_t LedgerBalance() const { return m_ledgerBalance; }

  // New Statement Balance (control 103); Load sets it to the ledger balance.
  void SetNewStatementBalance(int64_t amount) { m_newStatementBalance = amount; }
  int64_t NewStatementBalance() const { return m_newStatementBalance; }
  // UpdateReconcileTotals: the calculated balance and calculated minus New Statement Balance.
  int64_t CalculatedBalance() const;
  int64_t OutOfBalance() const { return CalculatedBalance() - m_newStatementBalance; }

  std::vector<LReconcileLedgerRow>& LedgerRows() { return m_ledger; }
  const std::vector<LReconcileLedgerRow>& LedgerRows() const { return m_ledger; }
  std::vector<LReconcileStatementRow>& StatementRows() { return m_statement; }
  const std::vector<LReconcileStatementRow>& StatementRows() const { return m_statement; }

  // The user ticks or unticks a row (OnReconcileRowCheckChanged): a ticked ledger row turns grey;
  // a statement row cannot be ticked by hand; an unticked row is unlinked from its partner.
  void SetLedgerTick(size_t row, bool ticked);
  void SetStatementTick(size_t row, bool ticked);
  // Check All / Uncheck All of the ledger list.
  void SetAllLedgerTicks(bool ticked);

  // FinishReconciliation. Refused when no statement date... (see the texts); with kAsk and an
  // out-of-balance amount, asks kReconcileUnbalanced as a question of choices (1 Postpone,
  // 2 Continue; closed without a choice is Cancel). Saved fills done (the account's dates moved
  // unless postponed) and the model reloads.
  LOperationOutcome Finish(LReconcileFinish mode, LReconciliation& done);
  // RollbackReconciliation: the ".bak" replaces the file and LastReconciledDate takes the
  // PrevReconciledDate. Refused with "Cannot rollback further." when there is no ".bak".
  LOperationOutcome Rollback();
  // True when a rollback is possible (the account has a LastReconciledDate).
  bool CanRollback() const { return !m_lastReconciled.IsEmpty(); }

  // The presets of the cash transaction operation for Add a new payment / receipt transaction.
  void AddTransactionPresets(bool payment, LCashTransactionValues& values) const;
  // After the user recorded a transaction from those presets: its lines on the account join the
  // ledger list, ticked and grey.
  void AddRecordedTransaction(const LLedgerTransaction& transaction);

  // ---- The statement side --------------------------------------------------------------------

  // LoadBankStatementForReconcile after the file was read: unticks every ledger row, lists the
  // statement lines, matches them, offers remembered fee postings, and sets New Statement Balance
  // to the statement's balance when it states one. False, changing nothing, when no account is
  // loaded ("Please select an account for the reconciliation first.").
  [[nodiscard]] bool LoadStatement(const LBankStatement& statement);
  size_t MatchedCount() const { return m_matched; }
  // Posts the remembered fee postings offered for statement row, once, and links the new ledger
  // rows with it. Refused when none is offered, it was posted already, or the file's postings do
  // not make a transaction the ledger takes.
  // userName is written as the postings' user (the program's login name when null).
  LOperationOutcome RecordRememberedFee(size_t row, const char* userName = nullptr);
  // AddTransactionFromStatementLine: the presets for the statement row's transaction.
  [[nodiscard]] bool StatementTransactionPresets(size_t row, LCashTransactionValues& values) const;
  // After the user recorded it: remembers the postings when the description names a fee, and
  // links the transaction's lines on the account with the statement row.
  [[nodiscard]] bool AddRecordedStatementTransaction(size_t row, const LLedgerTransaction& transaction);
  // LinkRowByDropDown from a ledger row to the statement line of that description, or back.
  // An empty choice unlinks. False when the choice was refused (the partner is linked already).
  bool LinkLedgerRow(size_t row, const char* statementDescription);
  bool LinkStatementRow(size_t row, const char* ledgerReference);
  // The remembered fee file of the account and description (SavedMatchedTxn, 0700, created).
  [[nodiscard]] bool RememberedFeePath(const char* description, LShortString& path) const;

 private:
  void UnlinkLedgerRow(size_t row);
  void UnlinkStatementRow(size_t row);
  void AddMatchedLedgerRow(const LLedgerLine& line, const char* date, const char* reference, size_t statementRow);

  LProfile& m_business;
  LShortString m_account;
  LShortString m_description;
  LShortString m_statementDate;
  LShortString m_lastReconciled;
  LShortString m_prevReconciled;
  std::string m_fileText;  // the reconciliation file as loaded, to see another writer's change
  int64_t m_reconciledBase = 0;
  int64_t m_ledgerBalance = 0;
  int64_t m_newStatementBalance = 0;
  size_t m_matched = 0;
  std::vector<LReconcileLedgerRow> m_ledger;
  std::vector<LReconcileStatementRow> m_statement;
};
