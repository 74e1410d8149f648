#pragma once
// The two reconciliation reports of a cash account: the period report, the entries its
// reconciliation file holds for a period with their totals and the reconciled balance, and the
// statement report of one reconciliation just finished with the statement's balances.
//
// Thread safety: a report belongs to its thread, as every report.

#include "business/ledger/reconcile_files.h"
#include "reports/report_support.h"

class LReconciliationPeriodReport : public LReport {
 public:
  // The period is copied; account is the account number.
  LReconciliationPeriodReport(LProfile* profile, const LReportPeriod& period, const char* account);
  void Generate(LWindow* parent) override;
  // Opens the reference of the row's "Transaction" cell in the ledger drill-down.
  bool OpenRow(LWindow* parent, const LStringListTemplate<char>& cells, LReportDrillDown* drillDown) override;

 private:
  LReportPeriod m_period;
  LShortString m_account;
};

class LReconciliationStatementReport : public LReport {
 public:
  // The reconciliation is the caller's and must outlive the report.
  LReconciliationStatementReport(LProfile* profile, const LReconciliation& reconciliation);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow*, const LStringListTemplate<char>&, LReportDrillDown*) override { return false; }

 private:
  const LReconciliation& m_reconciliation;
};
