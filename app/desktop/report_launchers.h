#pragma once
// The report launchers of the main window: one table row per report command (the table that must
// hold a record, the parameter dialog's title, the sort columns and the one to start with), the
// launch every row follows (the empty-table notice, the parameter dialog, the report built and
// shown), the drop-down menus of the command bar (Reports 103, View 3000, Sales view 5001,
// Purchases view 5002), and the new customer, new item and transaction file commands.
//
// The parameter dialogs and the report view belong to the report windows, the customer sheet, the
// item dialog and the transaction file dialog to their subsystems: each registers its runner here
// when it is built, and only then does LRegisterReportLauncherCommands give the dispatcher the
// commands that need it; until then their menu items stay disabled.
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LMenu;
class LProfile;
class LWindow;
class MainDialog;

// The table a row checks before its dialog: the report has no information while it is empty.
enum LReportTableCheck { kLNoTableCheck, kLCheckInvoices, kLCheckAccounts, kLCheckBudgets };

struct LReportLauncherRow {
  int command;
  const char* report;       // what it reports, for the report windows and the log
  LReportTableCheck check;
  const char* dialogTitle;  // the parameter dialog's title
  bool periodOnly;          // the dialog asks for the period alone
  const char* const* sortColumns;  // null-ended; null when the report offers no sort
  int sortStart;            // the sort index (or the basis, for the tax report) at first
  bool runs;                // the dialog's results go to an operation that builds and shows it
  bool customers;           // the dialog also returns a customer selection
};

// The 21 rows in menu order.
const std::vector<LReportLauncherRow>& LReportLauncherRows();
// The row of a report command; null for any other command.
const LReportLauncherRow* LFindReportLauncher(int command);

// What the parameter dialog starts from and returns.
struct LReportLauncherChoice {
  std::vector<std::string> sortColumns;  // built from the row, in its order
  int sortIndex = 0;
  bool secondChoice = false;   // the dialog's second choice flag
  LTime periodStart = 0, periodEnd = 0;
  std::vector<std::string> customers;  // starts empty
  int taxSelection = -1;       // the tax report's tax selection
  int option = 2;              // the items-per-customer report's option value
  LShortString account;        // the account enquiry's and reconciliation's account
  LShortString budgetKey;      // the budget report's Budgets record
  LTime previousStart = 0, previousEnd = 0;  // the income statement analysis's previous period
  LShortString customer;       // the items-per-customer report's customer
  int taxFormat = 0;           // the tax report's wording (0 general, 1 Canada, 2 VAT, 3 GST)
};

// The report windows' side: runs the row's dialog modally over the owner (true unless the user
// cancelled) and builds and shows the report (destroyed when its view closes).
struct LReportWindows {
  bool (*runDialog)(LWindow* owner, LProfile& profile, const LReportLauncherRow& row,
                    LReportLauncherChoice& choice) = nullptr;
  void (*showReport)(LWindow* owner, LProfile& profile, const LReportLauncherRow& row,
                     const LReportLauncherChoice& choice) = nullptr;
};
void LSetReportWindows(const LReportWindows& windows);

// The empty-table notice: "There is no information available for this report." under "Reports".
inline constexpr const char kLNoReportInformationText[] = "There is no information available for this report.";

// Runs the launch of the row's command. False when the command has no row. The budget report
// runs only for a Budgets record that still exists when it is built (silently otherwise).
bool LRunReportLauncher(LWindow* owner, LProfile& profile, int command);

// True when the table the row checks has no record (a missing folder counts as empty).
bool LReportTableIsEmpty(const LProfile& profile, LReportTableCheck check);

// The windows of the other three commands (null: not built yet).
struct LNewRecordWindows {
  void (*browseTransactionFile)(LWindow* owner, LProfile& profile) = nullptr;  // 1040
  void (*newCustomer)(LWindow* owner, LProfile& profile) = nullptr;            // 3021
  void (*newItem)(LWindow* owner, LProfile& profile) = nullptr;                // 3022
};
void LSetNewRecordWindows(const LNewRecordWindows& windows);
// The windows set so far (to set one of them and keep the others).
const LNewRecordWindows& LCurrentNewRecordWindows();

// Gives the dispatcher every command above whose window is registered (once the windows were set,
// before the main window is made or while it runs).
void LRegisterReportLauncherCommands();

// The drop-down menu of a command bar command (103, 3000, 5001, 5002) for the owner window (null:
// the main window); the caller owns it. Null for any other command. The cheques item carries the
// title the menu bar's View menu gives it.
LMenu* BuildCommandBarDropDownMenu(int command, LWindow* owner = nullptr);
