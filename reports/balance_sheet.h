#pragma once
// The balance sheet at a date: the asset, liability and equity accounts with their balances,
// grouped under their header accounts with subtotals, then net assets and retained earnings, for
// one business or summed over a list of businesses at their rates. Opening an account row asks
// for the account's journal view up to the date; over a list nothing opens.

#include "reports/statement_balances.h"

class LBalanceSheetReport : public LReport {
 public:
  // The date and the list (null: the report's own business) are the caller's and must outlive
  // the report.
  LBalanceSheetReport(LProfile* profile, const LTime& date, const LBusinessRate* const& businesses);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow* parent, const LStringList& cells, LReportDrillDown* drillDown) override;

 private:
  int64_t AddSection(const char* parent, int level, int type, int sign);

  const LTime& m_date;
  const LBusinessRate* const& m_businesses;
  LStatementBalances m_balances;
  LStatementOptions m_options;
};

// Constructs the balance sheet, shows it (LReport::Show) and destroys it. Answers whether it had
// information.
bool ShowBalanceSheetReport(LWindow* parent, LProfile* profile, LTime date, const LBusinessRate* businesses);
