#pragma once
// LWindowBackgroundPainter: a drawn control that paints the background of a window's content
// view (a picture, a gradient) under the window's controls. Attached, the content view draws its
// background only through it and tells it of every change of its pixel size.
//
// Main thread only.

#include "platform/backend/peer_types.h"
#include "platform/cocoa/paint_control.h"

class LViewWindow;
class LCocoaView;

class LWindowBackgroundPainter : public LPaintControl {
 public:
  LWindowBackgroundPainter() = default;
  // Detaches the painter from its window's content view.
  ~LWindowBackgroundPainter() override;

  // Remembers the window, becomes the background of its content view (replacing another
  // painter's place), marks itself for measuring, takes the view's size (OnSize) and redraws
  // the view. Nothing without a view. The mark stays until the next paint pass, so OnPaint can
  // tell that its cached picture must be made again.
  static void Attach(LWindowBackgroundPainter* painter, LViewWindow* window);
  // The content view draws its own background again.
  void Detach();
  LViewWindow* Window() const { return m_bgWindow; }

  // The paint pass of the content view over bounds (points): nothing unless the window is open;
  // one unit is one pixel (the context scaled by 1 / backing scale). Clears the measuring mark.
  void DrawBackground(cairo_t* cr, const LPointRect& bounds);
  // The content view's pixel size (points times the backing scale + 0.5, truncated); when it
  // changed, or when marked, it is stored and OnSize runs.
  void UpdateSize();
  void MarkForMeasuring() { m_needsMeasure = true; }
  bool NeedsMeasuring() const { return m_needsMeasure; }

 private:
  LViewWindow* m_bgWindow = nullptr;
  LCocoaView* m_bgView = nullptr;  // the content view it is attached to; not retained
  bool m_needsMeasure = false;
};

// The painter attached to the view, or null.
LWindowBackgroundPainter* LBackgroundPainterOfView(LCocoaView* view);
