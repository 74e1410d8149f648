// Scroll views in the headless backend: which scrollers show for a document, the corner filler,
// positions kept in range and reported to the helper, the embedded window and the screen, the
// driver's scrolling and wheel, pointer positions relative to what shows, and the picture of a
// scrolled owner-drawn document.
#include <gtest/gtest.h>

#include <string>

#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_paint_control.h"
#include "tests/support/recording_window.h"
#include "ui/controls/paint_controls.h"

namespace {

constexpr int kList = 30;

class RecordingHelper : public LScrollView {
 public:
  void OnScroll(int x, int y) override {
    if (!log.empty()) log += ' ';
    log += std::to_string(x);
    log += ',';
    log += std::to_string(y);
  }
  std::string log;
};

class ScrollViewTest : public HeadlessTest {
 protected:
  // A 200 x 100 point scroll view at (20, 20) around an owner-drawn document.
  void Open(int docWidth, int docHeight) {
    window.Open();
    scroll = LCreateScrollingPaintControl(&window, kList, &control, {20, 20, 200, 100}, docWidth, docHeight);
    scroll->SetLlibScrollView(&helper);
    LHeadlessDriver::Settle();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LHeadlessViewPeer* Peer() { return static_cast<LHeadlessViewPeer*>(scroll->Peer()); }

  RecordingPaintControl control;
  RecordingHelper helper;
  RecordingWindow window;
  LCustomCocoaScrollView* scroll = nullptr;
};

struct ScrollerCase {
  int docWidth, docHeight;
  bool horizontal, vertical;
};

TEST_F(ScrollViewTest, ScrollersShowWhileTheDocumentDoesNotFitAndTheCornerOnlyBetweenTwo) {
  const ScrollerCase cases[] = {
      {150, 80, false, false},
      {200, 100, false, false},
      {400, 80, true, false},
      {150, 300, false, true},
      {190, 150, true, true},  // the vertical scroller leaves 185 points, too few for 190
      {400, 300, true, true},
  };
  for (const ScrollerCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.docWidth) + " x " + std::to_string(c.docHeight));
    Open(c.docWidth, c.docHeight);
    EXPECT_EQ(scroll->HorizontalScrollerShown(), c.horizontal);
    EXPECT_EQ(scroll->VerticalScrollerShown(), c.vertical);
    EXPECT_EQ(scroll->ClipWidth(), c.vertical ? 185 : 200);
    EXPECT_EQ(scroll->ClipHeight(), c.horizontal ? 85 : 100);
    EXPECT_EQ(scroll->CornerView()->IsHidden(), !(c.horizontal && c.vertical));
    EXPECT_EQ(scroll->CornerView()->Frame(), (LPointRect{185, 85, 15, 15}));
    window.Destroy();
  }
}

TEST_F(ScrollViewTest, TheDriversScrollingMovesTheDocumentWithinRangeAndTellsTheHelper) {
  Open(400, 300);
  EXPECT_EQ(control.Log(), "size:200x100");  // measured by the scroll view's frame
  LHeadlessDriver::ScrollTo(scroll, 50, 40);
  EXPECT_EQ(scroll->ScrollX(), 50);
  EXPECT_EQ(scroll->ScrollY(), 40);
  LHeadlessDriver::ScrollTo(scroll, 1000, -5);
  EXPECT_EQ(scroll->ScrollX(), 215);
  EXPECT_EQ(scroll->ScrollY(), 0);
  EXPECT_EQ(Peer()->ScrollX(), 215);  // the screen is put right
  EXPECT_EQ(helper.log, "50,40 215,0");
  // A position set by code reaches the screen and the helper alike; no move, no report.
  scroll->ScrollTo(10, 215);
  scroll->ScrollTo(10, 215);
  EXPECT_EQ(Peer()->ScrollY(), 215);
  EXPECT_EQ(helper.log, "50,40 215,0 10,215");
  // A smaller document pulls the position back into range.
  scroll->DocumentView()->SetFrame({0, 0, 400, 150});
  EXPECT_EQ(scroll->ScrollY(), 65);
}

