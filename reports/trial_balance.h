#pragma once
// The trial balance of a period: every account that moved, with its balance before the period,
// the period's net movement on the debit or credit side and its closing balance, and the debit
// and credit totals. Opening a row asks for the journal view of its account over the period.

#include <string>
#include <unordered_map>

#include "reports/report_support.h"

class LTrialBalanceReport : public LReport {
 public:
  // The period is the caller's; noDrillDown turns opening rows off.
  LTrialBalanceReport(LProfile* profile, const LReportPeriod& period, bool noDrillDown);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow* parent, const LStringList& cells, LReportDrillDown* drillDown) override;

 private:
  const LReportPeriod& m_period;
  bool m_noDrillDown;
};

// Constructs the trial balance of the period, shows it (LReport::Show) and destroys it. Answers
// whether it had information.
bool ShowTrialBalanceReport(LWindow* parent, LProfile* profile, LTime start, LTime end, bool noDrillDown);
