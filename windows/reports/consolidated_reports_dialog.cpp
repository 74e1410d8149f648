// "Choose Businesses and Report" and the consolidated statements it shows.

#include "windows/reports/consolidated_reports_dialog.h"

#include <time.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/tax/business_text.h"
#include "reports/balance_sheet.h"
#include "reports/cash_flow.h"
#include "reports/consolidation.h"
#include "reports/income_statements.h"
#include "reports/report_selection.h"
#include "ui/controls/controls.h"
#include "ui/window/window_services.h"

namespace {

namespace C = LConsolidatedIds;

// Shows one of three statements summed over the businesses the user ticks, each with its own
// currency and rate. OnCreate fills both lists, and the cell callbacks write changes straight back
// into the list cells, which hold the edits until OnOK reads the ticked rows. OnOK turns those
// rows into a rate list through LBuildConsolidation, gets a date or period from the registered
// asks or the local defaults, shows the statement and frees the list. It returns false on each
// path, so the dialog stays open.
const LVColDynamicGlobal kBusinessColumns[] = {{"Name", 15, 0, true},
                                               {"Currency", 5, 0, true},
                                               {"Rate", 5, 0, true},
                                               {"Folder", 0, 0, true},
                                               {nullptr, 0, 0, false}};
// Only the currency and the rate take input in place; name and folder have no entry here. The row
// with column -1 closes the table.
const LVExtCol kBusinessCells[] = {{C::kColCurrency, kLCellPullDown}, {C::kColRate, kLCellEditable}, {-1, 0}};
const LVColDynamicGlobal kReportColumns[] = {{"Report Type", 15, 0, true}, {nullptr, 0, 0, false}};
// The order is tied to OnOK, which compares the selected row number: 0 is the balance sheet, 1 the
// income statement and the remaining one the cash flow statement.
const char* const kReportTypes[] = {"Balance Sheet", "Income Statement", "Cash Flow Statement"};

// Both pointers start as null. OnOK tests each on its own, so registering only one leaves the
// default in place for the other.
LConsolidatedReportAsks g_asks;

// Today at 12:00:00 local time, and the current month from its first day at 00:00:00 to its
// last at 23:59:59: what the statements take while no option dialog is registered.
bool TodayAtNoon(LWindow*, LProfile&, LTime* date) {
  const time_t now = time(nullptr);
  struct tm day = {};
  localtime_r(&now, &day);
  day.tm_hour = 12;
  day.tm_min = day.tm_sec = 0;
  // With -1 mktime works out itself whether summer time applies at noon. The flag taken from the
  // current moment can be wrong on the day the clocks change.
  day.tm_isdst = -1;
  *date = mktime(&day);
  return true;
}

bool ThisMonth(LWindow*, LProfile&, LReportPeriod* period) {
  const time_t now = time(nullptr);
  struct tm day = {};
  localtime_r(&now, &day);
  day.tm_mday = 1;
  day.tm_hour = day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  period->start = mktime(&day);
  // mktime carries an overflowing month into the next year: in December tm_mon goes from 11 to 12,
  // which becomes 1 January, and one second less gives 31 December 23:59:59.
  day.tm_mon += 1;
  // The first mktime call has filled in the flag for the start of the month, so it is cleared
  // again. Otherwise a month in which the clocks change would end an hour off.
  day.tm_isdst = -1;
  period->end = mktime(&day) - 1;
  return true;
}

LPixelRect ConsolidatedReportsDialogRect(LWindow* w, int x, int y, int width, int height) {
  const double s = w->GetBackingScaleFactor();
  // Adding 0.5 before the cast rounds to the nearest pixel: at scale 2 a width of 764 becomes
  // 1528, at scale 1.5 a height of 21 gives 31.5 and becomes 32.
  auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
  return {px(x), px(y), px(width), px(height)};
}

void LayOut(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, C::kPrompt, "Select businesses", ConsolidatedReportsDialogRect(w, x + 18, y + 14, 764, 21));
  LCreateGroupBox(w, C::kBusinessGroup, "Businesses", ConsolidatedReportsDialogRect(w, x + 18, y + 40, 764, 210));
  LListFlags single;
  single.flags[0] = true;
  LCreateListView(w, C::kBusinesses, single, ConsolidatedReportsDialogRect(w, x + 30, y + 66, 738, 170));
  LCreateGroupBox(w, C::kReportGroup, "Reports", ConsolidatedReportsDialogRect(w, x + 18, y + 260, 764, 210));
  LCreateListView(w, C::kReports, LListFlags{}, ConsolidatedReportsDialogRect(w, x + 30, y + 286, 738, 170));
  LCreateSeparator(w, 9501, ConsolidatedReportsDialogRect(w, x + 18, y + 496, 764, 2));
  if (withButtons) {
    LCreateHelpButton(w, x + 18, y + 512);
    LCreateCancelButton(w, x + 568, y + 512, 100);
    LCreateOKButton(w, x + 682, y + 512, 100);
  }
}

std::string CellText(LWindow* w, int row, int column) {
  return LListViewItemText(w, C::kBusinesses, row, column);
}

// The rate stored for a currency, or "1.0".
std::string StoredRate(const char* currency) {
  LShortString rate;
  GetCurrencyRate(currency, rate);
  return rate.c_str();
}

}  // namespace

