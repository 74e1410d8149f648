// The journal list window: its filters, the rows of the period's day files, the commands that
// add, edit, delete, find, import and export, and the "Journal View" report.
#include "windows/ledger/journal_list_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_transaction.h"
#include "business/ledger/period_bounds.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/os/login_name.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "imports/journal_csv.h"
#include "ledger/journal_deletion.h"
#include "output/document_job.h"
#include "reports/report_table.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"
#include "windows/ledger/journal_entry_dialog.h"
#include "windows/preview/report_output.h"

namespace {

namespace JournalListIds = LJournalListIds;
namespace JournalRowIds = LJournalRowIds;

// The index of a title is the period number: LJournalPeriodDates takes it and LastJournalPeriod
// stores it. A new title in the middle would give saved settings another meaning. Index 0 is the
// one that leaves the dates to the user.
const char* const kJournalPeriods[] = {"Custom period", "Today",      "Yesterday", "This Week",
                                       "Last Week",     "This Month", "Last Month", nullptr};
// Each title after the first doubles as the journal name that FillRows compares with a line's
// journal and that Add passes to the entry dialog, so changing a title here changes the filter
// too.
const char* const kJournalTabs[] = {"All", "General", "Payments", "Receipts", "Sales", "Purchases", nullptr};
// Stands at index 0 of the account pull-down, which AccountFilter reads as no filter.
constexpr const char* kAllAccounts = "All Accounts";

// Buttons are greyed by UpdateCommandStates, which has its own list of commands. A button added
// here that depends on rows or on the selection has to be added there and in IsCommandEnabled as
// well.
const LToolBarItemRow kJournalTools[] = {
    {0, JournalListIds::kCmdAdd, 388, "Add", "Add", "Add new journal entry"},
    {0, JournalListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected entries"},
    {0, JournalListIds::kCmdEdit, 412, "Edit", "Edit", "Edit selected entry"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, JournalListIds::kCmdPreview, 356, "Preview", "Preview", "View the print preview of this report"},
    {0, JournalListIds::kCmdPrint, 355, "Print", "Print", "Print this report"},
    {0, JournalListIds::kCmdSavePdf, 334, "Save", "Save", "Save this report as a PDF file"},
    {0, JournalListIds::kCmdExportCsv, 429, "Export to CSV", "Export to CSV", "Export to CSV"},
    {0, JournalListIds::kCmdEmail, 354, "Email", "Email", "Send this report by email"},
    {0, JournalListIds::kCmdFax, 357, "Fax", "Fax", "Send this report by fax"},
};
// Find and Find Next have no toolbar button, so these keys and the pop-up menu are the ways to
// reach them.
const LShortcutRow kJournalKeys[] = {
    {kLKeyCommand | 'N', 0, 0, JournalListIds::kCmdAdd},         {kLKeyCommand | kLKeyDelete, 0, 0, JournalListIds::kCmdDelete},
    {kLKeyOption | kLKeyReturn, 0, 0, JournalListIds::kCmdEdit}, {kLKeyCommand | 'F', 0, 0, JournalListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, JournalListIds::kCmdFindNext},    {kLKeyCommand | 'P', 0, 0, JournalListIds::kCmdPrint},
};

}  // namespace

// The order has to match the list's columns, because BuildReport copies list cells 0 to 8 straight
// into report cells 0 to 8 and formats the totals by the list's column numbers.
const LReportColumn kLJournalReportColumns[] = {
    {"Date", 11, 0, kReportAlignLeft, 0},         {"Journal", 10, 0, kReportAlignLeft, 0},
    {"Ref", 10, 0, kReportAlignLeft, 0},          {"Description", 12, 0, kReportAlignLeft, 1},
    {"Account", 9, 0, kReportAlignRight, 0},      {"Account Description", 12, 0, kReportAlignLeft, 0},
    {"Debit Amount", 14, 0, kReportAlignRight, 0}, {"Credit Amount", 14, 0, kReportAlignRight, 0},
    {"User", 7, 0, kReportAlignLeft, 0},          kReportColumnsEnd};

namespace {

// Gives the date as text in the form that the ledger reader, the report's date formatter and the
// CSV import take; the time of day is dropped.
std::string StoredDateOf(LTime at) {
  LShortString text;
  LFormatDate(at, text);
  return text.c_str();
}

// Noon leaves room on both sides, so an hour's daylight saving shift cannot move the value into
// the neighbouring day when it is turned back into a date.
LTime NoonOfDate(const std::string& date) {
  LTime day = 0;
  LParseDateTime(&day, date.c_str(), "12:00:00");
  return day;
}

}  // namespace

// The sorter is only built here; it is attached to the list in OnCreate, once the control exists.
LJournalListWindow::LJournalListWindow(LProfile& profile) : m_business(profile), m_sorter(profile) {
  SetHelpTopic("journallist");
}

// A null owner is allowed and runs the window without a parent view.
void LJournalListWindow::Run(LWindow* owner) {
  DoModal(owner ? owner->m_view : nullptr, "JournalViewWindow", 151, 33, 151, 30);
}

// Builds the controls, restores the saved filters into them and only then fills the list. That
// order matters because Refresh reads each filter back from its control and also writes the
// settings, so running it earlier would save the controls' initial values over the stored ones.
void LJournalListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("View Journal");
  SetShortcutTable(kJournalKeys, static_cast<int>(std::size(kJournalKeys)));
  CreateToolBar(kJournalTools, static_cast<int>(std::size(kJournalTools)), kJournalKeys,
                static_cast<int>(std::size(kJournalKeys)));
  const LPixelRect none;
  LCreateStaticText(this, JournalListIds::kPeriodLabel, "Period:", none);
  LCreatePullDown(this, JournalListIds::kPeriod, none);
  LPullDownAddItems(this, JournalListIds::kPeriod, kJournalPeriods);
  LCreateStaticText(this, JournalListIds::kStartLabel, "Start:", none);
  LCreateDatePicker(this, JournalListIds::kStart, 0, 0, 10, 0);
  LCreateStaticText(this, JournalListIds::kEndLabel, "End:", none);
  LCreateDatePicker(this, JournalListIds::kEnd, 0, 0, 10, 0);
  LCreateStaticText(this, JournalListIds::kAccountLabel, "Account:", none);
  LCreatePullDown(this, JournalListIds::kAccount, none);
  LCreateStaticText(this, JournalListIds::kRefLabel, "Ref:", none);
  LCreateTextInput(this, JournalListIds::kRef, "", none);
  LCreateTabView(this, JournalListIds::kTabs, none);
  LTabViewAddTabs(this, JournalListIds::kTabs, kJournalTabs);
  LCreateListView(this, JournalListIds::kList, LListFlags{{true}}, {0, 0, 1, 1});
  // The name given here is the one OnDestroy passes when it saves the list, so the two must stay
  // the same for the column settings to be found again.
  LListViewSetColumns(this, JournalListIds::kList, kLJournalRowColumns, "JournalViewWindow");
  LListViewSorterAttach(&m_sorter, this, JournalListIds::kList);
  LListViewSetBackgroundColor(nullptr, this, JournalListIds::kList, GetListBackgroundColor());
  LListViewSetSelectionCommand(this, JournalListIds::kList, JournalListIds::kCmdSelection);
  LListViewSetDoubleClickCommand(this, JournalListIds::kList, JournalListIds::kCmdEdit);
  LListViewSetFocusCommand(this, JournalListIds::kList, JournalListIds::kCmdFocus);
  if (LCocoaListViewManager* manager = LFindListManager(this, JournalListIds::kList)) manager->SetRightClickCommand(JournalListIds::kCmdMenu);

