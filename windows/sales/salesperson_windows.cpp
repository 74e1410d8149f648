// The salesperson dialog and the salesperson list window.
#include "windows/sales/salesperson_windows.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "contacts/salespeople.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"

namespace {

namespace S = LSalesPersonIds;

// Lets the user add, rename and delete salespeople through a list window and a one-field dialog.
// The list is filled from the salespeople table's folder and refilled when that folder changes;
// its Add and Edit commands open the dialog, which passes the typed name to SaveSalesPerson, and
// Delete passes the selected names to DeleteSalesPeople. Both operations report through an
// LOperationOutcome, and the long ones run inside a progress window. The static tables describe
// columns, tools, keys and menus to the base list window, so a command has to agree across them
// and IsCommandEnabled.
const char kRenameTitle[] = "Changing references to the salesperson";

// Runs the operation in the progress window when it has work that takes long (a rename or a
// deletion); directly when no progress window can be shown.
LOperationOutcome InProgressWindow(LWindow* owner, const std::function<LOperationOutcome(LWaitHandler*)>& work) {
  // Filled by the callback through a reference, so the caller gets the full outcome and not just
  // the task's 0 or 2.
  LOperationOutcome outcome;
  LCallbackProgressTask task(kRenameTitle, [&](LWaitHandler* waiter) {
    outcome = work(waiter);
    return outcome.IsSaved() ? 0 : 2;
  });
  // Starts as not saved; the callback's return value is 0 only for a saved outcome.
  task.result = 2;
  // Without a progress window the work still has to happen, so it runs here with no wait handler.
  if (!LProgressTask::Run(&task, owner ? owner->m_view : nullptr)) outcome = work(nullptr);
  return outcome;
}

// Edits one name in place: m_name refers to the caller's string, which must outlive the dialog and
// changes only after a successful save.
class LSalesPersonDlg : public LDialogBase {
 public:
  LSalesPersonDlg(LProfile& profile, LShortString& name) : m_profile(profile), m_name(name) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Salesperson", 340, 62,
                         [](LWindow* w, int, int, bool withStandardButtons) {
                           LCreateLayoutStaticText(w, S::kGroup, "Salesperson information");
                           LCreateLayoutStaticText(w, S::kNameLabel, "Name:");
                           LCreateLayoutTextInput(w, S::kName, LEditFlags());
                           LLayOutFieldRows(w, {{-1, S::kGroup}, {S::kNameLabel, S::kName}});
                           if (withStandardButtons) LCreateStandardButtons(w);
                         },
                         false);
    CreateFromTemplate(t);
    // Without an owner there is no window to be placed over, so the dialog is centred.
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  void OnCreate() override {
    SetHelpTopic("salesperson");
    if (!m_name.IsEmpty()) LSetControlText(this, S::kName, m_name.c_str());
    LSetButtonText(this, kLCmdOK, "Save");
    LSetButtonText(this, kLCmdCancel, "Back");
  }


  // Saves by repeated calls: each question answered yes is noted in answers and the save is tried
  // again with the same typed text. Every other ending returns false, which leaves the caller's
  // name untouched.
  bool OnOK() override {
    std::string typed = LControlText(this, S::kName);
    LShortString trimmed;
    LTrimmedCopy(typed.c_str(), trimmed);
    // The trimmed copy serves only this comparison; the save gets the text as typed. With "Ann"
    // stored, " Ann " is no rename, while "Anna" is. An empty m_name means a new salesperson,
    // never a rename.
    const bool renaming = !m_name.IsEmpty() && !(trimmed == m_name);
    LAnswers answers;
    // Allows four calls of the save in all, so a question that keeps coming back cannot hold the
    // user in an endless loop.
    for (int round = 0; round < 4; ++round) {
      // A fresh copy each round keeps whatever an unfinished save writes into it away from m_name.
      LShortString name(m_name.c_str());
      auto save = [&](LWaitHandler* waiter) { return SaveSalesPerson(waiter, m_profile, typed.c_str(), answers, name); };
      // The progress window appears only once the rename has been confirmed. The first round of a
      // rename therefore runs directly and normally just brings back the question; the round after
      // the yes does the long work.
      const LOperationOutcome outcome = renaming && answers.IsYes(LQuestion::kChangeSalesPersonName)
                                            ? InProgressWindow(this, save)
                                            : save(nullptr);
      switch (outcome.kind) {
        case LOutcomeKind::kSaved: m_name = name; return true;
        case LOutcomeKind::kQuestion:
          if (!AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(), outcome.yesButton.c_str(),
                                 outcome.noButton.c_str()))
            return false;
          answers.Set(outcome.question, true);
          // Continues the for loop, not the switch, and so calls the save again with the new
          // answer.
          continue;
        case LOutcomeKind::kRefused:
          // Focus goes to the field first, then the bubble shows the reason there, ready for the
          // name to be corrected.
          LFocusControl(this, S::kName);
          LShowBubbleTip(this, S::kName, outcome.message.c_str(), 2, nullptr);
          return false;
        case LOutcomeKind::kCancelled: return false;
        case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
      }
    }
    return false;
  }

 private:
  LProfile& m_profile;
  LShortString& m_name;
};

