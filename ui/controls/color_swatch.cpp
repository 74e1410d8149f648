// The colour swatch: the pointer (cursor, capture, click), painting, and the picker of the button.

#include "ui/controls/color_swatch.h"

#include "graphics/font.h"
#include "graphics/paint_context.h"
#include "platform/views/color_chooser.h"
#include "platform/views/controls.h"
#include "platform/views/cursor.h"
#include "platform/views/view.h"
#include "ui/controls/controls.h"
#include "ui/window/link_mouse_handler.h"

namespace {

// The system's light grey and its control background as RGB.
constexpr uint8_t kLightGrey = 192;
constexpr uint8_t kControlBackground = kLWindowBackgroundGrey;

}  // namespace

LColorSwatch::LColorSwatch() : m_color(LMakeRGBColor(0, 0, 0)), m_border(LMakeRGBColor(kLightGrey, kLightGrey, kLightGrey)) {}

// The shared capture knows its holder by address, so a swatch destroyed while pressed must let go
// here, or the capture would still point at a dead object.
LColorSwatch::~LColorSwatch() {
  if (HoldsCapture()) LCocoaMouseCaptureImpl::SharedMouseCapture().ReleaseCapture();
}

LCocoaView* LColorSwatch::View() const { return reinterpret_cast<LCocoaView*>(m_paintView); }

bool LColorSwatch::HoldsCapture() const { return LCocoaMouseCaptureImpl::SharedMouseCapture().GetCapture() == this; }

void LColorSwatch::SetColor(const LRGBColor& color) {
  m_color = color;
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

void LColorSwatch::OnMouseLeave() {
  if (LIsCursorHidden()) LUnhideCursor();
  LSetArrowCursor();
}

void LColorSwatch::OnMouseMove(int x, int y) {
  if (LIsCursorHidden()) LUnhideCursor();
  LSetResourceCursor(kLPointingHandCursorId, -1, -1);
}

// Taking the capture marks the press as this swatch's own; OnLButtonUp ignores a release when the
// swatch does not hold it.
void LColorSwatch::OnLButtonDown(int x, int y) {
  if (!HoldsCapture()) LCocoaMouseCaptureImpl::SharedMouseCapture().SetCapture(this, View());
}

void LColorSwatch::OnLButtonUp(int x, int y) {
  if (!HoldsCapture()) return;
  // The capture goes before the callback runs, because the callback may open the colour panel,
  // which must not start with the mouse still captured.
  LCocoaMouseCaptureImpl::SharedMouseCapture().ReleaseCapture();
  // Both edges are inclusive pixel indexes: in a swatch 20 pixels wide, x = 19 is a click and x =
  // 20 is not. A swatch of zero width or height takes no click.
  if (x >= 0 && x <= m_pixelWidth - 1 && y >= 0 && y <= m_pixelHeight - 1 && m_click)
    m_click(m_clickOwner, View(), x, y);
}

void LColorSwatch::OnPaint(LPaintContext& context) {
  // Without a view, the control's own flag decides alone.
  const bool enabled = m_enabled && (!m_paintView || m_paintView->IsEnabled());
  // Disabling changes just the painted fill; m_color is kept and shows again once the swatch is
  // enabled.
  const LRGBColor fill = enabled ? m_color : LMakeRGBColor(kControlBackground, kControlBackground, kControlBackground);
  context.FillRect(LGuiSolidBrush(LGuiColorAlpha{fill, 255}), 0, 0, m_pixelWidth, m_pixelHeight);
  const LGuiSolidBrush border(LGuiColorAlpha{m_border, 255});
  context.FillRect(border, 0, 0, m_pixelWidth, 1);
  context.FillRect(border, 0, m_pixelHeight - 1, m_pixelWidth, 1);
  context.FillRect(border, 0, 0, 1, m_pixelHeight);
  context.FillRect(border, m_pixelWidth - 1, 0, 1, m_pixelHeight);
}

// The button uses the click slot for itself, so a later SetClickCallback replaces the opening of
// the picker.
LColorSwatchButton::LColorSwatchButton() { SetClickCallback(&LColorSwatchButton::Clicked, this); }

void LColorSwatchButton::Clicked(void* owner, LCocoaView*, int, int) {
  (void)static_cast<LColorSwatchButton*>(owner)->ChooseColor();
}

bool LColorSwatchButton::AcceptsClicks() const { return m_paintView && m_paintView->IsEnabled(); }

bool LColorSwatchButton::ChooseColor() {
  if (!AcceptsClicks()) return false;
  const double initial[3] = {m_color.red / 65535.0, m_color.green / 65535.0, m_color.blue / 65535.0};
  double picked[3] = {};
  // Cancelling leaves the colour untouched and skips the change callback.
  if (!LRunColorPanelForView(View(), initial, picked)) return false;
  // Clamps to 0..65535 and drops the fraction: 0.5 gives 32767.5, stored as 32767.
  auto component = [](double value) {
    return static_cast<uint16_t>(value <= 0 ? 0 : value >= 1 ? 65535 : value * 65535);
  };
  SetColor(LRGBColor{component(picked[0]), component(picked[1]), component(picked[2])});
  // Called after SetColor, so the callback already reads the new colour through Color(). SetColor
  // alone does not report a change.
  if (m_change) m_change(m_changeOwner, View());
  return true;
}
