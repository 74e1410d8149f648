// The "Customer Statements" dialog: the layout, the dialog's states and checks, and the run that
// sends the chosen customers' statements, then the main window command that opens it.
#include "app/desktop/customer_statements_dialog.h"

#include <time.h>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "output/document_job.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/controls/views.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/customer_list_output.h"

namespace {

// The list's one column, "Customer", beside the check-box column.
const LVColDynamicGlobal kCustomerColumns[] = {{"Customer", 14, 0, true}, {nullptr, 0, 0, false}};

}  // namespace

// Positions are in unscaled units from x0 and y0, so the same layout can be placed anywhere in a
// window, with or without the button row. The date pickers and buttons are handed these units
// directly; the other controls go through rect.
void LayOutCustomerStatementsDialog(LWindow* w, int x0, int y0, bool withButtons) {
  const double s = w->GetBackingScaleFactor();
  // Adding 0.5 rounds to the nearest pixel: at a scale of 1.5 a height of 21 gives 31.5 and
  // becomes 32.
  auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
  auto rect = [&px](int x, int y, int width, int height) -> LPixelRect {
    return {px(x), px(y), px(width), px(height)};
  };
  LCreateGroupBox(w, kCsFilterGroup, "Customer Filter", rect(x0 + 18, y0 + 14, 444, 270));
  LCreateCheckBox(w, kCsCheckAll, "Check All", rect(x0 + 30, y0 + 40, 418, 21));
  LListFlags flags;
  flags.flags[0] = true;  // the header sorts
  LCreateListView(w, kCsCustomerList, flags, rect(x0 + 30, y0 + 66, 418, 204));
  LCreateCheckBox(w, kCsSortByDate, "Sort by Date", rect(x0 + 18, y0 + 294, 444, 21));
  // Each call opens a new group, which keeps sort direction, period and output method independent:
  // OnCreate turns on one button in each.
  LStartRadioGroup(w);
  LCreateRadioButton(w, kCsDescending, "Descending", rect(x0 + 42, y0 + 320, 420, 21));
  LCreateRadioButton(w, kCsAscending, "Ascending", rect(x0 + 42, y0 + 346, 420, 21));
  LCreateGroupBox(w, kCsPeriodGroup, "Select Period", rect(x0 + 18, y0 + 382, 444, 156));
  LStartRadioGroup(w);
  LCreateRadioButton(w, kCsAutomaticPeriod, "Automatically use month or oldest due", rect(x0 + 30, y0 + 408, 418, 21));
  LCreateRadioButton(w, kCsEnteredPeriod, "Enter statement period", rect(x0 + 30, y0 + 434, 418, 21));
  LCreateStaticText(w, kCsStartLabel, "Start date:", rect(x0 + 54, y0 + 472, 209, 21));
  LCreateDatePickerAt(w, kCsStartPicker, 0, {double(x0 + 264), double(y0 + 470), 184, 24});
  LCreateStaticText(w, kCsEndLabel, "End date:", rect(x0 + 54, y0 + 504, 209, 21));
  LCreateDatePickerAt(w, kCsEndPicker, 0, {double(x0 + 264), double(y0 + 502), 184, 24});
  LStartRadioGroup(w);
  // OnOK finds the method by counting up from kCsPrint, so the IDs of these five buttons must be
  // consecutive.
  LCreateRadioButton(w, kCsPrint, "Print", rect(x0 + 18, y0 + 548, 136, 21));
  LCreateRadioButton(w, kCsPrintPreview, "Print Preview", rect(x0 + 162, y0 + 548, 136, 21));
  LCreateRadioButton(w, kCsEmail, "Email", rect(x0 + 306, y0 + 548, 156, 21));
  LCreateRadioButton(w, kCsFax, "Fax", rect(x0 + 18, y0 + 574, 136, 21));
  LCreateRadioButton(w, kCsSaveAsPdf, "Save as PDF", rect(x0 + 162, y0 + 574, 300, 21));
  if (withButtons) {
    LCreateHelpButton(w, x0 + 18, y0 + 610);
    LCreateCancelButton(w, x0 + 248, y0 + 610, 100);
    LCreateOKButton(w, x0 + 362, y0 + 610, 100);
  }
}

