// LMacWindowManager: life cycle, character cell, activation and keys, closing and resizing, full
// screen.
#include "platform/views/window_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/backend.h"
#include "platform/backend/main_queue.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/paint_control.h"
#include "platform/views/run_later.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

namespace {
// Holds 62 characters (26 capitals, 26 small letters, 10 digits). UpdateCharacterSize divides the
// measured width by that number, so a change to this text needs the same change there.
constexpr const char* kCellText = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Runs a step of the manager in a later turn of the main loop, keeping the manager alive.
void Later(LMacWindowManager* manager, void (*step)(LMacWindowManager*)) {
  // The step is a plain function pointer, so a lambda passed here can capture nothing. It reads
  // the manager's fields when it runs, and must test them again because they may have changed
  // since it was queued.
  LRunLater(manager, [manager, step] { step(manager); });
}
}  // namespace

// The window is retained here and released in the destructor, while the window object is held as a
// bare pointer that CloseWindow sets to null. Null there means the program is done with the
// window, and most callbacks test for it.
LMacWindowManager::LMacWindowManager(LCocoaWindow* window, LViewWindow* llibWindow)
    : m_window(window), m_llibWindow(llibWindow) {
  if (m_window) m_window->Retain();
  UpdateCharacterSize();
}

LMacWindowManager::~LMacWindowManager() {
  StopObserving();
  if (m_window) {
    // The window holds its delegate as a bare pointer, so it must be cleared before this object
    // goes. A delegate set by someone else in the meantime is left alone.
    if (m_window->Delegate() == this) m_window->SetDelegate(nullptr);
    m_window->Release();
  }
}

// The observer callbacks capture a bare this, so they must be gone before the manager is. Tokens
// start at 1, so 0 means not registered and a second call does nothing.
void LMacWindowManager::StopObserving() {
  LNotificationCenter& center = LCocoaApplication::Shared().Notifications();
  if (m_activationObserver) center.RemoveObserver(m_activationObserver);
  if (m_deactivationObserver) center.RemoveObserver(m_deactivationObserver);
  m_activationObserver = m_deactivationObserver = 0;
}

void LMacWindowManager::CloseWindow() {
  // Cleared first, so that the callbacks set off by the steps below no longer reach the window
  // object.
  m_llibWindow = nullptr;
  m_resizable = nullptr;
  if (!m_window) return;
  while (!m_window->ChildWindows().empty())
    m_window->RemoveChildWindow(m_window->ChildWindows().back());
  // A full-screen window is not closed at once: m_closeOnExit is set and WindowDidExitFullScreen
  // finishes the job. By then m_llibWindow is null, so its later step takes the branch that closes
  // the platform window directly.
  if (m_window->IsInFullScreen()) {
    m_closeOnExit = true;
    m_window->ToggleFullScreen();
    return;
  }
  // The way out of full screen has already begun. Toggling again is not needed; the mark alone
  // makes the exit end in a close.
  if (m_togglingFullScreenOut) {
    m_closeOnExit = true;
    return;
  }
  if (LCocoaView* content = m_window->ContentView()) content->RemoveFromSuperview();
  m_window->Close();
}

void LMacWindowManager::AddEmbeddedWindow(LViewWindow* window) { m_embedded.push_back(window); }

void LMacWindowManager::RemoveEmbeddedWindow(LViewWindow* window) {
  auto it = std::find(m_embedded.begin(), m_embedded.end(), window);
  if (it != m_embedded.end()) m_embedded.erase(it);
}

void LMacWindowManager::RelayoutControls() {
  if (m_resizable) m_resizable->FitToScreen();
}

// Derives the cell from the average width of the sample text, rounded to whole points. A text 450
// wide and 15.6 high gives 450 / 62 = 7.26, so 7 by 16 points, and at scale 2 a cell of 14 by 32
// pixels. Embedded windows receive the same four values.
void LMacWindowManager::UpdateCharacterSize() {
  if (!m_llibWindow) return;
  LBackend* backend = LGetBackend();
  double width = 0, height = 0;
  if (backend && backend->TextMetrics()) backend->TextMetrics()->MeasureSystemText(kCellText, &width, &height);
  m_charWidthPoints = static_cast<float>(std::round(width / 62.0));
  m_charHeightPoints = static_cast<float>(std::round(height));
  if (m_window && m_window->HasScreen()) {
    float scale = static_cast<float>(m_window->BackingScaleFactor());
    m_charWidthPixels = m_charWidthPoints * scale;
    m_charHeightPixels = m_charHeightPoints * scale;
  }
  auto copy = [this](LViewWindow* w) {
    w->m_charWidthPixels = m_charWidthPixels;
    w->m_charHeightPixels = m_charHeightPixels;
    w->m_charWidthPoints = m_charWidthPoints;
    w->m_charHeightPoints = m_charHeightPoints;
  };
  copy(m_llibWindow);
  for (LViewWindow* e : m_embedded) copy(e);
}

