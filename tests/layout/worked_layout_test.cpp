// The layout's arithmetic checked to the unit on a real canvas page: item columns at a digit unit
// of 6, the totals under the last column, the rows' vertical metrics as drawn, the company heading
// of report and receipt pages with its logo, and the styled content width.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/header_blocks.h"
#include "layout/item_table.h"
#include "layout/page_frame.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/image_peers.h"

// Extents compare and print field by field (found by argument lookup, so outside the namespace).
static bool operator==(const LColumnExtent& a, const LColumnExtent& b) {
  return a.left == b.left && a.textLeft == b.textLeft && a.right == b.right && a.textRight == b.textRight;
}
static std::ostream& operator<<(std::ostream& out, const LColumnExtent& e) {
  return out << "{" << e.left << ", " << e.textLeft << ", " << e.right << ", " << e.textRight << "}";
}

namespace {


// A 612 x 792 canvas page at 72 units per inch with a page begun, and the empty document style
// whose body text is 12-point Arial (a digit unit of 6).
struct CanvasPage {
  LBitmapPageDevice device{612, 792, 72};
  LTemplateRecord style;
  CanvasPage() { Page().BeginPage(); }
  LLayoutPage Page() { return &device; }
};

LReportColumn Column(const char* title, int width, int alignment, bool flexible) {
  return {title, width, 0, alignment, static_cast<uint8_t>(flexible ? 1 : 0)};
}

TEST(WorkedLayoutTest, ItemColumnsAtADigitUnitOfSix) {
  CanvasPage canvas;
  LLayoutPage page = canvas.Page();
  LGuiFont body;
  MakePageFont(&body, page, "Arial", 400, false, 12);
  SelectFont(page, body);
  ASSERT_EQ(6, MeasureLineWidth(page, "1234567890") / 10) << "the body font's digit unit";

  LReportColumn columns[] = {Column("Qty", 4, 1, false), Column("Description", 14, 0, true),
                             Column("Unit Price", 9, 1, false), Column("Total", 14, 1, false), kReportColumnsEnd};
  LReportTable table(nullptr, columns, true, true);
  LColumnExtent e[kMaxColumnExtents];
  // The worked layout: total = 246 + 48 = 294, extra = 210, all of it to the description.
  LayoutItemColumns(page, table, 54, 54, e, &canvas.style, false);
  EXPECT_EQ(e[0], (LColumnExtent{54, 60, 90, 84}));
  EXPECT_EQ(e[1], (LColumnExtent{90, 96, 396, 390}));
  EXPECT_EQ(e[2], (LColumnExtent{396, 402, 462, 456}));
  EXPECT_EQ(e[3], (LColumnExtent{462, 468, 558, 552}));
  // 20 units short of room: the widths stay and the padding drops to
  // max(6 - ceil(20 / 8), ceil(6 / 4)) = 3.
  LayoutItemColumns(page, table, 54, 612 - 54 - 274, e, &canvas.style, false);
  EXPECT_EQ(e[0], (LColumnExtent{54, 57, 84, 81}));
  EXPECT_EQ(e[1], (LColumnExtent{84, 87, 174, 171}));
  EXPECT_EQ(e[3], (LColumnExtent{234, 237, 324, 321}));

  // The totals under that total column: a widest label of 50 and a widest amount of 40 (texts
  // found in the row fonts by measuring) give 506, 512, 552, 558 and 444, 450, 500, 506.
  LayoutItemColumns(page, table, 54, 54, e, &canvas.style, false);
  auto textOfWidth = [&](int width, int weight) {
    LGuiFont font;
    MakePageFont(&font, page, "Arial", weight, false, 11);
    SelectFont(page, font);
    for (int ones = 0; ones < 12; ++ones) {
      for (int dots = 0; dots < 20; ++dots) {
        std::string text = std::string(static_cast<size_t>(ones), '1') + std::string(static_cast<size_t>(dots), '.');
        if (MeasureLineWidth(page, text.c_str()) == width) return text;
      }
    }
    return std::string();
  };
  std::string label = textOfWidth(50, 400);
  std::string amount = textOfWidth(40, 700);
  ASSERT_FALSE(label.empty() || amount.empty());
  const LReportColumn totalsColumns[] = {Column("", 17, 1, false), Column("", 17, 1, false), kReportColumnsEnd};
  LReportTable totals(nullptr, totalsColumns, true, true);
  totals.AddRow(kReportRowData, 0, 0, false, {label.c_str(), "1"});
  totals.AddRow(kReportRowTotal, 0, 0, false, {"1", amount.c_str()});
  const int kinds[] = {kItemColumnQuantity, kItemColumnDescription, kItemColumnUnitPrice, kItemColumnTotal,
                       kItemColumnEnd};
  LColumnExtent t[2];
  LayoutTotalsColumns(page, &canvas.style, totals, t, e, kinds);
  EXPECT_EQ(t[1], (LColumnExtent{506, 512, 558, 552}));
  EXPECT_EQ(t[0], (LColumnExtent{444, 450, 506, 500}));
}

TEST(WorkedLayoutTest, MeasuredColumnsStayWithinTheirCaps) {
  CanvasPage canvas;
  LLayoutPage page = canvas.Page();
  LReportColumn columns[] = {Column("Qty", 4, 1, false), Column("Description", 14, 0, true),
                             Column("Discount", 10, 1, false), Column("Total", 14, 1, false), kReportColumnsEnd};
  const int kinds[] = {kItemColumnQuantity, kItemColumnDescription, kItemColumnDiscount, kItemColumnTotal,
                       kItemColumnEnd};
  LReportTable table(nullptr, columns, true, true);
  std::string longText(400, 'x');
  table.AddRow(kReportRowData, 0, 0, false,
               {"12345678901234567890", longText.c_str(), "1234567890123", "$1,234,567,890,123.00"});
  MeasureItemColumns(page, table, columns, kinds, &canvas.style, false);
  EXPECT_EQ(columns[0].width, 10);  // 20 digits + 3, capped
  EXPECT_EQ(columns[1].width, 14);  // descriptions wrap: only the title counts (11 + 3)
  EXPECT_EQ(columns[2].width, 10);
  EXPECT_EQ(columns[3].width, 14);  // the cap (13) is below the template's width
}

// Rows of the page bitmap where the pixel at x is dark, from y on.
std::vector<int> DarkRows(const LBitmap& page, int x, int from, int to) {
  std::vector<int> rows;
  for (int y = from; y < to && y < page.height; ++y) {
    const uint8_t* p = page.GetPixels() + static_cast<size_t>(y) * page.rowBytes + x * 4;
    if ((p[0] + p[1] + p[2]) / 3 < 128) rows.push_back(y);
  }
  return rows;
}

TEST(WorkedLayoutTest, RowsKeepTheirVerticalMetricsAsDrawn) {
  CanvasPage canvas;
  LLayoutPage page = canvas.Page();
  LReportColumn columns[] = {Column("Qty", 4, 1, false), Column("Description", 14, 0, true), kReportColumnsEnd};
  LReportTable table(nullptr, columns, true, true);
  table.AddRow(kReportRowData, 0, 0, false, {"1", "Oak shelf"});
  table.AddRow(kReportRowData, 0, 0, false, {"2", "Brackets, a pair\nwith screws"});  // two lines high
  LColumnExtent e[kMaxColumnExtents];
  LayoutItemColumns(page, table, 54, 54, e, &canvas.style, false);
  DocumentPageMargins margins;
  LDataRecord options;
  ComputePageMargins(&margins, options, page, false, nullptr);

  // What the drawing measures: lineH in the bold row font (11 points), the titles in the heading
  // font (12-point bold Helvetica), each row's text in the row font (11 points).
  LGuiFont bold, heading, row;
  MakePageFont(&bold, page, "Arial", 700, false, 11);
  MakePageFont(&heading, page, "Helvetica", 700, false, 12);
  MakePageFont(&row, page, "Arial", 400, false, 11);
  SelectFont(page, bold);
  int lineH = MeasureWrappedHeight(page, "0", page.PageWidth());
  int half = lineH / 2;
  SelectFont(page, heading);
  int titles = std::max(MeasureWrappedHeight(page, "Qty", e[0].textRight - e[0].textLeft),
                        MeasureWrappedHeight(page, "Description", e[1].textRight - e[1].textLeft));
  SelectFont(page, row);
  int t1 = MeasureWrappedHeight(page, "Oak shelf", e[1].textRight - e[1].textLeft);
  int t2 = MeasureWrappedHeight(page, "Brackets, a pair\nwith screws", e[1].textRight - e[1].textLeft);
  ASSERT_GT(t2, t1);

  const int y0 = 100;
  int y = y0;
  uint64_t counter = 1;
  DrawItemTable(page, table, &y, margins, e, &counter, 0, 0, false, &canvas.style, false);
  canvas.device.EndPage();
  ASSERT_EQ(canvas.device.PageCount(), 1);
  // The header lines at y0 and y0 + half + titles + half; each row's line half a line below its
  // text, the next row's text half a line below that line plus its own width of 1.
  int header = y0 + half + titles + half;
  int row1 = header + half + t1 + half;
  int row2 = row1 + 1 + half + t2 + half;
  EXPECT_EQ(DarkRows(*canvas.device.Page(0), e[0].left + 2, y0 - 3, row2 + 3), (std::vector<int>{y0, header, row1, row2}));
  // A table with headings ends 0.2 inch above the bottom margin (the room it keeps for what follows).
  EXPECT_EQ(y, margins.bottom - 14);
}

class CompanyHeadingTest : public LLayoutTest {
 protected:
  // A solid black logo of w x h pixels, named in the company record.
  void Logo(int w, int h) {
    std::string path = PathOf("logo.png");
    ASSERT_TRUE(LTestMagick({"-size", std::to_string(w) + "x" + std::to_string(h), "xc:black", "png:" + path}));
    SetMisc("Company", {{"LogoJpeg", path}});
  }
  // The ink's bounding box between the rows top and bottom, left of column end.
  static void InkBox(const LBitmap& page, int top, int bottom, int end, int* left, int* right, int* height) {
    *left = page.width;
    *right = -1;
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < end; ++x) {
        const uint8_t* p = page.GetPixels() + static_cast<size_t>(y) * page.rowBytes + x * 4;
        if (p[0] < 16 && p[1] < 16 && p[2] < 16) {
          *left = std::min(*left, x);
          *right = std::max(*right, x);
          if (first < 0) first = y;
          last = y;
        }
      }
    }
    *height = first < 0 ? 0 : last - first + 1;
  }
};

