// Text measuring and drawing: the size of laid-out text by wrap and trimming, alignment of drawn
// text (found from the ink in a bitmap), bad input, and measuring on another thread.

#include "graphics/text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/text/unicode.h"
#include "graphics/image.h"
#include "graphics/paint_device.h"

namespace {

// Wider than the 100-unit boxes below by far: wrapped there, it takes more than two lines.
const char kSentence[] = "The quick brown fox jumps over the lazy dog again and again";

LGuiFont Helvetica(float size = 12) {
  LGuiFont font;
  font.CreateFont("Helvetica", false, false, 0, size);
  return font;
}

// The rectangle of zeros has its right edge not beyond its left, which means no bounds, so the
// height is that of exactly one line.
float LineHeight(const LGuiFont& font) {
  float w = 0, h = 0;
  LMeasureText(font, "Ag", 0, 0, 0, 0, LDrawTextFormat(), &w, &h);
  return h;
}

struct Ink {
  int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; -1 when nothing was drawn
};

Ink FindInk(const LGuiCocoaImage& image) {
  Ink ink;
  std::vector<uint8_t> rgba = image.GetRGBA();
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      // Four bytes a pixel with alpha last: in a 300 wide image, pixel (2, 1) has its alpha at
      // (300 + 2) x 4 + 3 = 1211. Alpha below 96 of 255 counts as blank, so faint smoothed edges
      // do not widen the bounds.
      if (rgba[(static_cast<size_t>(y) * image.Width() + x) * 4 + 3] < 96) continue;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      // Rows are read from the top down, so the first hit is the top and the latest one the
      // bottom; only left and right need comparing.
      if (ink.top < 0) ink.top = y;
      ink.right = std::max(ink.right, x);
      ink.bottom = y;
    }
  }
  return ink;
}

// Draws the text in the rectangle of a 300 x 120 bitmap and returns where the ink went.
Ink DrawAndFindInk(const char* text, int x, int y, int width, int height, int horizontal, int vertical,
                   int wrap = 0, int trimming = 0) {
  LGuiCocoaImage image;
  {
    // The block destroys the device before the image is read, so FindInk looks at a finished
    // drawing.
    LImagePaintDevice device(&image, 300, 120);
    device.m_context.m_font = Helvetica();
    device.m_context.DrawText(text, x, y, width, height, horizontal, vertical, wrap, trimming);
  }
  return FindInk(image);
}

}  // namespace