LDialogTemplate LCustomerStatementsDialog::Template() {
  LDialogTemplate t;
  // With x0 at 0 the width of 480 gives equal margins: 18 on the left, 444 of controls and 18 on
  // the right.
  LDialogTemplate::Set(&t, "Customer Statements", 480, 647, &LayOutCustomerStatementsDialog, false);
  return t;
}

// The rows must be in the list before CheckAll runs, since it ticks only the rows that exist.
// Without a customer store the list stays empty, and OnOK then refuses to go on.
void LCustomerStatementsDialog::OnCreate() {
  LListViewSetColumns(this, kCsCustomerList, kCustomerColumns, nullptr);
  LListViewAddCheckboxColumn(this, kCsCustomerList);
  LListViewSetCheckChangeCommand(this, kCsCustomerList, kCsRowCheckChanged);
  if (m_business.m_customers) {
    LDataRecord customer;
    // The iterator binds the record to each customer in turn, and the loop ends when the record is
    // no longer bound. The key is the row's text, which OnOK later reads back as the customer's
    // name.
    for (LDataRecordIterator scan(m_business.m_customers->Folder(), &customer); customer.IsBound();
         scan.Next(&customer)) {
      LListViewAddRow(this, kCsCustomerList, customer.Key(), nullptr);
    }
  }
  LListViewSortByColumn(this, kCsCustomerList, 0, true);
  CheckAll(true);
  LCheckBoxSetState(this, kCsSortByDate, true);
  LRadioButtonSetState(this, kCsAscending, true);
  LRadioButtonSetState(this, kCsAutomaticPeriod, true);
  LRadioButtonSetState(this, kCsPrintPreview, true);
  LTime start = 0, end = 0;
  // The pickers get real dates although the automatic period is chosen, because OnOK compares them
  // in either mode.
  LThisMonthSoFar(time(nullptr), &start, &end);
  LDatePickerSetTime(this, kCsStartPicker, start);
  LDatePickerSetTime(this, kCsEndPicker, end);
}

void LCustomerStatementsDialog::CheckAll(bool on) {
  const int rows = LListViewGetRowCount(this, kCsCustomerList);
  for (int row = 0; row < rows; ++row) LListViewSetRowChecked(this, kCsCustomerList, row, on);
  // The box is written last, so it ends at the value asked for even if ticking the rows had
  // cleared it through OnCommand.
  LCheckBoxSetState(this, kCsCheckAll, on);
}

// Only the enabled state changes. A disabled picker or radio button keeps its value, which comes
// back into use when its option is chosen again.
void LCustomerStatementsDialog::UpdateCommandStates() {
  const bool sorting = LCheckBoxGetState(this, kCsSortByDate);
  LEnableControl(this, kCsDescending, sorting);
  LEnableControl(this, kCsAscending, sorting);
  const bool entered = LRadioButtonGetState(this, kCsEnteredPeriod);
  for (int id : {kCsStartPicker, kCsStartLabel, kCsEndPicker, kCsEndLabel}) LEnableControl(this, id, entered);
}

void LCustomerStatementsDialog::OnCommand(int command, int extraDetail) {
  if (command == kCsCheckAll) {
    CheckAll(LCheckBoxGetState(this, kCsCheckAll));
  } else if (command == kCsRowCheckChanged) {
    // A change to a single row means the box may no longer speak for all rows, so it is cleared.
    // It is not set again when the user ticks the last row by hand.
    if (LCheckBoxGetState(this, kCsCheckAll)) LCheckBoxSetState(this, kCsCheckAll, false);
  } else {
    LDialogBase::OnCommand(command, extraDetail);
    return;
  }
  UpdateCommandStates();
}

