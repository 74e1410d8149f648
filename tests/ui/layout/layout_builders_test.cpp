// The layout builders on a real headless window with real controls: the standard button row in
// its wide and narrow arrangement, label rows that stack on narrow windows, group boxes, the
// flow's line breaking and the switch's choice at its threshold.
#include "ui/layout/layout_builders.h"

#include <gtest/gtest.h>

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/button_row.h"

static bool operator==(const LPixelRect& a, const LPixelRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
static std::ostream& operator<<(std::ostream& o, const LPixelRect& r) {
  return o << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

class LayoutBuildersTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    window.m_charWidthPixels = 7;
    window.m_charHeightPixels = 16;
    root.m_responsive = 1;
  }
  void TearDown() override {
    window.Destroy();
    HeadlessTest::TearDown();
  }
  LPixelRect At(int id) {
    const LPointRect& f = LFindControl(window.m_view, id)->Frame();
    return {int(f.x), int(f.y), int(f.width), int(f.height)};
  }
  void Arrange(int width, int height) { root.Arrange(&window, 0, 0, width, height); }

  RecordingWindow window;
  LGUILayoutRootTableTemplate<LWindow> root;
};

TEST_F(LayoutBuildersTest, TheButtonRowIsWideOnAWideWindowAndSharesTheWidthOnANarrowOne) {
  LCreateStandardButtons(&window);
  root.BeginForWindow(&window);
  root.AddButtonRow(kLLayoutButtonOK | kLLayoutButtonCancel | kLLayoutButtonHelp, 0);
  root.Finish(&window);
  // cw 7, ch 16: buttons 84 x 20, gap 9, margins 14 and 15; the filler is 392 - 20 - 84 - 9 - 84.
  root.MeasureForClass(1.0);
  EXPECT_EQ(root.m_geometry.minWidth, 28 + 392);
  EXPECT_EQ(root.m_geometry.minHeight, 15 + 20 + 15);

  Arrange(600, 50);
  EXPECT_EQ(At(kLCmdHelp), (LPixelRect{14, 15, 20, 20}));
  EXPECT_EQ(At(kLCmdOK), (LPixelRect{600 - 14 - 84, 15, 84, 20}));
  EXPECT_EQ(At(kLCmdCancel), (LPixelRect{600 - 14 - 84 - 9 - 84, 15, 84, 20}));

  // At 200 pixels (class 0.3) Help keeps its square, a spacer of 84 - 20 follows, and Cancel and
  // OK (stretch 33 each) keep at least their labels' widths side by side, the row no narrower
  // than they are.
  Arrange(200, 50);
  EXPECT_EQ(At(kLCmdHelp), (LPixelRect{14, 15, 20, 20}));
  const LPixelRect cancel = At(kLCmdCancel), ok = At(kLCmdOK);
  EXPECT_EQ(cancel.x, 14 + 84);
  EXPECT_GE(cancel.width, LGetButtonNaturalWidth(&window, kLCmdCancel));
  EXPECT_EQ(ok.x, cancel.x + cancel.width + 9);
  EXPECT_GE(ok.width, LGetButtonNaturalWidth(&window, kLCmdOK));
  root.MeasureForClass(0.3);
  EXPECT_EQ(root.m_geometry.minWidth, ok.x + ok.width + 14);
}

TEST_F(LayoutBuildersTest, ButtonRowsOfFewButtonsOrWideCharactersKeepTheirShape) {
  struct Case {
    LLayoutButtons buttons;
    float charWidth, charHeight;
    int expectedMinWidth;  // of the whole row
  };
  const Case cases[] = {
      {kLLayoutButtonOK, 7, 16, 28 + 392},  // OK alone: no gaps, the filler makes up the budget
      // A Help square of 123 beyond the budget of 120 - 8: the filler is 0, never negative.
      {kLLayoutButtonOK | kLLayoutButtonCancel | kLLayoutButtonHelp, 2, 100, 8 + 123 + 24 + 3 + 24},
  };
  for (const Case& c : cases) {
    window.m_charWidthPixels = c.charWidth;
    window.m_charHeightPixels = c.charHeight;
    root.BeginForWindow(&window);
    root.AddButtonRow(c.buttons, 0);
    root.Finish(&window);
    root.MeasureForClass(1.0);
    EXPECT_EQ(root.m_geometry.minWidth, c.expectedMinWidth) << c.charWidth;
  }
  // OK alone in the narrow arrangement takes the whole inner width.
  window.m_charWidthPixels = 7;
  window.m_charHeightPixels = 16;
  LCreateStandardButtons(&window, false);
  root.BeginForWindow(&window);
  root.AddButtonRow(kLLayoutButtonOK, 0);
  root.Finish(&window);
  Arrange(200, 50);
  EXPECT_EQ(At(kLCmdOK), (LPixelRect{14, 15, 172, 20}));
}

