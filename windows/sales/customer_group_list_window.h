#pragma once
// The customer group list: the groups of the business, added, renamed (with the customers that use
// the old name, after a question) and deleted (never "Default" nor a group in use), and found. In
// select mode the customer window picks one group. The work is contacts/customer_groups.h's.
//
// Main thread only.

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ui/window/tool_window.h"

class LProfile;
class LWindow;

namespace LCustomerGroupListIds {
enum : int {
  kList = 101,
  kCmdAdd = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005, kCmdFind = 1006,
  kCmdFindNext = 1007, kCmdMenu = 1021, kCmdSelection = 1022,
};
}  // namespace LCustomerGroupListIds

class LCustomerGroupListWindow : public LToolbarWindow {
 public:
  LCustomerGroupListWindow(LProfile& profile, bool selectMode);

  void Run(LWindow* owner);
  const LShortString& ChosenGroup() const { return m_chosen; }

  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void OnHelp() override;

  // Every group in table order, sorted as the list sorts; the selected name (or select) kept.
  void Refill(const char* select = nullptr);
  bool IsCommandEnabled(int command);

 private:
  void PopUpMenu();
  void AddGroup();
  void RenameGroup();
  void DeleteSelected();
  void Find(bool next);
  bool TakeSelection();

  LProfile& m_business;
  bool m_selectMode;
  LListViewSorter m_sorter{0};
  LShortString m_chosen;
  std::string m_search;
  int m_continueRow = 0;
};

// Runs the list over owner. In select mode true when a group was chosen (then in *chosen).
bool RunCustomerGroupList(LWindow* owner, LProfile& profile, bool selectMode, LShortString* chosen = nullptr);
