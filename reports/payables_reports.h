#pragma once
// The purchase-side reports: the accounts payable report (bills of a period not yet fully paid,
// each with what it still owes and the bill payments that name it) and the payments of accounts
// payable (bill payments of a period with a subtotal per payment method). No drill-down.

#include "reports/report_support.h"

class LAccountsPayableReport : public LPeriodSortedReport {
 public:
  LAccountsPayableReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending);
  void Generate(LWindow* parent) override;
};

class LBillPaymentsReport : public LPeriodSortedReport {
 public:
  LBillPaymentsReport(LProfile* profile, const LReportPeriod& period, int sortColumn, bool ascending);
  void Generate(LWindow* parent) override;

 private:
  LKeyedTotals m_methods;
};