  // The accounts that are not deleted, by their texts ignoring case.
  LPullDownAddItem(this, JournalListIds::kAccount, kAllAccounts);
  // Gathered first and sorted as text afterwards. The key comes first in each text, so the order
  // goes by its characters: "1000 - Cash" stands before "200 - Bank".
  std::vector<std::string> accounts;
  LShortString folder, description;
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(folder, "Accounts"))
    for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
      if (scan.Record().GetBool("Deleted", false)) continue;
      scan.Record().GetString("Description", "", description);
      accounts.push_back(std::string(scan.Record().Key()) + " - " + description.c_str());
    }
  std::stable_sort(accounts.begin(), accounts.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  for (const std::string& account : accounts) LPullDownAddItem(this, JournalListIds::kAccount, account.c_str());

  // The record is read for its defaults as well: if nothing could be read, the calls below fall
  // back to all accounts, period 0 and today.
  LDataRecord options;
  (void)LReadMiscRecord(m_business, kMiscOptions, options);
  LShortString kept;
  // What Refresh stored is the whole item text, number and description, so it is looked up as an
  // item and not by account number.
  options.GetString("JournalListAccountFilterType", "", kept);
  // Index 0 is "All Accounts", so a text that is not found (-1) and an empty setting both end up
  // there.
  const int found = kept.IsEmpty() ? -1 : LPullDownFindItem(this, JournalListIds::kAccount, kept.c_str());
  LPullDownSelect(this, JournalListIds::kAccount, found > 0 ? found : 0);
  // Accepts 0 to 6, the indexes of the seven titles in kJournalPeriods; a stored 7 or -1 opens as
  // the custom period.
  const int period = options.GetInt("LastJournalPeriod", 0);
  LPullDownSelect(this, JournalListIds::kPeriod, period >= 0 && period <= 6 ? period : 0);
  // Keeps Refresh from running while the pickers are set one after the other, when one date may be
  // new and the other still old.
  m_suppressRefresh = true;
  if (LPullDownGetSelection(this, JournalListIds::kPeriod) == 0) {
    // A custom period of an earlier year opens on today.
    const LTime now = time(nullptr);
    const LTime start = options.GetInt64("LastJournalStartDate", now);
    const LTime end = options.GetInt64("LastJournalEndDate", now);
    struct tm a {}, b {};
    const time_t startTime = start, nowTime = now;
    localtime_r(&startTime, &a);
    localtime_r(&nowTime, &b);
    // Only the start date's year is tested, and it decides for both pickers. A range from 20
    // December last year to 10 January this year therefore opens with today as both start and end.
    const bool thisYear = a.tm_year == b.tm_year;
    LDatePickerSetTime(this, JournalListIds::kStart, thisYear ? start : now);
    LDatePickerSetTime(this, JournalListIds::kEnd, thisYear ? end : now);
  } else {
    // Only the number of the period was saved, so its dates are worked out anew from the current
    // time: "This Month" saved in March shows April when opened in April.
    std::string first, last;
    LJournalPeriodDates(LPullDownGetSelection(this, JournalListIds::kPeriod), time(nullptr), first, last);
    LDatePickerSetTime(this, JournalListIds::kStart, NoonOfDate(first));
    LDatePickerSetTime(this, JournalListIds::kEnd, NoonOfDate(last));
  }
  m_suppressRefresh = false;
  // The change commands are connected after the saved values are in place, so restoring them does
  // not count as a change by the user.
  LPullDownSetChangeCommand(this, JournalListIds::kPeriod, JournalListIds::kCmdPeriod);
  LPullDownSetChangeCommand(this, JournalListIds::kAccount, JournalListIds::kCmdAccount);
  LDatePickerSetChangeCommand(this, JournalListIds::kStart, JournalListIds::kCmdDate);
  LDatePickerSetChangeCommand(this, JournalListIds::kEnd, JournalListIds::kCmdDate);
  LSetTextChangeCommand(this, JournalListIds::kRef, JournalListIds::kCmdRef);
  LTabViewSetSelectCommand(this, JournalListIds::kTabs, JournalListIds::kCmdTab);
  // First fill of the list. It also writes the account filter back, and the dates when the period
  // is custom.
  Refresh();
  // Watches the Accounts table, since the rows show account descriptions. The callback calls
  // FillRows and not Refresh, so a change from elsewhere redraws the list without writing this
  // window's filters to the settings.
  LShortString watched;
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(watched, "Accounts"))
    m_refresh.Watch(this, JournalListIds::kList, JournalRowIds::kColRef, {watched.c_str()}, [this] { FillRows(); });
  UpdateCommandStates();
}