TEST_F(CompanyHeadingTest, TheLogoGoesBesideOrAboveTheText) {
  const struct {
    const char* what;
    int logoW, logoH;
    bool fit;
    int limit;
    int x, y;        // where the text begins and the heading ends, from (36, 36)
    int inkWidth;    // of the logo as drawn (0: no logo)
  } cases[] = {
      // 0.75 inch high: lh = 54; a 2:1 logo is 108 wide and stays beside the text.
      {"twice as wide as high: beside", 200, 100, false, 0, 36 + 108 + 14, 36 + 54, 108},
      // Wider: above the text, a tenth of an inch below it.
      {"wider: above", 201, 100, false, 0, 36, -1, 108},
      // Fit logo: above, squeezed to the text width 612 / 2 - 36 = 270 and kept 54 high.
      {"fitted to the text width", 1000, 100, true, 0, 36, -1, 270},
      // A width limit squeezes it too.
      {"held by the width limit", 300, 100, false, 100, 36, -1, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetMisc("Company", {{"Name", "Harbour"}, {"Number", ""}, {"Address", ""}, {"Contact", ""}});
    Logo(c.logoW, c.logoH);
    CanvasPage canvas;
    LLayoutPage page = canvas.Page();
    int x = 36, y = 36;
    DrawCompanyHeading(page, m_profile, &x, &y, c.fit, c.limit, 0.75);
    canvas.device.EndPage();
    EXPECT_EQ(x, c.x);
    // Beside: a one-line company ends at the logo's bottom; above: the text starts 0.1 inch below
    // the logo and the heading ends no higher than a logo height below that.
    EXPECT_EQ(y, c.y >= 0 ? c.y : 36 + 54 + 7 + 54);
    int left, right, height;
    InkBox(*canvas.device.Page(0), 36, 36 + 54, c.x > 36 ? c.x : 612, &left, &right, &height);
    EXPECT_EQ(left, 36);
    EXPECT_NEAR(right - left + 1, c.inkWidth, 1);
    EXPECT_NEAR(height, 54, 1);
  }
}

TEST_F(CompanyHeadingTest, TheWorkedLogoMeasuresAndDraws) {
  Logo(400, 200);
  LDataRecord company;
  company.Get(m_misc, "Company");
  CanvasPage canvas;
  LLayoutPage page = canvas.Page();
  // 400 x 200 at 0.75 inch: 108 x 54; measured in 100 it reports 100 x 54.
  int w = 0, h = 0;
  MeasureCompanyLogo(page, company, 100, &w, &h, 0.75);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 54);
  // Drawn, it is 108 wide whatever the width; centred in a 200-unit cell it starts 46 further
  // right and leaves x at x + 154.
  int x = 10, y = 10;
  DrawCompanyLogo(page, company, &x, &y, 100, false, 0.75);
  EXPECT_EQ(x, 118);
  EXPECT_EQ(y, 64);
  x = 300;
  y = 10;
  DrawCompanyLogo(page, company, &x, &y, 200, true, 0.75);
  EXPECT_EQ(x, 454);
  EXPECT_EQ(y, 64);
  canvas.device.EndPage();
  int left, right, height;
  InkBox(*canvas.device.Page(0), 10, 64, 250, &left, &right, &height);
  EXPECT_EQ(left, 10);
  EXPECT_NEAR(right - left + 1, 108, 1);
  EXPECT_NEAR(height, 54, 1);
  InkBox(*canvas.device.Page(0), 10, 64, 612, &left, &right, &height);
  EXPECT_NEAR(right, 346 + 108 - 1, 1);
}