// The row with a null title ends the table.
const LVColDynamicGlobal kSalespersonListColumns[] = {{"Name", 30, 0, true}, {nullptr, 0, 0, false}};

const LToolBarItemRow kSalespersonTools[] = {
    {0, S::kCmdAdd, 388, "Add", "Add", "Add a new Salesperson"},
    {0, S::kCmdDelete, 390, "Delete", "Delete", "Delete selected Salesperson(s)"},
    {0, S::kCmdEdit, 391, "Edit", "Edit", "Edit details for selected Salesperson"},
};

// The key code for forward delete, 117 (0x75), goes in the top byte, giving 0x75000000. The other
// shortcuts use a character or a named key instead.
constexpr uint32_t kForwardDeleteKey = 117u << 24;
// Shared by the window frame, the window menu and the pop-up menu, so a shortcut changed here
// changes in all three.
const LShortcutRow kSalespersonKeys[] = {
    {kLKeyCommand | 'N', 0, 0, S::kCmdAdd},          {kLKeyOption | kLKeyReturn, 0, 0, S::kCmdEdit},
    {kForwardDeleteKey, 0, 0, S::kCmdDelete},        {kLKeyCommand | 'F', 0, 0, S::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, S::kCmdFindNext},
};
constexpr int kSalespersonKeyCount = static_cast<int>(sizeof kSalespersonKeys / sizeof kSalespersonKeys[0]);

const char kSalespersonColumnSettings[] = "SalesPersonListColumnWidths";
const char kSalespersonSortSettings[] = "SalesPersonListSortSettings";

const LMenuTableRow kSalespersonWindowMenu[] = {
    {-1, "Salesperson", -1},
    {S::kCmdAdd, "Add &New Salesperson", -1},
    {S::kCmdDelete, "Delete this Salesperson", -1},
    {S::kCmdEdit, "Edit this Salesperson", -1},
    {0, nullptr, -1},
    {S::kCmdFind, "Find Salesperson", -1},
    {S::kCmdFindNext, "Find Next Salesperson", -1},
    {-1, nullptr, -1},
};
// Counts all eight rows, the title row and the closing row included.
constexpr int kSalespersonWindowMenuRows = static_cast<int>(sizeof kSalespersonWindowMenu / sizeof kSalespersonWindowMenu[0]);

// Find looks in column 0, the name; -1 ends the list.
const int kSalespersonFindColumns[] = {0, -1};

// The tools that depend on the selection, ended by 0. Add is left out because it is enabled
// whatever is selected.
const int kSalespersonToolCommands[] = {S::kCmdDelete, S::kCmdEdit, 0};
// Filled by position, so the entries must stay in the order of LRecordListKind's fields.
const LRecordListKind kSalespersonList = {
    "SalesPersonList", 110, 95, "Salespeople", "SalesPersonList", "salespersonlist", S::kList,
    S::kCmdSelection, S::kCmdDoubleClick, S::kCmdMenu, kSalespersonColumnSettings, kSalespersonSortSettings, nullptr,
    kSalespersonFindColumns,
    {"Find Salesperson", "No Salesperson Found", "No more salesperson matching '%s' could be found."}, nullptr, kSalespersonListColumns, kSalespersonToolCommands,
    {S::kCmdAdd, S::kCmdEdit, S::kCmdDelete, S::kCmdFind, S::kCmdFindNext, 0}};

}  // namespace

bool RunSalesPersonDlg(LWindow* owner, LProfile& profile, LShortString& name) {
  LSalesPersonDlg dialog(profile, name);
  return dialog.Run(owner);
}

LSalesPersonListWindow::LSalesPersonListWindow(LProfile& profile)
    : LRecordListWindow(profile, kSalespersonList, false) {}

