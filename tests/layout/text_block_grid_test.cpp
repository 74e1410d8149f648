// The text block grid's worked cells on a letter page at 72 units per inch.

#include "layout/text_block_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a block's cell in a row of three is fitted to its kind, alignment and neighbours, and
// how a grid stacks its rows and the gaps between them. Widths are in units of 72 per inch.
TEST(TextBlockGridTest, WorkedFits) {
  LBitmapPageDevice device(612, 792, 72);
  device.BeginPage();
  const struct {
    const char* what;
    int kinds[3];
    int index;
    int align;
    int x, width;
  } cases[] = {
      {"title alone in the right cell grows left", {0, 0, 1}, 2, 0, 342, 216},
      {"centred title in the middle of an empty row", {0, 1, 0}, 1, 2, 198, 216},
      {"company information shares the middle with details", {2, 0, 3}, 0, 0, 54, 270},
      {"details share the middle with company information", {2, 0, 3}, 2, 0, 342, 216},
      {"two address blocks meet in the middle", {2, 0, 5}, 0, 0, 54, 252},
      {"the other address block", {2, 0, 5}, 2, 0, 306, 252},
      {"an unknown kind wants 2.5 inches", {7, 0, 0}, 0, 0, 54, 180},
      {"a block that fits stays", {4, 0, 0}, 0, 0, 54, 168},
  };
  for (const auto& c : cases) {
    LTemplateRecord style;
    style.SetInt("OtherTextAlign", c.align);
    // Cells start at 54, 222 and 390. The title in the last one widens from 168 to 216 but keeps
    // its right edge at 558, so x becomes 342.
    int x = 54 + c.index * 168;
    int width = 168;
    FitTextBlock(c.kinds, c.index, &device, style, 168, &x, &width);
    EXPECT_EQ(c.x, x) << c.what;
    EXPECT_EQ(c.width, width) << c.what;
  }
  DocumentPageMargins margins;
  margins.contentWidth = 500;
  // 500 / 3 is 166.67, so the width is not simply truncated.
  EXPECT_EQ(167, GridCellWidth(margins));
}

TEST(TextBlockGridTest, AnEmptyGridStillAddsFourGaps) {
  LBitmapPageDevice device(612, 792, 72);
  device.BeginPage();
  LTemplateRecord style;
  TextBlockGrid grid;
  DocumentPageMargins margins;
  margins.side = 54;
  margins.contentWidth = 504;
  std::vector<int> drawn;
  int bottom = 0;
  int y = DrawTextBlockGrid(&device, margins, style, grid, [&](int kind, int, int* y, int) { drawn.push_back(kind); *y += 10; },
                            100, &bottom);
  // Four gaps of 7 and no row height.
  EXPECT_EQ(128, y);
  EXPECT_TRUE(drawn.empty());
  // An empty style yields the default blocks.
  ReadTextBlockGrid(style, &grid);
  y = DrawTextBlockGrid(&device, margins, style, grid, [&](int kind, int, int* y, int) { drawn.push_back(kind); *y += 10 * kind; },
                        100, &bottom);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 5, 6}), drawn);
  // A row is as high as its tallest block: 10, then 30 for kinds 2 and 3, nothing for the empty
  // third row, which still adds its gap, then 60.
  EXPECT_EQ(100 + 10 + 7 + 30 + 7 + 7 + 60, bottom);
  EXPECT_EQ(bottom + 7, y);
}

}  // namespace