// ---- Activation and keys ----

void LMacWindowManager::WindowDidBecomeKey() {
  if (!m_llibWindow) return;
  m_llibWindow->HideBubbleTip();
  if (m_llibWindow->IsCreated()) {
    m_llibWindow->UpdateCommandStates();
    // Read again after the update: a CloseWindow reached from there would have set the pointer to
    // null.
    if (m_llibWindow) m_llibWindow->Redraw();
  }
  if (m_llibWindow) m_llibWindow->OnActivate();
}

void LMacWindowManager::WindowDidResignKey() {
  if (m_llibWindow) {
    m_llibWindow->HideBubbleTip();
    LViewWindow* associated =
        m_window && m_window->ContentView() ? LWindowOfContentView(m_window->ContentView()) : nullptr;
    // A minimized window skips the command update and the redraw but is still told of its
    // deactivation below.
    bool miniaturized = associated && associated->m_platformWindow &&
                        associated->m_platformWindow->IsMiniaturized();
    if (!miniaturized) {
      m_llibWindow->UpdateCommandStates();
      if (m_llibWindow) m_llibWindow->Redraw();
    }
    if (m_llibWindow) m_llibWindow->OnDeactivate();
  }
  // A window that is no longer key keeps no hold on the mouse.
  LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::SharedMouseCapture();
  // Runs even when the window object is gone. A capture held by a view of another window stays.
  if (capture.CaptureView() && m_window && capture.CaptureView()->Window() == m_window)
    capture.ReleaseCapture();
}

// While a key event is being handled, the content view's key handler is asked first, and if it
// takes the key nothing more happens. Otherwise the command goes out, provided m_closeWindowByEsc
// is set.
void LMacWindowManager::Cancel() {
  if (LCocoaWindow::CurrentEventIsKeyDown() && m_window) {
    auto* content = m_window->ContentView();
    if (content && content->IsWindowContentView()) {
      if (LKeyHandler* handler = static_cast<LCocoaWindowContentView*>(content)->KeyHandler())
        if (handler->OnKeyDown(0x35000000)) return;
    }
  }
  if (m_closeWindowByEsc && m_llibWindow) m_llibWindow->SendCommandNow(0x6E6F7421, 0);
}

// The callback reads the command through storedCommand when the notification arrives, so that
// pointer must name a field that lives as long as the observer. Registering again replaces the
// earlier observer, so one notification sends one command. A command of 0 sends nothing.
void LMacWindowManager::SendCommandOnAppNotification(const char* name, int command, int* storedCommand,
                                                     uint64_t* observer) {
  LNotificationCenter& center = LCocoaApplication::Shared().Notifications();
  *storedCommand = command;
  if (*observer) center.RemoveObserver(*observer);
  *observer = center.AddObserver(name, [this, storedCommand](LCocoaObject*) {
    if (m_llibWindow && *storedCommand != 0) m_llibWindow->SendCommandNow(*storedCommand, 0);
  });
}

void LMacWindowManager::HandleAppActivation(int command) {
  SendCommandOnAppNotification(kLAppDidBecomeActive, command, &m_activationCommand, &m_activationObserver);
}

void LMacWindowManager::HandleAppDeactivation(int command) {
  SendCommandOnAppNotification(kLAppDidResignActive, command, &m_deactivationCommand, &m_deactivationObserver);
}

// ---- Closing, miniaturising, resizing ----

bool LMacWindowManager::WindowShouldClose() {
  if (!m_llibWindow) return true;
  // OnClose may drop other references to the manager, and m_llibWindow is still read after it.
  Retain();
  if (m_window) m_window->MakeKeyAndOrderFront();
  bool answer = false;
  if (m_llibWindow->CanClose() && m_llibWindow) {
    if (m_window && m_window->IsInFullScreen()) {
      // The answer stays false here. m_llibWindow is still set, so once full screen has ended the
      // later step calls OnClose on it if it is open.
      m_closeOnExit = true;
      m_window->ToggleFullScreen();
    } else {
      m_llibWindow->OnClose();
      // The close is granted only if OnClose led to CloseWindow, which clears the pointer. If the
      // window object is kept, the answer is no.
      answer = m_llibWindow == nullptr;
    }
  }
  Release();
  return answer;
}

