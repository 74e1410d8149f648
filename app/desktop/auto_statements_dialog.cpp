// The Run Automatic Statements dialog, its settings, and the main window's command.
#include "app/desktop/auto_statements_dialog.h"

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "foundation/settings/settings_store.h"
#include "ui/controls/controls.h"
#include "ui/window/window_services.h"
#include "windows/output/auto_statements.h"

namespace {

namespace A = LAutoStatementsIds;

// Places the controls from positions in points, with x0 and y0 as the origin. The rect helper
// multiplies by the window's backing scale and rounds to the nearest pixel, so a width of 21 at
// scale 1.5 gives 31.5, plus 0.5, cut to 32.
void LayOut(LWindow* w, int x0, int y0, bool withButtons) {
  const double s = w->GetBackingScaleFactor();
  auto rect = [s](int x, int y, int width, int height) -> LPixelRect {
    auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
    return {px(x), px(y), px(width), px(height)};
  };
  LCreateGroupBox(w, A::kGroup, "Select method", rect(x0 + 18, y0 + 14, 564, 108));
  LStartRadioGroup(w);
  LCreateRadioButton(w, A::kEmailElsePrint, "Email if an email exists, otherwise print", rect(x0 + 30, y0 + 40, 538, 21));
  LCreateRadioButton(w, A::kPrintAll, "Print statements to the printer for everyone", rect(x0 + 30, y0 + 66, 538, 21));
  LCreateRadioButton(w, A::kEmailAll, "Email statements to the customer (Prompt if no email)",
                     rect(x0 + 30, y0 + 92, 538, 21));
  // OK spans 482 to 582, so it ends on the group box's right edge (18 + 564).
  if (withButtons) {
    LCreateHelpButton(w, x0 + 18, y0 + 132);
    LCreateCancelButton(w, x0 + 368, y0 + 132, 100);
    LCreateOKButton(w, x0 + 482, y0 + 132, 100);
  }
}

// A missing setting, and any text that does not begin with "0", is on.
bool SettingOn(const char* key) {
  LShortString text;
  (void)LGetSetting("Settings", key, "", &text);
  // With the empty default, the first character of an unset key is the terminating NUL, which
  // differs from '0', so the setting counts as on.
  return text.c_str()[0] != '0';
}

// The to-do list is refreshed even after a cancelled or failed run.
void ActRunAutoStatements(MainDialog& window, int) {
  (void)RunAutoStatementsCommand(window.Business(), &window);
  window.RefreshToDoList();
}

}  // namespace

LDialogTemplate LRunAutoStatementsDialog::Template() {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Run Automatic Statements", 600, 169, &LayOut, false);
  return t;
}

// Reads both settings straight into the caller's variables through the references. When both are
// off, no radio button is selected.
void LRunAutoStatementsDialog::OnCreate() {
  SetHelpTopic("autostatement");
  m_email = SettingOn("AutoStatementEmail");
  m_print = SettingOn("AutoStatementPrint");
  if (m_email && m_print) LRadioButtonSetState(this, A::kEmailElsePrint, true);
  else if (m_print) LRadioButtonSetState(this, A::kPrintAll, true);
  else if (m_email) LRadioButtonSetState(this, A::kEmailAll, true);
}

// With no radio button selected, both flags keep the values OnCreate read and are stored
// unchanged.
bool LRunAutoStatementsDialog::OnOK() {
  if (LRadioButtonGetState(this, A::kEmailElsePrint)) m_email = m_print = true;
  if (LRadioButtonGetState(this, A::kPrintAll)) m_email = false, m_print = true;
  if (LRadioButtonGetState(this, A::kEmailAll)) m_email = true, m_print = false;
  (void)LSetCurrentUserSetting("Settings", "AutoStatementEmail", m_email ? "1" : "0");
  (void)LSetCurrentUserSetting("Settings", "AutoStatementPrint", m_print ? "1" : "0");
  return true;
}

bool RunAutoStatementsCommand(LProfile& profile, LWindow* owner) {
  // The dialog holds references to these two, so they must outlive it. OnCreate replaces the
  // starting values with the stored settings.
  bool email = true, print = true;
  LRunAutoStatementsDialog dialog(email, print);
  if (!dialog.DoModal(owner ? owner->m_view : nullptr, LRunAutoStatementsDialog::Template())) return false;
  // Both are off when the settings were off and the user pressed OK without picking a method, so
  // there is nothing to run.
  if (!email && !print) return false;
  return RunAutomaticStatements(profile, owner, email, print);
}

void LRegisterAutoStatementsCommand() { (void)LRegisterMainCommand(kRunAutoStatementsCommand, &ActRunAutoStatements); }