TEST_F(CompanyHeadingTest, LinesStackAndEmptyOnesTakeNoRoom) {
  CanvasPage canvas;
  LLayoutPage page = canvas.Page();
  LGuiFont bold, regular;
  MakePageFont(&bold, page, "Helvetica", 700, false, 12);
  MakePageFont(&regular, page, "Helvetica", 400, false, 11);
  SelectFont(page, bold);
  int name = MeasureWrappedHeight(page, "Harbour Lane Supplies", 270);
  SelectFont(page, regular);
  int number = MeasureWrappedHeight(page, "VAT GB 123 4567 89", 270);
  int address = MeasureWrappedHeight(page, "12 Harbour Lane\r\nPortsmouth PO1 2AB", 270);
  int contact = MeasureWrappedHeight(page, "Tel. 023 9200 0000", 270);
  int x = 36, y = 36;
  DrawCompanyHeading(page, m_profile, &x, &y, false, 0, 0.75);
  EXPECT_EQ(x, 36);
  EXPECT_EQ(y, 36 + name + number + address + contact);
  // No number: no room for it; no name: the address stands at the first line.
  SetMisc("Company", {{"Number", ""}});
  y = 36;
  DrawCompanyHeading(page, m_profile, &x, &y, false, 0, 0.75);
  EXPECT_EQ(y, 36 + name + address + contact);
  SetMisc("Company", {{"Name", ""}});
  y = 36;
  DrawCompanyHeading(page, m_profile, &x, &y, false, 0, 0.75);
  EXPECT_EQ(y, 36 + address + contact);
  // A logo path that names a folder draws no logo and moves nothing.
  SetMisc("Company", {{"LogoJpeg", Folder()}});
  y = 36;
  DrawCompanyHeading(page, m_profile, &x, &y, false, 0, 0.75);
  EXPECT_EQ(x, 36);
  EXPECT_EQ(y, 36 + address + contact);

  // At scale 2 the fonts are 24 and 22 units high: the heading doubles.
  LBitmapPageDevice twice(612 * 2, 792 * 2, 144);
  twice.BeginPage();
  LLayoutPage page2(&twice);
  EXPECT_EQ(page2.FontHeight(12), 24);
  EXPECT_EQ(page2.FontHeight(11), 22);
  int y2 = 72;
  int x2 = 72;
  DrawCompanyHeading(page2, m_profile, &x2, &y2, false, 0, 0.75);
  EXPECT_NEAR(y2 - 72, 2 * (address + contact), 4);
  twice.EndPage();
  canvas.device.EndPage();
}