// The order matters: the list must exist before FillList adds rows, and the command states come
// last because they depend on the row count and the selection.
void LSalesPersonListWindow::OnCreate() {
  CreateFrame(kSalespersonTools, static_cast<int>(sizeof kSalespersonTools / sizeof kSalespersonTools[0]), kSalespersonKeys, kSalespersonKeyCount);
  CreateList();
  SetWindowMenu(kSalespersonWindowMenu, kSalespersonWindowMenuRows, kSalespersonKeys, kSalespersonKeyCount);
  FillList();
  // A business without a salespeople table gets an empty list and no folder to watch.
  if (m_business.m_salesPeople)
    m_refresh.Watch(this, S::kList, 0, {m_business.m_salesPeople->Folder()}, [this] { FillList(); });
  UpdateCommandStates();
}

void LSalesPersonListWindow::FillList(const char* select) {
  // Taken before the rows are deleted, since the selection goes with them.
  const std::string selected = SelectionToKeep(select, 0);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, S::kList);
  if (m_business.m_salesPeople) {
    // All names are read before the first row is added, so the table scan is over by the time the
    // list view changes.
    std::vector<std::string> names;
    for (LDataTableScan scan(m_business.m_salesPeople->Folder()); scan.Record().IsBound(); scan.Next())
      names.push_back(scan.Record().Key());
    for (const std::string& name : names) LListViewAddRow(this, S::kList, name.c_str(), nullptr);
  }
  // Rows were added in table order; this puts them in the list's sort order and selects the kept
  // name again.
  Resort(selected);
}

// Delete takes one or more rows, Edit exactly one: with two of three rows selected, Delete is on
// and Edit off. Find Next also needs an earlier search to continue.
bool LSalesPersonListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, S::kList);
  const int rows = LListViewGetRowCount(this, S::kList);
  switch (command) {
    case S::kCmdDelete: return selected > 0;
    case S::kCmdEdit: return selected == 1;
    case S::kCmdFind: return rows > 0;
    case S::kCmdFindNext: return rows > 0 && Searched();
    default: return true;
  }
}

void LSalesPersonListWindow::UpdateCommandStates() {
  LRecordListWindow::UpdateCommandStates();
  // This can run before the view or the list exists, when there would be no rows to count.
  if (!m_view || !LFindListView(this, S::kList)) return;
  for (int command : {S::kCmdAdd, S::kCmdDelete, S::kCmdEdit, S::kCmdFind, S::kCmdFindNext})
    EnableWindowMenuItem(command, IsCommandEnabled(command));
}

void LSalesPersonListWindow::PopUpMenu() {
  PopUpMenuRows({{S::kCmdAdd, "Add New Salesperson"}, {S::kCmdDelete, "Delete this Salesperson"},
                 {S::kCmdEdit, "Edit this Salesperson"}, {0, nullptr}, {S::kCmdFind, "Find Salesperson"},
                 {S::kCmdFindNext, "Find Next Salesperson"}},
                kSalespersonKeys, kSalespersonKeyCount);
}

// An empty name tells the dialog to add. After a save the list is refilled with the name the
// dialog handed back, so a renamed salesperson stays selected under the new name; after Back
// nothing is refilled.
void LSalesPersonListWindow::Edit(bool adding) {
  LShortString name;
  if (!adding) {
    name = LListViewSelectedText(this, S::kList).c_str();
  }
  if (RunSalesPersonDlg(this, m_business, name)) FillList(name.c_str());
}

void LSalesPersonListWindow::DeleteSelected() {
  // The names are copied before the question is asked, so the deletion goes by name and does not
  // depend on row positions, which a refill could change.
  LStringList names;
  for (int row = 0; row < LListViewGetRowCount(this, S::kList); ++row)
    if (LListViewIsRowSelected(this, S::kList, row)) names.Add(LListViewItemText(this, S::kList, row, 0));
  if (names.Count() == 0) return;
  if (!ConfirmWithTwoButtons(m_view,
                             "Are you sure you want to delete the selected Salesperson(s)? All data associations "
                             "with the salesperson(s) will be removed.",
                             "Delete Salespeople", "Delete", "Cancel"))
    return;
  const LOperationOutcome outcome =
      InProgressWindow(this, [&](LWaitHandler* waiter) { return DeleteSalesPeople(waiter, m_business, names); });
  // A cancelled deletion shows no message.
  if (outcome.kind == LOutcomeKind::kFailed || outcome.IsRefused()) LShowErrorMessage(this, outcome.message.c_str());
  // Refills whatever the outcome, so the list shows what the table now holds.
  FillList();
}

void ShowSalesPersonList(LWindow* owner, LProfile& profile) {
  // The window is a local object and lives only until Run returns.
  LSalesPersonListWindow window(profile);
  window.Run(owner);
}
