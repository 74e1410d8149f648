// Public access: the test service (address and port test), the readiness check and switch, the
// routing test and wizard, the service's refresh, then the public-port thread.
#include "app/service/public_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/service/engine_proxy.h"
#include "app/service/server_engine.h"
#include "app/service/service_messages.h"
#include "app/service/web_access_server.h"
#include "app/service/web_access_settings.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/http_parse.h"
#include "net/local_address.h"
#include "net/socket_ops.h"
#include "net/tls_session.h"

namespace {

std::mutex g_optionsMutex;
LPublicAccessOptions g_options;

constexpr char kNotTestedText[] =
    "The connection to port %u was not tested: no public-address test service is set (Routing/TestService) "
    "or it could not be reached.";

void Store(const char* section, const char* key, const char* value) {
  if (!LSetCurrentUserSetting(section, key, value)) LLogErrorFormat("The setting %s/%s could not be written", section, key);
}

void StoreNumber(const char* section, const char* key, unsigned value) {
  char text[16];
  snprintf(text, sizeof text, "%u", value);
  Store(section, key, text);
}

template <typename... Args>
void StoreError(int article, const char* format, const Args&... args) {
  LShortString text;
  LFormatShortText(text, format, args...);
  if (!LStoreRoutingError(text.c_str(), article)) LLogErrorFormat("The routing error could not be stored");
}

void ClearError() { LClearRoutingError(); }

bool Flag(const char* section, const char* key) {
  LShortString text;
  LGetSetting(section, key, "", &text);
  return !text.IsEmpty() && text.c_str()[0] != '0';
}

// The first public interface address, else the first private one; 0 when there is none.
uint32_t InterfaceAddress() {
  uint32_t address = 0;
  if (LGetPublicIPv4Address(&address) || LGetLocalIPv4Address(&address)) return address;
  return 0;
}

// GET of the test service with an optional query; the text of its answer, only for a 2xx status.
bool AskTestService(LWaitHandler* wait, const char* query, const LPublicAccessOptions& options, std::string* answer,
                    int* result) {
  LShortString service;
  LGetSetting("Routing", "TestService", "", &service);
  *result = 2;
  if (service.IsEmpty()) return false;
  std::string url = service.c_str();
  if (query[0]) url += url.find('?') == std::string::npos ? std::string("?") + query : std::string("&") + query;
  char buffer[4096];
  const bool tls = strncmp(url.c_str(), "https://", 8) == 0;
  if (!tls && strncmp(url.c_str(), "http://", 7) != 0) return false;
  const int rc = tls ? LHttpsGet(wait, url.c_str(), buffer, sizeof buffer, options.testServiceTimeoutMs)
                     : LHttpGet(wait, url.c_str(), buffer, sizeof buffer, options.testServiceTimeoutMs);
  *result = rc;
  if (rc != 0) return false;
  const int status = LParseHttpStatus(buffer);
  if (status < 200 || status > 299) return false;
  *answer = buffer;
  return true;
}

// The text after "\n" + word + " " up to the line's end, when it is a public dotted address.
bool ReadAddressLine(const std::string& answer, const char* word, LShortString* address) {
  const std::string marker = std::string("\n") + word + " ";
  const size_t at = answer.find(marker);
  if (at == std::string::npos) return false;
  const size_t begin = at + marker.size();
  const size_t end = answer.find_first_of("\r\n", begin);
  const std::string text = answer.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  uint32_t value = 0;
  if (!LParseDottedIPv4(text.c_str(), &value) || value == 0 || LIsPrivateIPv4Address(value)) {
    address->Clear();
    return true;  // the line is there, the address is not one to trust
  }
  *address = text.c_str();
  return true;
}

// Cancels once its time is up; every wait ends by then.
class DeadlineWaitHandler : public LBlockingWaitHandler {
 public:
  explicit DeadlineWaitHandler(int ms) : m_deadline(LNetDeadline(ms)) {}
  bool Idle() override { return LNetRemainingMs(m_deadline) == 0; }
  int Sleep(unsigned ms) override {
    return LBlockingWaitHandler::Sleep(std::min(ms, static_cast<unsigned>(LNetRemainingMs(m_deadline)))) == 0 && !Idle() ? 0 : 1;
  }
  int WaitForDescriptor(int fd, int timeoutMs) override {
    if (Idle()) return 1;
    const int left = LNetRemainingMs(m_deadline);
    const int rc = LBlockingWaitHandler::WaitForDescriptor(fd, timeoutMs < 0 || timeoutMs > left ? left : timeoutMs);
    return rc == 2 && Idle() ? 1 : rc;
  }

