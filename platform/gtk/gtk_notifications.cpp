// The notification peer of the GTK backend: one libnotify notification at a time. A click on it
// arrives as its "default" action (servers show no button for that action), a close by the user
// as the "closed" signal with reason 2; expiry and closes by the program report nothing.
#include <libnotify/notify.h>

#include "platform/gtk/gtk_backend.h"

namespace {

constexpr int kClosedByUser = 2;

class LGtkNotificationPeer : public LNotificationPeer {
 public:
  explicit LGtkNotificationPeer(LNotificationPeerClient* client) : m_client(client) {}
  ~LGtkNotificationPeer() override { RemoveDelivered(); }

  bool Deliver(const LNotificationContent& content) override {
    RemoveDelivered();
    if (!notify_is_initted() && !notify_init("Quillmere")) return false;
    std::string body = content.subtitle.empty() ? content.text : content.subtitle + "\n" + content.text;
    NotifyNotification* n = notify_notification_new(content.title.c_str(), body.c_str(), nullptr);
    notify_notification_set_timeout(n, content.timeoutSeconds * 1000);
    notify_notification_set_hint_string(n, "desktop-entry", "quillmere");
    notify_notification_add_action(n, "default", "Open", &LGtkNotificationPeer::OnAction, this, nullptr);
    m_closedHandler = g_signal_connect(n, "closed", G_CALLBACK(&LGtkNotificationPeer::OnClosed), this);
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
      if (error) g_error_free(error);
      g_signal_handler_disconnect(n, m_closedHandler);
      g_object_unref(n);
      return false;
    }
    m_notification = n;
    return true;
  }

  void RemoveDelivered() override {
    NotifyNotification* n = m_notification;
    if (!n) return;
    m_notification = nullptr;
    g_signal_handler_disconnect(n, m_closedHandler);
    GError* error = nullptr;
    if (!notify_notification_close(n, &error) && error) g_error_free(error);
    g_object_unref(n);
  }

 private:
  // The peer may delete the notification while its own signal runs: it is held meanwhile.
  void Ended(NotifyNotification* n, int how) {
    if (n != m_notification) return;
    g_object_ref(n);
    m_client->OnNotificationEnded(how);
    g_object_unref(n);
  }
  static void OnAction(NotifyNotification* n, char* action, gpointer self) {
    if (action && g_strcmp0(action, "default") == 0)
      static_cast<LGtkNotificationPeer*>(self)->Ended(n, kLNotificationClicked);
  }
  static void OnClosed(NotifyNotification* n, gpointer self) {
    auto* peer = static_cast<LGtkNotificationPeer*>(self);
    if (n != peer->m_notification) return;
    if (notify_notification_get_closed_reason(n) == kClosedByUser) {
      peer->Ended(n, kLNotificationDismissed);
      return;
    }
    // Expired or closed elsewhere: nothing to report, and nothing left to take away.
    peer->m_notification = nullptr;
    g_signal_handler_disconnect(n, peer->m_closedHandler);
    g_object_unref(n);
  }

  LNotificationPeerClient* m_client;
  NotifyNotification* m_notification = nullptr;
  gulong m_closedHandler = 0;
};

}  // namespace

LNotificationPeer* LGtkBackend::CreateNotificationPeer(LNotificationPeerClient* client) {
  return new LGtkNotificationPeer(client);
}
