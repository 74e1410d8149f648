// The width-adapting layout elements on a real headless window with real controls, measured at
// every density threshold: the density switch and range, the split pane of a settings window with
// its page stack, the wrapper's placing, the overlay, clones, the embedded-window element and
// places offered twice.
#include <gtest/gtest.h>

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/embedded_window.h"

namespace {

enum : int { kTree = 10, kBack = 11, kLayoutElementsTitle = 12, kPageA = 13, kPageB = 14, kWide = 20, kNarrow = 21 };

LGUILayoutControlElement* Control(int id, int width, int height, int hStretch = 0) {
  return new LGUILayoutControlElement(id, width, height, hStretch, 0);
}

class LayoutElementsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    window.m_charWidthPixels = 7;
    window.m_charHeightPixels = 16;
    for (int id : {kTree, kBack, kLayoutElementsTitle, kPageA, kPageB, kWide, kNarrow}) {
      LCreateLayoutStaticText(&window, id, "text");
    }
  }
  void TearDown() override {
    window.Destroy();
    HeadlessTest::TearDown();
  }
  bool Visible(int id) { return !LFindControl(window.m_view, id)->IsHiddenOrHasHiddenAncestor(); }
  LPixelRect At(int id) {
    const LPointRect& f = LFindControl(window.m_view, id)->Frame();
    return {int(f.x), int(f.y), int(f.width), int(f.height)};
  }

  RecordingWindow window;
};

// Window widths in text units of 7 pixels and the density each gives.
struct Width {
  int units;
  double density;
};
const Width kWidths[] = {{30, 0.3}, {31, 0.6}, {60, 0.6}, {61, 1.0}, {100, 1.0}, {101, 1.25}, {125, 1.25}, {126, 1.5}};

TEST_F(LayoutElementsTest, DensitiesByWidthAndTheSwitchAndRangeAtEachThreshold) {
  LGUILayoutElement plain;
  for (const Width& w : kWidths) EXPECT_EQ(w.density, plain.WidthClassFor(&window, w.units * 7)) << w.units;
  window.m_charWidthPixels = 0.4f;  // a text unit that rounds to 0
  EXPECT_EQ(0.3, plain.WidthClassFor(&window, 1000));
  window.m_charWidthPixels = 7;

  for (double threshold : {0.3, 0.6, 1.0, 1.25}) {
    for (const Width& w : kWidths) {
      SCOPED_TRACE(std::to_string(threshold) + " at " + std::to_string(w.units));
      LGUILayoutDensitySwitch top(threshold);
      top.SetWide(Control(kWide, 20, 20, 100));
      top.SetNarrow(Control(kNarrow, 10, 40, 100));
      top.Arrange(&window, 0, 0, w.units * 7, 100);
      const bool narrow = threshold >= w.density;
      EXPECT_EQ(narrow, top.IsNarrow());
      EXPECT_EQ(narrow ? 40 : 20, top.m_geometry.minHeight);
      EXPECT_EQ(narrow ? kNarrow : kWide, top.FindById(narrow ? kNarrow : kWide)->ControlId());
      EXPECT_EQ(nullptr, top.FindById(narrow ? kWide : kNarrow)) << "only the chosen child is searched";

      // A range (lower, upper] = (0, threshold]: its child only at or below the threshold.
      LGUILayoutDensityRange range(threshold, 0, true, 100);
      range.SetChild(Control(kBack, 50, 20));
      const double next = range.MeasureForClass(w.density);
      EXPECT_EQ(narrow, range.InRange());
      EXPECT_EQ(narrow ? 50 : 0, range.m_geometry.minWidth);
      EXPECT_EQ(narrow ? 0 : 100, range.m_geometry.hStretch) << "the child's stretch in range, its own out";
      EXPECT_EQ(narrow ? 2.0 : threshold, next) << "in range: the larger of lower and the child's";
      range.Arrange(&window, 0, 0, w.units * 7, 100);
      EXPECT_EQ(narrow, Visible(kBack));
    }
  }
  // Upper at or below lower: the range never changes.
  LGUILayoutDensityRange empty(0.3, 0.3, true);
  empty.SetChild(Control(kBack, 50, 20));
  empty.m_geometry.minWidth = 7;
  EXPECT_EQ(2.0, empty.MeasureForClass(0.3));
  EXPECT_EQ(7, empty.m_geometry.minWidth);
}

