#pragma once
// Owner-drawn controls: LPaintControl, the window layer's control object that paints itself in
// pixels and takes the keys, commands, size, scale and show changes of its view; and
// LCocoaPaintControlImpl, the view that shows it (a drawing area on the screen). The control is
// also the view's mouse handler when the window layer attaches it so. A control is a paint
// device like a page or a bitmap (graphics/paint_device.h), so a composer draws on any of them.
//
// Main thread only.

#include <cstdint>

#include <utility>
#include <vector>

#include "graphics/image.h"
#include "graphics/paint_device.h"
#include "platform/views/event_handlers.h"
#include "platform/views/view_base.h"

class LPaintContext;
class LCocoaPaintControlImpl;

class LPaintControl : public LPaintDevice, public LMouseHandler, public LPaintControlCommandTarget {
 public:
  // Unhooks the control from its view.
  ~LPaintControl() override;
  // Keys (key values) and typed characters; true when handled. The base takes none.
  virtual bool OnKeyDown(uint32_t keyValue) { return false; }
  virtual bool OnKeyRepeat(uint32_t keyValue) { return false; }
  virtual bool OnKeyUp(uint32_t keyValue) { return false; }
  virtual bool OnChar(char character) { return false; }
  // A command posted to the control's view.
  virtual void OnCommand(int command, int extraDetail) {}
  // The control's pixel size changed (it is stored before the call).
  virtual void OnSize(int widthPixels, int heightPixels) {}
  virtual void OnShow(bool shown) {}
  // The window moved to a screen whose backing scale, rounded, differs: scale is the new one
  // (at least 1), already in m_backingScale; the view is redrawn after.
  virtual void OnBackingScaleChanged(double scale) {}

  // The device's origin: for the document of a scroll view its scroll position in pixels (the
  // content that is drawn starts there), otherwise 0.
  int GetOriginX() override;
  int GetOriginY() override;
  // Paints the whole control; one unit is one pixel, origin at the control's top left.
  virtual void OnPaint(LPaintContext& context) {}

  // The paint pass of the view: nothing unless the control's window is open; the context is
  // scaled by 1 / backing scale so one unit is one pixel; a disabled control or view is drawn at
  // half opacity.
  void Draw(cairo_t* cr);

  void OnPaintControlCommand(int command, int extraDetail) override { OnCommand(command, extraDetail); }

  // The device's width and height (m_width, m_height) under the names the controls use.
  int& m_pixelWidth = m_width;
  int& m_pixelHeight = m_height;
  double m_backingScale = 1.0;  // the scale the control last heard of (see OnBackingScaleChanged)
  bool m_enabled = true;
  // Pixels; when above 0 the paint pass clips to the rounded rectangle one pixel inside the view.
  int m_cornerRadius = 0;
  LCocoaPaintControlImpl* m_paintView = nullptr;  // not retained; set by the view
};

class LCocoaPaintControlImpl : public LCocoaViewBase {
 public:
  LCocoaPaintControlImpl(const LPointRect& frame, int controlId);

  LPaintControl* PaintControl() const { return m_control; }
  // Hooks the control to this view (null unhooks) and measures it.
  void SetPaintControl(LPaintControl* control);
  bool IgnoresMouseEvents() const { return m_ignoresMouse; }
  void SetIgnoresMouseEvents(bool flag) { m_ignoresMouse = flag; }
  bool IsOpaque() const { return m_opaque; }
  void SetOpaque(bool opaque) { m_opaque = opaque; }

  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override { return m_enabled; }
  // Redraws the view.
  void SetEnabled(bool enabled) override;

  // Stores the pixel size (points of this view, or of the scroll view around it when this view is
  // its document, times the backing scale, + 0.5, truncated) in the control and calls its size
  // operation, only when the size really changed.
  void UpdatePaintControlSize();

  // The paint pass (from the screen): nothing unless the window object is open and its
  // controls are made; an opaque view is first filled with the window background.
  void DrawRect(cairo_t* cr);

  void PeerDraw(cairo_t* cr) override { DrawRect(cr); }
  // Enter and exit also show the view's default cursor and the arrow again.
  void PeerMouse(const LMouseEventData& event) override;
  void FrameDidChange() override { UpdatePaintControlSize(); }
  // The window's backing scale changed from oldScale: when the rounded scales differ the control
  // hears the new one and the view is redrawn.
  void BackingScaleDidChange(double oldScale);

  // ---- Default cursor ----
  // True: the cursor set last (LCurrentCursorId) shows while the pointer is over the view, at
  // once when it is there now; false: the view keeps no cursor of its own.
  void SetDefaultCursor(bool set);
  // The cursor id kept, or -1.
  int DefaultCursor() const;

  // ---- Layer image ----
  // Shows the image, at opacity alpha / 255 and scaled to the view, instead of the control's
  // paint; the view is no longer opaque. The same image again changes nothing; null goes back
  // to painting.
  void UpdateLayerWithImage(const LGuiCocoaImage* image, int width, int height, uint8_t alpha);
  bool WantsUpdateLayer() const { return !m_layerImage.IsEmpty(); }
  double LayerOpacity() const { return m_layerOpacity; }
  void HiddenDidChange() override;
  LPaintControlCommandTarget* PaintControlTarget() override { return m_control; }

 protected:
  ~LCocoaPaintControlImpl() override;
  LPaintControl* KeyControl() const override { return m_control; }

 private:
  LPaintControl* m_control = nullptr;
  bool m_enabled = true;
  bool m_ignoresMouse = false;
  bool m_opaque = false;
  LGuiCocoaImage m_layerImage;  // a reference to the image's pixels
  double m_layerOpacity = 1.0;
};

// The control of an owner-drawn view, or of a scroll view whose document view is one; null
// otherwise.
LPaintControl* LGetPaintControlOfView(LCocoaView* view);

// A view's clip polygon: the paint pass of its control paints inside the polygon through the
// points (control pixels), closed back to the first. Fewer than three points remove it.
void LSetViewClipPolygon(LCocoaView* view, const std::vector<std::pair<double, double>>& points);
const std::vector<std::pair<double, double>>* LViewClipPolygon(LCocoaView* view);

// The window background colour the view layer fills opaque views with (RGB 0 to 255).
constexpr uint8_t kLWindowBackgroundGrey = 236;
// Fills the rectangle (points of cr) with the window background colour.
void LFillWindowBackground(cairo_t* cr, const LPointRect& rect);
