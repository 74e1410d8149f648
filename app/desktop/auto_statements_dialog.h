#pragma once
// "Run Automatic Statements": the dialog that chooses how the month's statements go (e-mail where
// there is an address and print otherwise, print for everyone, or e-mail for everyone asking for
// missing addresses), kept in the settings Settings/AutoStatementEmail and AutoStatementPrint, and
// the main window's command that shows it and then runs the statements (windows/output/
// auto_statements.h). The main window marks the command while a run is due.
//
// Main thread only.

#include "ui/window/window.h"

class LProfile;
class LWindow;

// The main window's command.
constexpr int kRunAutoStatementsCommand = 4022;

namespace LAutoStatementsIds {
enum : int { kGroup = 102, kEmailElsePrint = 103, kPrintAll = 104, kEmailAll = 105 };
}

class LRunAutoStatementsDialog : public LDialogBase {
 public:
  LRunAutoStatementsDialog(bool& email, bool& print) : m_email(email), m_print(print) {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;

 private:
  bool& m_email;
  bool& m_print;
};

// Shows the dialog over owner and, after OK, runs the statements; true when a run completed.
bool RunAutoStatementsCommand(LProfile& profile, LWindow* owner);

// Registers the command with the main window.
void LRegisterAutoStatementsCommand();
