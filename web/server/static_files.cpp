// Content types, ETag and dates, opening beneath the web root, the 200/206/304/416/404 replies of
// web-root files, the rate-limited not-found line, and generated downloads.
#include "web/server/static_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <time.h>

#include <string>
#include <string_view>

#include "foundation/files/file_lock.h"
#include "foundation/log/program_log.h"
#include "foundation/text/format.h"
#include "foundation/text/string.h"
#include "net/socket_stream.h"
#include "web/server/request_text.h"
#include "web/server/web_request.h"

namespace {

struct MimeEntry {
  const char* extension;
  const char* type;
  int age;
  bool inlineShown;
};

const MimeEntry kMimeTypes[] = {
    {"html", "text/html", 3600, true},     {"css", "text/css", 3600, true},     {"jpg", "image/jpeg", 14400, true},
    {"png", "image/png", 14400, true},     {"jpeg", "image/jpeg", 14400, true}, {"gif", "image/gif", 14400, true},
    {"svg", "image/svg+xml", 14400, true},
    {"webp", "image/webp", 14400, true},   {"ico", "image/x-icon", 14400, true}, {"js", "text/javascript", 3600, true},
    {"pdf", "application/pdf", 0, false},
};

constexpr size_t kChunk = 65536;
constexpr int kLockMs = 1000;
constexpr int kHeadSendMs = 20000;
constexpr int kDataSendMs = 60000;

bool SendHead(LWebRequest& request, LLongString& head) {
  request.TakeReplyHeaders(head);
  head.Append("\r\n");
  return request.Send(head.c_str(), head.Length(), kHeadSendMs);
}

void SendNotFound(LWebRequest& request) {
  LLongString head(256);
  head.Append("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n");
  SendHead(request, head);
}

// The file-name part of a path, at most 258 bytes.
void FileNameOf(const char* path, LShortString* out) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  *out = name;
  out->Truncate(258);
}

void AppendDisposition(LLongString& head, const char* kind, const char* fileName) {
  LLongString plain;
  for (const char* p = fileName; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127 || c == '"' || c == '\\') continue;
    plain.AppendChar(*p);
  }
  head.AppendFormat("Content-Disposition: %s; filename=\"%s\"; filename*=UTF-8''%U\r\n", kind, plain.c_str(),
                    fileName);
}

}  // namespace

const char* LGetMimeType(const char* path, int* cacheAge, bool* inlineShown) {
  const char* slash = strrchr(path, '/');
  const char* dot = strrchr(slash ? slash : path, '.');
  if (dot) {
    for (const auto& entry : kMimeTypes) {
      if (strcasecmp(dot + 1, entry.extension) == 0) {
        *cacheAge = entry.age;
        *inlineShown = entry.inlineShown;
        return entry.type;
      }
    }
  }
  *cacheAge = 0;
  *inlineShown = false;
  return "application/octet-stream";
}

void LMakeFileETag(char out[48], time_t modified, uint64_t size) {
  LFormatToBuffer(out, 48, "%x%zx", static_cast<unsigned>(static_cast<uint64_t>(modified) % 10000000u),
                  static_cast<size_t>(size));
}