 private:
  int64_t m_deadline;
};

}  // namespace

LPublicAccessOptions LGetPublicAccessOptions() {
  std::lock_guard<std::mutex> hold(g_optionsMutex);
  return g_options;
}

// ---- Test service ----

int LDetectPublicAddress(LWaitHandler* wait, LShortString* address, const LPublicAccessOptions& options) {
  address->Clear();
  std::string answer;
  int rc = 2;
  if (!AskTestService(wait, "", options, &answer, &rc)) return rc == 1 ? 1 : 2;
  if (!ReadAddressLine(answer, "IP", address) || address->IsEmpty()) return 2;
  return 0;
}

LPortTestResult LTestPublicPort(LWaitHandler* wait, uint16_t port, LShortString* address,
                                const LPublicAccessOptions& options) {
  address->Clear();
  char query[32];
  snprintf(query, sizeof query, "port=%u", static_cast<unsigned>(port));
  std::string answer;
  int rc = 2;
  if (!AskTestService(wait, query, options, &answer, &rc)) {
    return rc == 1 ? LPortTestResult::kCancelled : LPortTestResult::kNotTested;
  }
  if (ReadAddressLine(answer, "CONNECT", address)) return LPortTestResult::kReachable;
  if (ReadAddressLine(answer, "NOCONNECT", address)) return LPortTestResult::kNotReachable;
  return LPortTestResult::kNotTested;
}

// ---- Readiness ----

bool LCheckPublicAccessReady(LShortString* message) {
  message->Clear();
  LWebAccessSettings settings;
  LShortString error;
  if (!LReadWebAccessSettings(&settings, &error)) {
    *message = error;
    return false;
  }
  LTlsServerContext* context = LCreatePublicTlsContext(settings, message);
  if (!context) return false;
  LTlsFreeServerContext(context);
  if (settings.publicPort == settings.port) {
    LFormatShortText(*message,
                     "Set WebServer/PublicPort to a port other than the web access port %u: the secure server for "
                     "the internet listens there.",
                     static_cast<unsigned>(settings.port));
    return false;
  }
  return true;
}

bool SetWebServerPublicEnabled(bool on, LShortString* message) {
  message->Clear();
  if (on && !LCheckPublicAccessReady(message)) return false;
  if (!LSetCurrentUserSetting("WebServer", "PublicEnabled", on ? "1" : "0")) {
    *message = "The setting WebServer/PublicEnabled could not be written.";
    return false;
  }
  if (IsAgentRunning()) {
    LEngineProxy temporary;
    if (temporary.Connect()) {
      (void)temporary.SendCommand(kLServiceRestartWebServer, nullptr, 0);
      (void)temporary.SendRequest(kLServicePing, nullptr, 0);
    }
    temporary.StopAndWait();
  }
  return true;
}

// ---- Routing test ----

