// The report option dialogs. One dialog class serves all eleven: each launcher describes its
// dialog (its groups, rows and control IDs) in a form, the dialog builds and lays out the rows of
// the form, fills them from the business and the remembered choices, and checks and copies out
// what was chosen. Order: the clock and the remembered choices, the period rules, the forms,
// the dialog, the launchers.
#include "windows/reports/report_option_dialogs.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/ledger/period_bounds.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "reports/mileage_reports.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

// ---- The clock and the remembered choices ----

LTime g_now = 0;

// What one period of one dialog kind remembers: its list position and its two days.
struct RememberedPeriod {
  // False until a dialog of this kind has been accepted once. Until then OpenPeriod ignores the
  // other members and opens on the current month.
  bool accepted = false;
  int position = 0;
  // Day texts as LFormatDate writes them, without a time of day. The reader adds the time it
  // needs: 00:00:00 or 23:59:59 to compare, 12:00:00 to show.
  LShortString start, end;
};

// Each value is the first index into g_periods, so kKindCount has to stay last: it sizes that
// array.
enum Kind {
  kPeriodKind, kPeriodsKind, kDateKind, kAccountKind, kBudgetKind, kSortKind, kPeriodSortKind,
  kPeriodCustomersKind, kAgingKind, kItemsKind, kSalesTaxKind, kKindCount
};

// Remembered per dialog kind, not per business: a period accepted for one business is offered
// again when the same dialog opens for another. The second slot is filled only by the dialog with
// two periods.
RememberedPeriod g_periods[kKindCount][2];
bool g_dateAccepted = false;
int g_datePosition = 1;
LShortString g_date;
int g_taxType = 0, g_taxFormat = 0;

// The order is a contract. PeriodOfChoice passes the position on as a number, and OpenPeriod and
// PeriodChoiceChanged count on "This Month" being 2. A new entry in the middle would also shift
// kShortPeriodPositions and the remembered positions.
const char* const kPeriodChoices[] = {"Select Period", "Today",        "This Month", "Last Month",
                                      "This Quarter",  "Last Quarter", "This Year",  "Last Year",
                                      "This Fiscal Year", "Last Fiscal Year", nullptr};
// The short list of the items-per-customer dialog, with the long list's position of each.
const char* const kShortPeriodChoices[] = {"Select", "This Month", "Last Month", "This Year", "Last Year", nullptr};
// One entry for each text of the short list, in the same order: "Last Year" is 4 there and 7 in
// the long list. PeriodChoiceChanged has the count of 5 written out, so a longer list needs that
// bound changed too.
const int kShortPeriodPositions[] = {0, 2, 3, 6, 7};
// The positions are the case numbers of DateOfChoice, and g_datePosition starts at 1, "Today".
const char* const kDateChoices[] = {"Select", "Today", "Yesterday", "End of last month", "End of last year", nullptr};
const char* const kTaxFormats[] = {"Sales Tax Report (General)", "Sales Tax Report (Canada)",
                                   "Sales Tax Report (VAT UK, Europe)", "Sales Tax Report (GST Australia)", nullptr};

// ---- The period rules ----

// The days of a choice of the long list at now; false for "Select Period" (nothing changes).
bool PeriodOfChoice(const LProfile& business, int position, LReportPeriod* period) {
  return LMileagePeriodOfItem(business, position, LReportOptionsNow(), period);
}

// The day of a choice of the date list at 12:00:00; false for "Select".
bool DateOfChoice(int position, LTime* date) {
  const LTime now = LReportOptionsNow();
  LPeriod period;
  bool ok = false;
  switch (position) {
    case 1: ok = GetDayRange(&period, now); break;
    case 2: ok = GetDayRange(&period, now - 86400); break;
    // Only the end of the range is used below. With now on 10 March, the previous month's range
    // ends on the last day of February, and that is the day shown.
    case 3: ok = GetPreviousMonthRange(&period, now); break;
    case 4: ok = GetPreviousYearRange(&period, now); break;
    default: return false;
  }
  if (!ok) return false;
  LShortString day;
  // Going through the day text drops the range's own time of day, so that each choice comes out at
  // noon.
  LFormatDate(period.m_end, day);
  LParseDateTime(date, day.c_str(), "12:00:00");
  return true;
}

// A picker's day as a stored date text, and that day at a time of day.
void DayOfPicker(LWindow* w, int id, LShortString& day) { LFormatDate(LDatePickerGetTime(w, id), day); }
LTime ReportOptionDialogsAtTime(const char* day, const char* timeText) {
  // Stays 0 if the parser writes nothing, because its result is not looked at here.
  LTime time = 0;
  LParseDateTime(&time, day, timeText);
  return time;
}

// ---- The forms ----

enum ControlKind { kPullDown, kDate, kRadios, kCheckAll, kCheckList };

// Each row is read twice, by CreateControls to make the controls and by LayOut to place them. A
// new control kind needs a case in both switches.
struct Row {
  ControlKind kind;
  int label;             // the static text before the control (0: none)
  const char* labelText;
  int control;
  int second = 0;        // kRadios: the "Ascending" button after control ("Descending")
};

// CreateControls makes no group box for frame 0, so the title is then never shown.
struct Group {
  int frame;             // 0: the rows stand outside any group box
  const char* title;
  std::vector<Row> rows;
};

// A period's controls in a form.
struct PeriodIds {
  // A list of 0 means that the form has no such period. The command is what the list sends when
  // its choice changes; OnCommand expects 1001 for the first period and 1002 for the second.
  int list = 0, start = 0, end = 0, command = 0;
};

