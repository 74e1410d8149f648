#pragma once
// The window peer and its standard alerts, with what a backend offers every window: the system
// font's text measure, cursor pictures, the pointer monitor and timers.
// Main thread only; who makes and deletes the peers: platform/backend/backend.h.

#include <cstdint>

#include "platform/backend/view_peer.h"

// A standard alert: a bold message, a smaller informative text, one to three buttons (the first
// is the default and stands rightmost, the others to its left in order) and an optional check
// box. Texts are UTF-8.
struct LAlertParams {
  int style = 1;  // 0 warning, 1 informational, 2 critical
  const char* title = "";  // the window's title
  const char* messageText = "";
  const char* informativeText = "";
  const char* buttons[3] = {"OK", nullptr, nullptr};
  int buttonCount = 1;
  bool showCheckBox = false;
  const char* checkBoxCaption = "";
  bool checkBoxState = false;
};

// How an alert ended: the index of the button pressed (0, 1, 2), or -1 when it ended otherwise
// (closed by the window manager, Escape without a Cancel button); the check box as left.
struct LAlertResult {
  int button = -1;
  bool checkBoxState = false;
};

struct LWindowPeerParams {
  LPointRect contentFrame;  // in screen points
  uint32_t styleMask = 0;   // 1 titled, 2 closable, 4 miniaturisable, 8 resizable
  bool panel = false;
  LViewPeer* content = nullptr;  // the content view's peer, shown inside the window
};

class LWindowPeer {
 public:
  // Destroying the peer removes the native window; the client hears nothing more.
  virtual ~LWindowPeer() = default;
  virtual void SetFrame(const LPointRect& contentFrame) = 0;
  virtual void SetTitle(const char* utf8) = 0;
  // The smallest content size (points) the user can resize the window to; 0 for no limit.
  virtual void SetMinimumSize(double width, double height) {}
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void MakeKey() = 0;
  // Asks the window system to minimize the window (to the task bar or an icon); the client hears
  // PeerMiniaturized when it has. A screen without minimizing does nothing.
  virtual void Minimize() {}
  // Tab then goes through the window's controls in their reading order on the screen (top to
  // bottom, left to right, a group box's controls together), not in the order they were made: for
  // a window whose parts are made apart from where they are shown (a settings sheet's pages).
  virtual void SetTabInReadingOrder(bool) {}
  // Whether the window system has given this window the keyboard focus now.
  virtual bool HasFocus() { return false; }
  // Keeps the other windows of the program from taking input while set.
  virtual void SetModal(bool modal) = 0;
  // Places this window above parent and keeps it there; null detaches it.
  virtual void SetParent(LWindowPeer* parent) = 0;
  // The screen's native window id (the X11 window in GTK), 0 when there is none.
  virtual uint64_t NativeId() = 0;
  // What the screen gave the window's content, in screen points.
  virtual LPointRect ShownFrame() = 0;
  // The height of the frame the window manager draws above the content (its title bar), in
  // points; 0 until the window manager has said.
  virtual double TitleBarHeight() { return 0; }
  // The height of the menu bar that stands at the top of the content, in points; 0 without one.
  // The controls are laid out below it.
  virtual double MenuBarHeight() { return 0; }
};

// A fixed measure of text in the system font, in points. The drawing layer installs the real one;
// until then each backend answers from its own means.
class LTextMetrics {
 public:
  virtual ~LTextMetrics() = default;
  // Width and height of the UTF-8 text in the system font at the system font size.
  virtual void MeasureSystemText(const char* utf8, double* width, double* height) = 0;
  // The lines the text takes in the system font wrapped at widthPoints: each paragraph at least
  // one, lines broken at blanks, a word wider than the line on a line of its own. The base
  // wraps greedily through MeasureSystemText; a backend with a text layout uses it instead.
  virtual int CountSystemTextLines(const char* utf8, double widthPoints);
  // Width and height of the text in the font, in points. The base scales the system measure by
  // the size; a backend with a text layout measures the font itself.
  virtual void MeasureText(const LControlFontStyle& font, const char* utf8, double* width, double* height);
  // The font's ascender (above the base line) and descender (below it, positive), in points.
  // The base gives 0.8 and 0.2 of the size.
  virtual void FontMetrics(const LControlFontStyle& font, double* ascender, double* descender);
  // The lines the text takes in the font wrapped at widthPoints, by the rule of
  // CountSystemTextLines; the base counts in the system font at the width scaled to its size.
  virtual int CountTextLines(const LControlFontStyle& font, const char* utf8, double widthPoints);
};

// A cursor picture handed to the backend: premultiplied 32-bit words 0xAARRGGBB, row after row
// without padding, and the hot spot in pixels from the top left.
struct LCursorImage {
  int32_t width = 0;
  int32_t height = 0;
  const uint32_t* pixels = nullptr;
  int32_t hotX = 0;
  int32_t hotY = 0;
};

// Sees every pointer event of the program's windows before the window handles it: presses,
// releases, moves, drags and the wheel, with the position in screen points (the primary
// screen's top left is 0, 0). window is the client of the window the event belongs to (the view
// layer's platform window), null when it belongs to none of the program's windows.
class LMouseMonitorClient {
 public:
  virtual void PeerScreenMouse(LWindowPeerClient* window, const LMouseEventData& event) = 0;

 protected:
  ~LMouseMonitorClient() = default;
};

// The id of the arrow cursor, the one shown when nothing else is.
inline constexpr int kLArrowCursorId = 0;

// A callback the backend runs later on the main thread (timers).
class LTimerCallback {
 public:
  virtual void OnTimer(uint64_t timerId) = 0;

 protected:
  ~LTimerCallback() = default;
};
