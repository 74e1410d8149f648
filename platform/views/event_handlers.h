#pragma once
// The window layer's handler objects that views call back: LMouseHandler (pointer events in
// window pixels) and LKeyHandler (key values and typed characters), and the drag-and-drop objects
// a view keeps for the window layer (opaque here). Views hold handlers by plain pointer and never
// free them; a handler's owner detaches it before the handler dies.
//
// Main thread only.

#include <cstdint>

class LViewWindow;
class LCocoaViewBase;
class LDragSource;
class LDropTarget;
class LDragDropHandler;

// Receives the pointer events of one view, in window pixels (see mouse_dispatch.h). Every
// operation does nothing by default.
class LMouseHandler {
 public:
  LMouseHandler() = default;
  LMouseHandler(const LMouseHandler&) = delete;
  LMouseHandler& operator=(const LMouseHandler&) = delete;
  // Detaches the handler from its view.
  virtual ~LMouseHandler();

  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnLButtonDown(int x, int y) {}
  virtual void OnLButtonDblClk(int x, int y) {}
  virtual void OnLButtonUp(int x, int y) {}
  virtual void OnRButtonUp(int x, int y) {}
  virtual void OnRButtonDown(int x, int y) {}
  virtual void OnMouseMove(int x, int y) {}
  virtual void ReservedMouseHook() {}
  virtual void OnMouseWheel(int x, int y, int delta) {}
  virtual void OnMouseHWheel(int x, int y, int delta) {}

  // Stores the window and hooks the handler to view (null: the window's content view). A
  // handler attached elsewhere is detached first. When the view carries the event-monitor mark
  // (kLEventMonitorKey, value 1), the handler hears every pointer event of the view's window
  // through an application-wide monitor instead, in main-screen pixels.
  void Attach(LViewWindow* window, LCocoaViewBase* view = nullptr);
  // Unhooks the handler from its view; the window is forgotten too.
  void Detach();

  LViewWindow* m_window = nullptr;
  LCocoaViewBase* m_view = nullptr;  // not retained: the view detaches the handler when it goes
  uint64_t m_monitorId = 0;          // the application-wide mouse monitor, when one is used
};

// Offered the keys of the view it is attached to. Each operation answers true when it handled
// the key; the base answers false.
class LKeyHandler {
 public:
  virtual bool OnChar(char character) { return false; }
  virtual bool OnKeyDown(uint32_t keyValue) { return false; }
  virtual bool OnKeyRepeat(uint32_t keyValue) { return false; }
  virtual bool OnKeyUp(uint32_t keyValue) { return false; }

 protected:
  ~LKeyHandler() = default;
};