int LRunRoutingTest(LWaitHandler* wait, uint16_t securePort, uint16_t* publicPort, const LPublicAccessOptions& options,
                    LUpnpGateway* mapped) {
  if (mapped) *mapped = LUpnpGateway();
  const unsigned S = securePort;
  wait->SetStatusText("Routing Test Wizard", 0);
  wait->SetProgress(0.1);
  wait->SetStatusText("Checking for private address", 1);
  uint32_t local = 0;
  const bool hasPrivate = LGetLocalIPv4Address(&local);
  LShortString localText;
  LFormatIPv4Address(local, &localText);
  Store("Routing", "LocalAddressMode", hasPrivate ? "0" : "1");

  wait->SetProgress(0.2);
  wait->SetStatusText("Checking for public address", 1);
  LShortString known, reported;
  LGetSetting("Routing", LGetSettingInt("Routing", "PublicAddressMode", 0) == 2 ? "DomainName" : "StaticIPAddress", "",
              &known);
  uint32_t knownAddress = 0;
  if (LParseDottedIPv4(known.c_str(), &knownAddress) && LIsPrivateIPv4Address(knownAddress)) known.Clear();
  if (!known.IsEmpty()) {
    const LPortTestResult test = LTestPublicPort(wait, *publicPort, &reported, options);
    if (test == LPortTestResult::kCancelled) return 1;
    if (test == LPortTestResult::kReachable) {
      ClearError();
      Store("Routing", "Tested", "1");
      if (!reported.IsEmpty()) Store("Routing", "StaticIPAddress", reported.c_str());
      return 0;
    }
  }

  const uint32_t own = InterfaceAddress();
  if (own != 0 && !LIsPrivateIPv4Address(own)) {
    // On the internet itself: no router to ask; the secure listener answers on its own port.
    LShortString ownText;
    LFormatIPv4Address(own, &ownText);
    Store("Routing", "PublicAddressMode", "0");
    Store("Routing", "StaticIPAddress", ownText.c_str());
    Store("Routing", "UpdateuPNP", "0");
    *publicPort = securePort;
    const LPortTestResult test = LTestPublicPort(wait, *publicPort, &reported, options);
    if (test == LPortTestResult::kCancelled) return 1;
    if (test == LPortTestResult::kNotTested) {
      StoreError(0, kNotTestedText, static_cast<unsigned>(*publicPort));
      Store("Routing", "Tested", "0");
      return 2;
    }
    if (test == LPortTestResult::kNotReachable) {
      StoreError(10221, "Connection test failed. Please check your firewall settings that it is not blocking TCP/IP port %d.",
                 static_cast<int>(*publicPort));
    } else {
      ClearError();
    }
    Store("Routing", "Tested", "1");
    return test == LPortTestResult::kReachable ? 0 : 2;
  }

  wait->SetProgress(0.4);
  wait->SetStatusText("Checking for a UPnP NAT", 1);
  LPortMapping mapping;
  mapping.internalClient = local;
  mapping.internalPort = securePort;
  mapping.externalPort = *publicPort;
  mapping.leaseSeconds = options.leaseSeconds;
  LPortMappingOutcome outcome;
  const int rc = LMapPortOnRouter(wait, mapping, options.upnp, &outcome);
  wait->SetProgress(0.6);
  if (rc == 1) return 1;
  const unsigned P = *publicPort;
  if (rc == 0) {
    if (mapped) *mapped = outcome.gateway;
    wait->SetStatusText("Saving routing information", 1);
    Store("Routing", "PublicAddressMode", "0");
    Store("Routing", "StaticIPAddress", outcome.externalAddress.c_str());
    Store("Routing", "UpdateuPNP", "1");
    wait->SetProgress(0.8);
    wait->SetStatusText("Verifying connection", 1);
    const LPortTestResult test = LTestPublicPort(wait, *publicPort, &reported, options);
    if (test == LPortTestResult::kCancelled) return 1;
    if (test == LPortTestResult::kNotTested) {
      StoreError(0, kNotTestedText, P);
      Store("Routing", "Tested", "0");
    } else {
      if (test == LPortTestResult::kNotReachable) {
        StoreError(10221,
                   "Connection test failed. Please check router's firewall is not blocking TCP/IP port %d and your "
                   "computer firewall is not blocking port %d.",
                   static_cast<int>(P), static_cast<int>(S));
      } else {
        ClearError();
      }
      Store("Routing", "Tested", "1");
    }
    wait->SetProgress(1.0);
    wait->SetStatusText("Completed", 1);
    return test == LPortTestResult::kReachable ? 0 : 2;
  }

  wait->SetStatusText("Preparing for manual configuration", 1);
  LShortString detected;
  const int detect = LDetectPublicAddress(wait, &detected, options);
  if (detect == 1) return 1;
  if (detect == 0) {
    wait->SetStatusText("Saving routing information", 1);
    Store("Routing", "PublicAddressMode", "0");
    Store("Routing", "StaticIPAddress", detected.c_str());
    Store("Routing", "UpdateuPNP", "0");
  }
  if (outcome.refused) {
    StoreError(10046,
               "Router uPNP Disabled. Please log into your router and add TCP/IP port forwarding from public port %d "
               "to %s port %d or enable uPNP and try again.",
               static_cast<int>(P), localText.c_str(), static_cast<int>(S));
  } else {
    StoreError(10046,
               "Router configuration required. Please log into your router and add TCP/IP port forwarding from "
               "public port %d to %s port %d.",
               static_cast<int>(P), localText.c_str(), static_cast<int>(S));
  }
  Store("Routing", "Tested", "1");
  return 2;
}

