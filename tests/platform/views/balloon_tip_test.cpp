// Balloon tips on the headless backend with a fixed text measure (7 x 14 points a character):
// wrapping and sizes, the places tried at a control by where it sits on the screen, pixel points
// on a second screen, the 10-second hide on the virtual clock, and a window's error balloon.
#include "platform/backend/window_peer.h"
#include "platform/views/balloon_tip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/views/event_monitor.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

class FixedMetrics : public LTextMetrics {
 public:
  void MeasureSystemText(const char* utf8, double* width, double* height) override {
    *width = 7.0 * std::strlen(utf8);
    *height = 14;
  }
};

class BalloonTipTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Backend()->SetTextMetrics(&metrics);
    Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1.0}, {{1440, 0, 1280, 800}, {1440, 0, 1280, 800}, 2.0}});
    window.Open();
    window.m_platformWindow->SetFrame({100, 100, 400, 300});
    LCreateTextInput(&window, 10, "", {100, 100, 120, 21});
  }
  void TearDown() override {
    window.Destroy();
    Backend()->SetTextMetrics(nullptr);
    HeadlessTest::TearDown();
  }

  FixedMetrics metrics;
  RecordingWindow window;
};

TEST_F(BalloonTipTest, ALongMessageWrapsAt290PointsAndTheBalloonAddsItsMarginAndArrow) {
  LCocoaTooltipView view("", true);
  EXPECT_EQ(view.GetSize(), LPointRect{});  // an empty text has no size
  // 50 words of 4 letters: 290 points hold 8 words (8 x 5 - 1 = 39 characters, 273 points).
  std::string text;
  for (int i = 0; i < 50; ++i) {
    if (i) text += ' ';
    text += "word";
  }
  view.SetText(text.c_str());
  EXPECT_EQ(view.SizeText().width, 273);
  EXPECT_EQ(view.SizeText().height, 7 * 14);  // 50 words on 7 lines
  EXPECT_EQ(view.GetSizeWithArrow(kLArrowTop), (LPointRect{0, 0, 283, 98 + 10 + 7}));
  EXPECT_EQ(view.GetSizeWithArrow(kLArrowTopLeft).width, 273 + 10 + 7);
  EXPECT_EQ(view.GetSizeWithArrow(kLArrowRight).width, 273 + 10 + 7);
  LCocoaTooltipView plain("Plain", false);
  EXPECT_EQ(plain.GetSize(), (LPointRect{0, 0, 35 + 4, 14 + 4}));
}