// Describes one dialog completely. An ID left at 0 means that the dialog lacks that control, and
// OnCreate, OnCommand and OnOK skip the matching part. The IDs here have to repeat those in the
// rows, since the rows create the controls and these members fill and read them.
struct Form {
  Kind kind = kPeriodKind;
  const char* title = "";
  int width = 0, height = 0;
  const char* help = "";
  std::vector<Group> groups;
  PeriodIds periods[2];
  bool shortPeriodList = false;       // the items-per-customer list
  bool selectSetsThisMonth = false;   // "Select Period" shows the current month (period with sort)
  int dateList = 0, date = 0;
  int account = 0, budget = 0, customer = 0, taxType = 0, taxFormat = 0;
  int sortList = 0, descending = 0, ascending = 0;
  // Affects only how the dialog opens. The user can still pick "Ascending", and OnOK reads
  // whichever button is set.
  bool alwaysDescending = false;
  // The check box's control ID also serves as the command OnCommand looks for, so it must differ
  // from 1001, 1002 and 1003.
  int checkAll = 0, customers = 0;
};

// Sets what every form needs. The control IDs stay 0, so each form function names only the parts
// it has.
Form MakeForm(Kind kind, const char* title, int width, int height, const char* help) {
  Form f;
  f.kind = kind;
  f.title = title;
  f.width = width;
  f.height = height;
  f.help = help;
  return f;
}

// Period rows: "Select period:", "Start date:", "End date:" (capitalised in some dialogs).
std::vector<Row> PeriodRows(int list, int listLabel, int start, int startLabel, int end, int endLabel, bool capitals) {
  return {{kPullDown, listLabel, capitals ? "Select Period:" : "Select period:", list},
          {kDate, startLabel, capitals ? "Start Date:" : "Start date:", start},
          {kDate, endLabel, capitals ? "End Date:" : "End date:", end}};
}
// The radio row has no label. LayOut puts an empty cell of the label's width there, so the buttons
// line up under the pull-down.
std::vector<Row> SortRows(int list, int label, int descending, int ascending) {
  return {{kPullDown, label, "Sort by Column:", list}, {kRadios, 0, "", descending, ascending}};
}
std::vector<Row> CustomerRows(int checkAll, int list) {
  return {{kCheckAll, 0, "Check All", checkAll}, {kCheckList, 0, "", list}};
}
template <typename... Lists>
std::vector<Row> Join(const std::vector<Row>& first, const Lists&... rest) {
  // Works on a copy of the first list, then the fold expression appends the others from left to
  // right. The order of the arguments is therefore the order of the rows on screen.
  std::vector<Row> rows = first;
  (rows.insert(rows.end(), rest.begin(), rest.end()), ...);
  return rows;
}

Form PeriodForm() {
  Form f = MakeForm(kPeriodKind, "Select Period for the Report", 480, 185, "datetimeperiod");
  f.groups = {{101, "Select period", PeriodRows(102, 103, 105, 106, 107, 108, false)}};
  // The same list, start and end IDs as in the rows above (102, 105, 107), without the label IDs
  // between them. The last number is the change command.
  f.periods[0] = {102, 105, 107, 1001};
  return f;
}
Form PeriodsForm() {
  Form f = MakeForm(kPeriodsKind, "Select Periods for the Report", 480, 319, "datetimeperiods");
  f.groups = {{102, "This period", PeriodRows(103, 104, 106, 107, 108, 109, false)},
              {110, "Previous period", PeriodRows(111, 112, 114, 115, 116, 117, false)}};
  f.periods[0] = {103, 106, 108, 1001};
  // Its own command, 1002, lets OnCommand tell which of the two lists changed and leave the other
  // period's pickers alone.
  f.periods[1] = {111, 114, 116, 1002};
  return f;
}
Form DateForm() {
  Form f = MakeForm(kDateKind, "Select Date", 480, 153, "selectdate");
  f.groups = {{101, "Select date", {{kPullDown, 103, "Select date:", 102}, {kDate, 106, "Date:", 105}}}};
  f.dateList = 102;
  f.date = 105;
  return f;
}
Form AccountForm() {
  Form f = MakeForm(kAccountKind, "Select Account and Period", 560, 215, "accdatetimeperiod");
  f.groups = {{102, "Select account and period",
               Join(std::vector<Row>{{kPullDown, 104, "Select account:", 103}},
                    PeriodRows(105, 106, 108, 109, 110, 111, false))}};
  f.account = 103;
  f.periods[0] = {105, 108, 110, 1001};
  return f;
}
Form BudgetForm() {
  Form f = MakeForm(kBudgetKind, "Select Budget", 480, 121, "selectbudgetreport");
  f.groups = {{102, "Select Budget", {{kPullDown, 104, "Budget:", 103}}}};
  f.budget = 103;
  return f;
}
Form SortForm() {
  Form f = MakeForm(kSortKind, "Select Report Value to Sort By", 480, 117, "sortcolumn");
  // Frame 0: these rows stand directly in the window, and LayOut widens their controls to make up
  // for the missing box.
  f.groups = {{0, "", SortRows(102, 103, 107, 108)}};
  f.sortList = 102;
  f.descending = 107;
  f.ascending = 108;
  f.alwaysDescending = true;
  return f;
}
Form PeriodSortForm() {
  Form f = MakeForm(kPeriodSortKind, "Select Period with Sort for the Report", 480, 291, "datetimeperiodsortcolumn");
  f.groups = {{101, "Select period", PeriodRows(102, 103, 104, 105, 106, 107, false)},
              {108, "Report Sorting", SortRows(110, 111, 114, 115)}};
  f.periods[0] = {102, 104, 106, 1001};
  // Choosing "Select Period" here moves the pickers back to the current month. In the other period
  // dialogs that choice leaves them as they are.
  f.selectSetsThisMonth = true;
  f.sortList = 110;
  f.descending = 114;
  f.ascending = 115;
  return f;
}
Form PeriodCustomersForm() {
  Form f = MakeForm(kPeriodCustomersKind, "Select Period and Customers for the Report", 480, 571, "datetimeperiodsortcolumncustomers");
  f.groups = {{101, "Select Period", PeriodRows(102, 103, 104, 105, 106, 107, true)},
              {108, "Report Sorting", SortRows(110, 111, 115, 116)},
              {117, "Customer Filter", CustomerRows(118, 119)}};
  f.periods[0] = {102, 104, 106, 1001};
  f.sortList = 110;
  f.descending = 115;
  f.ascending = 116;
  f.checkAll = 118;
  f.customers = 119;
  return f;
}
Form AgingForm() {
  Form f = MakeForm(kAgingKind, "Accounts Receivable Aging Report", 480, 437, "reportagingaccountsreceivable");
  f.groups = {{101, "Report Sorting", SortRows(103, 104, 106, 107)},
              {108, "Customer Filter", CustomerRows(109, 110)}};
  f.sortList = 103;
  f.descending = 106;
  f.ascending = 107;
  f.checkAll = 109;
  f.customers = 110;
  return f;
}
Form ItemsForm() {
  Form f = MakeForm(kItemsKind, "Report Items per Customer", 480, 321, "reportitemspercustomer");
  f.groups = {{102, "Generate Report for Items per Customer",
               Join(std::vector<Row>{{kPullDown, 104, "Select Customer:", 103}},
                    PeriodRows(106, 107, 109, 110, 112, 113, true))},
              {115, "Report Sorting", SortRows(117, 118, 123, 124)}};
  f.customer = 103;
  f.periods[0] = {106, 109, 112, 1001};
  // Because of this flag the list's positions have to go through kShortPeriodPositions before they
  // mean anything to PeriodOfChoice.
  f.shortPeriodList = true;
  f.sortList = 117;
  f.descending = 123;
  f.ascending = 124;
  return f;
}
Form SalesTaxForm() {
  Form f = MakeForm(kSalesTaxKind, "Select Period for the Report", 480, 245, "datetimeperiodtype");
  f.groups = {{101, "Select period",
               Join(PeriodRows(102, 103, 105, 106, 107, 108, false),
                    std::vector<Row>{{kPullDown, 110, "Report Type:", 109}, {kPullDown, 112, "Report Format:", 111}})}};
  f.periods[0] = {102, 105, 107, 1001};
  f.taxType = 109;
  f.taxFormat = 111;
  return f;
}

