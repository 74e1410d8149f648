#pragma once
// LWindowBackgroundPainter: a drawn control that paints the background of a window's content
// view (a picture, a gradient) under the window's controls. Attached, the content view draws its
// background only through it and tells it of every change of its pixel size. Then
// LWindowBackground, the painter of the six background styles.
//
// Main thread only.

#include "graphics/color.h"
#include "graphics/image.h"
#include "graphics/paint_context.h"
#include "platform/backend/peer_types.h"
#include "platform/views/paint_control.h"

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

// A window background in one of six styles. The picture and gradient styles are rendered once
// into a cached image of the content view's pixel size and copied from it at each paint; the
// cache is made again when that size changes or when marked (MarkForMeasuring). A window that
// paints its background itself derives and replaces Paint.
class LWindowBackground : public LWindowBackgroundPainter {
 public:
  enum Style {
    kSolidColor = 1,          // the solid colour, opaque
    kBrush = 2,               // the brush
    kImage = 3,               // the source image stretched over the view
    kHorizontalGradient = 4,  // from the start colour at the left to the end colour at the right
    kVerticalGradient = 5,    // from the start colour at the top to the end colour at the bottom
    kWindowColor = 6,         // the window's own background colour
  };

  LWindowBackground() = default;
  // A style outside 1 to 6 is taken as the window's own colour. Each change is shown at once.
  void SetStyle(int style);
  int GetStyle() const { return m_style; }
  void SetSolidColor(LRGBColor color);
  void SetBrush(const LGuiSolidBrush& brush);
  // Not owned; it must outlive its use here (null draws nothing for the image style).
  void SetSourceImage(const LGuiCocoaImage* image);
  void SetGradient(LRGBColor start, LRGBColor end);

  // Renders the cache for width x height pixels; nothing unless both are above 0 and the style is
  // an image or a gradient.
  virtual void Render(int width, int height);
  // Paints the context's clip rectangle in the style.
  virtual void Paint(LPaintContext& context);
  void OnPaint(LPaintContext& context) override { Paint(context); }

  const LGuiCocoaImage& CachedImage() const { return m_cached; }

 private:
  void Changed();

  LGuiCocoaImage m_cached;
  const LGuiCocoaImage* m_source = nullptr;
  LGuiSolidBrush m_brush;
  LRGBColor m_solid;
  int m_style = kWindowColor;
  LRGBColor m_gradientStart;
  LRGBColor m_gradientEnd;
  int m_cachedWidth = 0, m_cachedHeight = 0;
};
