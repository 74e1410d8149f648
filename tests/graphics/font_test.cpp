// Fonts in the program's own configuration: how faces resolve, the metric-compatible aliases, bad
// sizes, copies, the system font measures, and text with no fonts at all.

#include "graphics/font.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include "graphics/font_config.h"
#include "graphics/text.h"
#include "tests/support/temp_folder.h"

// The text library sorts font sets on a worker thread of its own; a sort still running when a test
// process exits leaves its font patterns behind, and the leak checker reports them as fontconfig's.
// Those allocations belong to the libraries, not to the drawing layer, so this program tells the
// leak checker to pass over them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

TEST(LGuiFont, FacesResolveToFamiliesFontNamesOrTheSystemFont) {
  struct Case {
    const char* face;
    bool bold, italic;
    int weight;
    bool system;
    const char* family;
    bool isBold, isItalic;
  } cases[] = {
      {nullptr, false, false, 0, true, kLSystemFontFamily, false, false},
      {"", true, false, 0, true, kLSystemFontFamily, true, false},
      {".AppleSystemUIFont", true, true, 0, true, kLSystemFontFamily, true, true},
      {"", false, false, 900, true, kLSystemFontFamily, false, false},  // weight not applied
      {"Helvetica", false, false, 0, false, "Helvetica", false, false},
      {"times new roman", false, true, 0, false, "times new roman", false, true},
      {"Nimbus Sans", false, false, 700, false, "Nimbus Sans", true, false},
      {"Arial", false, false, 300, false, "Arial", false, false},
      {"Arial", true, false, 300, false, "Arial", true, false},
      // A font name rather than a family finds the font's family and style.
      {"LiberationSans-Bold", false, false, 0, false, "Liberation Sans", true, false},
      {"Nimbus Roman Italic", false, false, 0, false, "Nimbus Roman", false, true},
      {"No Such Typeface", false, true, 0, true, kLSystemFontFamily, false, true},
  };
  for (const Case& c : cases) {
    LGuiFont font;
    EXPECT_TRUE(font.CreateFont(c.face, c.bold, c.italic, c.weight, 12)) << (c.face ? c.face : "null");
    EXPECT_EQ(font.m_systemFont, c.system) << (c.face ? c.face : "null");
    EXPECT_EQ(font.GetFamily(), c.family) << (c.face ? c.face : "null");
    EXPECT_EQ(font.IsBold(), c.isBold) << (c.face ? c.face : "null");
    EXPECT_EQ(font.IsItalic(), c.isItalic) << (c.face ? c.face : "null");
    EXPECT_FLOAT_EQ(font.GetPointSize(), 12);
  }
}

// The aliases give fonts with the metrics of the names documents ask for: Helvetica and Arial set
// a text to the same width, as do Times and Times New Roman, and Courier is fixed-pitch.
TEST(LGuiFont, AliasesCarryTheMetricsOfTheirNames) {
  auto width = [](const char* face, const char* text) {
    LGuiFont font;
    font.CreateFont(face, false, false, 0, 100);
    return LMeasureTextWidth(font, text);
  };
  const char* sample = "Invoice 10042: 3 x Widget at 1,234.56";
  EXPECT_NEAR(width("Helvetica", sample), width("Arial", sample), 0.01 * width("Arial", sample));
  EXPECT_NEAR(width("Times", sample), width("Times New Roman", sample), 0.01 * width("Times", sample));
  EXPECT_FLOAT_EQ(width("Courier", "iiii"), width("Courier", "WWWW"));
  EXPECT_FLOAT_EQ(width("Helvetica", sample), width("Nimbus Sans", sample));
  EXPECT_FLOAT_EQ(width("Arial", sample), width("Liberation Sans", sample));
  EXPECT_GT(width("Helvetica", sample), width("Times", sample));
}

TEST(LGuiFont, SizesThatCannotBeDrawnFallBackToTheSystemSize) {
  for (float size : {0.0f, -3.0f, NAN, INFINITY, 1e9f}) {
    LGuiFont font;
    EXPECT_FALSE(font.CreateFont("Helvetica", false, false, 0, size)) << size;
    EXPECT_FLOAT_EQ(font.GetPointSize(), kLSystemFontSize) << size;
  }
  LGuiFont font;
  EXPECT_FALSE(font.Create(0, false, false, false, "Arial", false));
  EXPECT_TRUE(font.Create(17, false, true, false, "Arial", true));
  EXPECT_NEAR(font.GetPointSize(), 17 / LGetSystemFontScale(), 0.001);
  EXPECT_TRUE(font.m_underline);
  EXPECT_TRUE(font.m_strikeOut);
}

TEST(LGuiFont, CopiesAreIndependentAndBoldComesAndGoes) {
  LGuiFont original;
  original.CreateFont("Times", false, true, 0, 10);
  original.m_underline = true;
  LGuiFont copy(original);
  original.SetBold(true);
  EXPECT_TRUE(original.IsBold());
  EXPECT_FALSE(copy.IsBold());
  EXPECT_TRUE(copy.IsItalic());
  EXPECT_TRUE(copy.m_underline);
  EXPECT_FALSE(copy.m_systemFont);
  original.SetBold(false);
  EXPECT_FALSE(original.IsBold());

  LGuiFont empty;
  copy.Assign(empty);
  EXPECT_FALSE(copy.HasFont());
  EXPECT_TRUE(copy.m_systemFont);
  LGuiFont fromEmpty(empty);
  EXPECT_FALSE(fromEmpty.HasFont());
}

