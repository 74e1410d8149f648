// The report selection: the option dialog of each report number, the report it builds, the whole
// road of one report, then the "Select Report" dialog.
#include "windows/reports/report_selection_dialog.h"

#include <memory>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "reports/budget_vs_actual.h"
#include "reports/reconciliation_reports.h"
#include "reports/trial_balance.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"
#include "windows/reports/mileage_reports_dialog.h"
#include "windows/reports/report_option_dialogs.h"

namespace {

LSelectionWindows g_windows;

// The entry's sort titles as the dialogs take them.
void SortTitles(const LReportSelectionEntry& entry, LStringList& titles) {
  for (const char* const* title = entry.sortTitles; title && *title; ++title) titles.Add(*title);
}

constexpr int kSelectGroup = 102, kSelectList = 103, kSelectOpen = 1001;
const LVColDynamicGlobal kSelectColumns[] = {{"Report Type", 13, 0, true}, {nullptr, 0, 0, false}};

class LReportSelectionDlg : public LDialogBase {
 public:
  explicit LReportSelectionDlg(LProfile& business) : m_business(business) {}

  // The chosen report number, or -1 after Cancel.
  int Run(LWindow* parent) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Select Report", 480, 441, &Build, false);
    CreateFromTemplate(t);
    LSetButtonText(this, kLCmdOK, "View");
    return RunModal(parent, parent ? kLPlaceOverOwner : kLPlaceCentred) ? m_chosen : -1;
  }

  void OnCreate() override {
    SetHelpTopic("reportsel");
    LListViewSetColumns(this, kSelectList, kSelectColumns, nullptr);
    LListViewSetDoubleClickCommand(this, kSelectList, kSelectOpen);
    GetReportSelectionNames(m_business, m_names);
    for (uint64_t i = 0; i < m_names.Count(); ++i) LListViewAddRow(this, kSelectList, m_names[i], nullptr);
    LShortString last;
    GetLastReport(m_business, last);
    const int row = InitialReportSelection(m_names, last.c_str());
    if (row >= 0) {
      LListViewSelectRow(this, kSelectList, row);
      LListViewScrollToRow(this, kSelectList, row);
    }
    LFocusControl(this, kSelectList);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == kSelectOpen) {
      if (OnOK()) EndDialog(kLCmdOK);
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  // The choice comes from the selected row's text, looked up in the table (the list may be sorted).
  bool OnOK() override {
    if (LListViewGetSelectedRow(this, kSelectList) < 0) {
      LShowBubbleTip(this, kSelectList, "Please select a report.");
      return false;
    }
    const std::string text = LListViewSelectedText(this, kSelectList);
    m_chosen = FindReportSelection(m_names, text.c_str());
    if (m_chosen < 0) return false;
    // Not remembering the choice is no reason to keep the user from the report.
    (void)SetLastReport(m_business, text.c_str());
    return true;
  }


 private:
  static void Build(LWindow* w, int, int, bool withStandardButtons) {
    LCreateLayoutGroupBox(w, kSelectGroup, "Select Report");
    LListFlags flags;
    flags.flags[0] = true;  // the header sorts
    flags.flags[4] = true;  // one row at a time
    LCreateLayoutListView(w, kSelectList, flags);
    if (withStandardButtons) LCreateStandardButtons(w);
    const int margin = LLayoutCharWidths(w, 1.5f), gap = LLayoutCharHeights(w, 0.7f);
    auto& root = static_cast<LDialogBase*>(w)->m_layout;
    root.BeginForWindow(w);
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, gap));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, gap));
    auto* box = new LGUILayoutGroupBoxTable(kSelectGroup);
    box->BeginForWindow(w);
    box->BeginRow();
    box->Add(new LGUILayoutControlElement(kSelectList, LLayoutCharWidths(w, 40), LLayoutCharHeights(w, 20), 100, 100));
    box->EndRow();
    box->Finish(w);
    root.Add(box);
    root.Add(new LGUILayoutControlElement(-1, margin, gap));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, gap));
    root.Finish(w);
  }

  LProfile& m_business;
  LStringList m_names;
  int m_chosen = -1;
};

}  // namespace

void LSetSelectionWindows(const LSelectionWindows& windows) { g_windows = windows; }

