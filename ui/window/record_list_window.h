#pragma once
// LRecordListWindow: the list window of the records that are not documents (customers,
// suppliers, items, customer groups, salespeople, accounts, budgets, vehicles, trips). A kind row
// (LRecordListKind) says where the window is placed, its title and help topic, its list control
// and the commands the list posts, where the list's columns and sort are kept, what OK asks for in
// select mode and what Find searches. The window builds its frame and list from the row, keeps the
// sort and columns at closing, lays the list out under the tool bar, answers OK in select mode,
// pops up the context menu and runs Find and Find Next; each list adds its controls, rows and
// commands.
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_refresh.h"
#include "ui/window/tool_window.h"

class LListViewExtColumnHandler;
class LProfile;
class LWindow;
struct LVColDynamicGlobal;
struct LVExtCol;

// The commands a record list handles as every list does (LRecordListWindow::OnCommand); 0 where
// the list has none or handles it itself.
struct LRecordListCommands {
  int add, edit, remove, find, findNext, select;
};

struct LRecordListKind {
  const char* placement;  // the window name of DoModal, its width and minimum width (30 and 15 high)
  int width, minWidth;
  const char* title;
  const char* toolBar;  // the tool bar's name, followed by "WithSelect" or "WithoutSelect"; null: none
  const char* helpTopic;
  int list;                                // the list control
  int selection, doubleClick, menu;        // the commands the list posts
  const char* columnSettings;              // where the column widths are kept; null: not kept
  const char* sortSettings;                // where the sort is kept; null: not kept
  const char* selectPrompt;  // OK in select mode without a choice: "Please select a customer"; null: OK takes none
  const int* findColumns;                  // what Find searches, ended by -1
  LListSearchTexts search;
  const char* notFoundFormat;  // Find's "No item matching '%s' could be found."; null: the usual text
  const LVColDynamicGlobal* columns;  // null: the list's own (Columns)
  const int* toolCommands;  // the tool bar's commands, enabled as IsCommandEnabled says; ended by 0
  LRecordListCommands commands;  // none: the list handles every command itself
};

class LRecordListWindow : public LToolbarWindow {
 public:
  LRecordListWindow(LProfile& profile, const LRecordListKind& kind, bool selectMode);

  // Runs the list modally over owner (may be null) until it is closed.
  void Run(LWindow* owner);
  // In select mode, the first column of the row the user took; empty when none was.
  const LShortString& ChosenName() const { return m_chosen; }
  void OnDestroy() override;
  bool OnOK() override;
  void OnResize(int width, int height) override;
  void OnHelp() override;
  // Enables the kind's tool bar commands once the list exists.
  void UpdateCommandStates() override;
  virtual bool IsCommandEnabled(int command) = 0;
  // The kind's commands: add through Edit(true), edit (when enabled) through Edit(false), remove
  // (when enabled) through DeleteSelected, find and find next, the context menu through PopUpMenu;
  // a double click edits, or in select mode takes the row as select does (when enabled: the one
  // selected row, and the window ends as cancelled). The command states follow; any other
  // command goes to the tool window.
  void OnCommand(int command, int extraDetail) override;

 protected:
  // The list's columns: by default the kind's.
  virtual const LVColDynamicGlobal* Columns() const { return m_kind.columns; }
  // The sorter whose column and order are kept under the kind's sortSettings: by default one that
  // compares the texts.
  virtual LListViewSorter& ListSorter() { return m_textSorter; }
  // In select mode, takes the one selected row's first column into m_chosen; false when there is
  // nothing to take.
  virtual bool TakeSelection();
  // Places the controls in the client rectangle: by default the list fills it.
  virtual void LayOut(int x, int y, int width, int height);
  // What the list keeps of its own when it closes, before its columns and sort are kept.
  virtual void Closing() {}
  // What the kind's commands do: a new record (adding) or the selected one edited, the selected
  // records deleted, the context menu; nothing by default.
  virtual void Edit(bool adding) {}
  virtual void DeleteSelected() {}
  virtual void PopUpMenu() {}

  // The info and status bars, the title and the tool bar with its shortcuts.
  void CreateFrame(const LToolBarItemRow* tools, int toolCount, const LShortcutRow* keys, int keyCount);
  // The list with the kind's columns (cells answered by handler when given, with cellKinds),
  // sorted by ListSorter, posting the kind's commands, its kept sort restored.
  void CreateList(LListViewExtColumnHandler* handler = nullptr, const LVExtCol* cellKinds = nullptr);
  // A context menu row; command 0: a separator.
  struct MenuRow {
    int command;
    const char* title;
  };
  // Pops the rows up at the mouse, each enabled as its command is and with its shortcut from keys;
  // the row of selectOnly only in select mode.
  void PopUpMenuRows(const std::vector<MenuRow>& rows, const LShortcutRow* keys, int keyCount, int selectOnly = 0);
  // Find (next false) or Find Next over the kind's find columns.
  void RunFind(bool next);
  // True when Find Next has a text to look for.
  bool Searched() const { return m_search.text[0] != 0; }
  // The text of the first selected row's column; empty without a selection.
  std::string SelectedText(int column);
  // The kept selection of a fill: select when given, else the selected row's text of column.
  std::string SelectionToKeep(const char* select, int column);
  // Sorts the rows as the list sorts and selects the row of text again (none when empty).
  void Resort(const std::string& text);

  LProfile& m_business;
  const LRecordListKind& m_kind;
  bool m_selectMode;
  LShortString m_chosen;
  LListSearch m_search;
  LListRefresh m_refresh;  // the rows when another process changes the tables

 private:
  LListViewSorter m_textSorter{0};
};
