#include "app/service/web_access_setup.h"

#include <unistd.h>

#include <cstdio>

#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "app/service/local_channel.h"
#include "app/service/public_access.h"
#include "app/service/service_messages.h"
#include "app/service/web_access_settings.h"
#include "foundation/formats/email_address.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "options/settings_pages.h"
#include "web/users/web_accounts.h"

namespace {

LWebAccessSetupOutcome Refuse(int control, const char* title, const char* message) {
  LWebAccessSetupOutcome outcome;
  outcome.ok = false;
  outcome.control = control;
  outcome.title = title;
  outcome.message = message;
  return outcome;
}

bool StoreFlag(const char* section, const char* key) { return LSetCurrentUserSetting(section, key, "1"); }

}  // namespace

LWebAccessSetupOutcome CheckWebAccessAccount(const LWebAccessSetupAnswers& answers) {
  if (LTrimmed(answers.displayName).empty()) {
    return Refuse(44601, "Invalid Account Name", "Please enter the Account Name.");
  }
  const std::string key = LWebAccountKey(answers.email.c_str());
  LShortString table, path;
  if (!LIsValidEmailList(key.c_str()) || !LIsValidEmailAddress(key.c_str()) || !LOpenWebAccountsTable(table) ||
      !LGetRecordFilePath(path, table.c_str(), key.c_str())) {
    return Refuse(44603, "Invalid Email Address", "Please enter a valid Email address to create a new Account.");
  }
  if (LRecordExists(table.c_str(), key.c_str())) {
    return Refuse(44603, "Account Already Exists",
                  "This Email address is currently being used by another Account.\n\r Please enter another Email "
                  "address to create a new Account.");
  }
  const std::string weak = LWebPasswordRefusal(LTrimmed(answers.password));
  if (!weak.empty()) return Refuse(44605, "Invalid Account Password", weak.c_str());
  if (!LWebPasswordRefusal(LTrimmed(answers.passwordAgain)).empty()) {
    return Refuse(44607, "Invalid Account Password",
                  "Please enter the Account Password again.\n\rThe passwords must match.");
  }
  if (answers.password != answers.passwordAgain) {
    return Refuse(44605, "Account Passwords Are Different",
                  "Please enter the Account Password twice.\n\rThe passwords must match.");
  }
  return LWebAccessSetupOutcome();
}

LWebAccessSetupOutcome CheckWebAccessType(const LWebAccessSetupAnswers& answers) {
  LShortString message;
  if (answers.publicAccess && !LCheckPublicAccessReady(&message)) return Refuse(45608, "Public Access", message.c_str());
  return LWebAccessSetupOutcome();
}

LWebAccessSetupOutcome ChooseWebAccessType(bool publicAccess, LWaitHandler* wait) {
  if (!IsWebServerEnabled() && !LSetCurrentUserSetting("WebServer", "Enabled", "1")) {
    return Refuse(45607, "Web Access", "The web access settings could not be written.");
  }
  if (!publicAccess) return LWebAccessSetupOutcome();
  LShortString message;
  if (!IsWebServerPublicEnabled() && !SetWebServerPublicEnabled(true, &message)) {
    return Refuse(45608, "Public Access", message.c_str());
  }
  (void)RunRoutingWizardTask(wait);
  return LWebAccessSetupOutcome();
}

LWebAccessSetupOutcome ApplyWebAccessSetup(const LWebAccessSetupAnswers& answers, LWaitHandler* wait) {
  if (!answers.setUp) return LWebAccessSetupOutcome();
  LWebAccessSetupOutcome checked = CheckWebAccessAccount(answers);
  if (checked.ok) checked = CheckWebAccessType(answers);
  if (!checked.ok) return checked;
  if (answers.port != 0) {
    char text[16];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(answers.port));
    if (!LSetCurrentUserSetting("WebServer", "Port", text)) {
      return Refuse(0, "Web Access", "The web access settings could not be written.");
    }
  }
  LWebAccountInput input;
  input.displayName = LTrimmed(answers.displayName);
  input.email = answers.email;
  input.password = answers.password;
  input.passwordAgain = answers.passwordAgain;
  input.enabled = answers.enabled;
  input.privilege = answers.privilege;
  input.profiles = answers.profiles;
  const LWebAccountOutcome saved = LSaveWebAccount(input);
  if (!saved.ok()) return Refuse(44603, "Web Access", saved.message.c_str());
  LWebAccessSetupOutcome chosen = ChooseWebAccessType(answers.publicAccess, wait);
  if (!chosen.ok) return chosen;
  if (!StoreFlag("WebAccess", "SetUp")) return Refuse(0, "Web Access", "The web access settings could not be written.");
  LRestartServiceWebServer();
  return LWebAccessSetupOutcome();
}

void LRestartServiceWebServer() {
  int probe = -1;
  if (!ConnectPipe(&probe, kLServiceChannel)) return;
  close(probe);
  LEngineProxy proxy;
  if (proxy.Connect() && proxy.SendCommand(kLServiceRestartWebServer, nullptr, 0)) {
    // A request after the command: its reply shows the command has been handled.
    (void)proxy.SendRequest(kLServicePing, nullptr, 0);
  }
}

namespace {

bool HookPublicEnabled(bool on, std::string* message) {
  LShortString why;
  const bool ok = SetWebServerPublicEnabled(on, &why);
  if (!ok && message) *message = why.c_str();
  return ok;
}

void HookLocalChoice(int mode, std::string* out) {
  LShortString text;
  LFormatLocalAddressChoice(mode, text);
  *out = text.c_str();
}

void HookLocalServerAddress(std::string* out) {
  LShortString text;
  LGetLocalServerAddress(text);
  *out = text.c_str();
}

void HookPublicServerAddress(std::string* out) {
  LShortString text;
  LGetPublicServerAddress(text);
  *out = text.c_str();
}

void HookPublicAddressText(int mode, std::string* out) {
  LShortString text;
  if (mode == 0 || mode == 1) LGetSetting("Routing", "StaticIPAddress", "", &text);
  if (mode == 2) LGetSetting("Routing", "DomainName", "", &text);
  *out = text.c_str();
}

int HookTestPort(LWaitHandler* wait, uint16_t port) {
  LShortString address;
  switch (LTestPublicPort(wait, port, &address, LGetPublicAccessOptions())) {
    case LPortTestResult::kReachable: return 0;
    case LPortTestResult::kCancelled: return 1;
    default: return 2;
  }
}

int HookDetectPublicAddress(LWaitHandler* wait, std::string* out) {
  LShortString address;
  const int result = LDetectPublicAddress(wait, &address, LGetPublicAccessOptions());
  *out = address.c_str();
  return result;
}

}  // namespace

void LInstallWebAccessHooks() {
  LWebAccessHooks hooks;
  hooks.setEnabled = &SetWebServerEnabled;
  hooks.setPublicEnabled = &HookPublicEnabled;
  hooks.restartWebServer = &LRestartServiceWebServer;
  hooks.runRoutingWizard = &RunRoutingWizardTask;
  hooks.localServerAddress = &HookLocalServerAddress;
  hooks.publicServerAddress = &HookPublicServerAddress;
  hooks.localAddressChoice = &HookLocalChoice;
  hooks.publicAddressText = &HookPublicAddressText;
  hooks.storePublicAddress = &LStorePublicAddress;
  hooks.testPublicPort = &HookTestPort;
  hooks.detectPublicAddress = &HookDetectPublicAddress;
  LSetWebAccessHooks(hooks);
}