bool LCustomerStatementsDialog::OnOK() {
  // The pickers are checked whatever the period mode, so a period entered later is never upside down.
  const LTime start = LDatePickerGetTime(this, kCsStartPicker);
  const LTime end = LDatePickerGetTime(this, kCsEndPicker);
  // Equal times pass, so start and end may be the same; only an earlier end is refused. Both
  // checks come before the first write to m_choice, so a refused OK leaves the choice as it was.
  if (end < start) {
    LShowBubbleTip(this, kCsEndPicker, "End date needs to be after start date.");
    return false;
  }
  std::vector<std::string> names;
  const int rows = LListViewGetRowCount(this, kCsCustomerList);
  for (int row = 0; row < rows; ++row) {
    if (!LListViewIsRowChecked(this, kCsCustomerList, row)) continue;
    names.emplace_back(LListViewItemText(this, kCsCustomerList, row, 0));
  }
  if (names.empty()) {
    LShowBubbleTip(this, kCsCustomerList, "Please select a customer");
    return false;
  }
  // The names are appended, not put in place of old ones, so the caller has to start with an empty
  // list, as ShowCustomerStatementsDialog does.
  m_choice.customers.insert(m_choice.customers.end(), names.begin(), names.end());
  // 0 stands for the automatic period and 1 for the entered one. The dates are stored in both
  // cases, and the mode goes along with them into each job.
  m_choice.periodMode = LRadioButtonGetState(this, kCsAutomaticPeriod) ? 0 : 1;
  m_choice.periodStart = start;
  m_choice.periodEnd = end;
  m_choice.method = 1;
  // The offset from kCsPrint is the method number. The 1 set before the loop, the print preview,
  // stands if none of the buttons is on.
  for (int method = 0; method <= 4; ++method) {
    if (LRadioButtonGetState(this, kCsPrint + method)) m_choice.method = method;
  }
  m_choice.sortByDate = LCheckBoxGetState(this, kCsSortByDate);
  // Without sorting the direction buttons are disabled, so their state is ignored and ascending is
  // stored.
  m_choice.ascending = m_choice.sortByDate ? LRadioButtonGetState(this, kCsAscending) : true;
  return true;
}

// Each customer gets a job of its own, and a failure does not stop the rest: with three customers
// and the second failing, the result is 2.
int LSendCustomerStatements(LProfile& profile, LWindow* owner, const LCustomerStatementsChoice& choice) {
  int made = 0;
  for (const std::string& name : choice.customers) {
    LStatementJob job;
    job.business = &profile;
    // The job holds a pointer into the choice's string, so choice must stay unchanged while the
    // job runs.
    job.customer = name.c_str();
    job.periodFlag = choice.periodMode;
    job.periodStart = choice.periodStart;
    job.periodEnd = choice.periodEnd;
    job.sort = choice.sortByDate;
    job.ascending = choice.ascending;
    // The statement sends leave the preview to this layer, which may open the preview window.
    const bool done = choice.method == 1
                          ? ShowCustomerStatementPrintPreview(owner, job, false, "Customer Statements", false, false)
                          : SendCustomerStatement(profile, owner, choice.method, job);
    if (done) ++made;
  }
  return made;
}

int ShowCustomerStatementsDialog(LProfile& profile, LWindow* owner) {
  // The choice is declared before the dialog because the dialog writes its result there and must
  // not outlive it. It is read only after DoModal reports success.
  LCustomerStatementsChoice choice;
  LCustomerStatementsDialog dialog(profile, choice);
  if (!dialog.DoModal(owner ? owner->m_view : nullptr, LCustomerStatementsDialog::Template())) return 0;
  if (choice.customers.empty()) return 0;
  return LSendCustomerStatements(profile, owner, choice);
}

namespace {

// The business is asked for when the command runs, not at registration, and the count of
// statements is dropped because an action returns nothing.
void ActCustomerStatements(MainDialog& window, int) { (void)ShowCustomerStatementsDialog(window.Business(), &window); }

}  // namespace

void LRegisterCustomerStatementsCommand() {
  (void)LRegisterMainCommand(kCustomerStatementsCommand, &ActCustomerStatements);
}
