// The customer group list window: its tables, the fill, and the add, rename, delete and find
// commands over the group operations.
#include "windows/sales/customer_group_list_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "contacts/customer_groups.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "ui/controls/list_view.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"

namespace {

namespace CustomerGroupListIds = LCustomerGroupListIds;

// The row with a null title ends the table, as no count is passed with it.
const LVColDynamicGlobal kCustomerGroupListColumns[] = {{"Group", 17, 0, true}, {nullptr, 0, 0, false}};

// OnCreate passes the number of these rows as a literal 4, so a row added or removed here needs
// that number changed too.
const LToolBarItemRow kCustomerGroupListTools[] = {
    {0, CustomerGroupListIds::kCmdSelect, 387, "Select", "Select", "Select this customer group"},
    {0, CustomerGroupListIds::kCmdAdd, 388, "Add", "Add", "Add a new group"},
    {0, CustomerGroupListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected group"},
    {0, CustomerGroupListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected group"},
};

// One table serves both the window's keys and the pop-up menu. Delete has two shortcuts, Command-D
// and Command-Delete. Return alone selects, while Option-Return edits.
const LShortcutRow kCustomerGroupListKeys[] = {
    {kLKeyCommand | 'N', 0, 0, CustomerGroupListIds::kCmdAdd},     {kLKeyOption | kLKeyReturn, 0, 0, CustomerGroupListIds::kCmdEdit},
    {kLKeyCommand | 'D', 0, 0, CustomerGroupListIds::kCmdDelete},  {kLKeyCommand | kLKeyDelete, 0, 0, CustomerGroupListIds::kCmdDelete},
    {kLKeyReturn, 0, 0, CustomerGroupListIds::kCmdSelect},          {kLKeyCommand | 'F', 0, 0, CustomerGroupListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, CustomerGroupListIds::kCmdFindNext},
};
constexpr int kCustomerGroupListKeyCount = static_cast<int>(sizeof kCustomerGroupListKeys / sizeof kCustomerGroupListKeys[0]);

// Finding looks in column 0, the group name; -1 ends the list.
const int kCustomerGroupFindColumns[] = {0, -1};

// Add is left out because IsCommandEnabled allows it whatever is selected. The zero ends the list.
const int kCustomerGroupListToolCommands[] = {CustomerGroupListIds::kCmdDelete, CustomerGroupListIds::kCmdEdit, CustomerGroupListIds::kCmdSelect, 0};
// The entries are matched by position, so they must keep the field order of LRecordListKind. The
// two texts with %s are format strings and need to keep that one placeholder.
const LRecordListKind kCustomerGroupList = {
    "CustomerGroupList", 80, 80, "Customer Groups", "CustomerGroupList", "customergroupslist",
    CustomerGroupListIds::kList, CustomerGroupListIds::kCmdSelection, CustomerGroupListIds::kCmdDoubleClick,
    CustomerGroupListIds::kCmdMenu, nullptr, nullptr, "Please select a customer group", kCustomerGroupFindColumns,
    {"Find Customer Group", "No Group Found", "No more groups matching '%s' could be found."},
    "No group matching '%s' could be found.", kCustomerGroupListColumns, kCustomerGroupListToolCommands,
    {CustomerGroupListIds::kCmdAdd, CustomerGroupListIds::kCmdEdit, CustomerGroupListIds::kCmdDelete,
     CustomerGroupListIds::kCmdFind, CustomerGroupListIds::kCmdFindNext, CustomerGroupListIds::kCmdSelect}};

// An exact, case-sensitive test of the beginning of a text. It is used on outcome messages, so the
// wording of those messages matters to this window.
bool Begins(const char* text, const char* start) { return strncmp(text, start, strlen(start)) == 0; }

}  // namespace

LCustomerGroupListWindow::LCustomerGroupListWindow(LProfile& profile, bool selectMode)
    : LRecordListWindow(profile, kCustomerGroupList, selectMode) {}

// The order counts: the tool bar must exist before a button is hidden, the list before it is
// filled, and the rows before the command states, which depend on the row and selection counts.
void LCustomerGroupListWindow::OnCreate() {
  CreateFrame(kCustomerGroupListTools, 4, kCustomerGroupListKeys, kCustomerGroupListKeyCount);
  if (!m_selectMode) m_toolBar.HideItem(CustomerGroupListIds::kCmdSelect, true);
  CreateList();
  Refill();
  UpdateCommandStates();
}

void LCustomerGroupListWindow::Refill(const char* select) {
  // Taken before the rows are deleted, because the current selection goes with them.
  const std::string selected = SelectionToKeep(select, 0);
  LListViewDeleteAllRows(this, CustomerGroupListIds::kList);
  LShortString folder;
  std::vector<std::string> keys;
  // Without a data store, or when the table does not open, keys stays empty and the list shows no
  // groups; no message is given.
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(folder, "CustomerGroups"))
    LListRecordKeys(folder.c_str(), keys);
  // The record key is itself the group name, so no record has to be read to fill the list.
  for (const std::string& key : keys) LListViewAddRow(this, CustomerGroupListIds::kList, key.c_str(), nullptr);
  Resort(selected);
}

// Delete takes several groups at once, but Edit and Select need exactly one. Select is refused
// outside select mode as well, which also covers the Return key and the pop-up menu, where hiding
// the tool button has no effect.
bool LCustomerGroupListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, CustomerGroupListIds::kList);
  switch (command) {
    case CustomerGroupListIds::kCmdDelete: return selected > 0;
    case CustomerGroupListIds::kCmdEdit: return selected == 1;
    case CustomerGroupListIds::kCmdSelect: return m_selectMode && selected == 1;
    case CustomerGroupListIds::kCmdFind: return LListViewGetRowCount(this, CustomerGroupListIds::kList) > 0;
    case CustomerGroupListIds::kCmdFindNext: return Searched();
    default: return true;
  }
}

