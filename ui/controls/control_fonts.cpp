// Window fonts first (made from the system font or a view's), then setting them on controls, the
// static-text colours, and measuring in a control's font.
#include "ui/controls/control_fonts.h"

#include <cmath>
#include <string>

#include "foundation/text/string.h"
#include "graphics/font.h"
#include "platform/backend/backend.h"
#include "platform/backend/window_peer.h"
#include "platform/views/controls.h"
#include "platform/views/date_picker.h"
#include "platform/views/scroll_view.h"
#include "platform/views/window.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {

constexpr double kSystemFontPoints = 13;

// The backing scale of the view's window; 1 without a view or window, and never below 1.
double ScaleOfView(LCocoaView* view) {
  LCocoaWindow* w = view ? view->Window() : nullptr;
  double s = w ? w->BackingScaleFactor() : 1.0;
  return s < 1.0 ? 1.0 : s;
}

double MainScreenScale() {
  LBackend* b = LGetBackend();
  double s = b && b->ScreenCount() > 0 ? b->Screen(0).scale : 1.0;
  return s < 1.0 ? 1.0 : s;
}

double WindowScale(LWindow* window) { return window ? window->GetBackingScaleFactor() : 1.0; }

// Null without a backend. WidthInFont then returns 0, while HeightInFont counts one line.
LTextMetrics* Metrics() {
  LBackend* b = LGetBackend();
  return b ? b->TextMetrics() : nullptr;
}

// The control that shows the view's text: the view itself, or the document of a scroll view;
// null for views without a text (images, bars, separators, owner-drawn views).
LCocoaControl* TextControlOf(LCocoaView* view) {
  // A scroll view is replaced by its document first, so the tests below see the view that has the
  // text.
  if (view && view->IsScrollView()) view = static_cast<LCustomCocoaScrollView*>(view)->DocumentView();
  // A date picker shows its value in its field's font.
  if (auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view)) return picker->Field();
  LCocoaControl* c = view ? view->AsControl() : nullptr;
  if (!c) return nullptr;
  // This list decides which controls take a font and can be measured. For a kind left out,
  // LSetViewFont does nothing and the measuring functions return 0.
  switch (c->Kind()) {
    case kLControlPushButton:
    case kLControlCheckBox:
    case kLControlRadioButton:
    case kLControlStaticText:
    case kLControlTextInput:
    case kLControlPasswordInput:
    case kLControlGroupBox:
    case kLControlTextView:
    case kLControlHyperlink: return c;
    default: return nullptr;
  }
}

LCocoaControl* TextControl(LWindow* window, int id) {
  return window ? TextControlOf(LFindControl(window->m_view, id)) : nullptr;
}

double ControlFontsPointsOf(const LViewFontInfo& font) { return font.pointSize > 0 ? font.pointSize : kSystemFontPoints; }

// The font of a control, or the label font at the system size without one.
LControlFontStyle StyleOf(const LCocoaControl* control) {
  return control ? control->FontStyle() : LControlFontStyle();
}

// Measures in points and returns pixels, rounded up so the text fits: 40.3 points at scale 2 is
// 80.6, so 81. A null text counts as empty, and a null control means the default label font.
int WidthInFont(LWindow* window, const LCocoaControl* control, const char* text) {
  double w = 0, h = 0;
  if (LTextMetrics* m = Metrics()) m->MeasureText(StyleOf(control), text ? text : "", &w, &h);
  return static_cast<int>(std::ceil(WindowScale(window) * w));
}

// The control must not be null, unlike in WidthInFont.
int HeightInFont(LWindow* window, const LCocoaControl* control, const char* text, int widthPixels) {
  if (!text || !*text) return 0;
  double s = WindowScale(window);
  LTextMetrics* m = Metrics();
  int lines = m ? m->CountTextLines(StyleOf(control), text, widthPixels / s) : 1;
  double pt = ControlFontsPointsOf(control->Font());
  // Each line takes the point size, with a gap of a third of it, rounded down, above, below and
  // between lines. Two lines at 13 points are 2 * 13 + 3 * 4 = 38 points, or 76 pixels at scale 2.
  return static_cast<int>(std::ceil(s * (lines * pt + (lines + 1) * std::floor(pt / 3))));
}

}  // namespace

// ---- Window fonts ----

void LGuiFontSetSystemFont(LGuiFont* font, LCocoaView* view, int deltaPixels, LGuiFontStyle style) {
  if (!font) return;
  const bool bold = (style & kLGuiFontBold) != 0, underline = (style & kLGuiFontUnderline) != 0;
  // The delta is in pixels but the result in points: with both scales at 2 and a delta of 2, (26 +
  // 2) / 2 = 14 points. The scales cancel out when the view's window and screen 0 have the same
  // one.
  double points = (kSystemFontPoints * ScaleOfView(view) + deltaPixels) / MainScreenScale();
  LGuiFont made;
  made.CreateFont(nullptr, bold, false, 0, static_cast<float>(points));
  // CreateFont takes no underline, so it is set on the new font before the caller's font is
  // replaced.
  made.m_underline = underline;
  font->Assign(made);
}