// Saves what is read from the controls, so this must run before the base class's OnDestroy, which
// comes last.
void LJournalListWindow::OnDestroy() {
  // Stopped first, because the watch's callback holds this window and would fill a list that is
  // being taken down.
  m_refresh.Stop();
  // The period is stored only here, while the dates and the account are stored at every Refresh. A
  // pull-down without a selection gives -1, which is stored as 0.
  const int period = LPullDownGetSelection(this, JournalListIds::kPeriod);
  (void)LChangeMiscRecord(m_business, kMiscOptions,
                          [&](LDataRecord& options) { options.SetInt("LastJournalPeriod", std::max(0, period)); });
  LListViewSaveAndDetach(this, JournalListIds::kList, "JournalViewWindow");
  LToolbarWindow::OnDestroy();
}

// Lays the filters out from left to right, starting a new line when the next pair does not fit,
// then gives the tabs one strip and the list all the height that is left.
void LJournalListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  // A resize can arrive before OnCreate has made the list; there is nothing to place then.
  if (!LFindListView(this, JournalListIds::kList)) return;
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  const int gap = 4, row = LLayoutCharHeights(this, 1.23f);
  // The pull-downs as wide as their widest item; the pickers and the Ref box of fixed widths.
  auto widest = [&](int id) {
    int widest = 0;
    std::string text;
    for (int i = 0; i < LPullDownGetCount(this, id); ++i) {
      text = LPullDownItemText(this, id, i);
      widest = std::max(widest, LMeasureLabelText(this, text.c_str()));
    }
    // The extra five character widths leave room around the text, and they are also the least
    // width when the pull-down has no items.
    return widest + LLayoutCharWidths(this, 5);
  };
  // A label and its control are placed as a pair, so a line break never separates them. The
  // account pull-down is capped at 36 character widths, because one long description would
  // otherwise push it past the window's edge.
  struct Item {
    int label, control, width;
  } items[] = {{JournalListIds::kPeriodLabel, JournalListIds::kPeriod, widest(JournalListIds::kPeriod)},
               {JournalListIds::kStartLabel, JournalListIds::kStart, LLayoutCharWidths(this, 16)},
               {JournalListIds::kEndLabel, JournalListIds::kEnd, LLayoutCharWidths(this, 16)},
               {JournalListIds::kAccountLabel, JournalListIds::kAccount, std::min(widest(JournalListIds::kAccount), LLayoutCharWidths(this, 36))},
               {JournalListIds::kRefLabel, JournalListIds::kRef, LLayoutCharWidths(this, 12)}};
  int cx = x + 2 * gap, cy = y + 2 * gap;
  for (const Item& item : items) {
    std::string text = LStaticText(this, item.label);
    const int label = LMeasureLabelText(this, text.c_str()) + gap;
    // The first test keeps a pair at the start of a line where it is, even if it is too wide,
    // since moving it down would gain nothing. With x 0, w 600 and gap 4, a pair at 500 with label
    // 40 and control 80 needs 624, so it moves to 8 on the next line.
    if (cx > x + 2 * gap && cx + label + item.width + gap > x + w) {
      cx = x + 2 * gap;
      cy += row + 2 * gap;
    }
    LSetControlRect(this, item.label, {cx, cy + 2, label, row});
    cx += label;
    LSetControlRect(this, item.control, {cx, cy, item.width, row});
    cx += item.width + 3 * gap;
  }
  // Taken from the last line used, so the tabs and the list move down by themselves when the
  // filters wrap.
  int top = cy + row + 2 * gap;
  const int tabs = std::max(LTabViewGetTabHeight(this, JournalListIds::kTabs), row + 2 * gap);
  LSetControlRect(this, JournalListIds::kTabs, {x + gap, top, w - 2 * gap, tabs});
  top += tabs;
  // The height runs to one gap above the client area's bottom: with y 30, h 500, top 120 and gap 4
  // it is 406, and the list ends at 526 of 530.
  LListViewSetRect(this, JournalListIds::kList, kLJournalRowColumns, {x + gap, top, w - 2 * gap, y + h - top - gap});
  LListViewAdjustColumns(this, JournalListIds::kList, kLJournalRowColumns);
}