int LRunRoutingWizard(LWaitHandler* wait, const LPublicAccessOptions& options, LUpnpGateway* mapped) {
  if (mapped) *mapped = LUpnpGateway();
  wait->SetStatusText("Routing Test Wizard", 0);
  if (!IsWebServerEnabled()) return 0;
  LShortString message;
  if (!LCheckPublicAccessReady(&message)) {
    StoreError(0, "%s", message.c_str());
    return 2;
  }
  LWebAccessSettings settings;
  LShortString error;
  (void)LReadWebAccessSettings(&settings, &error);
  uint16_t publicPort = settings.publicPort;
  if (LRunRoutingTest(wait, settings.publicPort, &publicPort, options, mapped) == 1) return 1;
  Store("WebServer", "AutoRouting", "1");
  StoreNumber("WebServer", "PublicPort", publicPort);
  return 0;
}

bool RunRoutingWizardTask(LWaitHandler* wait) {
  if (LRunRoutingWizard(wait, LGetPublicAccessOptions(), nullptr) == 0) return true;
  StoreError(0, "Routing Wizard did not complete. Please re-run to verify connectivity.");
  return false;
}

// ---- Refresh ----

int LRefreshRouterMapping(LWaitHandler* wait, uint16_t securePort, uint16_t publicPort,
                          const LPublicAccessOptions& options, LUpnpGateway* mapped) {
  if (mapped) *mapped = LUpnpGateway();
  wait->SetStatusText("Routing Test Wizard", 0);
  if (LGetSettingInt("Routing", "PublicAddressMode", 0) == 0) {
    LShortString stored;
    LGetSetting("Routing", "StaticIPAddress", "", &stored);
    if (Flag("Routing", "UpdateuPNP")) {
      wait->SetStatusText("Checking for a UPnP NAT", 1);
      LPortMapping mapping;
      (void)LGetLocalIPv4Address(&mapping.internalClient);
      mapping.internalPort = securePort;
      mapping.externalPort = publicPort;
      mapping.leaseSeconds = options.leaseSeconds;
      LPortMappingOutcome outcome;
      const int rc = LMapPortOnRouter(wait, mapping, options.upnp, &outcome);
      if (rc == 1) return 1;
      if (rc != 0) {
        StoreError(10222, outcome.refused ? "uPnp has been disabled on the router." : "uPnp router configuration changed.");
      } else {
        if (mapped) *mapped = outcome.gateway;
        if (!(outcome.externalAddress == stored)) {
          Store("Routing", "StaticIPAddress", outcome.externalAddress.c_str());
          StoreError(10220,
                     "Public IP address changed since configuration was last run. If your ISP cannot provide a static "
                     "IP you need to use a dynamic IP service.");
        } else {
          ClearError();
        }
      }
    } else {
      const uint32_t own = InterfaceAddress();
      LShortString ownText;
      LFormatIPv4Address(own, &ownText);
      if (own != 0 && !LIsPrivateIPv4Address(own) && !(ownText == stored)) {
        Store("Routing", "StaticIPAddress", ownText.c_str());
        StoreError(10220,
                   "Public IP address changed since configuration was last run. If your ISP cannot provide a static "
                   "IP you need to use a dynamic IP service.");
      }
    }
  }
  Store("Routing", "Tested", "1");
  return 0;
}

