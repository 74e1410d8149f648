// The info bar: showing and hiding, the layout of message, buttons and close box, painting, then
// the pointer.
#include "ui/controls/info_bar.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/string.h"
#include "graphics/paint_context.h"
#include "graphics/text.h"
#include "platform/views/window_manager.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"
#include "ui/window/window.h"

namespace {
// Places, paints and runs a message strip with up to three buttons and a close box. Show fills in
// the texts and commands, and Layout turns them into rectangles that OnPaint draws and HitTest
// searches, so both work from the same figures. A press remembers its item in m_pressed, and a
// release on the same item hides the strip and then sends that item's command. When the strip
// appears or goes, Fit has the owner's manager lay out the controls again.
constexpr double kInfoBarSystemFontSize = 13;


// The painter's colours: 0 lines and enabled outlines, 1 disabled outlines, 3 captions, 4
// disabled captions.
const LGuiColorAlpha kColors[5] = {LMakeColorAlpha(155, 138, 50), LMakeColorAlpha(185, 173, 111),
                                   LMakeColorAlpha(209, 196, 123), LMakeColorAlpha(0, 0, 0),
                                   LMakeColorAlpha(185, 173, 111)};
}  // namespace

bool LInfoBar::Create() {
  // The control is created inside the owner's view, so this fails until that view exists.
  if (!m_owner || !m_owner->m_view) return false;
  if (!LCreatePaintControl(m_owner, kLInfoBarId, this, {0, 0, 0, 0})) return false;
  LShowControl(m_owner, kLInfoBarId, false);
  return true;
}

// With a character height of 16 pixels this gives 38. Layout uses the same formula for the height
// it centres things in, so the two must change together.
int LInfoBar::BarHeight() const { return m_owner ? LRoundHalfUp(2.375 * m_owner->m_charHeightPixels) : 0; }

void LInfoBar::Show(const char* message, const char* caption1, int command1, const char* caption2, int command2,
                    const char* caption3, int command3, int closeCommand) {
  const char* captions[kButtons] = {caption1, caption2, caption3};
  const int commands[kButtons] = {command1, command2, command3};
  for (int i = 0; i < kButtons; ++i) {
    // A fresh Button also turns enabled back on and empties the box, so EnableButton has to be
    // called after Show, not before.
    m_buttons[i] = Button{};
    if (captions[i]) m_buttons[i].caption = LShortString(captions[i]);
    m_buttons[i].command = commands[i];
  }
  m_closeCommand = closeCommand == -1 ? 0 : closeCommand;
  m_message = LShortString(message);
  m_hovered = m_pressed = -1;
  if (m_paintView) m_paintView->SetToolTip(m_message.c_str());
  Redraw();
  // A bar already shown only gets its new contents and a repaint: its height does not depend on
  // the message. m_shown is set before Fit so that IsShown gives the new state during the
  // relayout.
  if (!m_shown && m_owner) {
    m_shown = true;
    LEnableControl(m_owner, kLInfoBarId, true);
    LShowControl(m_owner, kLInfoBarId, true);
    Fit();
  }
}

void LInfoBar::Hide() {
  if (!m_shown) return;
  m_shown = false;
  if (m_owner) {
    LEnableControl(m_owner, kLInfoBarId, false);
    LShowControl(m_owner, kLInfoBarId, false);
  }
  Fit();
}

void LInfoBar::EnableButton(int index, bool enabled) {
  if (index < 0 || index >= kButtons) return;
  m_buttons[index].enabled = enabled;
  Redraw();
}

void LInfoBar::Fit() {
  if (m_owner && m_owner->m_manager) m_owner->m_manager->RelayoutControls();
}

void LInfoBar::Redraw() {
  if (m_paintView && m_owner) m_paintView->SetNeedsDisplay();
}

