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

const LVColDynamicGlobal kCustomerGroupListColumns[] = {{"Group", 17, 0, true}, {nullptr, 0, 0, false}};

const LToolBarItemRow kCustomerGroupListTools[] = {
    {0, CustomerGroupListIds::kCmdSelect, 387, "Select", "Select", "Select this customer group"},
    {0, CustomerGroupListIds::kCmdAdd, 388, "Add", "Add", "Add a new group"},
    {0, CustomerGroupListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected group"},
    {0, CustomerGroupListIds::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected group"},
};

const LShortcutRow kCustomerGroupListKeys[] = {
    {kLKeyCommand | 'N', 0, 0, CustomerGroupListIds::kCmdAdd},     {kLKeyOption | kLKeyReturn, 0, 0, CustomerGroupListIds::kCmdEdit},
    {kLKeyCommand | 'D', 0, 0, CustomerGroupListIds::kCmdDelete},  {kLKeyCommand | kLKeyDelete, 0, 0, CustomerGroupListIds::kCmdDelete},
    {kLKeyReturn, 0, 0, CustomerGroupListIds::kCmdSelect},          {kLKeyCommand | 'F', 0, 0, CustomerGroupListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, CustomerGroupListIds::kCmdFindNext},
};
constexpr int kCustomerGroupListKeyCount = static_cast<int>(sizeof kCustomerGroupListKeys / sizeof kCustomerGroupListKeys[0]);

bool Begins(const char* text, const char* start) { return strncmp(text, start, strlen(start)) == 0; }

}  // namespace

LCustomerGroupListWindow::LCustomerGroupListWindow(LProfile& profile, bool selectMode)
    : m_business(profile), m_selectMode(selectMode) {}

void LCustomerGroupListWindow::Run(LWindow* owner) {
  DoModal(owner ? owner->m_view : nullptr, "CustomerGroupList", 80, 30, 80, 15);
}

void LCustomerGroupListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Customer Groups");
  m_toolBar.SetIdentifier(m_selectMode ? "CustomerGroupListWithSelect" : "CustomerGroupListWithoutSelect", "");
  SetShortcutTable(kCustomerGroupListKeys, kCustomerGroupListKeyCount);
  CreateToolBar(kCustomerGroupListTools, 4, kCustomerGroupListKeys, kCustomerGroupListKeyCount);
  if (!m_selectMode) m_toolBar.HideItem(CustomerGroupListIds::kCmdSelect, true);
  LCreateListView(this, CustomerGroupListIds::kList, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, CustomerGroupListIds::kList, kCustomerGroupListColumns, nullptr);
  LListViewSorterAttach(&m_sorter, this, CustomerGroupListIds::kList);
  LListViewSetSelectionCommand(this, CustomerGroupListIds::kList, CustomerGroupListIds::kCmdSelection);
  LListViewSetDoubleClickCommand(this, CustomerGroupListIds::kList, CustomerGroupListIds::kCmdDoubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, CustomerGroupListIds::kList)) manager->SetRightClickCommand(CustomerGroupListIds::kCmdMenu);
  Refill();
  UpdateCommandStates();
}

void LCustomerGroupListWindow::OnDestroy() {
  LListViewSaveAndDetach(this, CustomerGroupListIds::kList, nullptr);
  LToolbarWindow::OnDestroy();
}

void LCustomerGroupListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  if (LFindListView(this, CustomerGroupListIds::kList)) LListViewSetRect(this, CustomerGroupListIds::kList, kCustomerGroupListColumns, {x, y, w, h});
}

void LCustomerGroupListWindow::OnHelp() { LOpenHelpTopic("customergroupslist"); }

void LCustomerGroupListWindow::Refill(const char* select) {
  std::string selected = select ? select : "";
  if (!select && LListViewGetSelectedCount(this, CustomerGroupListIds::kList) > 0) selected = LListViewSelectedText(this, CustomerGroupListIds::kList);
  LListViewDeleteAllRows(this, CustomerGroupListIds::kList);
  LShortString folder;
  std::vector<std::string> keys;
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(folder, "CustomerGroups"))
    LListRecordKeys(folder.c_str(), keys);
  for (const std::string& key : keys) LListViewAddRow(this, CustomerGroupListIds::kList, key.c_str(), nullptr);
  LListViewSorterResort(this, CustomerGroupListIds::kList);
  if (!selected.empty()) LListViewSelectRowWithText(this, CustomerGroupListIds::kList, selected.c_str());
}

