#pragma once
// The layout rules behind measuring and drawing text, shared by the paint context, the text
// measuring entry points and the glyph outlines of vector shapes. Internal to the graphics layer.

#include <vector>

#include "graphics/text.h"

struct _PangoLayout;

struct LTextLine {
  int index = 0;        // line of the layout
  double x = 0;         // left edge relative to the rectangle, alignment applied
  double top = 0;       // relative to the first kept line's top
  double baseline = 0;  // relative to the first kept line's top
  double width = 0;
  double height = 0;
};

struct LTextLayout {
  _PangoLayout* layout = nullptr;  // the thread's layout, valid until the next layout call
  std::vector<LTextLine> lines;    // the lines that are drawn, top to bottom
  double width = 0;                // the size the kept lines use
  double height = 0;
  bool clip = false;               // lines are cut at the rectangle's right edge
};

// Whether text is laid out for a rectangle (its lines wrapped or cut to it) or without bounds.
enum class LTextBounds { kUnbounded, kBox };
// Whether the font's underline and strike-out flags are drawn.
enum class LTextDecorations { kOmit, kApply };

// Lays the text out in the thread's layout for a rectangle of boxWidth x boxHeight (kBox) or
// without bounds. Returns false for a null or empty text (nothing laid out).
bool LLayoutText(const LGuiFont& font, const char* text, LTextBounds bounds, double boxWidth, double boxHeight,
                 const LDrawTextFormat& format, LTextDecorations decorations, LTextLayout* out);
