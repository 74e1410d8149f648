// The options sheet's door to the Multiple Businesses dialog as real GTK windows under Xvfb: the
// sheet opened from the main window's Settings... command, "Configure Multiple Businesses..."
// pressed with the keyboard, the "Confirm Save" question answered with Return, the other business
// chosen in the dialog with the arrow keys and Return. The sheet then ends, the main window works
// in the business chosen and the user's working folder names it. Screenshots of the Business page
// and the dialog are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "app/desktop/businesses.h"
#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "foundation/settings/settings_store.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/options/options_sheet.h"

namespace {

class GtkOptionsBusinessesTest : public GtkWindowTest {
 protected:
  void TearDown() override {
    m_boxes.stopped = true;
    if (!m_other.empty()) LTestRemoveTree(m_other);
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "MultipleBusiness", "WorkingFolder");
    GtkWindowTest::TearDown();
  }
  void Shot(LWindow* w, const char* name) {
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), name);
  }

  std::string m_other;
  LReturnOnMessageBoxes m_boxes;
};

TEST_F(GtkOptionsBusinessesTest, ConfigureMultipleBusinessesOpensTheBusinessChosenAndEndsTheSheet) {
  OpenBusiness("gtk-options-businesses", {{"Misc/Company.dat", "Name=Harbour%20Books"}});
  m_other = m_folder + "-other";
  LTestRemoveTree(m_other);
  ASSERT_EQ(mkdir(m_other.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((m_other + "/Misc").c_str(), 0700), 0);
  LTestWriteFile(m_other + "/Misc/Company.dat", "Name=Harbour%20Cafe");
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "MultipleBusiness", "WorkingFolder");

  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  ASSERT_TRUE(WaitFor([&] { return main.m_platformWindow->IsVisible(); }));
  ASSERT_TRUE(main.Business().Open(m_folder.c_str()));
  bool dialogShown = false;
  WhenShown("Quillmere Settings", [&](LWindow* w) {
    auto* sheet = static_cast<LOptionsSheet*>(w);
    LOptionsPage* page = sheet->PageOfIndex(kOptionsBusiness);
    ASSERT_TRUE(page);
    Settle();
    ASSERT_TRUE(WaitFor([&] { return sheet->m_platformWindow->IsKeyWindow(); }));
    LCocoaView* button = LFocusControl(page, 10018);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(WaitFor([&] { return sheet->m_platformWindow->FirstResponder() == button; }));
    Shot(sheet, "gtk-options-businesses-page");
    WhenShown("Multiple Businesses", [&](LWindow* d) {
      dialogShown = true;
      auto* dialog = static_cast<MultipleBusinessDlg*>(d);
      FocusForTyping(d, MultipleBusinessDlg::kList);
      Shot(d, "gtk-options-businesses-dialog");
      // The open business is selected; the arrow keys move to the other one.
      int from = -1, to = -1;
      for (int row = 0; row < LListViewGetRowCount(d, MultipleBusinessDlg::kList); ++row) {
        const std::string& folder = dialog->Rows()[LListViewGetRowData(d, MultipleBusinessDlg::kList, row)].folder;
        if (folder == m_folder) from = row;
        if (folder == m_other) to = row;
      }
      ASSERT_GE(from, 0);
      ASSERT_GE(to, 0);
      ASSERT_EQ(LListViewGetSelectedRow(d, MultipleBusinessDlg::kList), from);
      for (int row = from; row != to; row += to > from ? 1 : -1) Key(to > from ? "Down" : "Up");
      EXPECT_TRUE(WaitFor([&] { return LListViewGetSelectedRow(d, MultipleBusinessDlg::kList) == to; }));
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !d->IsOpen(); }));
      if (d->IsOpen()) d->EndDialog(kLCmdCancel);
    });
    // "Continue" is the question's default button.
    m_boxes.Start(this);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(LDispatchMainCommand(main, 1042));
  m_boxes.stopped = true;
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(m_boxes.titles, std::vector<std::string>{"Confirm Save"});
  EXPECT_EQ(std::string(main.Business().DataFolder()), m_other);
  LShortString working;
  (void)LGetSetting("MultipleBusiness", "WorkingFolder", "", &working);
  EXPECT_EQ(std::string(working.c_str()), m_other);
  main.Business().CloseTables();
  ASSERT_TRUE(main.CloseForQuit());
}

}  // namespace
