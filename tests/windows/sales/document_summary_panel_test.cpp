// The totals panel in a headless window: rows by number, the centred block, wrapped captions,
// and the grey face of a disabled panel, read from its painted pixels.
#include "ui/item_lines/document_summary_panel.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/headless_driver.h"
#include "platform/views/paint_control.h"
#include "tests/support/headless_window_fixture.h"
#include "ui/controls/controls.h"

namespace {

class SummaryPanelTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    ASSERT_TRUE(panel.Create(&window, 157, {10, 10, 240, 200}));
  }
  void Fill() {
    panel.m_subtotalCaption = "Subtotal: ";
    panel.m_subtotalValue = "$65.00 ";
    panel.m_totalCaption = "Total: ";
    panel.m_totalValue = "$69.06 ";
    panel.UpdateContentSize();
  }
  LDocumentSummaryPanel panel;
};

TEST_F(SummaryPanelTest, RowsOutsideOneToFiveChangeNothing) {
  panel.SetRow(0, "Zero", "$1.00 ");
  panel.SetRow(6, "Six", "$1.00 ");
  for (int i = 0; i < LDocumentSummaryPanel::kRows; ++i) EXPECT_TRUE(panel.m_rowCaptions[i].IsEmpty());
  panel.SetRow(5, "VAT", "$2.00 ");
  EXPECT_STREQ(panel.m_rowCaptions[4].c_str(), "VAT:");
  EXPECT_STREQ(panel.m_rowValues[4].c_str(), "$2.00 ");
}

TEST_F(SummaryPanelTest, TheBlockIsCentredAndTakesRoomOnlyForLinesWithText) {
  Fill();
  const int twoLines = panel.ContentHeight();
  EXPECT_GT(twoLines, 0);
  panel.SetRow(1, "Sales Tax", "$4.06 ");
  panel.UpdateContentSize();
  const int threeLines = panel.ContentHeight();
  EXPECT_GT(threeLines, twoLines);
  // A caption too long for the panel wraps and makes its line taller.
  panel.SetRow(2, "A tax with a name far longer than the panel is wide, so that it wraps", "$0.01 ");
  panel.UpdateContentSize();
  EXPECT_GT(panel.ContentHeight() - threeLines, threeLines - twoLines);

  LRenderedView picture;
  ASSERT_TRUE(LHeadlessDriver::RenderView(reinterpret_cast<LCocoaView*>(panel.m_paintView), &picture));
  // Ink only in the middle band: the block is centred in the 200-pixel height.
  auto inkInRow = [&](int y) {
    for (int x = 0; x < picture.width; ++x)
      if ((picture.At(x, y) & 0xFFFFFF) < 0x808080) return true;
    return false;
  };
  const int top = (200 - panel.ContentHeight()) / 2;
  for (int y = 0; y < top - 1; ++y) EXPECT_FALSE(inkInRow(y)) << y;
  bool ink = false;
  for (int y = top; y < top + panel.ContentHeight(); ++y) ink = ink || inkInRow(y);
  EXPECT_TRUE(ink);
}

TEST_F(SummaryPanelTest, ADisabledPanelIsAPlainGreyArea) {
  Fill();
  LEnableControl(&window, 157, false);
  LRenderedView picture;
  ASSERT_TRUE(LHeadlessDriver::RenderView(reinterpret_cast<LCocoaView*>(panel.m_paintView), &picture));
  const uint32_t first = picture.At(5, 5);
  for (int y = 0; y < picture.height; y += 7)
    for (int x = 0; x < picture.width; x += 7) ASSERT_EQ(picture.At(x, y), first) << x << "," << y;
}

}  // namespace