std::string LJournalListWindow::StartDate() { return StoredDateOf(LDatePickerGetTime(this, JournalListIds::kStart)); }
std::string LJournalListWindow::EndDate() { return StoredDateOf(LDatePickerGetTime(this, JournalListIds::kEnd)); }

// Empty means every journal. That is the answer for the first tab and also for an index outside
// the titles, such as -1 when no tab is current.
std::string LJournalListWindow::JournalFilter() {
  const int tab = LTabViewGetCurrentTab(this, JournalListIds::kTabs);
  return tab > 0 && tab < 6 ? kJournalTabs[tab] : "";
}

// Returns only the account number, cut from the "number - description" text of the item; empty
// means all accounts.
std::string LJournalListWindow::AccountFilter() {
  if (LPullDownGetSelection(this, JournalListIds::kAccount) <= 0) return "";
  std::string text = LPullDownSelectedText(this, JournalListIds::kAccount);
  LShortString number;
  LGridRowAccountNumber(text.c_str(), number);
  return number.c_str();
}

// The path for a filter the user changed: it stores the filters and then reads the lines again.
// FillRows alone reads without storing.
void LJournalListWindow::Refresh() {
  if (m_suppressRefresh) return;
  const bool custom = LPullDownGetSelection(this, JournalListIds::kPeriod) == 0;
  const LTime start = LDatePickerGetTime(this, JournalListIds::kStart), end = LDatePickerGetTime(this, JournalListIds::kEnd);
  std::string account = LPullDownSelectedText(this, JournalListIds::kAccount);
  (void)LChangeMiscRecord(m_business, kMiscOptions, [&](LDataRecord& options) {
    // Only a custom period stores its dates. Without this test, looking at "Today" once would
    // overwrite the range the user had picked by hand.
    if (custom) {
      options.SetInt64("LastJournalStartDate", start);
      options.SetInt64("LastJournalEndDate", end);
    }
    options.SetString("JournalListAccountFilterType", account);
  });
  FillRows();
}