// The customer list's one column beside its check boxes.
const LVColDynamicGlobal kCustomerColumns[] = {{"Customer", 14, 0, true}, {nullptr, 0, 0, false}};

// ---- The dialog ----

// What a launcher hands in and gets back.
struct Choices {
  // Borrowed from the launcher's caller, which has to keep the list alive until the dialog closes.
  // It may be null for forms that show neither a sort column nor a report type.
  const LStringList* titles = nullptr;  // the sort columns, or the sales tax report types
  int column = 0;
  bool ascending = false;
  LReportPeriod periods[2];
  LTime date = 0;
  LShortString account, budget, customer;
  LStringList customers;
  int taxType = 0, taxFormat = 0;
};

// Run creates the window through Build, then shows it modally. OnCreate fills the controls,
// OnCommand keeps the pickers and check boxes in step with the user's choices, and OnOK checks the
// input and writes it to the Choices. Both the form and the Choices are held by reference and must
// outlive the dialog.
class LReportOptionsDialog : public LDialogBase {
 public:
  LReportOptionsDialog(LProfile& business, const Form& form, Choices& choices)
      : m_business(business), m_form(form), m_choices(choices) {}

  bool Run(LWindow* parent) {
    // Build is a plain callback without a parameter for the dialog, so the instance is passed in
    // this static. It is cleared again once the controls exist, and only one dialog can be
    // building at a time.
    g_building = this;
    LDialogTemplate t;
    LDialogTemplate::Set(&t, m_form.title, m_form.width, m_form.height, &Build, false);
    CreateFromTemplate(t);
    g_building = nullptr;
    // Has to follow CreateFromTemplate, because the OK button does not exist before that.
    LSetButtonText(this, kLCmdOK, "View");
    return RunModal(parent, parent ? kLPlaceOverOwner : kLPlaceCentred);
  }

  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override { LOpenHelpTopic(m_form.help); }

 private:
  // The template's layout callback: the controls of the form, then its layout.
  static void Build(LWindow* w, int, int, bool withStandardButtons);
  void CreateControls();
  void LayOut();
  void ShowPeriod(int slot, const LReportPeriod& period);
  void OpenPeriod(int slot);
  void PeriodChoiceChanged(int slot);
  bool TakePeriod(int slot, LReportPeriod* period);
  void CheckAllRows(bool on);
  bool AllRowsChecked();

  static LReportOptionsDialog* g_building;
  LProfile& m_business;
  const Form& m_form;
  Choices& m_choices;
  // What TakePeriod has accepted so far. It is copied to g_periods only at the end of OnOK, so a
  // dialog that is refused or cancelled changes nothing that is remembered.
  RememberedPeriod m_kept[2];
};

LReportOptionsDialog* LReportOptionsDialog::g_building = nullptr;

void LReportOptionsDialog::Build(LWindow* w, int, int, bool withStandardButtons) {
  LReportOptionsDialog* dialog = g_building;
  // Does nothing for a window other than the one Run is creating just now.
  if (!dialog || dialog != w) return;
  dialog->CreateControls();
  if (withStandardButtons) LCreateStandardButtons(w);
  dialog->LayOut();
}

