#pragma once
// The web server: a listener thread that holds the listening socket of one port, and connection
// threads that accept from it themselves: each connection is served by the thread that accepted it
// (after the per-address limits), with no hand-over between threads. A thread waiting to accept is
// a spare; one whose connection has ended becomes a spare again, and ends after spareThreadMs
// without a connection, unless it is the last spare. The spare that accepts while no other waits
// starts the next spare first, so one always waits. A connection thread reads
// HTTP/1.1 requests one after another: the request line (probe paths and methods other than GET
// and POST are answered before any header is read), the headers, then either a registered page
// (session cookie resolved, form body read, the registry's admission rules, the handler) or a file
// of the web root. Between requests a plain connection's thread sleeps in the connection's receive
// (the socket blocks, with the idle bound as its receive time-out); Stop wakes it by shutting the
// connection's reading side.
//
// Connection threads are never more than one beyond the connections open at once at any time since
// the oldest of them started, so maxConnections bounds them as it bounds connections.
//
// Bounds (LWebServerLimits, all passed in so tests can shrink them): the wait for a request's
// first byte; the whole head within a time from its first byte; each line of the head; the number
// of headers; the body's size and a floor on its rate; connection threads in all and per address.
// What breaks a bound gets its status (400, 408, 413, 414, 431, 501) or a closed connection; a
// connection refused at accept time for its address's rate or count gets "429 Too Many Requests",
// one refused because the server is full "503 Service Unavailable", both with Retry-After (plain
// HTTP only; a TLS peer is closed). A page request of a logged-on session counts against that
// session's limits, one without a valid session against its address's (rate_limit.h); over them it
// gets "429 Too Many Requests" with Retry-After and the connection is closed. Request
// bodies in chunked coding, and two Content-Length headers that differ, are refused and the
// connection closed, since such a request cannot be read exactly.
//
// Plain HTTP is answered only for loopback and private addresses; other peers need the TLS hook.
//
// Use: make the server from an LWebServerSettings value, Start, and Stop (or destroy). Start and
// Stop are for one controlling thread; the tables and the session store are shared with the
// connection threads and guarded inside.

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "web/server/rate_limit.h"
#include "web/server/static_files.h"
#include "web/server/web_session.h"

class LSocketStream;
class LThread;
class LWaitHandler;
class LWebPageRegistry;
class LWebServerListener;

struct LWebServerLimits {
  int idleMs = 30000;                    // for the first byte of a request (also between requests)
  int headMs = 20000;                    // for the rest of the head once its first byte came
  size_t maxLineBytes = 8192;            // request line (414) and each header line (431)
  int maxHeaders = 100;                  // 431 past this
  uint64_t maxBodyBytes = 3000000;       // 413 past this
  uint64_t maxAnonymousBodyBytes = 16384;  // 413 past this for a request without a session
  // A body gets this grace period; from then on what has arrived must keep up with the floor rate
  // (floor x (time - grace)), or the connection is cut with 408.
  int bodyBaseMs = 20000;
  uint32_t bodyFloorBytesPerSecond = 4096;
  int maxConnections = 512;              // open connections (and so connection threads) in all
  int spareThreadMs = 30000;             // a connection thread waits this long for the next connection
  int maxPerAddress = 32;                // open connections of one client address
  // The connections of an address beyond its first lightPerAddress together hold at most
  // maxConnections - reservedConnections places, so an address with few connections still finds
  // one while a few addresses hold many.
  int lightPerAddress = 2;
  int reservedConnections = 128;
  int retryAfterSeconds = 30;            // the Retry-After of a 429 or 503 at accept time
  int sessionPenaltyMs = 550;            // delay of a request with a cookie while over the session limit
  int retryDelayMs = 30000;              // between attempts to bind the port
  int threadPriority = 20;               // of the listener and connection threads (thread scale)
  // A small web-root file is kept in memory once it has not changed for this long (static_files.h).
  int fileSettledMs = 2000;
  // Files of up to this size are kept in memory; a larger one goes from the file itself to the
  // connection (sendfile), which costs less than sending it from a memory file.
  uint64_t keptFileBytes = 32768;
  LRateLimits rates;
};

// Turns an accepted connection into a TLS server session (the service's public listener). The
// server calls it on the connection thread before reading the first request.
class LWebTlsAcceptor {
 public:
  virtual ~LWebTlsAcceptor() = default;
  // False when the handshake failed, timed out or was cancelled; the connection is then closed.
  virtual bool Accept(LWaitHandler* wait, LSocketStream* stream, int timeoutMs) = 0;
};

struct LWebServerSettings {
  uint32_t address = htonl(INADDR_ANY);  // network order
  uint16_t port = 1098;                  // 0 lets the system choose (see Port)
  std::string webRoot;                   // empty: the Web folder of the Shared data folder
  std::string sessionFolder;             // empty: the SessionData folder of the Shared data folder
  LWebServerLimits limits;
  LWebClock clock;                       // monotonic milliseconds; empty: LMonotonicMs
  LWebPageRegistry* pages = nullptr;     // null: the process-wide registry
  LWebTlsAcceptor* tls = nullptr;        // not owned; set for a public TLS listener
  // The names (without port) this server answers to; a request naming another host in its Host
  // header gets "421 Misdirected Request", which keeps pages away from foreign names that resolve
  // here. Empty: any host.
  std::vector<std::string> allowedHosts;
};