void LMakeHttpDate(char out[40], time_t when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm t;
  gmtime_r(&when, &t);
  LFormatToBuffer(out, 40, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[t.tm_wday % 7], t.tm_mday,
                  kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

bool LIsServableName(const char* name) {
  if (!name || !*name || !LIsAcceptablePageName(name)) return false;
  const char* p = name;
  for (;;) {
    const char* end = strchr(p, '/');
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (n == 0 || p[0] == '.') return false;
    if (!end) return true;
    p = end + 1;
  }
}

int LOpenBeneathByWalk(int rootFd, const char* name) {
  if (!LIsServableName(name)) {
    errno = EACCES;
    return -1;
  }
  int dir = rootFd;
  const char* p = name;
  for (;;) {
    const char* end = strchr(p, '/');
    if (!end) break;
    char component[256];
    size_t n = static_cast<size_t>(end - p);
    if (n >= sizeof component) {
      if (dir != rootFd) close(dir);
      errno = ENAMETOOLONG;
      return -1;
    }
    memcpy(component, p, n);
    component[n] = 0;
    int next = openat(dir, component, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int saved = errno;
    if (dir != rootFd) close(dir);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    dir = next;
    p = end + 1;
  }
  int fd = openat(dir, p, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  int saved = errno;
  if (dir != rootFd) close(dir);
  errno = saved;
  return fd;
}

namespace {

// LOpenBeneath without the look at what was opened: a descriptor of anything beneath the root.
int WebFileOpenAnyKind(int rootFd, const char* name) {
  if (!LIsServableName(name)) {
    errno = EACCES;
    return -1;
  }
  int fd = -1;
#ifdef SYS_openat2
  struct open_how how;
  memset(&how, 0, sizeof how);
  how.flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  fd = static_cast<int>(syscall(SYS_openat2, rootFd, name, &how, sizeof how));
  if (fd < 0 && errno != ENOSYS) return -1;
#endif
  if (fd < 0) fd = LOpenBeneathByWalk(rootFd, name);
  return fd;
}

}  // namespace

int LOpenBeneath(int rootFd, const char* name) {
  const int fd = WebFileOpenAnyKind(rootFd, name);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

void LWebNotFoundLog::Note(const char* path, const char* client) {
  int64_t now = m_clock ? m_clock() : LMonotonicMs();
  uint64_t suppressed = 0;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_any && now - m_last < m_intervalMs) {
      ++m_suppressed;
      return;
    }
    m_any = true;
    m_last = now;
    suppressed = m_suppressed;
    m_suppressed = 0;
    ++m_written;
  }
  if (suppressed)
    LLogWarningFormat("Weblet: File not found: %s for connection %s (%llu more not logged)", path, client,
                      static_cast<unsigned long long>(suppressed));
  else
    LLogWarningFormat("Weblet: File not found: %s for connection %s", path, client);
}

LWebCachedFile::~LWebCachedFile() {
  if (memoryFile >= 0) close(memoryFile);
}

LWebFileCache::LWebFileCache(int64_t settledMs, uint64_t maxFileBytes, uint64_t maxBytes)
    : m_settledMs(settledMs), m_maxFileBytes(maxFileBytes), m_maxBytes(maxBytes) {}

bool LWebFileCache::StatBeneath(int rootFd, const char* name, struct stat* st) {
  // A name of the root itself has no folder on the way: the one look-up neither follows a link
  // nor leaves the root.
  if (!strchr(name, '/')) return fstatat(rootFd, name, st, AT_SYMLINK_NOFOLLOW) == 0;
#ifdef SYS_openat2
  struct open_how how;
  memset(&how, 0, sizeof how);
  how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const int fd = static_cast<int>(syscall(SYS_openat2, rootFd, name, &how, sizeof how));
  if (fd < 0) return false;
  const bool ok = fstat(fd, st) == 0;
  close(fd);
  return ok;
#else
  (void)rootFd;
  (void)st;
  return false;
#endif
}

std::shared_ptr<const LWebCachedFile> LWebFileCache::Find(int rootFd, const char* name) {
  std::shared_ptr<const LWebCachedFile> kept;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    auto it = m_files.find(std::string_view(name));
    if (it == m_files.end()) return nullptr;
    kept = it->second;
  }
  struct stat now;
  if (!LIsServableName(name) || !StatBeneath(rootFd, name, &now)) return nullptr;
  const struct stat& then = kept->st;
  // Any write, truncation, rename over it, change of mode or owner moves the change time or
  // replaces the file.
  if (!S_ISREG(now.st_mode) || now.st_dev != then.st_dev || now.st_ino != then.st_ino ||
      now.st_size != then.st_size || now.st_mode != then.st_mode || now.st_mtim.tv_sec != then.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != then.st_mtim.tv_nsec || now.st_ctim.tv_sec != then.st_ctim.tv_sec ||
      now.st_ctim.tv_nsec != then.st_ctim.tv_nsec)
    return nullptr;
  return kept;
}

void LWebFileCache::Keep(const char* name, std::shared_ptr<const LWebCachedFile> file) {
  // A file changed within the clock's resolution of the moment it was read could change again
  // without its times moving: such a copy is served once and not kept.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const auto msOf = [](const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  const int64_t settledBy = msOf(now) - m_settledMs;
  if (msOf(file->st.st_mtim) > settledBy || msOf(file->st.st_ctim) > settledBy) return;
  const uint64_t size = static_cast<uint64_t>(file->st.st_size);
  if (size > m_maxFileBytes) return;
  const size_t memoryFiles = file->memoryFile >= 0 ? 1 : 0;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto it = m_files.find(std::string_view(name));
  if (it != m_files.end()) {
    m_bytes -= static_cast<uint64_t>(it->second->st.st_size);
    m_memoryFiles -= it->second->memoryFile >= 0 ? 1 : 0;
    m_files.erase(it);
  }
  // The copies are few and small; past a bound the whole set is read again as it is asked for.
  if (m_bytes + size > m_maxBytes || m_memoryFiles + memoryFiles > kMaxMemoryFiles) {
    m_files.clear();
    m_bytes = 0;
    m_memoryFiles = 0;
  }
  m_files.emplace(name, std::move(file));
  m_bytes += size;
  m_memoryFiles += memoryFiles;
}

size_t LWebFileCache::Count() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_files.size();
}

namespace {

enum class WebFileHead { kBody, kNotModified, kUnsatisfiable };

// True when the request's If-None-Match or If-Modified-Since holds for the file's etag and date.
bool WebFileNotModified(LWebRequest& request, const char* etag, const char* modified) {
  const char* ifNoneMatch = request.Header("If-None-Match");
  const char* ifModifiedSince = request.Header("If-Modified-Since");
  return (ifNoneMatch && *ifNoneMatch && strstr(ifNoneMatch, etag)) ||
         (ifModifiedSince && *ifModifiedSince && strcasecmp(ifModifiedSince, modified) == 0);
}

// The head of the reply for the file name with status st, by the request's conditional and Range
// headers (range null: none); for kBody the range of bytes to send after it.
WebFileHead WebFileAppendHead(LWebRequest* request, const char* name, const struct stat& st, LLongString& head,
                              uint64_t* first, uint64_t* count) {
  int cacheAge = 0;
  bool inlineShown = false;
  const char* type = LGetMimeType(name, &cacheAge, &inlineShown);
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  char etag[48], modified[40];
  LMakeFileETag(etag, st.st_mtime, size);
  LMakeHttpDate(modified, st.st_mtime);

  if (request && WebFileNotModified(*request, etag, modified)) {
    head.AppendFormat("HTTP/1.1 304 Not Modified\r\nCache-Control: max-age=%d\r\nLast-Modified: %s\r\nETag: \"%s\"\r\n",
                      cacheAge, modified, etag);
    return WebFileHead::kNotModified;
  }

  LLongString disposition;
  if (!inlineShown) {
    LShortString fileName;
    FileNameOf(name, &fileName);
    AppendDisposition(disposition, "attachment", fileName.c_str());
  }
  uint64_t last = size ? size - 1 : 0;
  *first = 0;
  LByteRange range = request ? LParseByteRange(request->Header("Range"), size, first, &last) : LByteRange::kWhole;
  if (range == LByteRange::kUnsatisfiable) {
    head.AppendFormat("HTTP/1.1 416 Requested Range Not Satisfiable\r\nContent-Range: bytes */%llu\r\nContent-Length: 0\r\n",
                      static_cast<unsigned long long>(size));
    return WebFileHead::kUnsatisfiable;
  }
  *count = size;
  if (range == LByteRange::kPart) {
    *count = last - *first + 1;
    head.AppendFormat(
        "HTTP/1.1 206 Partial Content\r\nContent-Length: %llu\r\nContent-Range: bytes %llu-%llu/%llu\r\nContent-Type: "
        "%s\r\n%sCache-Control: max-age=%d\r\nLast-Modified: %s\r\nETag: \"%s\"\r\n",
        static_cast<unsigned long long>(*count), static_cast<unsigned long long>(*first),
        static_cast<unsigned long long>(last), static_cast<unsigned long long>(size), type, disposition.c_str(),
        cacheAge, modified, etag);
  } else {
    head.AppendFormat(
        "HTTP/1.1 200 OK\r\nContent-Length: %llu\r\nContent-Type: %s\r\nAccept-Ranges: bytes\r\n%sCache-Control: "
        "max-age=%d\r\nLast-Modified: %s\r\nETag: \"%s\"\r\n",
        static_cast<unsigned long long>(*count), type, disposition.c_str(), cacheAge, modified, etag);
  }
  return WebFileHead::kBody;
}

// The whole file fd of st.st_size bytes, read under its lock; null when it is not all there. A
// copy larger than inMemoryBytes goes into a sealed memory file (nothing can change it), which is
// sent to a connection as a file is, without being copied through this process.
std::shared_ptr<const LWebCachedFile> WebFileReadWhole(const char* name, int fd, const struct stat& st,
                                                       uint64_t inMemoryBytes) {
  auto file = std::make_shared<LWebCachedFile>();
  file->st = st;
  {
    LLongString head(512);
    uint64_t first = 0, count = 0;
    if (WebFileAppendHead(nullptr, name, st, head, &first, &count) == WebFileHead::kBody)
      file->wholeHead.assign(head.c_str(), head.Length());
  }
  const size_t size = static_cast<size_t>(st.st_size);
  std::string bytes(size, '\0');
  size_t have = 0;
  while (have < size) {
    const ssize_t n = pread(fd, bytes.data() + have, size - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;
    have += static_cast<size_t>(n);
  }
  if (size <= inMemoryBytes) {
    file->bytes = std::move(bytes);
    return file;
  }
  file->memoryFile = memfd_create("web-file", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file->memoryFile < 0) return nullptr;
  for (size_t written = 0; written < size;) {
    const ssize_t n = pwrite(file->memoryFile, bytes.data() + written, size - written, static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;
    written += static_cast<size_t>(n);
  }
  if (fcntl(file->memoryFile, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return nullptr;
  return file;
}

}  // namespace

int LWebHeldFile::Lock(int rootFd, const char* name, int lockMs, struct stat* st) {
  if (m_fd < 0) return kNotHeld;
  if (rootFd != m_root || m_name != name) {
    Close();
    return kNotHeld;
  }
  // The name is looked up under the lock: when it is still the held file (same device and inode),
  // its status is the file's as it is served, so one look-up serves for both. The one look-up of a
  // name of the top folder neither follows a link nor leaves the root.
  struct stat now;
  const auto stillTheFile = [&] {
    return fstatat(rootFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == m_st.st_dev &&
           now.st_ino == m_st.st_ino && now.st_mode == m_st.st_mode && now.st_uid == m_st.st_uid &&
           now.st_gid == m_st.st_gid;
  };
  bool locked = flock(m_fd, LOCK_SH | LOCK_NB) == 0;
  bool same = stillTheFile();
  if (!locked && same) {
    // A writer has it: its lock is waited for as for any file, and the name looked at again. A
    // file put in its place meanwhile is opened anew without the wait.
    if (LLockFile(m_fd, LOCK_SH | LOCK_NB, lockMs) != 0) return kBusy;
    locked = true;
    same = stillTheFile();
  }
  if (locked && same) {
    *st = now;
    return m_fd;
  }
  if (locked) (void)flock(m_fd, LOCK_UN);
  Close();
  return kNotHeld;
}

bool LWebHeldFile::Hold(int rootFd, const char* name, int fd, const struct stat& st) {
  if (strchr(name, '/')) return false;
  Close();
  m_fd = fd;
  m_root = rootFd;
  m_name = name;
  m_st = st;
  return true;
}

void LWebHeldFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_name.clear();
}

bool LSendWebFile(LWebRequest& request, int rootFd, const char* name, LWebNotFoundLog* notFound,
                  LWebFileCache* cache, LWebHeldFile* held) {
  std::shared_ptr<const LWebCachedFile> kept = cache ? cache->Find(rootFd, name) : nullptr;
  int fd = -1;  // the file, locked for this reply
  bool fdHeld = false;  // fd is held's: after the reply it is unlocked, not closed
  const auto releaseFile = [&] {
    if (fd < 0) return;
    if (fdHeld) (void)flock(fd, LOCK_UN);
    else close(fd);
    fd = -1;
  };
  struct stat st;
  if (kept) {
    st = kept->st;
  } else {
    // The status that counts is the one under the lock: only then is the file what is served.
    const int heldFd = held && rootFd >= 0 ? held->Lock(rootFd, name, kLockMs, &st) : LWebHeldFile::kNotHeld;
    if (heldFd >= 0) {
      fd = heldFd;
      fdHeld = true;
    } else if (heldFd == LWebHeldFile::kNotHeld && rootFd >= 0) {
      fd = WebFileOpenAnyKind(rootFd, name);
      if (fd >= 0 && LLockFile(fd, LOCK_SH | LOCK_NB, kLockMs) != 0) releaseFile();
      if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) releaseFile();
    }
    if (fd < 0) {
      if (notFound) notFound->Note(name, request.ClientAddressText());
      SendNotFound(request);
      return false;
    }
    // A small file is read whole while it is locked and served from the copy; the copy is kept
    // for the next requests while the file stays as it was.
    if (cache && static_cast<uint64_t>(st.st_size) <= cache->MaxFileBytes()) {
      kept = WebFileReadWhole(name, fd, st, LWebRequest::kReplyBufferBytes);
      if (kept) {
        releaseFile();
        cache->Keep(name, kept);
      }
    }
    // A file sent from itself stays open for the connection's next requests.
    if (fd >= 0 && held && !fdHeld) fdHeld = held->Hold(rootFd, name, fd, st);
  }

  // A copy in a memory file is sent as the file itself would be.
  const bool fromMemory = kept && kept->memoryFile < 0;
  const int source = kept ? kept->memoryFile : fd;
  uint64_t first = 0, count = 0;
  LLongString head(1024);
  WebFileHead kind = WebFileHead::kBody;
  if (kept && !kept->wholeHead.empty() && !request.Header("Range") && !request.Header("If-None-Match") &&
      !request.Header("If-Modified-Since")) {
    // The whole copy, as most requests ask: its head was made when it was read.
    head.Append(kept->wholeHead);
    count = static_cast<uint64_t>(st.st_size);
  } else {
    kind = WebFileAppendHead(&request, name, st, head, &first, &count);
  }
  if (kind != WebFileHead::kBody) {
    releaseFile();
    const bool sent = SendHead(request, head);
    return kind == WebFileHead::kNotModified && sent;
  }
  request.TakeReplyHeaders(head);
  head.Append("\r\n");

  if (fromMemory) {
    // Head and body leave together, the body from the copy itself.
    return request.SendHeadAndBody(head.c_str(), head.Length(), kept->bytes.data() + first, count,
                                   LWebRequest::SendTimeout(kDataSendMs, head.Length() + count));
  }

  // A file larger than the reply buffer goes from the file to a plain connection, its head with
  // it, without being copied through this process.
  if (count > LWebRequest::kReplyBufferBytes) {
    const int sent = request.SendFileRange(head.c_str(), head.Length(), source, first, count, kDataSendMs);
    if (sent >= 0) {
      releaseFile();
      return sent == 0;
    }
  }
  // The head and the first piece of the file go out in one send: a small file is one packet.
  head.Reserve(kChunk + 1024);
  bool ok = true;
  uint64_t offset = first, left = count;
  bool headSent = false;
  char* buffer = head.Data();
  for (;;) {
    size_t used = headSent ? 0 : static_cast<size_t>(head.Length());
    size_t room = kChunk;
    if (!headSent && head.Capacity() > used + 1) room = static_cast<size_t>(head.Capacity() - used - 1);
    if (room > kChunk) room = kChunk;
    size_t want = left < room ? static_cast<size_t>(left) : room;
    ssize_t n = want ? pread(source, buffer + used, want, static_cast<off_t>(offset)) : 0;
    if (n < 0 || (want > 0 && n == 0)) {
      ok = false;  // the file shrank or failed under us: the promised length cannot be kept
      request.SetKeepAlive(false);
      break;
    }
    size_t total = used + static_cast<size_t>(n);
    if (total && !request.Send(buffer, total, headSent ? kDataSendMs : kHeadSendMs)) {
      ok = false;
      break;
    }
    headSent = true;
    offset += static_cast<uint64_t>(n);
    left -= static_cast<uint64_t>(n);
    if (left == 0) break;
  }
  releaseFile();
  return ok;
}

bool LSendDownload(LWebRequest& request, const void* data, size_t length, const char* contentType,
                   const char* fileName, bool inlineShown) {
  LLongString head(2048);
  head.AppendFormat("HTTP/1.1 200 OK\r\nContent-Length: %zu\r\nContent-Type: %s\r\n", length, contentType);
  AppendDisposition(head, inlineShown ? "inline" : "attachment", fileName ? fileName : "");
  head.Append("Cache-Control: private\r\nExpires: Sun, 01 Jan 2012 00:00:01 GMT\r\n");
  request.TakeReplyHeaders(head);
  head.Append("\r\n");
  if (!request.Send(head.c_str(), head.Length(), kHeadSendMs)) return false;
  return request.Send(data, length, LWebRequest::SendTimeout(kDataSendMs, length));
}
