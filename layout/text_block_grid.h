#pragma once
// The head of a sales document page: four rows of three cells, each holding a block kind read
// from the style (title, company information, details, logo, bill-to, ship-to), with blocks that
// need more room spreading into empty neighbour cells.

#include <functional>

#include "layout/page_frame.h"

enum TextBlockKind : int {
  kTextBlockNone = 0,
  kTextBlockTitle = 1,
  kTextBlockCompanyInfo = 2,
  kTextBlockDetails = 3,
  kTextBlockLogo = 4,
  kTextBlockBillTo = 5,
  kTextBlockShipTo = 6,
};

// The twelve kinds, row by row (the bottom row's middle cell is always 0).
struct TextBlockGrid {
  int kinds[4][3] = {};
  bool RowHolds(int row, int kind) const {
    return kinds[row][0] == kind || kinds[row][1] == kind || kinds[row][2] == kind;
  }
};
void ReadTextBlockGrid(const LTemplateRecord& style, TextBlockGrid* grid);

// contentWidth / 3, plus 1 when there is a remainder.
int GridCellWidth(const DocumentPageMargins& margins);

// Adjusts x and width of cell index (0..2) of a row so that its block may spread into empty
// neighbours; nothing for a null row or an index above 2.
void FitTextBlock(const int* kinds, int index, LLayoutPage page, const LTemplateRecord& style, int cellWidth, int* x,
                  int* width);
inline void FitTextBlockOnPage(const int* kinds, int index, LPdfPaintDevice* d, const LTemplateRecord& style,
                               int cellWidth, int* x, int* width) {
  FitTextBlock(kinds, index, d, style, cellWidth, x, width);
}

// Draws one block of a kind at (x, y) in width, moving y below what it drew.
using TextBlockDrawer = std::function<void(int kind, int x, int* y, int width)>;

// The grid pass from startY: each row's cells fitted and drawn, each row followed by a 0.1 inch
// gap. Returns the y below the grid; *rowBottom is the lowest y reached in the last row.
int DrawTextBlockGrid(LLayoutPage page, const DocumentPageMargins& margins, const LTemplateRecord& style,
                      const TextBlockGrid& grid, const TextBlockDrawer& draw, int startY, int* rowBottom);
