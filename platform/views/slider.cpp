// The track bar: values and range, the knob's place, then what a drag reports and the value
// bubble that follows the knob; then the volume slider.
#include "platform/views/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/views/balloon_tip.h"
#include "platform/views/view_base.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// Only the addresses of these four constants matter. Each event is known by the pointer handed to
// SendCommandWithKey or SetCommandIdForKey, so all of them can hold 0 and still be told apart.
const char kLValueChangedKey = 0;
const char kLTrackStartKey = 0;
const char kLTrackEndKey = 0;
const char kLScrollKey = 0;

LCocoaTrackBarImpl::LCocoaTrackBarImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaControl(kLControlSlider, frame), m_window(window), m_bubble(std::make_unique<LCocoaTooltipImpl>("", true)) {
  // The peer gets the header's default range, value and tick marks at once, before a caller sets
  // any of them.
  Show();
}

// Defaulted here and not in the header, because the unique_ptr needs the full type of
// LCocoaTooltipImpl to delete it and the header only declares that class.
LCocoaTrackBarImpl::~LCocoaTrackBarImpl() = default;

namespace {
// A new bar of the kind with the ID at the frame in the window's content view, which keeps it.
template <typename Bar>
Bar* AddBar(LViewWindow* window, int id, const LPointRect& frame) {
  if (!window || !window->m_view) return nullptr;
  auto* bar = new Bar(frame, window);
  bar->SetID(id);
  window->m_view->AddSubview(bar);
  bar->Release();  // the content view holds it now
  return bar;
}
}  // namespace

LCocoaTrackBarImpl* LCocoaTrackBarImpl::AddTo(LViewWindow* window, int id, const LPointRect& frame) {
  return AddBar<LCocoaTrackBarImpl>(window, id, frame);
}

void LCocoaTrackBarImpl::Show() {
  // Without a peer the values just stay in the members, so every setter works either way.
  if (LControlPeer* peer = ControlPeer()) peer->SetSlider(m_min, m_max, m_value, m_ticks);
}

void LCocoaTrackBarImpl::SetValue(double value) {
  // NaN compares false with both bounds and would pass straight through clamp, so anything not
  // finite becomes the minimum. In a range of 0 to 100, 250 is stored as 100.
  m_value = std::isfinite(value) ? std::clamp(value, m_min, m_max) : m_min;
  Show();
}

void LCocoaTrackBarImpl::SetRange(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
  m_min = minimum;
  // Keeps m_min <= m_max, which clamp requires. A reversed call such as SetRange(50, 10) gives the
  // single-value range 50 to 50.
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
  // An empty range puts the knob at the left end instead of dividing by zero. In a frame 220 wide,
  // value 25 of 0 to 100 gives a travel of 200 and a knob from x 50 to 70.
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
    // The flag changes before the command goes out, here and at the release, so a handler that
    // asks IsTracking() sees the new state.
    m_tracking = true;
    SendKey(&kLTrackStartKey);
    return;
  }
  m_tracking = false;
  m_bubble->Hide();
  SendKey(&kLTrackEndKey);
}

void LCocoaTrackBarImpl::PeerSliderMoved(double value) {
  if (!m_enabled) return;
  // A value that is not finite keeps the last one, unlike SetValue, which falls back to the
  // minimum. The move came from the peer, so it is not pushed back with Show.
  m_value = std::isfinite(value) ? std::clamp(value, m_min, m_max) : m_value;
  if (!m_window) return;
  if (m_showToolTip) UpdateToolTip();
  SendKey(&kLValueChangedKey);
}

void LCocoaTrackBarImpl::UpdateToolTip() {
  // A move reported outside a press and release still sends its command but shows no bubble.
  if (!m_tracking) return;
  LCocoaWindow* window = Window();
  m_bubble->Hide();
  m_bubble->SetParentWindow(window);
  char text[32];
  // The cast cuts off the fraction, so 41.9 shows as 41.
  snprintf(text, sizeof text, "%ld", static_cast<long>(m_value));
  m_bubble->SetText(text);
  if (!window) return;
  // Below the knob's centre, in screen points.
  LPointRect knob = KnobBounds();
  double x = knob.x + knob.width / 2, y = knob.y + knob.height;
  // Turns the point from the track bar's coordinates into the content view's; adding the window's
  // origin then gives screen points. Content point (120, 40) in a window at (300, 200) becomes
  // (420, 240).
  LConvertPoint(this, window->ContentView(), &x, &y);
  const LPointRect& frame = window->Frame();
  m_bubble->MoveToScreenPoint(frame.x + x, frame.y + y);
  m_bubble->Show();
}

// ---- LCocoaVolumeSliderImpl ----

