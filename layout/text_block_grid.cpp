// The text block grid at the head of a document page.

#include "layout/text_block_grid.h"

#include <algorithm>

#include "output/text_blocks.h"

namespace {

// Widths in inches that the kinds ask for. An empty cell asks for 0, so FitTextBlock leaves it
// alone, and a kind outside 0..6 gets 2.5.
double PreferredInches(int kind) {
  switch (kind) {
    case 0: return 0;
    case 1: return 3.0;
    case 2: return 3.75;
    case 3: return 3.0;
    case 4: return 2.0;
    case 5:
    case 6: return 3.75;
    default: return 2.5;
  }
}

}  // namespace

// A null key marks a cell that the style cannot fill, so the bottom middle stays 0. With no keys
// stored, the title goes to the right of the first row, kinds 2 and 3 to the sides of the third,
// and 5 and 6 to the sides of the last.
void ReadTextBlockGrid(const LTemplateRecord& style, TextBlockGrid* grid) {
  static const struct {
    const char* key;
    int fallback;
  } keys[4][3] = {
      {{"TextBlockLeftHeader", 0}, {"TextBlockMiddleHeader", 0}, {"TextBlockRightHeader", 1}},
      {{"TextBlockTopLeft", 0}, {"TextBlockTopMiddle", 0}, {"TextBlockTopRight", 0}},
      {{"TextBlockMiddleLeft", 2}, {"TextBlockCenter", 0}, {"TextBlockMiddleRight", 3}},
      {{"TextBlockBottomLeft", 5}, {nullptr, 0}, {"TextBlockBottomRight", 6}},
  };
  for (int row = 0; row < 4; ++row) {
    for (int cell = 0; cell < 3; ++cell) {
      grid->kinds[row][cell] = keys[row][cell].key ? style.GetInt(keys[row][cell].key, keys[row][cell].fallback) : 0;
    }
  }
}

// Rounding up keeps three cells from falling short of the content: 1000 gives 334, so the cells
// span 1002.
int GridCellWidth(const DocumentPageMargins& margins) {
  return margins.contentWidth / 3 + (margins.contentWidth % 3 != 0 ? 1 : 0);
}

void FitTextBlock(const int* kinds, int index, LLayoutPage page, const LTemplateRecord& style, int cellWidth, int* x,
                  int* width) {
  if (!kinds || index < 0 || index > 2) return;
  int want = page.Inches(PreferredInches(kinds[index]));
  if (want <= cellWidth) return;
  int wants[3];
  // The widening calls get the wants of all three cells, not just this one.
  for (int i = 0; i < 3; ++i) wants[i] = page.Inches(PreferredInches(kinds[i]));
  LDocumentTextStyle other;
  ReadOtherTextStyle(&other, style);
  // Alignment picks the direction tried first: 1 goes left and falls back to the right, the rest
  // go right and fall back to the left.
  if (other.align == 1) {
    if (!WidenTextBlockLeft(kinds, wants, index, cellWidth, x, width)) {
      WidenTextBlockRight(kinds, wants, index, cellWidth, width);
    }
    return;
  }
  // A middle block between two empty cells grows evenly both ways, by one cell width at most. With
  // cells of 200, a want of 300 moves x left by 50 and gives width 300; a want of 500 is held to
  // 400.
  if (other.align == 2 && index == 1 && kinds[0] == 0 && kinds[2] == 0) {
    int extra = std::min(want - cellWidth, cellWidth);
    *x -= extra / 2;
    *width += extra;
    return;
  }
  if (!WidenTextBlockRight(kinds, wants, index, cellWidth, width)) {
    WidenTextBlockLeft(kinds, wants, index, cellWidth, x, width);
  }
}

int DrawTextBlockGrid(LLayoutPage page, const DocumentPageMargins& margins, const LTemplateRecord& style,
                      const TextBlockGrid& grid, const TextBlockDrawer& draw, int startY, int* rowBottom) {
  int cellWidth = GridCellWidth(margins);
  int rowTop = startY;
  int bottom = rowTop;
  for (int row = 0; row < 4; ++row) {
    // Starting again at the row's top makes bottom describe this row alone. A row that draws
    // nothing keeps it there and still takes up the 0.1 inch gap.
    bottom = rowTop;
    for (int cell = 0; cell < 3; ++cell) {
      int x = margins.side + cell * cellWidth;
      int y = rowTop;
      int width = cellWidth;
      FitTextBlock(grid.kinds[row], cell, page, style, cellWidth, &x, &width);
      if (grid.kinds[row][cell] != 0) draw(grid.kinds[row][cell], x, &y, width);
      bottom = std::max(bottom, y);
    }
    rowTop = bottom + page.Inches(0.1);
  }
  // This excludes the gap after the last row, which the returned y includes.
  if (rowBottom) *rowBottom = bottom;
  return rowTop;
}