bool LCustomerGroupListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, CustomerGroupListIds::kList);
  switch (command) {
    case CustomerGroupListIds::kCmdDelete: return selected > 0;
    case CustomerGroupListIds::kCmdEdit: return selected == 1;
    case CustomerGroupListIds::kCmdSelect: return m_selectMode && selected == 1;
    case CustomerGroupListIds::kCmdFind: return LListViewGetRowCount(this, CustomerGroupListIds::kList) > 0;
    case CustomerGroupListIds::kCmdFindNext: return m_search[0] != 0;
    default: return true;
  }
}

void LCustomerGroupListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, CustomerGroupListIds::kList)) return;
  for (int command : {CustomerGroupListIds::kCmdDelete, CustomerGroupListIds::kCmdEdit, CustomerGroupListIds::kCmdSelect}) m_toolBar.EnableCommand(command, IsCommandEnabled(command));
}

void LCustomerGroupListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  const struct {
    int command;
    const char* title;
  } rows[] = {{CustomerGroupListIds::kCmdSelect, "Select Group"},       {CustomerGroupListIds::kCmdAdd, "Add New Group"},
              {CustomerGroupListIds::kCmdDelete, "Delete this Group"},  {CustomerGroupListIds::kCmdEdit, "Edit this Group"},
              {0, nullptr},                          {CustomerGroupListIds::kCmdFind, "Find Customer Group"},
              {CustomerGroupListIds::kCmdFindNext, "Find Next Customer Group"}};
  for (const auto& row : rows) {
    if (row.command == CustomerGroupListIds::kCmdSelect && !m_selectMode) continue;
    if (!row.command) {
      menu.AddSeparator();
      continue;
    }
    menu.AddItemWithShortcut(row.command, row.title, FindMenuShortcut(row.command, kCustomerGroupListKeys, kCustomerGroupListKeyCount).value);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LCustomerGroupListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case CustomerGroupListIds::kCmdAdd: AddGroup(); break;
    case CustomerGroupListIds::kCmdEdit:
      if (IsCommandEnabled(command)) RenameGroup();
      break;
    case CustomerGroupListIds::kCmdDoubleClick:
      if (!m_selectMode) {
        if (IsCommandEnabled(CustomerGroupListIds::kCmdEdit)) RenameGroup();
        break;
      }
      [[fallthrough]];
    case CustomerGroupListIds::kCmdSelect:
      if (TakeSelection()) EndDialog(kLCmdCancel);
      return;
    case CustomerGroupListIds::kCmdDelete:
      if (IsCommandEnabled(command)) DeleteSelected();
      break;
    case CustomerGroupListIds::kCmdFind: Find(false); break;
    case CustomerGroupListIds::kCmdFindNext: Find(true); break;
    case CustomerGroupListIds::kCmdMenu: PopUpMenu(); break;
    case CustomerGroupListIds::kCmdSelection: break;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

bool LCustomerGroupListWindow::OnOK() {
  if (!m_selectMode) return true;
  if (TakeSelection()) return true;
  LShowBubbleTip(this, CustomerGroupListIds::kList, "Please select a customer group", 1, nullptr);
  return false;
}

bool LCustomerGroupListWindow::TakeSelection() {
  if (!m_selectMode || LListViewGetSelectedCount(this, CustomerGroupListIds::kList) != 1) return false;
  m_chosen = LListViewSelectedText(this, CustomerGroupListIds::kList);
  return !m_chosen.IsEmpty();
}

void LCustomerGroupListWindow::AddGroup() {
  std::string typed;
  for (;;) {
    if (!LPromptForText(&typed, "Enter New Group Name", m_view, "Enter New Group Name:", "editcustomergroupname",
                        nullptr, "OK"))
      return;
    const LOperationOutcome outcome = AddCustomerGroup(m_business, typed.c_str());
    if (outcome.IsSaved()) {
      LShortString name;
      LTrimmedCopy(typed.c_str(), name);
      Refill(name.c_str());
      return;
    }
    if (!outcome.IsRefused()) {
      LShowErrorMessage(this, outcome.message.c_str());
      return;
    }
    // A blank name is re-entered; any other refusal tries again.
    const bool blank = Begins(outcome.message.c_str(), "Customer group name cannot be blank");
    if (!AskWithTwoButtons(m_view, outcome.message.c_str(), blank ? "Blank Group Name" : "Existing Group",
                           blank ? "Re-enter" : "Try Again", "Cancel"))
      return;
  }
}

void LCustomerGroupListWindow::RenameGroup() {
  if (LListViewGetSelectedCount(this, CustomerGroupListIds::kList) != 1) return;
  const std::string oldName = LListViewSelectedText(this, CustomerGroupListIds::kList);
  if (oldName.empty()) return;
  std::string typed = oldName.c_str();
  for (;;) {
    if (!LPromptForText(&typed, "Enter New Group Name", m_view, "Enter New Group Name:", "editcustomergroupname",
                        nullptr, "OK"))
      return;
    LAnswers answers;
    LOperationOutcome outcome;
    for (;;) {
      LBlockingWaitHandler waiter;
      outcome = RenameCustomerGroup(&waiter, m_business, oldName.c_str(), typed.c_str(), answers);
      if (!outcome.IsQuestion()) break;
      answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                      outcome.yesButton.c_str(), outcome.noButton.c_str()));
    }
    if (outcome.IsSaved()) {
      LShortString name;
      LTrimmedCopy(typed.c_str(), name);
      Refill(name.c_str());
      return;
    }
    if (!outcome.IsRefused()) {
      if (outcome.kind == LOutcomeKind::kFailed) LShowErrorMessage(this, outcome.message.c_str());
      Refill();
      return;
    }
    const bool blank = Begins(outcome.message.c_str(), "Customer group name cannot be blank");
    if (!AskWithTwoButtons(m_view, outcome.message.c_str(), blank ? "Blank Group Name" : "Existing Group",
                           blank ? "Re-enter" : "Try Again", "Cancel"))
      return;
  }
}

