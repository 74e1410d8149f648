// The registry, the console wait handler's messages and waits, and the runner.
#include "foundation/threads/helper_task.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/os/file_write.h"
#include "foundation/threads/poll_wait.h"

namespace {

constexpr int64_t kHeartbeatMs = 1000;
constexpr int64_t kProgressMs = 250;
constexpr int64_t kLongestWaitMs = 300;
constexpr size_t kLongestText = 65535;

// The length of the text's first up to limit bytes, ended before a character the limit cuts.
size_t CutAtCharacter(const char* text, size_t limit) {
  size_t length = strnlen(text, limit + 1);
  if (length <= limit) return length;
  length = limit;
  // Back over continuation bytes to the lead byte of the character at the cut, which is dropped
  // when its bytes run past the limit.
  size_t lead = length;
  while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
  return lead;
}

// What a step of a wait that did not end it asks of the loop in WaitInSteps.
constexpr int kStepPassed = -1;    // the step's time is spent: count it
constexpr int kAskIdleAgain = -2;  // standard input stirred: ask Idle again before counting

// The loop of the console handler's waits: Idle before every step (1 when it cancels), then a
// step that polls for at most kLongestWaitMs and returns the wait's result (0 or more) when it
// ends the wait. When ms (negative: no end) runs out, the wait returns timedOut.
template <typename Step>
int WaitInSteps(LConsoleWaitHandler& handler, int64_t ms, int timedOut, Step step) {
  int64_t left = ms;
  for (;;) {
    if (handler.Idle()) return 1;
    const int result = step(static_cast<int>(left < 0 ? kLongestWaitMs : std::min(left, kLongestWaitMs)));
    if (result == kAskIdleAgain) continue;
    if (result >= 0) return result;
    if (left >= 0 && left <= kLongestWaitMs) return timedOut;
    if (left >= 0) left -= kLongestWaitMs;
  }
}

}  // namespace

// ---- Registry ----

LHelperTaskRegistry& LHelperTaskRegistry::Get() {
  static LHelperTaskRegistry* registry = new LHelperTaskRegistry;  // never freed before exit
  return *registry;
}

LHelperTaskRegistry::~LHelperTaskRegistry() {
  while (m_tasks.RemoveAfter(nullptr)) {
  }
}

void LHelperTaskRegistry::Add(LHelperTask* task) {
  if (task) m_tasks.PushBack(task);
}

LHelperTask* LHelperTaskRegistry::Find(const char* name) const {
  if (!name) return nullptr;
  for (LHelperTask& task : m_tasks)
    if (task.m_name && strcmp(task.m_name, name) == 0) return &task;
  return nullptr;
}

// ---- LConsoleWaitHandler ----

void LConsoleWaitHandler::WriteAll(const void* bytes, size_t length) {
  if (!m_outputFailed && !LWriteAll(m_output, bytes, length)) m_outputFailed = true;
}

void LConsoleWaitHandler::WriteText(uint8_t type, const char* text) {
  if (!text) text = "";
  const size_t length = CutAtCharacter(text, kLongestText);
  // One write for the head and a short text, so that small messages never split.
  char head[3 + 256];
  const uint16_t n = static_cast<uint16_t>(length);
  head[0] = static_cast<char>(type);
  memcpy(head + 1, &n, sizeof n);
  if (length <= 256) {
    memcpy(head + 3, text, length);
    WriteAll(head, 3 + length);
    return;
  }
  WriteAll(head, 3);
  WriteAll(text, length);
}

bool LConsoleWaitHandler::Idle() {
  const int64_t now = LMonotonicMs();
  if (m_lastHeartbeat < 0 || now - m_lastHeartbeat >= kHeartbeatMs) {
    const uint8_t beat = 0x13;
    WriteAll(&beat, 1);
    m_lastHeartbeat = now;
  }
  // Anything on standard input (a byte, its end, a hang-up, no such descriptor) cancels.
  struct pollfd entry = {m_input, POLLIN, 0};
  return LPollRetrying(&entry, 1, 0) != 0;
}