// True when the Host header (its port and letter case aside) is one of the allowed names, or the
// list is empty.
bool LIsAllowedHost(const char* hostHeader, const std::vector<std::string>& allowed);

class LWebServer {
 public:
  explicit LWebServer(LWebServerSettings settings);
  // Stop.
  ~LWebServer();
  LWebServer(const LWebServer&) = delete;
  LWebServer& operator=(const LWebServer&) = delete;

  // Starts the listener and waits up to waitMs for its first attempt to bind. True once it listens.
  // False when the port is in use (the error lines "Webserver cannot bind to TCP/IP port." and "Some
  // other program may be using port N." are logged) or the attempt did not finish in time; the
  // listener then keeps trying every retryDelayMs until Stop. Also false when the web root or the
  // session folder cannot be had.
  bool Start(int waitMs = 5000);
  // Opens the web root and the session store without listening; Start does this first. False
  // when either cannot be had.
  bool Prepare();
  // Serves one connection (taking fd) on the calling thread, as a connection thread would, until
  // its request loop ends. For fuzz targets and tests that drive a socket pair.
  void ServeOnThisThread(int fd, uint32_t address);
  // Stops the listener, sets the stop signal of every connection thread, waits for each and
  // deletes it. Safe to call more than once.
  void Stop();

  bool IsListening() const;
  // The bound port (useful with port 0), 0 while not listening.
  uint16_t Port() const;
  int ActiveConnections();
  // Connection threads not yet ended: serving a connection or spare.
  int ConnectionThreads();

  const LWebServerSettings& Settings() const { return m_settings; }
  LWebPageRegistry& Pages() const { return *m_pages; }
  LRateLimitTable& ConnectionTable() { return m_connections; }
  LRateLimitTable& SessionTable() { return m_sessionLookups; }
  // Requests of logged-on sessions, keyed by LSessionRateKey.
  LRateLimitTable& LoggedOnTable() { return m_loggedOn; }
  LRateLimitTable& LogonTable() { return m_logons; }
  LWebSessionStore* Sessions() { return m_sessions.get(); }
  LWebNotFoundLog& NotFoundLog() { return m_notFound; }
  LWebFileCache& FileCache() { return m_files; }
  int WebRootDescriptor() const { return m_rootFd; }

 private:
  friend class LWebServerListener;
  friend class LWebConnectionThread;

  struct LPendingConnection {
    int fd;
    uint32_t address;
  };

  // Called by the listener thread once it listens: starts the first spare.
  void OnListening();
  // Applies the per-address limits to the connection fd just accepted from address: true with its
  // place counted when it is to be served; false after answering a refusal (the caller closes it).
  bool Admit(int fd, uint32_t address);
  // The calling connection thread, counted as a spare: accepts the next connection it may serve
  // into *next (true), through its own wait set *waitSet (made at the first call; the caller
  // closes it). False, no longer counted, when the server stops, the thread's stop signal is set,
  // or spareThreadMs passed without a connection while another spare waits: the thread then ends.
  bool AcceptNext(LThread* self, int* waitSet, LPendingConnection* next);
  // Starts a spare connection thread (m_countMutex held); false when it could not start or the
  // server stops.
  bool StartSpare();
  // Gives the place of a connection that has ended back. With asSpare the calling connection
  // thread is counted as a spare and goes on to AcceptNext (true), unless the server stops.
  bool Release(uint32_t address, bool asSpare);
  // Counts a place for address (m_countMutex held): in all, for the address, and among the
  // connections beyond an address's light ones.
  void CountPlace(uint32_t address);
  // Answers a connection refused at accept time with status and Retry-After (plain HTTP only).
  void Refuse(int fd, const char* status) const;
  // The connection fd's thread sleeps in its receive between requests: Stop shuts its reading
  // side (false, nothing noted, once the server stops). ForgetForStop before fd is closed.
  bool WatchForStop(int fd);
  void ForgetForStop(int fd);
  // A connection thread object of the listener's list is being destroyed.
  void ThreadGone();
  void OnBindResult(bool listening);

  LWebServerSettings m_settings;
  LWebPageRegistry* m_pages;
  LRateLimitTable m_connections;
  LRateLimitTable m_sessionLookups;
  LRateLimitTable m_loggedOn;
  LRateLimitTable m_logons;
  LWebNotFoundLog m_notFound;
  LWebFileCache m_files;
  std::unique_ptr<LWebSessionStore> m_sessions;
  std::unique_ptr<LWebServerListener> m_listener;
  int m_rootFd = -1;

  std::mutex m_countMutex;
  int m_active = 0;
  int m_heavy = 0;  // connections beyond the lightPerAddress of their address
  // Connection threads not yet destroyed. A thread unlinks itself from the listener's list before
  // it deletes itself, so Stop waits for this count as well as for the list.
  int m_threaded = 0;
  std::condition_variable m_threadsGone;
  std::unordered_map<uint32_t, int> m_perAddress;
  int m_spare = 0;  // connection threads waiting to accept
  bool m_stopping = false;
  std::unordered_set<int> m_sleepingReceivers;  // WatchForStop

  std::mutex m_bindMutex;
  std::condition_variable m_bindChanged;
  int m_bindAttempts = 0;
  bool m_listening = false;
};
