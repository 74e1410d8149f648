#pragma once
// The income statement of a period: the income and expense accounts in five sections (income,
// cost of sales, expenses, other income, other expenses) with their totals, gross, operating and
// net profit, for one business or summed over a list of businesses at their rates; and its
// analysis, the same statement for this period beside a previous one with the difference.
// Opening an account row asks for the account's journal view over the (this) period; over a
// list nothing opens.

#include "reports/statement_balances.h"

// One section of the statement: the accounts of a type and sub-class, signed so that its usual
// figures read positive.
struct LIncomeSection {
  const char* heading;
  const char* totalLabel;
  int type;
  int subClass;
  int sign;
};
// Income, cost of sales, expenses, other income and other expenses, in the statement's order.
extern const LIncomeSection kIncomeSections[5];

class LIncomeStatementReport : public LReport {
 public:
  // The period and the list (null: the report's own business) are the caller's.
  LIncomeStatementReport(LProfile* profile, const LReportPeriod& period, const LBusinessRate* const& businesses);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow* parent, const LStringList& cells, LReportDrillDown* drillDown) override;

 private:
  int64_t AddSection(const char* parent, int level, const LIncomeSection& section);

  const LReportPeriod& m_period;
  const LBusinessRate* const& m_businesses;
  LStatementBalances m_balances;
  LStatementOptions m_options;
};

class LIncomeStatementAnalysisReport : public LReport {
 public:
  // Both periods are the caller's.
  LIncomeStatementAnalysisReport(LProfile* profile, const LReportPeriod& period, const LReportPeriod& previous);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow* parent, const LStringList& cells, LReportDrillDown* drillDown) override;

 private:
  struct Totals {
    int64_t now = 0;
    int64_t before = 0;
  };
  Totals AddSection(const char* parent, int level, const LIncomeSection& section);
  bool HasAccountsToShow(const char* header, const LIncomeSection& section) const;
  void AddAmountsRow(int kind, int indent, const char* label, const Totals& totals, int format);

  const LReportPeriod& m_period;
  const LReportPeriod& m_previous;
  LStatementBalances m_now;
  LStatementBalances m_before;
  LStatementOptions m_options;
};

bool ShowIncomeStatementReport(LWindow* parent, LProfile* profile, const LReportPeriod& period,
                               const LBusinessRate* businesses);
bool ShowIncomeStatementAnalysisReport(LWindow* parent, LProfile* profile, const LReportPeriod& period,
                                       const LReportPeriod& previous);
