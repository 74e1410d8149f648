#pragma once
// A layout cell that places the view with its control ID in the window (pixels to points), the
// way the window layer's control cells place their controls, but finding the view anywhere in the
// content view's tree.

#include "platform/views/view.h"
#include "ui/controls/control_cell.h"
#include "ui/window/window.h"

class ViewCell : public LGUILayoutControlElement {
 public:
  ViewCell(int id, int minWidth, int minHeight, int hStretch, int vStretch)
      : LGUILayoutControlElement(id, minWidth, minHeight, hStretch, vStretch) {}
  void Arrange(LWindow* window, int x, int y, int w, int h) override {
    if (!window->m_view) return;
    LCocoaView* view = window->m_view->ViewWithTag(ControlId());
    double s = window->GetBackingScaleFactor();
    if (view && view != window->m_view) view->SetFrame({x / s, y / s, w / s, h / s});
  }
  LGUILayoutElement* Clone() override { return CopyBase(new ViewCell(ControlId(), 0, 0, 0, 0)); }
};

// Lays out a resizable window: a fixed 10-pixel margin and one view (ID 500) that takes all the
// rest; the window's resize limits are the window itself.
inline LCocoaView* LayOutOneStretchingView(LResizableDialog& window) {
  LCocoaView* view = new LCocoaView({0, 0, 1, 1});
  view->SetTag(500);
  window.m_view->AddSubview(view);
  view->Release();
  window.m_manager->SetResizableHandler(&window);
  auto& root = window.m_layout;
  root.BeginForWindow(&window);
  root.BeginRow();
  root.Add(new ViewCell(-1, 10, 10, 0, 0));
  root.BeginRow();
  root.Add(new ViewCell(-1, 10, 0, 0, 100));  // a row stretches only when all its cells do
  root.Add(new ViewCell(500, 20, 20, 100, 100));
  root.Finish(&window);
  return view;
}