void LReportOptionsDialog::CreateControls() {
  for (const Group& group : m_form.groups) {
    if (group.frame) LCreateLayoutGroupBox(this, group.frame, group.title);
    for (const Row& row : group.rows) {
      if (row.label) LCreateLayoutStaticText(this, row.label, row.labelText);
      switch (row.kind) {
        case kPullDown: LCreateLayoutPullDown(this, row.control); break;
        case kDate:
          LCreateLayoutDatePicker(this, row.control, 0);
          LDatePickerRestrictToDate(this, row.control);
          break;
        case kRadios:
          // Starts a group of its own, so the two buttons below switch each other off and no
          // others.
          LStartRadioGroup(this);
          LCreateLayoutRadioButton(this, row.control, "Descending");
          LCreateLayoutRadioButton(this, row.second, "Ascending");
          break;
        case kCheckAll: LCreateLayoutCheckBox(this, row.control, row.labelText); break;
        case kCheckList: {
          LListFlags flags;
          flags.flags[0] = true;  // the header sorts
          LCreateLayoutListView(this, row.control, flags);
          break;
        }
      }
    }
  }
}

void LReportOptionsDialog::LayOut() {
  // The labels of all groups are measured together. One common width keeps the control columns
  // aligned from one group box to the next.
  std::vector<int> labels;
  for (const Group& group : m_form.groups)
    for (const Row& row : group.rows)
      if (row.label) labels.push_back(row.label);
  const int labelWidth = LLabelColumnWidth(this, labels.data(), static_cast<int>(labels.size()));
  const int margin = LLayoutCharWidths(this, 1.5f), gap = LLayoutCharWidths(this, 0.75f);
  const int rowGap = LLayoutCharHeights(this, 0.35f), field = LLayoutCharHeights(this, 1.23f);
  const int choice = LLayoutCharHeights(this, kLChoiceRowLines), cw = LLayoutCharWidths(this, 1);
  // The controls take the width the dialog's template gives, so that every group box spans it.
  const int inset = LLayoutCharWidths(this, 1.75f);
  // The template width is in unscaled units and everything subtracted from it is in pixels, hence
  // the scale factor: a width of 480 at a factor of 2 starts from 960. At least 24 character
  // widths remain even if long labels use up the rest.
  const int framed = std::max(24 * cw, LRoundHalfUp(m_form.width * GetBackingScaleFactor()) - 2 * margin -
                                           2 * inset - labelWidth - gap);
  auto& root = m_layout;
  root.BeginForWindow(this);
  // Room above the first group box's title, which the toolkit draws over its frame's top edge.
  root.BeginRow();
  // An element with ID -1 stands for no control. It is used throughout this method as empty space
  // of a given size.
  root.Add(new LGUILayoutControlElement(-1, margin, LLayoutCharHeights(this, 0.8f)));
  for (const Group& group : m_form.groups) {
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    LGUILayoutTable* table = &root;
    LGUILayoutGroupBoxTable* box = nullptr;
    if (group.frame) {
      // The tables and elements created here are handed on to Add and are not deleted in this
      // method.
      box = new LGUILayoutGroupBoxTable(group.frame);
      box->BeginForWindow(this);
      table = box;
    } else {
      table = new LGUILayoutTable;
      table->BeginForWindow(this);
    }
    // Without a box there are no insets to subtract, so the controls get both back and reach as
    // far across as a framed group would.
    const int controlWidth = group.frame ? framed : framed + 2 * inset;
    for (const Row& row : group.rows) {
      table->BeginRow();
      switch (row.kind) {
        case kPullDown:
        case kDate:
          table->Add(new LGUILayoutControlElement(row.label, labelWidth, field));
          table->Add(new LGUILayoutControlElement(-1, gap, field));
          table->Add(new LGUILayoutControlElement(row.control, controlWidth, row.kind == kPullDown ? choice : field, 100, 0));
          break;
        case kRadios: {
          // Both buttons go into a small row of their own, which then fills a single cell. Added
          // directly, they would need more columns than the label, gap and control of the other
          // rows.
          auto* pair = new LGUILayoutRowTable(this);
          pair->Add(new LGUILayoutControlElement(row.control, LGetCheckBoxWidth(this, row.control) + 2 * cw, field));
          pair->Add(new LGUILayoutControlElement(-1, gap, field));
          pair->Add(new LGUILayoutControlElement(row.second, LGetCheckBoxWidth(this, row.second) + 2 * cw, field, 100, 0));
          // Under the label and the gap, so that the columns of the rows above keep their widths.
          table->Add(new LGUILayoutControlElement(-1, labelWidth, field));
          table->Add(new LGUILayoutControlElement(-1, gap, field));
          table->Add(pair);
          break;
        }
        case kCheckAll:
        case kCheckList: {
          // Across the label, gap and control columns.
          LGUILayoutGeometry geometry;
          // The width of the three cells a labelled row has, which is also why colSpan below is 3.
          geometry.minWidth = labelWidth + gap + controlWidth;
          geometry.minHeight = row.kind == kCheckAll ? field : LLayoutCharHeights(this, 12);
          geometry.hStretch = 100;
          // Only the customer list takes up spare height; the "Check All" row above it keeps its
          // single line.
          geometry.vStretch = row.kind == kCheckList ? 100 : 0;
          geometry.colSpan = 3;
          table->Add(new LGUILayoutControlElement(row.control, geometry));
          break;
        }
      }
      table->EndRow();
      // A thin empty row keeps the rows apart. It also follows the last row, as space at the
      // bottom of the group.
      table->BeginRow();
      table->Add(new LGUILayoutControlElement(-1, margin, rowGap));
      table->EndRow();
    }
    if (box) {
      // The inner table is finished before the root receives it, and the root itself is finished
      // last of all.
      box->Finish(this);
      root.Add(box);
    } else {
      table->Finish(this);
      root.Add(table);
    }
    root.Add(new LGUILayoutControlElement(-1, margin, field));
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, rowGap * 2));
  }
  // Clear of the separator above the buttons.
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(-1, margin, LLayoutCharHeights(this, 0.8f)));
  root.Finish(this);
}

