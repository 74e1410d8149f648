/*
 * Supplies the plain behaviour behind the wait interface: defaults that show nothing, a handler
 * that really blocks, and one that passes its calls to a parent. The forms without limit end in
 * the ordinary waits, so a derived handler need only supply those.
 */
#include "foundation/threads/wait_handler.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "foundation/threads/poll_wait.h"

bool LDescriptorSet::IsReady(uint64_t i) const { return i < count && LPollEntryReadable(entries[i]); }

// ---- LWaitHandler defaults ----

int LWaitHandler::SleepNoLimit() { return Sleep(static_cast<unsigned>(-1)); }
int LWaitHandler::WaitForDescriptorNoLimit(int fd) { return WaitForDescriptor(fd, -1); }
int LWaitHandler::WaitForDescriptorsNoLimit(LDescriptorSet& set) { return WaitForDescriptors(set, -1); }
void LWaitHandler::ReportError(const char*) {}
void LWaitHandler::SetStatusText(const char*, int) {}
void LWaitHandler::SetProgress(double) {}
void LWaitHandler::StartIndeterminate() {}
void LWaitHandler::StopIndeterminate() {}

// Example: the 8191 bytes end in E2 82, the first two of a three-byte character. The loop steps
// back over 82 to E2, which needs 3 bytes where only 2 are present, so the text is ended at E2. A
// complete last character stays.
const char* LWaitHandler::CutFormatted(char* text) {
  const size_t len = strnlen(text, kFormatSize);
  if (len < kFormatSize - 1) return text;  // the text fitted
  // The buffer was filled: drop a last character whose bytes did not all fit.
  size_t lead = len;
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  // Nothing but continuation bytes: there is no first byte to judge by, so the text stays as it
  // is.
  if (lead == 0) return text;
  const unsigned char first = static_cast<unsigned char>(text[lead - 1]);
  const size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  if (len - (lead - 1) < need) text[lead - 1] = 0;
  return text;
}

// ---- LBlockingWaitHandler ----

bool LBlockingWaitHandler::Idle() { return false; }

int LBlockingWaitHandler::Sleep(unsigned ms) {
  struct timespec left;
  left.tv_sec = ms / 1000;
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // nanosleep writes the unslept rest back into left, so a signal handler that interrupts it
  // doesn't lengthen the total wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  return 0;
}

int LBlockingWaitHandler::WaitForDescriptor(int fd, int timeoutMs) { return LPollReadable(fd, timeoutMs); }

int LBlockingWaitHandler::WaitForDescriptors(LDescriptorSet& set, int timeoutMs) {
  // Polling an empty set without a time-out would never return.
  if (set.count == 0 || set.count > LDescriptorSet::kMaxEntries) return 2;
  // Clears the answers of an earlier wait, which IsReady would otherwise still report.
  for (uint64_t i = 0; i < set.count; ++i) set.entries[i].revents = 0;
  int rc = LPollRetrying(set.entries, set.count, timeoutMs);
  if (rc <= 0) return 2;
  for (uint64_t i = 0; i < set.count; ++i) {
    if (set.IsReady(i)) return 0;
  }
  return 2;  // only invalid descriptors answered
}

// ---- LSubRangeWaitHandler ----

bool LSubRangeWaitHandler::Idle() { return m_parent->Idle(); }
int LSubRangeWaitHandler::Sleep(unsigned ms) { return m_parent->Sleep(ms); }
int LSubRangeWaitHandler::WaitForDescriptor(int fd, int timeoutMs) { return m_parent->WaitForDescriptor(fd, timeoutMs); }
int LSubRangeWaitHandler::WaitForDescriptors(LDescriptorSet& set, int timeoutMs) {
  return m_parent->WaitForDescriptors(set, timeoutMs);
}
// Forwarded rather than left to the base's forms, so that a parent's own override takes effect.
int LSubRangeWaitHandler::SleepNoLimit() { return m_parent->SleepNoLimit(); }
int LSubRangeWaitHandler::WaitForDescriptorNoLimit(int fd) { return m_parent->WaitForDescriptorNoLimit(fd); }
int LSubRangeWaitHandler::WaitForDescriptorsNoLimit(LDescriptorSet& set) {
  return m_parent->WaitForDescriptorsNoLimit(set);
}
void LSubRangeWaitHandler::ReportError(const char* text) { m_parent->ReportError(text); }
void LSubRangeWaitHandler::SetStatusText(const char* text, int line) { m_parent->SetStatusText(text, line + 1); }
// With offset 0.5 and scale 0.25, a step's 0.4 shows as 0.6 in the parent. Nested handlers combine
// in the same way.
void LSubRangeWaitHandler::SetProgress(double fraction) { m_parent->SetProgress(m_offset + fraction * m_scale); }
void LSubRangeWaitHandler::StartIndeterminate() {}
void LSubRangeWaitHandler::StopIndeterminate() {}
