#pragma once
// Text measuring without a window or paint context: the entry point for code that lays out
// controls and pages before anything is drawn. The paint context's DrawText, DrawFormattedText and
// MeasureText (graphics/paint_context.h) lay text out by the same rules, so a text measured here
// takes exactly that room when drawn on screen, in a preview bitmap or in a PDF.
//
// Thread rule: any thread may call these; each thread lays out with its own text objects.

#include "graphics/font.h"

// How a text is laid out in its rectangle. Only the first four fields are read.
struct LDrawTextFormat {
  int horizontal = 0;  // 0 left, 1 centre, 2 right; other values the natural alignment (left)
  int vertical = 0;    // 0 top, 1 centre, 2 bottom
  int wrap = 0;        // non-zero: lines wrap at word boundaries (inside a word when one is too long)
  int trimming = 0;    // 0 none, 1 cut at a character, 2 cut at a word, 3 ellipsis "..." at the end
  int reserved = 0;
  bool reservedFlag = true;
  float reservedValue = 0.0f;
};

// Size that the text uses when laid out in the rectangle (left, top, right, bottom) with the format
// in the font; a rectangle with right <= left or bottom <= top is unbounded (one line per
// paragraph). Writes 0 x 0 for a null or empty text. A font without a font object measures in the
// system font. Bytes that are not valid UTF-8 are read as the display layer reads them
// (LMakeNSStringFromUtf8), never rejected.
//
// The rules, shared with drawing: with wrap, lines break at word boundaries within the width and
// only the lines that fit the height are kept (always the first one); trimming 3 ends the last kept
// line with "..." where text was cut. Without wrap, trimming 0 wraps as well, trimming 1 and 2 keep
// one line per paragraph cut at the right edge, and trimming 3 ends each too-wide line with "...".
void LMeasureText(const LGuiFont& font, const char* text, float left, float top, float right,
                  float bottom, const LDrawTextFormat& format, float* width, float* height);

// One line's measure for a text with no bounds: the typographic width of the text in the font
// (for column widths and the like).
float LMeasureTextWidth(const LGuiFont& font, const char* text);
