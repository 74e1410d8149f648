#include "business/ledger/books_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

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
  LShortString path, turnstile;
  if (!dataFolder || !*dataFolder || !LJoinPathIfFits(path, dataFolder, "Books.lock") ||
      !LJoinPathIfFits(turnstile, dataFolder, "BooksTurn.lock")) {
    return false;
  }
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool held = false;
  if (mode == kPosting) {
    // Through the gate, then the books shared; the gate is left at once. While a posting holds the
    // gate no job holds it, so no job holds the books either and the second lock is free. A posting
    // that finds the gate closed waits at the turnstile, so that a job taken again and again (a
    // report shown over and over) lets it in between two of its runs. It never waits for the
    // turnstile itself (kIfFree): a posting may hold record locks that another waiter wants.
    held = LLockFileByteInTurn(fd, kGateByte, LByteLock::kShared, turnstile.c_str(), LTurnstileWait::kIfFree,
                               timeoutMs) == 0 &&
           LLockFileByte(fd, kBooksByte, LByteLock::kShared, timeoutMs) == 0;
    if (held) (void)LLockFileByte(fd, kGateByte, LByteLock::kUnlock, 0);
  } else {
    // Behind a posting that waits at the turnstile, then close the gate to new postings and wait
    // for those under way to finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&] {
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      return static_cast<int>(std::max<int64_t>(0, ms.count()));
    };
    // The postings under way end within moments once the gate is closed, so they are waited for
    // with the short polls of a wait in turn (no turnstile: nobody else can be waiting for them)
    // rather than the long back-off, which would keep the books idle for a third of a second.
    held = LPassTurnstile(turnstile.c_str(), timeoutMs) &&
           LLockFileByte(fd, kGateByte, LByteLock::kExclusive, left()) == 0 &&
           LLockFileByteInTurn(fd, kBooksByte, LByteLock::kExclusive, nullptr, LTurnstileWait::kIfFree, left()) == 0;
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