void LReportOptionsDialog::OnCreate() {
  for (int slot = 0; slot < 2; ++slot)
    if (m_form.periods[slot].list) OpenPeriod(slot);
  if (m_form.dateList) {
    LPullDownAddItems(this, m_form.dateList, kDateChoices);
    // A fallback that stays visible only if DateOfChoice below cannot work out a day.
    LDatePickerSetNow(this, m_form.date);
    LTime date = 0;
    // The remembered day is shown as it was accepted and is not worked out again from the
    // position. If "Today" was accepted on the 4th and the dialog opens again on the 5th, the
    // picker still shows the 4th.
    if (g_dateAccepted && !g_date.IsEmpty()) {
      LPullDownSelect(this, m_form.dateList, g_datePosition);
      LDatePickerSetTime(this, m_form.date, ReportOptionDialogsAtTime(g_date.c_str(), "12:00:00"));
    } else {
      LPullDownSelect(this, m_form.dateList, 1);
      if (DateOfChoice(1, &date)) LDatePickerSetTime(this, m_form.date, date);
    }
    // Attached after the opening selection, so that selection cannot send the command and replace
    // the remembered day.
    LPullDownSetChangeCommand(this, m_form.dateList, 1001);
  }
  if (m_form.account) {
    std::vector<std::string> entries;
    LShortString folder;
    // If the folder cannot be found, the list stays empty and OnOK hands back an empty account.
    if (LReportTableFolder(m_business, "Accounts", folder)) {
      LShortString description;
      for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
        // Deleted accounts are still in the table, marked with this flag, and must not be offered.
        if (scan.Record().GetInt("Deleted", 0)) continue;
        scan.Record().GetString("Description", "", description);
        // Key, one space, description. OnOK gets the key back by cutting at the first space, so
        // this form must not change on one side only.
        entries.push_back(std::string(scan.Record().Key()) + " " + description.c_str());
      }
    }
    // Compares as text and without regard to case, so "1000 Cash" comes before "200 Bank". Entries
    // that compare equal keep the order of the scan.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    for (const std::string& entry : entries) LPullDownAddItem(this, m_form.account, entry.c_str());
    LDataRecord options;
    LReadReportOptions(m_business, options);
    LShortString last;
    options.GetString("LastAccountReportSelected", "", last);
    // The whole entry was saved, description included. An account whose description has changed
    // since is therefore not found, and the first entry is selected instead.
    const int found = last.IsEmpty() ? -1 : LPullDownFindItem(this, m_form.account, last.c_str());
    LPullDownSelect(this, m_form.account, found >= 0 ? found : 0);
  }
  // Without a budget table the list stays empty, and the name OnOK reads from it is then empty
  // too.
  if (m_form.budget && m_business.m_budgets) {
    LDataRecord budget;
    for (LDataRecordIterator scan(m_business.m_budgets->Folder(), &budget); budget.IsBound(); scan.Next(&budget))
      LPullDownAddItem(this, m_form.budget, budget.Key());
    LPullDownSelect(this, m_form.budget, 0);
  }
  if (m_form.customer) {
    // Position 0 is a prompt, not a customer; OnOK refuses it. A customer who happens to be called
    // "Select" has a later position and is accepted.
    LPullDownAddItem(this, m_form.customer, "Select");
    LStringList names;
    ListCustomerNames(m_business, names, true);
    for (uint64_t i = 0; i < names.Count(); ++i) LPullDownAddItem(this, m_form.customer, names[i]);
    LPullDownSelect(this, m_form.customer, 0);
  }
  if (m_form.taxType) {
    for (uint64_t i = 0; m_choices.titles && i < m_choices.titles->Count(); ++i)
      LPullDownAddItem(this, m_form.taxType, (*m_choices.titles)[i]);
    // The remembered type is a position in the titles handed in, so it fits only while callers
    // pass the types in the same order.
    LPullDownSelect(this, m_form.taxType, g_taxType);
    LPullDownAddItems(this, m_form.taxFormat, kTaxFormats);
    LPullDownSelect(this, m_form.taxFormat, g_taxFormat);
  }
  if (m_form.sortList) {
    for (uint64_t i = 0; m_choices.titles && i < m_choices.titles->Count(); ++i)
      LPullDownAddItem(this, m_form.sortList, (*m_choices.titles)[i]);
    LPullDownSelect(this, m_form.sortList, m_choices.column);
    // A form that always opens descending overrides the direction the caller passed in.
    const bool ascending = !m_form.alwaysDescending && m_choices.ascending;
    LRadioButtonSetState(this, m_form.descending, !ascending);
    LRadioButtonSetState(this, m_form.ascending, ascending);
  }
  if (m_form.customers) {
    LListViewSetColumns(this, m_form.customers, kCustomerColumns, nullptr);
    LListViewAddCheckboxColumn(this, m_form.customers);
    LListViewSetCheckChangeCommand(this, m_form.customers, 1003);
    LStringList names;
    ListCustomerNames(m_business, names, true);
    for (uint64_t i = 0; i < names.Count(); ++i) LListViewAddRow(this, m_form.customers, names[i], nullptr);
    // Every customer starts checked, so pressing "View" at once reports on all of them.
    CheckAllRows(true);
  }
}

