// The listener (accept, per-address limits), the connection thread (the request loop: head,
// dispatch, body), and the server object that owns them.
//
// Order: helpers for fixed replies and head lines; LWebServerListener; LWebConnectionThread;
// LWebServer.
#include "web/server/web_server.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

#include "foundation/files/data_folders.h"
#include "foundation/log/program_log.h"
#include "foundation/store/table_index.h"
#include "foundation/text/format.h"
#include "foundation/threads/thread.h"
#include "net/local_address.h"
#include "net/socket_stream.h"
#include "net/tcp_listener.h"
#include "net/tls_session.h"
#include "web/server/page_registry.h"
#include "web/server/request_text.h"
#include "web/server/web_request.h"

namespace {

// A fixed reply that ends the connection.
void SendClosingStatus(LWaitHandler* wait, LSocketStream* stream, const char* status) {
  char head[256];
  size_t n = LFormatToBuffer(head, sizeof head,
                             "HTTP/1.1 %s\r\nConnection: close\r\nContent-Length: 0\r\nX-Content-Type-Options: "
                             "nosniff\r\nX-Frame-Options: DENY\r\n\r\n",
                             status);
  (void)stream->SendAll(wait, head, n, 20000);
}

enum class LineResult { kOk, kEnded, kTooLong, kStopped };

// The head lines of one request. A head that has wholly arrived when the request begins (the
// usual case) is taken from the connection in one read and its lines are served from memory;
// otherwise, and after those lines, each line is read from the connection by itself. Either way
// the bytes behind the head stay with the stream (TakeArrivedThrough keeps what its read took
// beyond the head), so the body is read from it as it came.
class LHeadReader {
 public:
  // The whole heads taken at once are at most this long; a longer one is read line by line.
  static constexpr size_t kArrivedHeadBytes = 8192;

  // At the start of a request: forgets what an earlier head left, waits up to timeoutMs for the
  // request's first bytes, then takes the head through its empty line when all of it is there.
  // False when nothing came in time, the connection ended or failed, or the thread was stopped.
  bool ReceiveArrived(LWaitHandler* wait, LSocketStream* stream, int timeoutMs) {
    m_at = m_length = 0;
    if (m_text.size() < kArrivedHeadBytes) m_text.resize(kArrivedHeadBytes);
    return stream->ReceiveArrivedThrough(wait, m_text.data(), m_text.size(), &m_length, "\r\n\r\n", timeoutMs) == 0;
  }

  // Reads one head line (its "\n" or "\r\n" removed) by the deadline. A line longer than maxBytes
  // is kTooLong; a time-out or the end of the connection is kEnded; the thread's stop request is
  // kStopped.
  LineResult Read(LWaitHandler* wait, LSocketStream* stream, LLongString* line, size_t maxBytes, int64_t deadlineMs) {
    line->Clear();
    if (m_at < m_length) {
      // The taken text ends with an empty line, so every line of it has its "\n".
      const std::string_view rest(m_text.data() + m_at, m_length - m_at);
      const size_t end = rest.find('\n');
      std::string_view text = rest.substr(0, end);
      m_at += end + 1;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (text.size() > maxBytes) return LineResult::kTooLong;
      line->Append(text);
      return LineResult::kOk;
    }
    return ReadFromStream(wait, stream, line, maxBytes, deadlineMs);
  }

 private:
  static LineResult ReadFromStream(LWaitHandler* wait, LSocketStream* stream, LLongString* line, size_t maxBytes,
                                   int64_t deadlineMs) {
    char chunk[2048];
    for (;;) {
      int64_t left = deadlineMs - LMonotonicMs();
      if (left <= 0) return LineResult::kEnded;
      size_t room = maxBytes + 2 - line->Length();
      if (room > sizeof chunk) room = sizeof chunk;
      size_t count = 0;
      int rc = stream->ReceiveUntil(wait, chunk, room, &count, "\n", static_cast<int>(left));
      if (rc == 1) return LineResult::kStopped;
      if (rc != 0) return LineResult::kEnded;
      bool end = count > 0 && chunk[count - 1] == '\n';
      line->Append(std::string_view(chunk, end ? count - 1 : count));
      if (end) {
        if (line->Length() > 0 && line->c_str()[line->Length() - 1] == '\r') line->Truncate(line->Length() - 1);
        return line->Length() > maxBytes ? LineResult::kTooLong : LineResult::kOk;
      }
      if (line->Length() > maxBytes) return LineResult::kTooLong;
    }
  }

