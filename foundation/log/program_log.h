#pragma once
// The program log: one plain text file per day and per process in the Logs folder of the Shared
// data folder ("YYYY-MM-DD Quillmere Log.txt", "... Quillmere Service Log.txt" in the service),
// lines "HH:MM:SS message\r\n". The day's file is opened once, locked exclusively for as long as it
// is open (a second instance that holds it makes this one give up after 500 ms and write nowhere),
// and written one whole line per write call.
//
// Control bytes of a message (bytes 0-31 and 127) and bytes that form no UTF-8 character are
// written as \xHH, so text that comes from outside (a peer's request line, a file name) can never
// start a line of its own in the file, and the file stays UTF-8 text.
//
// Upper layers reach in through two hooks, registered at start-up: the error hook receives every
// error line (level 1), the broadcast hook every line while the service's main loop runs.
//
// Thread safety: every function and member may be called from any thread. Each logger guards its
// file with a recursive mutex and its repeated-error table with another; no lock is held while a
// hook runs or, for the table's lock, while a line is written.

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <list>

#include "foundation/text/format.h"
#include "foundation/text/string.h"
#include "foundation/threads/lock_object.h"

// Levels of the write operations.
enum : int { kLLogInfo = 0, kLLogError = 1, kLLogWarning = 2 };

// Receives the text of every error line (level 1), control bytes already escaped.
using LLogErrorHook = void (*)(const char* text);
// Receives every line: its "HH:MM:SS" time text, the escaped message and the level.
using LLogBroadcastHook = void (*)(const char* timeText, const char* message, int level);
// The time now in microseconds since 1970-01-01 00:00:00 UTC.
using LLogClock = int64_t (*)();

// Registers (or, with null, removes) the hooks. Process-wide; any thread. A hook runs on the
// thread that wrote the line and must not write error lines itself (that would call it again).
void LSetLogErrorHook(LLogErrorHook hook);
void LSetLogBroadcastHook(LLogBroadcastHook hook);

// The process-wide flag that says this process is the background service; the service sets it
// first thing, before anything is logged. It names the log file.
void LSetServiceProcess(bool isService);
bool LIsServiceProcess();

class LLogger {
 public:
  // Time-out of the lock on the day's file.
  static constexpr int kLockTimeoutMs = 500;
  // Longest text of the printf-style entry points (the rest is cut).
  static constexpr size_t kFormatSize = 512;

  // The program log: its folder is Logs in the Shared data folder, found (and made) when the
  // first line is written, so the process's environment is the one in force then.
  LLogger();
  // A log in the given folder (made when missing).
  explicit LLogger(const char* folder);
  ~LLogger();
  LLogger(const LLogger&) = delete;
  LLogger& operator=(const LLogger&) = delete;

  // Appends one line to the day's file and hands it to the broadcast hook. Nothing happens when
  // the log is disabled or the message is empty. True when the line is in the file; false when no
  // file could be opened and locked or the write failed (the next line tries to open it again).
  bool Write(const char* message, int level);
  // Write, and for level 1 also the error hook with the message.
  bool WriteError(const char* message, int level);
  // message and suffix joined, through WriteError.
  bool WriteWithSuffix(const char* message, const char* suffix, int level);
  // The rate limiter: an error text repeated within windowSeconds of its last write is counted
  // instead of written; the next write after the window carries " [COUNT]"; an entry left alone
  // for twice its window is dropped, writing "TEXT [~COUNT]" when repeats were pending.
  void WriteRepeatedError(int windowSeconds, const char* text);

  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  // Replaces the clock (null restores the system clock). For tests.
  void SetClock(LLogClock clock);
  // The file a line written now goes to; false (empty out) when the folder cannot be had.
  bool CurrentFilePath(LShortString& out);

 private:
  struct RepeatedError {
    LLongString text;
    uint32_t last = 0;  // milliseconds, modulo 2^32
    int window = 0;     // seconds
    size_t count = 0;   // suppressed since the last write
  };

  int64_t Now() const;
  bool FolderPath(LShortString& out);
  void FileName(LShortString& out, const struct tm& local) const;
  // Opens and locks the day's file; called with m_mutex held.
  void OpenFile(const struct tm& local);

  std::atomic<bool> m_enabled{true};
  std::atomic<LLogClock> m_clock{nullptr};
  LShortString m_folder;
  LLockObject m_mutex;  // guards m_file, m_date and m_folder
  int m_file = -1;
  int m_date = 0;  // year * 10000 + month * 100 + day of the open file, 0 before the first line

  LLockObject m_tableMutex;  // guards m_repeated
  std::list<RepeatedError> m_repeated;  // newest first
};

// The one program log of the process (never destroyed, so code running at exit can still log).
LLogger& LProgramLog();

// Entry points on the program log.
void LLogInfo(const char* message);
void LLogInfoWithSuffix(const char* message, const char* suffix);

// printf-style entry points: the system formatter (constant formats only) into 512 bytes, at most
// 511 kept, cut on a character boundary.
struct LLogText {
  char text[LLogger::kFormatSize + 4];
  template <typename... Args>
  LLogText(const char* format, const Args&... args) {
    size_t used = LFormatToBuffer(text, sizeof text, format, args...);
    text[LUtf8CutLength(text, used, LLogger::kFormatSize - 1)] = 0;
  }
};

template <typename... Args>
void LLogFormat(const char* format, const Args&... args) {
  if (LProgramLog().IsEnabled()) LProgramLog().Write(LLogText(format, args...).text, kLLogInfo);
}
template <typename... Args>
void LLogErrorFormat(const char* format, const Args&... args) {
  if (LProgramLog().IsEnabled()) LProgramLog().WriteError(LLogText(format, args...).text, kLLogError);
}
template <typename... Args>
void LLogWarningFormat(const char* format, const Args&... args) {
  if (LProgramLog().IsEnabled()) LProgramLog().Write(LLogText(format, args...).text, kLLogWarning);
}
template <typename... Args>
void LLogRateLimitedError(int windowSeconds, const char* format, const Args&... args) {
  if (LProgramLog().IsEnabled()) LProgramLog().WriteRepeatedError(windowSeconds, LLogText(format, args...).text);
}
