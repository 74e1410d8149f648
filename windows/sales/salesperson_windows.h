#pragma once
// The salesperson dialog and the salesperson list. The dialog enters or renames one name and
// hands it to SaveSalesPerson (contacts/salespeople.h), whose rename runs in the progress window
// "Changing references to the salesperson"; the list shows every SalesPerson record and adds,
// edits, deletes (DeleteSalesPeople, after a question) and finds them.
//
// Main thread only.

#include "foundation/text/string.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;
struct LVColDynamicGlobal;

// Control IDs and commands.
namespace LSalesPersonIds {
enum : int {
  kGroup = 102, kName = 103, kNameLabel = 104,
  kList = 101,
  kCmdAdd = 1001, kCmdEdit = 1002, kCmdDelete = 1003, kCmdDoubleClick = 1004, kCmdFind = 1006, kCmdFindNext = 1007,
  kCmdMenu = 1021, kCmdSelection = 1022,
};
}  // namespace LSalesPersonIds

// Runs the salesperson dialog over the owner for name (empty: a new salesperson). True when the
// name was saved; name then holds it.
bool RunSalesPersonDlg(LWindow* owner, LProfile& profile, LShortString& name);

class LSalesPersonListWindow : public LRecordListWindow {
 public:
  explicit LSalesPersonListWindow(LProfile& profile);

  void OnCreate() override;
  void UpdateCommandStates() override;
  // Every salesperson in table order, sorted as the list sorts, the selected name kept.
  void FillList(const char* select = nullptr);

 private:
  bool IsCommandEnabled(int command) override;
  void PopUpMenu() override;
  void Edit(bool adding) override;
  void DeleteSelected() override;
};

// The main window's Salespeople command.
void ShowSalesPersonList(LWindow* owner, LProfile& profile);