TEST_F(BalloonTipTest, TheTipsLinesAndTheTextMetricsLineCountWrapByOneRule) {
  // 7 points a character: 70 points hold 10.
  struct Case {
    const char* text;
    const char* lines;
  };
  const Case cases[] = {
      {"one two three", "one two\nthree"},
      {"ten chars! x", "ten chars!\nx"},                 // a line exactly as wide as the width fits
      {"a unbreakable_word b", "a\nunbreakable_word\nb"},  // a wider word stands alone
      {"one\n\ntwo", "one\n\ntwo"},                       // every line end starts a paragraph
      {"tail\n", "tail\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LCocoaTooltipView view("", true);
    view.m_maxTextWidthPts = 70;
    view.SetText(c.text);
    EXPECT_EQ(view.Lines(), c.lines);
    const std::string lines = c.lines;
    EXPECT_EQ(metrics.CountSystemTextLines(c.text, 70), 1 + std::count(lines.begin(), lines.end(), '\n'));
  }
}

TEST_F(BalloonTipTest, AtAControlTheTipGoesBelowElseAboveElseToTheSide) {
  LCocoaView* field = LFindControl(window.m_view, 10);
  struct Case {
    LPointRect windowFrame;
    int place;
  };
  const Case cases[] = {
      {{500, 300, 400, 300}, 1},   // mid-screen: below, the arrow at the top centre
      {{500, 760, 400, 140}, 4},   // at the bottom of the screen: above
      {{1040, 760, 400, 140}, 4},  // bottom-right: above, reaching left would be next
  };
  LCocoaTooltipImpl tip("Enter a proper currency value.", true);
  tip.SetParentWindow(window.m_platformWindow);
  for (const Case& c : cases) {
    window.m_platformWindow->SetFrame(c.windowFrame);
    tip.MoveToControl(field);
    EXPECT_EQ(tip.Place(), c.place) << c.windowFrame.y;
    if (c.place == 1) {
      // The arrow's tip touches the middle of the control's lower edge.
      EXPECT_EQ(tip.AnchorX(), c.windowFrame.x + 100 + 60);
      EXPECT_EQ(tip.AnchorY(), c.windowFrame.y + 100 + 21);
      EXPECT_EQ(tip.Frame().y, tip.AnchorY());
      EXPECT_EQ(tip.View().ArrowSide(), kLArrowTop);
    }
  }
  // Fitting nowhere: below and to the right of the point (place 0).
  tip.SetText(std::string(2000, 'x').c_str());
  tip.MoveToScreenPoint(700, 400);
  EXPECT_EQ(tip.Place(), 0);
}

TEST_F(BalloonTipTest, APixelPointBeyondThePrimaryLandsOnTheRightScreenInItsScale) {
  LCocoaTooltipImpl tip("Tip", false);
  tip.SetParentWindow(window.m_platformWindow);
  tip.MoveToScreenPixel(1440 + 200, 100);  // 100 points into the 2x screen
  EXPECT_EQ(tip.AnchorX(), 1540);
  EXPECT_EQ(tip.AnchorY(), 50);
}

TEST_F(BalloonTipTest, TheErrorBalloonIsDrawnAtItsFieldAndHidesAfterTenSeconds) {
  window.m_platformWindow->MakeKeyAndOrderFront();
  LHeadlessDriver::Settle();
  LShowBubbleTip(&window, 10, "You can only type a number here.");
  LCocoaTooltipImpl* tip = window.BubbleTipPanel();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->Control(), LFindControl(window.m_view, 10));
  Backend()->AdvanceMs(LCocoaTooltipImpl::kHideAfterMs - 1);
  EXPECT_TRUE(tip->IsShown());
  // Showing again starts the ten seconds anew.
  LShowBubbleTip(&window, 10, "Please only enter number from 1 to 365.");
  Backend()->AdvanceMs(5000);
  EXPECT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->View().Text(), "Please only enter number from 1 to 365.");
  Backend()->AdvanceMs(5000);
  EXPECT_FALSE(tip->IsShown());
  // A window that is not visible shows no balloon.
  window.m_platformWindow->OrderOut();
  LShowBubbleTip(&window, 10, "Hidden");
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(BalloonTipTest, APressAnywhereInTheProgramHidesTheTip) {
  window.m_platformWindow->MakeKeyAndOrderFront();
  LCreateButton(&window, 20, "Apply", {200, 200, 80, 24});
  RecordingWindow other;
  other.Open();
  struct Case {
    const char* name;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"a press on the window's content", [&] { LHeadlessDriver::Click(window.m_platformWindow, 300, 20); }},
      {"a button clicked", [&] { LHeadlessDriver::ClickControl(&window, 20); }},
      {"a press in another window", [&] {
         LHeadlessDriver::MovePointer(other.m_platformWindow, 10, 10);
         LHeadlessDriver::PressButton(other.m_platformWindow, 1);
         LHeadlessDriver::ReleaseButton(other.m_platformWindow, 1);
       }},
  };
  for (const Case& c : cases) {
    LShowBubbleTip(&window, 10, "You can only type a number here.");
    ASSERT_TRUE(window.BubbleTipPanel()->IsShown()) << c.name;
    EXPECT_EQ(LMouseMonitorCount(), 1) << c.name;
    // Moving the pointer leaves it.
    LHeadlessDriver::MovePointer(window.m_platformWindow, 5, 5);
    EXPECT_TRUE(window.BubbleTipPanel()->IsShown()) << c.name;
    c.press();
    EXPECT_FALSE(window.BubbleTipPanel()->IsShown()) << c.name;
    EXPECT_EQ(LMouseMonitorCount(), 0) << c.name;
  }
  other.Destroy();
}