TEST_F(LayoutBuildersTest, LabelRowsStandSideBySideAndStackOnTheNarrowestWindows) {
  LCreateLayoutStaticText(&window, 10, "Received from:");
  LCreateLayoutTextInput(&window, 11, LEditFlags());
  const int labels[] = {10};
  int labelWidth = LLabelColumnWidth(&window, labels, 1);
  EXPECT_GE(labelWidth, LMeasureLabelText(&window, "Received from:"));
  LGUILayoutTable* inner = root.AddMarginFrame(&window, 14, 15, 14, 15);
  inner->AddLabelControlRow(&window, 10, labelWidth, 11, 21, 0.3);
  root.Finish(&window);

  Arrange(600, 100);
  EXPECT_EQ(At(10).x, 14);
  EXPECT_EQ(At(11).x, 14 + labelWidth + 9);  // the gap cell is 1.25 characters
  EXPECT_EQ(At(11).x + At(11).width, 600 - 14);
  EXPECT_EQ(At(10).y + At(10).height / 2, At(11).y + At(11).height / 2);  // centred on one line

  Arrange(200, 100);  // class 0.3: label, gap and input one above the other
  EXPECT_EQ(At(10).x, 14);
  EXPECT_EQ(At(11).x, 14);
  EXPECT_GE(At(11).y, At(10).y + At(10).height);
}

TEST_F(LayoutBuildersTest, AGroupBoxFrameTakesTheWholeRectangleAndItsRowsSitInsideTheInsets) {
  LCreateLayoutGroupBox(&window, 20, "Paid by");
  LCreateLayoutRadioButton(&window, 21, "Cash");
  LGUILayoutGroupBoxTable* box = root.AddGroupBox(20);
  box->BeginForWindow(&window);
  box->AddControlRow(21, 100, 20, 100, 0);
  box->Finish(&window);
  root.Finish(&window);
  root.m_responsive = 0;
  Arrange(300, 100);
  // Insets: 1.75 cw = 12 at the sides, 1.29 ch = 21 at the top, 0.82 ch = 13 at the bottom.
  EXPECT_EQ(At(20), (LPixelRect{0, 0, 300, 21 + 20 + 13}));
  LPixelRect cash = At(21);
  EXPECT_GE(cash.x, 12);
  EXPECT_LE(cash.x + cash.width, 300 - 12);
  EXPECT_GE(cash.y, 21);
  EXPECT_LE(cash.y + cash.height, 54 - 13);
  root.Show(&window, false);
  EXPECT_TRUE(LFindControl(window.m_view, 20)->IsHidden());
  EXPECT_TRUE(LFindControl(window.m_view, 21)->IsHidden());
}

TEST_F(LayoutBuildersTest, AFlowBreaksLinesWhenTheNextChildNoLongerFits) {
  for (int id : {31, 32, 33}) LCreateLayoutButton(&window, id, "B");
  LGUILayoutFlow flow(5, 4);
  LGUILayoutGeometry wide, narrow;
  wide.minWidth = 100;
  wide.minHeight = 20;
  narrow.minWidth = 50;
  narrow.minHeight = 10;
  flow.AddControl(31, wide);
  flow.AddControl(32, narrow);
  flow.AddControl(33, narrow);
  flow.MeasureForClass(1.0);
  // Wider than the width: the first child keeps the first line alone; the next two do not fit
  // one line of 80 either (50 + 5 + 50).
  flow.Distribute(80);
  ASSERT_EQ(flow.Lines().size(), 3u);
  EXPECT_EQ(flow.m_geometry.minHeight, 20 + 10 + 10 + 2 * 4);
  flow.Distribute(200);
  ASSERT_EQ(flow.Lines().size(), 2u);
  EXPECT_EQ(flow.Lines()[0].width, 100 + 5 + 50);
  flow.Arrange(&window, 0, 0, 200, 34);
  EXPECT_EQ(At(33), (LPixelRect{0, 24, 50, 10}));
}

TEST_F(LayoutBuildersTest, ASwitchTakesTheNarrowArrangementAtItsThresholdAndRefusesASecondOne) {
  LCreateLayoutButton(&window, 41, "Choose");
  LGUILayoutGeometry wide, narrow;
  wide.minWidth = 200;
  narrow.minWidth = 60;
  LGUILayoutDensitySwitch* sw = root.AddDensitySwitchedControl(41, wide, narrow, 0.6);
  root.Finish(&window);
  root.MeasureForClass(0.6);
  EXPECT_TRUE(sw->IsNarrow());
  EXPECT_EQ(sw->m_geometry.minWidth, 60);
  root.MeasureForClass(1.0);
  EXPECT_FALSE(sw->IsNarrow());
  EXPECT_EQ(sw->m_geometry.minWidth, 200);
  // A place already taken deletes what is offered (the sanitizer sees a leak otherwise).
  LGUILayoutElement* first = sw->Wide();
  sw->SetWide(new LGUILayoutSpacer);
  EXPECT_EQ(sw->Wide(), first);
  std::vector<int> ids;
  root.CollectControlIds(ids);
  EXPECT_EQ(ids, (std::vector<int>{41, 41}));
}

}  // namespace
