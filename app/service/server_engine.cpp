// The service engine in four parts: the client threads and their messages, the engine's lists and
// sends, the web server controller, and the service process with its main loop.
#include "app/service/server_engine.h"

#include "foundation/os/service_notify.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/service/engine_proxy.h"
#include "app/service/public_access.h"
#include "app/service/service_messages.h"
#include "app/service/web_access_settings.h"
#include "app/service/web_server_host.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/poll_wait.h"
#include "net/mail/background_sender.h"
#include "net/socket_ops.h"
#include "web/actions/page_table.h"
#include "web/pages/invoice_edit.h"
#include "web/pages/session_drafts.h"
#include "web/server/page_registry.h"
#include "web/users/logon_pages.h"
#include "web/users/password_reset.h"

namespace {

std::atomic<LServerEngine*> g_engine{nullptr};

}  // namespace

// ---- Client threads ----

LServerEngineClient::LServerEngineClient(LServerEngine* engine, int fd) : m_engine(engine), m_fd(fd) {}

LServerEngineClient::~LServerEngineClient() {
  StopAndWait();
  if (m_fd >= 0) close(m_fd);
}

void LServerEngineClient::Cut() {
  if (!m_cut.exchange(true)) shutdown(m_fd, SHUT_RDWR);
}

bool LServerEngineClient::ReadMessage() {
  // An idle connection may wait for ever; once a message begins it must arrive whole in time.
  if (WaitForDescriptor(m_fd, -1) != 0) return false;
  const int64_t deadline = LNetDeadline(m_engine->Limits().messageTimeoutMs);
  LServiceMessageHeader header;
  if (LChannelReceive(this, m_fd, &header, sizeof header, deadline) != 0) return false;
  if (header.magic != kLServiceMagic) {
    LLogWarningFormat("Local socket: dropped a client that sent the magic number 0x%x", header.magic);
    return false;
  }
  m_payload.clear();
  if (header.kind & kLServiceNoPayload) {
    header.kind &= static_cast<uint16_t>(~kLServiceNoPayload);
  } else if (header.length > 0) {
    if (header.length > kLServiceMaxPayload) {
      LLogWarningFormat("Local socket: dropped a client that announced a payload of %u bytes", header.length);
      return false;
    }
    m_payload.resize(header.length);
    if (LChannelReceive(this, m_fd, m_payload.data(), header.length, deadline) != 0) {
      if (!Idle()) LLogWarningFormat("Local socket: dropped a client whose message did not arrive whole");
      return false;
    }
  }
  m_header = header;
  return true;
}

void LServerEngineClient::Run() {
  pthread_setname_np(pthread_self(), "LServerClient");
  m_engine->Register(this);
  while (!Idle() && !m_cut.load()) {
    if (!ReadMessage()) break;
    m_answered.Reset();
    m_pending = true;
    m_engine->WakeSignal().Set();
    LDescriptorSet set;
    set.Add(m_answered.ReadDescriptor());
    if (WaitForDescriptors(set, m_engine->Limits().answerWaitMs) != 0) break;
  }
  m_engine->Unregister(this);
  if (const int missed = m_missedLines.load()) {
    LLogWarningFormat("Local socket: a client that did not read missed %d log lines", missed);
  }
}

void LServerEngineClient::HandleRequest() {
  if (!m_pending.load()) return;
  const LServiceMessageHeader& header = m_header;
  const void* payload = m_payload.empty() ? nullptr : m_payload.data();
  const uint32_t length = m_payload.empty() ? header.length : static_cast<uint32_t>(m_payload.size());
  bool stop = false;
  if (header.kind == kLServiceCommand) {
    LHandleEngineCommand(header.ident, payload, length);
  } else if (header.kind == kLServiceRequest || header.kind == kLServiceRequestWithReply) {
    LServiceMessageHeader reply = {kLServiceMagic, kLServiceReply, 0, 0, header.sequence};
    const void* replyPayload = nullptr;
    if (header.kind == kLServiceRequest && (header.ident == kLServicePing || header.ident == kLServiceStop)) {
      reply.ident = 1;
      stop = header.ident == kLServiceStop;
    } else if (header.kind == kLServiceRequestWithReply && header.ident == kLServiceVersion) {
      reply.ident = 1;
      reply.length = sizeof kLServiceVersionText;
      replyPayload = kLServiceVersionText;
    }
    LLockHolder hold(m_engine->m_listLock);
    if (!m_cut.load()) {
      if (!Send(&reply, sizeof reply, false) || (replyPayload && !Send(replyPayload, reply.length, false))) Cut();
    }
  }
  m_payload.clear();
  m_pending = false;
  m_answered.Set();
  if (stop) {
    LLogInfo("Stop requested by the desktop application");
    m_engine->StopSignal().Set();
  }
}

