// A report's table on pages: column widths, line breaking at blanks, rows by kind, rules.

#include "layout/report_table_layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>

#include "foundation/text/scanning.h"
#include "layout/page_numbers.h"

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";

// The report's fonts: the base font (kind 5), the table text one point smaller (data rows), bold
// rows and headings in the table text's size, each with the height of one of its lines.
struct ReportFonts {
  LGuiFont base, text, bold, heading;
  float baseLine = 0, textLine = 0, boldLine = 0, headingLine = 0;
  float baseBlank = 0, textBlank = 0, boldBlank = 0;  // the width of " "
  float unit = 0;  // a column width of one character: a tenth of "1234567890" in the base font

  explicit ReportFonts(LLayoutPage page) {
    MakePageFont(&base, page, "Helvetica", 400, false, kReportBasePoints);
    MakePageFont(&text, page, "Helvetica", 400, false, kReportBasePoints - 1);
    MakePageFont(&bold, page, "Helvetica", 700, false, kReportBasePoints - 1);
    MakePageFont(&heading, page, "Helvetica", 700, false, kReportBasePoints - 1);
    LPaintContext& context = page.Context();
    LGuiFont saved = context.m_font;
    auto measure = [&](const LGuiFont& font, float* line, float* blank) {
      context.m_font.Assign(font);
      float w = 0, h = 0;
      context.MeasureText(&w, line, "0", 0, 0, 0, 0, LDrawTextFormat());
      *line = std::max(*line, 1.0f);
      context.MeasureText(blank, &h, " ", 0, 0, 0, 0, LDrawTextFormat());
    };
    float headingBlank = 0;
    measure(text, &textLine, &textBlank);
    measure(bold, &boldLine, &boldBlank);
    measure(heading, &headingLine, &headingBlank);
    measure(base, &baseLine, &baseBlank);
    float digits = 0, h = 0;
    context.MeasureText(&digits, &h, "1234567890", 0, 0, 0, 0, LDrawTextFormat());
    unit = std::max(digits / 10, 1.0f);
    context.m_font.Assign(saved);
  }
  const LGuiFont& ForKind(int kind) const {
    if (kind == kReportRowTotal) return bold;
    if (kind == kReportRowBase) return base;
    return text;
  }
  float LineOf(int kind) const {
    if (kind == kReportRowTotal) return boldLine;
    if (kind == kReportRowBase) return baseLine;
    return textLine;
  }
  float BlankOf(int kind) const {
    if (kind == kReportRowTotal) return boldBlank;
    if (kind == kReportRowBase) return baseBlank;
    return textBlank;
  }
};

float Width(LLayoutPage page, const char* text) {
  float w = 0, h = 0;
  page.Context().MeasureText(&w, &h, text, 0, 0, 0, 0, LDrawTextFormat());
  return w;
}

// Whether the text takes one line when wrapped at width, which is how its lines are drawn: a line
// measured here is drawn from the same layout, without being laid out again.
bool Fits(LLayoutPage page, const char* text, float width, float lineHeight) {
  float w = 0, h = 0;
  LDrawTextFormat format;
  format.wrap = 1;
  page.Context().MeasureText(&w, &h, text, 0, 0, std::max(width, 1.0f), FLT_MAX, format);
  return w <= width && h < 1.5f * lineHeight;
}

