// The item and totals tables: measuring, laying out and drawing across pages.

#include "layout/item_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "layout/page_numbers.h"

namespace {

// Sizes, lays out and draws report tables across pages. MeasureItemColumns sets column widths
// counted in digit widths, LayoutItemColumns turns them into extents in device units, and
// LayoutTotalsColumns hangs the two totals columns under the last item column; the height
// measurement and DrawItemTable then work from those extents. Text is measured in the font
// selected on the page's context, so the right UseFont call has to come before each measurement.
// While drawing, the unprinted rest of a row is carried over page breaks until the row is
// finished.
constexpr int kCaps[9] = {10, 14, 15, 12, 10, 14, 14, 14, 13};

// The fonts of a table: body (s), row (s - 1), bold row (s - 1, bold) and heading.
struct TableFonts {
  LDocumentTextStyle body;
  LGuiFont bodyFont;
  LGuiFont rowFont;
  LGuiFont boldFont;
  LGuiFont headingFont;
  LRGBColor headingColor;

  // headingDelta: the heading derived from the body style is s + headingDelta points.
  TableFonts(LLayoutPage page, const LTemplateRecord* style, bool smallFont, int headingDelta) {
    ReadBodyTextStyle(&body, style);
    // The small font takes one point off every size. A body size of 10 gives body 9 and rows 8,
    // and a heading derived from the body is 9 plus headingDelta, thus 8 in DrawItemTable, which
    // passes -1.
    int s = body.size - (smallFont ? 1 : 0);
    MakePageFont(&bodyFont, page, body.face, body.weight, body.italic, s);
    MakePageFont(&rowFont, page, body.face, body.weight, body.italic, s - 1);
    MakePageFont(&boldFont, page, body.face, 700, body.italic, s - 1);
    // A heading style of its own applies only when a style exists and does not use the global text
    // attributes; headingDelta then plays no part.
    if (style && !style->GetBool("UseGlobalTextAttributes", false)) {
      LDocumentTextStyle heading;
      ReadTableHeadingTextStyle(&heading, *style);
      MakePageFont(&headingFont, page, heading.face, heading.weight, heading.italic,
                   heading.size - (smallFont ? 1 : 0));
      headingColor = heading.color;
    } else {
      MakePageFont(&headingFont, page, body.face, 700, body.italic, s + headingDelta);
      headingColor = style ? body.color : LRGBColor();
    }
  }
  // Height measurement and drawing both choose a row's font here, so changing the mapping changes
  // wrapping in both alike.
  const LGuiFont& ForKind(int kind) const {
    if (kind == kReportRowTotal) return boldFont;
    if (kind == kReportRowBase) return bodyFont;
    return rowFont;
  }
};

// Replaces the context's font and restores nothing; a caller that needs the earlier font has to
// save it, as LayoutItemColumns does.
void UseFont(LLayoutPage page, const LGuiFont& font) { page.Context().m_font.Assign(font); }

// The average digit width, rounded down: ten digits measuring 68 give 6.
int DigitUnit(LLayoutPage page) { return MeasureLineWidth(page, "1234567890") / 10; }

int ColumnCountOf(const LReportTable& table) { return table.Columns ? table.ColumnCount() : 0; }

// The text of cell k of a row as the table draws it: indents before the first cell and after the
// cell in the last column.
std::string CellTextOf(const LReportRow& row, int k, int n) {
  std::string text;
  // Three spaces per indent level, so 2 gives six. The clamp keeps a negative indent from becoming
  // a huge count in the unsigned cast. In a table of one column the same cell gets both indents.
  if (k == 0) text.append(static_cast<size_t>(std::clamp(row.indent, 0, 100)) * 3, ' ');
  text += row.CellText(k);
  if (k == n - 1) text.append(static_cast<size_t>(std::clamp(row.trailingIndent, 0, 100)) * 3, ' ');
  return text;
}

struct LineSettings {
  bool on = true;
  LRGBColor color;
};

// A missing style or key leaves the lines on in the default colour; only a stored index of 0 turns
// them off.
LineSettings ReadLines(const LTemplateRecord* style, const char* key) {
  LineSettings lines;
  if (style && style->HasField(key)) {
    int index = style->GetInt(key, 0);
    lines.on = index != 0;
    lines.color = style->GetColor(index);
  }
  return lines;
}

}  // namespace