void LReportOptionsDialog::ShowPeriod(int slot, const LReportPeriod& period) {
  LDatePickerSetTime(this, m_form.periods[slot].start, period.start);
  LDatePickerSetTime(this, m_form.periods[slot].end, period.end);
}

void LReportOptionsDialog::OpenPeriod(int slot) {
  const PeriodIds& ids = m_form.periods[slot];
  LPullDownAddItems(this, ids.list, m_form.shortPeriodList ? kShortPeriodChoices : kPeriodChoices);
  LDatePickerSetNow(this, ids.start);
  LDatePickerSetNow(this, ids.end);
  const RememberedPeriod& kept = g_periods[m_form.kind][slot];
  // A single day passes this test, since its 00:00:00 lies before its 23:59:59. Texts that do not
  // give a start before an end are dropped in favour of the current month.
  if (kept.accepted && ReportOptionDialogsAtTime(kept.start.c_str(), "00:00:00") < ReportOptionDialogsAtTime(kept.end.c_str(), "23:59:59")) {
    LPullDownSelect(this, ids.list, kept.position);
    ShowPeriod(slot, {ReportOptionDialogsAtTime(kept.start.c_str(), "12:00:00"), ReportOptionDialogsAtTime(kept.end.c_str(), "12:00:00")});
  } else {
    // "This Month" is at 1 in the short list and at 2 in the long one. PeriodOfChoice below takes
    // long-list positions, so it gets 2 in both cases.
    LPullDownSelect(this, ids.list, m_form.shortPeriodList ? 1 : 2);
    LReportPeriod month;
    if (PeriodOfChoice(m_business, 2, &month)) ShowPeriod(slot, month);
  }
  // Attached last, so the selection made above cannot replace the period just shown.
  LPullDownSetChangeCommand(this, ids.list, ids.command);
}

void LReportOptionsDialog::PeriodChoiceChanged(int slot) {
  int position = LPullDownGetSelection(this, m_form.periods[slot].list);
  // Translates to a long-list position: 3, "This Year", becomes 6. No selection, or one outside
  // the five entries, becomes 0, which leaves the pickers as they are.
  if (m_form.shortPeriodList) position = position >= 0 && position < 5 ? kShortPeriodPositions[position] : 0;
  // Only the meaning of the choice is changed; the list goes on showing "Select Period".
  if (position == 0 && m_form.selectSetsThisMonth) position = 2;
  LReportPeriod period;
  if (PeriodOfChoice(m_business, position, &period)) ShowPeriod(slot, period);
}

bool LReportOptionsDialog::TakePeriod(int slot, LReportPeriod* period) {
  const PeriodIds& ids = m_form.periods[slot];
  LShortString start, end;
  // The pickers decide, not the list, so days the user has set by hand count even though the list
  // still names another period.
  DayOfPicker(this, ids.start, start);
  DayOfPicker(this, ids.end, end);
  // Both days are included in full: 1 to 31 March runs from 00:00:00 on the 1st to 23:59:59 on the
  // 31st. The same day in both pickers gives one whole day.
  const LReportPeriod taken{ReportOptionDialogsAtTime(start.c_str(), "00:00:00"), ReportOptionDialogsAtTime(end.c_str(), "23:59:59")};
  if (const char* refusal = LReportPeriodRefusal(taken)) {
    // On a refusal neither the output nor m_kept has been touched for this slot, and the dialog
    // stays open.
    LShowBubbleTip(this, ids.end, refusal);
    return false;
  }
  *period = taken;
  // Kept once the whole dialog is accepted.
  RememberedPeriod& kept = m_kept[slot];
  kept.accepted = true;
  // The position is kept along with the days, even when the days were changed by hand afterwards.
  // OpenPeriod shows both again as they were.
  kept.position = LPullDownGetSelection(this, ids.list);
  kept.start = start;
  kept.end = end;
  return true;
}

void LReportOptionsDialog::CheckAllRows(bool on) {
  const int rows = LListViewGetRowCount(this, m_form.customers);
  for (int row = 0; row < rows; ++row) LListViewSetRowChecked(this, m_form.customers, row, on);
  LCheckBoxSetState(this, m_form.checkAll, on);
}

bool LReportOptionsDialog::AllRowsChecked() {
  const int rows = LListViewGetRowCount(this, m_form.customers);
  // An empty list counts as fully checked. OnOK therefore counts the chosen names itself and does
  // not rely on this.
  for (int row = 0; row < rows; ++row)
    if (!LListViewIsRowChecked(this, m_form.customers, row)) return false;
  return true;
}

void LReportOptionsDialog::OnCommand(int command, int extraDetail) {
  // The first period and the date list share command 1001. This works because no form has both; a
  // form that did would never reach the date branch.
  if (command == 1001 && m_form.periods[0].list) {
    PeriodChoiceChanged(0);
  } else if (command == 1002 && m_form.periods[1].list) {
    PeriodChoiceChanged(1);
  } else if (command == 1001 && m_form.dateList) {
    LTime date = 0;
    if (DateOfChoice(LPullDownGetSelection(this, m_form.dateList), &date)) LDatePickerSetTime(this, m_form.date, date);
  } else if (command == m_form.checkAll && m_form.checkAll) {
    // Copies the box's state to every row. The second half of the condition keeps a command of 0
    // from matching in dialogs that have no such box.
    CheckAllRows(LCheckBoxGetState(this, m_form.checkAll));
  } else if (command == 1003 && m_form.customers) {
    // "Check All" is on exactly when every row is checked.
    LCheckBoxSetState(this, m_form.checkAll, AllRowsChecked());
  } else {
    // Whatever the form does not handle itself goes on to the base dialog.
    LDialogBase::OnCommand(command, extraDetail);
  }
}

