#pragma once
// LCocoaViewBase, the base of window content views and owner-drawn controls: it hands mouse,
// key and modifier events to the window layer's handler objects attached to it (event_handlers.h)
// and keeps the press, pointer-inside and drag state of the view. Then LCocoaWindowContentView,
// the content view of every window and embedded window: enabling and disabling all its controls
// at once, the radio-button groups made in the window, and its key handler.
//
// Main thread only. The dragged view and the last key pressed are process-wide, main thread too.

#include <cstdint>
#include <vector>

#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"
#include "platform/views/event_handlers.h"
#include "platform/views/view.h"

class LViewWindow;
class LPaintControl;

class LCocoaViewBase : public LCocoaView, public LControlPeerClient {
 public:
  // A view shown by a plain view peer.
  explicit LCocoaViewBase(const LPointRect& frame);

  // The window object of the nearest content view at or above this view; null once that window
  // object has been destroyed (its association is cleared then), so a view never leads to a
  // window object that is gone.
  LViewWindow* LlibWindow() const;

  // ---- Handlers (not owned) ----
  LMouseHandler* MouseHandler() const { return m_mouseHandler; }
  // A change replaces the handler; a new handler while the pointer is over the view gets
  // OnMouseEnter at once.
  void SetMouseHandler(LMouseHandler* handler);
  LKeyHandler* KeyHandler() const { return m_keyHandler; }
  // Stored only when it is the current one, null, or no handler is set yet: an attached handler
  // is never replaced by another without being cleared first.
  void SetKeyHandler(LKeyHandler* handler);
  LDragSource* DragSource() const { return m_dragSource; }
  void SetDragSource(LDragSource* source) { m_dragSource = source; }
  LDropTarget* DropTarget() const { return m_dropTarget; }
  // The view takes drags while a target is set (platform/views/drag_drop.cpp).
  void SetDropTarget(LDropTarget* target);
  LDragDropHandler* DragDropHandler() const { return m_dragDropHandler; }
  void SetDragDropHandler(LDragDropHandler* handler) { m_dragDropHandler = handler; }

  // True with a mouse or key handler attached.
  virtual bool AcceptsFirstResponder() const;

  // ---- Mouse events (positions relative to this view, in points) ----
  // Routes an event by its kind and button to the operations below.
  void HandleMouseEvent(const LMouseEventData& event);
  void MouseDown(const LMouseEventData& event);
  void RightMouseDown(const LMouseEventData& event);
  void MouseUp(const LMouseEventData& event);
  void RightMouseUp(const LMouseEventData& event);
  void MouseMoved(const LMouseEventData& event);
  void MouseDragged(const LMouseEventData& event);
  void MouseEntered(const LMouseEventData& event);
  void MouseExited(const LMouseEventData& event);
  virtual void ScrollWheel(const LMouseEventData& event);
  // A drag session from this view ended: a pending press ends; a left release is dispatched.
  void DraggingSessionEnded(const LMouseEventData* leftRelease);

  bool MouseIsDown() const { return m_mouseDown; }
  bool MouseIsIn() const { return m_mouseIn; }
  bool MouseIsDragging() const { return m_mouseDragging; }
  // The view in which the current mouse drag started; null when no drag is in progress.
  static LCocoaViewBase* DraggedView();

  // ---- Keys ----
  bool HandleKeyDown(const LKeyEventData& key) override;
  bool HandleKeyUp(const LKeyEventData& key) override;
  // The modifier keys now held (LKeyModifier bits). True when a change was reported to the key
  // handler and it took it.
  bool FlagsChanged(uint32_t modifiers) override;
  // The last key value pressed, as the modifier changes keep it (process-wide).
  static uint32_t LastKeyPressed();

