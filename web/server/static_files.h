#pragma once
// Files of the web root, and generated downloads.
//
// A web-root file is opened beneath the root only: openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has it, else a walk that opens each component with
// O_NOFOLLOW relative to the one before. Names with an empty, "." or ".." component, a component
// that starts with '.', a backslash or a control byte are refused before any file is touched, and
// only regular files are served. A symbolic link anywhere on the way, even one that points inside
// the root, makes the file missing.
//
// Replies: 200 with the whole file, 206 for a byte range, 304 when If-None-Match holds the file's
// ETag or If-Modified-Since equals its Last-Modified text (letter case ignored), 416 for a range
// that cannot be satisfied, 404 for a missing or refused file. All keep the connection open. Every
// head carries the security headers of the request's reply writer.
//
// Small files may be served from a copy in memory (LWebFileCache): the copy is read whole while
// the file is locked, and each request that uses it first looks the name up again beneath the root
// (without following a link) and finds the same file, unchanged since the copy: the same device
// and inode, size, mode, modification and change times. A file that changed a moment before it was
// read (within the copy's settling time, longer than the file system's clock steps) is served
// from that reading but not kept, so a change in the same clock step is never missed.
//
// Thread safety: all functions may run on any connection thread; LWebNotFoundLog and LWebFileCache
// are shared and guarded.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "web/server/rate_limit.h"

class LWebRequest;

// The content type of a file by the extension of its name (compared in lower case), with the
// cache age in seconds and whether the browser may show it inline.
const char* LGetMimeType(const char* path, int* cacheAge, bool* inlineShown);

// The ETag text of a file: "%x%zx" of (modification time modulo 10,000,000) and the size.
void LMakeFileETag(char out[48], time_t modified, uint64_t size);
// "Sun, 06 Nov 1994 08:49:37 GMT" of a time.
void LMakeHttpDate(char out[40], time_t when);

// Opens name (a relative path of '/'-separated components) beneath the folder rootFd for reading:
// openat2 where the kernel has it, else LOpenBeneathByWalk. Returns the descriptor of a regular
// file, or -1 (errno set) for a refused name, a link on the way, a missing file or anything that
// is not a regular file.
int LOpenBeneath(int rootFd, const char* name);
// The fallback: each folder component opened with O_NOFOLLOW | O_DIRECTORY relative to the one
// before, the file itself with O_NOFOLLOW.
int LOpenBeneathByWalk(int rootFd, const char* name);
// The name rule above: true when every component is a plain name.
bool LIsServableName(const char* name);

// The "File not found" log line of the web root: written at most once per interval (a minute),
// as a warning, with the number of misses left out since the last line. Kept in memory: a miss
// never writes a setting, and no client can fill the log or start error e-mails by asking for
// missing files.
class LWebNotFoundLog {
 public:
  explicit LWebNotFoundLog(LWebClock clock = nullptr, int64_t intervalMs = 60000)
      : m_clock(std::move(clock)), m_intervalMs(intervalMs) {}
  void Note(const char* path, const char* client);
  // How many lines were written (tests).
  int Written() const { return m_written; }

 private:
  std::mutex m_mutex;
  LWebClock m_clock;
  int64_t m_intervalMs;
  bool m_any = false;
  int64_t m_last = 0;
  uint64_t m_suppressed = 0;
  int m_written = 0;
};

// A file's bytes as read, with its status at the time: in memory, or for a larger file in a
// sealed memory file (memoryFile), which a plain connection is sent from without a copy.
struct LWebCachedFile {
  LWebCachedFile() = default;
  ~LWebCachedFile();
  LWebCachedFile(const LWebCachedFile&) = delete;
  LWebCachedFile& operator=(const LWebCachedFile&) = delete;

  struct stat st;
  std::string bytes;
  int memoryFile = -1;
  // The head of a whole reply of the copy (its status line through its ETag line) as it was
  // made when the copy was read: a request without conditions or a range takes it as it is.
  std::string wholeHead;
};

