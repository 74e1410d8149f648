#pragma once
// The budget vs actual report: for one budget's fiscal year, every account's actual amount from
// the balance engine beside its budgeted total (GetBudgetAccountTotal) and the difference, in
// the sections of a profit and loss statement or of a balance sheet, with header accounts as
// headings over their sub-accounts, section totals, Gross Profit and Net Assets.
//
// Every difference is budget - actual. "Total Equity:" shows the actual net assets beside the
// budgeted net assets. Rows of Asset and Income accounts are marked red when the difference is 0
// or more and green below it; Liability and Expense rows the other way round; Equity rows carry
// no mark.
//
// Thread safety: a report belongs to its thread, as every report.

#include "reports/report_support.h"

class LDataRecord;
struct LBusinessRate;

class LBudgetVsActualReport : public LReport {
 public:
  // The budget record is the caller's and must outlive the report; businesses (null: this
  // business alone) is handed to the balance engine as it is.
  LBudgetVsActualReport(LProfile* profile, const LDataRecord& budget, LBusinessRate* businesses = nullptr);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return true; }

  // The fiscal year compared, as stored date texts (empty when the budget's start is no real day).
  const char* FromDate() const { return m_from.c_str(); }
  const char* ToDate() const { return m_to.c_str(); }

 private:
  const LDataRecord& m_budget;
  LBusinessRate* m_businesses;
  LShortString m_from;
  LShortString m_to;
};

// Constructs the report for the budget, shows it (LReport::Show) and destroys it. Answers whether
// it had information.
bool ShowBudgetVsActualReport(LWindow* owner, LProfile& profile, const LDataRecord& budget);
