#pragma once
// The top-level windows of the view layer: LCocoaWindow (the platform window: frame, key and
// visible state, level, child windows, first responder, its peer on the screen), its two classes
// LCocoaWindowImpl and LCocoaPanelImpl, the window's content view, the application object
// (key window, modal loops, activation) with its notification centre, and window creation.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/views/object.h"
#include "platform/views/view.h"
#include "platform/views/view_base.h"

class LMacWindowManager;
class LViewWindow;

// Window levels.
constexpr int kLNormalWindowLevel = 0;
constexpr int kLFloatingWindowLevel = 3;
constexpr int kLModalPanelWindowLevel = 8;
constexpr int kLPopUpMenuWindowLevel = 101;

// Style mask bits.
constexpr uint32_t kLStyleTitled = 1;
constexpr uint32_t kLStyleClosable = 2;
constexpr uint32_t kLStyleMiniaturizable = 4;
constexpr uint32_t kLStyleResizable = 8;
constexpr uint32_t kLStyleFullScreen = 0x4000;

// Collection behaviour bits.
constexpr uint32_t kLCollectionFullScreenPrimary = 1u << 7;
constexpr uint32_t kLCollectionFullScreenAuxiliary = 1u << 8;

class LCocoaWindow : public LCocoaObject, public LWindowPeerClient {
 public:
  LCocoaWindow(const LPointRect& contentRect, uint32_t styleMask);

  // ---- State ----
  const LPointRect& Frame() const { return m_frame; }
  // Moves and sizes the content; the delegate hears of a size change as a resize.
  void SetFrame(const LPointRect& frame);
  uint32_t StyleMask() const { return m_styleMask; }
  void SetStyleMask(uint32_t mask) { m_styleMask = mask; }
  uint32_t CollectionBehavior() const { return m_collection; }
  void SetCollectionBehavior(uint32_t bits) { m_collection = bits; }
  int Level() const { return m_level; }
  void SetLevel(int level) { m_level = level; }
  const std::string& Title() const { return m_title; }
  void SetTitle(const char* title);
  // The smallest content size (points) a user resize may reach; frames the screen reports are
  // raised to it. 0 means no limit.
  void SetContentMinSize(double width, double height);
  double ContentMinWidth() const { return m_minWidth; }
  double ContentMinHeight() const { return m_minHeight; }
  bool IsVisible() const { return m_visible; }
  bool IsKeyWindow() const;
  bool IsMiniaturized() const { return m_miniaturized; }
  bool IsInFullScreen() const { return (m_styleMask & kLStyleFullScreen) != 0; }
  bool Enabled() const { return m_enabled; }
  // Enabled again while the window system gives it the focus (handed back by a dialog of it that
  // closed before the window was enabled), the window becomes the key window.
  void SetEnabled(bool enabled);
  double BackingScaleFactor() const { return m_scale; }
  // False while the window lies on no screen (the pixel cell then keeps its values).
  bool HasScreen() const { return m_hasScreen; }
  void SetHasScreen(bool flag) { m_hasScreen = flag; }

  void OrderFront();
  void OrderOut();
  // Shows the window and asks the screen to make it key; refused while it cannot become key.
  void MakeKeyAndOrderFront();
  void Miniaturize();
  void Deminiaturize();
  void ToggleFullScreen();

  // The close box as the user uses it: the delegate decides; without a delegate the window closes.
  void PerformClose();
  // Closes the window: hides it, takes away its screen peer and drops the reference the window
  // holds on itself while open. Calling it again does nothing.
  void Close();
  bool IsClosed() const { return m_closed; }

  LMacWindowManager* Delegate() const { return m_delegate; }
  void SetDelegate(LMacWindowManager* delegate) { m_delegate = delegate; }
  LCocoaView* ContentView() const { return m_content; }
  void SetContentView(LCocoaView* view);
  void ContentViewRemoved(LCocoaView* view);
  LCocoaView* FirstResponder() const { return m_firstResponder; }
  bool MakeFirstResponder(LCocoaView* view);

