// The track bar in the headless backend: the commands of a drag in their order, the value bubble
// at the knob while dragging, a disabled track bar, and values kept in the range; the volume
// slider and the scroll bar, and where the window layer places them.
#include "platform/views/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/views/balloon_tip.h"
#include "platform/views/window.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

enum { kBar = 40, kChanged = 8001, kStart = 8002, kEnd = 8003 };

class TrackBarTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    window.m_platformWindow->SetFrame({100, 100, 400, 200});
    bar = LCocoaTrackBarImpl::AddTo(&window, kBar, {20, 30, 220, 24});
    bar->SetCommandIdForKey(kChanged, &kLValueChangedKey);
    bar->SetCommandIdForKey(kStart, &kLTrackStartKey);
    bar->SetCommandIdForKey(kEnd, &kLTrackEndKey);
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LHeadlessViewPeer* Peer() { return static_cast<LHeadlessViewPeer*>(bar->Peer()); }
  std::string Commands() {
    LHeadlessDriver::Settle();
    std::string out;
    for (const std::string& e : window.log)
      if (e.rfind("cmd:", 0) == 0) out += e.substr(4) + " ";
    return out;
  }
  RecordingWindow window;
  LCocoaTrackBarImpl* bar = nullptr;
};

TEST_F(TrackBarTest, ADragSendsTrackStartEachValueAndTrackEndWithTheBubbleAtTheKnob) {
  EXPECT_EQ(Peer()->TickMarks(), 10);
  bar->SetShowToolTip(true);
  bar->PeerSliderTracking(true);
  bar->PeerSliderMoved(42.7);
  // The whole number, below the knob's centre on the screen.
  ASSERT_TRUE(bar->Bubble().IsShown());
  EXPECT_EQ(bar->Bubble().View().Text(), "42");
  LPointRect knob = bar->KnobBounds();
  EXPECT_DOUBLE_EQ(knob.x, 0.427 * (220 - LCocoaTrackBarImpl::kKnobWidth));
  EXPECT_DOUBLE_EQ(bar->Bubble().AnchorX(), 100 + 20 + knob.x + knob.width / 2);
  EXPECT_DOUBLE_EQ(bar->Bubble().AnchorY(), 100 + 30 + 24);
  bar->PeerSliderMoved(150);  // beyond the range: the maximum
  EXPECT_EQ(bar->Value(), 100);
  EXPECT_EQ(bar->Bubble().View().Text(), "100");
  bar->PeerSliderTracking(false);
  EXPECT_FALSE(bar->Bubble().IsShown());
  EXPECT_EQ(Commands(), "8002 8001 8001 8003 ");

  // Without the bubble nothing shows; a disabled track bar sends nothing.
  bar->SetShowToolTip(false);
  window.log.clear();
  const double values[] = {10, 20};
  ASSERT_TRUE(Peer()->DragSlider(values, 2));
  EXPECT_FALSE(bar->Bubble().IsShown());
  EXPECT_EQ(bar->Value(), 20);
  EXPECT_EQ(Commands(), "8002 8001 8001 8003 ");
  bar->SetEnabled(false);
  window.log.clear();
  EXPECT_FALSE(Peer()->DragSlider(values, 2));
  bar->PeerSliderTracking(true);  // even if a screen reported one
  bar->PeerSliderMoved(5);
  EXPECT_EQ(Commands(), "");
  EXPECT_EQ(bar->Value(), 20);
}

TEST_F(TrackBarTest, ValuesAndRangesSetByCodeStayConsistentAndSendNothing) {
  bar->SetRange(10, 50);
  bar->SetValue(70);
  EXPECT_EQ(bar->Value(), 50);
  EXPECT_EQ(Peer()->SliderValue(), 50);
  bar->SetRange(60, 20);  // a maximum below the minimum: an empty range at the minimum
  EXPECT_EQ(bar->Maximum(), 60);
  EXPECT_EQ(bar->Value(), 60);
  bar->SetTickMarks(-3);
  EXPECT_EQ(bar->TickMarks(), 0);
  EXPECT_EQ(Commands(), "");
}

