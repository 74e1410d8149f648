// The salesperson list and dialog as real GTK windows under Xvfb: Escape closes the list, a name
// typed with keys in the dialog is saved with Return; screenshots of both are kept in
// QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/views/associated_data.h"
#include "platform/views/run_later.h"
#include "sales/windows/salesperson_windows.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"

namespace {

namespace S = LSalesPersonIds;

class GtkSalesPersonWindowsTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    m_folder = std::string(LGetSharedFolderCached()) + "/MultiBus/gtk-salespeople";
    LTestRemoveTree(m_folder);
    (void)mkdir((std::string(LGetSharedFolderCached()) + "/MultiBus").c_str(), 0700);
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    ASSERT_TRUE(m_business.Open(m_folder.c_str()));
    for (const char* name : {"Alma Rita", "Bo Lind"}) {
      LDataRecord record;
      record.CreateIn(m_business.m_salesPeople->Folder());
      record.SetKey(name);
      ASSERT_TRUE(record.Commit());
    }
  }
  void TearDown() override {
    if (!m_folder.empty()) {
      m_business.CloseTables();
      LTestRemoveTree(m_folder);
    }
    GtkTest::TearDown();
  }
  // The modal window once it is the key window with the title.
  LWindow* Shown(const char* title) {
    LWindow* found = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
      found = modal ? static_cast<LWindow*>(LWindowOfContentView(modal->ContentView())) : nullptr;
      return found && found->m_platformWindow->Title() == title && found->m_platformWindow->IsKeyWindow() &&
             found->m_platformWindow->Peer()->ShownFrame().width > 0;
    })) << title;
    return found;
  }

  std::string m_folder;
  LProfile m_business;
};

TEST_F(GtkSalesPersonWindowsTest, TheListShowsTheNamesAndEscapeClosesIt) {
  LRunLater(nullptr, [&] {
    LWindow* list = Shown("Salespeople");
    ASSERT_TRUE(list);
    EXPECT_EQ(LListViewGetRowCount(list, S::kList), 2);
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-salespeople");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowSalesPersonList(nullptr, m_business);
}

TEST_F(GtkSalesPersonWindowsTest, ANameTypedWithKeysIsSavedWithReturn) {
  LShortString name;
  LRunLater(nullptr, [&] {
    LWindow* dialog = Shown("Salesperson");
    ASSERT_TRUE(dialog);
    FocusForTyping(dialog, S::kName);
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "10", "Cora Vale"}), 0);
    Settle();
    ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-salesperson");
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); }));
    if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(RunSalesPersonDlg(nullptr, m_business, name));
  EXPECT_STREQ(name.c_str(), "Cora Vale");
  EXPECT_TRUE(LRecordExists(m_business.m_salesPeople->Folder(), "Cora Vale"));
}

}  // namespace