void LCustomerGroupListWindow::DeleteSelected() {
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, CustomerGroupListIds::kList, 0);
  if (names.empty()) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete the selected customer group(s)?",
                             "Delete Customer Group(s)", "Delete", "Cancel"))
    return;
  LStringList groups;
  for (const std::string& name : names) groups.Add(name.c_str());
  const std::vector<LOperationOutcome> outcomes = DeleteCustomerGroups(m_business, groups);
  for (const LOperationOutcome& outcome : outcomes) {
    if (outcome.IsSaved()) continue;
    if (Begins(outcome.message.c_str(), "The Default group"))
      LShowErrorBox(this, outcome.message.c_str(), "Group Delete");
    else
      LShowErrorMessage(this, outcome.message.c_str());
  }
  Refill();
}

void LCustomerGroupListWindow::Find(bool next) {
  static const int kColumnsSearched[] = {0, -1};
  LLongString message;
  if (!next) {
    if (LListViewGetRowCount(this, CustomerGroupListIds::kList) == 0) return;
    std::string typed = m_search;
    if (!LPromptForText(&typed, "Find Customer Group", m_view, "Enter the search term here:", "findstring", nullptr,
                        "OK"))
      return;
    LShortString trimmed;
    LTrimmedCopy(typed.c_str(), trimmed);
    m_search = trimmed.c_str();
    if (FindListRowByText(this, CustomerGroupListIds::kList, kColumnsSearched, m_search.c_str(), 0, &m_continueRow)) return;
    message.AppendFormat("No group matching '%s' could be found.", m_search);
    LShowInfoMessage(this, message.c_str(), "No Group Found");
    return;
  }
  if (!m_search[0]) return;
  if (FindListRowByText(this, CustomerGroupListIds::kList, kColumnsSearched, m_search.c_str(), m_continueRow, &m_continueRow)) return;
  message.AppendFormat("No more groups matching '%s' could be found.", m_search);
  m_continueRow = 0;
  LShowInfoMessage(this, message.c_str(), "Search Complete");
}

bool RunCustomerGroupList(LWindow* owner, LProfile& profile, bool selectMode, LShortString* chosen) {
  LCustomerGroupListWindow window(profile, selectMode);
  window.Run(owner);
  if (!selectMode || window.ChosenGroup().IsEmpty()) return false;
  if (chosen) *chosen = window.ChosenGroup();
  return true;
}
