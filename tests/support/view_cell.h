#pragma once
// A layout cell that places the view with its control ID in the window (pixels to points), the
// way the window layer's control cells place their controls.

#include "platform/cocoa/view.h"
#include "ui/layout/layout_engine.h"
#include "ui/window/window.h"

class ViewCell : public LGUILayoutItem {
 public:
  ViewCell(int id, int minWidth, int minHeight, int hStretch, int vStretch) : m_id(id) {
    m_geometry.minWidth = minWidth;
    m_geometry.minHeight = minHeight;
    m_geometry.hStretch = hStretch;
    m_geometry.vStretch = vStretch;
  }
  int ControlId() override { return m_id; }
  void Arrange(LWindow* window, int x, int y, int w, int h) override {
    if (!window->m_view) return;
    LCocoaView* view = window->m_view->ViewWithTag(m_id);
    double s = window->GetBackingScaleFactor();
    if (view && view != window->m_view) view->SetFrame({x / s, y / s, w / s, h / s});
  }
  LGUILayoutItem* Clone() override { return CopyBase(new ViewCell(m_id, 0, 0, 0, 0)); }

 private:
  int m_id;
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
