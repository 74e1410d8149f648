#pragma once
// Waiting and reporting for blocking work. Nothing in the system sleeps or polls on its own: it
// waits through an LWaitHandler, which knows how to wait and whether the work should stop, and
// which can show status lines, progress and errors.
//
// Results of every wait: 0 the awaited thing is ready (or the time passed, for Sleep), 1 the work
// was cancelled, 2 time-out or error. Time-outs are milliseconds; -1 means no limit.
//
// Contents: LDescriptorSet, LWaitHandler, LBlockingWaitHandler (no user interface, never
// cancels), LSubRangeWaitHandler (reports into a share of a parent's progress).

#include <poll.h>

#include <cstdint>

#include "foundation/text/format.h"

// Up to 256 descriptors waited for together. Callers add entries for input (POLLIN); after a wait
// the returned events of each entry say which are ready.
struct LDescriptorSet {
  static constexpr uint64_t kMaxEntries = 256;

  // Adds fd for input; false when the set is full.
  bool Add(int fd) {
    if (count >= kMaxEntries) return false;
    entries[count].fd = fd;
    entries[count].events = POLLIN;
    entries[count].revents = 0;
    ++count;
    return true;
  }
  // True when entry i was reported readable by the last wait.
  bool IsReady(uint64_t i) const;

  struct pollfd entries[kMaxEntries];
  uint64_t count = 0;
};

class LWaitHandler {
 public:
  // True when the work should stop (cancelled).
  virtual bool Idle() = 0;
  // Waits ms milliseconds: 0 when the time passed, 1 when cancelled meanwhile.
  virtual int Sleep(unsigned ms) = 0;
  // Waits until fd is readable: 0 ready, 1 cancelled, 2 time-out or error.
  virtual int WaitForDescriptor(int fd, int timeoutMs) = 0;
  // Waits until one descriptor of the set is readable: 0 ready, 1 cancelled, 2 time-out or error.
  // The caller's set is never grown; its returned events are filled in.
  virtual int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) = 0;
  // Sleep (2^32 - 1 ms).
  virtual int SleepNoLimit();
  virtual int WaitForDescriptorNoLimit(int fd);
  virtual int WaitForDescriptorsNoLimit(LDescriptorSet& set);
  // Shows an error or warning to the user. Default: nothing.
  virtual void ReportError(const char* text);
  // Shows a status text on line 0 or 1. Default: nothing.
  virtual void SetStatusText(const char* text, int line);
  // Shows progress as a fraction from 0 to 1. Default: nothing.
  virtual void SetProgress(double fraction);
  virtual void StartIndeterminate();
  virtual void StopIndeterminate();

  // Formats with the system's formatter (format a constant of the program) into at most 8191 bytes,
  // cut at a character boundary, and passes the text to ReportError / SetStatusText.
  template <typename... Args>
  static void FormatError(LWaitHandler* handler, const char* format, const Args&... args) {
    char text[kFormatSize];
    LFormatToBuffer(text, sizeof text, format, args...);
    handler->ReportError(CutFormatted(text));
  }
  template <typename... Args>
  static void FormatStatusText(LWaitHandler* handler, int line, const char* format, const Args&... args) {
    char text[kFormatSize];
    LFormatToBuffer(text, sizeof text, format, args...);
    handler->SetStatusText(CutFormatted(text), line);
  }

 protected:
  static constexpr size_t kFormatSize = 8192;
  // Ends a formatted text that filled its buffer at a character boundary; returns the text.
  static const char* CutFormatted(char* text);

  LWaitHandler() = default;
  LWaitHandler(const LWaitHandler&) = default;
  LWaitHandler& operator=(const LWaitHandler&) = default;
  // Not virtual: wait handlers are never deleted through this interface.
  ~LWaitHandler() = default;
};

// Declares, inside a class derived from LWaitHandler, every wait and report it overrides: the four
// waits and the five reports (the waits without limit keep the base's forms).
#define QM_WAIT_HANDLER_OVERRIDES                                      \
  bool Idle() override;                                                \
  int Sleep(unsigned ms) override;                                     \
  int WaitForDescriptor(int fd, int timeoutMs) override;               \
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override; \
  void ReportError(const char* text) override;                         \
  void SetStatusText(const char* text, int line) override;             \
  void SetProgress(double fraction) override;                          \
  void StartIndeterminate() override;                                  \
  void StopIndeterminate() override

// For code without a user interface: never cancels, sleeps and polls for real.
class LBlockingWaitHandler : public LWaitHandler {
 public:
  bool Idle() override;
  int Sleep(unsigned ms) override;
  int WaitForDescriptor(int fd, int timeoutMs) override;
  // An empty set gives 2 at once.
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override;
};

// Lets one step of a longer job report into a share of the parent's progress: progress x becomes
// offset + x * scale of the parent's, status line n becomes line n + 1. Waits, cancellation and
// errors are the parent's. The parent must outlive this handler.
class LSubRangeWaitHandler : public LWaitHandler {
 public:
  LSubRangeWaitHandler(LWaitHandler* parent, double offset, double scale)
      : m_parent(parent), m_offset(offset), m_scale(scale) {}

  QM_WAIT_HANDLER_OVERRIDES;
  int SleepNoLimit() override;
  int WaitForDescriptorNoLimit(int fd) override;
  int WaitForDescriptorsNoLimit(LDescriptorSet& set) override;

 private:
  LWaitHandler* m_parent;
  double m_offset;
  double m_scale;
};
