#pragma once
// LEmbeddedWindow: a window that lives inside another window's view instead of a platform window
// of its own: settings, property and wizard pages, the item-lines editor. Its content view sits
// in the parent's view, inside a scroll view when the page may be larger than its place; it
// shares the parent's platform window and window manager, routes its commands to the parent, and
// lays its controls out in the visible part of its scroll area.
//
// Life: constructed (no views) -> attached (Attach: views made, 'wrdy' queued) -> created
// (OnCreate ran) -> destroyed (Destroy). The page container decides when each step happens.
//
// Main thread only.

#include "platform/views/scroll_view.h"
#include "ui/window/window.h"

class LEmbeddedWindow : public LDialogBase {
 public:
  // The scrollers are copied into the window's own flags (m_horizontalScroller,
  // m_verticalScroller).
  explicit LEmbeddedWindow(LScrollers scrollers);
  virtual ~LEmbeddedWindow();
  LEmbeddedWindow(const LEmbeddedWindow&) = delete;
  LEmbeddedWindow& operator=(const LEmbeddedWindow&) = delete;

  void OnCreate() override = 0;
  // Help belongs to the enclosing window: 'ahlp' is posted to it.
  void OnHelp() override { PostCommand(kLCmdHelp); }
  void OnHScroll(int) override {}
  void OnVScroll(int) override {}
  // Lays the table out in the visible area; when it needs more room than shows, the scrollers
  // take their width off the other direction, the table is laid out again in what is left, and
  // the scrolled area becomes the larger of what the table needs and what is left.
  void OnSize(int x, int y, int width, int height) override;
  // A page never runs a modal loop of its own: ending it ends its top-level window's loop.
  void EndDialog(int code) override;

  // Makes the views inside parent's view and ties the child to the parent's window. Under a
  // parent that is not in a managed window, the views exist but the child gets no window, no
  // owner and no 'wrdy': it stays a plain view tree that receives no commands.
  void Attach(LWindow* parent);
  // Attach, OnCreate, the created flag, the state refresh.
  void Create(LWindow* parent);
  // The same, placed at (0, 0, width, height) pixels before and after OnCreate.
  void CreateAt(LWindow* parent, int width, int height);
  // Builds the child from a dialog template inside parent: attached, the template's layout
  // callback run (offsets 0, no standard buttons), sized to the larger of the template's size
  // and what its table needs (plus the bottom margin), then created at that size.
  void CreateFromTemplate(LWindow* parent, const LDialogTemplate& t);
  // Places the child at a pixel rectangle of the parent's view and, once created, lays it out.
  void SetRect(int x, int y, int width, int height);
  // Tears the child down: its view leaves the parent, it leaves the window manager and hears no
  // more commands. The object may be attached again.
  void Destroy();
  // Enables or disables the outermost view (the scroll view of a scrolling child) and redraws it.
  void EnableWindow(bool enabled);

  // The visible size in pixels: the scroll view's frame when bound, else the client size.
  int GetVisibleWidth() const;
  int GetVisibleHeight() const;
  // The scrolled area of a scrolling child, else the client size.
  void GetScrollSize(int* width, int* height) const;
  // A scrolling child sets its scrolled area; others size their content view (LWindow's rule).
  void SetContentSize(int width, int height);
  // Once created and attached: OnSize with the scrolled area (or the content bounds) in pixels.
  void RelayoutToContent();

  LWindow* Parent() const { return m_parent; }
  bool Scrolls() const { return m_scrollers != kLNoScrollers; }
  LScrollView& ScrollObject() { return m_scrollObject; }
  bool IsOpaque() const { return m_opaque; }

 protected:
  // Derived pages may clear it before Attach to keep their view see-through.
  bool m_opaque = true;
  bool m_lastFlag = false;

 private:
  // The scroller width in pixels at the child's scale.
  int ScrollerWidthPixels() const;
  // Sizes the attached window, runs OnCreate, sizes it again as made, then gives its controls
  // their mnemonics and states.
  void CreateAtSize(int width, int height);

  LWindow* m_parent = nullptr;
  LScrollView m_scrollObject;
  LCustomCocoaScrollView* m_outerScroll = nullptr;  // kept by the parent's view while attached
  LScrollers m_scrollers = kLNoScrollers;
};

// The layout element that places an embedded window (not owned; shared by clones) in its parent's
// layout. Showing and the visibility question act only while the window's view is attached and
// the window is not closing.
class LGUILayoutWindowElement : public LGUILayoutElement {
 public:
  explicit LGUILayoutWindowElement(LEmbeddedWindow* window) : m_window(window) {}
  LEmbeddedWindow* Window() const { return m_window; }

  void Arrange(LWindow*, int x, int y, int width, int height) override {
    if (m_window) m_window->SetRect(x, y, width, height);
  }
  void Show(LWindow*, bool show) override {
    if (m_window && m_window->IsOpen()) m_window->Show(show);
  }
  bool AnyControlVisible(LWindow*) override { return m_window && m_window->IsOpen() && m_window->IsVisible(); }
  LGUILayoutElement* Clone() override { return CopyBase(new LGUILayoutWindowElement(m_window)); }

 private:
  LEmbeddedWindow* m_window;
};