// The settings window's arrangement: the page tree beside a column of the narrow-only Back row
// over the page stack.
class SettingsLayout {
 public:
  SettingsLayout() : pane(new LGUILayoutSplitPane(0.3)) {
    pane->SetFirstPane(Control(kTree, 60, 200));
    auto* column = new LGUILayoutColumnTable(nullptr);
    auto* back = new LGUILayoutDensityRange(0.3, 0, true, 100);
    auto* row = new LGUILayoutRowTable(nullptr);
    row->Add(Control(kBack, 30, 20));
    row->Add(Control(kLayoutElementsTitle, 40, 20, 100));
    back->SetChild(row);
    column->Add(back);
    stack = new LGUILayoutPageStack;
    stack->AddChild(Control(kPageA, 80, 150, 100));
    stack->AddChild(Control(kPageB, 80, 150, 100));
    column->Add(stack);
    pane->SetSecondPane(column);
  }
  ~SettingsLayout() { delete pane; }
  LGUILayoutSplitPane* pane;
  LGUILayoutPageStack* stack;
};

TEST_F(LayoutElementsTest, ASplitPaneCollapsesAtItsThresholdAndShowsThePaneWanted) {
  SettingsLayout settings;
  LGUILayoutSplitPane& pane = *settings.pane;
  for (bool wanted : {false, true}) {
    pane.SetSecondPaneWanted(wanted);
    for (const Width& w : kWidths) {
      SCOPED_TRACE(std::to_string(wanted) + " at " + std::to_string(w.units));
      pane.Arrange(&window, 0, 0, w.units * 7, 400);
      const bool collapsed = w.density <= 0.3;
      EXPECT_EQ(collapsed, pane.IsCollapsed());
      EXPECT_EQ(!collapsed || !wanted, Visible(kTree));
      EXPECT_EQ(!collapsed || wanted, Visible(kPageA));
      EXPECT_EQ(collapsed && wanted, Visible(kBack)) << "Back only in the narrowest layout";
      EXPECT_FALSE(Visible(kPageB)) << "the page stack shows its first page only";
      if (!collapsed) {
        EXPECT_EQ(0, At(kTree).x);
        EXPECT_EQ(60, At(kPageA).x) << "the page beside the tree";
        EXPECT_EQ(w.units * 7, At(kPageA).x + At(kPageA).width);
      } else if (wanted) {
        EXPECT_EQ(0, At(kPageA).x) << "the page takes the whole width";
        EXPECT_GE(At(kPageA).y, At(kBack).y + At(kBack).height) << "below the Back row";
      }
    }
  }
  std::vector<int> ids;
  pane.CollectControlIds(ids);
  EXPECT_EQ((std::vector<int>{kTree, kBack, kLayoutElementsTitle, kPageA, kPageB}), ids);
  EXPECT_EQ(kLayoutElementsTitle, pane.FindById(kLayoutElementsTitle)->ControlId());
}

TEST_F(LayoutElementsTest, PageStacksOverlaysAndWrappers) {
  // Both pages visible after arranging: only the first stays so; Show moves nothing else in.
  LGUILayoutPageStack stack;
  stack.AddChild(Control(kPageA, 200, 150));
  stack.AddChild(Control(kPageB, 220, 120));
  stack.m_topLevel = false;
  LShowControl(&window, kPageA, true);
  LShowControl(&window, kPageB, true);
  stack.MeasureForClass(1.0);
  EXPECT_EQ(220, stack.m_geometry.minWidth);
  EXPECT_EQ(150, stack.m_geometry.minHeight);
  stack.Arrange(&window, 5, 6, 300, 200);
  EXPECT_TRUE(Visible(kPageA));
  EXPECT_FALSE(Visible(kPageB));
  EXPECT_EQ((LPixelRect{5, 6, 300, 200}).width, At(kPageB).width) << "every child gets the whole rectangle";
  stack.Show(&window, false);
  EXPECT_FALSE(Visible(kPageA));
  LShowControl(&window, kPageB, true);
  stack.Show(&window, true);
  EXPECT_EQ(1, stack.SelectedIndex()) << "the page shown became current";
  EXPECT_TRUE(Visible(kPageB));
  EXPECT_FALSE(Visible(kPageA));

  // A wrapper places a child that does not stretch by its alignment.
  struct Case {
    int hStretch, hAlign, vAlign;
    LPixelRect expected;
  };
  const Case cases[] = {
      {0, 0, 0, {10, 20, 40, 30}},
      {0, 1, 1, {10 + 80, 20 + 35, 40, 30}},
      {0, 2, 2, {10 + 160, 20 + 70, 40, 30}},
      {100, 2, 0, {10, 20, 200, 30}},
  };
  for (const Case& c : cases) {
    LGUILayoutWrapper wrapper;
    auto* child = Control(kWide, 40, 30, c.hStretch);
    child->m_geometry.hAlign = c.hAlign;
    child->m_geometry.vAlign = c.vAlign;
    wrapper.SetChild(child);
    wrapper.MeasureForClass(1.0);
    EXPECT_EQ(40, wrapper.m_geometry.minWidth);
    wrapper.Arrange(&window, 10, 20, 200, 100);
    const LPixelRect r = At(kWide);
    EXPECT_EQ(c.expected.x, r.x) << c.hAlign;
    EXPECT_EQ(c.expected.y, r.y) << c.vAlign;
    EXPECT_EQ(c.expected.width, r.width);
  }
  LGUILayoutWrapper keeps;
  keeps.m_keepWidth = true;
  keeps.m_geometry.minWidth = 5;
  keeps.SetChild(Control(kWide, 40, 30));
  keeps.MeasureForClass(1.0);
  EXPECT_EQ(5, keeps.m_geometry.minWidth);
  EXPECT_EQ(30, keeps.m_geometry.minHeight);
}

