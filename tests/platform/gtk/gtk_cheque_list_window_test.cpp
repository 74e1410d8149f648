// The cheque list as a real GTK window under Xvfb, opened from the main window's Checks command:
// its cheque shown, the row chosen with the arrow key, the list closed with Escape. Screenshots
// kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "foundation/settings/settings_store.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/cheque_list_window.h"

namespace {

namespace CheckListIds = LCheckListIds;

class GtkChequeListWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-cheques",
                 {{"Misc/Company.dat", "Name=Acme%20Ltd"},
                  {"Accounts/1111.dat", "Description=Checking%20Account&Type=1&Cash=1"},
                  {"Accounts/6120.dat", "Description=Repairs&Type=5"},
                  {"Suppliers/1.dat", "Name=Lumber%20Yard"},
                  {"Checks/500.dat",
                   "CheckNumber=PMT10000&JournalTxnRef=PMT10000&Date=2026-11-02&Customer=Lumber%20Yard&Notes=Shelving"
                   "&Total=11000&Account=1111&AccountAllocCount=1&AccountAlloc1Code=6120&AccountAlloc1UnitValue=11000"}});
    ASSERT_TRUE(LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", m_folder.c_str()));
  }
};

TEST_F(GtkChequeListWindowTest, TheListOpensFromItsCommandShowsTheChequeAndClosesWithEscape) {
  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  LRunLater(nullptr, [&] {
    auto* list = dynamic_cast<LCheckListWindow*>(ShownModal("Check List"));
    ASSERT_TRUE(list);
    EXPECT_EQ(LListViewGetRowCount(list, CheckListIds::kList), 1);
    FocusForTyping(list, CheckListIds::kList);
    Key("Down");
    EXPECT_TRUE(WaitFor([&] { return LListViewGetSelectedCount(list, CheckListIds::kList) == 1; }));
    EXPECT_TRUE(list->IsCommandEnabled(CheckListIds::kCmdVoid));
    (void)WaitFor([] { return false; }, 300);  // the tool bar's state transitions end
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-cheque-list");
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(LDispatchMainCommand(main, 3208));
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
