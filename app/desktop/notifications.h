#pragma once
// LUserNotificationManager: the main window's short messages in the desktop's notification
// centre, one at a time, each taken away after its time-out. A click on the notification reaches
// the main window as activation 1 (ReservedHook41), a dismissal as activation 2 (ReservedHook42),
// on a later turn of the main loop and only while the window is open and not closing.
//
// Texts are made safe for the server before they leave: bytes that are not UTF-8 and control
// bytes become U+FFFD or a space, the title and subtitle are cut to 259 bytes and the text to
// kLNotificationTextLimit bytes at character boundaries, and the text's markup characters are
// escaped. Without a notification server one line goes to the program log.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/window/desktop_backend.h"
#include "ui/window/run_loop.h"

class LMainWindow;

inline constexpr size_t kLNotificationTextLimit = 1000;

// The text as a notification may show it: valid UTF-8 (broken bytes as U+FFFD), control bytes
// other than line breaks as spaces, cut before the character that would pass limit bytes.
std::string LMakeSafeDisplayText(const char* text, size_t limit);
// Escapes '&', '<', '>', '"' and '\'' for a body the server reads as markup.
std::string LEscapeNotificationMarkup(const std::string& text);

class LUserNotificationManager final : public LNotificationPeerClient, public LTimerCallback {
 public:
  // window: the main window reports go to (not owned; null drops them).
  explicit LUserNotificationManager(LMainWindow* window);
  ~LUserNotificationManager();
  LUserNotificationManager(const LUserNotificationManager&) = delete;
  LUserNotificationManager& operator=(const LUserNotificationManager&) = delete;

  // Shows a notification in place of the one on show, removed after timeoutSeconds (at least 1).
  void SendNotification(const char* text, const char* title, const char* subtitle, int timeoutSeconds);
  // Stops the removal timer and takes the notification off the screen.
  void RemoveNotification();
  // Stops reporting to the main window (it is going).
  void DetachWindow() { m_window = nullptr; }

  bool IsShowing() const { return m_showing; }
  // The identifier of the last notification sent: "LNOTIFICATION_Quillmere_N".
  const std::string& LastIdentifier() const { return m_lastIdentifier; }

  void OnNotificationEnded(int how) override;
  void OnTimer(uint64_t timerId) override;

 private:
  LMainWindow* m_window;
  std::unique_ptr<LNotificationPeer> m_peer;
  uint64_t m_timer = 0;
  bool m_showing = false;
  bool m_serverMissingLogged = false;
  std::string m_lastIdentifier;
};

// Reaches the main window for a click (1) or a dismissal (2), when it is still the main window,
// has its view and is not closing.
void LHandleNotificationActivation(LMainWindow* window, int how);
