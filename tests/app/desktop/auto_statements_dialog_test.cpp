// "Run Automatic Statements" headless: the method radios follow the two settings and OK writes
// them; the main window's command runs the statements with the chosen method, saving the PDFs of
// the overdue customers' statements through the print road, and moves LastAutoStatement only when
// the run completed.
#include "app/desktop/auto_statements_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "foundation/settings/settings_store.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "tests/layout/layout_fixture.h"
#include "ui/controls/controls.h"
#include "ui/window/progress_window.h"

namespace {

namespace A = LAutoStatementsIds;

// Goes from the application's current modal window through its content view to the LWindow behind
// it, and gives null when nothing runs modally. The scripted steps call it while DoModal is
// running, because that is when the dialog is the modal window.
LWindow* AutoStatementsModalDialog() {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  return modal ? LWindowOfView(modal->ContentView()) : nullptr;
}

// Puts a headless backend under the layout fixture. Each dialog a test opens needs its step
// scripted beforehand, since the handler set here turns an unscripted modal window into a test
// failure.
class AutoStatementsDialogTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LInstallProgressWindow();
    m_backend->SetUnscriptedModalHandler(
        [](LWindowPeer*) { ADD_FAILURE() << "a modal window ran with no scripted step"; });
    LRegisterDocumentComposers();
  }
  // OK writes both settings for the current user, so they are deleted here to give the next test
  // unset keys. The backend is settled while still installed, and uninstalled before it is deleted
  // so that no pointer to a freed backend stays behind.
  void TearDown() override {
    for (const char* key : {"AutoStatementEmail", "AutoStatementPrint"})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", key);
    LSetDocumentComposers(nullptr);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LLayoutTest::TearDown();
  }
  std::string Setting(const char* key) {
    LShortString text;
    (void)LGetSetting("Settings", key, "<none>", &text);
    return text.c_str();
  }
  LHeadlessBackend* m_backend = nullptr;
};

// The two settings together encode one choice: "1" and "1" mean e-mail else print, "0" and "1"
// print all, "1" and "0" e-mail all. Unset keys open as e-mail else print. With "0" and "0" no
// radio is selected, and OK without a click leaves both at "0".
TEST_F(AutoStatementsDialogTest, TheRadiosFollowTheSettingsAndOkWritesTheChoice) {
  struct Case {
    const char *email, *print;
    int checked;  // the radio selected when the dialog opens, 0 for none
    int chosen;   // the radio clicked
    const char *emailAfter, *printAfter;
  } const cases[] = {
      {nullptr, nullptr, A::kEmailElsePrint, A::kPrintAll, "0", "1"},
      {"0", "1", A::kPrintAll, A::kEmailAll, "1", "0"},
      {"1", "0", A::kEmailAll, A::kEmailElsePrint, "1", "1"},
      {"0", "0", 0, 0, "0", "0"},
  };
  for (const Case& c : cases) {
    for (auto [key, value] : {std::pair{"AutoStatementEmail", c.email}, {"AutoStatementPrint", c.print}}) {
      // A null value deletes the key instead of storing an empty one, so the first row really
      // tests unset settings.
      if (value) ASSERT_TRUE(LSetCurrentUserSetting("Settings", key, value));
      else (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", key);
    }
    bool email = false, print = false;
    m_backend->ScriptModalStep([&] {
      LWindow* w = AutoStatementsModalDialog();
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->m_platformWindow->Title(), "Run Automatic Statements");
      // All three radios are compared, so a second one wrongly selected fails too. For checked 0
      // each of them must be off.
      for (int id : {A::kEmailElsePrint, A::kPrintAll, A::kEmailAll})
        EXPECT_EQ(LRadioButtonGetState(w, id), id == c.checked) << id;
      if (c.chosen) LHeadlessDriver::ClickControl(w, c.chosen);
      LHeadlessDriver::ClickControl(w, kLCmdOK);
    });
    LRunAutoStatementsDialog dialog(email, print);
    EXPECT_TRUE(dialog.DoModal(nullptr, LRunAutoStatementsDialog::Template()));
    EXPECT_EQ(Setting("AutoStatementEmail"), c.emailAfter);
    EXPECT_EQ(Setting("AutoStatementPrint"), c.printAfter);
  }
}

TEST_F(AutoStatementsDialogTest, TheCommandRunsTheStatementsAndMarksTheRunDone) {
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Balance", "5000"}, {"OldestDue", "2026-01-31"}});
  // The starting date is a known past one, so the check after the run can tell that the field
  // moved.
  SetMisc("Company", {{"LastAutoStatement", "2026-01-31"}});
  // The command table is filled here; the availability check below depends on it.
  LRegisterMainDialogCommands();
  EXPECT_TRUE(LIsMainCommandAvailable(kRunAutoStatementsCommand));
  // Print only: the print panel is cancelled, so nothing is printed, yet the run completes.
  m_backend->ScriptModalStep([&] {
    LWindow* w = AutoStatementsModalDialog();
    ASSERT_NE(w, nullptr);
    LHeadlessDriver::ClickControl(w, A::kPrintAll);
    LHeadlessDriver::ClickControl(w, kLCmdOK);
  });
  // Both answers, the modal step and this cancelled print panel, are queued before the command
  // starts, because the command runs straight through them.
  m_backend->ScriptPrintPanel(false);
  EXPECT_TRUE(RunAutoStatementsCommand(m_profile, nullptr));
  LDataRecord company;
  LShortString misc, last;
  ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
  // The record is loaded again from the profile's misc table, so the check sees what the command
  // stored.
  ASSERT_TRUE(company.Load(misc.c_str(), "Company"));
  company.GetString("LastAutoStatement", "", last);
  EXPECT_NE(last, "2026-01-31") << "a completed run keeps its date";
  // Cancel in the dialog runs nothing.
  m_backend->ScriptModalStep([&] { LHeadlessDriver::ClickControl(AutoStatementsModalDialog(), kLCmdCancel); });
  EXPECT_FALSE(RunAutoStatementsCommand(m_profile, nullptr));
}

}  // namespace
