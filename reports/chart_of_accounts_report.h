#pragma once
// The chart of accounts report: the business's accounts by type (asset, income, liability,
// expense, equity), each with its normal side. It takes no options and opens nothing.

#include "reports/report_support.h"

class LChartOfAccountsReport : public LReport {
 public:
  explicit LChartOfAccountsReport(LProfile* profile);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return false; }
};

bool ShowChartOfAccountsReport(LWindow* parent, LProfile* profile);