bool LServerEngineClient::Send(const void* data, size_t length, bool dropWhenFull) {
  if (m_cut.load()) return false;
  const char* at = static_cast<const char*>(data);
  if (dropWhenFull) {
    ssize_t n = send(m_fd, at, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    bool full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (full && !m_logStalled) {
      // A desktop that is busy for a moment still gets the line: one wait for room, then again.
      // One that did not make room in that wait is not waited for again until it reads, so a
      // client that stopped reading costs the service one wait, not one a line.
      struct pollfd entry = {m_fd, POLLOUT, 0};
      if (LPollRetrying(&entry, 1, m_engine->Limits().logRetryMs) > 0 && (entry.revents & POLLOUT)) {
        n = send(m_fd, at, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      }
      m_logStalled = full;
    } else if (n >= 0) {
      m_logStalled = false;
    }
    if (full) {
      m_missedLines.fetch_add(1);  // nothing went out: the stream is whole
      return false;
    }
    if (n < 0) {
      Cut();
      return false;
    }
    if (static_cast<size_t>(n) == length) return true;
    // Part of the message is out: the rest must follow, or the stream would be torn.
    at += n;
    length -= static_cast<size_t>(n);
    LBlockingWaitHandler wait;
    if (LSendAll(&wait, m_fd, at, length, m_engine->Limits().logFinishTimeoutMs) == 0) return true;
    Cut();
    return false;
  }
  LBlockingWaitHandler wait;
  if (LSendAll(&wait, m_fd, at, length, m_engine->Limits().replySendTimeoutMs) == 0) return true;
  Cut();
  return false;
}

// ---- The engine ----

LServerEngine::LServerEngine(const LServiceLimits& limits) : m_limits(limits), m_web(LCreateWebServerHost()) {}

LServerEngine::~LServerEngine() {
  StopClients();
  delete m_web;
}

void LServerEngine::OnAccepted(int* fd) { AddClient(fd); }

void LServerEngine::AddClient(int* fd) {
  if (m_threads.Count() >= m_limits.maxClients) {
    LLogWarningFormat("Local socket: refused a client beyond the limit of %d", m_limits.maxClients);
    return;
  }
  auto* client = new LServerEngineClient(this, *fd);
  *fd = -1;
  m_threads.Push(client);
  // Client threads run at the main thread's normal priority: every request passes through one,
  // and a lowered thread waits behind every other process of a busy machine.
  (void)client->StartInList(&m_threads, 31);
}

void LServerEngine::Register(LServerEngineClient* client) {
  {
    LLockHolder request(m_requestLock);
    LLockHolder list(m_listLock);
    m_registered.push_back(client);
  }
  m_clientsChanged = true;
  m_wake.Set();
}

void LServerEngine::Unregister(LServerEngineClient* client) {
  LLockHolder request(m_requestLock);
  LLockHolder list(m_listLock);
  m_registered.erase(std::remove(m_registered.begin(), m_registered.end(), client), m_registered.end());
}

void LServerEngine::Broadcast(uint32_t ident, const void* data, uint32_t length) {
  LServiceMessageHeader header = {kLServiceMagic, kLServiceNotification, ident, data ? length : 0, length};
  LLockHolder list(m_listLock);
  for (LServerEngineClient* client : m_registered) {
    if (client->Send(&header, sizeof header, false) && data && length) client->Send(data, length, false);
  }
}

void LServerEngine::SendLogLine(const char* timeText, const char* message, int level) {
  const size_t timeLength = strlen(timeText), messageLength = strlen(message);
  std::vector<char> bytes(sizeof(LServiceMessageHeader) + timeLength + 1 + messageLength + 1);
  LServiceMessageHeader header = {kLServiceMagic, kLServiceLogLine, static_cast<uint32_t>(level),
                                  static_cast<uint32_t>(timeLength + 1 + messageLength + 1),
                                  static_cast<uint32_t>(timeLength + 1)};
  memcpy(bytes.data(), &header, sizeof header);
  memcpy(bytes.data() + sizeof header, timeText, timeLength + 1);
  memcpy(bytes.data() + sizeof header + timeLength + 1, message, messageLength + 1);
  // One send per client, so a full socket loses the whole line or nothing of it.
  LLockHolder list(m_listLock);
  for (LServerEngineClient* client : m_registered) client->Send(bytes.data(), bytes.size(), true);
}

void LServerEngine::HandleWakeUp() {
  m_wake.Reset();
  m_clientsChanged = false;
  LLockHolder request(m_requestLock);
  // Answering never registers or removes a client (both take the request lock), so the list
  // stays as it is for the whole pass.
  for (size_t i = 0; i < m_registered.size(); ++i) m_registered[i]->HandleRequest();
}

void LServerEngine::StopClients() {
  StopListener();
  LSignalStopAll(&m_threads);
  LStopAndDeleteAll(&m_threads);
}

LServerEngine* LCurrentServerEngine() { return g_engine.load(); }

void SendServiceLogLine(const char* timeText, const char* message, int level) {
  if (LServerEngine* engine = g_engine.load()) engine->SendLogLine(timeText, message, level);
}

// ---- Commands and the web server controller ----

bool LHandleEngineCommand(uint32_t command, const void* data, uint32_t length) {
  if (command == kLServiceRestartWebServer) return LRestartWebServer();
  return false;  // the service's notification target ignores every other command
}

void LStartServerEngine() {
  LLogInfo("Starting server engine...");
  if (IsWebServerEnabled()) {
    LLogInfo("Starting web server...");
    LStartWebServer();
  }
}

bool LStartWebServer() {
  LServerEngine* engine = g_engine.load();
  if (!engine) return false;
  LWebAccessSettings settings;
  LShortString error;
  const bool valid = LReadWebAccessSettings(&settings, &error);
  if (!settings.enabled) return false;
  if (!valid) {
    LLogErrorFormat("%s The web server is not started.", error.c_str());
    return false;
  }
  LLogInfo("Starting web server (Non-secure)");
  if (settings.publicEnabled) LLogInfo("Starting web server (Secure)");
  if (!engine->WebServer()->Start(settings, &error)) {
    LLogErrorFormat("%s", error.c_str());
    return false;
  }
  // The router mapping and its renewal belong to the secure listener that now runs.
  if (settings.publicEnabled) LStartPublicPortThread();
  return true;
}

bool LRestartWebServer() {
  LServerEngine* engine = g_engine.load();
  if (!engine) return false;
  LStopPublicPortThread();
  if (engine->WebServer()->IsRunning()) LLogInfo("Stopping web server (Non-secure)");
  engine->WebServer()->Stop();
  if (!IsWebServerEnabled()) return false;
  LLogInfo("Restarting web server");
  return LStartWebServer();
}

void LStopServerEngine() {
  LLogInfo("Stopping server engine");
  LBoostBackgroundEmailSender();
  LStopPublicPortThread();
  if (LServerEngine* engine = g_engine.load()) {
    if (engine->WebServer()->IsRunning()) LLogInfo("Stopping web server (Non-secure)");
    engine->WebServer()->Stop();
  }
  LStopBackgroundEmailSender();
}

// ---- The service process ----

namespace {

// Where web access answers, on one line of standard output.
void AnnounceWebAccess(LServerEngine* engine) {
  LWebServerHost* web = engine->WebServer();
  if (!web->IsRunning()) {
    LWebAccessSettings settings;
    LShortString error;
    if (!LReadWebAccessSettings(&settings, &error) && settings.enabled) {
      printf("Web access is not started: %s\n", error.c_str());
    } else if (!settings.enabled) {
      printf("Web access is switched off (quillmere -webaccess on switches it on).\n");
    } else {
      printf("Web access could not be started; the log says why.\n");
    }
  } else {
    LShortString local;
    LGetLocalServerAddress(local);
    printf("Web access answers at http://127.0.0.1:%u/", static_cast<unsigned>(web->BoundPort(LWebListenerKind::kPlain)));
    if (!local.IsEmpty() && local.c_str()[0] != ':') printf(" and on the local network at http://%s/", local.c_str());
    std::string secureBase;
    if (web->BoundPort(LWebListenerKind::kSecure)) {
      LShortString publicAddress;
      LGetPublicServerAddress(publicAddress);
      printf(", from the internet at https://%s/", publicAddress.c_str());
      secureBase = std::string("https://") + publicAddress.c_str() + "/";
    }
    printf(" (Ctrl-C stops the service).\n");
    // Mailed links (password resets) lead to the address the local network knows the server by,
    // or for a request that came over TLS to the public https address.
    std::string base = !local.IsEmpty() && local.c_str()[0] != ':'
                           ? std::string("http://") + local.c_str() + "/"
                           : "http://127.0.0.1:" + std::to_string(web->BoundPort(LWebListenerKind::kPlain)) + "/";
    LSetWebLinkBase(base.c_str(), secureBase.c_str());
  }
  fflush(stdout);
}

// Waits ms milliseconds unless the stop signal or a termination signal comes first; true when the
// time passed.
bool WaitStartDelay(LServerEngine* engine, int signalFd, int ms) {
  struct pollfd entries[2] = {{engine->StopSignal().ReadDescriptor(), POLLIN, 0}, {signalFd, POLLIN, 0}};
  return LPollRetrying(entries, signalFd >= 0 ? 2 : 1, ms) == 0;
}

}  // namespace

void RunServiceLoop(LServerEngine* engine, int signalFd) {
  // Whatever arrived before the loop began is answered first.
  if (engine->WakeSignal().IsSet()) engine->HandleWakeUp();
  for (;;) {
    struct pollfd entries[3] = {{engine->WakeSignal().ReadDescriptor(), POLLIN, 0},
                                {engine->StopSignal().ReadDescriptor(), POLLIN, 0},
                                {signalFd, POLLIN, 0}};
    const int rc = LPollRetrying(entries, signalFd >= 0 ? 3 : 2, -1);
    if (rc < 0) break;
    if (LPollEntryReadable(entries[0])) engine->HandleWakeUp();
    if (LPollEntryReadable(entries[1])) break;
    if (signalFd >= 0 && LPollEntryReadable(entries[2])) {
      struct signalfd_siginfo info;
      if (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        LLogFormat("Service stopping on signal %u", info.ssi_signo);
      }
      engine->StopSignal().Set();
      break;
    }
  }
}

void StopServiceEngine(LServerEngine* engine) {
  engine->StopClients();
  LStopServerEngine();
}

int RunService() {
  LSetServiceProcess(true);
  // Termination signals are read from a descriptor on the main loop; every thread started later
  // inherits the blocked mask, so no thread is interrupted by them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);

  LShortString socketPath;
  if (!BuildPipePath(socketPath, kLServiceChannel)) {
    fprintf(stderr, "quillmere: the service's socket path is too long for a socket address.\n");
    if (signalFd >= 0) close(signalFd);
    return 1;
  }
  LChannelLock lock;
  if (!lock.TryAcquire(kLServiceChannel)) {
    fprintf(stderr, "quillmere: the background service already runs for this user.\n");
    if (signalFd >= 0) close(signalFd);
    return 1;
  }
  LServiceLimits limits;
  limits.messageTimeoutMs = std::max(1, LGetSettingInt("Service", "MessageTimeout", limits.messageTimeoutMs));
  auto* engine = new LServerEngine(limits);
  if (!engine->SetChannel(kLServiceChannel)) {
    fprintf(stderr, "quillmere: the service's socket path is too long for a socket address.\n");
    delete engine;
    if (signalFd >= 0) close(signalFd);
    return 1;
  }
  g_engine = engine;
  LSetLogBroadcastHook(SendServiceLogLine);
  LRegisterWebUserPages(LWebPages());
  LRegisterSalesWebPages(LWebPages());
  LRegisterInvoiceEditPages(LWebPages());
  // Working drafts of sessions that ended while no service ran, or with one that crashed.
  (void)LSweepWorkingDraftsOfEveryBusiness();
  engine->Start(20);
  if (!engine->WaitUntilReady(10000)) {
    fprintf(stderr, "quillmere: the service cannot listen on %s.\n", engine->SocketPath());
    LSetLogBroadcastHook(nullptr);
    g_engine = nullptr;
    delete engine;
    if (signalFd >= 0) close(signalFd);
    return 1;
  }
  // A parent that started the service reads this marker from the pipe; it says so in the
  // environment. A terminal, or a pipe into a pager or a log, is spared it.
  const char* marker = getenv(kLServiceReadyMarkerVariable);
  if (marker && strcmp(marker, "1") == 0 && !isatty(STDOUT_FILENO)) {
    printf("<STOP_PIPE_BLOCKING>\n");
    fflush(stdout);
  }
  // Under a service manager the unit is of the notify type: the service counts as started once it
  // listens, the same moment a parent reading the pipe sees the marker above.
  (void)LNotifyServiceManager("READY=1");
  const int delay = std::max(0, LGetSettingInt("Service", "Delay", 1000));
  if (WaitStartDelay(engine, signalFd, delay)) {
    LStartServerEngine();
    AnnounceWebAccess(engine);
    RunServiceLoop(engine, signalFd);
  }
  (void)LNotifyServiceManager("STOPPING=1");
  StopServiceEngine(engine);
  LSetLogBroadcastHook(nullptr);
  g_engine = nullptr;
  delete engine;
  if (signalFd >= 0) close(signalFd);
  printf("The Quillmere service has stopped.\n");
  fflush(stdout);
  return 0;
}
