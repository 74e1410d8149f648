#pragma once
// LViewWindow: the window object of the window layer as the view layer sees it. The window
// layer's LWindow (ui/window/window.h) derives from it; the view layer reads these fields and calls
// these operations, and knows nothing else of the window layer.
//
// Main thread only, except CopyContentView and QueueCommand, which any thread may call while the
// object exists.

#include <cstdint>

class LCocoaView;
class LCocoaWindow;
class LMacWindowManager;

class LViewWindow {
 public:
  // Operations the view layer calls.
  virtual bool CanClose() = 0;
  virtual void UpdateCommandStates() = 0;
  virtual void OnClose() = 0;
  virtual void OnCommand(int command, int extraDetail) = 0;
  virtual void OnRestore() = 0;
  virtual void OnMinimize() = 0;
  virtual void OnActivate() = 0;
  virtual void OnDeactivate() = 0;
  // Hides the window's error bubble, if one shows; windows without bubble tips do nothing.
  virtual void HideBubbleTip() {}
  // Shows the window's error bubble with text at the control (0: at no control).
  virtual void ShowBubbleTip(int controlId, const char* text) {}
  // The control the showing bubble is attached to (0 for none), -1 when no bubble shows.
  virtual int BubbleTipTarget() const { return -1; }
  // Lays the window out again after its client size changed (LFitWindowToScreen's second half).
  virtual void RelayoutForClientSize(int widthPixels, int heightPixels) {}
  // An embedded window that scrolls: its content was scrolled horizontally or vertically.
  virtual void OnHScroll(int position) {}
  virtual void OnVScroll(int position) {}

  // The content view exists, is in its window (or superview) and the window is not closing.
  bool IsOpen() const;
  // Top-level: the platform window is visible. Embedded: the view (its scroll view when it
  // scrolls) is attached and neither it nor an ancestor is hidden.
  bool IsVisible() const;
  bool IsCreated() const { return m_created; }
  // Marks the content view (or the window) for redrawing.
  void Redraw();
  // The content view with a reference for the caller (null when none); any thread.
  LCocoaView* CopyContentView() const;
  // Posts command with extra detail 0 to this window through its content view; nothing when the
  // view or its window association is missing. Any thread.
  void QueueCommand(int command);
  // Delivers a command now: dropped unless the window is open; then the state refresh when the
  // window is still open and visible.
  void SendCommandNow(int command, int extraDetail);

  // Fields the view layer reads and writes.
  LCocoaView* m_view = nullptr;  // retained; changed only through SetContentView
  bool m_closing = false;
  LCocoaWindow* m_platformWindow = nullptr;
  LMacWindowManager* m_manager = nullptr;  // retained
  bool m_panelWindow = false;
  bool m_topLevel = false;
  bool m_horizontalScroller = false;
  bool m_verticalScroller = false;
  LCocoaView* m_scrollView = nullptr;  // the embedded window's scroll view, when it scrolls
  bool m_created = false;
  float m_charWidthPixels = 8;
  float m_charHeightPixels = 17;
  float m_charWidthPoints = 8;
  float m_charHeightPoints = 17;
  bool m_modal = false;

  // Replaces the content view (retained), under the lock that CopyContentView takes.
  void SetContentView(LCocoaView* view);

 protected:
  LViewWindow() = default;
  // Clears the window association of a content view that is still set, so a view that outlives
  // its window object never leads to it.
  ~LViewWindow();
};
