// The salesperson list and dialog as real GTK windows under Xvfb: Escape closes the list, a name
// typed with keys in the dialog is saved with Return; screenshots of both are kept in
// QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/sales/salesperson_windows.h"

namespace {

namespace S = LSalesPersonIds;

// Each test queues its script with LRunLater and then makes the call that shows the window. The
// script thus runs while that call is still waiting, and the call returns once the script has
// closed the window. The expectations after the call check what it left in its out parameter and
// in the business's salespeople folder.
class GtkSalesPersonWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked again here
    // before a business is opened.
    if (IsSkipped()) return;
    OpenBusiness("gtk-salespeople", {});
    for (const char* name : {"Alma Rita", "Bo Lind"}) {
      LDataRecord record;
      record.CreateIn(m_business.m_salesPeople->Folder());
      record.SetKey(name);
      ASSERT_TRUE(record.Commit());
    }
  }
};

TEST_F(GtkSalesPersonWindowsTest, TheListShowsTheNamesAndEscapeClosesIt) {
  LRunLater(nullptr, [&] {
    LWindow* list = ShownModal("Salespeople");
    ASSERT_TRUE(list);
    EXPECT_EQ(LListViewGetRowCount(list, S::kList), 2);
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-salespeople");
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    // After a failed Escape this ends the list anyway, so the test reports a failure instead of
    // waiting forever in ShowSalesPersonList.
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowSalesPersonList(nullptr, m_business);
}

TEST_F(GtkSalesPersonWindowsTest, ANameTypedWithKeysIsSavedWithReturn) {
  LShortString name;
  LRunLater(nullptr, [&] {
    LWindow* dialog = ShownModal("Salesperson");
    ASSERT_TRUE(dialog);
    FocusForTyping(dialog, S::kName);
    Type("Cora Vale");
    ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-salesperson");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); }));
    if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(RunSalesPersonDlg(nullptr, m_business, name));
  EXPECT_STREQ(name.c_str(), "Cora Vale");
  // The record is looked up by the typed name, as salespeople are keyed by name.
  EXPECT_TRUE(LRecordExists(m_business.m_salesPeople->Folder(), "Cora Vale"));
}

}  // namespace