TEST_F(CompanyHeadingTest, MeasuredTextShiftsOnlyForATrailingBracket) {
  CanvasPage canvas;
  LLayoutPage page = canvas.Page();
  LGuiFont regular;
  MakePageFont(&regular, page, "Helvetica", 400, false, 11);
  SelectFont(page, regular);
  int shift = MeasureLineWidth(page, ")");
  ASSERT_GT(shift, 0);
  const struct {
    const char* text;
    int shift;
  } cases[] = {{"(12.00)", shift}, {"(12.00)) \t\r\n", shift}, {"12.00", 0}, {"(1) (2)", 0}, {"(1)x)", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BracketShift(page, c.text), c.shift);
    EXPECT_EQ(DrawMeasuredText(page, c.text, 10, 10, 200), MeasureWrappedHeight(page, c.text, 200));
  }
  canvas.device.EndPage();
}

TEST_F(CompanyHeadingTest, StyledContentWidthFollowsMarginsAndBorder) {
  const struct {
    LTestFields options;
    LTestFields style;
    int width;
  } cases[] = {
      {{}, {}, 612 - 2 * 54},                                          // 0.75 inch sides
      {{{"MarginSides", "1"}}, {}, 612 - 2 * 72},                      // the business's sides
      {{{"MarginSides", "1"}}, {{"BorderStyle", "3"}}, 612 - 2 * 87},  // plus 0.22 inch of border
      {{{"MarginSides", "5"}}, {}, 612},                               // wider than the page: none
  };
  for (const auto& c : cases) {
    SetMisc("Options", c.options);
    SetMisc("InvoiceStyle", c.style);
    CanvasPage canvas;
    EXPECT_EQ(GetStyledContentWidth(canvas.Page(), m_profile), c.width);
    canvas.device.EndPage();
    SetMisc("Options", {{"MarginSides", "0.75"}});
    SetMisc("InvoiceStyle", {{"BorderStyle", "0"}});
  }
}

}  // namespace
