// The user notification manager: the text checks, then sending, removal and the reports of clicks
// and dismissals.
#include "app/desktop/notifications.h"

#include <atomic>

#include "app/desktop/main_window.h"
#include "foundation/log/program_log.h"
#include "foundation/text/unicode.h"
#include "ui/window/run_loop.h"

namespace {

// Numbers the notifications of the process.
std::atomic<unsigned long> g_notificationCounter{0};

}  // namespace

std::string LMakeSafeDisplayText(const char* text, size_t limit) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p;) {
    char32_t c = 0;
    int n = LDecodeUtf8Char(p, &c);
    // A result of 0 marks a byte that starts no valid character. It still uses up one byte, or the
    // loop would stand still, and it grows to the three bytes of U+FFFD.
    if (n == 0) {
      c = 0xFFFD;
      n = 1;
    }
    if ((c < 0x20 && c != '\n') || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = ' ';
    std::string piece;
    LAppendUtf8(&piece, c);
    // The limit counts output bytes and is tested before the append, so a character goes in whole
    // or not at all. With 258 of 259 bytes filled, a two-byte character ends the text.
    if (out.size() + piece.size() > limit) break;
    out += piece;
    p += n;
  }
  return out;
}

std::string LEscapeNotificationMarkup(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

LUserNotificationManager::LUserNotificationManager(LMainWindow* window) : m_window(window) {
  // Without a backend m_peer stays null, and SendNotification then takes its logging branch.
  if (LBackend* backend = LGetBackend()) m_peer.reset(backend->CreateNotificationPeer(this));
}

LUserNotificationManager::~LUserNotificationManager() {
  if (m_timer)
    if (LBackend* backend = LGetBackend()) backend->CancelTimer(m_timer);
  m_timer = 0;
  if (m_peer && m_showing) m_peer->RemoveDelivered();
}

void LUserNotificationManager::SendNotification(const char* text, const char* title, const char* subtitle,
                                                int timeoutSeconds) {
  const unsigned long number = ++g_notificationCounter;
  // The old timer has to be cancelled here, because m_timer holds one id and the new one
  // overwrites it below.
  RemoveNotification();
  LNotificationContent content;
  content.identifier = "LNOTIFICATION_Quillmere_" + std::to_string(number);
  content.title = LMakeSafeDisplayText(title, 259);
  content.subtitle = LMakeSafeDisplayText(subtitle, 259);
  // Cutting comes before escaping so that no entity is split. The limit therefore applies to the
  // unescaped text: 1000 ampersands leave as 5000 bytes.
  content.text = LEscapeNotificationMarkup(LMakeSafeDisplayText(text, kLNotificationTextLimit));
  content.timeoutSeconds = timeoutSeconds < 1 ? 1 : timeoutSeconds;
  m_lastIdentifier = content.identifier;
  if (!m_peer || !m_peer->Deliver(content)) {
    // The flag keeps this to one warning per manager, however many sends fail.
    if (!m_serverMissingLogged)
      LLogWarningFormat("Notifications: no notification server took \"%s\"; notifications are not shown",
                        content.title.c_str());
    m_serverMissingLogged = true;
    return;
  }
  m_showing = true;
  // Widened before the multiplication, since 3,000,000 seconds in milliseconds no longer fits a
  // 32-bit int.
  if (LBackend* backend = LGetBackend()) m_timer = backend->AddTimer(int64_t{content.timeoutSeconds} * 1000, this);
}

void LUserNotificationManager::RemoveNotification() {
  if (m_timer)
    if (LBackend* backend = LGetBackend()) backend->CancelTimer(m_timer);
  m_timer = 0;
  if (m_peer && m_showing) m_peer->RemoveDelivered();
  m_showing = false;
}

void LUserNotificationManager::OnTimer(uint64_t timerId) {
  // A late report from a timer that was cancelled or replaced must not take down the notification
  // now on show.
  if (timerId != m_timer) return;
  // This timer has already fired, so its id is cleared first and RemoveNotification does not
  // cancel it.
  m_timer = 0;
  RemoveNotification();
}

void LUserNotificationManager::OnNotificationEnded(int how) {
  if (how != kLNotificationClicked && how != kLNotificationDismissed) return;
  if (m_window) {
    LMainWindow* window = m_window;
    // The lambda holds the window and the kind of ending but not this manager, so it may run after
    // the manager is gone. LHandleNotificationActivation checks the window again at that point.
    LRunLater(nullptr, [window, how] { LHandleNotificationActivation(window, how); });
  }
  // The server took it off already; only the timer is left to stop.
  m_showing = false;
  RemoveNotification();
}

void LHandleNotificationActivation(LMainWindow* window, int how) {
  // The window may have gone since the report was queued: only the living main window counts.
  if (!window || window != LMainWindow::Current() || !window->m_view || window->IsClosing() ||
      window->HasShutDown())
    return;
  if (how == kLNotificationClicked)
    window->ReservedHook41();
  else if (how == kLNotificationDismissed)
    window->ReservedHook42();
}
