#pragma once
// LMacWindowManager: the delegate of every top-level window. It carries the window's events to
// the window object (close requests, activation, miniaturising, resizing, scale changes, full
// screen, Escape), computes the window's character cell, and keeps the embedded windows shown
// inside it.
//
// Main thread only. After CloseWindow it answers without a window object and most events do
// nothing.

#include <cstdint>
#include <vector>

#include "platform/backend/peer_types.h"
#include "platform/views/object.h"

class LCocoaWindow;
class LCocoaView;
class LViewWindow;

// The window layer's resize limits (a window's LResizable part), as the manager calls them.
class LResizableHandler {
 public:
  virtual void OnDidResize(LCocoaWindow* window, const LPointRect& previousFrame) = 0;
  // True lets the platform zoom; false means the handler sent a command instead.
  virtual bool ShouldZoom() = 0;
  virtual void OnMiniaturize() = 0;
  // Keeps the window on its screen and lays it out again (LFitWindowToScreen).
  virtual void FitToScreen() = 0;

 protected:
  ~LResizableHandler() = default;
};

class LMacWindowManager : public LCocoaObject {
 public:
  // The only initialiser: retains the platform window, stores the window object and measures the
  // character cell.
  LMacWindowManager(LCocoaWindow* window, LViewWindow* llibWindow);

  LCocoaWindow* Window() const { return m_window; }
  LViewWindow* LlibWindow() const { return m_llibWindow; }
  void SetLlibWindow(LViewWindow* window) { m_llibWindow = window; }
  LResizableHandler* ResizableHandler() const { return m_resizable; }
  void SetResizableHandler(LResizableHandler* handler) { m_resizable = handler; }
  bool CloseWindowByEsc() const { return m_closeWindowByEsc; }
  void SetCloseWindowByEsc(bool flag) { m_closeWindowByEsc = flag; }
  float CharWidthPixels() const { return m_charWidthPixels; }
  float CharHeightPixels() const { return m_charHeightPixels; }
  float CharWidthPoints() const { return m_charWidthPoints; }
  float CharHeightPoints() const { return m_charHeightPoints; }

  // ---- Life cycle ----
  // Detaches the window object, removes the child windows, then closes the window (after leaving
  // full screen when it is in or leaving full screen).
  void CloseWindow();
  void AddEmbeddedWindow(LViewWindow* window);
  void RemoveEmbeddedWindow(LViewWindow* window);
  const std::vector<LViewWindow*>& EmbeddedWindows() const { return m_embedded; }
  void RelayoutControls();

  // ---- Character cell ----
  void UpdateCharacterSize();

  // ---- Events from the window ----
  void WindowDidBecomeKey();
  void WindowDidResignKey();
  // The cancel action (Escape).
  void Cancel();
  // The bare space key equivalent arrives here; nothing more happens with it.
  void KeyDown() {}
  void HandleAppActivation(int command);
  void HandleAppDeactivation(int command);
  bool WindowShouldClose();
  void WindowWillClose();
  void WindowWillMiniaturize();
  void WindowDidDeminiaturize();
  void WindowWillResize();
  void WindowDidResize();
  void WindowDidChangeBackingProperties(double oldScale);
  void NotifySubviewsOfView(LCocoaView* view, const char* notification);

  // ---- Full screen ----
  void WindowWillEnterFullScreen() {}
  void WindowDidEnterFullScreen();
  void WindowWillExitFullScreen() { m_togglingFullScreenOut = true; }
  void WindowDidExitFullScreen();
  bool IsWindowInFullScreen() const;
  bool IsWindowTogglingFullScreen() const { return m_togglingFullScreenOut; }
  void HideWindowOnExitingFullScreen() { m_hideOnExit = true; }
  void CloseWindowOnExitingFullScreen() { m_closeOnExit = true; }
  void RedrawWindowOnExitingFullScreen() { m_redrawOnExit = true; }
  void SetWindowFrameOnExitingFullScreen(const LPointRect& frame) { m_frameAfterExit = frame; }
  // Full screen, auto-hidden menu bar, hidden dock.
  uint32_t FullScreenPresentationOptions() const { return 1030; }

 protected:
  ~LMacWindowManager() override;

 private:
  void StopObserving();
  // Sends command (none for 0) to the window on each application notification name, in place of
  // the command and observer that *storedCommand and *observer held.
  void SendCommandOnAppNotification(const char* name, int command, int* storedCommand, uint64_t* observer);

  LCocoaWindow* m_window;
  LViewWindow* m_llibWindow;
  LResizableHandler* m_resizable = nullptr;
  float m_charWidthPixels = 0, m_charHeightPixels = 0, m_charWidthPoints = 0,
        m_charHeightPoints = 0;
  std::vector<LViewWindow*> m_embedded;
  LPointRect m_previousFrame;
  bool m_togglingFullScreenOut = false;
  bool m_closeOnExit = false;
  bool m_hideOnExit = false;
  bool m_redrawOnExit = false;
  LPointRect m_frameAfterExit;
  bool m_closeWindowByEsc = false;
  int m_activationCommand = 0;
  int m_deactivationCommand = 0;
  uint64_t m_activationObserver = 0;
  uint64_t m_deactivationObserver = 0;
};
