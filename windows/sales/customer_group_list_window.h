#pragma once
// The customer group list: the groups of the business, added, renamed (with the customers that use
// the old name, after a question) and deleted (never "Default" nor a group in use), and found. In
// select mode the customer window picks one group. The work is contacts/customer_groups.h's.
//
// Main thread only.

#include <string>

#include "foundation/text/string.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;
struct LVColDynamicGlobal;

namespace LCustomerGroupListIds {
enum : int {
  kList = 101,
  kCmdAdd = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005, kCmdFind = 1006,
  kCmdFindNext = 1007, kCmdMenu = 1021, kCmdSelection = 1022,
};
}  // namespace LCustomerGroupListIds

class LCustomerGroupListWindow : public LRecordListWindow {
 public:
  LCustomerGroupListWindow(LProfile& profile, bool selectMode);

  void OnCreate() override;
  // Every group in table order, sorted as the list sorts; the selected name (or select) kept.
  void Refill(const char* select = nullptr);
  bool IsCommandEnabled(int command) override;

 private:
  void PopUpMenu() override;
  // A new group (adding), or the one selected group renamed.
  void Edit(bool adding) override;
  // Asks for a group's name until the add (oldName empty) or the rename of oldName saves it, or
  // the user stops.
  void EnterGroupName(const std::string& oldName);
  void DeleteSelected() override;
};

// Runs the list over owner. In select mode true when a group was chosen (then in *chosen).
bool RunCustomerGroupList(LWindow* owner, LProfile& profile, bool selectMode, LShortString* chosen = nullptr);
