#pragma once
// The background service's engine: the service end of the local socket ("quillmered"), the
// request hand-over to the service's main thread, the log lines and notifications sent to every
// connected desktop application, and the web server it hosts.
//
// Threads: the engine's listener thread accepts; one client thread per desktop application reads
// whole messages (header and payload, at most 1 MiB, within the message time-out counted from the
// first byte) and hands each to the main thread, which answers it in RunServiceLoop. Sends to a
// client happen under the list lock; the request lock is held by the main thread while it answers
// and is always taken before the list lock. A log line that a client's full socket can't take at
// once is dropped for that client only.

#include <atomic>
#include <cstdint>
#include <vector>

#include "app/service/local_channel.h"
#include "app/service/service_messages.h"
#include "foundation/threads/lock_object.h"
#include "foundation/threads/signal_object.h"
#include "foundation/threads/thread.h"

class LServerEngine;
class LWebServerHost;

// Limits of the engine, all milliseconds; tests shrink them.
struct LServiceLimits {
  int messageTimeoutMs = 10000;   // a whole message, from its first byte
  int answerWaitMs = 600000;      // a client thread's wait for the main thread's answer
  int replySendTimeoutMs = 5000;  // a reply or notification to a client that does not read
  int logFinishTimeoutMs = 2000;  // the rest of a log line the socket took only in part
  int logRetryMs = 200;           // a log line waits this long for a full socket before it is skipped
  int maxClients = 64;
};

class LServerEngineClient : public LDetachedThread {
 public:
  LServerEngineClient(LServerEngine* engine, int fd);
  ~LServerEngineClient() override;

  // Reads messages and hands each to the main thread, one at a time.
  void Run() override;
  // On the main thread, under the engine's request lock: answers the pending message, if any.
  void HandleRequest();
  // Sends bytes to this client; with dropWhenFull a message the socket can't start taking within
  // the log retry wait is skipped whole (the connection stays). Call under the engine's list lock. False when nothing (or not all) was sent.
  bool Send(const void* data, size_t length, bool dropWhenFull);
  // Closes the connection for both directions; the client thread then ends.
  void Cut();
  bool IsCut() const { return m_cut.load(); }

 private:
  bool ReadMessage();

  LServerEngine* m_engine;
  int m_fd;
  std::atomic<bool> m_cut{false};
  std::atomic<bool> m_pending{false};
  std::atomic<int> m_missedLines{0};
  bool m_logStalled = false;  // the last log line found the socket full even after the retry wait
  LServiceMessageHeader m_header{};
  std::vector<unsigned char> m_payload;
  LSignalObject m_answered;
};

class LServerEngine : public LPipeListener {
 public:
  explicit LServerEngine(const LServiceLimits& limits = LServiceLimits());
  ~LServerEngine() override;

  void OnAccepted(int* fd) override;
  // Wraps an accepted socket in a client thread and starts it.
  void AddClient(int* fd);
  // A kind-17 notification to every client.
  void Broadcast(uint32_t ident, const void* data, uint32_t length);
  // A kind-19 log line to every client; a client whose socket is full misses it.
  void SendLogLine(const char* timeText, const char* message, int level);
  // On the main thread: drains the wake signal and answers every pending message.
  void HandleWakeUp();
  // Ends the listener and every client thread and waits for them.
  void StopClients();

  LSignalObject& WakeSignal() { return m_wake; }
  const LServiceLimits& Limits() const { return m_limits; }
  LWebServerHost* WebServer() { return m_web; }

 private:
  friend class LServerEngineClient;
  void Register(LServerEngineClient* client);
  void Unregister(LServerEngineClient* client);

  LServiceLimits m_limits;
  LDetachedThreadList m_threads;
  std::vector<LServerEngineClient*> m_registered;  // guarded by m_listLock
  LLockObject m_listLock;
  LLockObject m_requestLock;
  LSignalObject m_wake;
  std::atomic<bool> m_clientsChanged{false};
  LWebServerHost* m_web;
};

// The running engine of this process; null outside the service.
LServerEngine* LCurrentServerEngine();

// The service's log hook: sends every log line to the connected desktop applications.
void SendServiceLogLine(const char* timeText, const char* message, int level);

// Command 1 restarts the web server; every other command has no effect in the service. Returns
// what the command's handler returned.
bool LHandleEngineCommand(uint32_t command, const void* data, uint32_t length);

// The web server controller of the current engine. Start: logs and starts when WebServer/Enabled
// is on (a port out of range is refused with a logged message). Restart: stops what runs, then
// starts again when enabled. Stop: ends web access for good.
void LStartServerEngine();
bool LStartWebServer();
bool LRestartWebServer();
void LStopServerEngine();

// The "-service" process. Blocks SIGTERM and SIGINT (taken through a signalfd), ignores SIGPIPE,
// takes the service channel's lock (a second service exits with 1), listens, waits the start delay
// (Service/Delay ms, default 1000; a signal ends the service at once; Service/MessageTimeout ms
// bounds a whole local message, default 10000), starts the web server, says
// on standard output where web access answers, and runs the main loop until a stop request or a
// signal. Returns the exit status: 0 after an orderly stop.
int RunService();
// The main loop: answers pending messages on this thread until the engine's stop signal is set or
// signalFd (-1: none) becomes readable.
void RunServiceLoop(LServerEngine* engine, int signalFd);
// Stops the listener, the client threads and the web server (LStopServerEngine).
void StopServiceEngine(LServerEngine* engine);
