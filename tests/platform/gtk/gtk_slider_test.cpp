// The track bar on a real X display: the real pointer drags the knob; the value follows, the
// value bubble shows at the knob while the button is held and hides at the release, and the
// window hears track start, the values and track end; a click in a scroll bar's track moves it
// and reports the part used. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <string>

#include "platform/views/balloon_tip.h"
#include "platform/views/slider.h"
#include "tests/platform/gtk/gtk_fixture.h"

namespace {

class GtkSliderTest : public GtkTest {};

TEST_F(GtkSliderTest, DraggingTheKnobShowsTheValueBubbleUntilTheRelease) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 300, 120});
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().width >= 299; }));
  constexpr int kBar = 40, kChanged = 8001, kStart = 8002, kEnd = 8003;
  // GTK needs 34 points for the marks.
  LCocoaTrackBarImpl* bar = LCocoaTrackBarImpl::AddTo(&window, kBar, {20, 30, 220, 36});
  bar->SetCommandIdForKey(kChanged, &kLValueChangedKey);
  bar->SetCommandIdForKey(kStart, &kLTrackStartKey);
  bar->SetCommandIdForKey(kEnd, &kLTrackEndKey);
  bar->SetShowToolTip(true);
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(bar->Peer()->ShownFrame(), bar->Frame()); }))
      << bar->Peer()->ShownFrame().width << "x" << bar->Peer()->ShownFrame().height;
  double s = window.GetBackingScaleFactor();
  auto at = [&](double points) { return std::to_string(static_cast<int>(points * s)); };
  window.log.clear();
  ASSERT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), at(20 + 10), at(42), "mousedown", "1"}), 0);
  EXPECT_TRUE(WaitFor([&] { return bar->IsTracking(); }));
  for (int x : {60, 100, 140})
    ASSERT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), at(20 + x), at(42)}), 0);
  EXPECT_TRUE(WaitFor([&] { return bar->Value() > 50 && bar->Bubble().IsShown(); })) << bar->Value();
  EXPECT_EQ(bar->Bubble().View().Text(), std::to_string(static_cast<long>(bar->Value())));
  for (int i = 0; i < 5; ++i) backend->RunOnce(40);  // the balloon's first frames
  ScreenshotOf("root", "gtk-slider-dragging");
  ASSERT_EQ(Run({"xdotool", "mouseup", "1"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !bar->IsTracking(); }));
  EXPECT_FALSE(bar->Bubble().IsShown());
  Settle();
  std::string log = window.Log();
  size_t start = log.find("cmd:8002"), changed = log.find("cmd:8001"), end = log.find("cmd:8003");
  EXPECT_TRUE(start < changed && changed < end && end != std::string::npos) << log;
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

TEST_F(GtkSliderTest, AClickInAScrollBarsTrackPagesItAndReportsThePart) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 200, 220});
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().width >= 199; }));
  constexpr int kScroll = 41, kScrolled = 8010;
  LCocoaScrollBarImpl* bar = LCocoaScrollBarImpl::AddTo(&window, kScroll, {150, 10, LCocoaScrollBarImpl::kThickness, 180});
  bar->SetCommandIdForKey(kScrolled, &kLScrollKey);
  bar->SetKnobProportion(0.2);
  bar->SetDoubleValue(0);
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(bar->Peer()->ShownFrame(), bar->Frame()); }))
      << bar->Peer()->ShownFrame().width << "x" << bar->Peer()->ShownFrame().height;
  Settle();
  double s = window.GetBackingScaleFactor();
  auto at = [&](double points) { return std::to_string(static_cast<int>(points * s)); };
  window.log.clear();
  // Well below the knob, in the track.
  ASSERT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), at(150 + 7), at(10 + 160), "click", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return bar->DoubleValue() > 0; }));
  EXPECT_TRUE(bar->HitPart() == kLScrollerIncrementPage || bar->HitPart() == kLScrollerKnob) << bar->HitPart();
  Settle();
  EXPECT_NE(window.Log().find("cmd:8010"), std::string::npos) << window.Log();
  Screenshot("gtk-scroll-bar");
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

}  // namespace

