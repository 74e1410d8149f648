#pragma once
// The peer of the desktop's notification centre: it delivers one short message at a time and
// reports a click on it or its dismissal by the user. The headless backend records what it was
// given; the GTK backend hands it to the desktop's notification server.
//
// Main thread only: the client hears of clicks and dismissals on the main thread.

#include <string>

// What one notification shows. The texts are valid UTF-8 already cut to size; text is written
// for a server that reads markup in the body (its '&', '<' and '>' escaped), title and subtitle
// are plain.
struct LNotificationContent {
  std::string identifier;
  std::string title;
  std::string subtitle;
  std::string text;
  int timeoutSeconds = 0;
};

// How a notification ended for the user: a click on it, or closed by the user.
enum LNotificationEnd { kLNotificationClicked = 1, kLNotificationDismissed = 2 };

class LNotificationPeerClient {
 public:
  // A click on (kLNotificationClicked) or a dismissal of (kLNotificationDismissed) the
  // notification on show. An expiry or a removal by the program reports nothing.
  virtual void OnNotificationEnded(int how) = 0;

 protected:
  ~LNotificationPeerClient() = default;
};

class LNotificationPeer {
 public:
  virtual ~LNotificationPeer() = default;
  // Shows the notification in place of the one on show. False when no server took it.
  virtual bool Deliver(const LNotificationContent& content) = 0;
  // Takes every notification this peer delivered off the screen.
  virtual void RemoveDelivered() = 0;
};
