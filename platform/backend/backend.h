#pragma once
// The backend: the one door through which the view layer (platform/views) reaches a screen. The
// view layer's objects hold all state and behaviour; a backend only shows them and reports what
// the user did. Two backends implement it: the headless backend (platform/backend/headless),
// which runs on a virtual clock with scripted input, and the GTK 3 backend (platform/gtk).
//
// Rules every backend keeps, so both run one body of code:
// - Geometry is in points (device-independent units), origin at the top left of the primary
//   screen, y downwards. A view's frame is relative to its parent view. Pixels are points times
//   the screen's scale.
// - A peer never decides anything itself: user actions reach the model only through the client
//   interfaces of the peers (LWindowPeerClient, LControlPeerClient, ...), and the model then calls
//   the peer back.
// - Every call happens on the main thread, except LMainQueue::Post.
// - The peers are split by kind (view_peer.h, list_peer.h, choice_peer.h, tab_strip_peer.h,
//   toolbar_peer.h, window_peer.h, menu_peer.h); each Create call below hands the new peer to
//   the caller, who owns and deletes it (a list, choice, tab strip or tool bar peer before the
//   view peer it came with). Later window-layer work adds peer kinds in files of their own; keep
//   each one as narrow as these.

#include <atomic>
#include <cstdint>

#include "foundation/formats/print_choice.h"
#include "platform/backend/choice_peer.h"
#include "platform/backend/file_panel_peer.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/menu_peer.h"
#include "platform/backend/notification_peer.h"
#include "platform/backend/tab_strip_peer.h"
#include "platform/backend/toolbar_peer.h"
#include "platform/backend/window_peer.h"

class LMainQueue;

class LBackend {
 public:
  virtual ~LBackend() = default;
  virtual const char* Name() = 0;
  // A number that no other backend of this process had or will have. Caches that belong to one
  // backend are keyed by it, not by the backend's address, which a backend made after another
  // was deleted may be given again.
  uint64_t InstanceId() const { return m_instanceId; }

  // Run loop. Now: a monotonic clock in milliseconds (virtual in the headless backend).
  virtual int64_t NowMs() = 0;
  // Runs the loop once: waits at most limitMs (-1 = no limit) for a source, handles the first
  // one (queued main-thread tasks count as one), and returns true, or false when the limit passed.
  virtual bool RunOnce(int64_t limitMs) = 0;
  // Handles every input event already waiting, without waiting. While modalWindow is set, key and
  // mouse input of other windows is dropped.
  virtual void PumpPendingEvents(LWindowPeer* modalWindow) = 0;
  // One-shot timers on the main thread.
  virtual uint64_t AddTimer(int64_t delayMs, LTimerCallback* callback) = 0;
  // A timer of a periodic look at something outside the program (the books another process
  // changes): a screen fires it as any timer; a backend whose time is virtual fires it only when
  // its clock passes it for another reason, never as the work that keeps a loop from being idle.
  // Cancelled by CancelTimer.
  virtual uint64_t AddPollTimer(int64_t delayMs, LTimerCallback* callback) { return AddTimer(delayMs, callback); }
  virtual void CancelTimer(uint64_t timerId) = 0;
  // A nested main loop for a modal window; returns the code given to StopModal for the
  // innermost loop.
  virtual int RunModal(LWindowPeer* window) = 0;
  virtual void StopModal(int code) = 0;
  // Makes a descriptor a source of the loop: while it is readable (or at its end), RunOnce wakes
  // and counts it as handled. For waits that poll the descriptor themselves after each turn.
  // Returns an id for UnwatchDescriptor; 0 when the backend cannot watch descriptors.
  virtual uint64_t WatchDescriptor(int fd) { return 0; }
  virtual void UnwatchDescriptor(uint64_t id) {}

  // Screens; index 0 is the primary (main) screen.
  virtual int ScreenCount() = 0;
  virtual LScreenInfo Screen(int index) = 0;
  // The screen that holds most of the rectangle (screen points); 0 when none does.
  virtual int ScreenForRect(const LPointRect& rect) = 0;

  // Null when the current layout has no table.
  virtual const LKeyboardLayoutTable* KeyboardLayout() = 0;
  // Counts layout changes; a cache compares it to know when to reload.
  uint64_t KeyboardLayoutGeneration() const { return m_layoutGeneration; }
  LTextMetrics* TextMetrics() { return m_metrics; }

