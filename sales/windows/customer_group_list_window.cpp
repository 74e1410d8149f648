// The customer group list window: its tables, the fill, and the add, rename, delete and find
// commands over the group operations.
#include "sales/windows/customer_group_list_window.h"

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

namespace L = LCustomerGroupListIds;

// The row with a null name ends the table, which is passed on without a count. The group name is
// column 0, the number that DeleteSelected and Find rely on.
const LVColDynamicGlobal kColumns[] = {{"Group", 17, 0, true}, {nullptr, 0, 0, false}};

// CreateToolBar is given the number of these rows as a literal 4, so adding or removing a row
// means changing that call too.
const LToolBarItemRow kTools[] = {
    {0, L::kCmdSelect, 387, "Select", "Select", "Select this customer group"},
    {0, L::kCmdAdd, 388, "Add", "Add", "Add a new group"},
    {0, L::kCmdDelete, 390, "Delete", "Delete", "Delete selected group"},
    {0, L::kCmdEdit, 391, "Edit", "Edit", "Edit details of selected group"},
};

// The key code sits in the top byte, where a modifier can be or'ed in below it; the letter
// shortcuts use the character itself instead.
constexpr uint32_t kDeleteKey = 51u << 24;
constexpr uint32_t kReturnKey = 36u << 24;
// One table feeds the window's shortcuts, the toolbar and the pop-up menu, so a change here
// reaches all three. Delete has two rows, Command-D and Command with the delete key.
const LShortcutRow kKeys[] = {
    {kLKeyCommand | 'N', 0, 0, L::kCmdAdd},     {kLKeyOption | kReturnKey, 0, 0, L::kCmdEdit},
    {kLKeyCommand | 'D', 0, 0, L::kCmdDelete},  {kLKeyCommand | kDeleteKey, 0, 0, L::kCmdDelete},
    {kReturnKey, 0, 0, L::kCmdSelect},          {kLKeyCommand | 'F', 0, 0, L::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, L::kCmdFindNext},
};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);

// Case-sensitive prefix test. It tells outcomes apart by the wording of their messages, so
// rewording a message in the group operations also changes which title and buttons the user sees
// here.
bool Begins(const char* text, const char* start) { return strncmp(text, start, strlen(start)) == 0; }

}  // namespace

LCustomerGroupListWindow::LCustomerGroupListWindow(LProfile& profile, bool selectMode)
    : m_business(profile), m_selectMode(selectMode) {}

// The modal result is dropped on purpose: what was picked is read from ChosenGroup afterwards. A
// null owner is allowed and gives a dialog without an owner view.
void LCustomerGroupListWindow::Run(LWindow* owner) {
  (void)DoModal(owner ? owner->m_view : nullptr, "CustomerGroupList", 80, 30, 80, 15);
}

// The list has to exist before columns, sorter and commands are attached to it, and it is filled
// before the command states are worked out, because those depend on its rows and selection.
void LCustomerGroupListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Customer Groups");
  // The toolbar has one identifier per mode, as its visible buttons differ: Select is hidden when
  // the window only manages groups.
  m_toolBar.SetIdentifier(m_selectMode ? "CustomerGroupListWithSelect" : "CustomerGroupListWithoutSelect", "");
  SetShortcutTable(kKeys, kKeyCount);
  CreateToolBar(kTools, 4, kKeys, kKeyCount);
  if (!m_selectMode) m_toolBar.HideItem(L::kCmdSelect, true);
  LCreateListView(this, L::kList, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, L::kList, kColumns, nullptr);
  LListViewSorterAttach(&m_sorter, this, L::kList);
  LListViewSetSelectionCommand(this, L::kList, L::kCmdSelection);
  LListViewSetDoubleClickCommand(this, L::kList, L::kCmdDoubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, L::kList)) manager->SetRightClickCommand(L::kCmdMenu);
  Refill();
  UpdateCommandStates();
}

void LCustomerGroupListWindow::OnDestroy() {
  // The list is saved and detached before the base class tears down the window.
  LListViewSaveAndDetach(this, L::kList, nullptr);
  LToolbarWindow::OnDestroy();
}

void LCustomerGroupListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  // A resize can arrive before OnCreate has made the list, hence the check.
  if (LFindListView(this, L::kList)) LListViewSetRect(this, L::kList, kColumns, {x, y, w, h});
}

void LCustomerGroupListWindow::OnHelp() { LOpenHelpTopic("customergroupslist"); }