TEST(LGuiFont, SystemFontMeasures) {
  float scale = LGetSystemFontScale();
  EXPECT_GT(scale, 1.0f);
  EXPECT_LT(scale, 1.6f);
  EXPECT_EQ(LGetSystemFontScale(), scale);
  double width = 0, height = 0;
  LGetSystemFontCharSize(&width, &height);
  EXPECT_GT(width, 4.0);
  EXPECT_LT(width, 10.0);
  EXPECT_FLOAT_EQ(static_cast<float>(height / kLSystemFontSize), scale);
  EXPECT_EQ(LGetBackingScaleFactor(nullptr), 1.0);
}

namespace {

struct LFakeMetrics : LViewMetrics {
  double scale = 2.0;
  bool choose = true;
  double GetBackingScaleFactor(void*) override { return scale; }
  bool GetViewBoundsSize(void*, double* w, double* h) override {
    *w = 100;
    *h = 50;
    return true;
  }
  bool RunColorPanel(void*, const double initial[3], double chosen[3]) override {
    seen[0] = initial[0];
    chosen[0] = 1.0;
    chosen[1] = 0.5;
    chosen[2] = 0.0;
    return choose;
  }
  bool GetViewFont(void* view, LViewFontInfo* out) override {
    if (!view) return false;
    out->family = "Times";
    out->pointSize = 13;
    out->italic = true;
    out->underline = true;
    return true;
  }
  double seen[3] = {};
};

}  // namespace

TEST(LGuiFont, ViewMetricsGiveScaleFactorsAndChosenColours) {
  LFakeMetrics metrics;
  LSetViewMetrics(&metrics);
  EXPECT_EQ(LGetBackingScaleFactor(nullptr), 2.0);
  metrics.scale = 0.5;  // never below 1
  EXPECT_EQ(LGetBackingScaleFactor(nullptr), 1.0);

  LRGBColor color{0x80FF, 0, 0};
  EXPECT_TRUE(LChooseColorForView(&color, nullptr));
  EXPECT_DOUBLE_EQ(metrics.seen[0], 128 / 255.0);  // the high byte only
  EXPECT_EQ(color.red, 65535);
  EXPECT_EQ(color.green, 32767);
  EXPECT_EQ(color.blue, 0);
  metrics.choose = false;
  LRGBColor kept{1, 2, 3};
  EXPECT_TRUE(LChooseColorForView(&kept, nullptr));
  EXPECT_EQ(kept.red, 1);

  // A 13-point view font on a 2x screen: whole pixels at the font scale, doubled, back in points.
  metrics.scale = 2.0;
  int view = 0;
  LGuiFont copied;
  LGuiFont::CopyViewFont(&view, &copied);
  float fontScale = LGetSystemFontScale();
  float expected = static_cast<float>(static_cast<int>(2.0 * static_cast<int>(fontScale * 13 + 0.5f))) / fontScale;
  EXPECT_NEAR(copied.GetPointSize(), expected, 0.001);  // sizes are kept in 1/1024 points
  EXPECT_EQ(copied.GetFamily(), "Times");
  EXPECT_TRUE(copied.IsItalic());
  EXPECT_TRUE(copied.m_underline);
  LGuiFont bigger;
  bigger.SetFromViewWithDelta(&view, 4, true, false);
  EXPECT_NEAR(bigger.GetPointSize(), expected + 4 / fontScale, 0.002);
  EXPECT_EQ(bigger.GetFamily(), "Times");
  EXPECT_TRUE(bigger.IsBold());
  EXPECT_FALSE(bigger.IsItalic());
  EXPECT_FALSE(bigger.m_underline);
  LGuiFont noView;
  noView.SetFromViewWithDelta(nullptr, 0, false, true);
  EXPECT_TRUE(noView.m_systemFont);
  EXPECT_FLOAT_EQ(noView.GetPointSize(), kLSystemFontSize);
  LSetViewMetrics(nullptr);
}

// With no font files at all, text still measures and draws without crashing, and the
// configuration comes back whole afterwards.
TEST(LGuiFont, MissingFontsAreAFallbackNotACrash) {
  std::string empty = LTestHome() + "/no-fonts";
  mkdir(empty.c_str(), 0700);
  EXPECT_FALSE(LSetFontFolders({empty}));
  EXPECT_FALSE(LFontsAvailable());
  LGuiFont font;
  font.CreateFont("Helvetica", false, false, 0, 12);
  float width = -1, height = -1;
  LMeasureText(font, "Total", 0, 0, 0, 0, LDrawTextFormat(), &width, &height);
  EXPECT_GE(width, 0);
  EXPECT_GE(height, 0);

  EXPECT_TRUE(LSetFontFolders({}));
  EXPECT_TRUE(LFontsAvailable());
  EXPECT_GT(LMeasureTextWidth(font, "Total"), 20);
}
