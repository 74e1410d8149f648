// The report commands of the main window: the launchers' numbers, the launchers' dialog and
// report, the commands of their own, and their registration.
#include "app/desktop/report_window_commands.h"

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/report_launchers.h"
#include "reports/report_selection.h"
#include "windows/reports/mileage_reports_dialog.h"
#include "windows/reports/report_selection_dialog.h"
#include "windows/reports/report_view_window.h"

namespace {

// The launchers' commands with the report they run, a number of the selection's table.
const int kCommandNumbers[][2] = {
    {4001, 7},  {4016, 14}, {4017, 15}, {3305, 4},  {3306, 5},  {3307, 6},  {4002, 8},
    {4011, 19}, {4014, 20}, {4015, 18}, {4013, 3},  {4052, 25}, {4012, 17}, {4007, 10},
    {4033, 9},  {4003, 11}, {4004, 12}, {4005, 13}, {4018, 21}, {4008, 16}, {4051, 24},
};

// The launcher's values and the selection's hold the same choices.
void ToSelection(const LReportLauncherChoice& from, LReportChoice& to) {
  to.sortColumn = from.sortIndex;
  to.ascending = from.secondChoice;
  to.period = {from.periodStart, from.periodEnd};
  to.previousPeriod = {from.previousStart, from.previousEnd};
  to.customers.RemoveAll();
  for (const std::string& name : from.customers) to.customers.Add(name.c_str());
  to.customer = from.customer;
  to.account = from.account;
  to.budget = from.budgetKey;
  to.taxReportType = from.sortIndex;
  to.taxReportFormat = from.taxFormat;
}
void ToLauncher(int number, const LReportChoice& from, LReportLauncherChoice& to) {
  to.sortIndex = number == kSalesTaxReportNumber ? from.taxReportType : from.sortColumn;
  to.secondChoice = from.ascending;
  to.periodStart = from.period.start;
  to.periodEnd = from.period.end;
  to.previousStart = from.previousPeriod.start;
  to.previousEnd = from.previousPeriod.end;
  to.customers.clear();
  for (uint64_t i = 0; i < from.customers.Count(); ++i) to.customers.emplace_back(from.customers[i]);
  to.customer = from.customer;
  to.account = from.account;
  to.budgetKey = from.budget;
  to.taxSelection = from.taxReportFormat;
  to.taxFormat = from.taxReportFormat;
}

bool RunLauncherDialog(LWindow* owner, LProfile& profile, const LReportLauncherRow& row, LReportLauncherChoice& choice) {
  const int number = LReportNumberOfCommand(row.command);
  if (number < 0) return false;
  LReportChoice asked;
  ToSelection(choice, asked);
  LStringList titles;
  for (const std::string& title : choice.sortColumns) titles.Add(title.c_str());
  if (!AskSelectedReportOptions(owner, profile, number, titles.Count() ? &titles : nullptr, asked)) return false;
  ToLauncher(number, asked, choice);
  return true;
}

void ShowLauncherReport(LWindow* owner, LProfile& profile, const LReportLauncherRow& row,
                        const LReportLauncherChoice& choice) {
  const int number = LReportNumberOfCommand(row.command);
  if (number < 0) return;
  LReportChoice chosen;
  ToSelection(choice, chosen);
  ShowSelectedReport(owner, profile, number, chosen);
}

void ActBalanceSheet(MainDialog& window, int) { RunSelectedReport(&window, window.Business(), 0); }
void ActIncomeStatement(MainDialog& window, int) { RunSelectedReport(&window, window.Business(), 2); }
void ActChartOfAccountsReportWindowCommands(MainDialog& window, int) { RunSelectedReport(&window, window.Business(), 1); }
void ActReportSelection(MainDialog& window, int) { RunReportSelection(&window, window.Business()); }
void ActMileageReports(MainDialog& window, int) { RunMileageReports(&window, window.Business()); }

}  // namespace

int LReportNumberOfCommand(int command) {
  for (const auto& pair : kCommandNumbers)
    if (pair[0] == command) return pair[1];
  return -1;
}

void LRegisterReportWindowCommands() {
  LInstallReportViewPresenter();
  LReportWindows windows;
  windows.runDialog = &RunLauncherDialog;
  windows.showReport = &ShowLauncherReport;
  LSetReportWindows(windows);
  (void)LRegisterMainCommand(3301, &ActBalanceSheet);
  (void)LRegisterMainCommand(3302, &ActIncomeStatement);
  (void)LRegisterMainCommand(3303, &ActChartOfAccountsReportWindowCommands);
  (void)LRegisterMainCommand(4009, &ActReportSelection);
  (void)LRegisterMainCommand(4019, &ActMileageReports);
}