// Rebuilds the rows from the record keys of the CustomerGroups table. With a null select the
// present selection is kept by its text; a name selects that row instead, and an empty string
// selects nothing.
void LCustomerGroupListWindow::Refill(const char* select) {
  char text[260] = {};
  std::string selected = select ? select : "";
  // This must be read before the rows are deleted, or there is no selection left to restore.
  if (!select && LListViewGetSelectedCount(this, L::kList) > 0) selected = LListViewGetSelectedText(this, L::kList, text);
  LListViewDeleteAllRows(this, L::kList);
  LShortString folder;
  std::vector<std::string> keys;
  // Without a data store, or when the table does not open, keys stays empty and the list is shown
  // empty.
  if (m_business.m_dataStore && m_business.m_dataStore->OpenTable(folder, "CustomerGroups"))
    LListRecordKeys(folder.c_str(), keys);
  for (const std::string& key : keys) (void)LListViewAddRow(this, L::kList, key.c_str(), nullptr);
  LListViewSorterResort(this, L::kList);
  // Selecting by text after the sort makes the row's final position irrelevant.
  if (!selected.empty()) LListViewSelectRowWithText(this, L::kList, selected.c_str());
}

// Delete accepts several rows, while Edit and Select need exactly one. With three rows selected,
// Delete is enabled and the other two are not.
bool LCustomerGroupListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, L::kList);
  switch (command) {
    case L::kCmdDelete: return selected > 0;
    case L::kCmdEdit: return selected == 1;
    case L::kCmdSelect: return m_selectMode && selected == 1;
    case L::kCmdFind: return LListViewGetRowCount(this, L::kList) > 0;
    case L::kCmdFindNext: return m_search[0] != 0;
    default: return true;
  }
}

void LCustomerGroupListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, L::kList)) return;
  for (int command : {L::kCmdDelete, L::kCmdEdit, L::kCmdSelect}) m_toolBar.EnableCommand(command, IsCommandEnabled(command));
}

void LCustomerGroupListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  const struct {
    int command;
    const char* title;
  } rows[] = {{L::kCmdSelect, "Select Group"},       {L::kCmdAdd, "Add New Group"},
              {L::kCmdDelete, "Delete this Group"},  {L::kCmdEdit, "Edit this Group"},
              {0, nullptr},                          {L::kCmdFind, "Find Customer Group"},
              {L::kCmdFindNext, "Find Next Customer Group"}};
  for (const auto& row : rows) {
    // Outside select mode the Select row is left out altogether rather than shown disabled.
    if (row.command == L::kCmdSelect && !m_selectMode) continue;
    if (!row.command) {
      menu.AddSeparator();
      continue;
    }
    menu.AddItemWithShortcut(row.command, row.title, FindMenuShortcut(row.command, kKeys, kKeyCount).value);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LCustomerGroupListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case L::kCmdAdd: AddGroup(); break;
    case L::kCmdEdit:
      if (IsCommandEnabled(command)) RenameGroup();
      break;
    case L::kCmdDoubleClick:
      // A double click renames when managing groups; in select mode it falls through and acts as
      // Select.
      if (!m_selectMode) {
        if (IsCommandEnabled(L::kCmdEdit)) RenameGroup();
        break;
      }
      [[fallthrough]];
    case L::kCmdSelect:
      // The dialog ends with the cancel code even though a group was taken. RunCustomerGroupList
      // judges by the chosen name, not by this code. The return skips the state update below,
      // since the window may be closing.
      if (TakeSelection()) EndDialog(kLCmdCancel);
      return;
    case L::kCmdDelete:
      if (IsCommandEnabled(command)) DeleteSelected();
      break;
    case L::kCmdFind: Find(false); break;
    case L::kCmdFindNext: Find(true); break;
    case L::kCmdMenu: PopUpMenu(); break;
    // A changed selection needs no action beyond the update of the command states after the
    // switch.
    case L::kCmdSelection: break;
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

// When managing groups OK simply closes. In select mode it closes only once a single group is
// taken; otherwise the tip explains why the window stays open.
bool LCustomerGroupListWindow::OnOK() {
  if (!m_selectMode) return true;
  if (TakeSelection()) return true;
  LShowBubbleTip(this, L::kList, "Please select a customer group", 1, nullptr);
  return false;
}

// Stores the choice for the caller. Unless exactly one row is selected it returns false and leaves
// m_chosen as it was.
bool LCustomerGroupListWindow::TakeSelection() {
  if (!m_selectMode || LListViewGetSelectedCount(this, L::kList) != 1) return false;
  char text[260] = {};
  m_chosen = LListViewGetSelectedText(this, L::kList, text);
  return !m_chosen.IsEmpty();
}

void LCustomerGroupListWindow::AddGroup() {
  // Declared outside the loop so that a refused name is still in the buffer when the prompt
  // returns for correction.
  char typed[260] = {};
  for (;;) {
    if (!LPromptForText(typed, "Enter New Group Name", m_view, "Enter New Group Name:", "editcustomergroupname",
                        nullptr, "OK"))
      return;
    const LOperationOutcome outcome = AddCustomerGroup(m_business, typed);
    if (outcome.IsSaved()) {
      LShortString name;
      // The trimmed name is looked up in the list, so typing " Retail " selects the row "Retail".
      LTrimmedCopy(typed, name);
      Refill(name.c_str());
      return;
    }
    // Only a refusal can be cured by another name; any other failure is reported and ends the
    // command.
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
  char text[260] = {};
  if (LListViewGetSelectedCount(this, L::kList) != 1) return;
  // The old name is kept apart from the edited text, because every attempt renames from it.
  const std::string oldName = LListViewGetSelectedText(this, L::kList, text);
  if (oldName.empty()) return;
  char typed[260];
  snprintf(typed, sizeof typed, "%s", oldName.c_str());
  for (;;) {
    if (!LPromptForText(typed, "Enter New Group Name", m_view, "Enter New Group Name:", "editcustomergroupname",
                        nullptr, "OK"))
      return;
    // Fresh answers for each typed name: a reply given about one name must not carry over to the
    // next.
    LAnswers answers;
    LOperationOutcome outcome;
    // The rename is run again after each question with all answers so far, until its outcome is no
    // longer a question.
    for (;;) {
      LBlockingWaitHandler waiter;
      outcome = RenameCustomerGroup(&waiter, m_business, oldName.c_str(), typed, answers);
      if (!outcome.IsQuestion()) break;
      answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                      outcome.yesButton.c_str(), outcome.noButton.c_str()));
    }
    if (outcome.IsSaved()) {
      LShortString name;
      LTrimmedCopy(typed, name);
      Refill(name.c_str());
      return;
    }
    if (!outcome.IsRefused()) {
      // Only a real failure is shown. Other endings, neither saved nor refused, close quietly, and
      // the list is read again in both cases.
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
  // The names are copied before the confirmation, so the deletion covers the rows that were
  // selected when the command began.
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, L::kList, 0);
  if (names.empty()) return;
  if (!ConfirmWithTwoButtons(m_view, "Are you sure you want to delete the selected customer group(s)?",
                             "Delete Customer Group(s)", "Delete", "Cancel"))
    return;
  LStringList groups;
  for (const std::string& name : names) groups.Add(name.c_str());
  const std::vector<LOperationOutcome> outcomes = DeleteCustomerGroups(m_business, groups);
  // Each group has its own outcome. If two of three are saved, one message appears and the two
  // deletions stand.
  for (const LOperationOutcome& outcome : outcomes) {
    if (outcome.IsSaved()) continue;
    if (Begins(outcome.message.c_str(), "The Default group"))
      LShowErrorBox(this, outcome.message.c_str(), "Group Delete");
    else
      LShowErrorMessage(this, outcome.message.c_str());
  }
  Refill();
}

// m_search and m_continueRow carry the search from one call to the next: Find sets the term and
// starts at row 0, Find Next goes on from the stored row.
void LCustomerGroupListWindow::Find(bool next) {
  // The -1 ends the list of columns; only the group name is searched.
  static const int kColumnsSearched[] = {0, -1};
  LLongString message;
  if (!next) {
    if (LListViewGetRowCount(this, L::kList) == 0) return;
    char typed[260];
    snprintf(typed, sizeof typed, "%s", m_search);
    if (!LPromptForText(typed, "Find Customer Group", m_view, "Enter the search term here:", "findstring", nullptr,
                        "OK"))
      return;
    LShortString trimmed;
    LTrimmedCopy(typed, trimmed);
    snprintf(m_search, sizeof m_search, "%s", trimmed.c_str());
    if (FindListRowByText(this, L::kList, kColumnsSearched, m_search, 0, &m_continueRow)) return;
    message.AppendFormat("No group matching '%s' could be found.", m_search);
    LShowInfoMessage(this, message.c_str(), "No Group Found");
    return;
  }
  if (!m_search[0]) return;
  if (FindListRowByText(this, L::kList, kColumnsSearched, m_search, m_continueRow, &m_continueRow)) return;
  message.AppendFormat("No more groups matching '%s' could be found.", m_search);
  // The position goes back to the top, so the next Find Next starts over with the same term.
  m_continueRow = 0;
  LShowInfoMessage(this, message.c_str(), "Search Complete");
}

// True only in select mode with a group taken; otherwise *chosen is left untouched. A null chosen
// is allowed when the caller needs only the yes or no.
bool RunCustomerGroupList(LWindow* owner, LProfile& profile, bool selectMode, LShortString* chosen) {
  LCustomerGroupListWindow window(profile, selectMode);
  window.Run(owner);
  if (!selectMode || window.ChosenGroup().IsEmpty()) return false;
  if (chosen) *chosen = window.ChosenGroup();
  return true;
}