  void AddChildWindow(LCocoaWindow* child);
  void RemoveChildWindow(LCocoaWindow* child);
  const std::vector<LCocoaWindow*>& ChildWindows() const { return m_children; }
  LCocoaWindow* ParentWindow() const { return m_parent; }

  // Set by LoseEditControlFocus until the end of the current turn of the main loop.
  bool FirstResponderResignDone() const { return m_resignDone; }
  void SetFirstResponderResignDone(bool flag) { m_resignDone = flag; }

  LWindowPeer* Peer() const { return m_peer; }
  // Gives the window its screen peer (owned), made for it at creation.
  void AttachPeer(LWindowPeer* peer);

  // ---- Behaviour the two classes define ----
  virtual bool IsPanel() const { return false; }
  virtual bool IsOpaque() const { return true; }
  virtual bool CanBecomeKeyWindow() const { return !m_closed; }
  virtual bool CanBecomeMainWindow() const { return !m_closed; }
  // True when the key was taken as a key equivalent.
  virtual bool PerformKeyEquivalent(const LKeyEventData& key);
  virtual void KeyDown(const LKeyEventData& key);
  virtual void KeyUp(const LKeyEventData& key);

  // ---- LWindowPeerClient ----
  void PeerCloseRequested() override;
  void PeerBecameKey() override;
  void PeerResignedKey() override;
  bool PeerKeyDown(const LKeyEventData& key) override;
  bool PeerKeyUp(const LKeyEventData& key) override;
  void PeerModifiersChanged(uint32_t modifiers) override;
  void PeerFrameChanged(const LPointRect& contentFrame) override;
  void PeerScaleChanged(double oldScale, double newScale) override;
  void PeerMiniaturized() override;
  void PeerDeminiaturized() override;
  // The text being edited ends when the screen's focus went elsewhere; its view stays the first
  // responder only while the focus is in it.
  void PeerFocusMoved(LViewPeer* view) override;

  // True while a key event is being handled (the cancel action asks it).
  static bool CurrentEventIsKeyDown();

 protected:
  ~LCocoaWindow() override;
  // The key event the platform handles itself when nothing else took it: Escape runs the cancel
  // action.
  bool PlatformKeyDown(const LKeyEventData& key);
  bool m_enabled = true;

 private:
  // The window is minimized now (asked by the program or done by the window system): the
  // delegate hears it first.
  void NoteMiniaturized();
  void ApplyKeyState(bool key);

  LPointRect m_frame;
  uint32_t m_styleMask;
  uint32_t m_collection = 0;
  int m_level = kLNormalWindowLevel;
  std::string m_title;
  bool m_visible = false;
  bool m_miniaturized = false;
  bool m_closed = false;
  bool m_hasScreen = true;
  bool m_resignDone = false;
  double m_scale = 1.0;
  double m_minWidth = 0, m_minHeight = 0;
  LPointRect m_frameBeforeFullScreen;
  LMacWindowManager* m_delegate = nullptr;
  LCocoaView* m_content = nullptr;
  LCocoaView* m_firstResponder = nullptr;
  std::vector<LCocoaWindow*> m_children;
  LCocoaWindow* m_parent = nullptr;
  LWindowPeer* m_peer = nullptr;
};

class LCocoaWindowImpl : public LCocoaWindow {
 public:
  using LCocoaWindow::LCocoaWindow;
  bool CanBecomeKeyWindow() const override { return m_enabled && LCocoaWindow::CanBecomeKeyWindow(); }
  bool CanBecomeMainWindow() const override {
    return m_enabled && LCocoaWindow::CanBecomeMainWindow();
  }
};

class LCocoaPanelImpl : public LCocoaWindow {
 public:
  using LCocoaWindow::LCocoaWindow;
  bool IsPanel() const override { return true; }
  bool CanBecomeKeyWindow() const override;
  bool CanBecomeMainWindow() const override { return LCocoaWindow::CanBecomeMainWindow(); }
  bool PerformKeyEquivalent(const LKeyEventData& key) override;