// The window system saying again that the key window has the focus does not ask the window to
// hide its error tip; the window losing the focus does.
TEST_F(BalloonTipTest, TheErrorTipShowsOnceThroughARepeatedFocusAndHidesWhenTheWindowLosesIt) {
  window.m_platformWindow->MakeKeyAndOrderFront();
  LHeadlessDriver::Settle();
  ASSERT_TRUE(window.m_platformWindow->IsKeyWindow());
  LShowBubbleTip(&window, 10, "You can only type a number here.");
  ASSERT_TRUE(window.BubbleTipPanel() && window.BubbleTipPanel()->IsShown());
  auto hides = [&] { return std::count(window.log.begin(), window.log.end(), "tip-hidden"); };
  const auto before = hides();
  window.m_platformWindow->PeerBecameKey();
  window.m_platformWindow->PeerBecameKey();
  EXPECT_EQ(hides(), before) << "a repeated focus report hid the tip";
  EXPECT_TRUE(window.m_platformWindow->IsKeyWindow());
  RecordingWindow other;
  other.Open();
  other.m_platformWindow->MakeKeyAndOrderFront();
  LHeadlessDriver::Settle();
  EXPECT_GT(hides(), before) << "a window that lost the focus hides its tip";
  other.Destroy();
}

TEST_F(BalloonTipTest, TheWindowsBalloonByTextTargetAndScreenPixelAndAToolTipPanel) {
  window.m_platformWindow->MakeKeyAndOrderFront();
  LHeadlessDriver::Settle();
  // An unknown ID hides the present balloon and shows nothing.
  LShowBubbleTip(&window, 10, "Please enter the customer name.", 1, nullptr);
  LCocoaTooltipImpl* tip = window.BubbleTipPanel();
  ASSERT_TRUE(tip && tip->IsShown());
  LShowBubbleTip(&window, 999, "Nowhere");
  EXPECT_FALSE(tip->IsShown());

  // A new text, then the balloon at its target again.
  LShowBubbleTip(&window, 10, "First");
  window.LWindow::HideBubbleTip();  // the recording window only notes the request
  LSetBubbleTipText(&window, "Please enter the customer name.");
  EXPECT_FALSE(tip->IsShown());
  LShowBubbleTipAtTarget(&window);
  EXPECT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->Control(), LFindControl(window.m_view, 10));
  EXPECT_EQ(tip->View().Text(), "Please enter the customer name.");
  EXPECT_EQ(window.BubbleTipTarget(), 10);

  // At a screen pixel, at no control.
  LShowBubbleTipAt(&window, "Drop the file here", 1440 + 400, 200);
  EXPECT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->AnchorX(), 1640);
  EXPECT_EQ(tip->AnchorY(), 100);
  EXPECT_EQ(window.BubbleTipTarget(), 0);

  // A tooltip panel of its own: a plain rectangle, made on first use, gone with its holder.
  {
    LToolTip panel;
    EXPECT_EQ(panel.m_tip, nullptr);
    LShowToolTipAt(&window, &panel, "Balance on 31 March", 300, 300);
    ASSERT_NE(panel.m_tip, nullptr);
    EXPECT_TRUE(panel.m_tip->IsShown());
    EXPECT_FALSE(panel.m_tip->View().IsBalloon());
    // A hidden window keeps its tips hidden.
    window.m_platformWindow->OrderOut();
    LShowToolTipAt(&window, &panel, "Hidden", 300, 300);
    EXPECT_FALSE(panel.m_tip->IsShown());
    LShowBubbleTipAt(&window, "Hidden", 300, 300);
    EXPECT_FALSE(tip->IsShown());
  }
  // A closing window takes no balloon at all.
  window.m_closing = true;
  LSetBubbleTipText(&window, "Too late");
  window.m_closing = false;
  EXPECT_EQ(tip->View().Text(), "Hidden");
}

TEST(ReleaseAndClearTest, ReleasesTheObjectOnceAndClearsTheSlot) {
  LCocoaObject* object = new LCocoaObject;
  object->Retain();
  LCocoaObject* slot = object;
  LReleaseAndClear(&slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(object->RetainCount(), 1);
  LReleaseObjCMember(&slot);  // an empty slot: nothing
  object->Release();
}

}  // namespace
