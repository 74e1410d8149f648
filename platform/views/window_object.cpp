/*
 * Holds a window object's references to its content view and its manager, and answers whether the
 * window is open or visible. The view field is swapped and copied under one lock shared by all
 * window objects, so a worker thread can take its own reference through CopyContentView;
 * QueueCommand builds on that to post a command. SendCommandNow delivers at once and belongs to
 * the main thread.
 */
#include "platform/views/window_object.h"

#include <mutex>

#include "platform/views/associated_data.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "platform/views/window_manager.h"

namespace {
// Guards the view field against a worker thread taking a reference while the main thread swaps it.
std::mutex& ViewFieldLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

LViewWindow::~LViewWindow() {
  LCocoaView* view;
  {
    std::lock_guard<std::mutex> hold(ViewFieldLock());
    view = m_view;
    m_view = nullptr;
  }
  if (view) {
    // The association is cleared only while it still names this window, so a view already tied to
    // another window object keeps that tie.
    if (LWindowOfContentView(view) == this) LSetWindowOfContentView(view, nullptr);
    view->Release();
  }
  if (m_manager) {
    m_manager->SetLlibWindow(nullptr);
    m_manager->Release();
    m_manager = nullptr;
  }
}

void LViewWindow::SetContentView(LCocoaView* view) {
  // Retained before the old view is released, so setting the view already held cannot drop its
  // last reference.
  if (view) view->Retain();
  LCocoaView* old;
  {
    std::lock_guard<std::mutex> hold(ViewFieldLock());
    old = m_view;
    m_view = view;
  }
  if (old) old->Release();
}

LCocoaView* LViewWindow::CopyContentView() const {
  std::lock_guard<std::mutex> hold(ViewFieldLock());
  if (m_view) m_view->Retain();
  return m_view;
}

bool LViewWindow::IsOpen() const { return m_view && m_view->HasSuperview() && !m_closing; }

bool LViewWindow::IsVisible() const {
  if (m_topLevel) return m_platformWindow && m_platformWindow->IsVisible();
  const LCocoaView* v = m_scrollView ? m_scrollView : m_view;
  return v && v->HasSuperview() && !v->IsHiddenOrHasHiddenAncestor();
}

void LViewWindow::Redraw() {
  if (m_topLevel && m_manager && m_manager->IsWindowTogglingFullScreen()) {
    m_manager->RedrawWindowOnExitingFullScreen();
    return;
  }
  if (m_view) m_view->SetNeedsDisplay();
}

void LViewWindow::QueueCommand(int command) {
  LCocoaView* view = CopyContentView();
  if (!view) return;
  if (LViewWindow* window = LWindowOfContentView(view))
    view->PostCommandExtraDetailToWindow(command, 0, window);
  view->Release();
}

void LViewWindow::SendCommandNow(int command, int extraDetail) {
  if (!IsOpen()) return;
  OnCommand(command, extraDetail);
  // OnCommand may close or hide the window, so both are asked again before the refresh.
  if (IsOpen() && IsVisible()) UpdateCommandStates();
}