  bool IsAutoCloseOnFocusLost() const { return m_autoClose; }
  void SetAutoCloseOnFocusLost(bool flag);
  bool IsFloatingPanel() const { return m_floating; }
  void SetFloatingPanel(bool flag);
  bool WorksWhenModal() const;
  bool IsTopMost() const { return m_topMost; }
  void SetIsTopMost(bool flag) { m_topMost = flag; }
  bool WasVisible() const { return m_wasVisible; }

 protected:
  ~LCocoaPanelImpl() override;

 private:
  void RemoveObservers();

  bool m_wasVisible = false;
  bool m_autoClose = false;
  bool m_floating = false;
  bool m_topMost = false;
  int m_nonAutoCloseLevel = 0;
  uint64_t m_deactivationObserver = 0;
  uint64_t m_activationObserver = 0;
};

// ---- Notifications ----

constexpr const char* kLMacWindowDestroyNotification = "LMacWindowDestroyNotification";
constexpr const char* kLAppDidBecomeActive = "ApplicationDidBecomeActive";
constexpr const char* kLAppDidResignActive = "ApplicationDidResignActive";
constexpr const char* kLAppWillBecomeActive = "ApplicationWillBecomeActive";
constexpr const char* kLAppWillResignActive = "ApplicationWillResignActive";
constexpr const char* kLViewFrameDidChange = "ViewFrameDidChange";

class LNotificationCenter {
 public:
  using Callback = std::function<void(LCocoaObject* object)>;
  // Returns a token for RemoveObserver.
  uint64_t AddObserver(const char* name, Callback callback);
  void RemoveObserver(uint64_t token);
  // Runs every observer of the name, in the order they were added.
  void Post(const char* name, LCocoaObject* object);

 private:
  struct Entry {
    uint64_t token;
    std::string name;
    Callback callback;
  };
  std::vector<Entry> m_entries;
  uint64_t m_next = 1;
};

// ---- The application ----

class LCocoaApplication {
 public:
  static LCocoaApplication& Shared();

  LCocoaWindow* KeyWindow() const { return m_keyWindow; }
  void SetKeyWindow(LCocoaWindow* window) { m_keyWindow = window; }
  // The window of the innermost modal loop, or null.
  LCocoaWindow* ModalWindow() const { return m_modal.empty() ? nullptr : m_modal.back(); }
  // Runs a modal loop for the window; returns the code given to StopModalWithCode.
  int RunModalForWindow(LCocoaWindow* window);
  void StopModalWithCode(int code);
  // Modal sessions, for windows that stay modal while their code keeps running (progress
  // windows): Begin makes the window the modal window (a window that already has a session is
  // joined, one level more); Run handles the input waiting now (input of other windows dropped)
  // and the commands it posted;
  // End drops one level, and the last makes the window modeless again.
  void BeginModalSession(LCocoaWindow* window);
  void RunModalSession(LCocoaWindow* window);
  void EndModalSession(LCocoaWindow* window);
  bool IsActive() const { return m_active; }
  // The desktop made the program active or inactive: posts the will and did notifications.
  void SetActive(bool active);
  LNotificationCenter& Notifications() { return m_center; }
  void WindowGone(LCocoaWindow* window);

 private:
  LCocoaWindow* m_keyWindow = nullptr;
  std::vector<LCocoaWindow*> m_modal;
  bool m_active = true;
  LNotificationCenter m_center;
};

// ---- Creation ----

// Creates the platform window of a window object: a size in pixels (0 counts as 1), a style mask
// (3 titled and closable, 11 also resizable, 15 also miniaturisable), panel or not, and an
// optional owner view whose screen it opens on. Makes the window manager (the delegate) and the
// content view, associates the window object with the content view and the owner view as its
// command view, and fills the window object's fields. The window starts hidden.
void LCreateCocoaWindow(LViewWindow* window, int widthPixels, int heightPixels, uint32_t styleMask,
                        bool panel, LCocoaView* ownerView);
