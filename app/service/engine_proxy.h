#pragma once
// LEngineProxy: the desktop application's end of the service's local socket. It connects
// (starting the agent through the registered starter when nobody answers), sends commands and
// requests with the 16-byte header, reads notifications, replies and log lines on its own reader
// thread, hands notifications to the main thread through an LMainThreadQueue, and reconnects every
// 100 ms after the connection drops.
//
// Thread safety: the send operations may be called from any thread; requests of one proxy run one
// at a time (a second waits for the first). The sequence counter is atomic. A reply is taken only
// when its sequence equals that of the last message sent. The log-line receiver runs on the
// reader thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/threads/signal_object.h"
#include "foundation/threads/thread.h"

class LMainThreadQueue;

// Receives the service's notifications on the main thread.
class LEngineNotifyHandler {
 public:
  virtual ~LEngineNotifyHandler() = default;
  virtual void OnEngineNotification(uint32_t ident, const void* data, uint32_t length) = 0;
};

// Time limits of the proxy in milliseconds; tests shrink them.
struct LEngineProxyLimits {
  int requestWaitMs = 20000;           // kind 2
  int requestWithReplyWaitMs = 10000;  // kind 3
  int reconnectMs = 100;
  int sendTimeoutMs = 15000;
};

// Starting and stopping the service's agent (the launch agent layer registers these). Without a
// starter a missing service can't be started.
struct LAgentHooks {
  bool (*startAgent)() = nullptr;
  bool (*stopAgent)() = nullptr;
};
void LSetAgentHooks(const LAgentHooks& hooks);

class LEngineProxy : public LThread {
 public:
  using LogLineReceiver = std::function<void(const char* timeText, const char* message, int level)>;

  explicit LEngineProxy(LMainThreadQueue* mainQueue = nullptr, const LEngineProxyLimits& limits = LEngineProxyLimits());
  ~LEngineProxy() override;

  // Kind 1; no reply. False when nothing could be sent.
  bool SendCommand(uint32_t ident, const void* payload, uint32_t lengthOrValue);
  // Kind 2: the reply's result, 0 when none came in time.
  uint32_t SendRequest(uint32_t ident, const void* payload, uint32_t lengthOrValue);
  // Kind 3: the reply's result (0 on time-out) with its payload in *reply.
  uint32_t SendRequestWithReply(uint32_t ident, const void* payload, uint32_t lengthOrValue,
                                std::vector<unsigned char>* reply);

  // Connects when not connected and starts the reader thread. False, with the error logged, when
  // the service neither answers nor can be started.
  bool Connect();
  // Stops the reader, closes the connection and stops the agent.
  void Disconnect();
  bool IsConnected() const { return m_fd.load() >= 0; }

  void SetOwnerHandler(LEngineNotifyHandler* handler) { m_owner.store(handler); }
  void SetLogLineReceiver(LogLineReceiver receiver);
  uint32_t Sequence() const { return m_sequence.load(); }

  // The reader thread.
  void Run() override;
  // On the reader thread: posts the notification to the main thread.
  virtual void OnNotification(uint32_t ident, const void* data, uint32_t length);
  // On the main thread: 0x100000D connects first, 0x100000E disconnects afterwards; the owner
  // handler gets every notification.
  void OnLocalNotification(uint32_t ident, const void* data, uint32_t length);

 private:
  uint32_t Send(uint16_t kind, uint32_t ident, const void* payload, uint32_t lengthOrValue,
                std::vector<unsigned char>* reply, bool* sent);
  bool SendBytes(int fd, const void* data, size_t length);
  void ReplaceDescriptor(int fd);
  bool ReadOne(int fd);

  LMainThreadQueue* m_mainQueue;
  LEngineProxyLimits m_limits;
  std::atomic<LEngineNotifyHandler*> m_owner{nullptr};
  std::atomic<uint32_t> m_sequence{0};
  std::atomic<bool> m_hasHolder{false};
  std::atomic<int> m_fd{-1};
  std::mutex m_fdMutex;       // replacing the descriptor and writing to it
  std::mutex m_requestMutex;  // one request at a time
  LSignalObject m_replySignal;
  std::mutex m_replyMutex;  // the reply fields below
  uint32_t m_replyResult = 0;
  std::vector<unsigned char>* m_replyBuffer = nullptr;
  std::mutex m_receiverMutex;
  LogLineReceiver m_logReceiver;
};

// The proxy of this process (the last one constructed that still lives); null in the service.
LEngineProxy* LCurrentEngineProxy();

// True when the background service of this user runs: its socket accepts and it answers a ping
// within limitMs (only the holder of the service's lock listens there). Any thread may call.
bool IsAgentRunning(int limitMs = 2000);
// Asks the service that answers on this user's channel to stop, whoever started it (a desktop
// killed before it could stop the service it started leaves one running); true when it answered.
bool LAskServiceToStop(int limitMs = 2000);
