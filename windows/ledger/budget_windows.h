#pragma once
// The budget windows: the budget editor (an amount per account and fiscal month, with Copy
// Across, Adjust Row Value, Edit Values and Clear, over LBudgetEditor of ledger/budgets.h), the
// one-page wizard that creates a budget (CreateBudget) and opens the editor on it, and the budget
// list (add, delete, edit, find). The web pages for budgets read and write the same records.
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "foundation/text/string.h"
#include "ledger/budgets.h"
#include "ui/window/record_list_window.h"

class LProfile;
class LWindow;

// Control IDs and commands of the editor and its two dialogs.
namespace LBudgetWindowIds {
enum : int {
  kList = 101, kCopyAcross = 102, kAdjust = 103, kClear = 104, kEditValues = 105, kSeparator = 400,
  kCmdSelection = 500,
  // Adjust Row Value
  kAdjustStart = 102, kAdjustStartLabel = 103, kAdjustGroup = 105, kIncrease = 106, kDecrease = 107,
  kPercent = 109, kPercentLabel = 110,
  // Edit Row Values: labels 103 to 115, inputs 117 to 129
  kMonthLabel = 103, kMonthInput = 117,
};
}  // namespace LBudgetWindowIds

// Control IDs of the wizard page.
namespace LBudgetWizardIds {
enum : int { kIntro = 47600, kDate = 47602, kDateLabel = 47603, kTypeGroup = 47605, kBalanceSheet = 47606,
             kProfitAndLoss = 47607 };
}  // namespace LBudgetWizardIds

// Control IDs and commands of the budget list.
namespace LBudgetListIds {
enum : int {
  kList = 101,
  kCmdAdd = 1001, kCmdDelete = 1002, kCmdEdit = 1003, kCmdDoubleClick = 1004, kCmdSelect = 1005,
  kCmdMenu = 1021, kCmdSelection = 1022, kCmdFind = 2005, kCmdFindNext = 2006,
};
}  // namespace LBudgetListIds

// Runs the editor on the budget of key (empty: a budget of no record, which saves nothing) over
// owner; true.
bool OpenBudgetWindow(LWindow* owner, LProfile& profile, const char* key);

// Runs the wizard over owner; true when a budget was created (the editor has then run on it).
bool RunCreateBudgetWizard(LProfile& profile, LWindow* owner);

class LBudgetListWindow : public LRecordListWindow {
 public:
  LBudgetListWindow(LProfile& profile, bool withSelect);
  ~LBudgetListWindow() override;

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  void Fill(const char* select = nullptr);
  bool IsCommandEnabled(int command) override;

 private:
  void DeleteSelected();
  void EditSelected();

  std::vector<LBudgetListRow> m_rows;
};

// The main window's budget command: the list without select mode.
void ShowBudgetList(LWindow* owner, LProfile& profile);