// Reads the period's lines again through the current filters and rebuilds the whole list, so row
// numbers and the selection from before the call no longer hold afterwards.
void LJournalListWindow::FillRows() {
  m_refresh.Filled();
  const std::string journal = JournalFilter(), account = AccountFilter();
  std::string ref = LControlTextTrimmed(this, JournalListIds::kRef);
  // The Ref filter compares this many leading characters and ignores case: "gj1" keeps GJ1, GJ10
  // and GJ125 but not GJ2. Length 0 lets every reference through.
  const size_t refLength = strlen(ref.c_str());
  LListViewDeleteAllRows(this, JournalListIds::kList);
  LJournalRows rows(m_business);
  std::vector<LJournalRowLine> lines;
  // The account goes to the reader as its own argument, while journal and reference are tested in
  // the callback. The result is the number of day files that could not be read; the lines of the
  // others are still shown, and the status bar tells the user that the list is incomplete.
  const uint64_t skipped = LReadJournalRowLines(
      m_business, StartDate().c_str(), EndDate().c_str(), account,
      [&](const LLedgerLine& line) {
        return (journal.empty() || journal == line.journal.c_str()) &&
               (!refLength || strncasecmp(line.reference.c_str(), ref.c_str(), refLength) == 0);
      },
      lines);
  // The rows go in between Begin and EndUpdates as one batch, and the sort the user chose is
  // applied once after it, since the rows arrive in the reader's order.
  LListViewBeginUpdates(this, JournalListIds::kList);
  for (const LJournalRowLine& line : lines) (void)rows.Add(this, JournalListIds::kList, line);
  const int count = static_cast<int>(lines.size());
  LListViewEndUpdates(this, JournalListIds::kList);
  LListViewSorterResort(this, JournalListIds::kList);
  char status[300];
  if (skipped > 0)
    snprintf(status, sizeof status, "%s - %d lines; %llu day files could not be read", kLProductName, count,
             static_cast<unsigned long long>(skipped));
  else
    snprintf(status, sizeof status, "%s - %d lines", kLProductName, count);
  m_statusBar.SetText(status, 0);
  // Enabling depends on the number of rows and on the selection, and both have just changed.
  UpdateCommandStates();
}

// A named period sets both pickers and fills the list once; the custom period leaves the dates as
// they are for the user to change.
void LJournalListWindow::OnPeriodChanged() {
  const int period = LPullDownGetSelection(this, JournalListIds::kPeriod);
  // Going from "Last Month" to the custom period keeps last month's dates in the pickers, and this
  // Refresh stores them as the custom range.
  if (period <= 0) {
    LFocusControl(this, JournalListIds::kStart);
    Refresh();
    return;
  }
  std::string first, last;
  LJournalPeriodDates(period, time(nullptr), first, last);
  // Setting a picker can send the date command, which leads to Refresh. Held back here, the list
  // is read once with both new dates, not once with a new start and an old end.
  m_suppressRefresh = true;
  LDatePickerSetTime(this, JournalListIds::kStart, NoonOfDate(first));
  LDatePickerSetTime(this, JournalListIds::kEnd, NoonOfDate(last));
  m_suppressRefresh = false;
  Refresh();
}

// The one place that decides what is available, used for the toolbar and the pop-up menu.
// OnCommand does not ask it, so the handlers that need rows or a selection test for them again.
bool LJournalListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, JournalListIds::kList);
  const int rows = LListViewGetRowCount(this, JournalListIds::kList);
  switch (command) {
    case JournalListIds::kCmdDelete: return selected > 0;
    case JournalListIds::kCmdEdit: return selected == 1;
    case JournalListIds::kCmdPreview: case JournalListIds::kCmdPrint: case JournalListIds::kCmdSavePdf: case JournalListIds::kCmdExportCsv: case JournalListIds::kCmdEmail:
    case JournalListIds::kCmdFax: case JournalListIds::kCmdFind: return rows > 0;
    // Needs a term from an earlier Find as well as rows to search.
    case JournalListIds::kCmdFindNext: return rows > 0 && m_search.text[0] != 0;
    default: return true;
  }
}

// Called from FillRows and after each command the window handles itself, so toolbar and pickers
// follow the selection, the rows and the period.
void LJournalListWindow::UpdateCommandStates() {
  // Without the view or the list there is nothing to count, and no toolbar state to derive from
  // it.
  if (!m_view || !LFindListView(this, JournalListIds::kList)) return;
  for (int command : {int(JournalListIds::kCmdDelete), int(JournalListIds::kCmdEdit), int(JournalListIds::kCmdPreview), int(JournalListIds::kCmdPrint),
                      int(JournalListIds::kCmdSavePdf), int(JournalListIds::kCmdExportCsv), int(JournalListIds::kCmdEmail), int(JournalListIds::kCmdFax)})
    m_toolBar.EnableCommand(command, IsCommandEnabled(command));
  // The pickers can be changed only in a custom period; in the others they show the computed
  // dates.
  const bool custom = LPullDownGetSelection(this, JournalListIds::kPeriod) == 0;
  LEnableControl(this, JournalListIds::kStart, custom);
  LEnableControl(this, JournalListIds::kEnd, custom);
}

void LJournalListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  // A command of 0 marks a separator, so no real command may have that number.
  struct Row {
    int command;
    const char* title;
  } rows[] = {{JournalListIds::kCmdAdd, "Add"},       {JournalListIds::kCmdEdit, "Edit"},
              {0, nullptr},              {JournalListIds::kCmdDelete, "Delete"},
              {0, nullptr},              {JournalListIds::kCmdFind, "Find Entry"},
              {JournalListIds::kCmdFindNext, "Find Next Entry"}, {0, nullptr},
              {JournalListIds::kCmdImportCsv, "Import Transactions From CSV"}};
  for (const Row& row : rows) {
    if (!row.command) {
      menu.AddSeparator();
      continue;
    }
    menu.AddItem(row.command, row.title);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

// Commands handled here end with UpdateCommandStates; those passed on to the base class return
// before it.
void LJournalListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case JournalListIds::kCmdAdd: Add(); break;
    case JournalListIds::kCmdEdit: Edit(); break;
    case JournalListIds::kCmdDelete: DeleteSelected(); break;
    case JournalListIds::kCmdPeriod: OnPeriodChanged(); break;
    case JournalListIds::kCmdTab: case JournalListIds::kCmdDate: case JournalListIds::kCmdAccount: case JournalListIds::kCmdRef: Refresh(); break;
    case JournalListIds::kCmdFind: Find(false); break;
    case JournalListIds::kCmdFindNext: Find(true); break;
    case JournalListIds::kCmdPreview: case JournalListIds::kCmdPrint: case JournalListIds::kCmdSavePdf: case JournalListIds::kCmdEmail: case JournalListIds::kCmdFax:
      Output(command);
      break;
    case JournalListIds::kCmdExportCsv: ExportCsv(); break;
    case JournalListIds::kCmdImportCsv: ImportCsv(); break;
    case JournalListIds::kCmdMenu: PopUpMenu(); break;
    // Nothing to do but reach the update below, which enables Delete and Edit to suit the new
    // selection.
    case JournalListIds::kCmdSelection: case JournalListIds::kCmdFocus: break;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

// A new entry opens in the journal of the current tab, or in General on the "All" tab. The
// dialog's result is true only for a stored entry, so it says nothing about a new one and the list
// is always read again.
void LJournalListWindow::Add() {
  const std::string journal = JournalFilter();
  (void)OpenJournalEntryDialog(this, m_business, "", "", journal.empty() ? "General" : journal.c_str());
  Refresh();
}

// Works on exactly one row, though an entry usually spans several. The row's reference, date and
// journal name the whole entry, and the dialog loads all its lines.
void LJournalListWindow::Edit() {
  if (LListViewGetSelectedCount(this, JournalListIds::kList) != 1) return;
  const int row = LListViewGetSelectedRow(this, JournalListIds::kList);
  std::string ref;
  std::string date;
  std::string journal;
  ref = LListViewItemText(this, JournalListIds::kList, row, JournalRowIds::kColRef);
  date = LListViewItemText(this, JournalListIds::kList, row, JournalRowIds::kColDate);
  journal = LListViewItemText(this, JournalListIds::kList, row, JournalRowIds::kColJournal);
  if (OpenJournalEntryDialog(this, m_business, ref.c_str(), date.c_str(), journal.c_str())) Refresh();
}

void LJournalListWindow::DeleteSelected() {
  if (LListViewGetSelectedCount(this, JournalListIds::kList) == 0) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete selected journal entries?", "Confirm delete",
                             "Delete", "Cancel"))
    return;
  // Dates and references are copied out before anything is deleted, because the dialogs shown in
  // the loop below could let a watched change refill the list and move the rows.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int row = 0; row < LListViewGetRowCount(this, JournalListIds::kList); ++row)
    if (LListViewIsRowSelected(this, JournalListIds::kList, row))
      entries.emplace_back(LListViewItemText(this, JournalListIds::kList, row, JournalRowIds::kColDate),
                           LListViewItemText(this, JournalListIds::kList, row, JournalRowIds::kColRef));
  for (const auto& [day, reference] : entries) {
    LAnswers answers;
    LOperationOutcome outcome;
    // A deletion may answer with a question. The user's reply is added to the answers and the same
    // deletion is called again with all of them, for at most three calls per entry.
    for (int round = 0; round < 3; ++round) {
      outcome = DeleteJournalEntry(m_business, day.c_str(), reference.c_str(), answers);
      if (outcome.kind != LOutcomeKind::kQuestion) break;
      answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                      outcome.yesButton.c_str(), outcome.noButton.c_str()));
    }
    // A failure ends the whole run: with the second of five entries failing, the last three are
    // not tried. Entries deleted before it stay deleted, which is why the list is refreshed in
    // either case.
    if (outcome.kind == LOutcomeKind::kFailed) {
      LShowErrorMessage(this, outcome.message.c_str());
      break;
    }
  }
  Refresh();
}