int LConsoleWaitHandler::Sleep(unsigned ms) {
  // Each step waits on standard input, so a cancel ends it at once (the next Idle sees it).
  return WaitInSteps(*this, ms == UINT_MAX ? -1 : static_cast<int64_t>(ms), 0, [this](int step) {
    struct pollfd entry = {m_input, POLLIN, 0};
    return LPollRetrying(&entry, 1, step) != 0 ? kAskIdleAgain : kStepPassed;
  });
}

int LConsoleWaitHandler::WaitForDescriptor(int fd, int timeoutMs) {
  return WaitInSteps(*this, timeoutMs, 2, [this, fd](int step) {
    struct pollfd entries[2] = {{fd, POLLIN, 0}, {m_input, POLLIN, 0}};
    if (LPollRetrying(entries, 2, step) > 0) {
      if (LPollEntryReadable(entries[0])) return 0;
      if (entries[0].revents & POLLNVAL) return 2;   // no such descriptor
      if (entries[1].revents) return kAskIdleAgain;  // cancelled: the next Idle says so
    }
    return kStepPassed;
  });
}

int LConsoleWaitHandler::WaitForDescriptors(LDescriptorSet& set, int timeoutMs) {
  return WaitInSteps(*this, timeoutMs, 2, [&set](int step) {
    if (set.count == 0 || set.count > LDescriptorSet::kMaxEntries) return 2;
    for (uint64_t i = 0; i < set.count; ++i) set.entries[i].revents = 0;
    if (LPollRetrying(set.entries, set.count, step) > 0) {
      for (uint64_t i = 0; i < set.count; ++i)
        if (set.IsReady(i)) return 0;
    }
    return kStepPassed;
  });
}

void LConsoleWaitHandler::ReportError(const char* text) { WriteText(0x80, text); }

void LConsoleWaitHandler::SetStatusText(const char* text, int line) {
  if (line >= 0 && line <= 2) WriteText(static_cast<uint8_t>(0x81 + line), text);
}

void LConsoleWaitHandler::SetProgress(double fraction) {
  const int64_t now = LMonotonicMs();
  if (fraction < 1.0 && m_lastProgress >= 0 && now - m_lastProgress < kProgressMs) return;
  char message[1 + sizeof fraction];
  message[0] = 0x10;
  memcpy(message + 1, &fraction, sizeof fraction);
  WriteAll(message, sizeof message);
  m_lastProgress = now;
}

void LConsoleWaitHandler::StartIndeterminate() {
  const uint8_t type = 0x11;
  WriteAll(&type, 1);
}

void LConsoleWaitHandler::StopIndeterminate() {
  const uint8_t type = 0x12;
  WriteAll(&type, 1);
}

bool LConsoleWaitHandler::ReadInput(void* buffer, size_t length) {
  char* at = static_cast<char*>(buffer);
  while (length > 0) {
    ssize_t n = read(m_input, at, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

void LConsoleWaitHandler::WriteData(int kind, const void* bytes, size_t length) {
  const uint8_t type = kind == 0 ? 0x01 : kind == 1 ? 0x02 : 0x00;
  WriteAll(&type, 1);
  if (kind != 1 && bytes) WriteAll(bytes, length);
}

// ---- Runner ----

int LRunHelperTask(const char* name) {
  if (name) {
    char cut[16];
    size_t n = CutAtCharacter(name, 4);  // the thread registry keeps four characters
    memcpy(cut, name, n);
    cut[n] = 0;
    pthread_setname_np(pthread_self(), cut);
  }
  for (int signal : {SIGQUIT, SIGILL, SIGFPE, SIGSEGV, SIGBUS}) ::signal(signal, SIG_DFL);
  ::signal(SIGPIPE, SIG_IGN);
  LHelperTask* task = LHelperTaskRegistry::Get().Find(name);
  if (!task) return 2;
  LConsoleWaitHandler handler(STDOUT_FILENO, STDIN_FILENO);
  return task->Run(&handler);
}