  // ---- LControlPeerClient ----
  void PeerClicked() override {}
  void PeerTextEdited(const char*) override {}
  void PeerMouse(const LMouseEventData& event) override { HandleMouseEvent(event); }
  // Drags over the view go to its drop target (platform/views/drag_drop.cpp).
  const char* PeerDragEntered(const char* const* types, int count, bool fromThisProgram, double x, double y) override;
  void PeerDragMoved(double x, double y) override;
  void PeerDragExited() override;
  bool PeerDropped(const char* type, const void* data, size_t length, double x, double y) override;

 protected:
  // A view shown by a control peer of the kind (owner-drawn and scroll views).
  LCocoaViewBase(const LPointRect& frame, LControlKind kind);
  ~LCocoaViewBase() override;
  LControlPeer* ControlPeer() const { return m_controlPeer; }
  // The owner-drawn control whose key operations the view uses, if any.
  virtual LPaintControl* KeyControl() const { return nullptr; }

 private:
  // False when another window is modal and key and does not own this view's window.
  bool EventAllowedWhileModal() const;
  bool HandlerActive() const { return m_mouseHandler && IsEnabled(); }
  // A release; only the left one ends a drag.
  void ButtonUp(const LMouseEventData& event, bool left);

  LMouseHandler* m_mouseHandler = nullptr;
  LKeyHandler* m_keyHandler = nullptr;
  LDragSource* m_dragSource = nullptr;
  LDropTarget* m_dropTarget = nullptr;
  LDragDropHandler* m_dragDropHandler = nullptr;
  LControlPeer* m_controlPeer = nullptr;  // the peer, when it is a control peer
  bool m_mouseDown = false;
  bool m_mouseIn = false;
  bool m_mouseDragging = false;
};

// Converts a point in from's coordinates into to's (both in one window's view tree; null stands
// for the window's content coordinates). Scroll views shift their subviews by their position.
void LConvertPoint(const LCocoaView* from, const LCocoaView* to, double* x, double* y);

class LCocoaWindowContentView : public LCocoaViewBase {
 public:
  LCocoaWindowContentView(const LPointRect& frame, LViewWindow* window);
  ~LCocoaWindowContentView() override;
  bool IsWindowContentView() const override { return true; }

  // Disabling disables every enabled direct subview that answers IsEnabled and remembers the
  // ones that were disabled already; enabling enables the others again, so a control disabled
  // before stays disabled. No change does nothing.
  bool AnswersEnabled() const override { return true; }
  void SetEnabled(bool enabled) override;
  // Inside an embedded window: its own flag and its superview's state; otherwise its own flag.
  bool IsEnabled() const override;
  bool IsParentEmbeddedWindow() const { return m_parentEmbedded; }
  // An opaque content view fills its bounds with the window background before its controls
  // draw; a view that is not lets its superview show through. Opaque at creation.
  bool IsOpaque() const { return m_opaque; }
  void SetOpaque(bool opaque) { m_opaque = opaque; }

  // The paint pass of the view's background (points): through its background painter
  // (background_painter.h) when one is attached; otherwise an opaque view fills its bounds with
  // the window background and a see-through one draws nothing.
  void DrawRect(cairo_t* cr);
  void PeerDraw(cairo_t* cr) override { DrawRect(cr); }
  // A background painter is measured again at each change of the view's size.
  void FrameDidChange() override;
  void SetIsParentEmbeddedWindow(bool flag) { m_parentEmbedded = flag; }

  // The radio group new radio buttons go into, or null. Setting one keeps it (retained) among
  // the window's groups; null is ignored.
  LCocoaView* CurrentRadioButtonGroup() const { return m_radioGroup; }
  void SetCurrentRadioButtonGroup(LCocoaView* group);
  const std::vector<LCocoaView*>& RadioButtonGroups() const { return m_radioGroups; }

 private:
  bool m_enabled = true;
  bool m_parentEmbedded = false;
  bool m_opaque = true;
  LPointRect m_lastFrame;  // the frame FrameDidChange last saw
  LCocoaView* m_radioGroup = nullptr;
  std::vector<LCocoaView*> m_radioGroups;     // retained, in the order made
  std::vector<LCocoaView*> m_disabledChildren;  // not retained; compared only
};