void LInfoBar::Layout() {
  if (!m_owner) return;
  if (!m_font.HasFont())
    m_font.CreateFont("", false, false, 0,
                      static_cast<float>(kInfoBarSystemFontSize * m_owner->GetBackingScaleFactor()));
  double cw = m_owner->m_charWidthPixels, ch = m_owner->m_charHeightPixels;
  int width = m_pixelWidth;
  int height = LRoundHalfUp(2.375 * ch);
  int c2 = LRoundHalfUp(2 * cw);
  // The close box: an X of 8 units, its right edge 2 character widths from the bar's end.
  double unit = static_cast<int>(1.5 * cw) / 6.0;
  // For a character width of 8 the unit is 12 / 6 = 2 and the X is 16 pixels wide. In a bar 600
  // wide it starts at 600 - 16 - 16 = 568, and the clickable box runs from 552 to the end over the
  // full height.
  m_closeSize = static_cast<int>(8 * unit);
  m_closeX = width - c2 - m_closeSize;
  m_closeY = (height - m_closeSize) / 2;
  m_closeBox = {m_closeX - c2, 0, width, height};

  int buttonsTotal = 0, count = 0;
  int widths[kButtons] = {};
  for (int i = 0; i < kButtons; ++i) {
    // A button without a caption gets no width but keeps its index, so the others still match
    // their commands.
    if (m_buttons[i].caption.empty()) continue;
    int caption = static_cast<int>(std::ceil(LMeasureTextWidth(m_font, m_buttons[i].caption.c_str())));
    widths[i] = std::max(LRoundHalfUp(15 * cw), caption + 2 * c2);
    buttonsTotal += widths[i] + LRoundHalfUp(1.25 * cw);
    ++count;
  }
  if (count) buttonsTotal += c2;

  // With that character width and two buttons at the least width of 120, buttonsTotal is 2 * (120
  // + 10) + 16 = 276, which leaves 552 - 276 - 16 = 260 pixels for the message. The floor of 1
  // keeps the wrap width positive in a narrow bar.
  int available = std::max(1, m_closeBox.left - buttonsTotal - c2);
  int messageWidth = static_cast<int>(std::ceil(LMeasureTextWidth(m_font, m_message.c_str())));
  int messageHeight = LRoundHalfUp(ch);
  m_messageWraps = messageWidth > available;
  if (m_messageWraps) {
    LDrawTextFormat format;
    format.wrap = 1;
    float w = 0, h = 0;
    LMeasureText(m_font, m_message.c_str(), 0, 0, static_cast<float>(available), 1e6f, format, &w, &h);
    messageWidth = available;
    messageHeight = std::min(height, static_cast<int>(std::ceil(h)));
  }
  // The message and the buttons are centred as one group left of the close box.
  int group = messageWidth + buttonsTotal;
  // A message 200 wide makes a group of 476 and starts at (552 - 476) / 2 = 38; the two buttons
  // then take 264 to 384 and 394 to 514.
  int x = std::max(0, (m_closeBox.left - group) / 2);
  m_messageBox = {x, (height - messageHeight) / 2, x + messageWidth, (height - messageHeight) / 2 + messageHeight};
  x += messageWidth + c2;
  int buttonHeight = LRoundHalfUp(1.23 * ch);
  for (int i = 0; i < kButtons; ++i) {
    m_buttons[i].box = Box{};
    if (m_buttons[i].caption.empty()) continue;
    x += LRoundHalfUp(1.25 * cw);
    int top = (height - buttonHeight) / 2;
    m_buttons[i].box = {x, top, x + widths[i], top + buttonHeight};
    x += widths[i];
  }
}

// A disabled button is reported too; OnLButtonDown is what turns it away.
int LInfoBar::HitTest(int x, int y) const {
  for (int i = 0; i < kButtons; ++i)
    if (!m_buttons[i].caption.empty() && m_buttons[i].box.Contains(x, y)) return i;
  return m_closeBox.Contains(x, y) ? kCloseBox : -1;
}