LCocoaVolumeSliderImpl::~LCocoaVolumeSliderImpl() {
  // Drops the references that came with new in InitializeControl; the parts are null if that was
  // never called.
  for (LCocoaView* part : {static_cast<LCocoaView*>(m_slider), static_cast<LCocoaView*>(m_low),
                           static_cast<LCocoaView*>(m_high)})
    if (part) part->Release();
}

void LCocoaVolumeSliderImpl::InitializeControl(LViewWindow* window, int iconVolMin, int iconVolMax) {
  // The parts are made once; a later call changes neither the icons nor the window.
  if (m_slider) return;
  // A provisional frame: Layout sets the real one at the end. Layout tests only m_slider before it
  // uses the icons too, so all three parts must exist before it runs.
  m_slider = new LCocoaTrackBarImpl({0, -300, 500, 23}, window);
  m_slider->SetCommandIdForKey(Tag(), &kLValueChangedKey);
  m_slider->SetTickMarks(0);
  m_slider->SetRange(0, 100);
  m_slider->SetShowToolTip(true);
  m_low = new LCocoaImageControlImpl({0, 0, kIconSize, kIconSize});
  m_high = new LCocoaImageControlImpl({0, 0, kIconSize, kIconSize});
  m_low->SetImage(std::to_string(iconVolMin).c_str(), kIconSize, kIconSize);
  m_high->SetImage(std::to_string(iconVolMax).c_str(), kIconSize, kIconSize);
  AddSubview(m_low);
  AddSubview(m_slider);
  AddSubview(m_high);
  Layout();
}

void LCocoaVolumeSliderImpl::SetID(int id) {
  SetTag(id);
  // InitializeControl registers the tag of that moment, so an ID set later has to be registered
  // again here; the two calls can come in either order.
  if (m_slider) m_slider->SetCommandIdForKey(id, &kLValueChangedKey);
}

void LCocoaVolumeSliderImpl::Layout() {
  if (!m_slider) return;
  // The slider fills what the icons leave, 5 points right of the low one.
  double w = std::floor(Frame().width - 2 * kIconSize - 5);
  // For a width of 200, w is 149: the slider covers 28 to 177 and the high icon 177 to 200.
  m_low->SetFrame({0, 0, kIconSize, kIconSize});
  m_slider->SetFrame({kIconSize + 5, 0, std::max(0.0, w), kIconSize});
  m_high->SetFrame({w + kIconSize + 5, 0, kIconSize, kIconSize});
}

int LCocoaVolumeSliderImpl::Level() const { return m_slider ? static_cast<int>(m_slider->Value()) : 0; }
void LCocoaVolumeSliderImpl::SetLevel(int level) {
  if (m_slider) m_slider->SetValue(level);
}
void LCocoaVolumeSliderImpl::SetMaxLevel(int level) {
  // SetRange also pulls the level down: level 80 with a new maximum of 50 becomes 50.
  if (m_slider) m_slider->SetRange(m_slider->Minimum(), level);
}

void LCocoaVolumeSliderImpl::SetEnabled(bool enabled) {
  for (LCocoaView* part : {static_cast<LCocoaView*>(m_slider), static_cast<LCocoaView*>(m_low),
                           static_cast<LCocoaView*>(m_high)})
    if (part) part->SetEnabled(enabled);
}

// ---- The scroll bar ----

LCocoaScrollBarImpl::LCocoaScrollBarImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaControl(kLControlScrollBar, frame), m_window(window) {
  Show();
}

LCocoaScrollBarImpl* LCocoaScrollBarImpl::AddTo(LViewWindow* window, int id, const LPointRect& frame) {
  return AddBar<LCocoaScrollBarImpl>(window, id, frame);
}

void LCocoaScrollBarImpl::Show() {
  if (LControlPeer* peer = ControlPeer()) peer->SetScroller(m_value, m_knobProportion);
}

void LCocoaScrollBarImpl::SetDoubleValue(double value) {
  m_value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0;
  Show();
}

void LCocoaScrollBarImpl::SetKnobProportion(double proportion) {
  m_knobProportion = std::isfinite(proportion) ? std::clamp(proportion, 0.0, 1.0) : 0;
  Show();
}

void LCocoaScrollBarImpl::PeerScrollerMoved(double value, int part) {
  if (!m_enabled) return;
  m_value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : m_value;
  // The value and a part checked against the known range are stored before the command is sent,
  // because its handler reads them through DoubleValue and HitPart.
  m_hitPart = part >= kLScrollerNoPart && part <= kLScrollerKnobSlot ? part : kLScrollerNoPart;
  if (m_window) SendCommandWithKey(&kLScrollKey, m_window);
}