// Builds the report from the cells the list shows, not from the ledger, so it has the same rows,
// filters and sort order as the screen.
void LJournalListWindow::BuildReport(LReportTable& report) {
  report.Title = "Journal View";
  // Nine columns with dates and references whole need the page's width.
  report.Landscape = true;
  LShortString start, end;
  FormatPrintedDateForProfile(m_business, StartDate().c_str(), start);
  FormatPrintedDateForProfile(m_business, EndDate().c_str(), end);
  LFormatShortText(report.Subtitle, "From %s To %s", start.c_str(), end.c_str());
  const int tab = LTabViewGetCurrentTab(this, JournalListIds::kTabs);
  report.SummaryLabel1 = "Journal:";
  // No current tab counts as "All", so the index stays within the titles.
  report.SummaryValue1 = kJournalTabs[tab >= 0 && tab < 6 ? tab : 0];
  report.SummaryLabel2 = "Account:";
  const std::string account = AccountFilter();
  LFormatShortText(report.SummaryValue2, " '%s'", account.empty() ? kAllAccounts : account.c_str());
  std::string ref = LControlTextTrimmed(this, JournalListIds::kRef);
  if (ref[0]) {
    report.SummaryLabel3 = "Ref:";
    LFormatShortText(report.SummaryValue3, " '%s'", ref);
  }
  report.RemoveAllRows();
  int64_t debits = 0, credits = 0;
  // One buffer for each column, since all nine texts of a row must be valid together when AddRow
  // takes them.
  char cells[9][260];
  const int rows = LListViewGetRowCount(this, JournalListIds::kList);
  for (int row = 0; row < rows; ++row) {
    const char* texts[9];
    for (int column = 0; column < 9; ++column)
      texts[column] = LListViewGetItemText(this, JournalListIds::kList, row, column, cells[column]);
    // An amount is added only when its cell has text and parses; a line that fills just one side
    // leaves the other sum alone.
    int64_t amount = 0;
    if (texts[JournalRowIds::kColDebit][0] && m_business.ParseMoneyChecked(texts[JournalRowIds::kColDebit], &amount)) debits += amount;
    if (texts[JournalRowIds::kColCredit][0] && m_business.ParseMoneyChecked(texts[JournalRowIds::kColCredit], &amount)) credits += amount;
    (void)report.AddRow(kReportRowData, 0, 0, false, std::span<const char* const>(texts, 9));
  }
  // Counts the list's rows only, without the blank row and the total row added after it.
  report.RowCount = rows;
  (void)report.AddRow(kReportRowData, 0, 0, false, {""});
  LShortString debit, credit;
  m_business.FormatMoney(debits, debit);
  m_business.FormatMoney(credits, credit);
  // Five empty cells put "Grand Total:" under Account Description, with the two sums under their
  // own columns.
  LReportRow* total =
      report.AddRow(kReportRowTotal, 0, 0, false, {"", "", "", "", "", "Grand Total:", debit.c_str(), credit.c_str()});
  total->SetCellFormat(JournalRowIds::kColDebit, kReportCellLineAbove);
  total->SetCellFormat(JournalRowIds::kColCredit, kReportCellLineAbove);
}

// One path for preview, print, PDF, email and fax; they differ only in the output kind, and the
// preview is what the default stands for.
void LJournalListWindow::Output(int command) {
  if (LListViewGetRowCount(this, JournalListIds::kList) == 0) return;
  LReportTable report(&m_business, kLJournalReportColumns, true, true);
  BuildReport(report);
  LReportOutput output = LReportOutput::kPreview;
  switch (command) {
    case JournalListIds::kCmdPrint: output = LReportOutput::kPrint; break;
    case JournalListIds::kCmdSavePdf: output = LReportOutput::kSavePdf; break;
    case JournalListIds::kCmdEmail: output = LReportOutput::kEmail; break;
    case JournalListIds::kCmdFax: output = LReportOutput::kFax; break;
    default: break;
  }
  // The job holds plain pointers to the report and the profile, so the report must stay alive
  // until LRunReportOutput returns.
  LReportPrintJob job;
  job.business = &m_business;
  job.report = &report;
  LReportOutputTexts texts;
  texts.kind = texts.title = texts.attachment = "Journal";
  (void)LRunReportOutput(this, job, output, texts);
}

