#pragma once
// LCocoaView: the view of the view layer (a rectangle in its superview, flipped: origin at the top
// left, y downwards, in points) with its tag (the control ID), its subviews (retained) and its
// peer on the screen. It also carries the command routing of the view layer: event-key command
// IDs, synchronous sends, posts to the main thread and the walk up the view chain.
//
// Main thread only, except PostCommandExtraDetailToWindow, which any thread may call.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"
#include "platform/views/object.h"

class LCocoaWindow;
class LViewWindow;
class LCommandData;
struct LKeyEventData;

// The command side of an owner-drawn control, reached by commands posted to its view after its
// window went.
class LPaintControlCommandTarget {
 public:
  virtual void OnPaintControlCommand(int command, int extraDetail) = 0;

 protected:
  ~LPaintControlCommandTarget() = default;
};

// The editing actions a text control answers to.
enum LEditAction { kLEditCut, kLEditCopy, kLEditPaste, kLEditSelectAll };

class LCocoaControl;

class LCocoaView : public LCocoaObject {
 public:
  explicit LCocoaView(const LPointRect& frame);

  // ---- Geometry and the view tree ----
  const LPointRect& Frame() const { return m_frame; }
  void SetFrame(const LPointRect& frame);
  int Tag() const { return m_tag; }
  void SetTag(int tag) { m_tag = tag; }
  bool IsHidden() const { return m_hidden; }
  void SetHidden(bool hidden);
  // Hidden itself or through an ancestor.
  bool IsHiddenOrHasHiddenAncestor() const;
  void AddSubview(LCocoaView* view);
  // Adds the view below all other subviews (drawn first).
  void AddSubviewAtBack(LCocoaView* view);
  // Takes the view out of its superview (or its window, for a content view).
  void RemoveFromSuperview();
  LCocoaView* Superview() const { return m_superview; }
  const std::vector<LCocoaView*>& Subviews() const { return m_subviews; }
  // The window the view is in (through its top view), or null.
  LCocoaWindow* Window() const;
  // In a superview, or the content view of a window.
  bool HasSuperview() const { return m_superview || m_hostWindow; }
  // The first view of the tree below (and including) this one with the tag.
  LCocoaView* ViewWithTag(int tag);
  LViewPeer* Peer() const { return m_peer; }
  // The tooltip the screen shows while the pointer rests on the view; empty for none.
  const std::string& ToolTip() const { return m_toolTip; }
  void SetToolTip(const char* utf8);
  void SetNeedsDisplay();
  // Set by LCocoaWindow for its content view.
  void SetHostWindow(LCocoaWindow* window) { m_hostWindow = window; }

  // ---- Kinds and hooks that controls override ----
  virtual bool IsWindowContentView() const { return false; }
  // A radio group view: LFindControl looks inside it.
  virtual bool IsRadioGroup() const { return false; }
  // A numeric up-down input, whose field LFindControl finds inside it.
  virtual bool IsUpDown() const { return false; }
  // The control this view is (buttons, texts, inputs), or null for other views.
  virtual LCocoaControl* AsControl() { return nullptr; }
  virtual LPaintControlCommandTarget* PaintControlTarget() { return nullptr; }
  virtual bool CanRouteCommands() { return false; }
  // Key handling of the view (the content view's keyboard shortcuts); true when handled.
  virtual bool HandleKeyDown(const LKeyEventData& key) { return false; }
  // Offered a key before anything else while a text editor inside this view has the focus; true
  // when the view used it.
  virtual bool PerformKeyEquivalent(const LKeyEventData& key) { return false; }
  virtual bool HandleKeyUp(const LKeyEventData& key) { return false; }
  // The modifier keys held changed (LKeyModifier bits); true when the change was taken.
  virtual bool FlagsChanged(uint32_t modifiers) { return false; }
  // A text field or text view being edited: panels keep key equivalents from the menus then.
  virtual bool IsTextEditor() const { return false; }
  // A control that takes keys of its own while it holds the focus (a date field): the focus the
  // screen moves into it by Tab makes it the window's first responder, as a click does.
  virtual bool TakesKeysWhenFocused() const { return false; }
  // The control's click, as the test driver performs it; false when the view takes no clicks.
  virtual bool PerformClick() { return false; }
  // Editing of text controls: which actions the view answers to, performing one (true when it
  // did), its undo and redo, the view's own handling of a key, and ending the edit in progress
  // (a text field commits its text).
  virtual bool RespondsToEditAction(LEditAction action) { return false; }
  virtual bool PerformEditAction(LEditAction action) { return false; }
  virtual void Undo() {}
  virtual void Redo() {}
  virtual void KeyDown(const LKeyEventData& key) {}
  virtual void EndEditing() {}
  // The window made the view its first responder, or took that from it.
  virtual void DidBecomeFirstResponder() {}
  virtual void DidResignFirstResponder() {}