// ---- The public-port thread ----

LPublicPortThread::~LPublicPortThread() { StopAndWait(); }

LUpnpGateway LPublicPortThread::Mapped() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_mapped;
}

bool LPublicPortThread::SetUpPublicPort() {
  if (!IsWebServerEnabled()) return true;
  LWebAccessSettings settings;
  LShortString error;
  if (!LReadWebAccessSettings(&settings, &error)) {
    LLogErrorFormat("%s", error.c_str());
    return true;
  }
  LUpnpGateway mapped;
  if (settings.autoRouting) {
    if (LRefreshRouterMapping(this, settings.publicPort, settings.publicPort, m_options, &mapped) == 1) return false;
    StoreNumber("WebServer", "PublicPort", settings.publicPort);
  } else if (LRunRoutingWizard(this, m_options, &mapped) == 1) {
    return false;
  }
  std::lock_guard<std::mutex> hold(m_mutex);
  m_mapped = mapped;
  m_mappedPort = settings.publicPort;
  return true;
}

void LPublicPortThread::RemoveMapping() {
  LUpnpGateway gateway;
  uint16_t port = 0;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    gateway = m_mapped;
    port = m_mappedPort;
    m_mapped = LUpnpGateway();
  }
  if (gateway.address == 0) return;
  // The thread's own waits are cancelled by now; the removal gets a short time of its own, so a
  // router that went away cannot hold up the end of the service.
  DeadlineWaitHandler wait(3000);
  LUpnpOptions quick = m_options.upnp;
  quick.soapTimeoutMs = 3000;
  if (LDeleteRouterPortMapping(&wait, gateway, port, false, quick) != 0) {
    LLogErrorFormat("The router did not confirm the removal of the mapping of port %u", static_cast<unsigned>(port));
  }
}

void LPublicPortThread::Run() {
  while (!Idle()) {
    const bool finished = SetUpPublicPort();
    ++m_passes;
    if (!finished) break;
    if (LServerEngine* engine = LCurrentServerEngine()) engine->Broadcast(kLServicePublicPortDone, nullptr, 0);
    if (Mapped().address == 0) return;  // nothing to renew
    // The lease is renewed long before it ends; a stop ends the wait at once.
    int64_t left = m_options.renewMs;
    while (left > 0) {
      const unsigned slice = static_cast<unsigned>(left > 3600000 ? 3600000 : left);
      if (Sleep(slice) != 0) break;
      left -= slice;
    }
  }
  RemoveMapping();
}

namespace {
std::mutex g_threadMutex;
LPublicPortThread* g_thread = nullptr;
}  // namespace

void LStartPublicPortThread() {
  LStopPublicPortThread();
  std::lock_guard<std::mutex> hold(g_threadMutex);
  g_thread = new LPublicPortThread(LGetPublicAccessOptions());
  g_thread->Start(20);
}

void LStopPublicPortThread() {
  LPublicPortThread* thread = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_threadMutex);
    thread = g_thread;
    g_thread = nullptr;
  }
  if (!thread) return;
  thread->StopAndWait();
  delete thread;
}