bool AskSelectedReportOptions(LWindow* parent, LProfile& business, int number, const LStringList* sortTitles,
                              LReportChoice& choice) {
  const LReportSelectionEntry* entry = GetReportSelectionEntry(number);
  if (!entry) return false;
  LStringList titles;
  if (sortTitles)
    titles = *sortTitles;
  else
    SortTitles(*entry, titles);
  switch (entry->dialog) {
    case kReportNoOptions: return false;
    case kAskReportDate: return AskReportDate(parent, business, &choice.date);
    case kAskReportPeriod: return AskReportPeriod(parent, business, &choice.period);
    case kAskReportPeriods: return AskReportPeriods(parent, business, &choice.period, &choice.previousPeriod);
    case kAskReportAccountAndPeriod: return AskReportAccountAndPeriod(parent, business, &choice.period, &choice.account);
    case kAskReportSortColumn: return AskReportSortColumn(parent, business, titles, &choice.sortColumn, &choice.ascending);
    case kAskReportPeriodAndSort:
      return AskReportPeriodAndSort(parent, business, titles, &choice.period, &choice.sortColumn, &choice.ascending);
    case kAskReportPeriodSortAndCustomers:
      return AskReportPeriodSortAndCustomers(parent, business, titles, &choice.period, &choice.customers,
                                             &choice.sortColumn, &choice.ascending);
    case kAskSalesTaxReportOptions: {
      LStringList types;
      types.Add("Accrual (Paid & Unpaid)");
      types.Add("Cash (Paid)");
      return AskSalesTaxReportOptions(parent, business, types, &choice.period, &choice.taxReportType,
                                      &choice.taxReportFormat);
    }
    case kAskItemsPerCustomerOptions:
      return AskItemsPerCustomerOptions(parent, business, titles, &choice.period, &choice.customer, &choice.sortColumn,
                                        &choice.ascending);
    case kAskAgingReportOptions:
      return AskAgingReportOptions(parent, business, titles, &choice.customers, &choice.sortColumn, &choice.ascending);
    case kAskReportBudget: return AskReportBudget(parent, business, &choice.budget);
  }
  return false;
}

void ShowSelectedReport(LWindow* parent, LProfile& business, int number, const LReportChoice& choice) {
  switch (number) {
    case 6: (void)ShowTrialBalanceReport(parent, &business, choice.period.start, choice.period.end, false); return;
    case 17: {
      LReconciliationPeriodReport report(&business, choice.period, choice.account.c_str());
      (void)report.Show(parent);
      return;
    }
    case 22: RunMileageReports(parent, business); return;
    case 23:
      if (g_windows.consolidatedReports) g_windows.consolidatedReports(parent, business);
      return;
    case 25: {
      // The budget may have gone while the dialog was up: no report and no message then.
      LDataRecord budget;
      if (choice.budget.IsEmpty() || !business.m_budgets ||
          !LDataRecord::ReadFile(business.m_budgets->Folder(), choice.budget.c_str(), &budget))
        return;
      (void)ShowBudgetVsActualReport(parent, business, budget);
      return;
    }
    case 28:
      if (g_windows.customReports) g_windows.customReports(parent, business);
      return;
    default: break;
  }
  std::unique_ptr<LReport> report = CreateSelectedReport(&business, number, choice);
  if (report) (void)report->Show(parent);
}

void RunSelectedReport(LWindow* parent, LProfile& business, int number) {
  const LReportSelectionEntry* entry = GetReportSelectionEntry(number);
  if (!entry) return;
  if (ReportSelectionHasNoInformation(business, number)) {
    LShowInfoMessage(parent, kNoReportInformation, "Reports");
    return;
  }
  LReportChoice choice;
  choice.sortColumn = entry->firstSortColumn;
  choice.ascending = false;
  if (entry->dialog != kReportNoOptions && !AskSelectedReportOptions(parent, business, number, nullptr, choice)) return;
  ShowSelectedReport(parent, business, number, choice);
}

void RunReportSelection(LWindow* parent, LProfile& business) {
  LReportSelectionDlg dialog(business);
  const int number = dialog.Run(parent);
  if (number >= 0) RunSelectedReport(parent, business, number);
}
