// The command-link button: texts and measuring, painting, the pointer, and the view that owns it.
#include "ui/controls/command_link_button.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/string.h"
#include "graphics/paint_context.h"
#include "graphics/text.h"
#include "graphics/vector_shape.h"
#include "platform/views/associated_data.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {
// Marks a view as a command-link button's, with the button as value.
const char kLCommandLinkKey = 0;
constexpr double kCommandLinkButtonSystemFontSize = 13;

// The cast holds because LCreateCommandLinkButton puts this key on the views it makes. A missing
// window, an unknown ID or a control of another class gives null.
LCocoaCommandLinkButton* CommandLinkView(LWindow* window, int id) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  return v && LAssociatedData::GetDataForObject(v, &kLCommandLinkKey) ? static_cast<LCocoaCommandLinkButton*>(v)
                                                                       : nullptr;
}
}  // namespace

void LCommandLinkButton::SetTexts(LWindow* window, int id, const char* mainText, const char* note) {
  LCocoaCommandLinkButton* view = CommandLinkView(window, id);
  if (!view) return;
  m_main = LShortString(mainText).c_str();
  m_note = LShortString(note).c_str();
  m_owner = window;
  m_id = id;
  double s = window->GetBackingScaleFactor();
  // Font sizes are in pixels: at scale 2 the main text gets 13 * 1.25 * 2 = 32.5 and the note 13 *
  // 0.85 * 2 = 22.1. The scale is read here, so the fonts follow a new scale when SetTexts runs
  // again.
  m_mainFont.CreateFont("", false, false, 0, static_cast<float>(kCommandLinkButtonSystemFontSize * 1.25 * s));
  m_noteFont.CreateFont("", false, false, 0, static_cast<float>(kCommandLinkButtonSystemFontSize * 0.85 * s));
  // On creation SetCmdLinkBtn has already set this button as the paint control, so this step
  // serves a button that is not yet bound to the view.
  if (view->PaintControl() != this) view->SetPaintControl(this);
  Attach(window, view);
}

// Needs m_owner, which both callers check first. Nothing is cached: each call measures again with
// the window's current text units, so painting and sizing use the same numbers.
LCommandLinkButton::Metrics LCommandLinkButton::Measure() {
  Metrics k;
  double u = m_owner->m_charWidthPixels, v = m_owner->m_charHeightPixels;
  // The spacings scale with the window's character size. With u = 8 and v = 16: m = 2, p = 10, a =
  // 10 (from 9.6), i = 12, limit = 496 and g = 9 (from 9.44).
  k.m = LRoundHalfUp(0.25 * u);
  k.p = LRoundHalfUp(1.25 * u);
  k.a = LRoundHalfUp(1.2 * u);
  k.i = LRoundHalfUp(1.5 * u);
  k.limit = LRoundHalfUp(62 * u);
  k.g = LRoundHalfUp(0.59 * v);
  LDrawTextFormat one, wrap;
  wrap.wrap = 1;
  float w = 0, h = 0;
  LMeasureText(m_mainFont, m_main.c_str(), 0, 0, 0, 0, one, &w, &h);
  k.w1 = std::ceil(w);
  // The second pass takes the height at the width just found. The width is at least 1 because the
  // one-line calls pass 0, and an empty text must not look like one of those.
  LMeasureText(m_mainFont, m_main.c_str(), 0, 0, std::max(1.0f, k.w1), 1e6f, wrap, &w, &h);
  k.h1 = std::ceil(h);
  LMeasureText(m_noteFont, m_note.c_str(), 0, 0, 0, 0, one, &w, &h);
  k.wn = std::ceil(w);
  // The note's width includes its indent i and stops at the limit: with i = 12 and limit = 496, a
  // 300-pixel note gives 312 and a 700-pixel note gives 496, so it wraps.
  k.wrap = std::min<float>(k.i + k.wn, k.limit);
  LMeasureText(m_noteFont, m_note.c_str(), 0, 0, std::max(1.0f, k.wrap), 1e6f, wrap, &w, &h);
  // An empty note takes no height, whatever the measuring returned.
  k.hn = m_note.empty() ? 0 : std::ceil(h);
  return k;
}

void LCommandLinkButton::GetIdealSize(int* width, int* height) {
  *width = *height = 0;
  if (!m_owner) return;
  Metrics k = Measure();
  IdealSize(m_owner->m_charWidthPixels, m_owner->m_charHeightPixels, k.w1, k.h1, k.wn, k.hn, width, height);
}

// Repeats the roundings of Measure, so a factor changed in one must change in the other, or the
// painted content no longer fits the size. With u = 8, v = 16, a 200 x 20 main text and a note 300
// wide and 14 high, the width is 312 + 2 * (2 + 10 + 10) = 356 and the height 20 + 14 + 4 + 27 =
// 65.
void LCommandLinkButton::IdealSize(double u, double v, float w1, float h1, float wn, float hn, int* width,
                                   int* height) {
  int m = LRoundHalfUp(0.25 * u), p = LRoundHalfUp(1.25 * u), a = LRoundHalfUp(1.2 * u), i = LRoundHalfUp(1.5 * u),
      limit = LRoundHalfUp(62 * u), g = LRoundHalfUp(0.59 * v);
  float wrap = std::min<float>(i + wn, limit);
  *width = static_cast<int>(std::max(wrap, w1)) + 2 * (m + a + p);
  *height = static_cast<int>(h1 + hn) + 2 * m + 3 * g;
}

