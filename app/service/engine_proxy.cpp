// The service proxy: sending with sequence numbers, the reader thread with its reconnection, and
// the hand-over of notifications to the main thread.
#include "app/service/engine_proxy.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

#include "app/service/local_channel.h"
#include "app/service/main_queue.h"
#include "app/service/service_messages.h"
#include "foundation/log/program_log.h"
#include "net/socket_ops.h"

namespace {

// The most recently constructed proxy that still exists in this slot, or null. The pointer does
// not keep the proxy alive.
std::atomic<LEngineProxy*> g_proxy{nullptr};
constexpr int kReaderPriority = 31;
std::mutex g_hooksMutex;
LAgentHooks g_hooks;

// Returns a copy, so a hook runs without the mutex held and may itself call LSetAgentHooks.
LAgentHooks Hooks() {
  std::lock_guard<std::mutex> hold(g_hooksMutex);
  return g_hooks;
}

}  // namespace

void LSetAgentHooks(const LAgentHooks& hooks) {
  std::lock_guard<std::mutex> hold(g_hooksMutex);
  g_hooks = hooks;
}

LEngineProxy* LCurrentEngineProxy() { return g_proxy.load(); }

LEngineProxy::LEngineProxy(LMainThreadQueue* mainQueue, const LEngineProxyLimits& limits)
    : m_mainQueue(mainQueue), m_limits(limits) {
  g_proxy = this;
}

// The slot is cleared just if it still points here, so a proxy constructed later stays registered.
// The reader has to end before the descriptor is closed, or it could reconnect and store a new
// one.
LEngineProxy::~LEngineProxy() {
  LEngineProxy* self = this;
  g_proxy.compare_exchange_strong(self, nullptr);
  m_owner = nullptr;
  StopAndWait();
  ReplaceDescriptor(-1);
}

void LEngineProxy::SetLogLineReceiver(LogLineReceiver receiver) {
  std::lock_guard<std::mutex> hold(m_receiverMutex);
  m_logReceiver = std::move(receiver);
}

// Takes ownership of fd and closes the one it replaces; -1 just closes. The mutex is the one Send
// holds while writing, so a descriptor is not closed in the middle of a message.
void LEngineProxy::ReplaceDescriptor(int fd) {
  std::lock_guard<std::mutex> hold(m_fdMutex);
  int old = m_fd.exchange(fd);
  if (old >= 0) close(old);
}

bool LEngineProxy::SendBytes(int fd, const void* data, size_t length) {
  LBlockingWaitHandler wait;
  return LSendAll(&wait, fd, data, length, m_limits.sendTimeoutMs) == 0;
}

// Common path of the three public send methods. A command returns once written; the other kinds
// wait for the reader thread to deliver the reply in ReadOne. The result is 0 when nothing was
// sent or the wait ran out.
uint32_t LEngineProxy::Send(uint16_t kind, uint32_t ident, const void* payload, uint32_t lengthOrValue,
                            std::vector<unsigned char>* reply, bool* sent) {
  *sent = false;
  if (!m_hasHolder.load()) return 0;
  if (payload && lengthOrValue > kLServiceMaxPayload) return 0;
  LServiceMessageHeader header;
  header.magic = kLServiceMagic;
  // With no payload, a nonzero number travels in the length field itself, and the flag tells the
  // receiver that no bytes follow.
  header.kind = static_cast<uint16_t>(kind | (!payload && lengthOrValue != 0 ? kLServiceNoPayload : 0));
  header.ident = ident;
  header.length = lengthOrValue;
  const bool awaits = kind != kLServiceCommand;
  std::unique_lock<std::mutex> request(m_requestMutex, std::defer_lock);
  // There is one reply slot, so the request mutex is held until return and a second request queues
  // behind the first. The slot is reset before sending because the reply may arrive before the
  // wait begins.
  if (awaits) {
    request.lock();
    std::lock_guard<std::mutex> hold(m_replyMutex);
    m_replyResult = 0;
    m_replySignal.Reset();
    m_replyBuffer = reply;
    if (reply) reply->clear();
  }
  {
    // Held over both writes, so messages from different threads cannot interleave and sequence
    // numbers go out in rising order.
    std::lock_guard<std::mutex> hold(m_fdMutex);
    header.sequence = m_sequence.fetch_add(1) + 1;
    const int fd = m_fd.load();
    if (fd >= 0) {
      *sent = SendBytes(fd, &header, sizeof header) &&
              (!payload || lengthOrValue == 0 || SendBytes(fd, payload, lengthOrValue));
    }
  }
  if (!awaits) return 0;
  uint32_t result = 0;
  if (*sent) {
    const int limit = kind == kLServiceRequest ? m_limits.requestWaitMs : m_limits.requestWithReplyWaitMs;
    (void)m_replySignal.Wait(limit);
  }
  std::lock_guard<std::mutex> hold(m_replyMutex);
  // Tested again under the mutex, so a reply that lands just after the wait ran out still counts.
  // Clearing the buffer pointer here keeps the reader from writing into the caller's vector after
  // return.
  if (m_replySignal.IsSet()) result = m_replyResult;
  m_replyBuffer = nullptr;
  return result;
}