// Only ever raises the widths in columns. The kinds array runs parallel to the columns and ends
// with kItemColumnEnd, while columns end at a null title. The body font is left selected.
void MeasureItemColumns(LLayoutPage page, const LReportTable& table, LReportColumn* columns, const int* kinds,
                        const LTemplateRecord* style, bool smallFont) {
  TableFonts fonts(page, style, smallFont, 0);
  UseFont(page, fonts.headingFont);
  // The unit is a digit of the heading font, held to at least 1 because widths are divided by it
  // below.
  const int d = std::max(1, DigitUnit(page));
  UseFont(page, fonts.bodyFont);
  // The distinct texts of each measured kind, in the order of the rows.
  std::vector<const char*> texts[9];
  // The views point into the rows' own cell texts, so the rows must not change while this runs. A
  // text that repeats in many rows is measured once.
  std::unordered_set<std::string_view> seen[9];
  for (const auto& row : table.Rows()) {
    for (int k = 0; k < row->CellCount() && kinds[k] != kItemColumnEnd; ++k) {
      int kind = kinds[k];
      // Descriptions are not measured; such a column gets its width from its title alone.
      if (kind < 0 || kind > 8 || kind == kItemColumnDescription) continue;
      const char* text = row->CellText(k);
      if (text && *text && seen[kind].insert(text).second) texts[kind].push_back(text);
    }
  }
  int widest[9] = {};
  for (int kind = 0; kind < 9; ++kind) {
    // Past this width the column takes its cap whatever the rest measure.
    const int64_t capped = static_cast<int64_t>(kCaps[kind] - 3) * d;
    widest[kind] = MeasureWidestLine(page, texts[kind], capped);
  }
  UseFont(page, fonts.headingFont);
  for (int j = 0; columns[j].title && kinds[j] != kItemColumnEnd; ++j) {
    int kind = kinds[j];
    if (kind < 0 || kind > 8) continue;
    int m = std::max(MeasureLineWidth(page, columns[j].title), kind == kItemColumnDescription ? 0 : widest[kind]);
    // For a widest text of 52 and d of 7 this gives 52 / 7 + 3 = 10 units, unless the cap is
    // lower.
    int units = std::min(m / d + 3, kCaps[kind]);
    // A width preset in the column stays as the minimum, even above the cap.
    columns[j].width = std::max(columns[j].width, units);
  }
  UseFont(page, fonts.bodyFont);
}