TEST_F(ScrollViewTest, PointerPositionsAreRelativeToWhatShowsAndTheWheelScrolls) {
  Open(400, 300);
  LHeadlessDriver::ScrollTo(scroll, 100, 50);
  control.Clear();
  LHeadlessDriver::Click(window.m_platformWindow, 30, 25);
  EXPECT_EQ(control.Log(), "enter down@10,4 up@10,4");
  LHeadlessDriver::ScrollWheel(window.m_platformWindow, 0, 2);
  EXPECT_EQ(scroll->ScrollY(), 70);  // two lines of 10 points
  scroll->SetIgnoreScrollWheel(true);
  LHeadlessDriver::ScrollWheel(window.m_platformWindow, 0, 2);
  EXPECT_EQ(scroll->ScrollY(), 70);
  EXPECT_EQ(control.Log(), "enter down@10,4 up@10,4 wheel:-16 wheel:-16");
  // Over the scrollers only the scroll view scrolls.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 210, 50);
  scroll->SetIgnoreScrollWheel(false);
  LHeadlessDriver::ScrollWheel(window.m_platformWindow, 0, -1);
  EXPECT_EQ(scroll->ScrollY(), 60);
  EXPECT_EQ(control.Log(), "enter down@10,4 up@10,4 wheel:-16 wheel:-16 leave");
}

TEST_F(ScrollViewTest, ThePictureShowsTheScrolledPartOfTheDocument) {
  Open(400, 300);
  LHeadlessDriver::ScrollTo(scroll, 150, 0);
  LRenderedView shot;
  ASSERT_TRUE(LHeadlessDriver::RenderView(scroll, &shot));
  EXPECT_EQ(shot.width, 185);
  EXPECT_EQ(shot.height, 85);
  // The control paints its own 200 x 100 pixels: red up to 100, blue from there, a green frame.
  EXPECT_EQ(shot.At(0, 10), 0xFF0000FFu);   // document pixel 150
  EXPECT_EQ(shot.At(49, 10), 0xFF00A000u);  // 199, the frame
  EXPECT_EQ(shot.At(51, 10), 0u);           // 201, beyond what the control paints
  LHeadlessDriver::ScrollTo(scroll, 0, 0);
  ASSERT_TRUE(LHeadlessDriver::RenderView(scroll, &shot));
  EXPECT_EQ(shot.At(1, 10), 0xFF00A000u);
  EXPECT_EQ(shot.At(50, 10), 0xFFFF0000u);
  EXPECT_EQ(shot.At(150, 10), 0xFF0000FFu);
  EXPECT_EQ(shot.At(150, 98), 0u);  // below the clip
}

TEST_F(ScrollViewTest, EnablingTheScrollViewEnablesItsDocument) {
  Open(400, 300);
  LEnableControl(&window, kList, false);
  EXPECT_FALSE(scroll->DocumentView()->IsEnabled());
  EXPECT_FALSE(scroll->IsEnabled());
  EXPECT_FALSE(Peer()->Enabled());
  LHeadlessDriver::Click(window.m_platformWindow, 30, 25);
  EXPECT_EQ(control.Log(), "size:200x100");
  LEnableControl(&window, kList, true);
  EXPECT_TRUE(scroll->IsEnabled());
}

class ScrollingPage : public RecordingWindow {
 public:
  void OnHScroll(int position) override { Record("hscroll:" + std::to_string(position)); }
  void OnVScroll(int position) override { Record("vscroll:" + std::to_string(position)); }
};

TEST_F(ScrollViewTest, AnEmbeddedWindowThatScrollsHearsOfEachDirectionAndLosesItsBubbleTip) {
  window.Open();
  scroll = new LCustomCocoaScrollView({20, 20, 200, 100}, kList);
  window.m_view->AddSubview(scroll);
  scroll->Release();
  ScrollingPage page;
  page.m_verticalScroller = true;
  auto* content = new LCocoaWindowContentView({0, 0, 180, 400}, &page);
  page.SetContentView(content);
  scroll->SetSubView(content);
  content->Release();
  LHeadlessDriver::ScrollTo(scroll, 0, 30);
  EXPECT_EQ(page.Log(), "vscroll:0 tip-hidden");
  page.SetContentView(nullptr);
}

}  // namespace
