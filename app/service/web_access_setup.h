#pragma once
// The set-up of web access without its wizard: the account page's checks with the wizard's texts,
// the first account saved through the one web account save, the choice of local or public access
// with the web server switched on, and the port. The wizard's pages gather their controls into
// LWebAccessSetupAnswers; the terminal set-up calls ApplyWebAccessSetup.
//
// Main thread (or any one thread): the settings and the WebAccounts table are read at each use.

#include <cstdint>
#include <string>
#include <vector>

class LWaitHandler;

struct LWebAccessSetupAnswers {
  bool setUp = true;  // false: "No, don't allow any remote access." (nothing is stored)
  std::string displayName;
  std::string email;
  std::string password;
  std::string passwordAgain;
  bool enabled = true;
  int privilege = 2;                  // LWebPrivilege: 1 administrator, 2 user, 3 viewer
  std::vector<std::string> profiles;  // business names; an administrator gets every business
  bool publicAccess = false;
  uint16_t port = 0;  // 0 keeps WebServer/Port
};

// A refusal: the bubble tip's title and text and the control it is shown at.
struct LWebAccessSetupOutcome {
  bool ok = true;
  int control = 0;
  std::string title;
  std::string message;
};

// The account page's OK checks, in the wizard's order. The address is looked up under its
// lower-cased key, the key every account is stored and found under.
LWebAccessSetupOutcome CheckWebAccessAccount(const LWebAccessSetupAnswers& answers);
// Public access is refused (with what to configure) unless its certificate and key load.
LWebAccessSetupOutcome CheckWebAccessType(const LWebAccessSetupAnswers& answers);

// The access type page's choice: local access switches the web server on; public access also
// switches WebServer/PublicEnabled on and runs the routing test (wait may be null) unless one
// succeeded before. False, with the message, when public access cannot be switched on.
LWebAccessSetupOutcome ChooseWebAccessType(bool publicAccess, LWaitHandler* wait);

// The wizard after Finish: the port, the access type, the account through LSaveWebAccount and
// WebAccess/SetUp. Every check runs first; a refused answer stores nothing. A running service is
// told to restart its web server.
LWebAccessSetupOutcome ApplyWebAccessSetup(const LWebAccessSetupAnswers& answers, LWaitHandler* wait);

// Tells a running service to restart its web server with the settings as they are now; nothing
// when no service answers.
void LRestartServiceWebServer();

// Registers the desktop's side of web access with the settings pages (LSetWebAccessHooks): web
// access and public access switched through the launcher, a new port applied by a restart.
void LInstallWebAccessHooks();
