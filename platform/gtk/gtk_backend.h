#pragma once
// LGtkBackend: the backend on real GTK 3 windows. The GLib main loop is the run loop: the main
// queue's eventfd is one of its sources, timers are GLib timeouts, and a modal run is a nested
// loop over the same context. Each window is a GtkWindow whose only child is the content view's
// container; a container (our own GtkContainer, "QmViewBox") places each child at its model
// frame. Key, focus, close and configure events go to the window's client as they arrive.
//
// Main thread only (the thread that made the backend), except the queue's Post.

#include <cstdint>
#include <map>

#include "platform/backend/backend.h"
#include "platform/backend/choice_peer.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/main_queue.h"
#include "platform/backend/menu_peer.h"
#include "platform/backend/peer_types.h"
#include "platform/backend/tab_strip_peer.h"
#include "platform/backend/toolbar_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"

typedef struct _GdkCursor GdkCursor;

class LGtkBackend : public LBackend {
 public:
  // Opens the display; Usable() is false when there is none (no DISPLAY or WAYLAND_DISPLAY).
  LGtkBackend();
  ~LGtkBackend() override;
  bool Usable() const { return m_usable; }

  const char* Name() override { return "gtk"; }
  int64_t NowMs() override;
  bool RunOnce(int64_t limitMs) override;
  void PumpPendingEvents(LWindowPeer* modalWindow) override;
  uint64_t AddTimer(int64_t delayMs, LTimerCallback* callback) override;
  void CancelTimer(uint64_t timerId) override;
  int RunModal(LWindowPeer* window) override;
  void StopModal(int code) override;
  // A GLib source for the descriptor (g_unix_fd_add) that wakes the loop while it is readable.
  uint64_t WatchDescriptor(int fd) override;
  void UnwatchDescriptor(uint64_t id) override;
  int ScreenCount() override;
  LScreenInfo Screen(int index) override;
  int ScreenForRect(const LPointRect& rect) override;
  const LKeyboardLayoutTable* KeyboardLayout() override;
  LWindowPeer* CreateWindowPeer(LWindowPeerClient* client, const LWindowPeerParams& params) override;
  LViewPeer* CreateViewPeer(const LPointRect& frame) override;
  LControlPeer* CreateControlPeer(LControlKind kind, LControlPeerClient* client,
                                  const LPointRect& frame) override;
  LAlertResult RunAlert(const LAlertParams& params, LWindowPeer* parent) override;
  // GTK's colour chooser dialog, modal above parent; Select chooses, Cancel and closing do not.
  bool RunColorChooser(LWindowPeer* parent, const double initial[3], double chosen[3]) override;
  // GtkPrintUnixDialog: gtk_print_panel.cpp.
  bool RunPrintPanel(const LPrintPanelRequest& request, LWindowPeer* parent, LPrintPanelAnswer* answer) override;
  // GtkFileChooserDialog: gtk_file_panels.cpp.
  bool RunFilePanel(const LFilePanelRequest& request, LWindowPeer* parent, LFilePanelAnswer* answer) override;
  LMainQueue& Queue() override { return m_queue; }
  // Lists and choices: gtk_list_view.cpp.
  LListPeer* CreateListPeer(LListPeerClient* client, const LPointRect& frame) override;
  LChoicePeer* CreateChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame) override;
  LTabStripPeer* CreateTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame) override;
  // Tool bars: gtk_tool_bar.cpp.
  LToolbarPeer* CreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) override;
  // Cursors are GdkCursors made from the pictures, set on every toplevel window (and on each
  // window made later, when it is realized).
  bool HasCursor(int id) override;
  bool MakeCursor(int id, const LCursorImage& image) override;
  void SetCursor(int id) override;
  void SetCursorHidden(bool hidden) override;
  void SetMouseMonitor(LMouseMonitorClient* monitor) override;
  bool MouseLocation(double* x, double* y) override;

  // Menus (gtk_menus.cpp): GtkMenu and GtkCheckMenuItem peers, the menu bar shown at the top of
  // the window's content, context menus run in a nested loop until they close. Tips (gtk_tips.cpp):
  // a popup window drawn with cairo.
  void MinimizeAllWindows() override;
  LMenuPeer* CreateMenuPeer() override;
  LMenuItemPeer* CreateMenuItemPeer(LMenuItemPeerClient* client, bool separator) override;
  void SetMenuBar(LWindowPeer* window, LMenuPeer* bar) override;
  void PopUpMenu(LMenuPeer* menu, LWindowPeer* window, double x, double y) override;
  LTipPeer* CreateTipPeer() override;
  // Notifications through the desktop's notification server (libnotify): gtk_notifications.cpp.
  LNotificationPeer* CreateNotificationPeer(LNotificationPeerClient* client) override;

  // Called when the desktop's keymap changes.
  void KeymapChanged();

 private:
  struct Modal {
    bool stopped = false;
    int code = 0;
  };
  bool m_usable = false;
  unsigned m_queueSource = 0;
  Modal* m_modal = nullptr;
  LKeyboardLayoutTable m_layout;
  bool m_layoutLoaded = false;
  bool m_layoutValid = false;
  LMainQueue m_queue;
  void ShowCursor();
  std::map<int, GdkCursor*> m_cursors;  // one reference each
  int m_cursor = kLArrowCursorId;
  bool m_cursorHidden = false;
  GdkCursor* m_blankCursor = nullptr;
};