void LGuiFontInitFromView(LGuiFont* font, LCocoaView* view, const char* face, int boldMode, int italicMode,
                          int underlineMode, double sizeFactor, int strikeOutMode) {
  if (!font) return;
  LCocoaControl* c = TextControlOf(view);
  // Without a text control the defaults apply, and a size that is not positive becomes 13 points.
  LViewFontInfo base = c ? c->Font() : LViewFontInfo();
  // Mode 0 keeps the view's own trait, 2 turns it on and any other value turns it off.
  auto trait = [](int mode, bool present) { return mode == 0 ? present : mode == 2; };
  std::string family = face && *face ? face : base.family;
  LGuiFont made;
  // The factor applies to the view's point size: 13 points times 1.5 gives 19.5.
  made.CreateFont(family.c_str(), trait(boldMode, base.bold), trait(italicMode, base.italic), 0,
                  static_cast<float>(ControlFontsPointsOf(base) * sizeFactor));
  made.m_underline = trait(underlineMode, base.underline);
  made.m_strikeOut = trait(strikeOutMode, base.strikeOut);
  font->Assign(made);
}

// ---- Setting fonts and colours ----

// The font keeps its point size: a window font is made in points already, so dividing by the
// backing scale once more would halve every text at 2x.
void LSetViewFont(LWindow*, LCocoaView* view, const LGuiFont& font) {
  LCocoaControl* c = TextControlOf(view);
  // A font that was never made leaves the control's present font in place.
  if (!c || !font.HasFont()) return;
  LViewFontInfo info;
  info.family = font.m_systemFont ? "" : font.GetFamily();
  info.pointSize = font.GetPointSize();
  info.bold = font.IsBold();
  info.italic = font.IsItalic();
  info.underline = font.m_underline;
  info.strikeOut = font.m_strikeOut;
  c->SetFont(info);
  c->SetNeedsDisplay();
}

void LSetControlFont(LWindow* window, int id, const LGuiFont& font) {
  if (window) LSetViewFont(window, LFindControl(window->m_view, id), font);
}

namespace {
LCocoaTextStaticImpl* StaticTextOf(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  // The kind is checked before the cast, so other controls give null and the colour setters ignore
  // them.
  return c && c->Kind() == kLControlStaticText ? static_cast<LCocoaTextStaticImpl*>(c) : nullptr;
}
void ComponentsOf(const LRGBColor& color, double rgb[3]) {
  rgb[0] = LColorComponent(color.red);
  rgb[1] = LColorComponent(color.green);
  rgb[2] = LColorComponent(color.blue);
}
}  // namespace

void LStaticTextSetColor(LWindow* window, int id, const LRGBColor& color) {
  LCocoaTextStaticImpl* t = StaticTextOf(window, id);
  if (!t) return;
  double rgb[3];
  ComponentsOf(color, rgb);
  t->SetTextColor(rgb);
}

void LStaticTextSetBackground(LWindow* window, int id, const LGuiColorAlpha& color) {
  LCocoaTextStaticImpl* t = StaticTextOf(window, id);
  if (!t) return;
  double rgb[3];
  ComponentsOf(color.rgb, rgb);
  // Alpha works as a switch: 0 turns the background off, and any higher value turns it on with the
  // same colour, so partial opacity is not passed on.
  t->SetBackground(rgb, color.alpha > 0);
  if (!t->Text().empty()) t->SetText(t->Text().c_str());
}

// ---- Measuring ----

void LGetControlFontMetrics(LWindow* window, int id, int* ascender, int* descender) {
  // Zeroed before the lookups, so each early return leaves defined values. Either pointer may be
  // null when the caller needs just the other.
  if (ascender) *ascender = 0;
  if (descender) *descender = 0;
  LCocoaControl* c = TextControl(window, id);
  LTextMetrics* m = Metrics();
  if (!c || !m) return;
  double a = 0, d = 0;
  m->FontMetrics(StyleOf(c), &a, &d);
  double s = WindowScale(window);
  // Points to pixels, rounded up: 12.4 at scale 2 is 24.8, so 25.
  if (ascender) *ascender = static_cast<int>(std::ceil(a * s));
  if (descender) *descender = static_cast<int>(std::ceil(d * s));
}

int LMeasureControlText(LWindow* window, int id, const char* text) {
  // An ID below 1 names no control and measures in the default label font, which allows measuring
  // before a control exists. A real ID without a text control gives 0.
  if (id < 1) return WidthInFont(window, nullptr, text);
  LCocoaControl* c = TextControl(window, id);
  return c ? WidthInFont(window, c, text) : 0;
}

int LGetControlTextWidth(LWindow* window, int id) {
  std::string text = LStaticText(window, id);
  return LMeasureControlText(window, id, text.c_str());
}

int LGetStaticTextHeight(LWindow* window, int id, int widthPixels) {
  LCocoaControl* c = id < 1 ? nullptr : TextControl(window, id);
  // Limited to static texts and hyperlinks; LGetControlTextHeight takes every kind that
  // TextControlOf accepts. In both, an empty text has height 0.
  if (!c || (c->Kind() != kLControlStaticText && c->Kind() != kLControlHyperlink)) return 0;
  return HeightInFont(window, c, c->Text().c_str(), widthPixels);
}

int LGetControlTextHeight(LWindow* window, int id, int widthPixels) {
  LCocoaControl* c = TextControl(window, id);
  return c ? HeightInFont(window, c, c->Text().c_str(), widthPixels) : 0;
}
