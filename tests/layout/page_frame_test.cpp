// The page frame on real pages: the worked margins, font heights, text cutting at page ends,
// aligned text, watermarks and heading decorations, on canvas pages kept as bitmaps.

#include "layout/page_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "layout/header_blocks.h"

namespace {

// A letter page at 72 units per inch with one page begun.
struct LetterPage {
  LBitmapPageDevice device{612, 792, 72};
  LetterPage() { device.BeginPage(); }
};

// The share of pixels of a page rectangle that are not white.
double InkIn(const LBitmap& page, int x, int y, int w, int h) {
  int ink = 0;
  for (int j = y; j < y + h; ++j) {
    const uint8_t* row = page.GetPixels() + static_cast<size_t>(j) * page.rowBytes;
    for (int i = x; i < x + w; ++i) {
      const uint8_t* p = row + i * 4;
      if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++ink;
    }
  }
  return static_cast<double>(ink) / (w * h);
}

TEST(PageFrameTest, WorkedMargins) {
  LetterPage letter;
  LDataRecord options;
  LTemplateRecord style;
  DocumentPageMargins m;
  ComputePageMargins(&m, options, &letter.device, false, nullptr);
  EXPECT_EQ(54, m.top);
  EXPECT_EQ(54, m.side);
  EXPECT_EQ(504, m.contentWidth);
  EXPECT_EQ(252, m.halfContentWidth);
  EXPECT_EQ(738, m.bottom);
  EXPECT_EQ(684, m.contentHeight);
  style.SetInt("BorderStyle", 8);
  ComputePageMargins(&m, options, &letter.device, false, &style);
  EXPECT_EQ(85, m.top);
  EXPECT_EQ(85, m.side);
  EXPECT_EQ(442, m.contentWidth);
  ComputePageMargins(&m, options, &letter.device, true, nullptr);
  EXPECT_EQ(18, m.top);
  EXPECT_TRUE(m.small);
  // Margins larger than the page, and damaged numbers, give the whole page.
  options.SetString("MarginTopBottom", "20");
  options.SetString("MarginSides", "1e300");
  ComputePageMargins(&m, options, &letter.device, false, nullptr);
  EXPECT_EQ(0, m.top);
  EXPECT_EQ(0, m.side);
  EXPECT_EQ(612, m.contentWidth);
  EXPECT_EQ(792, m.bottom);
  EXPECT_EQ(792, m.contentHeight);
}

TEST(PageFrameTest, FontHeightsFollowTheDevice) {
  LBitmapPageDevice twice(0, 2);
  EXPECT_EQ(144, twice.m_unitsPerInch);
  LLayoutPage canvas(&twice);
  EXPECT_EQ(24, canvas.FontHeight(12));
  EXPECT_EQ(25, canvas.FontHeight(12.25));
  EXPECT_EQ(-25, canvas.FontHeight(-12.25));
  LPdfPaintDevice pdf("", 5, 0, 150);
  LLayoutPage print(&pdf);
  EXPECT_EQ(25, print.FontHeight(12));
  EXPECT_EQ(15, print.Inches(0.1));
}

TEST(PageFrameTest, TakeFittingTextCutsAtCharactersAndBlanks) {
  LetterPage letter;
  LLayoutPage page(&letter.device);
  LGuiFont font;
  MakePageFont(&font, page, "Helvetica", 400, false, 12);
  SelectFont(page, font);
  int line = MeasureWrappedHeight(page, "0", 612);

  LLongString text("Wörter über Grüße äöü ÄÖÜ ßßß éèê ñ ");
  for (int i = 0; i < 6; ++i) text.Append("Wörter über Grüße äöü ÄÖÜ ßßß éèê ñ ");
  std::string whole = text.c_str();
  LLongString head;
  TakeFittingText(page, &text, 120, 2 * line, &head);
  ASSERT_GT(head.Length(), 0u);
  ASSERT_LT(head.Length(), whole.size());
  EXPECT_EQ(whole, std::string(head.c_str()) + text.c_str());
  EXPECT_EQ(' ', head.c_str()[head.Length() - 1]);
  EXPECT_LE(MeasureWrappedHeight(page, head, 120), 2 * line);

  // One long word of two-byte characters: the cut falls between characters.
  std::string word;
  for (int i = 0; i < 200; ++i) word += "é";
  LLongString one(word.c_str());
  TakeFittingText(page, &one, 100, line, &head);
  ASSERT_GT(head.Length(), 0u);
  EXPECT_EQ(0u, head.Length() % 2);
  EXPECT_EQ(word, std::string(head.c_str()) + one.c_str());

  const struct {
    const char* what;
    int height;
    bool all;
  } cases[] = {{"a height the text fits", 10000, true}, {"a negative height", -1, true}, {"below a line", line / 2, false}};
  for (const auto& c : cases) {
    LLongString t("short text");
    TakeFittingText(page, &t, 300, c.height, &head);
    EXPECT_EQ(c.all ? "short text" : "", std::string(head.c_str())) << c.what;
    EXPECT_EQ(c.all ? "" : "short text", std::string(t.c_str())) << c.what;
  }
}

// A column's texts are measured many at once: the widest must be what measuring each alone finds,
// for kerned pairs, blanks at either end, text that is not plain ASCII, and more texts than one
// measure takes, the widest anywhere among them.
TEST(PageFrameTest, WidestLineIsTheWidestTextMeasuredAlone) {
  LetterPage letter;
  LLayoutPage page(&letter.device);
  std::vector<std::string> owned = {"AVAVAV", "To Wa Ty", "   leading", "trailing   ", "$1,111.11 ", "Wörter über",
                                    "a\tb", "", "fi ffl", "iiii", "WWWW", "1.1 - 1"};
  for (int i = 0; i < 150; ++i) owned.push_back("$" + std::to_string(i * 37) + "." + std::to_string(i % 100) + " ");
  owned.insert(owned.begin() + 90, "MMMMMMMMMMMMMMMMMMMM wide in the middle");
  std::vector<const char*> texts;
  for (const std::string& text : owned) texts.push_back(text.c_str());
  for (auto [face, weight, points] : {std::tuple{"Helvetica", 400, 12.0}, {"Times", 700, 9.0}, {"Courier", 400, 30.0}}) {
    LGuiFont font;
    MakePageFont(&font, page, face, weight, false, points);
    SelectFont(page, font);
    int widest = 0;
    for (const char* text : texts) widest = std::max(widest, MeasureLineWidth(page, text));
    EXPECT_EQ(widest, MeasureWidestLine(page, texts, widest + 1)) << face;
    // Measuring stops once a width is enough, and what it returns is at least that.
    EXPECT_GE(MeasureWidestLine(page, texts, widest / 2), widest / 2) << face;
    EXPECT_EQ(0, MeasureWidestLine(page, {}, 100)) << face;
  }
}

TEST(PageFrameTest, AlignedTextAndWatermarks) {
  LetterPage letter;
  LLayoutPage page(&letter.device);
  LGuiFont font;
  MakePageFont(&font, page, "Helvetica", 400, false, 12);
  SelectFont(page, font);
  // An unknown alignment draws at the left, as alignment 0 does.
  DrawAlignedText(page, "Left text", 100, 100, 300, 20, 7);
  DrawAlignedText(page, "Right text", 100, 200, 300, 20, 2);
  // A watermark wider than the content wraps and y moves below both lines.
  DocumentPageMargins m;
  ComputePageMargins(&m, LDataRecord(), page, false, nullptr);
  int y = 300;
  std::string word;
  for (int i = 0; i < 12; ++i) word += "OVERDUE ";
  DrawWatermark(page, m, word.c_str(), &y, LMakeRGBColor(255, 0, 0));
  EXPECT_GT(y - 300, 2 * 24);
  EXPECT_EQ(0, page.Context().m_textColor.rgb.red);
  letter.device.EndPage();
  const LBitmap& out = *letter.device.Page(0);
  EXPECT_GT(InkIn(out, 100, 100, 60, 16), 0.02);
  EXPECT_EQ(0, InkIn(out, 330, 100, 70, 16));
  EXPECT_GT(InkIn(out, 330, 200, 70, 16), 0.02);
  EXPECT_EQ(0, InkIn(out, 100, 200, 60, 16));
}

TEST(PageFrameTest, HeadingDecorations) {
  LetterPage letter;
  LLayoutPage page(&letter.device);
  LTemplateRecord style;  // no colours: black
  const struct {
    int headingStyle;
    int x, y;
    bool ink;
  } cases[] = {{1, 20, 20, true},   {3, 20, 120, true},  {5, 20, 220, true}, {7, 20, 320, true},
               {9, 20, 420, true},  {11, 20, 520, false}, {0, 20, 620, false}};
  for (const auto& c : cases) DrawHeaderStyleBox(page, c.x, c.y, 200, 60, 12, c.headingStyle, style);
  letter.device.EndPage();
  const LBitmap& out = *letter.device.Page(0);
  for (const auto& c : cases) {
    EXPECT_EQ(c.ink, InkIn(out, c.x, c.y, 200, 60) > 0) << c.headingStyle;
  }
  EXPECT_GT(InkIn(out, 20, 20, 200, 60), 0.99);
  // Style 9: a bar of half the band down the left side only.
  EXPECT_GT(InkIn(out, 20, 420, 4, 60), 0.99);
  EXPECT_EQ(0, InkIn(out, 25, 420, 190, 60));
}

TEST(PageFrameTest, TitleHeaderMeasuresWhatItDraws) {
  LetterPage letter;
  LLayoutPage page(&letter.device);
  LTemplateRecord style;
  for (const char* title : {"Invoice", "A title far too long for one narrow column at twice its size", ""}) {
    int x = 342;
    int y = 54;
    int measured = DrawTitleHeader(page, style, title, &x, &y, 216, true);
    EXPECT_EQ(342, x);
    EXPECT_EQ(54, y);
    int drawn = DrawTitleHeader(page, style, title, &x, &y, 216, false);
    EXPECT_EQ(measured, drawn) << title;
    EXPECT_EQ(54 + drawn, y) << title;
    EXPECT_EQ(342 + 6, x) << title;
  }
}

}  // namespace