  // ---- Enabling and scrolling, in the views that have them ----
  // Whether the view answers IsEnabled and SetEnabled (controls, radio groups, owner-drawn views,
  // content views, scroll views); the others count as always enabled.
  virtual bool AnswersEnabled() const { return false; }
  virtual bool IsEnabled() const { return true; }
  virtual void SetEnabled(bool enabled) {}
  virtual bool IsScrollView() const { return false; }
  // Called after the frame or the hidden state changed.
  virtual void FrameDidChange() {}
  virtual void HiddenDidChange() {}
  virtual void SubviewFrameDidChange(LCocoaView* subview) {}
  // Where the coordinates of the view's subviews start, in points: a scroll view's position.
  virtual void BoundsOrigin(double* x, double* y) const { *x = *y = 0; }

  // ---- Focus and editing shortcuts ----
  // Ends text editing in the view's window before a control acts on a mouse press; only the
  // first call in one turn of the main loop acts.
  void LoseEditControlFocus();
  // The key-equivalent handling of text inputs; true when the key was taken.
  bool PerformKeyEquivalentCommon(const LKeyEventData& key);

  // ---- Event keys ----
  void SetCommandIdForKey(int command, const void* key);
  int GetCommandId(const void* key);
  bool SendCommandWithKey(const void* key, LViewWindow* window);

  // ---- Synchronous sends ----
  bool SendCommand(int command, LViewWindow* window) {
    return SendCommandWithExtraDetail(command, 0, window);
  }
  bool SendCommandWithExtraDetail(int command, int extraDetail, LViewWindow* window);
  // Every command reaches OnCommand; no test of this view's window.
  void SendCommandExtraDetail(int command, int extraDetail, LViewWindow* window);

  // ---- Posted sends ----
  bool PostCommandToWindow(int command, LViewWindow* window);
  // Any thread. Delivery on the main thread in a later turn of its loop.
  void PostCommandExtraDetailToWindow(int command, int extraDetail, LViewWindow* window);
  void PostCommandToPaintControl(int command, int extraDetail, LCocoaView* paintControlView);
  void HandlePostCommand(LCommandData* data);
  // The sender-based forms: the sender's tag, posted up the view chain.
  void PostCommand(LCocoaView* sender);
  void PostCommandWithId(LCocoaView* sender, int command, int64_t notifyCode);
  void PostCommandDelayed(LCocoaView* sender) { PostCommand(sender); }
  bool IsWindowView() const { return m_isWindowView; }
  void SetIsWindowView(bool flag) { m_isWindowView = flag; }

  // ---- Geometry helpers of window-layer code ----
  void SetLWindowRect(const LPointRect& r) { SetFrame(r); }
  void SetLWindowOrigin(double x, double y) { SetFrame({x, y, m_frame.width, m_frame.height}); }
  void SetLWindowSize(double w, double h) { SetFrame({m_frame.x, m_frame.y, w, h}); }

 protected:
  // For a view shown by a peer made elsewhere (a control); takes ownership of the peer.
  LCocoaView(const LPointRect& frame, LViewPeer* peer) : m_frame(frame), m_peer(peer) {}
  ~LCocoaView() override;

  // Which subviews a container view passes its enabled state on to.
  enum class LEnabledSubviews { kControls, kAnswering };
  // A container's SetEnabled: disabling disables those subviews and keeps in keptDisabled the ones
  // that were disabled already; enabling enables all but those again and empties the list.
  void PassEnabledToSubviews(bool enabled, LEnabledSubviews which, std::vector<LCocoaView*>& keptDisabled);

 private:
  void PostCommandInternal(LCocoaView* sender, int command, int64_t notifyCode);

  LPointRect m_frame;
  int m_tag = 0;
  bool m_hidden = false;
  bool m_isWindowView = false;
  LCocoaView* m_superview = nullptr;
  LCocoaWindow* m_hostWindow = nullptr;
  std::vector<LCocoaView*> m_subviews;
  LViewPeer* m_peer = nullptr;
  std::string m_toolTip;
};