// The longest beginning of the word (whole UTF-8 characters) that fits the width with "…" after it;
// "…" alone when not even one character does.
std::string CutWord(LLayoutPage page, std::string_view word, float width, float lineHeight) {
  std::vector<size_t> ends;  // byte lengths of the beginnings, one character longer each
  for (size_t i = 1; i <= word.size(); ++i) {
    if (i == word.size() || (static_cast<unsigned char>(word[i]) & 0xC0) != 0x80) ends.push_back(i);
  }
  size_t lo = 0, hi = ends.size();  // the answer is a count of characters in [lo, hi]
  std::string candidate;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    candidate.assign(word.substr(0, ends[mid - 1]));
    candidate += kEllipsis;
    if (Fits(page, candidate.c_str(), width, lineHeight)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  std::string cut(word.substr(0, lo ? ends[lo - 1] : 0));
  cut += kEllipsis;
  return cut;
}

// The lines of one paragraph (a text without line breaks).
void BreakParagraph(LLayoutPage page, std::string_view paragraph, float width, float lineHeight,
                    std::vector<std::string>* lines) {
  std::string whole(paragraph);
  if (Fits(page, whole.c_str(), width, lineHeight)) {
    lines->push_back(std::move(whole));
    return;
  }
  std::string line;
  size_t at = 0;
  // Blanks before the first word stay with it; blanks where a line is broken are dropped.
  size_t wordStart = 0;
  while (wordStart < paragraph.size() && LIsBlank(paragraph[wordStart], LBlanks::kSpacesAndTabs)) ++wordStart;
  std::string_view lead = paragraph.substr(0, wordStart);
  at = wordStart;
  std::string candidate;
  while (at < paragraph.size()) {
    size_t end = at;
    while (end < paragraph.size() && !LIsBlank(paragraph[end], LBlanks::kSpacesAndTabs)) ++end;
    std::string_view word = paragraph.substr(at, end - at);
    size_t next = end;
    while (next < paragraph.size() && LIsBlank(paragraph[next], LBlanks::kSpacesAndTabs)) ++next;
    if (line.empty()) {
      candidate.assign(lead);
    } else {
      candidate = line;
      candidate += lead;
    }
    candidate += word;
    if (Fits(page, candidate.c_str(), width, lineHeight)) {
      line.swap(candidate);
    } else {
      if (!line.empty()) lines->push_back(std::move(line));
      line.assign(word);
      if (!Fits(page, line.c_str(), width, lineHeight)) {
        lines->push_back(CutWord(page, word, width, lineHeight));
        line.clear();
      }
    }
    lead = paragraph.substr(end, next - end);
    at = next;
  }
  if (!line.empty()) lines->push_back(std::move(line));
}

// A column's extents from its left edge, the padding on each side and the width of its text.
LColumnExtent Extent(double x, double pad, double text) {
  auto at = [](double v) { return static_cast<int32_t>(std::clamp(std::lround(v), -100000000L, 100000000L)); };
  return LColumnExtent{at(x), at(x + pad), at(x + pad + text + pad), at(x + pad + text)};
}

void LayoutColumns(LLayoutPage page, const LReportTable& table, const ReportFonts& fonts, int left, int room,
                   LColumnExtent* extents) {
  const int n = table.Columns ? std::min(table.ColumnCount(), kMaxColumnExtents) : 0;
  if (n == 0) return;
  LPaintContext& context = page.Context();
  LGuiFont saved = context.m_font;
  context.m_font.Assign(fonts.heading);
  std::vector<double> widths(static_cast<size_t>(n)), least(static_cast<size_t>(n));
  double stretching = 0;
  for (int j = 0; j < n; ++j) {
    const LReportColumn& column = table.Columns[j];
    // The longest word of the heading, a unit more than its width so that placing the column on
    // whole units never leaves the word too little room.
    std::string_view title = column.title;
    for (size_t at = 0; at < title.size();) {
      size_t end = at;
      while (end < title.size() && !LIsBlank(title[end], LBlanks::kSpacesAndTabs) && title[end] != '\n') ++end;
      if (end > at) {
        const float word = Width(page, std::string(title.substr(at, end - at)).c_str());
        least[j] = std::max<double>(least[j], std::ceil(word) + 1);
      }
      at = end + 1;
    }
    const double characters = std::clamp<double>(column.width, 0, 10000);
    widths[j] = std::max(characters * fonts.unit, least[j]);
    if (column.stretch) stretching += characters;
  }
  context.m_font.Assign(saved);

  double pad = fonts.unit;
  double sum = 2 * pad * n;
  for (double w : widths) sum += w;
  if (sum <= room) {
    // The spare width goes to the stretching columns by their widths.
    const double spare = room - sum;
    for (int j = 0; j < n && stretching > 0; ++j) {
      if (table.Columns[j].stretch) widths[j] += spare * std::clamp<double>(table.Columns[j].width, 0, 10000) / stretching;
    }
  } else {
    // Every column and its padding shrink by one factor, a column that reaches the longest word of
    // its heading staying there while the others shrink further.
    pad *= room / sum;
    const double text = std::max(0.0, room - 2 * pad * n);
    std::vector<bool> held(static_cast<size_t>(n), false);
    double leastSum = 0;
    for (double w : least) leastSum += w;
    if (leastSum > text) {
      // Not even the headings' words fit: the columns share the width by those words.
      for (int j = 0; j < n; ++j) widths[j] = leastSum > 0 ? least[j] * text / leastSum : text / n;
    } else {
      for (bool changed = true; changed;) {
        changed = false;
        double heldWidth = 0, freeWidth = 0;
        for (int j = 0; j < n; ++j) {
          if (held[j]) {
            heldWidth += least[j];
          } else {
            freeWidth += widths[j];
          }
        }
        const double factor = freeWidth > 0 ? (text - heldWidth) / freeWidth : 1;
        for (int j = 0; j < n; ++j) {
          if (!held[j] && widths[j] * factor < least[j]) held[j] = changed = true;
        }
        if (!changed) {
          for (int j = 0; j < n; ++j) widths[j] = held[j] ? least[j] : widths[j] * factor;
        }
      }
    }
  }
  double x = left;
  for (int j = 0; j < n; ++j) {
    extents[j] = Extent(x, pad, widths[j]);
    x += widths[j] + 2 * pad;
  }
}

// Layout alignment (0 left, 1 right, 2 centre) to the paint context's (0 left, 1 centre, 2 right).
int ReportTableLayoutContextAlignment(int alignment) {
  if (alignment == kReportAlignRight) return 2;
  if (alignment == kReportAlignCentre) return 1;
  return 0;
}

// One line of a cell, already broken to fit between x and x + w.
void DrawLine(LLayoutPage page, const std::string& line, float x, float y, float w, float h, int alignment) {
  if (line.empty() || w <= 0) return;
  // Wrapped at the width as it was measured, so the layout measured last is drawn again; whole
  // units down the page, so that every device puts the lines on the same pixel rows.
  page.Context().DrawFormattedText(line.c_str(), ReportTableLayoutContextAlignment(alignment), 0, 1, 0, x, std::round(y), w, h + 1,
                                   false);
}

// The lines the text takes in width in the page's current font, lineHeight high each: broken at
// its own line breaks and, within a line, after the last blank that keeps it inside the width; a
// word wider than the width alone is cut and ends in an ellipsis. A text without anything to draw
// gives no line.
void BreakText(LLayoutPage page, const char* text, float width, float lineHeight, std::vector<std::string>* lines) {
  lines->clear();
  if (!text || !*text) return;
  std::string_view all(text);
  size_t at = 0;
  while (at <= all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view paragraph = all.substr(at, end - at);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    bool blank = std::all_of(paragraph.begin(), paragraph.end(),
                             [](char c) { return LIsBlank(c, LBlanks::kSpacesAndTabs); });
    if (blank) {
      lines->emplace_back();
    } else {
      BreakParagraph(page, paragraph, width, lineHeight, lines);
    }
    at = end + 1;
  }
  while (!lines->empty() && lines->back().empty()) lines->pop_back();
}

}  // namespace