void LInfoBar::OnPaint(LPaintContext& context) {
  if (!m_owner) return;
  Layout();
  int w = m_pixelWidth, h = m_pixelHeight;
  context.FillRect(LGuiSolidBrush(LMakeColorAlpha(255, 245, 131)), 0, 0, w, h);
  context.FillRect(LGuiSolidBrush(LMakeColorAlpha(145, 145, 145)), 0, 0, w, 1);

  // The close box, pressed in by a pixel while it is hovered and pressed.
  int shift = m_hovered == kCloseBox && m_pressed == kCloseBox ? 1 : 0;
  context.SetStrokeColor(kColors[0]);
  context.SetLineWidth(std::max(1.0, m_owner->GetBackingScaleFactor()));
  // One less than the size, so that both strokes end on the last pixel of the square.
  int x0 = m_closeX + shift, y0 = m_closeY + shift, side = m_closeSize - 1;
  context.DrawLine(x0, y0, x0 + side, y0 + side);
  context.DrawLine(x0 + side, y0, x0, y0 + side);

  context.m_font = m_font;
  context.m_textColor = kColors[3];
  if (!m_message.empty())
    context.DrawText(m_message.c_str(), m_messageBox.left, m_messageBox.top,
                     std::max(1, m_messageBox.right - m_messageBox.left),
                     std::max(1, m_messageBox.bottom - m_messageBox.top), 0, 0, m_messageWraps ? 1 : 0,
                     m_messageWraps ? 0 : 3);
  for (int i = 0; i < kButtons; ++i) {
    const Button& b = m_buttons[i];
    if (b.caption.empty()) continue;
    int d = m_hovered == i && m_pressed == i ? 1 : 0;
    int bx = b.box.left + d, by = b.box.top + d, bw = b.box.right - b.box.left, bh = b.box.bottom - b.box.top;
    context.FillRect(LGuiSolidBrush(LMakeColorAlpha(245, 245, 245)), bx, by, bw, bh);
    LGuiColorAlpha line = b.enabled ? kColors[0] : kColors[1];
    LGuiSolidBrush pen(line);
    context.FillRect(pen, bx, by, bw, 1);
    context.FillRect(pen, bx, by + bh - 1, bw, 1);
    context.FillRect(pen, bx, by, 1, bh);
    context.FillRect(pen, bx + bw - 1, by, 1, bh);
    context.m_textColor = b.enabled ? kColors[3] : kColors[4];
    context.DrawText(b.caption.c_str(), bx, by, bw, bh, 1, 1, 0, 3);
  }
}

void LInfoBar::OnLButtonDown(int x, int y) {
  // Show may have changed the texts since the last paint, so the rectangles are computed afresh
  // before the hit test.
  Layout();
  int item = HitTest(x, y);
  if (item >= 0 && item < kButtons && !m_buttons[item].enabled) item = -1;
  m_hovered = m_pressed = item;
  Redraw();
}

void LInfoBar::OnMouseMove(int x, int y) {
  int item = HitTest(x, y);
  if (item == m_hovered) return;
  m_hovered = item;
  Redraw();
}

void LInfoBar::OnMouseLeave() {
  if (m_hovered == -1) return;
  // m_pressed stays, so coming back with the button still down shows the item pressed again.
  m_hovered = -1;
  Redraw();
}

void LInfoBar::OnLButtonUp(int x, int y) {
  int item = HitTest(x, y);
  int pressed = m_pressed;
  m_pressed = -1;
  m_hovered = -1;
  if (pressed < 0 || item != pressed) {
    Redraw();
    return;
  }
  // Command and owner are taken before Hide, and the command goes out last: a handler that calls
  // Show then keeps its new message on screen. Commands of 0 or below send nothing.
  int command = pressed == kCloseBox ? m_closeCommand : m_buttons[pressed].command;
  LWindow* owner = m_owner;
  Hide();
  if (command > 0 && owner) owner->SendCommandNow(command, 0);
}
