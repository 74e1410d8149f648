#pragma once
// Bank statements as CSV files: the import target that reads the rows of a bank's CSV file into
// the same statement the OFX reader fills, one line per row, through the one CSV import framework
// (its column assignment, first data row and result lines).
//
// Fields, in index order: "Date", "Memo", "Amount", "Deposit", "Payment". A row's amount is its
// Amount, plus its Deposit, minus its Payment. A row without a readable date, or with an amount
// that is no amount the ledger can hold, fails with its reason and adds no line. A CSV statement
// states no ledger balance.
//
// Thread safety: a target belongs to the thread that runs it.

#include <cstdint>

#include "imports/csv_import.h"

struct LBankStatement;
class LProfile;

extern const LCsvImportField kLBankCsvFields[];

// The names the target is created under: the import window's and the reconciliation window's.
inline constexpr const char* kTransactionCsvImportName = "TransactionCSVImport";
inline constexpr const char* kReconcileCsvImportName = "ReconcileCSVImport";

class LBankCsvImportTarget : public LCsvImportTarget {
 public:
  // name is one of the two names above; statement receives the lines (inserted at the head).
  LBankCsvImportTarget(const LProfile& profile, const char* name, LBankStatement& statement);
  int SetField(LWaitHandler& waiter, int field, const char* text) override;
  int BeginRow(LWaitHandler& waiter) override;
  int SaveRow(LWaitHandler& waiter) override;

 private:
  const LProfile& m_business;
  LBankStatement& m_statement;
  LShortString m_date;
  LLongString m_memo;
  int64_t m_amount = 0;
  bool m_badDate = false;
};
