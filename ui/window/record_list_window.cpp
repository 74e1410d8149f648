// The record list window's frame, list, closing, layout, select mode, context menu and find.
#include "ui/window/record_list_window.h"

#include <string>

#include "ui/controls/list_view.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

LRecordListWindow::LRecordListWindow(LProfile& profile, const LRecordListKind& kind, bool selectMode)
    : m_business(profile), m_kind(kind), m_selectMode(selectMode) {}

void LRecordListWindow::Run(LWindow* owner) {
  DoModal(owner ? owner->m_view : nullptr, m_kind.placement, m_kind.width, 30, m_kind.minWidth, 15);
}

void LRecordListWindow::CreateFrame(const LToolBarItemRow* tools, int toolCount, const LShortcutRow* keys,
                                    int keyCount) {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle(m_kind.title);
  if (m_kind.toolBar) {
    const std::string toolBar = std::string(m_kind.toolBar) + (m_selectMode ? "WithSelect" : "WithoutSelect");
    m_toolBar.SetIdentifier(toolBar.c_str(), "");
  }
  SetShortcutTable(keys, keyCount);
  CreateToolBar(tools, toolCount, keys, keyCount);
}

void LRecordListWindow::CreateList(LListViewExtColumnHandler* handler, const LVExtCol* cellKinds) {
  LCreateListView(this, m_kind.list, LListFlags{{true}}, {0, 0, 1, 1});
  if (handler)
    LListViewSetColumnsEx(this, m_kind.list, Columns(), m_kind.columnSettings, handler, cellKinds);
  else
    LListViewSetColumns(this, m_kind.list, Columns(), m_kind.columnSettings);
  LListViewSorterAttach(&ListSorter(), this, m_kind.list);
  LListViewSetSelectionCommand(this, m_kind.list, m_kind.selection);
  LListViewSetDoubleClickCommand(this, m_kind.list, m_kind.doubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, m_kind.list)) manager->SetRightClickCommand(m_kind.menu);
  if (m_kind.sortSettings) LListViewRestoreSort(this, m_kind.list, m_kind.sortSettings);
}

void LRecordListWindow::OnDestroy() {
  m_refresh.Stop();
  Closing();
  if (m_kind.sortSettings) LListViewSaveSort(this, m_kind.list, ListSorter(), m_kind.sortSettings);
  LListViewSaveAndDetach(this, m_kind.list, m_kind.columnSettings);
  LToolbarWindow::OnDestroy();
}

void LRecordListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  if (LFindListView(this, m_kind.list)) LayOut(x, y, w, h);
}

void LRecordListWindow::LayOut(int x, int y, int width, int height) {
  LListViewSetRect(this, m_kind.list, Columns(), {x, y, width, height});
}

void LRecordListWindow::UpdateCommandStates() {
  if (!m_view || !m_kind.toolCommands || !LFindListView(this, m_kind.list)) return;
  for (const int* command = m_kind.toolCommands; *command; ++command)
    m_toolBar.EnableCommand(*command, IsCommandEnabled(*command));
}

void LRecordListWindow::OnCommand(int command, int extraDetail) {
  const LRecordListCommands& c = m_kind.commands;
  if (command == 0) {
    LToolbarWindow::OnCommand(command, extraDetail);
    return;
  }
  if (command == c.add) {
    Edit(true);
  } else if (command == c.edit) {
    if (IsCommandEnabled(command)) Edit(false);
  } else if (command == c.remove) {
    if (IsCommandEnabled(command)) DeleteSelected();
  } else if (command == c.find || command == c.findNext) {
    RunFind(command == c.findNext);
  } else if (command == m_kind.menu) {
    PopUpMenu();
  } else if (command == m_kind.doubleClick && (!m_selectMode || !c.select)) {
    if (c.edit && IsCommandEnabled(c.edit)) Edit(false);
  } else if (command == m_kind.doubleClick || command == c.select) {
    if (IsCommandEnabled(c.select) && TakeSelection()) EndDialog(kLCmdCancel);
    return;
  } else if (command != m_kind.selection) {
    LToolbarWindow::OnCommand(command, extraDetail);
    return;
  }
  UpdateCommandStates();
}

void LRecordListWindow::OnHelp() { LOpenHelpTopic(m_kind.helpTopic); }

bool LRecordListWindow::OnOK() {
  if (!m_selectMode || !m_kind.selectPrompt || TakeSelection()) return true;
  LShowBubbleTip(this, m_kind.list, m_kind.selectPrompt, 1, nullptr);
  return false;
}

bool LRecordListWindow::TakeSelection() {
  if (!m_selectMode) return false;
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, m_kind.list, 0);
  if (names.size() != 1 || names[0].empty()) return false;
  m_chosen = names[0].c_str();
  return true;
}

void LRecordListWindow::PopUpMenuRows(const std::vector<MenuRow>& rows, const LShortcutRow* keys, int keyCount,
                                      int selectOnly) {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  for (const MenuRow& row : rows) {
    if (selectOnly && row.command == selectOnly && !m_selectMode) continue;
    if (!row.command) {
      menu.AddSeparator();
      continue;
    }
    menu.AddItemWithShortcut(row.command, row.title, FindMenuShortcut(row.command, keys, keyCount).value);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LRecordListWindow::RunFind(bool next) {
  const char* notFound = m_kind.notFoundFormat ? m_kind.notFoundFormat : "No matching '%s' could be found.";
  LFindInList(this, m_kind.list, m_kind.findColumns, next, m_search, m_kind.search, notFound);
}

std::string LRecordListWindow::SelectedText(int column) {
  const int row = LListViewGetSelectedRow(this, m_kind.list);
  return row >= 0 ? LListViewItemText(this, m_kind.list, row, column) : std::string();
}

std::string LRecordListWindow::SelectionToKeep(const char* select, int column) {
  return select ? std::string(select) : SelectedText(column);
}

void LRecordListWindow::Resort(const std::string& text) {
  LListViewSorterResort(this, m_kind.list);
  if (!text.empty()) LListViewSelectRowWithText(this, m_kind.list, text.c_str());
}