TEST_F(TrackBarTest, AVolumeSliderLaysItsSliderOutBetweenTheIconsAndSendsItsOwnId) {
  auto* volume = new LCocoaVolumeSliderImpl({10, 100, 200, 23});
  volume->SetID(50);
  volume->InitializeControl(&window, 9991, 9992);  // no such images: empty icons
  window.m_view->AddSubview(volume);
  volume->Release();
  EXPECT_EQ(volume->Slider()->Frame(), (LPointRect{28, 0, 149, 23}));
  EXPECT_EQ(volume->HighIcon()->Frame().x, 177);
  EXPECT_EQ(volume->Slider()->TickMarks(), 0);
  volume->SetFrame({10, 100, 300, 23});
  EXPECT_EQ(volume->Slider()->Frame().width, 249);
  EXPECT_EQ(volume->HighIcon()->Frame().x, 277);
  volume->SetMaxLevel(80);
  volume->SetLevel(90);
  EXPECT_EQ(volume->Level(), 80);
  const double values[] = {35.6};
  ASSERT_TRUE(static_cast<LHeadlessViewPeer*>(volume->Slider()->Peer())->DragSlider(values, 1));
  EXPECT_EQ(volume->Level(), 35);
  EXPECT_EQ(Commands(), "50 ");  // no start or end commands are registered for it
  volume->SetEnabled(false);
  EXPECT_FALSE(volume->IsEnabled());
  EXPECT_FALSE(volume->HighIcon()->IsEnabled());
  // Placed by the window layer, it sits half a line below the rectangle asked for.
  LSetControlRect(&window, 50, {10, 100, 200, 23});
  EXPECT_EQ(volume->Frame(), (LPointRect{10, 100 + std::round(0.5 * window.m_charHeightPixels), 200, 23}));
}

TEST_F(TrackBarTest, AScrollBarReportsEachUseWithThePartAndIsCentredInAWiderRectangle) {
  enum { kScroll = 60, kScrolled = 8010 };
  LCocoaScrollBarImpl* scroll = LCocoaScrollBarImpl::AddTo(&window, kScroll, {300, 10, 15, 150});
  ASSERT_NE(scroll, nullptr);
  scroll->SetCommandIdForKey(kScrolled, &kLScrollKey);
  EXPECT_FALSE(scroll->IsHorizontal());
  scroll->SetKnobProportion(0.25);
  scroll->SetDoubleValue(1.5);  // clamped
  auto* peer = static_cast<LHeadlessViewPeer*>(scroll->Peer());
  EXPECT_EQ(peer->ScrollerValue(), 1);
  EXPECT_EQ(peer->KnobProportion(), 0.25);
  EXPECT_EQ(Commands(), "");  // values set by code send nothing
  ASSERT_TRUE(peer->MoveScroller(0.4, kLScrollerIncrementPage));
  EXPECT_EQ(scroll->DoubleValue(), 0.4);
  EXPECT_EQ(scroll->HitPart(), kLScrollerIncrementPage);
  ASSERT_TRUE(peer->MoveScroller(0.1, kLScrollerKnob));
  EXPECT_EQ(Commands(), "8010 8010 ");
  window.log.clear();
  // The owner's numbers are only kept.
  scroll->SetMinValue(1);
  scroll->SetMaxValue(500);
  scroll->SetThumbSize(40);
  EXPECT_EQ(scroll->MaxValue(), 500);
  EXPECT_EQ(scroll->DoubleValue(), 0.1);
  // A rectangle thicker than the scroller holds it centred: across a wide one, down a tall one.
  LSetControlRect(&window, kScroll, {0, 200, 300, 41});
  EXPECT_TRUE(scroll->IsHorizontal());
  EXPECT_EQ(scroll->Frame(), (LPointRect{0, 213, 300, 15}));
  LSetControlRect(&window, kScroll, {100, 0, 25, 120});
  EXPECT_EQ(scroll->Frame(), (LPointRect{105, 0, 15, 120}));
  LSetControlRect(&window, kScroll, {100, 0, 10, 120});  // thinner: kept
  EXPECT_EQ(scroll->Frame(), (LPointRect{100, 0, 10, 120}));
  scroll->SetEnabled(false);
  EXPECT_FALSE(peer->MoveScroller(0.9, kLScrollerKnob));
  EXPECT_EQ(Commands(), "");
}

}  // namespace
