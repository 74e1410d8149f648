/*
 * Builds an owner-drawn view, puts it under its parent and then hooks the LPaintControl to it.
 * Both creators turn their pixel rectangles into points and share MakeView: one passes the content
 * view as parent, the other a new scroll view that takes the paint view as its document.
 */
#include "ui/controls/paint_controls.h"

#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "ui/window/window.h"

namespace {

LCocoaPaintControlImpl* MakeView(LWindow* window, int id, LPaintControl* control, const LPointRect& frame,
                                 LCocoaView* parent, bool ignoresMouse) {
  auto* view = new LCocoaPaintControlImpl(frame, id);
  view->SetIgnoresMouseEvents(ignoresMouse);
  if (parent->IsScrollView())
    static_cast<LCustomCocoaScrollView*>(parent)->SetSubView(view);
  else
    parent->AddSubview(view);
  view->Release();  // the parent holds it now
  // Hooking measures the control, so it waits until the view has its parent: under a scroll view,
  // that is the frame measured.
  view->SetPaintControl(control);
  if (control && !ignoresMouse) control->Attach(window, view);
  return view;
}
}  // namespace

LCocoaPaintControlImpl* LCreatePaintControl(LWindow* window, int id, LPaintControl* control,
                                            const LPixelRect& rect, bool ignoresMouse) {
  if (!window || !window->m_view) return nullptr;
  return MakeView(window, id, control, LPointsOfPixelRect(window, rect), window->m_view, ignoresMouse);
}

LCustomCocoaScrollView* LCreateScrollingPaintControl(LWindow* window, int id, LPaintControl* control,
                                                     const LPixelRect& rect, int documentWidth,
                                                     int documentHeight) {
  if (!window || !window->m_view) return nullptr;
  auto* scroll = new LCustomCocoaScrollView(LPointsOfPixelRect(window, rect), id);
  LAddToContentView(window, scroll);
  LPointRect document = LPointsOfPixelRect(window, {0, 0, documentWidth, documentHeight});
  // The document gets the same control ID as its scroll view.
  MakeView(window, id, control, document, scroll, false);
  return scroll;
}