// True means that the bytes were written, not that the service has acted on them.
bool LEngineProxy::SendCommand(uint32_t ident, const void* payload, uint32_t lengthOrValue) {
  bool sent = false;
  Send(kLServiceCommand, ident, payload, lengthOrValue, nullptr, &sent);
  return sent;
}

// A 0 may be the service's own answer or a failed send; the two are not told apart here.
uint32_t LEngineProxy::SendRequest(uint32_t ident, const void* payload, uint32_t lengthOrValue) {
  bool sent = false;
  return Send(kLServiceRequest, ident, payload, lengthOrValue, nullptr, &sent);
}

uint32_t LEngineProxy::SendRequestWithReply(uint32_t ident, const void* payload, uint32_t lengthOrValue,
                                            std::vector<unsigned char>* reply) {
  bool sent = false;
  return Send(kLServiceRequestWithReply, ident, payload, lengthOrValue, reply, &sent);
}

// Tries the channel, then starts the agent through its hook and tries once more. Without a start
// hook the first failure is final.
bool LEngineProxy::Connect() {
  if (IsConnected() && IsRunning()) return true;
  int fd = -1;
  if (!ConnectPipe(&fd, kLServiceChannel)) {
    const LAgentHooks hooks = Hooks();
    if (!hooks.startAgent || !hooks.startAgent() || !ConnectPipe(&fd, kLServiceChannel)) {
      m_hasHolder = false;
      LLogErrorFormat("Unable to start the background service!.");
      return false;
    }
  }
  ReplaceDescriptor(fd);
  m_hasHolder = true;
  // The reader runs at the normal priority: an unprivileged process can lower a thread's priority
  // but never raise it again, so a reader lowered between requests would answer late ever after.
  Start(kReaderPriority);
  return true;
}

// The reader is stopped first, since it would otherwise take the closed descriptor for a lost
// connection and reconnect. Without a holder nothing happens, and the stop hook is not called.
void LEngineProxy::Disconnect() {
  if (!m_hasHolder.load()) return;
  StopAndWait();
  ReplaceDescriptor(-1);
  const LAgentHooks hooks = Hooks();
  if (hooks.stopAgent) hooks.stopAgent();
  m_hasHolder = false;
}

// Reads and dispatches one message; false when the connection is lost.
bool LEngineProxy::ReadOne(int fd) {
  LServiceMessageHeader header;
  if (LChannelReceive(this, fd, &header, sizeof header, -1) != 0 || header.magic != kLServiceMagic) return false;
  const uint16_t kind = header.kind & static_cast<uint16_t>(~kLServiceNoPayload);
  const bool hasPayload = !(header.kind & kLServiceNoPayload) && header.length > 0;
  // Checked before any buffer is sized from it. A false return makes Run drop the connection,
  // because the start of the next message can no longer be found.
  if (hasPayload && header.length > kLServiceMaxPayload) return false;
  unsigned char small[8192];
  std::vector<unsigned char> large;
  unsigned char* payload = nullptr;
  if (hasPayload) {
    if (header.length <= sizeof small) {
      payload = small;
    } else {
      large.resize(header.length);
      payload = large.data();
    }
    if (LChannelReceive(this, fd, payload, header.length, -1) != 0) return false;
  }
  const uint32_t length = hasPayload ? header.length : 0;
  switch (kind) {
    case kLServiceNotification:
      // Without a payload, the sequence field is handed on in place of the length.
      OnNotification(header.ident, payload, hasPayload ? length : header.sequence);
      break;
    case kLServiceReply: {
      std::lock_guard<std::mutex> hold(m_replyMutex);
      // Accepts just the newest number issued: if request 7 timed out and 8 has been sent, a late
      // answer to 7 is dropped.
      if (header.sequence == m_sequence.load()) {
        m_replyResult = header.ident;
        if (m_replyBuffer) m_replyBuffer->assign(payload, payload + length);
        m_replySignal.Set();
      }
      break;
    }
    case kLServiceLogLine:
      if (length > 1) {
        // The payload holds two texts and the sequence field says where the second starts. With
        // length 10 and sequence 4, bytes 3 and 9 become terminators and the second text starts at
        // byte 4. A sequence of 50 is cut to 9, which leaves the second text empty.
        uint32_t split = header.sequence == 0 ? 1 : header.sequence;
        if (split > length - 1) split = length - 1;
        payload[split - 1] = 0;
        payload[length - 1] = 0;
        // Held during the call, so the receiver must not call SetLogLineReceiver, which takes the
        // same mutex.
        std::lock_guard<std::mutex> hold(m_receiverMutex);
        if (m_logReceiver) {
          m_logReceiver(reinterpret_cast<const char*>(payload), reinterpret_cast<const char*>(payload + split),
                        static_cast<int>(header.ident));
        }
      }
      break;
    default:
      break;
  }
  return true;
}