bool LReportOptionsDialog::OnOK() {
  // Everything is checked before anything is handed back, so a refusal leaves the outputs alone.
  Choices taken;
  if (m_form.customer) {
    std::string name = LPullDownSelectedText(this, m_form.customer);
    // Covers the prompt at position 0, a missing selection (below 0) and an empty text. Reading
    // name[0] of an empty std::string is allowed and gives the terminating zero.
    if (LPullDownGetSelection(this, m_form.customer) <= 0 || !name[0]) {
      LShowBubbleTip(this, m_form.customer, "Please select a customer");
      return false;
    }
    taken.customer = name;
  }
  // If the second period is refused after the first was taken, m_kept holds the first one for now.
  // The next attempt overwrites it, and g_periods is still unchanged.
  for (int slot = 0; slot < 2; ++slot)
    if (m_form.periods[slot].list && !TakePeriod(slot, &taken.periods[slot])) return false;
  if (m_form.customers) {
    const int rows = LListViewGetRowCount(this, m_form.customers);
    for (int row = 0; row < rows; ++row)
      if (LListViewIsRowChecked(this, m_form.customers, row))
        taken.customers.Add(LListViewItemText(this, m_form.customers, row, 0));
    // Also refuses when the business has no customers at all, so the caller never gets an empty
    // list from an accepted dialog.
    if (taken.customers.Count() == 0) {
      LShowBubbleTip(this, m_form.customers, "Please select a customer");
      return false;
    }
  }
  // No step from here on can refuse, so the remembered values may be written directly. A new check
  // that can fail belongs above this point.
  if (m_form.date) {
    LShortString day;
    DayOfPicker(this, m_form.date, day);
    taken.date = ReportOptionDialogsAtTime(day.c_str(), "12:00:00");
    g_dateAccepted = true;
    g_datePosition = LPullDownGetSelection(this, m_form.dateList);
    g_date = day;
  }
  if (m_form.account) {
    std::string entry = LPullDownSelectedText(this, m_form.account);
    // An empty selection does not overwrite the account saved earlier. The result of saving is
    // ignored: failing to remember the account does not hold up the report.
    if (entry[0]) {
      (void)LChangeMiscRecord(m_business, kMiscOptions,
                              [&](LDataRecord& options) { options.SetString("LastAccountReportSelected", entry); });
    }
    // "1000 Cash in bank" gives "1000". Without a space find returns npos and substr keeps the
    // whole text, so an empty entry simply stays empty.
    taken.account = LShortString(std::string_view(entry).substr(0, entry.find(' ')));
  }
  if (m_form.budget) {
    std::string name = LPullDownSelectedText(this, m_form.budget);
    taken.budget = name;
  }
  if (m_form.taxType) {
    // A list without a selection reports a negative position, which becomes the first entry here.
    taken.taxType = std::max(0, LPullDownGetSelection(this, m_form.taxType));
    taken.taxFormat = std::max(0, LPullDownGetSelection(this, m_form.taxFormat));
    g_taxType = taken.taxType;
    g_taxFormat = taken.taxFormat;
  }
  if (m_form.sortList) {
    taken.column = std::max(0, LPullDownGetSelection(this, m_form.sortList));
    taken.ascending = LRadioButtonGetState(this, m_form.ascending);
  }
  // Only slots the form really has were marked as accepted by TakePeriod; the others leave their
  // entry in g_periods alone.
  for (int slot = 0; slot < 2; ++slot)
    if (m_kept[slot].accepted) g_periods[m_form.kind][slot] = m_kept[slot];
  taken.titles = m_choices.titles;
  // Every output is overwritten, including those the form has no control for, which get their
  // defaults. A launcher should therefore read back only what its form asks for.
  m_choices.column = taken.column;
  m_choices.ascending = taken.ascending;
  m_choices.periods[0] = taken.periods[0];
  m_choices.periods[1] = taken.periods[1];
  m_choices.date = taken.date;
  m_choices.account = taken.account;
  m_choices.budget = taken.budget;
  m_choices.customer = taken.customer;
  m_choices.customers = taken.customers;
  m_choices.taxType = taken.taxType;
  m_choices.taxFormat = taken.taxFormat;
  return true;
}

// Returns after the modal dialog has closed. The choices are written only by an accepted OnOK, so
// they are still as passed in when this returns false.
bool RunForm(LWindow* parent, LProfile& business, const Form& form, Choices& choices) {
  LReportOptionsDialog dialog(business, form, choices);
  return dialog.Run(parent);
}

}  // namespace

// A time other than 0 fixes "now" for every period and date choice; 0 goes back to the real clock.
void LSetReportOptionsTime(LTime now) { g_now = now; }
LTime LReportOptionsNow() { return g_now ? g_now : LCurrentTime(); }

// Puts the remembered periods, date and tax choices back to their starting values. The last
// account is not among them: it is stored in the business's options record and survives this call.
void LForgetReportOptionChoices() {
  for (auto& kind : g_periods)
    for (RememberedPeriod& period : kind) period = RememberedPeriod();
  g_dateAccepted = false;
  g_datePosition = 1;
  g_date.Clear();
  g_taxType = g_taxFormat = 0;
}

const char* LReportPeriodRefusal(const LReportPeriod& period) {
  // Equal times are accepted; only an end before the start is refused.
  if (period.end < period.start) return "End date needs to be after start date.";
  // 365.25 days a year: a period of exactly the longest length still passes.
  constexpr LTime kLongest = static_cast<LTime>(kLMaxReportPeriodYears) * 36525 * 864;
  static_assert(kLMaxReportPeriodYears == 100, "the refusal names the longest period");
  // A period of 36525 whole days ends at 23:59:59, one second short of the limit, and passes. One
  // more day is refused.
  if (period.end - period.start > kLongest)
    return "The period is longer than 100 years. Choose a start and end date at most 100 years apart.";
  return nullptr;
}