TEST_F(LayoutElementsTest, ClonesAndPlacesOfferedTwice) {
  // A second child for a taken place is deleted (the sanitizer's leak check sees the rest).
  LGUILayoutWrapper wrapper;
  wrapper.SetChild(Control(kWide, 40, 30));
  wrapper.SetChild(Control(kNarrow, 10, 10));
  EXPECT_EQ(kWide, wrapper.Child()->ControlId());
  LGUILayoutDensitySwitch toggle(0.6);
  toggle.SetWide(Control(kWide, 1, 1));
  toggle.SetWide(Control(kNarrow, 1, 1));
  EXPECT_EQ(kWide, toggle.Wide()->ControlId());

  // Clones never share children, and the clone of a split pane lays out alike.
  SettingsLayout settings;
  LGUILayoutElement* copy = settings.pane->Clone();
  std::vector<LGUILayoutElement*> originals, copies;
  settings.pane->CollectById(kPageA, originals);
  copy->CollectById(kPageA, copies);
  ASSERT_EQ(1u, originals.size());
  ASSERT_EQ(1u, copies.size());
  EXPECT_NE(originals[0], copies[0]);
  copy->Arrange(&window, 0, 0, 700, 400);
  EXPECT_EQ(60, At(kPageA).x);
  delete copy;
  LGUILayoutElement* stackCopy = settings.stack->Clone();
  EXPECT_NE(settings.stack->FindById(kPageB), stackCopy->FindById(kPageB));
  delete stackCopy;

  // A third element set after both panes rebuilds the inner table around it.
  SettingsLayout withThird;
  withThird.pane->SetThirdElement(Control(kWide, 80, 20));
  withThird.pane->SetSecondPaneWanted(true);
  withThird.pane->Arrange(&window, 0, 0, 200, 400);
  EXPECT_TRUE(Visible(kWide));
  EXPECT_GE(At(kPageA).y, At(kWide).y + 20);
  withThird.pane->Arrange(&window, 0, 0, 700, 400);
  EXPECT_FALSE(Visible(kWide)) << "the third element shows only collapsed";
}

// An embedded page placed by its element in the parent's layout; clones share the page.
class EmbeddedPage : public LEmbeddedWindow {
 public:
  EmbeddedPage() : LEmbeddedWindow(kLNoScrollers) {}
  void OnCreate() override {}
};

TEST_F(LayoutElementsTest, TheWindowElementPlacesAnEmbeddedPage) {
  EmbeddedPage page;
  LGUILayoutWindowElement element(&page);
  EXPECT_FALSE(element.AnyControlVisible(&window)) << "not attached: not shown";
  element.Show(&window, true);
  page.Create(&window);
  element.Arrange(&window, 12, 14, 200, 100);
  ASSERT_NE(nullptr, page.m_view);
  const LPointRect& frame = page.m_view->Frame();
  EXPECT_EQ(12, int(frame.x));
  EXPECT_EQ(200, int(frame.width));
  EXPECT_TRUE(element.AnyControlVisible(&window));
  element.Show(&window, false);
  EXPECT_FALSE(element.AnyControlVisible(&window));
  LGUILayoutElement* copy = element.Clone();
  EXPECT_EQ(&page, static_cast<LGUILayoutWindowElement*>(copy)->Window());
  delete copy;
  EXPECT_EQ(nullptr, element.FindById(kWide));
  page.Destroy();
}

}  // namespace
