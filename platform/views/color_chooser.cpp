// The view layer's metrics for the drawing layer, the colour chooser, then the view-tree redraw.
#include "platform/views/color_chooser.h"

#include <vector>

#include "platform/backend/backend.h"
#include "platform/views/controls.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/view.h"
#include "platform/views/window.h"

double LCocoaViewMetrics::GetBackingScaleFactor(void* view) {
  return LViewBackingScale(static_cast<LCocoaView*>(view));
}

bool LCocoaViewMetrics::GetViewBoundsSize(void* view, double* width, double* height) {
  if (!view) return false;
  const LPointRect& f = static_cast<LCocoaView*>(view)->Frame();
  *width = f.width;
  *height = f.height;
  return true;
}

bool LCocoaViewMetrics::RunColorPanel(void* view, const double initial[3], double chosen[3]) {
  return LRunColorPanelForView(static_cast<LCocoaView*>(view), initial, chosen);
}

bool LCocoaViewMetrics::GetViewFont(void* view, LViewFontInfo* out) {
  LCocoaControl* control = view ? static_cast<LCocoaView*>(view)->AsControl() : nullptr;
  if (!control) return false;
  *out = control->Font();
  return true;
}

void LInstallCocoaViewMetrics(bool install) {
  static LCocoaViewMetrics* metrics = new LCocoaViewMetrics;  // lives for the process
  LSetViewMetrics(install ? metrics : nullptr);
}

bool LRunColorPanelForView(LCocoaView* owner, const double initial[3], double chosen[3]) {
  LBackend* backend = LGetBackend();
  if (!backend) return false;
  LCocoaWindow* window = owner ? owner->Window() : nullptr;
  // The chooser belongs above its window: a hidden or inactive window comes forward first.
  if (window && (!window->IsVisible() || !window->IsKeyWindow())) window->MakeKeyAndOrderFront();
  return backend->RunColorChooser(window ? window->Peer() : nullptr, initial, chosen);
}

bool LChooseColorWithPanel(LCocoaView* owner, LRGBColor* color) { return LChooseColorForView(color, owner); }

void LRedrawViewTree(LCocoaView* view) {
  if (!view) return;
  view->Retain();
  view->SetNeedsDisplay();
  // A copy of the subviews (retained), so views added or removed meanwhile do no harm.
  std::vector<LCocoaView*> subviews = view->Subviews();
  for (LCocoaView* v : subviews) v->Retain();
  for (LCocoaView* v : subviews) {
    LRedrawViewTree(v);
    v->Release();
  }
  view->Release();
}