void LSetConsolidatedReportAsks(const LConsolidatedReportAsks& asks) { g_asks = asks; }

LDialogTemplate LConsolidatedReportsDlg::Template() {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Choose Businesses and Report", 800, 549, &LayOut, false);
  return t;
}

void LConsolidatedReportsDlg::OnCreate() {
  SetHelpTopic("consreports");
  LInitListViewExtColumns(this, C::kBusinesses, kBusinessColumns, this, kBusinessCells);
  LListViewAddCheckboxColumn(this, C::kBusinesses);
  // The folder stays in the row though it is hidden, because OnOK reads it back to tell
  // LBuildConsolidation which business a ticked row stands for.
  LListViewShowColumn(this, C::kBusinesses, C::kColFolder, false);
  LInitListViewColumns(this, C::kReports, kReportColumns);
  for (const char* type : kReportTypes) LListViewAddRow(this, C::kReports, type, nullptr);
  LListViewSelectRow(this, C::kReports, 0);
  AddBusinessRows();
}

void LConsolidatedReportsDlg::AddBusinessRows() {
  LListViewDeleteAllRows(this, C::kBusinesses);
  std::vector<LConsolidationBusiness> businesses;
  LListConsolidationBusinesses(m_business, businesses);
  for (const LConsolidationBusiness& b : businesses) {
    const int row = LListViewAddRow(this, C::kBusinesses, b.name.c_str(), b.currency.c_str(), b.rate.c_str(),
                                    b.folder.c_str(), nullptr);
    // Just the current business starts ticked; the user adds the others.
    if (b.current) LListViewSetRowChecked(this, C::kBusinesses, row, true);
  }
}

void LConsolidatedReportsDlg::FillList(int, int column, int) {
  if (column != C::kColCurrency) return;
  for (const std::string& code : LConsolidationCurrencies()) LListViewDropDownAddItem(this, code.c_str());
}

void LConsolidatedReportsDlg::OnItemChosen(int, int row, int column, int, const char* title) {
  if (column != C::kColCurrency || row < 0 || !title) return;
  LListViewSetItemText(this, C::kBusinesses, row, C::kColCurrency, title);
  // Choosing a currency replaces a rate typed earlier in that row, so a rate of one's own has to
  // be typed after the currency is chosen.
  LListViewSetItemText(this, C::kBusinesses, row, C::kColRate, StoredRate(title).c_str());
}

void LConsolidatedReportsDlg::OnEndEdit(int, int row, int column, const char* text, LCocoaView*) {
  // The text is stored as typed, with null as an empty cell; nothing here checks that it is a
  // number.
  if (column == C::kColRate && row >= 0) LListViewSetItemText(this, C::kBusinesses, row, C::kColRate, text ? text : "");
}

bool LConsolidatedReportsDlg::OnOK() {
  const int selected = LListViewGetSelectedRow(this, C::kReports);
  // The report type is remembered before the checks below, so it is kept even when no business is
  // ticked.
  if (selected >= 0) {
    (void)SetLastReport(m_business, LListViewItemText(this, C::kReports, selected, 0).c_str());
  }
  std::vector<LConsolidationChoice> ticked;
  for (int row = 0; row < LListViewGetRowCount(this, C::kBusinesses); ++row) {
    if (!LListViewIsRowChecked(this, C::kBusinesses, row)) continue;
    ticked.push_back({CellText(this, row, C::kColFolder), CellText(this, row, C::kColCurrency),
                      CellText(this, row, C::kColRate)});
  }
  if (ticked.empty()) {
    LShowBubbleTip(this, C::kBusinesses, "Please select one or more businesses to view a report.");
    return false;
  }
  LBusinessRate* list = nullptr;
  std::string problem;
  if (!LBuildConsolidation(m_business, ticked, list, problem)) {
    LShowBubbleTip(this, C::kBusinesses, problem.c_str());
    return false;
  }
  if (m_reportIndex) *m_reportIndex = selected;
  if (selected < 0) {
    // The rate list has already been built at this point, so this early return has to free it too.
    LFreeBusinessRateList(list);
    LShowBubbleTip(this, C::kReports, "Please select a report type to view.");
    return false;
  }
  if (selected == 0) {
    LTime date = 0;
    // A cancelled question skips the statement but still reaches the release of the list below.
    if ((g_asks.askDate ? g_asks.askDate : &TodayAtNoon)(this, m_business, &date))
      (void)ShowBalanceSheetReport(this, &m_business, date, list);
  } else {
    LReportPeriod period;
    if ((g_asks.askPeriod ? g_asks.askPeriod : &ThisMonth)(this, m_business, &period)) {
      if (selected == 1)
        (void)ShowIncomeStatementReport(this, &m_business, period, list);
      else
        (void)ShowCashFlowReport(this, &m_business, period, list);
    }
  }
  // The statements get the list as a bare pointer, so it is released only after the call that
  // shows them has returned.
  LFreeBusinessRateList(list);
  return false;
}

bool ShowConsolidatedReportsDialog(LWindow* parent, LProfile& profile) {
  int index = -1;
  LConsolidatedReportsDlg dialog(profile, &index);
  return dialog.DoModal(parent ? parent->m_view : nullptr, LConsolidatedReportsDlg::Template());
}
