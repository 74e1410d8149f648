#pragma once
// The cash flow statement of a period by the indirect method: the period's net income adjusted
// by the movements of the accounts classified as operating, then the investing and financing
// movements, reconciled with the cash at the beginning and at the end of the period. Cash is
// derived from net income and the classified accounts, never read from the cash accounts. For
// one business or summed over a list of businesses at their rates.

#include "reports/statement_balances.h"

enum LCashFlowClassification { kCashFlowOperating = 1, kCashFlowInvesting = 2, kCashFlowFinancing = 3 };

class LCashFlowReport : public LReport {
 public:
  // The period and the list (null: the report's own business) are the caller's.
  LCashFlowReport(LProfile* profile, const LReportPeriod& period, const LBusinessRate* const& businesses);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow* parent, const LStringList& cells, LReportDrillDown* drillDown) override;

 private:
  // Adds a row per account of the classification (its amount negated: the cash effect) and
  // returns the sum of those negated amounts.
  int64_t AddClassificationRows(int classification);

  const LReportPeriod& m_period;
  const LBusinessRate* const& m_businesses;
  LStatementBalances m_balances;
  LStatementOptions m_options;
};

// The cash effect of the accounts of a classification: minus the sum of their amounts.
int64_t LSumCashFlowClassification(const LStatementBalances& balances, int classification);

bool ShowCashFlowReport(LWindow* parent, LProfile* profile, const LReportPeriod& period,
                        const LBusinessRate* businesses);
