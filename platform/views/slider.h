#pragma once
// The track bar LCocoaTrackBarImpl: a horizontal slider with tick marks that reports to its
// window through event keys: value changed (on every move while dragged), track start and track
// end (around a drag). With the value bubble on, the value shows as a whole number in a balloon
// at the knob while the knob is dragged.
//
// Then LCocoaVolumeSliderImpl, a track bar between a low-volume and a high-volume icon, and
// LCocoaScrollBarImpl, a scroller on its own.
//
// Main thread only.

#include <memory>

#include "platform/views/controls.h"

class LCocoaTooltipImpl;
class LViewWindow;

extern const char kLValueChangedKey;
extern const char kLTrackStartKey;
extern const char kLTrackEndKey;
extern const char kLScrollKey;

class LCocoaTrackBarImpl : public LCocoaControl {
 public:
  // Ten tick marks, range 0 to 100, value 0, no value bubble.
  LCocoaTrackBarImpl(const LPointRect& frame, LViewWindow* window);
  ~LCocoaTrackBarImpl() override;
  // A new track bar with the ID at the frame in the window's content view, which keeps it; null
  // without a content view.
  static LCocoaTrackBarImpl* AddTo(LViewWindow* window, int id, const LPointRect& frame);
  void SetID(int id) { SetTag(id); }

  double Value() const { return m_value; }
  // Clamped to the range; sends nothing.
  void SetValue(double value);
  double Minimum() const { return m_min; }
  double Maximum() const { return m_max; }
  void SetRange(double minimum, double maximum);
  int TickMarks() const { return m_ticks; }
  void SetTickMarks(int count);
  bool ShowToolTip() const { return m_showToolTip; }
  void SetShowToolTip(bool show) { m_showToolTip = show; }
  bool IsTracking() const { return m_tracking; }
  // The value bubble (made with the track bar).
  const LCocoaTooltipImpl& Bubble() const { return *m_bubble; }
  // The knob's rectangle in the track bar's points, at the present value.
  LPointRect KnobBounds() const;
  static constexpr double kKnobWidth = 20;

  // What the screen reports: a press ends the editing of any text first, then the track-start
  // command; every move the value-changed command (the bubble following the knob); the release
  // hides the bubble, then the track-end command. A disabled track bar takes none.
  void PeerSliderTracking(bool started) override;
  void PeerSliderMoved(double value) override;

 private:
  void Show();
  void UpdateToolTip();
  void SendKey(const void* key);

  LViewWindow* m_window;
  double m_value = 0, m_min = 0, m_max = 100;
  int m_ticks = 10;
  bool m_showToolTip = false;
  bool m_tracking = false;
  std::unique_ptr<LCocoaTooltipImpl> m_bubble;
};

// A track bar from 0 to 100 without tick marks between two 23-point icons; each move sends the
// volume slider's own ID to the window as a command.
class LCocoaVolumeSliderImpl : public LCocoaView {
 public:
  explicit LCocoaVolumeSliderImpl(const LPointRect& frame) : LCocoaView(frame) {}
  ~LCocoaVolumeSliderImpl() override;
  // Makes the parts: the icons are the images named by the decimal numbers (empty when there
  // is none), the slider between them with the value bubble on.
  void InitializeControl(LViewWindow* window, int iconVolMin, int iconVolMax);
  void SetID(int id);

  int Level() const;
  void SetLevel(int level);
  void SetMaxLevel(int level);
  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override { return !m_slider || m_slider->IsEnabled(); }
  void SetEnabled(bool enabled) override;
  // The two icons' widths together.
  double MinimumWidthPoints() const { return 2 * kIconSize; }
  void FrameDidChange() override { Layout(); }

  LCocoaTrackBarImpl* Slider() const { return m_slider; }
  LCocoaImageControlImpl* LowIcon() const { return m_low; }
  LCocoaImageControlImpl* HighIcon() const { return m_high; }
  static constexpr double kIconSize = 23;

 private:
  void Layout();

  LCocoaTrackBarImpl* m_slider = nullptr;  // retained
  LCocoaImageControlImpl* m_low = nullptr;
  LCocoaImageControlImpl* m_high = nullptr;
};

// A scroller on its own, vertical, or horizontal when wider than high: every use (an arrow, the
// track, the knob) moves its value and sends the scroll key's command to the window; the owner
// reads the value and the part that was used. The minimum, maximum and thumb size are kept for
// the owner and not used here.
class LCocoaScrollBarImpl : public LCocoaControl {
 public:
  LCocoaScrollBarImpl(const LPointRect& frame, LViewWindow* window);
  // A new scroll bar with the ID at the frame in the window's content view, which keeps it; null
  // without a content view.
  static LCocoaScrollBarImpl* AddTo(LViewWindow* window, int id, const LPointRect& frame);
  void SetID(int id) { SetTag(id); }

  int MinValue() const { return m_minValue; }
  void SetMinValue(int v) { m_minValue = v; }
  int MaxValue() const { return m_maxValue; }
  void SetMaxValue(int v) { m_maxValue = v; }
  int ThumbSize() const { return m_thumbSize; }
  void SetThumbSize(int v) { m_thumbSize = v; }

  // The knob's place from 0 (top or left) to 1, and its length as a share of the bar (0 to 1);
  // values outside are clamped.
  double DoubleValue() const { return m_value; }
  void SetDoubleValue(double value);
  double KnobProportion() const { return m_knobProportion; }
  void SetKnobProportion(double proportion);
  // The part used last (an LScrollerPart; kLScrollerNoPart before any use).
  int HitPart() const { return m_hitPart; }
  bool IsHorizontal() const { return Frame().width > Frame().height; }
  // The bar's thickness in points.
  static constexpr double kThickness = 15;

  void PeerScrollerMoved(double value, int part) override;

 private:
  void Show();

  LViewWindow* m_window;
  int m_minValue = 0, m_maxValue = 0, m_thumbSize = 0;
  double m_value = 0, m_knobProportion = 0;
  int m_hitPart = kLScrollerNoPart;
};