// Places the columns side by side from leftInset, each with pad on both sides of its text. Spare
// width goes to the stretch columns; a shortage first narrows the padding and then, with
// narrowToPage, the widest columns.
void LayoutItemColumns(LLayoutPage page, const LReportTable& table, int leftInset, int rightInset,
                       LColumnExtent* extents, const LTemplateRecord* style, bool smallFont, bool narrowToPage) {
  TableFonts fonts(page, style, smallFont, 0);
  LGuiFont saved = page.Context().m_font;
  UseFont(page, fonts.bodyFont);
  int d = DigitUnit(page);
  UseFont(page, saved);
  int n = ColumnCountOf(table);
  if (n == 0) return;
  int64_t sum = 0;
  int flex = 0;
  for (int j = 0; j < n; ++j) {
    sum += static_cast<int64_t>(table.Columns[j].width) * d;
    if (table.Columns[j].stretch) flex += table.Columns[j].width;
  }
  int64_t total = sum + 2LL * d * n;
  int64_t extra = page.PageWidth() - leftInset - rightInset - total;
  int pad = d;
  // The shortage is spread over the 2n paddings, but each keeps at least d / n rounded up. With n
  // 5, d 7 and extra -23, 3 comes off each and pad is 4; the floor would be 2. Nothing is left to
  // stretch.
  if (extra < 0) {
    pad = std::max(d - static_cast<int>(std::ceil(static_cast<double>(-extra) / (2.0 * n))),
                   static_cast<int>(std::ceil(static_cast<double>(d) / n)));
    extra = 0;
    flex = 0;
  }
  std::vector<int64_t> widths(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) widths[j] = static_cast<int64_t>(table.Columns[j].width) * d;
  // Narrower padding alone may leave the table wider than the page between the insets: then the
  // widest columns give up width down to one common width, so that no column runs into the margin;
  // their texts wrap within them.
  const int64_t room = std::max<int64_t>(page.PageWidth() - leftInset - rightInset - 2LL * pad * n, n);
  if (narrowToPage && sum > room) {
    int64_t low = 1, high = *std::max_element(widths.begin(), widths.end());
    auto capped = [&](int64_t cap) {
      int64_t total = 0;
      for (int64_t w : widths) total += std::min(w, cap);
      return total;
    };
    // Searches for the largest cap that fits; a cap of 1 always does, since room is at least n.
    // Widths 100, 60 and 20 in a room of 150 end at cap 70, giving 70, 60 and 20. Rounding mid up
    // is needed for the loop to end when high is low + 1.
    while (low < high) {
      const int64_t mid = low + (high - low + 1) / 2;
      if (capped(mid) <= room) low = mid; else high = mid - 1;
    }
    for (int64_t& w : widths) w = std::min(w, low);
  }
  int x = leftInset;
  for (int j = 0; j < n && j < kMaxColumnExtents; ++j) {
    int64_t w = widths[j];
    if (flex > 0 && table.Columns[j].stretch) {
      // Each share is taken from what is still left, so rounding loses nothing. Stretch widths 10
      // and 20 with 100 to spare get 100 * 10 / 30 = 33 and then 67 * 20 / 20 = 67.
      int64_t share = table.Columns[j].width * extra / flex;
      extra -= share;
      flex -= table.Columns[j].width;
      w += share;
    }
    w = std::clamp<int64_t>(w, -100000000, 100000000);
    // The fields are filled in the order left, textLeft, right, textRight; each column starts
    // where the one before it ends.
    extents[j] = LColumnExtent{x, x + pad, static_cast<int32_t>(x + pad + w + pad), static_cast<int32_t>(x + pad + w)};
    x = extents[j].right;
  }
}

void LayoutTotalsColumns(LLayoutPage page, const LTemplateRecord* style, const LReportTable& totals,
                         LColumnExtent* totalsExtents, const LColumnExtent* itemExtents, const int* kinds) {
  TableFonts fonts(page, style, false, 0);
  int last = 0;
  while (kinds[last] != kItemColumnEnd && last < kMaxColumnExtents) ++last;
  // Turns the count of kinds into the index of the last column.
  last = std::max(0, last - 1);
  int r1 = itemExtents[last].right;
  int t1 = itemExtents[last].textRight;
  int pad = r1 - t1;
  int label = 0;
  int amount = 0;
  for (const auto& row : totals.Rows()) {
    // Each row is measured in the font it is drawn in, as a bold total may be wider than a longer
    // plain amount.
    UseFont(page, fonts.ForKind(row->kind));
    label = std::max(label, MeasureLineWidth(page, row->CellText(0)));
    amount = std::max(amount, MeasureLineWidth(page, row->CellText(1)));
  }
  // Built from the right edge leftwards. With r1 700, t1 693, amount 60 and label 90, pad is 7,
  // the amount column runs from 626 to 700 with text from 633, and the label column from 522 to
  // 626 with text from 529.
  totalsExtents[1] = LColumnExtent{t1 - amount - pad, t1 - amount, r1, t1};
  int right = totalsExtents[1].left;
  totalsExtents[0] = LColumnExtent{right - pad - label - pad, right - pad - label, right, right - pad};
}