void DrawReportTable(LLayoutPage page, const LReportTable& table, int* yInOut, const DocumentPageMargins& margins,
                     uint64_t* pageCounter) {
  LPaintContext& context = page.Context();
  const LGuiFont saved = context.m_font;
  const ReportFonts fonts(page);
  const int n = table.Columns ? std::min(table.ColumnCount(), kMaxColumnExtents) : 0;
  LColumnExtent extents[kMaxColumnExtents];
  LayoutColumns(page, table, fonts, margins.side, margins.contentWidth, extents);
  auto textWidth = [&](int k) { return static_cast<float>(extents[k].textRight - extents[k].textLeft); };

  // The heading row, broken once for every page.
  bool titled = false;
  for (int j = 0; j < n; ++j) titled = titled || *table.Columns[j].title;
  const bool headings = titled && table.ShowColumnHeadings;
  // The frame of each page's part of the table, also round a table whose columns have no titles.
  const bool rules = table.ShowRules && table.ShowColumnHeadings;
  std::vector<std::vector<std::string>> headingLines(static_cast<size_t>(n));
  size_t headingCount = 0;
  if (headings) {
    context.m_font.Assign(fonts.heading);
    for (int j = 0; j < n; ++j) {
      BreakText(page, table.Columns[j].title, textWidth(j), fonts.headingLine, &headingLines[static_cast<size_t>(j)]);
      headingCount = std::max(headingCount, headingLines[static_cast<size_t>(j)].size());
    }
  }
  const float gap = fonts.textLine / 4;
  const float headingHeight = headings ? headingCount * fonts.headingLine + 3 * gap : 0;
  const int rule = std::max(1, page.Inches(1.0 / 36));  // how far under a text its lines stand
  const int tableLeft = n > 0 ? extents[0].left : 0;
  const int tableRight = n > 0 ? extents[n - 1].right : 0;
  const float top = margins.top;
  const float bottom = margins.bottom;

  float y = static_cast<float>(*yInOut);
  float partTop = y;
  bool fresh = true;    // no row on this page yet
  bool spaced = false;  // the row above has a gap under it
  const LGuiFont* current = nullptr;  // the rows' font when it is the context's
  auto hline = [&](float at) {
    const int yy = static_cast<int>(std::lround(at));
    context.DrawLine(tableLeft, yy, tableRight, yy);
  };
  auto startPart = [&] {
    partTop = y;
    fresh = true;
    current = nullptr;  // the page caption and the headings set fonts of their own
    if (rules) hline(y);
    if (!headings) return;
    y += gap;
    context.m_font.Assign(fonts.heading);
    for (int j = 0; j < n; ++j) {
      const auto& lines = headingLines[static_cast<size_t>(j)];
      for (size_t i = 0; i < lines.size(); ++i) {
        DrawLine(page, lines[i], extents[j].textLeft, y + i * fonts.headingLine, textWidth(j), fonts.headingLine,
                 table.Columns[j].alignment);
      }
    }
    y += headingCount * fonts.headingLine + gap;
    hline(y);
    y += gap;
  };
  auto endPart = [&] {
    if (!rules || n == 0) return;
    const int a = static_cast<int>(std::lround(partTop));
    const int b = static_cast<int>(std::lround(y));
    hline(y);
    for (int j = 0; j < n; ++j) context.DrawLine(extents[j].left, a, extents[j].left, b);
    context.DrawLine(tableRight, a, tableRight, b);
  };
  auto turnPage = [&] {
    endPart();
    DrawPageNumber(page, table, pageCounter, margins, nullptr);
    page.EndPage(nullptr);
    page.BeginPage();
    y = top;
    startPart();
  };

  // A first page whose head leaves no room for the headings and a line starts the table on the next.
  if (y > top && y + headingHeight + fonts.textLine > bottom) {
    DrawPageNumber(page, table, pageCounter, margins, nullptr);
    page.EndPage(nullptr);
    page.BeginPage();
    y = top;
  }
  startPart();

  std::vector<std::vector<std::string>> cells(static_cast<size_t>(n));
  std::vector<float> lefts(static_cast<size_t>(n)), widths(static_cast<size_t>(n));
  const float freshRoom = bottom - top - headingHeight;
  for (const auto& rowPointer : table.Rows()) {
    const LReportRow& row = *rowPointer;
    if (row.kind == kReportRowHidden) continue;
    const LGuiFont& font = fonts.ForKind(row.kind);
    if (&font != current) context.m_font.Assign(font);
    current = &font;
    const float lineHeight = fonts.LineOf(row.kind);
    // Indents: three blanks a level before the first cell and after the last column's.
    const float blank = fonts.BlankOf(row.kind);
    size_t lineCount = 1;
    bool under = row.ruleBelow;
    bool over = false;
    for (int k = 0; k < n; ++k) {
      float left = extents[k].textLeft;
      float width = textWidth(k);
      // Neither takes more than half of the column.
      if (k == 0) {
        const float indent = std::min(width / 2, 3 * blank * std::clamp(row.indent, 0, 100));
        left += indent;
        width -= indent;
      }
      if (k == n - 1) width -= std::min(width / 2, 3 * blank * std::clamp(row.trailingIndent, 0, 100));
      lefts[static_cast<size_t>(k)] = left;
      widths[static_cast<size_t>(k)] = width;
      BreakText(page, row.CellText(k), width, lineHeight, &cells[static_cast<size_t>(k)]);
      lineCount = std::max(lineCount, cells[static_cast<size_t>(k)].size());
      under = under || (row.CellFormat(k) & (kReportCellLineUnder | kReportCellDoubleLineUnder));
      over = over || (row.CellFormat(k) & kReportCellLineAbove);
    }
    const float below = under ? 2.0f * rule : 0.0f;  // room for the lines under the row
    if (over && !fresh) y += rule;                   // and for those above it
    // A row of several lines stands apart from its neighbours.
    const bool apart = lineCount > 1;
    if (apart && !fresh && !spaced) y += gap;

    for (size_t from = 0; from < lineCount;) {
      const size_t remaining = lineCount - from;
      const float room = bottom - y;
      size_t take = remaining;
      if (remaining * lineHeight + below > room) {
        // The row starts on the next page when it fits there; one taller than a page is carried
        // over in as many lines as each page holds, at least one a page.
        if (!fresh && (remaining * lineHeight + below <= freshRoom || room < lineHeight)) {
          turnPage();
          continue;
        }
        take = std::clamp<size_t>(static_cast<size_t>(std::max(0.0f, room) / lineHeight), 1, remaining);
      }
      const bool last = from + take == lineCount;
      // A page turned before these lines drew its caption and headings in fonts of their own.
      if (&font != current) context.m_font.Assign(font);
      current = &font;
      for (int k = 0; k < n; ++k) {
        const auto& lines = cells[static_cast<size_t>(k)];
        for (size_t i = from; i < from + take && i < lines.size(); ++i) {
          DrawLine(page, lines[i], lefts[static_cast<size_t>(k)], y + (i - from) * lineHeight,
                   widths[static_cast<size_t>(k)], lineHeight, table.Columns[k].alignment);
        }
      }
      // The cells' format lines across their text widths, and the row's rule across the table.
      for (int k = 0; k < n && k < row.CellCount(); ++k) {
        const int format = row.CellFormat(k);
        const int x1 = extents[k].textLeft, x2 = extents[k].textRight;
        if ((format & kReportCellLineAbove) && from == 0) {
          const int yy = static_cast<int>(std::lround(y - rule / 2.0f));
          context.DrawLine(x1, yy, x2, yy);
        }
        if (!last) continue;
        const int base = static_cast<int>(std::lround(y + take * lineHeight));
        if (format & (kReportCellLineUnder | kReportCellDoubleLineUnder)) context.DrawLine(x1, base, x2, base);
        if (format & kReportCellDoubleLineUnder) context.DrawLine(x1, base + rule, x2, base + rule);
      }
      if (last && row.ruleBelow && n > 0) hline(y + take * lineHeight + (below > 0 ? rule : 0));
      y += take * lineHeight + (last ? below : 0);
      fresh = false;
      from += take;
      if (!last) turnPage();
    }
    spaced = apart;
    if (apart) y += gap;
  }
  endPart();
  context.m_font.Assign(saved);
  *yInOut = static_cast<int>(std::ceil(y));
}
