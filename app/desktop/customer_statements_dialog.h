#pragma once
// The main window's "Customer Statements" dialog: its layout, the dialog that chooses customers,
// period, line order and output method, and the run that makes one statement per chosen customer
// through the statement sends (print, the preview window, e-mail, fax, Save as PDF).
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "ui/window/window.h"

class LProfile;
class LWindow;

// The main window's command that opens the dialog.
constexpr int kCustomerStatementsCommand = 3025;

// Control IDs of the dialog.
enum LCustomerStatementsControl : int {
  kCsFilterGroup = 102,
  kCsCheckAll = 103,
  kCsCustomerList = 104,
  kCsSortByDate = 105,
  kCsDescending = 108,
  kCsAscending = 109,
  kCsPeriodGroup = 110,
  kCsAutomaticPeriod = 112,
  kCsEnteredPeriod = 113,
  kCsStartPicker = 115,
  kCsStartLabel = 116,
  kCsEndPicker = 117,
  kCsEndLabel = 118,
  kCsPrint = 120,
  kCsPrintPreview = 121,
  kCsEmail = 122,
  kCsFax = 123,
  kCsSaveAsPdf = 124,
  kCsRowCheckChanged = 1000,  // posted by the list when a row's check box changes
};

// Creates the dialog's controls at x0, y0 (points); the help, Cancel and OK buttons only when
// withButtons is set.
void LayOutCustomerStatementsDialog(LWindow* window, int x0, int y0, bool withButtons);

// What the dialog chose. The output method is the statement send's destination: 0 print,
// 1 preview, 2 e-mail, 3 fax, 4 Save as PDF.
struct LCustomerStatementsChoice {
  std::vector<std::string> customers;  // in the list's row order
  int method = 1;
  int periodMode = 0;  // 0: the month or the oldest due; 1: start..end
  LTime periodStart = 0;
  LTime periodEnd = 0;
  bool sortByDate = true;
  bool ascending = true;
};

class LCustomerStatementsDialog : public LDialogBase {
 public:
  LCustomerStatementsDialog(LProfile& profile, LCustomerStatementsChoice& choice)
      : m_business(profile), m_choice(choice) {}
  static LDialogTemplate Template();

  void OnCreate() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;
  // Sets every row's check box and "Check All".
  void CheckAll(bool on);

 private:
  LProfile& m_business;
  LCustomerStatementsChoice& m_choice;
};

// Makes the statement of each chosen customer in order, with the chosen period and line order,
// to the chosen output; the preview goes to the statement preview window. The number of
// statements made (a cancelled prompt or a failed send does not count).
int LSendCustomerStatements(LProfile& profile, LWindow* owner, const LCustomerStatementsChoice& choice);

// Runs the dialog over owner and, after OK, sends the statements. The number made.
int ShowCustomerStatementsDialog(LProfile& profile, LWindow* owner);

// Registers the dialog as the main window's customer statements command.
void LRegisterCustomerStatementsCommand();
