// Pages embedded in another window's view, in the headless backend: the scrollers a page gets
// from what its table needs and the width they take, help and commands reaching the enclosing
// window, teardown, opacity over see-through and painted parents, and a parent without a managed
// window.
#include "ui/window/embedded_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/views/associated_data.h"
#include "platform/views/background_painter.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"

namespace {

// A page of `rows` static texts, each a row of the table rowHeight pixels high and at least
// minWidth wide, stretching across.
class Page : public LEmbeddedWindow {
 public:
  Page(int rows, int rowHeight, int minWidth, bool horizontal = false, bool vertical = true)
      : LEmbeddedWindow((horizontal ? kLHorizontalScroller : kLNoScrollers) |
                        (vertical ? kLVerticalScroller : kLNoScrollers)), m_rows(rows), m_rowHeight(rowHeight), m_minWidth(minWidth) {}
  void OnCreate() override {
    m_layout.BeginForWindow(this);
    for (int i = 0; i < m_rows; ++i) {
      LCreateLayoutStaticText(this, 200 + i, "line");
      m_layout.BeginRow();
      m_layout.Add(new LGUILayoutControlElement(200 + i, m_minWidth, m_rowHeight, 100, 0));
    }
    m_layout.Finish(this);
  }
  void OnCommand(int command, int extraDetail) override {
    commands += std::to_string(command) + " ";
    LEmbeddedWindow::OnCommand(command, extraDetail);
  }
  void OnInitialUpdate() override { ready = true; }
  std::string commands;
  bool ready = false;

