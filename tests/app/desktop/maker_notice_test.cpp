// The maker's notice in the real main window on the headless backend: a bar that shows something
// else gets the notice a minute later, the body is shown as the text it is, the web page button
// opens its https address through the opener and the notice is not shown again.
#include <gtest/gtest.h>

#include "app/desktop/main_dialog.h"
#include "foundation/settings/settings_store.h"
#include "maker/notices.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/url_opener_peer.h"

namespace {

class MakerNoticeTest : public HeadlessTest {};

TEST_F(MakerNoticeTest, TheNoticeWaitsForAFreeBarAndItsButtonOpensItsPage) {
  LRegisterMainDialogCommands();
  LTestUrlOpener opener("opener-notice");
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  ASSERT_NE(window.Notices(), nullptr);
  ASSERT_TRUE(ReadNoticeLine("id=m1&body=%3Cimg+src%3Dx+onerror%3Dalert(1)%3E+New&btn1act=webpage&btn1label=Open"
                             "&btn1data=https%3A%2F%2Fmaker.example%2Fnew",
                             &window.Notices()->Held()));
  window.m_infoBar.Show("Another message");
  window.QueueCommand(kLCmdShowNotice);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.m_infoBar.Message(), "Another message");
  window.m_infoBar.Hide();
  Backend()->AdvanceMs(60000);
  LHeadlessDriver::Settle();
  ASSERT_TRUE(window.m_infoBar.IsShown());
  EXPECT_EQ(window.m_infoBar.Message(), "<img src=x onerror=alert(1)> New");
  EXPECT_EQ(window.m_infoBar.ButtonAt(0).caption, "Open");
  EXPECT_EQ(window.m_infoBar.ButtonAt(0).command, kLCmdNoticeButton1);
  EXPECT_TRUE(window.m_infoBar.ButtonAt(1).caption.empty());
  EXPECT_TRUE(LHeadlessDriver::ChooseCommand(&window, kLCmdNoticeButton1));
  LHeadlessDriver::Settle();
  EXPECT_EQ(opener.Recorded(), "1\nhttps://maker.example/new\n");
  LShortString viewed;
  LGetSetting(NoticeSettingsKey("m1").c_str(), "Viewed", "", &viewed);
  EXPECT_FALSE(viewed.IsEmpty());
  ASSERT_TRUE(window.CloseForQuit());
}

}  // namespace
