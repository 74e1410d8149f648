#include "business/ledger/books_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/store/record_io.h"

namespace {

constexpr off_t kGateByte = 0;
constexpr off_t kBooksByte = 1;

std::atomic<int> g_timeoutMs{10000};

}  // namespace

int LGetBooksLockTimeout() { return g_timeoutMs.load(std::memory_order_relaxed); }

void LSetBooksLockTimeout(int milliseconds) { g_timeoutMs.store(milliseconds, std::memory_order_relaxed); }

bool LBooksLock::Acquire(const char* dataFolder, Mode mode, int timeoutMs) {
  Release();
  if (timeoutMs < 0) timeoutMs = LGetBooksLockTimeout();
  LShortString path;
  if (!dataFolder || !*dataFolder || !LJoinPathIfFits(path, dataFolder, "Books.lock")) return false;
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool held = false;
  if (mode == kPosting) {
    // Through the gate, then the books shared; the gate is left at once. While a posting holds the
    // gate no job holds it, so no job holds the books either and the second lock is free.
    held = LLockFileByte(fd, kGateByte, LByteLock::kShared, timeoutMs) == 0 &&
           LLockFileByte(fd, kBooksByte, LByteLock::kShared, timeoutMs) == 0;
    if (held) (void)LLockFileByte(fd, kGateByte, LByteLock::kUnlock, 0);
  } else {
    // Close the gate to new postings, then wait for those under way to finish.
    held = LLockFileByte(fd, kGateByte, LByteLock::kExclusive, timeoutMs) == 0 &&
           LLockFileByte(fd, kBooksByte, LByteLock::kExclusive, timeoutMs) == 0;
  }
  if (!held) {
    calls.close(fd);  // releases whatever was taken
    return false;
  }
  m_fd = fd;
  return true;
}

void LBooksLock::Release() {
  if (m_fd < 0) return;
  LRecordFileCallTable().close(m_fd);
  m_fd = -1;
}