bool AskReportPeriod(LWindow* parent, LProfile& business, LReportPeriod* period) {
  Choices choices;
  // Built on the first call and kept from then on. The dialog only holds a reference to it, and a
  // form has nothing in it that depends on the business.
  static const Form form = PeriodForm();
  // The caller's output is untouched unless the dialog was accepted; the other launchers do the
  // same.
  if (!RunForm(parent, business, form, choices)) return false;
  *period = choices.periods[0];
  return true;
}

// Each period is checked by itself. Nothing compares the two, so they may overlap and the
// "previous" one may even be the later.
bool AskReportPeriods(LWindow* parent, LProfile& business, LReportPeriod* period, LReportPeriod* previous) {
  Choices choices;
  static const Form form = PeriodsForm();
  if (!RunForm(parent, business, form, choices)) return false;
  *period = choices.periods[0];
  *previous = choices.periods[1];
  return true;
}

// The date comes back at 12:00:00 of the chosen day, not at its start or end.
bool AskReportDate(LWindow* parent, LProfile& business, LTime* date) {
  Choices choices;
  static const Form form = DateForm();
  if (!RunForm(parent, business, form, choices)) return false;
  *date = choices.date;
  return true;
}

// The account is the key alone, without the description shown in the list. It is empty when there
// was no account to choose.
bool AskReportAccountAndPeriod(LWindow* parent, LProfile& business, LReportPeriod* period, LShortString* account) {
  Choices choices;
  static const Form form = AccountForm();
  if (!RunForm(parent, business, form, choices)) return false;
  *period = choices.periods[0];
  *account = choices.account;
  return true;
}

// True does not guarantee a name: with no budgets to list, accepting the dialog gives an empty
// one.
bool AskReportBudget(LWindow* parent, LProfile& business, LShortString* budget) {
  Choices choices;
  static const Form form = BudgetForm();
  if (!RunForm(parent, business, form, choices)) return false;
  *budget = choices.budget;
  return true;
}

namespace {

// The sort dialogs share their inputs and outputs.
bool RunSortForm(LWindow* parent, LProfile& business, const Form& form, const LStringList& titles, int* column,
                 bool* ascending, Choices& choices) {
  choices.titles = &titles;
  // Column and direction go both ways: they set what the dialog opens with and receive what was
  // chosen. The column is a position in titles, starting at 0.
  choices.column = *column;
  choices.ascending = *ascending;
  if (!RunForm(parent, business, form, choices)) return false;
  *column = choices.column;
  *ascending = choices.ascending;
  return true;
}

}  // namespace

// The direction passed in does not show, since this form always opens on "Descending"; the
// direction chosen is still handed back.
bool AskReportSortColumn(LWindow* parent, LProfile& business, const LStringList& titles, int* column,
                         bool* ascending) {
  Choices choices;
  static const Form form = SortForm();
  return RunSortForm(parent, business, form, titles, column, ascending, choices);
}

bool AskReportPeriodAndSort(LWindow* parent, LProfile& business, const LStringList& titles, LReportPeriod* period,
                            int* column, bool* ascending) {
  Choices choices;
  static const Form form = PeriodSortForm();
  // The helper has already written the column and direction by the time it returns true; what is
  // left is the part only this dialog asks for.
  if (!RunSortForm(parent, business, form, titles, column, ascending, choices)) return false;
  *period = choices.periods[0];
  return true;
}

bool AskReportPeriodSortAndCustomers(LWindow* parent, LProfile& business, const LStringList& titles,
                                     LReportPeriod* period, LStringList* customers, int* column, bool* ascending) {
  Choices choices;
  static const Form form = PeriodCustomersForm();
  // The caller's customer list is replaced, not added to, and holds at least one name after an
  // accepted dialog.
  if (!RunSortForm(parent, business, form, titles, column, ascending, choices)) return false;
  *period = choices.periods[0];
  *customers = choices.customers;
  return true;
}

bool AskAgingReportOptions(LWindow* parent, LProfile& business, const LStringList& titles, LStringList* customers,
                           int* column, bool* ascending) {
  Choices choices;
  static const Form form = AgingForm();
  if (!RunSortForm(parent, business, form, titles, column, ascending, choices)) return false;
  *customers = choices.customers;
  return true;
}

bool AskItemsPerCustomerOptions(LWindow* parent, LProfile& business, const LStringList& titles,
                                LReportPeriod* period, LShortString* customer, int* column, bool* ascending) {
  Choices choices;
  static const Form form = ItemsForm();
  // A customer is always named on success, because OnOK refuses the "Select" entry.
  if (!RunSortForm(parent, business, form, titles, column, ascending, choices)) return false;
  *period = choices.periods[0];
  *customer = choices.customer;
  return true;
}

bool AskSalesTaxReportOptions(LWindow* parent, LProfile& business, const LStringList& types, LReportPeriod* period,
                              int* type, int* format) {
  Choices choices;
  // The same member that carries the sort columns elsewhere holds the report types here. This form
  // has no sort list, so it calls RunForm directly and skips the sort helper.
  choices.titles = &types;
  static const Form form = SalesTaxForm();
  // Type and format come back as list positions starting at 0, the type in the caller's own list
  // and the format in kTaxFormats.
  if (!RunForm(parent, business, form, choices)) return false;
  *period = choices.periods[0];
  *type = choices.taxType;
  *format = choices.taxFormat;
  return true;
}
