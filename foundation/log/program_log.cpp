// The program log: hooks and the service flag, the day's file (naming, opening under a lock that
// is given up after 500 ms, one write per line), escaping of control bytes, and the repeated-error
// rate limiter.
#include "foundation/log/program_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/text/unicode.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/text/format.h"

namespace {

std::atomic<LLogErrorHook> g_errorHook{nullptr};
std::atomic<LLogBroadcastHook> g_broadcastHook{nullptr};
std::atomic<bool> g_isService{false};

int64_t SystemClock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// The message as it goes into a line: bytes 0-31 and 127, and every byte that is not part of a
// well-formed UTF-8 character, written as \xHH, so the file stays text whatever a peer sent.
void AppendEscapedMessage(LLongString& out, const char* message) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = message; *p;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    char32_t point = 0;
    const int length = c < 0x80 ? 1 : LDecodeUtf8Char(p, &point);
    if (c < 0x20 || c == 0x7F || length == 0) {
      const char escaped[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15], 0};
      out.Append(escaped);
      ++p;
    } else {
      out.Append(std::string_view(p, size_t(length)));
      p += length;
    }
  }
}

}  // namespace

void LSetLogErrorHook(LLogErrorHook hook) { g_errorHook.store(hook); }
void LSetLogBroadcastHook(LLogBroadcastHook hook) { g_broadcastHook.store(hook); }
void LSetServiceProcess(bool isService) { g_isService.store(isService); }
bool LIsServiceProcess() { return g_isService.load(); }

LLogger::LLogger() = default;

LLogger::LLogger(const char* folder) { m_folder.Assign(folder); }

LLogger::~LLogger() {
  LLockHolder hold(m_mutex);
  if (m_file >= 0) close(m_file);
  m_file = -1;
}

void LLogger::SetClock(LLogClock clock) { m_clock.store(clock); }

int64_t LLogger::Now() const {
  LLogClock clock = m_clock.load();
  return clock ? clock() : SystemClock();
}

bool LLogger::FolderPath(LShortString& out) {
  LLockHolder hold(m_mutex);
  if (m_folder.IsEmpty() && !LGetSharedSubfolder("Logs", m_folder)) m_folder.Clear();
  out = m_folder;
  return !out.IsEmpty();
}

void LLogger::FileName(LShortString& out, const struct tm& local) const {
  LFormatShortText(out, "%.4d-%.2d-%.2d Quillmere%s Log.txt", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   LIsServiceProcess() ? " Service" : "");
}

bool LLogger::CurrentFilePath(LShortString& out) {
  LShortString folder, name;
  out.Clear();
  if (!FolderPath(folder)) return false;
  time_t seconds = static_cast<time_t>(Now() / 1000000);
  struct tm local;
  if (!localtime_r(&seconds, &local)) return false;
  FileName(name, local);
  return LJoinPathIfFits(out, folder.c_str(), name.c_str());
}

void LLogger::OpenFile(const struct tm& local) {
  LShortString folder, name, path;
  if (!FolderPath(folder)) return;
  FileName(name, local);
  if (!LJoinPathIfFits(path, folder.c_str(), name.c_str())) return;
  if (!LDirectoryExists(folder.c_str())) LCreateFolderPath(folder.c_str());
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLFileMode);
  if (fd < 0) return;
  if (LLockFile(fd, LOCK_EX | LOCK_NB, kLockTimeoutMs) != 0 || lseek(fd, 0, SEEK_END) < 0) {
    close(fd);
    return;
  }
  m_file = fd;
}