 private:
  int m_rows, m_rowHeight, m_minWidth;
};

class EmbeddedWindowTest : public HeadlessTest {
 protected:
  void OpenParent(double scale = 1.0) {
    LScreenInfo screen;
    screen.frame = {0, 0, 1440, 900};
    screen.visibleFrame = {0, 25, 1440, 875};
    screen.scale = scale;
    Backend()->SetScreens({screen});
    parent.Open();
    LHeadlessDriver::Settle();
    parent.log.clear();
  }
  void TearDown() override {
    if (parent.m_view) parent.Destroy();
    HeadlessTest::TearDown();
  }
  static int ControlWidthPixels(LEmbeddedWindow& page, int id) {
    return static_cast<int>(LFindControl(page.m_view, id)->Frame().width * page.GetBackingScaleFactor() + 0.5);
  }
  RecordingWindow parent;
};

TEST_F(EmbeddedWindowTest, APageGetsAVerticalScrollerOnlyWhenItsTableIsTallerThanItsPlace) {
  struct Case {
    const char* name;
    double scale;
    int rows;
    bool scrolls;
  };
  // The page stands at (10, 10) and is 200 x 100 pixels; each row is 30 pixels high.
  const Case cases[] = {
      {"fits", 1.0, 3, false},
      {"too tall", 1.0, 10, true},
      {"too tall on a 2x screen", 2.0, 10, true},
  };
  for (const Case& c : cases) {
    OpenParent(c.scale);
    Page page(c.rows, 30, 50);
    page.CreateAt(&parent, 200, 100);
    page.SetRect(10, 10, 200, 100);
    int scroller = static_cast<int>(LCustomCocoaScrollView::kScrollerWidth * c.scale);
    int w = 0, h = 0;
    page.GetScrollSize(&w, &h);
    LCustomCocoaScrollView* scroll = page.ScrollObject().m_scrollView;
    ASSERT_NE(scroll, nullptr) << c.name;
    EXPECT_EQ(scroll->VerticalScrollerShown(), c.scrolls) << c.name;
    EXPECT_FALSE(scroll->HorizontalScrollerShown()) << c.name;
    EXPECT_EQ(page.GetVisibleWidth(), 200) << c.name;
    EXPECT_EQ(page.GetVisibleHeight(), 100) << c.name;
    if (c.scrolls) {
      // The usable width shrinks by the scroller; the scrolled area holds every row.
      EXPECT_EQ(w, 200 - scroller) << c.name;
      EXPECT_EQ(h, c.rows * 30) << c.name;
      EXPECT_EQ(ControlWidthPixels(page, 200), 200 - scroller) << c.name;
      EXPECT_EQ(page.ScrollObject().GetContentWidth(), 200 - scroller) << c.name;
    } else {
      EXPECT_EQ(w, 200) << c.name;
      EXPECT_EQ(h, 100) << c.name;
      EXPECT_EQ(ControlWidthPixels(page, 200), 200) << c.name;
    }
    // Scrolling reaches the page's rows: the last row's top comes into view.
    page.ScrollObject().ScrollToY(c.rows * 30);
    EXPECT_EQ(scroll->ScrollY() > 0, c.scrolls) << c.name;
    page.Destroy();
    parent.Destroy();
  }
}

TEST_F(EmbeddedWindowTest, APageTooWideGetsBothScrollersAndTheCorner) {
  OpenParent();
  Page page(10, 30, 400, /*horizontal=*/true);
  page.CreateAt(&parent, 200, 100);
  LCustomCocoaScrollView* scroll = page.ScrollObject().m_scrollView;
  EXPECT_TRUE(scroll->VerticalScrollerShown());
  EXPECT_TRUE(scroll->HorizontalScrollerShown());
  EXPECT_FALSE(scroll->CornerView()->IsHidden());
  int w = 0, h = 0;
  page.GetScrollSize(&w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  page.Destroy();
}

TEST_F(EmbeddedWindowTest, HelpAndCommandsOfAPageGoToTheEnclosingWindowAndStopWhenItGoes) {
  OpenParent();
  Page page(2, 30, 50, false, false);
  page.Create(&parent);
  page.SetRect(0, 0, 300, 200);
  LHeadlessDriver::Settle();
  EXPECT_TRUE(page.ready);  // 'wrdy' was queued at attachment
  EXPECT_EQ(page.Owner(), &parent);
  EXPECT_EQ(page.GetTopLevelWindow(), &parent);
  ASSERT_EQ(parent.m_manager->EmbeddedWindows().size(), 1u);

  parent.log.clear();
  page.OnCommand(kLCmdHelp, 0);
  LHeadlessDriver::Settle();
  EXPECT_NE(parent.Log().find("help"), std::string::npos) << parent.Log();
  EXPECT_EQ(page.m_view->Superview(), parent.m_view);

  page.commands.clear();
  page.Destroy();
  EXPECT_EQ(page.m_view, nullptr);
  for (LCocoaView* v : parent.m_view->Subviews()) EXPECT_FALSE(v->IsWindowContentView());
  EXPECT_TRUE(parent.m_manager->EmbeddedWindows().empty());
  page.QueueCommand(77);
  LHeadlessDriver::Settle();
  EXPECT_EQ(page.commands, "");
  EXPECT_TRUE(parent.IsOpen());
}

TEST_F(EmbeddedWindowTest, APageOverASeeThroughParentIsNotOpaque) {
  OpenParent();
  Page outer(1, 30, 50, false, false);
  outer.Create(&parent);
  Page opaque(1, 30, 50, false, false);
  opaque.Create(&outer);
  EXPECT_TRUE(opaque.IsOpaque());
  opaque.Destroy();

  static_cast<LCocoaWindowContentView*>(outer.m_view)->SetOpaque(false);
  Page inner(1, 30, 50, false, false);
  inner.Create(&outer);
  EXPECT_FALSE(inner.IsOpaque());
  EXPECT_FALSE(static_cast<LCocoaWindowContentView*>(inner.m_view)->IsOpaque());
  inner.Destroy();
  outer.Destroy();

  // A parent that paints its own background shows it through its pages.
  class Plain : public LWindowBackgroundPainter {} painter;
  LWindowBackgroundPainter::Attach(&painter, &parent);
  Page painted(1, 30, 50, false, false);
  painted.Create(&parent);
  EXPECT_FALSE(painted.IsOpaque());
  painted.Destroy();
}

TEST_F(EmbeddedWindowTest, APageUnderAViewOutsideAnyWindowStaysAPlainViewTree) {
  // A parent whose view is in no window: the page's views exist but nothing ties it to a window.
  RecordingWindow loose;
  auto* view = new LCocoaWindowContentView({0, 0, 300, 200}, &loose);
  loose.SetContentView(view);
  view->Release();
  Page page(2, 30, 50);
  page.Attach(&loose);
  ASSERT_NE(page.m_view, nullptr);
  EXPECT_EQ(page.m_view->Superview(), page.ScrollObject().m_scrollView);
  EXPECT_EQ(page.m_manager, nullptr);
  EXPECT_EQ(LWindowOfContentView(page.m_view), nullptr);
  EXPECT_EQ(page.Owner(), nullptr);
  page.SetRect(0, 0, 100, 100);  // no parent remembered: nothing happens
  page.Destroy();
  EXPECT_EQ(page.m_view, nullptr);
  EXPECT_TRUE(view->Subviews().empty());
  loose.SetContentView(nullptr);
}

}  // namespace