  std::string m_text;
  size_t m_length = 0;
  size_t m_at = 0;
};

bool ContainsNoCase(const char* text, const char* word) {
  size_t n = strlen(word);
  for (const char* p = text; p && *p; ++p) {
    if (strncasecmp(p, word, n) == 0) return true;
  }
  return false;
}

bool IsDecimal(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

bool MayUsePlainHttp(uint32_t address) {
  return reinterpret_cast<const unsigned char*>(&address)[0] == 127 || LIsPrivateIPv4Address(address);
}

}  // namespace

// ---- Listener -----------------------------------------------------------------------------------

// Holds the listening socket; the connection threads accept from it.
class LWebServerListener : public LTCPListener {
 public:
  explicit LWebServerListener(LWebServer* server) : m_server(server) { m_acceptOnThisThread = false; }
  ~LWebServerListener() override { StopAndWait(); }

  void OnConnection(int* connection) override {}
  void OnBindFailed() override {
    LLogErrorFormat("Webserver cannot bind to TCP/IP port.");
    LLogErrorFormat("Some other program may be using port %d.", static_cast<int>(m_port));
    m_server->OnBindResult(false);
  }
  void OnListening() override { m_server->OnListening(); }

  LDetachedThreadList m_threads;

 private:
  LWebServer* m_server;
};

// ---- Connection thread --------------------------------------------------------------------------

class LWebConnectionThread : public LDetachedThread {
 public:
  // A thread for the connection fd from address, whose place the server has counted; fd -1 for a
  // thread that starts as a spare. A spare thread accepts the next connections itself once this
  // one ends.
  LWebConnectionThread(LWebServer* server, int fd, uint32_t address, bool spare)
      : m_server(server), m_fd(fd), m_address(address), m_spare(spare), m_holdsPlace(fd >= 0) {}
  // Gives back the place of a connection the thread never served (it could not start).
  ~LWebConnectionThread() override;

  void Run() override;
  // A TLS connection's input (and a plain one's, where its socket cannot block) is awaited in the
  // thread's own wait set, where connection and stop signal are entered once per connection,
  // rather than by a poll that enters both each time.
  int WaitForDescriptor(int fd, int timeoutMs) override;

 private:
  // Enters the connection fd into the thread's wait set (made at the first connection); false
  // when the set cannot be had, and the connection is then awaited by poll.
  bool Watch(int fd);
  void Unwatch();
  // The current connection, from the TLS hook to the end of its request loop.
  void ServeConnection();
  // One request; false when the connection is to end.
  bool ServeOne();
  bool ReadHead(LWebRequest& request, int64_t deadline);
  bool ReadBody(LWebRequest& request);
  // Loads the session of the request's cookie and counts the request against the session's limits,
  // or its address's without a valid session. False after answering 429 when it is over them.
  bool ResolveSession(LWebRequest& request);
  // Before a connection whose request was not read whole is closed: closing with input unread
  // would reset the connection, and the client could lose the reply it has not read yet. The
  // sending side is shut, and what the client still sends is read and dropped until it closes,
  // for at most kLingerMs and kLingerBytes. Plain connections only.
  void Linger();

  static constexpr int kLingerMs = 500;
  static constexpr size_t kLingerBytes = 65536;

