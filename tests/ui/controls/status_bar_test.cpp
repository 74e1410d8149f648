// The status bar and the info bar in the headless backend: part widths from edges, texts by
// pane, part clicks and tooltips; the info bar's layout, its buttons and close box, and the
// pointer cases that must not send a command.
#include "ui/controls/status_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"
#include "ui/controls/info_bar.h"

namespace {

class StatusBarTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    ASSERT_TRUE(bar.Create(&window));
    window.GetClientSize(&width, &height);
    LSetControlRect(&window, kLStatusBarId, {0, height - 30, width, 30});
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
  LStatusBar bar;
  int width = 0, height = 0;
};

TEST_F(StatusBarTest, PartsTakeTheirWidthsFromTheRightEdges) {
  EXPECT_EQ(bar.PartCount(), 1);
  EXPECT_EQ(bar.Part(0).width, unsigned(width));
  struct Case {
    std::vector<int> edges;
    std::vector<unsigned> widths;
  };
  const Case cases[] = {
      {{100, 250, -1}, {100, 150, unsigned(width - 250)}},
      {{100, 80, 200}, {100, 0, 100}},  // an edge left of the one before gives an empty part
      {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, {10, 10, 10, 10, 10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    bar.SetParts(static_cast<int>(c.edges.size()), c.edges.data());
    ASSERT_EQ(bar.PartCount(), static_cast<int>(c.widths.size()));
    for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(bar.Part(int(i)).width, c.widths[i]) << i;
  }
  EXPECT_EQ(bar.PartAt(15), 1);
  EXPECT_EQ(bar.PartAt(5000), -1);
}

TEST_F(StatusBarTest, TextsGoToTheirPanesWithinTheEightParts) {
  EXPECT_EQ(bar.SetText("Ready", 9), 0u);
  EXPECT_EQ(bar.SetText("Ready", 8), 0u);  // a ninth pane lies outside the parts
  EXPECT_EQ(bar.SetText(nullptr, 0), 0u);
  EXPECT_EQ(bar.SetText("Ready", 3), 5u);
  EXPECT_EQ(bar.PartCount(), 4);
  EXPECT_EQ(bar.Part(3).text, "Ready");
  // A long text is cut at a character boundary: 129 two-byte characters fit in 259 bytes... 258.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(bar.SetText(accents.c_str(), 0), 258u);
  EXPECT_EQ(bar.Part(0).text, accents.substr(0, 258));
  LStatusBar detached;
  EXPECT_EQ(detached.SetText("Ready", 0), 0u);
}

TEST_F(StatusBarTest, ClicksSendThePartsCommandAndThePointerShowsItsTooltip) {
  const int edges[] = {100, 250, -1};
  bar.SetParts(3, edges);
  bar.SetText("Product", 0);
  bar.SetText("Open", 1);
  bar.SetPartLink(1, 733);
  bar.SetPartToolTip(1, "Opens web access");
  LCocoaWindow* pw = window.m_platformWindow;
  double y = (height - 15);
  LHeadlessDriver::Click(pw, 50, y);  // command -1: nothing
  LHeadlessDriver::Click(pw, 150, y);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:733");
  LCocoaView* view = LFindControl(window.m_view, kLStatusBarId);
  LHeadlessDriver::MovePointer(pw, 160, y);
  LHeadlessDriver::Settle();
  EXPECT_EQ(view->ToolTip(), "Opens web access");
  EXPECT_EQ(static_cast<LHeadlessViewPeer*>(view->Peer())->ToolTip(), "Opens web access");
  LHeadlessDriver::MovePointer(pw, 50, y);  // a part without a tooltip keeps the present one
  LHeadlessDriver::Settle();
  EXPECT_EQ(view->ToolTip(), "Opens web access");
  LHeadlessDriver::MovePointer(pw, 160, 20);  // leaving the bar removes it
  LHeadlessDriver::Settle();
  EXPECT_EQ(view->ToolTip(), "");
  int w = 0, h = 0;
  LStatusBar::GetClientAreaSize(&window, &w, &h);
  EXPECT_EQ(h, height - 30);
}

class InfoBarTest : public StatusBarTest {
 protected:
  void SetUp() override {
    StatusBarTest::SetUp();
    window.m_platformWindow->SetFrame({40, 40, 900, 300});
    window.GetClientSize(&width, &height);
    ASSERT_TRUE(info.Create());
    EXPECT_TRUE(LFindControl(window.m_view, kLInfoBarId)->IsHidden());
    barHeight = info.BarHeight();
    top = height - 30 - barHeight;
    LSetControlRect(&window, kLInfoBarId, {0, top, width, barHeight});
  }
  void Press(int x, int y) { LHeadlessDriver::PressButton(Move(x, y)); }
  void Release(int x, int y) { LHeadlessDriver::ReleaseButton(Move(x, y)); }
  LCocoaWindow* Move(int x, int y) {
    LHeadlessDriver::MovePointer(window.m_platformWindow, x, top + y);
    return window.m_platformWindow;
  }
  LInfoBar info{&window};
  int barHeight = 0, top = 0;
};

TEST_F(InfoBarTest, AMessageAloneIsCentredLeftOfTheCloseBoxAndButtonsAreAtLeast15CharactersWide) {
  info.Show("Saved", 0);
  EXPECT_TRUE(info.IsShown());
  EXPECT_FALSE(LFindControl(window.m_view, kLInfoBarId)->IsHidden());
  EXPECT_EQ(LFindControl(window.m_view, kLInfoBarId)->ToolTip(), "Saved");
  info.Layout();
  for (int i = 0; i < LInfoBar::kButtons; ++i) EXPECT_EQ(info.ButtonAt(i).box.right, 0);
  // Centred between the left edge and the close box.
  const LInfoBar::Box& message = info.MessageBox();
  EXPECT_GT(message.right, message.left);
  EXPECT_NEAR(message.left + message.right, info.CloseBox().left, 1);
  float cw = window.m_charWidthPixels;
  EXPECT_EQ(info.CloseBox().right, width);
  int closeLeft = info.CloseBox().left;
  EXPECT_LT(info.HitTest(closeLeft + 1, 5), LInfoBar::kButtons + 1);
  EXPECT_EQ(info.HitTest(closeLeft + 1, 5), LInfoBar::kCloseBox);

  info.Show("Two invoices were not sent.", "Retry", 41, "A much longer button caption here", 42, nullptr, -1, 43);
  info.Layout();
  EXPECT_EQ(info.ButtonAt(0).box.right - info.ButtonAt(0).box.left, int(15 * cw + 0.5));
  EXPECT_GT(info.ButtonAt(1).box.right - info.ButtonAt(1).box.left, int(15 * cw + 0.5));
  EXPECT_EQ(info.ButtonAt(1).box.left - info.ButtonAt(0).box.right, int(1.25 * cw + 0.5));
  EXPECT_LE(info.ButtonAt(1).box.right, closeLeft);
  EXPECT_EQ(info.ButtonAt(2).box.right, 0);
}

TEST_F(InfoBarTest, ItemsHideTheBarAndSendOnlyPositiveCommandsReleasedOverThemselves) {
  info.Show("Two invoices were not sent.", "Retry", 41, "Details", 42, nullptr, -1, -1);
  info.Layout();
  LInfoBar::Box retry = info.ButtonAt(0).box, close = info.CloseBox();
  // Released elsewhere: only the hover goes.
  Press(retry.left + 3, retry.top + 3);
  Release(retry.right + 40, retry.top + 3);
  LHeadlessDriver::Settle();
  EXPECT_TRUE(info.IsShown());
  EXPECT_EQ(window.TakeCommands(), "");
  // The close box with command 0 hides the bar and sends nothing.
  Press(close.left + 3, 5);
  Release(close.left + 3, 5);
  LHeadlessDriver::Settle();
  EXPECT_FALSE(info.IsShown());
  EXPECT_EQ(window.TakeCommands(), "");
  // A button: hidden first, then its command.
  info.Show("Two invoices were not sent.", "Retry", 41, "Details", 42, nullptr, -1, 0);
  LSetControlRect(&window, kLInfoBarId, {0, top, width, barHeight});
  info.Layout();
  LInfoBar::Box details = info.ButtonAt(1).box;
  Press(details.left + 3, details.top + 3);
  Release(details.left + 3, details.top + 3);
  LHeadlessDriver::Settle();
  EXPECT_FALSE(info.IsShown());
  EXPECT_EQ(window.TakeCommands(), "cmd:42");
  // A disabled button takes no press.
  info.Show("Two invoices were not sent.", "Retry", 41, nullptr, -1, nullptr, -1, 0);
  LSetControlRect(&window, kLInfoBarId, {0, top, width, barHeight});
  info.EnableButton(0, false);
  info.Layout();
  Press(retry.left + 3, retry.top + 3);
  Release(retry.left + 3, retry.top + 3);
  LHeadlessDriver::Settle();
  EXPECT_TRUE(info.IsShown());
  EXPECT_EQ(window.TakeCommands(), "");
}

TEST_F(InfoBarTest, AWindowClosedBetweenPressAndReleaseGetsNoCommand) {
  info.Show("Two invoices were not sent.", "Retry", 41, nullptr, -1, nullptr, -1, 0);
  info.Layout();
  LInfoBar::Box retry = info.ButtonAt(0).box;
  Press(retry.left + 3, retry.top + 3);
  window.m_closing = true;
  info.OnLButtonUp(retry.left + 3, retry.top + 3);
  window.m_closing = false;
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
}

}  // namespace
