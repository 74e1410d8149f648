// The track bar: values and range, the knob's place, then what a drag reports and the value
// bubble that follows the knob.
#include "platform/cocoa/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cocoa/balloon_tip.h"
#include "platform/cocoa/view_base.h"
#include "platform/cocoa/window.h"
#include "platform/cocoa/window_object.h"

// The key is the variable's address, so the equal values of the three do not matter.
const char kLValueChangedKey = 0;
const char kLTrackStartKey = 0;
const char kLTrackEndKey = 0;

LCocoaTrackBarImpl::LCocoaTrackBarImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaControl(kLControlSlider, frame), m_window(window), m_bubble(std::make_unique<LCocoaTooltipImpl>("", true)) {
  Show();
}

LCocoaTrackBarImpl::~LCocoaTrackBarImpl() = default;

LCocoaTrackBarImpl* LCocoaTrackBarImpl::AddTo(LViewWindow* window, int id, const LPointRect& frame) {
  if (!window || !window->m_view) return nullptr;
  auto* bar = new LCocoaTrackBarImpl(frame, window);
  bar->SetID(id);
  window->m_view->AddSubview(bar);
  bar->Release();  // the content view holds it now
  return bar;
}

// Pushes the whole model state to the peer. The setters end here after a change, while a drag does
// not, as the knob is already in place.
void LCocoaTrackBarImpl::Show() {
  if (LControlPeer* peer = ControlPeer()) peer->SetSlider(m_min, m_max, m_value, m_ticks);
}

void LCocoaTrackBarImpl::SetValue(double value) {
  // std::clamp cannot put a NaN in range, so a non-finite value falls back to the minimum.
  m_value = std::isfinite(value) ? std::clamp(value, m_min, m_max) : m_min;
  Show();
}

void LCocoaTrackBarImpl::SetRange(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
  m_min = minimum;
  // A reversed range collapses to its minimum: 10 and 5 give 10 to 10.
  m_max = std::max(minimum, maximum);
  m_value = std::clamp(m_value, m_min, m_max);
  Show();
}

void LCocoaTrackBarImpl::SetTickMarks(int count) {
  m_ticks = std::max(0, count);
  Show();
}

LPointRect LCocoaTrackBarImpl::KnobBounds() const {
  const LPointRect& f = Frame();
  // An empty range would divide by zero, so its knob stays at the left. With range 0 to 200, value
  // 50 and 100 points of travel, the knob starts at 25.
  double fraction = m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0;
  double travel = std::max(0.0, f.width - kKnobWidth);
  return {fraction * travel, 0, std::min(kKnobWidth, f.width), f.height};
}

void LCocoaTrackBarImpl::SendKey(const void* key) {
  if (m_window) SendCommandWithKey(key, m_window);
}

void LCocoaTrackBarImpl::PeerSliderTracking(bool started) {
  if (!m_enabled) return;
  if (started) {
    LoseEditControlFocus();
    m_tracking = true;
    SendKey(&kLTrackStartKey);
    return;
  }
  // The drag is marked over and the bubble hidden before the end command goes out, so its handler
  // runs with both settled.
  m_tracking = false;
  m_bubble->Hide();
  SendKey(&kLTrackEndKey);
}

void LCocoaTrackBarImpl::PeerSliderMoved(double value) {
  if (!m_enabled) return;
  m_value = std::isfinite(value) ? std::clamp(value, m_min, m_max) : m_value;
  if (!m_window) return;
  if (m_showToolTip) UpdateToolTip();
  SendKey(&kLValueChangedKey);
}

void LCocoaTrackBarImpl::UpdateToolTip() {
  // A move outside a drag shows no bubble.
  if (!m_tracking) return;
  LCocoaWindow* window = Window();
  m_bubble->Hide();
  m_bubble->SetParentWindow(window);
  char text[32];
  // The cast cuts toward zero, so 7.9 reads 7.
  snprintf(text, sizeof text, "%ld", static_cast<long>(m_value));
  m_bubble->SetText(text);
  if (!window) return;
  // Below the knob's centre, in screen points.
  LPointRect knob = KnobBounds();
  double x = knob.x + knob.width / 2, y = knob.y + knob.height;
  // The conversion gives a point in the content view; adding the window's frame origin then makes
  // it a screen point.
  LConvertPoint(this, window->ContentView(), &x, &y);
  const LPointRect& frame = window->Frame();
  m_bubble->MoveToScreenPoint(frame.x + x, frame.y + y);
  m_bubble->Show();
}