bool LLogger::Write(const char* message, int level) {
  if (!m_enabled || !message || !*message) return false;
  time_t seconds = static_cast<time_t>(Now() / 1000000);
  struct tm local;
  if (!localtime_r(&seconds, &local)) return false;
  int date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;

  char timeText[16];
  LFormatToBuffer(timeText, sizeof timeText, "%.2d:%.2d:%.2d", local.tm_hour, local.tm_min, local.tm_sec);
  LLongString escaped;
  escaped.Reserve(strlen(message) + 1);
  AppendEscapedMessage(escaped, message);
  LLongString line;
  line.Reserve(escaped.Length() + 16);
  line.Append(timeText);
  line.AppendChar(' ');
  line.AppendString(escaped);
  line.Append("\r\n");

  bool written = false;
  {
    LLockHolder hold(m_mutex);
    // The whole date decides, so a process that writes nothing for a month does not go back to
    // last month's file.
    if (date != m_date) {
      if (m_file >= 0) close(m_file);
      m_file = -1;
      m_date = date;
    }
    if (m_file < 0) OpenFile(local);
    if (m_file >= 0) written = LWriteText(m_file, line.c_str(), line.Length());
  }

  LLogBroadcastHook broadcast = g_broadcastHook.load();
  if (broadcast) broadcast(timeText, escaped.c_str(), level);
  return written;
}

bool LLogger::WriteError(const char* message, int level) {
  if (!m_enabled || !message || !*message) return false;
  bool written = Write(message, level);
  if (level == kLLogError) {
    LLogErrorHook hook = g_errorHook.load();
    if (hook) {
      LLongString escaped;
      escaped.Reserve(strlen(message) + 1);
      AppendEscapedMessage(escaped, message);
      hook(escaped.c_str());
    }
  }
  return written;
}

bool LLogger::WriteWithSuffix(const char* message, const char* suffix, int level) {
  LLongString joined(message ? message : "");
  joined.Append(suffix ? suffix : "");
  return WriteError(joined.c_str(), level);
}

void LLogger::WriteRepeatedError(int windowSeconds, const char* text) {
  if (!m_enabled || !text) return;
  if (windowSeconds < 0) windowSeconds = 0;
  int64_t micros = Now();
  uint32_t now = static_cast<uint32_t>(static_cast<uint64_t>(micros / 1000000) * 1000 +
                                       static_cast<uint64_t>(micros % 1000000) / 1000);
  std::vector<LLongString> summaries;
  LLongString line;
  bool write = true;
  {
    LLockHolder hold(m_tableMutex);
    bool found = false;
    for (auto it = m_repeated.begin(); it != m_repeated.end();) {
      uint32_t since = now - it->last;
      if (strcmp(it->text.c_str(), text) == 0) {
        found = true;
        if (since < static_cast<uint32_t>(windowSeconds) * 1000u) {
          ++it->count;
          write = false;
        } else {
          it->last = now;
          line.AssignText(text);
          if (it->count != 0) line.AppendFormat(" [%zu]", it->count);
          it->count = 0;
        }
        break;
      }
      if (since >= static_cast<uint32_t>(it->window) * 2000u) {
        if (it->count != 0) {
          char summary[kFormatSize + 4];
          size_t used = LFormatToBuffer(summary, sizeof summary, "%s [~%zu]", it->text.c_str(), it->count);
          summary[LUtf8CutLength(summary, used, kFormatSize - 1)] = 0;
          summaries.emplace_back(summary);
        }
        it = m_repeated.erase(it);
        continue;
      }
      ++it;
    }
    if (!found) {
      RepeatedError entry;
      entry.text.AssignText(text);
      entry.last = now;
      entry.window = windowSeconds;
      m_repeated.push_front(static_cast<RepeatedError&&>(entry));
      line.AssignText(text);
    }
  }
  for (const LLongString& summary : summaries) WriteError(summary.c_str(), kLLogError);
  if (write) WriteError(line.c_str(), kLLogError);
}

LLogger& LProgramLog() {
  static LLogger* log = new LLogger();
  return *log;
}

void LLogInfo(const char* message) {
  if (LProgramLog().IsEnabled()) LProgramLog().Write(message, kLLogInfo);
}

void LLogInfoWithSuffix(const char* message, const char* suffix) {
  LProgramLog().WriteWithSuffix(message, suffix, kLLogInfo);
}