int MeasureItemTableHeight(LLayoutPage page, const LReportTable& table, const LColumnExtent* extents,
                           const LTemplateRecord* style, bool smallFont) {
  TableFonts fonts(page, style, smallFont, 0);
  // The line height comes from the bold row font, as in DrawItemTable, whatever font the rows
  // themselves use.
  UseFont(page, fonts.boldFont);
  int h = MeasureWrappedHeight(page, "0", page.PageWidth());
  int rule = style && style->GetInt("TableHorizontalColor", 0) != 0 ? 1 : 0;
  int n = std::min(ColumnCountOf(table), kMaxColumnExtents);
  bool titled = false;
  for (int j = 0; j < n; ++j) titled = titled || *table.Columns[j].title;
  int height = 0;
  if (titled && table.ShowColumnHeadings) {
    int tallest = 0;
    for (int j = 0; j < n; ++j) {
      tallest = std::max(tallest, MeasureWrappedHeight(page, table.Columns[j].title,
                                                       extents[j].textRight - extents[j].textLeft));
    }
    height = h + tallest + 2 * (h / 2);
  } else {
    height = table.ShowColumnHeadings ? h : 2 * h;
  }
  for (const auto& row : table.Rows()) {
    if (row->kind == kReportRowHidden) continue;
    UseFont(page, fonts.ForKind(row->kind));
    int tallest = 0;
    for (int k = 0; k < row->CellCount() && k < n; ++k) {
      // Measured with the indent spaces included, since they can make a cell wrap onto another
      // line.
      tallest = std::max(tallest, MeasureWrappedHeight(page, CellTextOf(*row, k, n).c_str(),
                                                       extents[k].textRight - extents[k].textLeft));
    }
    height += h + rule + tallest;
  }
  return height;
}