// The copies in memory of the small files of one web root (see the top of this file).
class LWebFileCache {
 public:
  // Files of up to maxFileBytes, maxBytes in all; a file whose times are within settledMs of the
  // moment it was read is not kept.
  explicit LWebFileCache(int64_t settledMs = 2000, uint64_t maxFileBytes = 262144, uint64_t maxBytes = 32u << 20);

  // The copy of name when the file beneath rootFd is still the one it was read from; null when
  // there is none or the file is not the same.
  std::shared_ptr<const LWebCachedFile> Find(int rootFd, const char* name);
  // Keeps the copy of name (read whole while the file was locked), unless it had not settled.
  void Keep(const char* name, std::shared_ptr<const LWebCachedFile> file);
  uint64_t MaxFileBytes() const { return m_maxFileBytes; }
  // The bound of the copies in memory files (each holds a descriptor).
  static constexpr size_t kMaxMemoryFiles = 128;
  size_t Count();

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  // The status of name beneath rootFd, looked up without following a link or leaving the root.
  static bool StatBeneath(int rootFd, const char* name, struct stat* st);

  const int64_t m_settledMs;
  const uint64_t m_maxFileBytes;
  const uint64_t m_maxBytes;
  std::mutex m_mutex;
  std::unordered_map<std::string, std::shared_ptr<const LWebCachedFile>, NameHash, std::equal_to<>> m_files;
  uint64_t m_bytes = 0;
  size_t m_memoryFiles = 0;
};

// The descriptor of the last file of the web root's top folder that one connection sent from the
// file itself, kept open for the connection's next requests. It is used only while the name,
// looked up again without following a link, is still the same file with the same device, inode,
// mode and owner: a file renamed over it, removed, replaced by a link or a folder, or given another
// mode or owner is opened anew at the next request. It holds no lock between requests: each
// request locks it and then looks the name up, which gives the status as it would be taken of a
// file opened for the request. Files in
// folders of the root are opened for each request. For one thread.
class LWebHeldFile {
 public:
  LWebHeldFile() = default;
  ~LWebHeldFile() { Close(); }
  LWebHeldFile(const LWebHeldFile&) = delete;
  LWebHeldFile& operator=(const LWebHeldFile&) = delete;

  // Lock's answers besides a descriptor.
  static constexpr int kNotHeld = -1;  // open name anew: nothing held, or not the file (closed)
  static constexpr int kBusy = -2;     // the file, but its shared lock was not had in lockMs
  // The held descriptor, locked shared, with *st the file's status taken under the lock, when it is
  // still the file of name beneath rootFd; else kNotHeld or kBusy.
  int Lock(int rootFd, const char* name, int lockMs, struct stat* st);
  // Holds fd, the file of name beneath rootFd with status st, in place of the one held before.
  // False, nothing taken, for a name in a folder.
  bool Hold(int rootFd, const char* name, int fd, const struct stat& st);
  void Close();

 private:
  int m_fd = -1;
  int m_root = -1;
  std::string m_name;
  struct stat m_st = {};
};

// Serves the file name beneath rootFd on the request's connection, with its If-None-Match,
// If-Modified-Since and Range headers, from the copy in cache when it has one that is still the
// file (cache may be null), or from held's descriptor when that is still the file (held may be
// null; a large file of the top folder is held there for the next request). True when the file
// was sent completely or answered 304; false when it was missing or refused (404 sent), the range
// could not be satisfied (416 sent), or a send failed. notFound may be null.
bool LSendWebFile(LWebRequest& request, int rootFd, const char* name, LWebNotFoundLog* notFound,
                  LWebFileCache* cache = nullptr, LWebHeldFile* held = nullptr);

// The whole reply of a generated file: 200, its length and type, Content-Disposition inline or
// attachment with the file name (CR, LF, quotes and backslashes left out of the plain form, the
// exact name in filename*), Cache-Control: private. True when head and data were both sent.
bool LSendDownload(LWebRequest& request, const void* data, size_t length, const char* contentType,
                   const char* fileName, bool inlineShown);
