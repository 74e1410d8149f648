// The block diagram panel and the command-link button in the headless backend: block geometry
// in units, hover and its redraws, the click tolerance, the narrow arrangement, info blocks at
// the lower left, the rest tooltip, the limits of arrows and info blocks; the command-link
// button's ideal size and its click.
#include "ui/controls/block_diagram.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/views/balloon_tip.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/command_link_button.h"

namespace {

enum { kPanel = 70, kInvoices = 901, kCustomers = 902 };

class BlockDiagramTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    window.m_platformWindow->SetFrame({0, 0, 800, 500});
    ASSERT_TRUE(panel.Create(&window, kPanel, {0, 0, 800, 500}));
    panel.SetFontSize(12);  // a unit of 12 pixels at scale 1
    LBlockDiagramBlock b;
    b.x = 2;
    b.y = 2;
    b.width = 10;
    b.height = 5;
    b.style = 3;
    b.caption = "Invoices";
    b.description = "Bill your customers";
    b.command = kInvoices;
    panel.AddBlock(b);
    b.x = 12.5f;  // the neighbour, half a unit to the right
    b.caption = "Customers";
    b.description = "";
    b.command = kCustomers;
    panel.AddBlock(b);
    panel.Relayout();
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  // Units to window points (the panel sits at the content's origin, scale 1).
  double P(float units) { return units * 12; }
  int Redraws() {
    auto* scroll = LFindControl(window.m_view, kPanel);
    auto* doc = static_cast<LCustomCocoaScrollView*>(scroll)->DocumentView();
    return static_cast<LHeadlessViewPeer*>(doc->Peer())->Redraws();
  }
  RecordingWindow window;
  LBlockDiagramPanel panel;
};

TEST_F(BlockDiagramTest, BlockGeometryFollowsTheUnitAndTheStyle) {
  EXPECT_EQ(panel.Unit(), 12);
  LBlockDiagramBlock b;
  b.width = 2;
  b.height = 1;
  b.panel = &panel;
  struct Case {
    int style;
    float radius, shadow;
  };
  // e = (24 + 12) / 20 = 1.8; styles above 1 take half of it as their shadow.
  for (Case c : {Case{0, 1.8f, 0}, Case{1, 1.8f, 0}, Case{2, 1.8f, 0.9f}, Case{3, 1.8f, 0.9f}, Case{5, 1.8f, 0.9f}}) {
    b.style = c.style;
    LBlockDiagramPanel::Geometry g = panel.BlockGeometry(b);
    EXPECT_FLOAT_EQ(g.radius, c.radius) << c.style;
    EXPECT_FLOAT_EQ(g.shadow, c.shadow) << c.style;
    EXPECT_FLOAT_EQ(g.width, 24 - c.shadow) << c.style;
  }
}

TEST_F(BlockDiagramTest, AClickPostsTheBlocksCommandOnlyWithin231Units) {
  struct Case {
    float apart;
    const char* commands;
  };
  for (Case c : {Case{2.3f, "cmd:901"}, Case{2.4f, ""}, Case{0, "cmd:901"}}) {
    LHeadlessDriver::MovePointer(window.m_platformWindow, P(3), P(3));
    LHeadlessDriver::PressButton(window.m_platformWindow);
    LHeadlessDriver::MovePointer(window.m_platformWindow, P(3 + c.apart), P(3));
    LHeadlessDriver::ReleaseButton(window.m_platformWindow);
    LHeadlessDriver::Settle();
    EXPECT_EQ(window.TakeCommands(), c.commands) << c.apart;
  }
  // A release outside every block, and a block that is not clickable, send nothing.
  LHeadlessDriver::Click(window.m_platformWindow, P(40), P(30));
  LBlockDiagramBlock plain;
  plain.x = 2;
  plain.y = 10;
  plain.width = 4;
  plain.height = 2;
  panel.AddBlock(plain);
  LHeadlessDriver::Click(window.m_platformWindow, P(3), P(11));
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
}

TEST_F(BlockDiagramTest, HoverMovesFromBlockToBlockAndTheRestShowsTheDescription) {
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(5), P(4));
  LHeadlessDriver::Settle();
  EXPECT_TRUE(panel.Blocks()[0]->hover);
  int before = Redraws();
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(14), P(4));
  EXPECT_FALSE(panel.Blocks()[0]->hover);
  EXPECT_TRUE(panel.Blocks()[1]->hover);
  EXPECT_EQ(Redraws() - before, 2);  // one loses, one gains
  // At rest on the first block its description shows; the second has none.
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(5), P(4));
  Backend()->AdvanceMs(LBlockDiagramPanel::kRestMs);
  EXPECT_EQ(panel.ToolTipShown(), "Bill your customers");
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(14), P(4));
  Backend()->AdvanceMs(LBlockDiagramPanel::kRestMs);
  EXPECT_EQ(panel.ToolTipShown(), "");
}

