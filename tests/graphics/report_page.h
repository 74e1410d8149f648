#pragma once
// A report page as the page composers draw one: a title, a table of rows and columns with rules,
// and a total line. The drawing tests put it into a PDF and a bitmap and compare what readers see;
// the benchmark draws many of them.

#include <cstdio>

#include "graphics/paint_context.h"

struct LReportPageLayout {
  int rows = 50;
  int columns = 6;
};

// Draws page number page of a report on a page of width x height units (dots at the resolution);
// unit is the size of one point in units (resolution / 72).
inline void LDrawReportPage(LPaintContext& context, float width, float height, float unit, int page,
                            const LReportPageLayout& layout = LReportPageLayout()) {
  LGuiSolidBrush white(LMakeColorAlpha(255, 255, 255));
  context.FillRect(white, 0, 0, width, height);
  float margin = 36 * unit;
  float rowHeight = (height - 2 * margin - 40 * unit) / static_cast<float>(layout.rows + 1);
  float columnWidth = (width - 2 * margin) / static_cast<float>(layout.columns);

  context.m_font.CreateFont("Helvetica", true, false, 0, 14 * unit);
  context.m_textColor = LMakeColorAlpha(0, 0, 0);
  char text[96];
  snprintf(text, sizeof text, "Sales by customer, page %d", page);
  context.DrawText(text, static_cast<int>(margin), static_cast<int>(margin), static_cast<int>(width - 2 * margin),
                   static_cast<int>(24 * unit), 0, 0, 0, 0);

  context.m_font.CreateFont("Helvetica", false, false, 0, 9 * unit);
  context.SetStrokeColor(LMakeColorAlpha(128, 128, 128));
  context.SetLineWidth(unit * 0.5);
  float top = margin + 36 * unit;
  for (int row = 0; row < layout.rows; ++row) {
    float y = top + static_cast<float>(row) * rowHeight;
    for (int column = 0; column < layout.columns; ++column) {
      if (column == 0) {
        snprintf(text, sizeof text, "Customer %d-%d", page, row + 1);
      } else {
        snprintf(text, sizeof text, "%d.%02d", (page * 131 + row * 17 + column * 7) % 9000 + 10, (row * column) % 100);
      }
      float x = margin + static_cast<float>(column) * columnWidth;
      context.DrawFormattedText(text, column == 0 ? 0 : 2, 1, 0, 3, x + 2 * unit, y, columnWidth - 4 * unit,
                                rowHeight, true);
    }
    int ruleY = static_cast<int>(y + rowHeight);
    context.DrawLine(static_cast<int>(margin), ruleY, static_cast<int>(width - margin), ruleY);
  }
}