void LCommandLinkButton::OnPaint(LPaintContext& context) {
  if (!m_owner) return;
  Metrics k = Measure();
  int W = m_pixelWidth, H = m_pixelHeight;
  if (m_hover)
    context.FillRect(LGuiSolidBrush(m_pressed ? LMakeColorAlpha(200, 200, 200) : LMakeColorAlpha(225, 225, 225)), k.m,
                     k.m, W - 2 * k.m, H - 2 * k.m);
  // The border: one pixel, rounded by the margin.
  LVectorShape outer, inner;
  // The border is what stays visible of the outer shape once the inner one is filled over it. For
  // W = 100 the outer spans 0 to 99 and the inner 1 to 98, which leaves one pixel on each side;
  // the order of the two fills matters.
  LVectorPathBuilder(outer).AddRoundedRect(true, true, true, true, 0, 0, W - 1, H - 1, k.m);
  LVectorPathBuilder(inner).AddRoundedRect(true, true, true, true, 1, 1, W - 3, H - 3, std::max(0, k.m - 1));
  LGuiColorAlpha border = m_hover || m_pressed ? LMakeColorAlpha(120, 120, 120) : LMakeColorAlpha(210, 210, 210);
  context.FillShape(LGuiSolidBrush(border), outer);
  if (!m_hover)
    context.FillShape(LGuiSolidBrush(LMakeColorAlpha(236, 236, 236)), inner);
  else
    context.FillShape(LGuiSolidBrush(m_pressed ? LMakeColorAlpha(200, 200, 200) : LMakeColorAlpha(225, 225, 225)),
                      inner);

  int x0 = k.m + k.p, y1 = k.m + k.g;
  // Centres the bullet on the main text's height: with h1 = 20 and a = 10 it starts 5 pixels below
  // y1.
  context.FillEllipse(LGuiSolidBrush(LMakeColorAlpha(64, 64, 64)), x0, y1 + (static_cast<int>(k.h1) - k.a) / 2, k.a,
                      k.a);
  // Text starts after the margin, the padding, the bullet and the padding again: 2 + 10 + 10 + 10
  // = 32 with the numbers above. The ideal width then leaves m + a = 12 pixels to the right of the
  // main text.
  int tx = x0 + k.p + k.a;
  // The context belongs to the caller, so its font is put back at the end.
  LGuiFont saved = context.m_font;
  context.m_font = m_mainFont;
  context.m_textColor = LMakeColorAlpha(0, 0, 0);
  context.DrawText(m_main.c_str(), tx, y1, static_cast<int>(k.w1) + 1, static_cast<int>(k.h1) + 1, 0, 0, 0, 0);
  if (m_hover || m_pressed)
    context.FillRect(LGuiSolidBrush(LMakeColorAlpha(0, 0, 0)), tx, y1 + k.h1, k.w1,
                     std::max(1.0, m_owner->GetBackingScaleFactor()));
  context.m_font = m_noteFont;
  context.m_textColor = LMakeColorAlpha(70, 70, 70);
  if (!m_note.empty())
    context.DrawText(m_note.c_str(), tx + k.i, y1 + static_cast<int>(k.h1) + k.g, static_cast<int>(k.wrap) + 1,
                     static_cast<int>(k.hn) + 1, 0, 0, 1, 0);
  context.m_font = saved;
}

// Pointer events and painting can be asked for before SetTexts has bound a window and view; then
// there is nothing to redraw.
void LCommandLinkButton::Redraw() {
  if (m_owner && m_paintView) m_paintView->SetNeedsDisplay();
}

void LCommandLinkButton::OnMouseEnter() {
  m_hover = true;
  Redraw();
}

// Leaving also cancels a press: after press, drag out and release, OnLButtonUp finds m_pressed
// false and queues no command. Moving back in restores the hover but not the press.
void LCommandLinkButton::OnMouseLeave() {
  if (!m_hover && !m_pressed) return;
  m_hover = m_pressed = false;
  Redraw();
}

void LCommandLinkButton::OnLButtonDown(int, int) {
  m_pressed = true;
  Redraw();
}

void LCommandLinkButton::OnLButtonUp(int, int) {
  if (m_pressed && m_owner) m_owner->QueueCommand(m_id);
  m_pressed = false;
  Redraw();
}

void LCocoaCommandLinkButton::SetCmdLinkBtn(LCommandLinkButton* button) {
  // Setting the same button again must stop here, since the code below would delete it and then
  // keep the dead pointer.
  if (button == m_button) return;
  // The view lets go of the old button before it is deleted, so it never holds a pointer to freed
  // memory. The destructor keeps the same order.
  SetPaintControl(nullptr);
  delete m_button;
  m_button = button;
  SetPaintControl(button);
}

LCocoaCommandLinkButton::~LCocoaCommandLinkButton() {
  SetPaintControl(nullptr);
  delete m_button;
}

LCocoaCommandLinkButton* LCreateCommandLinkButton(LWindow* window, int id, const char* mainText, const char* note) {
  if (!window || !window->m_view) return nullptr;
  double s = window->GetBackingScaleFactor();
  LPixelRect placeholder{0, 0, static_cast<int>(500 * s), static_cast<int>(30 * s)};
  auto* view = new LCocoaCommandLinkButton(LPointsOfPixelRect(window, placeholder), id);
  // The order of the next steps matters. SetTexts finds the view by ID in the window's tree and
  // accepts it by its key, so the view must be added and marked first; the button must be set
  // before CmdLinkBtn() is used.
  LAddToContentView(window, view);
  LAssociatedData::SetDataForObject(1, view, &kLCommandLinkKey);
  view->SetCmdLinkBtn(new LCommandLinkButton);
  view->CmdLinkBtn()->SetTexts(window, id, mainText, note);
  return view;
}

void LGetCommandLinkButtonSize(LWindow* window, int id, int* width, int* height) {
  *width = *height = 0;
  LCocoaCommandLinkButton* button = CommandLinkView(window, id);
  if (button && button->CmdLinkBtn()) button->CmdLinkBtn()->GetIdealSize(width, height);
}