void LCustomerGroupListWindow::PopUpMenu() {
  PopUpMenuRows({{CustomerGroupListIds::kCmdSelect, "Select Group"},
                 {CustomerGroupListIds::kCmdAdd, "Add New Group"},
                 {CustomerGroupListIds::kCmdDelete, "Delete this Group"},
                 {CustomerGroupListIds::kCmdEdit, "Edit this Group"}, {0, nullptr},
                 {CustomerGroupListIds::kCmdFind, "Find Customer Group"},
                 {CustomerGroupListIds::kCmdFindNext, "Find Next Customer Group"}},
                kCustomerGroupListKeys, kCustomerGroupListKeyCount, CustomerGroupListIds::kCmdSelect);
}

void LCustomerGroupListWindow::Edit(bool adding) {
  if (adding) {
    EnterGroupName("");
    return;
  }
  if (LListViewGetSelectedCount(this, CustomerGroupListIds::kList) != 1) return;
  const std::string oldName = LListViewSelectedText(this, CustomerGroupListIds::kList);
  // EnterGroupName takes an empty old name to mean a new group, so an empty text must not reach it
  // from here or a rename would turn into an add.
  if (!oldName.empty()) EnterGroupName(oldName);
}

// The typed text lives outside the loop, so after a refusal the prompt comes back with what the
// user last entered. The loop ends when the user cancels, when the name is saved, or on an outcome
// that is neither saved nor refused.
void LCustomerGroupListWindow::EnterGroupName(const std::string& oldName) {
  std::string typed = oldName;
  for (;;) {
    if (!LPromptForText(&typed, "Enter New Group Name", m_view, "Enter New Group Name:", "editcustomergroupname",
                        nullptr, "OK"))
      return;
    LOperationOutcome outcome;
    if (oldName.empty()) {
      outcome = AddCustomerGroup(m_business, typed.c_str());
    } else {
      // The answers gather over the inner loop: each question's answer is stored and the rename is
      // called again with the same names, until it returns something other than a question. They
      // are declared inside the outer loop, so a newly typed name starts without answers given for
      // an earlier one.
      LAnswers answers;
      for (;;) {
        LBlockingWaitHandler waiter;
        outcome = RenameCustomerGroup(&waiter, m_business, oldName.c_str(), typed.c_str(), answers);
        if (!outcome.IsQuestion()) break;
        answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                        outcome.yesButton.c_str(), outcome.noButton.c_str()));
      }
    }
    if (outcome.IsSaved()) {
      // The list is refilled with the trimmed name, since that is the one to look for: for " Trade
      // " the row to select is "Trade".
      LShortString name;
      LTrimmedCopy(typed.c_str(), name);
      Refill(name.c_str());
      return;
    }
    // What gets here was neither saved nor refused. An add shows its message in that case; a
    // rename shows one just for kFailed, and any other kind ends without a box.
    if (!outcome.IsRefused()) {
      // A rename that stopped part way shows the groups as they stand.
      if (oldName.empty() || outcome.kind == LOutcomeKind::kFailed) LShowErrorMessage(this, outcome.message.c_str());
      if (!oldName.empty()) Refill();
      return;
    }
    // A blank name is re-entered; any other refusal tries again.
    const bool blank = Begins(outcome.message.c_str(), "Customer group name cannot be blank");
    // Title and button follow from how the refusal text begins, so if the wording in the group
    // operations changes, the text compared above must change with it; otherwise a blank name is
    // announced as "Existing Group".
    if (!AskWithTwoButtons(m_view, outcome.message.c_str(), blank ? "Blank Group Name" : "Existing Group",
                           blank ? "Re-enter" : "Try Again", "Cancel"))
      return;
  }
}

void LCustomerGroupListWindow::DeleteSelected() {
  // The names are copied out of the list first, so the work below does not depend on the rows or
  // the selection.
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, CustomerGroupListIds::kList, 0);
  if (names.empty()) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete the selected customer group(s)?",
                             "Delete Customer Group(s)", "Delete", "Cancel"))
    return;
  LStringList groups;
  for (const std::string& name : names) groups.Add(name.c_str());
  const std::vector<LOperationOutcome> outcomes = DeleteCustomerGroups(m_business, groups);
  // One group that cannot be deleted does not hide the result of the others: saved outcomes are
  // passed over and each remaining one gets its own message.
  for (const LOperationOutcome& outcome : outcomes) {
    if (outcome.IsSaved()) continue;
    if (Begins(outcome.message.c_str(), "The Default group"))
      LShowErrorBox(this, outcome.message.c_str(), "Group Delete");
    else
      LShowErrorMessage(this, outcome.message.c_str());
  }
  // Runs after failures too, as some of the groups may have been deleted.
  Refill();
}

// The chosen name is read after Run has returned, while the window object still exists. *chosen is
// written just when the result is true; outside select mode the result is false however the window
// was closed.
bool RunCustomerGroupList(LWindow* owner, LProfile& profile, bool selectMode, LShortString* chosen) {
  LCustomerGroupListWindow window(profile, selectMode);
  window.Run(owner);
  if (!selectMode || window.ChosenName().IsEmpty()) return false;
  if (chosen) *chosen = window.ChosenName();
  return true;
}
