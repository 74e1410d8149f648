#pragma once
// Fonts and colours of controls, and measuring in a control's own font: making a window font
// (system or from a view), setting it on a control, the colours of static texts, and the widths,
// heights and metrics of texts in the font a control shows.
//
// Sizes are window pixels (points times the window's backing scale); a font holds points. A
// control without a font of its own measures in the label font at the system size.
//
// Main thread only.

#include <cstdint>

#include "graphics/color.h"

class LWindow;
class LCocoaView;
class LGuiFont;

// The styles of a system font, or-ed together.
enum LGuiFontStyle : uint32_t {
  kLGuiFontPlain = 0,
  kLGuiFontBold = 1u << 0,
  kLGuiFontUnderline = 1u << 1,
};

// The system font at (system size x the view's backing scale + deltaPixels) / the main screen's
// scale points, bold as asked, underline stored. A null view counts as scale 1.
void LGuiFontSetSystemFont(LGuiFont* font, LCocoaView* view, int deltaPixels, LGuiFontStyle style);

// A font from the view's own (the label font at the system size when it has none): each mode 0
// keeps the view's trait, 2 turns it on, any other value off; the size is the view's times
// sizeFactor; face replaces the family unless it is null or empty.
void LGuiFontInitFromView(LGuiFont* font, LCocoaView* view, const char* face, int boldMode, int italicMode,
                          int underlineMode, double sizeFactor, int strikeOutMode);

// Shows the control (or the document of a scroll view) in the font, with its underline and
// strike-out. Nothing for a font without a face or a view that shows no text.
void LSetViewFont(LWindow* window, LCocoaView* view, const LGuiFont& font);
void LSetControlFont(LWindow* window, int id, const LGuiFont& font);

// The ascender and descender of the control's font in pixels, rounded up; both 0 for a missing
// control or one that shows no text.
void LGetControlFontMetrics(LWindow* window, int id, int* ascender, int* descender);

// Pixel width of the text in the control's font, rounded up: an ID below 1 measures in the label
// font; 0 for a missing control or one that shows no text.
int LMeasureControlText(LWindow* window, int id, const char* text);
// The text of a static text, hyperlink or button measured as LMeasureControlText does.
int LGetControlTextWidth(LWindow* window, int id);
// The whole text of a static text or hyperlink wrapped at the pixel width in its font, with n
// lines of point size p: ceil(scale x (n x p + (n + 1) x floor(p / 3))). An ID below 1 measures
// nothing; 0 for a missing control or another kind.
int LGetStaticTextHeight(LWindow* window, int id, int widthPixels);

// The text colour of a static text (the high byte of each component).
void LStaticTextSetColor(LWindow* window, int id, const LRGBColor& color);
// The background of a static text: drawn in the colour (alpha 1) when the alpha is above 0,
// not drawn otherwise.
void LStaticTextSetBackground(LWindow* window, int id, const LGuiColorAlpha& color);