// Writes the rows as shown and returns false with a message in error if opening, any row or the
// final Commit fails. On success error is empty.
bool LJournalListWindow::ExportRows(const char* path, LShortString& error) {
  error.Clear();
  LCsvFileWriter writer;
  if (!writer.Open(path, LCsvByteOrderMarkIncluded(m_business))) {
    error = "Cannot open the file you selected for writing. Check you have write access.";
    return false;
  }
  bool written = writer.WriteRow({"Date", "Journal", "Ref", "Description", "Account", "Account Description",
                                  "Debit Amount", "Credit Amount", "User"});
  char cells[9][260];
  for (int row = 0; row < LListViewGetRowCount(this, JournalListIds::kList); ++row) {
    const char* texts[9];
    for (int column = 0; column < 9; ++column)
      texts[column] = LListViewGetItemText(this, JournalListIds::kList, row, column, cells[column]);
    // The amounts in the business's amount format, without the currency symbol.
    LShortString debit, credit;
    // Both texts start empty in each row, so a cell that is blank or does not parse as money is
    // written as an empty field.
    int64_t amount = 0;
    if (texts[JournalRowIds::kColDebit][0] && m_business.ParseMoneyChecked(texts[JournalRowIds::kColDebit], &amount))
      m_business.FormatAmount(amount, debit);
    if (texts[JournalRowIds::kColCredit][0] && m_business.ParseMoneyChecked(texts[JournalRowIds::kColCredit], &amount))
      m_business.FormatAmount(amount, credit);
    // The pointers now lead to strings that live only for this pass of the loop, so the row has to
    // be written before it ends.
    texts[JournalRowIds::kColDebit] = debit.c_str();
    texts[JournalRowIds::kColCredit] = credit.c_str();
    // WriteRow stands first so that it is called for every row; the other way round, one failed
    // row would skip all later ones. An earlier failure still stays in the result.
    written = writer.WriteRow(texts, 9) && written;
  }
  // Commit is reached only when the header and all rows were written.
  if (!written || !writer.Commit()) {
    error = "Cannot open the file you selected for writing. Check you have write access.";
    return false;
  }
  return true;
}

void LJournalListWindow::ExportCsv() {
  if (LListViewGetRowCount(this, JournalListIds::kList) == 0) return;
  std::string path = "Journal.csv";
  // Leaving the file panel without a choice ends the export with no message.
  if (!LAskExportFilePath(m_view, &path, "Export to CSV", "csv")) return;
  LShortString error;
  if (!ExportRows(path.c_str(), error)) LShowErrorMessage(this, error.c_str());
}

// Entries that do not balance are reported once, after the wizard is done. The list is read again
// whatever the wizard returned, since its result is not used here.
void LJournalListWindow::ImportCsv() {
  const std::string today = StoredDateOf(time(nullptr));
  LJournalCsvImportTarget target(m_business, today.c_str(), LOsAccountLoginName());
  (void)RunCsvImportWizard(this, target, kJournalCsvRequired);
  const std::string unbalanced = target.UnbalancedMessage();
  if (!unbalanced.empty()) LShowInfoMessage(this, unbalanced.c_str(), kJournalCsvUnbalancedTitle);
  Refresh();
}

// The first of the columns, in their order, that has a row holding the text decides: a Ref found
// further down comes before a Description found higher up.
void LJournalListWindow::Find(bool next) {
  if (LListViewGetRowCount(this, JournalListIds::kList) == 0) return;
  static const int kColumns[] = {JournalRowIds::kColDate,    JournalRowIds::kColJournal,            JournalRowIds::kColRef, JournalRowIds::kColDescription,
                                 JournalRowIds::kColAccount, JournalRowIds::kColAccountDescription, JournalRowIds::kColUser};
  int start = 0;
  // A new search begins at row 0 with the last term offered for editing. Cancelling the prompt
  // keeps both the old term and the place where Find Next goes on.
  if (!next) {
    std::string typed = m_search.text;
    if (!LPromptForText(&typed, "Find Journal", m_view, "Enter the search term here:", "findstring", nullptr, "OK"))
      return;
    LShortString trimmed;
    LTrimmedCopy(typed.c_str(), trimmed);
    // A term longer than the buffer is cut to fit, and Find Next then searches for the shortened
    // term.
    snprintf(m_search.text, sizeof m_search.text, "%s", trimmed.c_str());
  } else {
    if (!m_search.text[0]) return;
    start = m_search.continueRow;
  }
  for (int column : kColumns) {
    // The search takes a list of columns ended by -1; passing one column at a time is what gives
    // the columns their priority over the rows.
    const int one[] = {column, -1};
    int following = 0;
    if (FindListRowByText(this, JournalListIds::kList, one, m_search.text, start, &following)) {
      // Find Next goes on from this row, again trying the columns in the same order.
      m_search.continueRow = following;
      return;
    }
  }
  LLongString message;
  if (next) {
    message.AppendFormat("No more journals matching '%s' could be found.", m_search.text);
    // Back to the top, so pressing Find Next once more after this message starts again from the
    // first row.
    m_search.continueRow = 0;
    LShowInfoMessage(this, message.c_str(), "Search Complete");
  } else {
    message.AppendFormat("No matching '%s' could be found.", m_search.text);
    LShowInfoMessage(this, message.c_str(), "No Journal Found");
  }
}

// The window object lives on the stack, which works because Run is modal and returns only when the
// window has closed.
void ShowJournalList(LWindow* owner, LProfile& profile) {
  LJournalListWindow window(profile);
  window.Run(owner);
}