// The reader thread: waits for a message, dispatches it, and after a loss retries the channel at
// each interval until told to stop.
void LEngineProxy::Run() {
  pthread_setname_np(pthread_self(), "LEngineProxy");
  while (!Idle()) {
    const int fd = m_fd.load();
    if (fd >= 0) {
      const int rc = WaitForDescriptor(fd, -1);
      if (rc == 1) return;
      if (rc == 0 && ReadOne(fd)) continue;
      if (Idle()) return;
      // The connection is lost: forget it, then try again every reconnect interval.
      {
        std::lock_guard<std::mutex> hold(m_fdMutex);
        // Connect may have replaced the descriptor meanwhile; then the old one is already closed
        // and its number may belong to something else.
        if (m_fd.load() == fd) {
          close(fd);
          m_fd = -1;
        }
      }
    }
    if (Sleep(static_cast<unsigned>(m_limits.reconnectMs)) != 0) return;
    int fresh = -1;
    if (ConnectPipe(&fresh, kLServiceChannel)) ReplaceDescriptor(fresh);
  }
}

void LEngineProxy::OnNotification(uint32_t ident, const void* data, uint32_t length) {
  if (!m_mainQueue) return;
  // The payload lies in a buffer of ReadOne that is gone when the task runs, hence the copy. The
  // task also captures this, so the proxy must still exist when the queue runs it.
  std::vector<unsigned char> copy;
  if (data) copy.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length);
  const bool hasData = data != nullptr;
  m_mainQueue->Post([this, ident, hasData, length, copy = std::move(copy)] {
    OnLocalNotification(ident, hasData ? copy.data() : nullptr, length);
  });
}

// Runs as a queue task, not on the reader, because Disconnect waits for the reader to end. On a
// start the connection is made before the owner hears of it; on a stop the owner is told while it
// still stands.
void LEngineProxy::OnLocalNotification(uint32_t ident, const void* data, uint32_t length) {
  if (ident == kLServiceStartAgent) Connect();
  if (LEngineNotifyHandler* owner = m_owner.load()) owner->OnEngineNotification(ident, data, length);
  if (ident == kLServiceStop) Disconnect();
}

namespace {
// Sends the request (ping or stop) on the service's channel and waits for its answer.
bool AskServiceEngineProxy(uint32_t request, int limitMs) {
  int fd = -1;
  if (!ConnectPipe(&fd, kLServiceChannel)) return false;
  LBlockingWaitHandler wait;
  // One deadline covers all the receives, so a steady flow of log lines cannot prolong the wait.
  const int64_t deadline = LNetDeadline(limitMs);
  LServiceMessageHeader ping = {kLServiceMagic, kLServiceRequest, request, 0, 1};
  bool answered = LSendAll(&wait, fd, &ping, sizeof ping, limitMs) == 0;
  while (answered) {
    LServiceMessageHeader header;
    if (LChannelReceive(&wait, fd, &header, sizeof header, deadline) != 0 || header.magic != kLServiceMagic) {
      answered = false;
      break;
    }
    if (header.kind == kLServiceReply) {
      // Success needs both the result 1 and the sequence number 1 that was sent.
      answered = header.ident == 1 && header.sequence == 1;
      break;
    }
    // A log line or notification sent meanwhile: its payload is skipped.
    std::vector<unsigned char> skip(header.length <= kLServiceMaxPayload ? header.length : 0);
    if (header.length > kLServiceMaxPayload ||
        (!skip.empty() && LChannelReceive(&wait, fd, skip.data(), skip.size(), deadline) != 0)) {
      answered = false;
    }
  }
  close(fd);
  return answered;
}
}  // namespace

// Uses a connection of its own, so no LEngineProxy has to exist.
bool IsAgentRunning(int limitMs) { return AskServiceEngineProxy(kLServicePing, limitMs); }

// True means the service accepted the request; its exit is not waited for.
bool LAskServiceToStop(int limitMs) { return AskServiceEngineProxy(kLServiceStop, limitMs); }