TEST(TextMeasure, EmptyTextsMeasureNothing) {
  LGuiFont font = Helvetica();
  // Starting from -1 shows that a null text sets both results to 0 and does not just leave them
  // alone.
  float w = -1, h = -1;
  LMeasureText(font, nullptr, 0, 0, 100, 100, LDrawTextFormat(), &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  LMeasureText(font, "", 0, 0, 0, 0, LDrawTextFormat(), &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST(TextMeasure, UnboundedTextHasOneLinePerParagraph) {
  LGuiFont font = Helvetica();
  float line = LineHeight(font);
  EXPECT_GE(line, 12);
  EXPECT_LT(line, 16);
  float w = 0, h = 0;
  LMeasureText(font, "Total\nGrand total", 0, 0, 0, 0, LDrawTextFormat(), &w, &h);
  // The width is that of the widest paragraph, the height the sum of both.
  EXPECT_FLOAT_EQ(w, LMeasureTextWidth(font, "Grand total"));
  EXPECT_FLOAT_EQ(h, 2 * line);
  LMeasureText(font, kSentence, 50, 50, 10, 10, LDrawTextFormat(), &w, &h);  // right <= left
  EXPECT_FLOAT_EQ(w, LMeasureTextWidth(font, kSentence));
  EXPECT_FLOAT_EQ(h, line);
  // Twice the size should be about twice as wide; 1.9 leaves room for rounding in the glyph
  // widths.
  EXPECT_GT(LMeasureTextWidth(Helvetica(24), "Total"), 1.9f * LMeasureTextWidth(font, "Total"));
}

TEST(TextMeasure, WrapAndTrimmingDecideTheLinesThatAreKept) {
  LGuiFont font = Helvetica();
  float line = LineHeight(font);
  float full = LMeasureTextWidth(font, kSentence);
  struct Case {
    const char* what;
    // Only whole lines count: a box of 2.2 lines keeps 2 and one of 1.5 keeps 1, but a box of half
    // a line still keeps the first.
    float boxHeight;
    // Without wrap the trimming decides: 1, 2 and 3 hold the text to one line, while 0 lets it
    // wrap after all.
    int wrap, trimming;
    int lines;          // expected height in lines; 0: more than two
    bool cutAtWidth;    // the width is the box's
  } cases[] = {
      {"wrapped", 1000, 1, 0, 0, false},
      {"no wrap and no trimming wraps as well", 1000, 0, 0, 0, false},
      {"cut at a character", 1000, 0, 1, 1, true},
      {"cut at a word", 1000, 0, 2, 1, true},
      {"ellipsis", 1000, 0, 3, 1, false},
      {"wrapped into a box of one and a half lines", 1.5f * line, 1, 0, 1, false},
      {"wrapped with an ellipsis into one and a half lines", 1.5f * line, 1, 3, 1, false},
      {"wrapped into a box lower than a line keeps the first", 0.5f * line, 1, 2, 1, false},
      {"two lines", 2.2f * line, 1, 1, 2, false},
  };
  for (const Case& c : cases) {
    LDrawTextFormat format;
    format.wrap = c.wrap;
    format.trimming = c.trimming;
    float w = 0, h = 0;
    // Right and bottom are coordinates, not sizes: from 10 to 110 the box is 100 wide, and the
    // height is added to the top of 10.
    LMeasureText(font, kSentence, 10, 10, 110, 10 + c.boxHeight, format, &w, &h);
    if (c.lines == 0) {
      EXPECT_GT(h, 2.5f * line) << c.what;
    } else {
      EXPECT_FLOAT_EQ(h, c.lines * line) << c.what;
    }
    if (c.cutAtWidth) {
      EXPECT_FLOAT_EQ(w, 100) << c.what;
    } else {
      EXPECT_LE(w, 100) << c.what;
      EXPECT_GT(w, 50) << c.what;
    }
    // Holds in every case, as the box is narrower than the sentence on one line.
    EXPECT_LT(w, full) << c.what;
  }
  // A word longer than the line is broken inside.
  LDrawTextFormat wrap;
  wrap.wrap = 1;
  float w = 0, h = 0;
  LMeasureText(font, "Supercalifragilisticexpialidocious", 0, 0, 40, 1000, wrap, &w, &h);
  EXPECT_LE(w, 40);
  EXPECT_GE(h, 3 * line);
}

TEST(TextMeasure, InvalidUtf8IsReadAsTheDisplayLayerReadsIt) {
  LGuiFont font = Helvetica();
  // A lead byte followed by a space, two bytes that never occur in UTF-8, and a sequence cut off
  // by the end of the string. The space behind an escape also ends it, as a hex escape takes in
  // every hex digit that follows.
  const char* bad = "Caf\xe9 \xff\xfe total \xc3";
  float width = LMeasureTextWidth(font, bad);
  EXPECT_GT(width, 30);
  EXPECT_FLOAT_EQ(width, LMeasureTextWidth(font, LMakeNSStringFromUtf8(bad).c_str()));
  Ink ink = DrawAndFindInk(bad, 0, 0, 300, 40, 0, 0);
  // FindInk gives -1 for a blank image, so this says that something was drawn.
  EXPECT_GE(ink.left, 0);
}

TEST(TextDraw, AlignmentPlacesTheTextInItsRectangle) {
  LGuiFont font = Helvetica();
  float line = LineHeight(font);
  float width = LMeasureTextWidth(font, "Total");
  int boxHeight = static_cast<int>(2 * line);
  // The reference for the cases below: comparing ink with ink cancels the blank space between the
  // text's box and its first glyph.
  Ink topLeft = DrawAndFindInk("Total", 20, 10, 200, boxHeight, 0, 0);
  ASSERT_GE(topLeft.left, 20);
  struct Case {
    // For both, 0 is the near edge, 1 the middle and 2 the far edge, so the offsets are none, half
    // or all of the space left over.
    int horizontal, vertical;
    double dx, dy;
  } cases[] = {
      {1, 0, (200 - width) / 2, 0},
      {2, 0, 200 - width, 0},
      {0, 1, 0, (boxHeight - line) / 2},  // a quarter of the way down a box twice the line's height
      {0, 2, 0, boxHeight - line},        // half-way down
      {1, 2, (200 - width) / 2, boxHeight - line},
  };
  for (const Case& c : cases) {
    Ink ink = DrawAndFindInk("Total", 20, 10, 200, boxHeight, c.horizontal, c.vertical);
    // Ink is found in whole pixels while the offsets are fractions, hence a tolerance of one
    // pixel.
    EXPECT_NEAR(ink.left - topLeft.left, c.dx, 1.0) << c.horizontal << "/" << c.vertical;
    EXPECT_NEAR(ink.top - topLeft.top, c.dy, 1.0) << c.horizontal << "/" << c.vertical;
  }
}

TEST(TextDraw, NothingIsDrawnForEmptyTextsAndRectanglesAndCutTextStaysInside) {
  // Drawing differs from measuring here: a rectangle without width measures as unbounded, but
  // nothing is drawn in it.
  for (auto [text, width, height] : {std::tuple{"", 100, 20}, {"Total", 0, 20}, {"Total", 100, 0}, {"Total", -5, 20}}) {
    EXPECT_EQ(DrawAndFindInk(text, 0, 0, width, height, 0, 0).left, -1) << text << " " << width << " x " << height;
  }
  for (int trimming : {1, 2, 3}) {
    Ink ink = DrawAndFindInk(kSentence, 10, 10, 120, 40, 0, 0, 0, trimming);
    EXPECT_GE(ink.left, 10) << trimming;
    // The rectangle runs from 10 to 10 + 120 = 130. The next check makes sure the text was not cut
    // much too early.
    EXPECT_LE(ink.right, 130) << trimming;
    EXPECT_GT(ink.right, 100) << trimming;
  }
}

TEST(TextMeasure, AnotherThreadMeasuresAlike) {
  LGuiFont font = Helvetica();
  LDrawTextFormat wrap;
  wrap.wrap = 1;
  float w = 0, h = 0;
  LMeasureText(font, kSentence, 0, 0, 120, 500, wrap, &w, &h);
  float otherW = 0, otherH = 0;
  std::thread worker([&] {
    // The worker builds its own font, and layouts are kept per thread, so it cannot be handed the
    // one made above.
    LGuiFont own = Helvetica();
    LMeasureText(own, kSentence, 0, 0, 120, 500, wrap, &otherW, &otherH);
  });
  // The worker writes otherW and otherH by reference, so they may be read only after the join.
  worker.join();
  EXPECT_EQ(w, otherW);
  EXPECT_EQ(h, otherH);
}

// The thread keeps its last few layouts for texts laid out again: a kept layout must serve only a
// text laid out exactly alike, whatever was laid out in between.
TEST(TextMeasure, KeptLayoutsServeOnlyTheSameTextAndSettings) {
  LGuiFont plain = Helvetica();
  LGuiFont large = Helvetica(14);
  LGuiFont underlined = Helvetica();
  underlined.m_underline = true;
  LDrawTextFormat wrap;
  wrap.wrap = 1;
  LDrawTextFormat ellipsis;
  ellipsis.trimming = 3;
  // Many of the cases differ in one thing only, such as the size, the underline, the width or the
  // height of the box, so a kept layout matched without that property would be given to the wrong
  // case.
  struct Case {
    const LGuiFont* font;
    float right, bottom;
    const LDrawTextFormat* format;
  } cases[] = {
      {&plain, 0, 0, &ellipsis}, {&plain, 120, 500, &wrap}, {&plain, 200, 500, &wrap}, {&large, 120, 500, &wrap},
      {&underlined, 120, 500, &wrap}, {&plain, 120, 20, &ellipsis}, {&plain, 300, 20, &ellipsis},
      {&large, 0, 0, &wrap}, {&plain, 120, 40, &wrap}, {&large, 90, 500, &wrap},
  };
  auto measure = [&](const Case& c) {
    float w = 0, h = 0;
    LMeasureText(*c.font, kSentence, 0, 0, c.right, c.bottom, *c.format, &w, &h);
    return std::pair{w, h};
  };
  // Each alone: the other texts first take every kept layout.
  std::vector<std::pair<float, float>> alone;
  for (const Case& c : cases) {
    // Twelve different texts, "0" to "11", push out what earlier cases left; this works as long as
    // a thread keeps no more than twelve layouts.
    for (int i = 0; i < 12; ++i) (void)LMeasureTextWidth(plain, std::to_string(i).c_str());
    alone.push_back(measure(c));
  }
  // Then over and over in turn, forwards and backwards, so kept layouts are met for every case.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      // The middle round runs backwards (of ten cases, i = 0 takes case 9), so a case follows a
      // different neighbour than in the other rounds.
      size_t k = round == 1 ? std::size(cases) - 1 - i : i;
      // Compared exactly, without tolerance: the same input must give the same floats, kept layout
      // or not.
      EXPECT_EQ(alone[k], measure(cases[k])) << "case " << k << " round " << round;
    }
  }
  // A text measured wrapped and then drawn draws as it draws alone.
  auto draw = [](bool measuredFirst) {
    LGuiCocoaImage image;
    {
      LImagePaintDevice device(&image, 300, 120);
      device.m_context.m_font = Helvetica();
      if (measuredFirst) {
        float w = 0, h = 0;
        LDrawTextFormat format;
        format.wrap = 1;
        // The same text, width and wrap as the drawing below but another height and position;
        // "Total" is then laid out in between.
        device.m_context.MeasureText(&w, &h, kSentence, 0, 0, 120, 500, format);
        device.m_context.MeasureText(&w, &h, "Total", 0, 0, 120, 500, format);
      }
      device.m_context.DrawText(kSentence, 10, 10, 120, 100, 0, 0, 1, 0);
    }
    return image.GetRGBA();
  };
  // Compares the whole bitmaps byte by byte, so a shift or a changed line break would show.
  EXPECT_EQ(draw(false), draw(true));
}