// Each pass of the outer loop is one page: heading first, then rows until they run out or a page
// break ends the inner loop. The caller's y, page counter and context colours are changed; the
// frame is drawn per page, once its lower end is known.
void DrawItemTable(LLayoutPage page, const LReportTable& table, int* yInOut, const DocumentPageMargins& margins,
                   const LColumnExtent* extents, uint64_t* pageCounter, int totalsReserve, int footerReserve,
                   bool drawFrame, const LTemplateRecord* style, bool smallFont) {
  LPaintContext& context = page.Context();
  TableFonts fonts(page, style, smallFont, -1);
  UseFont(page, fonts.boldFont);
  const int lineH = MeasureWrappedHeight(page, "0", page.PageWidth());
  const int half = lineH / 2;
  const int n = std::min(ColumnCountOf(table), kMaxColumnExtents);
  bool titled = false;
  for (int j = 0; j < n; ++j) titled = titled || *table.Columns[j].title;
  const LineSettings horizontal = ReadLines(style, "TableHorizontalColor");
  const LineSettings vertical = ReadLines(style, "TableVerticalColor");
  const auto& rows = table.Rows();
  // What is still to be printed of the current row, per column. It outlives a page break, which is
  // how a split row goes on.
  std::vector<LLongString> texts(static_cast<size_t>(n));
  const int p = style ? style->GetInt("HeaderVerticalPadding", 0) : 0;
  int headerH = 0;
  int tableWidth = 0;
  if (titled) {
    UseFont(page, fonts.headingFont);
    tableWidth = extents[n - 1].right - extents[0].left;
    for (int j = 0; j < n; ++j) {
      headerH = std::max(headerH, MeasureWrappedHeight(page, table.Columns[j].title,
                                                       extents[j].textRight - extents[j].textLeft));
    }
    headerH += p;
  }
  const bool shade = titled && !margins.small && table.ShadeAlternateRows &&
                     (!style || style->GetBool("ShadeAlternateLines", false));
  const int gap = page.Inches(0.2);
  const bool omit = table.DocumentTable;
  const int totalsKept = omit ? 0 : totalsReserve + gap;
  // The room wanted below the last row: the footer blocks and, except for a DocumentTable, the
  // totals with a gap.
  const int allKept = footerReserve + totalsKept;
  int lastKept = allKept;
  const int limit = margins.small ? page.PageHeight() : margins.bottom;
  const int pageTop = margins.small ? 0 : margins.top;
  const LRGBColor shadeColor{0xE000, 0xE000, 0xE000};
  bool skipHeader = !titled;
  bool shaded = false;
  // While continuation is set, texts holds the rest of a begun row and must not be refilled.
  bool continuation = false;
  // Set by a page break and cleared once a row is finished. It forbids breaking again before the
  // first row of a new page, which could otherwise go on forever.
  bool fresh = false;
  size_t rowIndex = 0;
  int y = *yInOut;
  int y0 = y;
  // The left and right ends of the horizontal rules, set where a page's heading is drawn and reset
  // to -1 for each page.
  int hL = -1;
  int hR = -1;
  const bool frame = !margins.small && table.ShowColumnHeadings && drawFrame;

  auto hline = [&](int x1, int yy, int x2) {
    SetStrokeColor(page, horizontal.color);
    context.DrawLine(x1, yy, x2, yy);
  };
  auto vlines = [&](int top, int bottom, int rightEdge) {
    SetStrokeColor(page, vertical.color);
    for (int j = 0; j < n; ++j) context.DrawLine(extents[j].left, top, extents[j].left, bottom);
    context.DrawLine(rightEdge, top, rightEdge, bottom);
  };
  // Closes the frame down to limit, turns the page and resets y. The caller has to leave the row
  // loop afterwards, so that the outer loop draws the heading of the new page.
  auto breakPage = [&](bool insideRow) {
    if (frame && n > 0) {
      if (insideRow) {
        if (horizontal.on) hline(hL, limit, hR);
        if (vertical.on) vlines(y0, limit, hR);
      } else {
        if (horizontal.on) {
          hline(extents[0].left, y0, extents[n - 1].right);
          hline(extents[0].left, limit, extents[n - 1].right);
        }
        if (vertical.on) vlines(y0, limit, extents[n - 1].right);
      }
    }
    // The number belongs to the page being left, so it is drawn before EndPage.
    if (!margins.small) DrawPageNumber(page, table, pageCounter, margins, style);
    page.EndPage(style);
    page.BeginPage();
    y = pageTop;
    continuation = true;
    fresh = true;
  };

  for (;;) {
    y0 = y;
    y += half;
    hL = hR = -1;
    if (!skipHeader && table.ShowColumnHeadings && n > 0) {
      UseFont(page, fonts.headingFont);
      bool filled = false;
      if (style) {
        int fill = style->GetInt("ItemTableHeaderColor", 0);
        if (fill != 0) {
          // The fill goes down first, or it would cover the separators and titles.
          FillBox(page, style->GetColor(fill), extents[0].left, y0, tableWidth, headerH + lineH);
          filled = true;
        }
        int separators = style->GetInt("TableHeaderSeparators", 0);
        if (separators != 0) {
          SetStrokeColor(page, style->GetColor(separators));
          for (int j = 0; j < n; ++j) context.DrawLine(extents[j].left, y0, extents[j].left, y0 + headerH + lineH - 1);
          context.DrawLine(extents[n - 1].right, y0, extents[n - 1].right, y0 + headerH + lineH - 1);
        }
      }
      SetTextColor(page, fonts.headingColor);
      for (int j = 0; j < n; ++j) {
        if (j == 0) hL = extents[0].left;
        hR = std::max(hR, extents[j].right);
        int w = extents[j].textRight - extents[j].textLeft;
        if (filled) {
          DrawLayoutText(page, table.Columns[j].title, extents[j].textLeft, y + p / 2, w, headerH,
                         table.Columns[j].alignment);
        } else {
          DrawWrappedLayoutText(page, table.Columns[j].title, extents[j].textLeft, y + p / 2, w, headerH,
                                table.Columns[j].alignment);
        }
      }
      y += headerH + half;
      if (horizontal.on) {
        hline(hL, y0, hR);
        hline(hL, y, hR);
      }
    }
    // The heading used its own colour, so the body colour is set again on each page.
    SetTextColor(page, fonts.body.color);
    bool broke = false;
    while (rowIndex < rows.size()) {
      const LReportRow& row = *rows[rowIndex];
      y += half;
      if (row.kind == kReportRowHidden) {
        ++rowIndex;
        continue;
      }
      UseFont(page, fonts.ForKind(row.kind));
      int avail = limit - y;
      // A height of avail + lineH + 1 is already enough to make split true, so the rest of a very
      // long text need not be measured.
      int cap = std::max(avail, 0) + lineH + 1;
      int t = 0;
      for (int k = 0; k < n; ++k) {
        if (!continuation) {
          if (k < row.CellCount()) {
            texts[static_cast<size_t>(k)].AssignText(CellTextOf(row, k, n));
          } else {
            texts[static_cast<size_t>(k)].Clear();
          }
        }
        t = std::max(t, MeasureWrappedHeightAtMost(page, texts[static_cast<size_t>(k)].c_str(),
                                                   extents[k].textRight - extents[k].textLeft, cap));
      }
      const bool isLast = rowIndex + 1 == rows.size();
      // The footer blocks can move to a later page, so their reserve is given up first. With avail
      // 200, t 30, footer 150 and totals 60, 240 does not fit; lastKept falls to 60 and the row
      // stays, together with the totals.
      if (isLast && t + lastKept > avail) lastKept = omit ? 0 : totalsKept;
      const int kept = isLast ? lastKept : 0;
      // A row moves to the next page whole in two cases: hardly a line is left, or it is the last
      // of several rows and fits alone but not with the totals. With avail 100, t 40 and 80 kept,
      // 120 is too much, so the totals do not land on a page without a row.
      const bool breakBefore = !fresh && (avail < half + lineH || (isLast && rows.size() > 1 && !omit && t < avail &&
                                                                    t + kept > avail));
      if (breakBefore) {
        breakPage(false);
        broke = true;
        break;
      }
      // With lineH 14, half 7 and avail 100, a middle row is split from t 108 on. A last row
      // counts kept too, so its text may be printed in full here and an empty rest end it on the
      // next page.
      bool split = t + kept + half > avail + lineH;
      if (split && margins.small) skipHeader = true;
      if (shaded && n > 0) {
        // The box starts half a line above the text and covers the space on both sides of it: t 30
        // with lineH 14 gives 44. For a split row the height is held to the room left.
        int height = t + lineH;
        if (split) {
          if (isLast) {
            height = avail - lastKept <= t ? avail - lastKept + lineH : t + lineH;
          } else {
            height = t >= avail ? avail + lineH : t + lineH;
          }
        }
        FillBox(page, shadeColor, extents[0].left + 1, y - half, extents[n - 1].right - extents[0].left - 1, height);
      }
      // What each cell draws now: all of it, or with a split what fits above the limit.
      std::vector<LLongString> heads(static_cast<size_t>(n));
      bool anyHead = false;
      bool anyLeft = false;
      for (int k = 0; k < n; ++k) {
        LLongString& text = texts[static_cast<size_t>(k)];
        if (split) {
          // Moves the part that fits above limit into heads and leaves the remainder in texts for
          // the next page.
          TakeFittingText(page, &text, extents[k].textRight - extents[k].textLeft, limit - y,
                          &heads[static_cast<size_t>(k)]);
        } else {
          heads[static_cast<size_t>(k)] = text;
          text.Clear();
        }
        anyHead = anyHead || !heads[static_cast<size_t>(k)].IsEmpty();
        anyLeft = anyLeft || !text.IsEmpty();
      }
      if (split && fresh && !anyLeft) {
        // The rest of the row fits on this fresh page: it ends here, whatever room the blocks
        // after it want (a page could never give them more).
        split = false;
      }
      if (split && fresh && !anyHead && anyLeft) {
        // Not even a line fits on a fresh page: it still takes one character of each cell, so that
        // the row ends after finitely many pages.
        for (int k = 0; k < n; ++k) TakeFirstCharacter(&texts[static_cast<size_t>(k)], &heads[static_cast<size_t>(k)]);
      }
      if (horizontal.on) SetStrokeColor(page, horizontal.color);
      for (int k = 0; k < n && k < row.CellCount(); ++k) {
        const LLongString& head = heads[static_cast<size_t>(k)];
        int w = extents[k].textRight - extents[k].textLeft;
        int boxHeight = split ? std::max(MeasureWrappedHeight(page, head, w), 1) : std::max(t, 1);
        if (shaded) {
          DrawLayoutText(page, head, extents[k].textLeft, y, w, boxHeight, table.Columns[k].alignment);
        } else {
          DrawWrappedLayoutText(page, head, extents[k].textLeft, y, w, boxHeight, table.Columns[k].alignment);
        }
        // A split row gets its cell lines only on the page where it ends. Both underline flags
        // draw the line at +2, and the double one adds another at +4.
        if (!margins.small && !split) {
          int format = row.CellFormat(k);
          SetStrokeColor(page, horizontal.color);
          if (format & (kReportCellLineUnder | kReportCellDoubleLineUnder)) {
            context.DrawLine(extents[k].textLeft, y + t + 2, extents[k].textRight, y + t + 2);
          }
          if (format & kReportCellDoubleLineUnder) {
            context.DrawLine(extents[k].textLeft, y + t + 4, extents[k].textRight, y + t + 4);
          }
          if (format & kReportCellLineAbove) context.DrawLine(extents[k].textLeft, y - 2, extents[k].textRight, y - 2);
        }
      }
      if (split) {
        breakPage(true);
        broke = true;
        break;
      }
      // This rule runs under the last column only.
      if (row.ruleBelow && !margins.small && n > 0) {
        SetStrokeColor(page, horizontal.color);
        context.DrawLine(extents[n - 1].left, y + t + 2, extents[n - 1].right, y + t + 2);
      }
      y += t + half;
      if (horizontal.on) {
        hline(hL, y, hR);
        y += 1;
      }
      // The shade changes only when a row is finished, so a row split over pages keeps the same
      // background throughout.
      if (shade) shaded = !shaded;
      continuation = false;
      fresh = false;
      ++rowIndex;
    }
    // No break means that all rows are done; otherwise the outer loop goes on with the new page.
    if (!broke) break;
  }
  if (!margins.small && table.ShowColumnHeadings) {
    // A short table is stretched so that what follows sits at the foot of the page. With limit
    // 1000 and allKept 250, a y of 600 moves to 750, while 800 stays. y follows even when no frame
    // is drawn.
    int yb = limit - y > allKept ? limit - allKept : y;
    if (drawFrame && n > 0) {
      if (horizontal.on) {
        hline(extents[0].left, y0, extents[n - 1].right);
        hline(extents[0].left, yb, extents[n - 1].right);
      }
      if (vertical.on) vlines(y0, yb, extents[n - 1].right);
    }
    y = yb;
  }
  // Later blocks start with the default text colour again; the font is left as last selected.
  SetTextColor(page, LRGBColor());
  *yInOut = y;
}

// Scales the extents towards the left edge of the first column when they are wider than room; a
// room of 0 or less changes nothing.
void FitColumnsToWidth(const LReportTable& table, LColumnExtent* extents, int room) {
  int n = std::min(ColumnCountOf(table), kMaxColumnExtents);
  int64_t width = n > 0 ? static_cast<int64_t>(extents[n - 1].right) - extents[0].left : 0;
  if (room > 0 && width > room) {
    const int64_t origin = extents[0].left;
    // With origin 50, width 600 and room 300, an edge at 350 moves to 200. Equal edges map to
    // equal results, so neighbouring columns still touch. The 64-bit origin keeps the product from
    // overflowing 32 bits.
    auto narrow = [&](int32_t x) { return static_cast<int32_t>(origin + (x - origin) * room / width); };
    for (int j = 0; j < n; ++j) {
      LColumnExtent& e = extents[j];
      e = LColumnExtent{narrow(e.left), narrow(e.textLeft), narrow(e.right), narrow(e.textRight)};
    }
  }
}