void LMacWindowManager::WindowWillClose() { StopObserving(); }

void LMacWindowManager::WindowWillMiniaturize() {
  if (m_llibWindow) {
    m_llibWindow->HideBubbleTip();
    m_llibWindow->OnMinimize();
  }
  if (m_resizable) m_resizable->OnMiniaturize();
}

void LMacWindowManager::WindowDidDeminiaturize() {
  if (m_llibWindow) m_llibWindow->OnRestore();
}

void LMacWindowManager::WindowWillResize() {
  // Must run before the frame changes, since WindowDidResize hands this frame over as the old one.
  if (m_resizable && m_window) m_previousFrame = m_window->Frame();
}

void LMacWindowManager::WindowDidResize() {
  if (m_resizable && m_window) m_resizable->OnDidResize(m_window, m_previousFrame);
}

// Posts for each subview before going down into it; the starting view itself gets no notification.
void LMacWindowManager::NotifySubviewsOfView(LCocoaView* view, const char* notification) {
  if (!view) return;
  for (LCocoaView* sub : view->Subviews()) {
    LCocoaApplication::Shared().Notifications().Post(notification, sub);
    NotifySubviewsOfView(sub, notification);
  }
}

namespace {
// Every owner-drawn view below view hears of the window's new backing scale.
void TellPaintViews(LCocoaView* view, double oldScale) {
  if (!view) return;
  for (LCocoaView* sub : view->Subviews()) {
    if (auto* paint = dynamic_cast<LCocoaPaintControlImpl*>(sub)) paint->BackingScaleDidChange(oldScale);
    TellPaintViews(sub, oldScale);
  }
}
}  // namespace

void LMacWindowManager::WindowDidChangeBackingProperties(double oldScale) {
  if (!m_window) return;
  TellPaintViews(m_window->ContentView(), oldScale);
  // Owner-drawn views have heard of every change by now, but the rest runs only when the whole
  // part of the scale differs: 1.0 to 1.5 stops here, 1.5 to 2.0 goes on.
  if (std::trunc(oldScale) == std::trunc(m_window->BackingScaleFactor())) return;
  if (!m_llibWindow) return;
  // The new cell must be in place before the views are notified and the layout is refitted.
  UpdateCharacterSize();
  NotifySubviewsOfView(m_window->ContentView(), kLViewFrameDidChange);
  if (m_resizable) m_resizable->FitToScreen();
  if (m_llibWindow) m_llibWindow->Redraw();
}

// ---- Full screen ----

bool LMacWindowManager::IsWindowInFullScreen() const { return m_window && m_window->IsInFullScreen(); }

void LMacWindowManager::WindowDidEnterFullScreen() {
  Later(this, [](LMacWindowManager* m) { m->RelayoutControls(); });
}

// Runs at most one follow-up per exit, the first that applies: close, hide, set a frame, redraw.
// Each waits for a later turn of the main loop.
void LMacWindowManager::WindowDidExitFullScreen() {
  m_togglingFullScreenOut = false;
  if (m_closeOnExit) {
    m_closeOnExit = false;
    Later(this, [](LMacWindowManager* m) {
      if (m->m_llibWindow && m->m_llibWindow->IsOpen()) {
        m->m_llibWindow->OnClose();
      } else if (m->m_window) {
        if (LCocoaView* content = m->m_window->ContentView()) content->RemoveFromSuperview();
        m->m_window->Close();
      }
    });
  } else if (m_hideOnExit) {
    m_hideOnExit = false;
    Later(this, [](LMacWindowManager* m) {
      if (m->m_window) m->m_window->OrderOut();
    });
  } else if (m_frameAfterExit.width > 0 || m_frameAfterExit.height > 0) {
    Later(this, [](LMacWindowManager* m) {
      if (m->m_window) m->m_window->SetFrame(m->m_frameAfterExit);
      // Cleared only after use, because the step reads the frame from the manager when it runs. An
      // empty frame means none is pending.
      m->m_frameAfterExit = LPointRect{};
    });
  } else if (m_redrawOnExit) {
    m_redrawOnExit = false;
    Later(this, [](LMacWindowManager* m) {
      if (m->m_llibWindow && m->m_llibWindow->IsVisible()) m->m_llibWindow->Redraw();
    });
  }
}