  LWebServer* m_server;
  LSocketStream m_stream;
  LHeadReader m_head;
  LWebHeldFile m_heldFile;  // the connection's last large file, for its next requests
  int m_fd;  // the connection not yet taken into m_stream, -1 once taken
  uint32_t m_address;
  bool m_spare;
  bool m_holdsPlace;
  int m_waitSet = -1;  // of a spare: the listening socket and the stop signal (AcceptNext)
  int m_connectionWait = -1;  // the stop signal, and the connection being served (m_watched)
  int m_watched = -1;
  bool m_inputLeft = false;  // the connection ends before its request was read whole
};

LWebConnectionThread::~LWebConnectionThread() {
  if (m_fd >= 0) close(m_fd);
  if (m_waitSet >= 0) close(m_waitSet);
  if (m_connectionWait >= 0) close(m_connectionWait);
  if (m_holdsPlace) (void)m_server->Release(m_address, false);
  if (m_spare) m_server->ThreadGone();
}

void LWebConnectionThread::Run() {
  pthread_setname_np(pthread_self(), "WEBC");
  for (;;) {
    if (m_fd < 0) {
      LWebServer::LPendingConnection next;
      if (!m_spare || !m_server->AcceptNext(this, &m_waitSet, &next)) break;
      m_fd = next.fd;
      m_address = next.address;
      m_holdsPlace = true;
    }
    m_stream.Attach(&m_fd);
    ServeConnection();
    m_holdsPlace = false;
    if (!m_server->Release(m_address, m_spare)) break;
  }
  // The TLS library's state of the thread goes before the thread announces its end, so that a
  // process that ends right after Stop leaves none of it behind.
  LTlsEndThread();
}

bool LWebConnectionThread::Watch(int fd) {
  if (m_connectionWait < 0) {
    m_connectionWait = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event stopEvent = {};
    stopEvent.events = EPOLLIN;
    stopEvent.data.fd = StopSignal().ReadDescriptor();
    if (m_connectionWait >= 0 && epoll_ctl(m_connectionWait, EPOLL_CTL_ADD, stopEvent.data.fd, &stopEvent) != 0) {
      close(m_connectionWait);
      m_connectionWait = -1;
    }
    if (m_connectionWait < 0) return false;
  }
  struct epoll_event event = {};
  event.events = EPOLLIN;
  event.data.fd = fd;
  if (fd < 0 || epoll_ctl(m_connectionWait, EPOLL_CTL_ADD, fd, &event) != 0) return false;
  m_watched = fd;
  return true;
}

void LWebConnectionThread::Unwatch() {
  if (m_watched >= 0) (void)epoll_ctl(m_connectionWait, EPOLL_CTL_DEL, m_watched, nullptr);
  m_watched = -1;
}

int LWebConnectionThread::WaitForDescriptor(int fd, int timeoutMs) {
  if (fd < 0 || fd != m_watched) return LThread::WaitForDescriptor(fd, timeoutMs);
  const int stop = StopSignal().ReadDescriptor();
  const int64_t deadline = timeoutMs < 0 ? 0 : LMonotonicMs() + timeoutMs;
  int wait = timeoutMs;
  for (;;) {
    struct epoll_event events[2];
    const int ready = epoll_wait(m_connectionWait, events, 2, wait);
    if (ready < 0 && errno == EINTR) {
      if (timeoutMs >= 0) wait = static_cast<int>(std::max<int64_t>(deadline - LMonotonicMs(), 0));
      continue;
    }
    if (ready <= 0) return 2;
    bool readable = false;
    for (int i = 0; i < ready; ++i) {
      if (events[i].data.fd == stop) return 1;
      readable = readable || events[i].data.fd == fd;
    }
    return readable ? 0 : 2;
  }
}

void LWebConnectionThread::ServeConnection() {
  const int fd = m_stream.Descriptor();
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const LWebServerLimits& limits = m_server->Settings().limits;
  bool ok = true;
  bool sleepsInReceive = false;
  if (LWebTlsAcceptor* tls = m_server->Settings().tls) {
    (void)Watch(fd);
    ok = tls->Accept(this, &m_stream, limits.headMs);
  } else {
    // A plain connection's thread sleeps in the connection's receive between requests, woken by
    // the request itself; Stop ends that sleep by shutting the connection's reading side.
    ok = sleepsInReceive = m_server->WatchForStop(fd);
    if (ok && !m_stream.UseBlockingReceives()) (void)Watch(fd);
  }
  m_inputLeft = false;
  while (ok && !Idle()) ok = ServeOne();
  if (m_inputLeft) Linger();
  m_heldFile.Close();
  Unwatch();
  // Forgotten before the descriptor closes, so Stop never shuts a descriptor that has been reused.
  if (sleepsInReceive) m_server->ForgetForStop(fd);
  m_stream.Close();
}

void LWebConnectionThread::Linger() {
  if (m_stream.IsTls() || m_stream.Descriptor() < 0 || Idle()) return;
  (void)shutdown(m_stream.Descriptor(), SHUT_WR);
  const int64_t end = LMonotonicMs() + kLingerMs;
  char sink[4096];
  for (size_t dropped = 0; dropped < kLingerBytes;) {
    const int64_t left = end - LMonotonicMs();
    if (left <= 0) break;
    size_t got = 0;
    if (m_stream.Receive(this, sink, sizeof sink, &got, static_cast<int>(left)) != 0) break;
    dropped += got;
  }
}

bool LWebConnectionThread::ServeOne() {
  const LWebServerLimits& limits = m_server->Settings().limits;
  // Between requests: wait for the first bytes; from then on the whole head has its own deadline.
  if (!m_head.ReceiveArrived(this, &m_stream, limits.idleMs)) return false;
  // Until the request has been read whole, ending the connection leaves input behind.
  m_inputLeft = true;
  int64_t deadline = LMonotonicMs() + limits.headMs;

  LLongString line;
  LineResult got = LineResult::kOk;
  // Empty lines before a request line are skipped (a client may send CR LF after a body).
  for (int blank = 0; blank < 4; ++blank) {
    got = m_head.Read(this, &m_stream, &line, limits.maxLineBytes, deadline);
    if (got != LineResult::kOk || line.Length() > 0) break;
  }
  if (got == LineResult::kTooLong) {
    SendClosingStatus(this, &m_stream, "414 URI Too Long");
    return false;
  }
  if (got != LineResult::kOk || line.Length() == 0) return false;

  LRequestLine requestLine;
  if (!LSplitRequestLine(line.View(), &requestLine)) {
    SendClosingStatus(this, &m_stream, "400 Bad Request");
    return false;
  }
  int method = LParseHttpMethod(requestLine.method.View());
  if (method != kLHttpGet && method != kLHttpPost) {
    SendClosingStatus(this, &m_stream, "501 Not Implemented");
    return false;
  }

  LWebRequest request(this, &m_stream, m_address, m_server->Sessions());
  request.SetMethod(method);
  request.SetTls(m_stream.IsTls());
  request.SetServer(m_server);
  request.SetTarget(requestLine.target.c_str());
  LShortString path;
  if (!LSplitRequestTarget(requestLine.target.c_str(), &path, &request.Params())) {
    SendClosingStatus(this, &m_stream, "414 URI Too Long");
    return false;
  }
  if (path.c_str()[0] != '/') {
    LLogErrorFormat("Weblet: Invalid Request URI: %s %s", request.ClientAddressText(), path.c_str());
    SendClosingStatus(this, &m_stream, "404 Not Found");
    return false;
  }
  if (LIsProbePath(path.c_str())) {
    m_server->ConnectionTable().Penalize(m_address);
    LLogFormat("Weblet: Bot access request URI: %s %s", request.ClientAddressText(), path.c_str());
    SendClosingStatus(this, &m_stream, "404 Not Found");
    return false;
  }
  request.SetPageName(path.c_str() + 1);

  if (!ReadHead(request, deadline)) return false;
  if (!LIsAllowedHost(request.Header("Host"), m_server->Settings().allowedHosts)) {
    LLogFormat("Weblet: Misdirected request: %s %s", request.ClientAddressText(), LGetMapValue(request.Headers(), "host", ""));
    SendClosingStatus(this, &m_stream, "421 Misdirected Request");
    return false;
  }
  request.SetKeepAlive(requestLine.versionTenths >= 11 && !ContainsNoCase(request.Header("Connection"), "close"));

  LWebPageEntry entry;
  if (m_server->Pages().Find(request.PageName(), method, &entry)) {
    if (!ResolveSession(request)) return false;
    if (entry.readsBody) {
      if (!ReadBody(request)) return false;
    }
    m_inputLeft = false;
    // The checks read the session's web account, and a page the records of a few tables, often
    // hundreds of them (a list's rows): each table's change counter is looked up once for the
    // request.
    LTableStampScope stamps;
    if (m_server->Pages().Admit(request, entry)) {
      if (entry.handler) entry.handler(request);
    } else if (!entry.readsBody) {
      request.SetKeepAlive(false);  // its body is still in the connection
      m_inputLeft = true;
    }
    (void)request.Flush();
    return request.KeepAlive();
  }

  if (!LIsAcceptablePageName(request.PageName())) {
    LLogErrorFormat(
        "Weblet: Refused a request from %s for \"%s\": the path climbs out of the web folder (\"..\") or holds a "
        "backslash or a control character, which no page or file of the web folder has. Nothing was served; if the "
        "address keeps sending such requests, it is probably a scanner and can be blocked at the firewall.",
        request.ClientAddressText(), request.PageName());
    SendClosingStatus(this, &m_stream, "404 Not Found");
    return false;
  }
  // A body sent to a file (by any method) is not read; the connection cannot carry another
  // request after it.
  const char* length = request.Header("Content-Length");
  m_inputLeft = length && strcmp(length, "0") != 0;
  if (m_inputLeft) request.SetKeepAlive(false);
  LSendWebFile(request, m_server->WebRootDescriptor(), request.PageName(), &m_server->NotFoundLog(),
               &m_server->FileCache(), &m_heldFile);
  (void)request.Flush();
  return request.KeepAlive();
}

bool LWebConnectionThread::ReadHead(LWebRequest& request, int64_t deadline) {
  const LWebServerLimits& limits = m_server->Settings().limits;
  LLongString line;
  int count = 0;
  for (;;) {
    LineResult got = m_head.Read(this, &m_stream, &line, limits.maxLineBytes, deadline);
    if (got == LineResult::kTooLong) {
      SendClosingStatus(this, &m_stream, "431 Request Header Fields Too Large");
      return false;
    }
    if (got != LineResult::kOk) return false;
    if (line.Length() == 0) break;
    if (++count > limits.maxHeaders) {
      SendClosingStatus(this, &m_stream, "431 Request Header Fields Too Large");
      return false;
    }
    std::string_view name, value;
    // A folded line (leading blank), a line that is no header or one with a NUL byte cannot be
    // read exactly.
    if (line.c_str()[0] == ' ' || line.c_str()[0] == '\t' || memchr(line.c_str(), 0, line.Length()) != nullptr ||
        !LSplitHeaderLine(line.View(), &name, &value)) {
      SendClosingStatus(this, &m_stream, "400 Bad Request");
      return false;
    }
    LShortString nameText(name);
    // The value ends the line or is followed by blanks only: it is ended in the line's own buffer
    // rather than copied.
    char* const valueStart = line.Data() + (value.data() - line.c_str());
    valueStart[value.size()] = 0;
    const std::string_view valueText(valueStart, value.size());
    // Two Host headers name no one host (RFC 9112, 3.2).
    if (strcasecmp(nameText.c_str(), "Host") == 0 && request.Header("Host")) {
      SendClosingStatus(this, &m_stream, "400 Bad Request");
      return false;
    }
    if (strcasecmp(nameText.c_str(), "Content-Length") == 0) {
      const char* earlier = request.Header("Content-Length");
      if (!IsDecimal(valueText.data()) || (earlier && strcmp(earlier, valueText.data()) != 0)) {
        SendClosingStatus(this, &m_stream, "400 Bad Request");
        return false;
      }
    }
    request.SetHeader(nameText.c_str(), valueText.data());
  }
  if (request.Header("Transfer-Encoding")) {
    SendClosingStatus(this, &m_stream, "501 Not Implemented");
    return false;
  }
  return true;
}

bool LWebConnectionThread::ResolveSession(LWebRequest& request) {
  const LWebServerLimits& limits = m_server->Settings().limits;
  request.ParseCookies(request.Header("Cookie"));
  const char* cookie = LGetMapValue(request.Cookies(), kLSessionCookie, "");
  // A logged-on request counts against its own session only, so the users of an office behind one
  // address never use up each other's requests; the rest count against the address.
  LRateLimitTable* table = &m_server->SessionTable();
  uint32_t key = m_address;
  uint32_t shortLimit = limits.rates.sessionShort, longLimit = limits.rates.sessionLong;
  if (*cookie && request.Session().Load(cookie)) {
    m_server->ConnectionTable().Trust(m_address);
    table->Trust(m_address);
    table = &m_server->LoggedOnTable();
    key = LSessionRateKey(request.Session().FilePath());
    shortLimit = limits.rates.loggedOnShort;
    longLimit = limits.rates.loggedOnLong;
  }
  if (!table->CountAndCheck(key, shortLimit, longLimit)) return true;
  const bool loggedOn = request.Session().IsValid();
  if (loggedOn)
    LLogRateLimitedError(30, "IPRateLimit: A session's requests exceeded the limit; refused one from %s",
                         request.ClientAddressText());
  else
    LLogRateLimitedError(30, "IPRateLimit: Requests without a session exceeded the limit. Block IP  %s",
                         request.ClientAddressText());
  if (!loggedOn && *cookie && limits.sessionPenaltyMs > 0) Sleep(static_cast<unsigned>(limits.sessionPenaltyMs));
  LSendRetryLater(request, table->RetryAfterSeconds(key));
  return false;
}

bool LWebConnectionThread::ReadBody(LWebRequest& request) {
  const LWebServerLimits& limits = m_server->Settings().limits;
  const char* header = request.Header("Content-Length");
  if (!header || !*header) return true;
  uint64_t length = 0;
  for (const char* p = header; *p; ++p) {
    if (length > limits.maxBodyBytes) break;
    length = length * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (length == 0) return true;
  if (length > limits.maxBodyBytes) {
    LLogErrorFormat("Weblet: Content too long: %s %s", request.ClientAddressText(), request.Target());
    SendClosingStatus(this, &m_stream, "413 Content Too Large");
    return false;
  }
  // A logon form or any other page answered before a session needs a few kilobytes; large
  // bodies are for logged-on users.
  if (!request.Session().IsValid() && length > limits.maxAnonymousBodyBytes) {
    LLogErrorFormat("Weblet: Content too long without a session: %s %s", request.ClientAddressText(), request.Target());
    SendClosingStatus(this, &m_stream, "413 Content Too Large");
    return false;
  }
  const uint64_t floor = limits.bodyFloorBytesPerSecond ? limits.bodyFloorBytesPerSecond : 1;
  const int64_t start = LMonotonicMs();
  LLongString body(static_cast<size_t>(length) + 1);
  if (!body.IsSet()) return false;
  size_t have = 0;
  while (have < length) {
    // What has come must stay ahead of the floor rate counted from the end of the grace period:
    // the bytes in hand are enough until this moment.
    const int64_t cutAt = start + limits.bodyBaseMs + static_cast<int64_t>(have * 1000 / floor);
    const int64_t left = cutAt - LMonotonicMs();
    if (left <= 0) {
      LLogRateLimitedError(30, "Weblet: Request body too slow; cut off %s", request.ClientAddressText());
      SendClosingStatus(this, &m_stream, "408 Request Timeout");
      return false;
    }
    size_t got = 0;
    int rc = m_stream.Receive(this, body.Data() + have, static_cast<size_t>(length) - have, &got,
                              static_cast<int>(left < 86400000 ? left : 86400000));
    if (rc != 0 && got == 0 && LMonotonicMs() < cutAt) return false;  // ended or stopped
    have += got;
  }
  body.Data()[have] = 0;
  body.SetLength(have);
  (void)LParseFormBody(&request.Params(), request.Header("Content-Type"), body.c_str());
  return true;
}

// ---- Server -------------------------------------------------------------------------------------

LWebServer::LWebServer(LWebServerSettings settings)
    : m_settings(std::move(settings)),
      m_pages(m_settings.pages ? m_settings.pages : &LWebPages()),
      m_connections(m_settings.clock),
      m_sessionLookups(m_settings.clock),
      m_loggedOn(m_settings.clock),
      m_logons(m_settings.clock),
      m_notFound(m_settings.clock),
      m_files(m_settings.limits.fileSettledMs, m_settings.limits.keptFileBytes) {}

LWebServer::~LWebServer() { Stop(); }

bool LWebServer::Prepare() {
  if (m_rootFd >= 0 && m_sessions) return true;
  LShortString folder;
  if (m_settings.webRoot.empty()) {
    if (!LGetSharedSubfolder("Web", folder)) return false;
    m_settings.webRoot = folder.c_str();
  }
  if (m_settings.sessionFolder.empty()) {
    if (!LGetSharedSubfolder("SessionData", folder)) return false;
    m_settings.sessionFolder = folder.c_str();
  }
  m_rootFd = open(m_settings.webRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (m_rootFd < 0) {
    LLogErrorFormat("Weblet: The web root %s cannot be opened.", m_settings.webRoot.c_str());
    return false;
  }
  m_sessions = std::make_unique<LWebSessionStore>(m_settings.sessionFolder.c_str(), m_settings.clock);
  return true;
}

void LWebServer::ServeOnThisThread(int fd, uint32_t address) {
  {
    std::lock_guard<std::mutex> hold(m_countMutex);
    CountPlace(address);
  }
  LWebConnectionThread thread(this, fd, address, false);
  thread.Run();
}

bool LWebServer::Start(int waitMs) {
  Stop();
  if (!Prepare()) return false;
  {
    std::lock_guard<std::mutex> hold(m_bindMutex);
    m_bindAttempts = 0;
    m_listening = false;
  }
  m_listener = std::make_unique<LWebServerListener>(this);
  m_listener->m_port = m_settings.port;
  m_listener->m_bindAddress = m_settings.address;
  m_listener->m_retryDelayMs = static_cast<unsigned>(m_settings.limits.retryDelayMs);
  m_listener->Start(m_settings.limits.threadPriority);
  std::unique_lock<std::mutex> hold(m_bindMutex);
  m_bindChanged.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return m_bindAttempts > 0; });
  return m_listening;
}

void LWebServer::Stop() {
  if (m_listener) {
    // The connection threads go first: the spares accept from the listener's socket.
    {
      std::lock_guard<std::mutex> hold(m_countMutex);
      m_stopping = true;
      // A thread asleep in its connection's receive wakes as at the connection's end.
      for (int fd : m_sleepingReceivers) (void)shutdown(fd, SHUT_RD);
    }
    LStopAndDeleteAll(&m_listener->m_threads);
    {
      // A thread that ended by itself has left the list but may still be on its way out.
      std::unique_lock<std::mutex> hold(m_countMutex);
      m_threadsGone.wait(hold, [&] { return m_threaded == 0; });
    }
    m_listener->StopAndWait();
    m_listener.reset();
  }
  {
    std::lock_guard<std::mutex> hold(m_countMutex);
    m_stopping = false;
    m_spare = 0;
  }
  {
    std::lock_guard<std::mutex> hold(m_bindMutex);
    m_listening = false;
  }
  if (m_rootFd >= 0) close(m_rootFd);
  m_rootFd = -1;
}

bool LWebServer::IsListening() const {
  std::lock_guard<std::mutex> hold(const_cast<std::mutex&>(m_bindMutex));
  return m_listening;
}

uint16_t LWebServer::Port() const { return m_listener ? m_listener->BoundPort() : 0; }

int LWebServer::ActiveConnections() {
  std::lock_guard<std::mutex> hold(m_countMutex);
  return m_active;
}

int LWebServer::ConnectionThreads() {
  std::lock_guard<std::mutex> hold(m_countMutex);
  return m_threaded;
}

void LWebServer::OnBindResult(bool listening) {
  std::lock_guard<std::mutex> hold(m_bindMutex);
  ++m_bindAttempts;
  m_listening = listening;
  m_bindChanged.notify_all();
}

void LWebServer::CountPlace(uint32_t address) {
  if (m_perAddress[address]++ >= m_settings.limits.lightPerAddress) ++m_heavy;
  ++m_active;
}

void LWebServer::Refuse(int fd, const char* status) const {
  // The listener thread must not wait on a peer: the reply is one non-blocking send, or nothing.
  if (m_settings.tls) return;
  char reply[256];
  size_t n = LFormatToBuffer(reply, sizeof reply,
                             "HTTP/1.1 %s\r\nRetry-After: %d\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                             status, m_settings.limits.retryAfterSeconds);
  (void)send(fd, reply, n, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void LWebServer::OnListening() {
  OnBindResult(true);
  std::lock_guard<std::mutex> hold(m_countMutex);
  if (m_spare == 0) (void)StartSpare();
}

bool LWebServer::StartSpare() {
  if (m_stopping || !m_listener) return false;
  auto* thread = new LWebConnectionThread(this, -1, 0, true);
  ++m_threaded;
  ++m_spare;  // counted before it runs, so that no second one is started for the same need
  m_listener->m_threads.Push(thread);
  // A thread that could not start stays in the list; Stop deletes it, which gives its count back.
  if (thread->StartInList(&m_listener->m_threads, m_settings.limits.threadPriority) == 0) return true;
  --m_spare;
  return false;
}

bool LWebServer::Admit(int fd, uint32_t address) {
  if (!m_settings.tls && !MayUsePlainHttp(address)) {
    char text[16];
    LFormatIPv4(text, address);
    LLogRateLimitedError(30, "Weblet: Plain HTTP refused for the public address %s", text);
    return false;
  }
  const LWebServerLimits& limits = m_settings.limits;
  if (m_connections.CountAndCheck(address, limits.rates.connectionShort, limits.rates.connectionLong)) {
    char text[16];
    LFormatIPv4(text, address);
    LLogRateLimitedError(30, "IPRateLimit: HTTP connections exceeded the limit. Block IP  %s", text);
    Refuse(fd, "429 Too Many Requests");
    return false;
  }
  std::lock_guard<std::mutex> hold(m_countMutex);
  auto it = m_perAddress.find(address);
  const int mine = it == m_perAddress.end() ? 0 : it->second;
  const bool heavy = mine >= limits.lightPerAddress;
  const char* refusal = nullptr;
  if (mine >= limits.maxPerAddress)
    refusal = "429 Too Many Requests";
  else if (m_active >= limits.maxConnections || (heavy && m_heavy >= limits.maxConnections - limits.reservedConnections))
    refusal = "503 Service Unavailable";
  if (refusal) {
    char text[16];
    LFormatIPv4(text, address);
    LLogRateLimitedError(30, "Weblet: Too many connections; closed one from %s", text);
    Refuse(fd, refusal);
    return false;
  }
  CountPlace(address);
  return true;
}

bool LWebServer::AcceptNext(LThread* self, int* waitSet, LPendingConnection* next) {
  const int listening = m_listener ? m_listener->ListeningDescriptor() : -1;
  if (listening < 0) return false;
  if (*waitSet < 0) {
    // Exclusive: a connection wakes one waiting spare, not all of them.
    *waitSet = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event socketEvent = {}, stopEvent = {};
    socketEvent.events = EPOLLIN | EPOLLEXCLUSIVE;
    socketEvent.data.fd = listening;
    stopEvent.events = EPOLLIN;
    stopEvent.data.fd = self->StopSignal().ReadDescriptor();
    if (*waitSet < 0 || epoll_ctl(*waitSet, EPOLL_CTL_ADD, listening, &socketEvent) != 0 ||
        epoll_ctl(*waitSet, EPOLL_CTL_ADD, stopEvent.data.fd, &stopEvent) != 0) {
      std::lock_guard<std::mutex> hold(m_countMutex);
      --m_spare;
      return false;
    }
  }
  int64_t deadline = LMonotonicMs() + m_settings.limits.spareThreadMs;
  for (;;) {
    if (self->Idle()) break;
    const int64_t left = deadline - LMonotonicMs();
    if (left <= 0) {
      // The last spare stays, so that someone accepts.
      std::lock_guard<std::mutex> hold(m_countMutex);
      if (m_spare > 1 || m_stopping) {
        --m_spare;
        return false;
      }
      deadline = LMonotonicMs() + m_settings.limits.spareThreadMs;
      continue;
    }
    struct epoll_event events[2];
    // A second at most: a spare also looks again by itself, should a wake-up have gone to another
    // spare that was already on its way to accept.
    const int ready = epoll_wait(*waitSet, events, 2, static_cast<int>(std::min<int64_t>(left, 1000)));
    if (ready <= 0) {
      if (ready < 0 && errno != EINTR) break;
      continue;
    }
    struct sockaddr_in peer = {};
    socklen_t peerLength = sizeof peer;
    const int fd = accept4(listening, reinterpret_cast<struct sockaddr*>(&peer), &peerLength,
                           SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Another spare took it, or it was dropped before it was taken; out of descriptors, the
      // connection stays queued for a moment rather than the loop spinning on it.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) (void)self->Sleep(10);
      continue;
    }
    if (!Admit(fd, peer.sin_addr.s_addr)) {
      close(fd);
      continue;
    }
    std::lock_guard<std::mutex> hold(m_countMutex);
    if (--m_spare == 0) (void)StartSpare();
    *next = {fd, peer.sin_addr.s_addr};
    return true;
  }
  std::lock_guard<std::mutex> hold(m_countMutex);
  --m_spare;
  return false;
}

bool LWebServer::Release(uint32_t address, bool asSpare) {
  std::lock_guard<std::mutex> hold(m_countMutex);
  auto it = m_perAddress.find(address);
  if (it != m_perAddress.end()) {
    if (it->second > m_settings.limits.lightPerAddress) --m_heavy;
    if (--it->second <= 0) m_perAddress.erase(it);
  }
  --m_active;
  if (!asSpare || m_stopping) return false;
  ++m_spare;
  return true;
}

bool LWebServer::WatchForStop(int fd) {
  std::lock_guard<std::mutex> hold(m_countMutex);
  if (m_stopping) return false;
  m_sleepingReceivers.insert(fd);
  return true;
}

void LWebServer::ForgetForStop(int fd) {
  std::lock_guard<std::mutex> hold(m_countMutex);
  m_sleepingReceivers.erase(fd);
}

void LWebServer::ThreadGone() {
  std::lock_guard<std::mutex> hold(m_countMutex);
  if (--m_threaded == 0) m_threadsGone.notify_all();
}

bool LIsAllowedHost(const char* hostHeader, const std::vector<std::string>& allowed) {
  if (allowed.empty()) return true;
  if (!hostHeader) return false;
  std::string host = hostHeader;
  size_t colon = host[0] == '[' ? host.find("]:") : host.rfind(':');
  if (colon != std::string::npos) host.resize(host[0] == '[' ? colon + 1 : colon);
  for (const std::string& name : allowed)
    if (strcasecmp(name.c_str(), host.c_str()) == 0) return true;
  return false;
}