  virtual LWindowPeer* CreateWindowPeer(LWindowPeerClient* client,
                                        const LWindowPeerParams& params) = 0;
  virtual LViewPeer* CreateViewPeer(const LPointRect& frame) = 0;
  virtual LControlPeer* CreateControlPeer(LControlKind kind, LControlPeerClient* client,
                                          const LPointRect& frame) = 0;
  // A list with its scroll container; null when the backend shows no lists.
  virtual LListPeer* CreateListPeer(LListPeerClient* client, const LPointRect& frame) {
    return nullptr;
  }
  // A pull-down list, or with comboBox a combo box; null when the backend shows none.
  virtual LChoicePeer* CreateChoicePeer(bool comboBox, LChoicePeerClient* client,
                                        const LPointRect& frame) {
    return nullptr;
  }

  // The tab strip of a tab view; null when the backend shows none.
  virtual LTabStripPeer* CreateTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame) {
    return nullptr;
  }

  // A window's tool bar; null when the backend shows none.
  virtual LToolbarPeer* CreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) {
    return nullptr;
  }

  // Runs an alert modally above parent (null: free-standing, centred on the main screen) and
  // returns how it ended. Mouse and key input of other windows is held off meanwhile.
  virtual LAlertResult RunAlert(const LAlertParams& params, LWindowPeer* parent) = 0;

  // Runs the colour chooser modally above parent (null: free-standing) from the colour initial
  // (red, green, blue from 0 to 1). True with the colour chosen stored when the user chose one;
  // false when they cancelled or the backend has no chooser.
  virtual bool RunColorChooser(LWindowPeer* parent, const double initial[3], double chosen[3]) { return false; }
  // Runs the print panel modally above parent (null: free-standing): true when the user chose
  // Print, with the answer filled; false when cancelled or when the backend shows no panel.
  virtual bool RunPrintPanel(const LPrintPanelRequest& request, LWindowPeer* parent, LPrintPanelAnswer* answer) {
    return false;
  }

  // Runs a save, open or folder panel modally above parent: true when the user chose a file or folder,
  // with the answer filled; false when cancelled or when the backend shows no panel.
  virtual bool RunFilePanel(const LFilePanelRequest& request, LWindowPeer* parent, LFilePanelAnswer* answer) {
    return false;
  }

  // The queue of work for the main thread; the loop runs it as one source.
  virtual LMainQueue& Queue() = 0;

  // Cursors. The backend keeps every cursor made, under the caller's id (a resource id above
  // 0), for its whole life: HasCursor tells whether an id was made, MakeCursor makes one (false
  // when the picture is empty or refused; an id already made is kept as it is), SetCursor shows
  // one over every window of the program (kLArrowCursorId or an unknown id: the arrow).
  // While hidden, no cursor shows until SetCursorHidden(false).
  virtual bool HasCursor(int id) { return false; }
  virtual bool MakeCursor(int id, const LCursorImage& image) { return false; }
  virtual void SetCursor(int id) {}
  virtual void SetCursorHidden(bool hidden) {}

  // The pointer: the one monitor of the program's pointer events (null removes it), and where
  // the pointer is now in screen points (false when the backend cannot tell).
  virtual void SetMouseMonitor(LMouseMonitorClient* monitor) {}
  virtual bool MouseLocation(double* x, double* y) { return false; }

  // Menus (null where the backend has none): menu and item peers, the menu bar of a window (null
  // takes it away), and a context menu shown at a point of the screen (points) over window, which
  // returns once the menu has closed (after the chosen item's client heard of it).
  // Minimizes every shown window of the program (Minimize All); a screen without minimizing
  // does nothing.
  virtual void MinimizeAllWindows() {}
  virtual LMenuPeer* CreateMenuPeer() { return nullptr; }
  virtual LMenuItemPeer* CreateMenuItemPeer(LMenuItemPeerClient* client, bool separator) { return nullptr; }
  virtual void SetMenuBar(LWindowPeer* window, LMenuPeer* bar) {}
  virtual void PopUpMenu(LMenuPeer* menu, LWindowPeer* window, double x, double y) {}
  // Floating tips.
  virtual LTipPeer* CreateTipPeer() { return nullptr; }
  // The desktop's notification centre for the client (the caller owns the peer); null when the
  // backend has none.
  virtual LNotificationPeer* CreateNotificationPeer(LNotificationPeerClient* client) { return nullptr; }

 protected:
  // What KeyboardLayoutGeneration and TextMetrics answer: the backend counts each layout change
  // and sets the metrics its text is measured by.
  uint64_t m_layoutGeneration = 1;
  LTextMetrics* m_metrics = nullptr;

 private:
  static uint64_t NextInstanceId() {
    static std::atomic<uint64_t> next{0};
    return ++next;
  }
  const uint64_t m_instanceId = NextInstanceId();
};

// The backend the process uses. Installing one makes the calling thread the main thread; the
// caller keeps ownership and uninstalls (null) before deleting it.
void LInstallBackend(LBackend* backend);
LBackend* LGetBackend();
// True on the thread that installed the backend (the main thread).
bool LIsMainThread();