// A diagram a little wider than its panel is drawn smaller to fit; one far wider scrolls, down to
// the smallest size; a narrow arrangement, where there is one, takes over before either.
TEST_F(BlockDiagramTest, TheNarrowArrangementTakesOverOnlyWhenOneExists) {
  auto* scroll = static_cast<LCustomCocoaScrollView*>(LFindControl(window.m_view, kPanel));
  LBlockDiagramBlock wide;
  wide.x = 0;
  wide.width = 2000 / 12.0f;  // 2,000 pixels
  wide.height = 2;
  panel.AddBlock(wide);
  panel.Place({0, 0, 1000, 400});
  EXPECT_FALSE(panel.IsNarrow());  // no narrow arrangement: it stays wide and scrolls
  EXPECT_TRUE(scroll->HorizontalScrollerShown());
  EXPECT_FLOAT_EQ(panel.Unit(), 12 * 0.6f) << "drawn as small as it may be";
  panel.Clear();
  wide.width = 1100 / 12.0f;
  panel.AddBlock(wide);
  panel.Place({0, 0, 1001, 400});
  EXPECT_FALSE(scroll->HorizontalScrollerShown()) << "a little too wide: drawn smaller";
  EXPECT_LT(panel.Unit(), 12);
  EXPECT_LE(panel.m_scrollWidth, panel.GetContentWidth());
  EXPECT_FLOAT_EQ(panel.FullUnit(), 12);
  LBlockDiagramBlock small;
  small.width = 20;
  small.height = 2;
  small.command = 77;
  panel.AddBlock(small, true);
  panel.Place({0, 0, 1000, 400});
  EXPECT_TRUE(panel.IsNarrow());
  EXPECT_EQ(panel.Blocks().size(), 1u);
  panel.Place({0, 0, 1200, 400});
  EXPECT_FALSE(panel.IsNarrow());
}

TEST_F(BlockDiagramTest, InfoBlocksStickToTheLowerLeftAndTheLimitsHold) {
  window.m_charHeightPixels = 17.4f;
  LInfoBlock* info = panel.AddInfoBlock();
  EXPECT_EQ(info->GetHeight(17.4f), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(info->AddLine("Open invoices", "12"));
  EXPECT_EQ(info->GetHeight(17.4f), 68);  // (3 + 1) x 17
  panel.Relayout();
  int visible = panel.GetContentHeight();
  EXPECT_EQ(panel.InfoTop(*info), visible - 68);
  info->x = 31;  // only blocks at the left edge are drawn
  EXPECT_EQ(panel.InfoTop(*info), -1);
  for (int i = 3; i < 10; ++i) EXPECT_TRUE(info->AddLine("Line", "1"));
  EXPECT_FALSE(info->AddLine("Eleventh", "1"));
  LBlockDiagramArrow* arrow = panel.AddArrow(LMakeRGBColor(90, 90, 90), 0.15f);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(arrow->AddPoint(i, i));
  EXPECT_FALSE(arrow->AddPoint(11, 11));
  EXPECT_EQ(arrow->count, 10);
  EXPECT_FLOAT_EQ(panel.Px(arrow->thickness), 1.8f);
  // Clearing empties both arrangements.
  panel.Clear();
  EXPECT_TRUE(panel.Blocks().empty());
  LHeadlessDriver::Click(window.m_platformWindow, P(3), P(3));
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
}

TEST_F(BlockDiagramTest, PaintingDrawsTheBlocksAndTheDimmedPanel) {
  LRenderedView shot;
  ASSERT_TRUE(LHeadlessDriver::RenderView(LFindControl(window.m_view, kPanel), &shot));
  // The background, and a block's white fill inside it.
  EXPECT_EQ(shot.At(700, 400) & 0xFFFFFF, 0xE8E8E8u);
  EXPECT_EQ(shot.At(int(P(6)), int(P(3))) & 0xFFFFFF, 0xFFFFFFu);
  LEnableControl(&window, kPanel, false);
  ASSERT_TRUE(LHeadlessDriver::RenderView(LFindControl(window.m_view, kPanel), &shot));
  EXPECT_NE(shot.At(700, 400) & 0xFFFFFF, 0xE8E8E8u);
}

TEST(CommandLinkSize, TheIdealSizeComesFromTheTextUnitsAndTheTexts) {
  int w = 0, h = 0;
  LCommandLinkButton::IdealSize(6, 13, 150, 20, 80, 15, &w, &h);
  EXPECT_EQ(w, 184);
  EXPECT_EQ(h, 63);
  // A note wider than 62 units wraps at them.
  LCommandLinkButton::IdealSize(6, 13, 150, 20, 900, 45, &w, &h);
  EXPECT_EQ(w, 372 + 34);
}

TEST_F(BlockDiagramTest, ACommandLinkButtonPostsItsIdOncePerClickOnIt) {
  LCocoaCommandLinkButton* view = LCreateCommandLinkButton(&window, 88, "Create a new business", "Start with the set-up questions");
  ASSERT_NE(view, nullptr);
  LSetControlRect(&window, kPanel, {0, 200, 10, 10});
  LSetControlRect(&window, 88, {20, 20, 300, 70});
  int w = 0, h = 0;
  LGetCommandLinkButtonSize(&window, 88, &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  LGetCommandLinkButtonSize(&window, kPanel, &w, &h);
  EXPECT_EQ(w, 0);
  LHeadlessDriver::Click(window.m_platformWindow, 100, 50);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:88");
  // Pressed, dragged off and released elsewhere: nothing.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 100, 50);
  LHeadlessDriver::PressButton(window.m_platformWindow);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 500, 300);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
  EXPECT_FALSE(view->CmdLinkBtn()->Hovered());
}

}  // namespace
