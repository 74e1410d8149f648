// Uploads: uploaded files and their temporary files, the multipart reader, the progress store and
// its page, then the upload form page with its file field.
#include "web/pages/upload_page.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "foundation/files/data_folders.h"
#include "foundation/files/text_file_io.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/string_map.h"
#include "net/socket_stream.h"
#include "web/server/page_registry.h"
#include "web/server/request_text.h"
#include "web/server/web_request.h"

namespace {

constexpr uint64_t kMaxUrlEncodedBody = 3000000;
// Checked only while the end of the head has not been found, and before the next Fill, so the
// buffer can pass the limit by up to one kReadPiece. The same holds for kMaxPreamble.
constexpr size_t kMaxPartHead = 16384;
constexpr size_t kMaxPreamble = 65536;
constexpr size_t kReadPiece = 65536;

// Counted up before use, so the first form gets 1 and 0 remains what a missing uBrowserID reads
// as. Atomic because forms are made on several connection threads at once.
std::atomic<uint32_t> g_nextUploadId{0};

// The last path component of a browser's file name (either kind of separator), at most 259 bytes.
void LastComponent(std::string_view name, LShortString* out) {
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  out->Assign(name);
}

// ".ext" of a file name when the extension is 1 to 15 letters and digits; empty otherwise, so no
// outside text but those bytes reaches the temporary file's name.
std::string SafeExtension(const char* fileName) {
  const char* dot = strrchr(fileName, '.');
  if (!dot || !dot[1] || strlen(dot + 1) > 15) return "";
  // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
  for (const char* p = dot + 1; *p; ++p)
    if (!isalnum(static_cast<unsigned char>(*p))) return "";
  return dot;
}

// The value of a parameter of a Content-Disposition header ("name", "filename"), unquoted.
bool DispositionParam(std::string_view value, std::string_view wanted, std::string* out) {
  // Walks the parts between semicolons. In form-data; name="a;b" the part form-data has no '=' and
  // is passed over; the next piece is cut to name="a, which suffices for the name, and the value
  // is then read from the whole header. LMultipartBoundary uses it for Content-Type as well.
  size_t at = 0;
  while (at < value.size()) {
    size_t semi = value.find(';', at);
    // A quoted value may hold ';': take the part up to the closing quote.
    std::string_view piece = value.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at);
    size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    size_t next = semi == std::string_view::npos ? value.size() : semi + 1;
    if (eq != std::string_view::npos) {
      size_t start = at + eq + 1;
      while (start < value.size() && (value[start] == ' ' || value[start] == '\t')) ++start;
      std::string text;
      if (start < value.size() && value[start] == '"') {
        size_t p = start + 1;
        for (; p < value.size() && value[p] != '"'; ++p) {
          // Browsers send a quote in a name as %22 or \"; a backslash otherwise stands for itself
          // (Windows paths).
          if (value[p] == '\\' && p + 1 < value.size() && value[p + 1] == '"') ++p;
          text.push_back(value[p]);
        }
        // Goes on after the closing quote, not at the ';' found earlier, which may lie inside the
        // quotes. Without a closing quote p is at the end and the walk stops.
        next = value.find(';', p);
        next = next == std::string_view::npos ? value.size() : next + 1;
      } else {
        std::string_view raw = value.substr(start, (semi == std::string_view::npos ? value.size() : semi) - start);
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
        text.assign(raw);
      }
      if (name.size() == wanted.size() && strncasecmp(name.data(), wanted.data(), name.size()) == 0) {
        *out = std::move(text);
        return true;
      }
    }
    at = next;
  }
  return false;
}

// The reader's state over one body.
class MultipartParser {
 public:
  MultipartParser(const LMultipartInput& input, std::vector<LUploadedFile>* files, LStringMap* params)
      : m_input(input), m_files(files), m_params(params), m_remaining(input.total) {
    // With boundary X the body opens with --X, and later delimiters are CR LF --X. The CR LF
    // belongs to the delimiter, so it never becomes part of a field's or file's content.
    m_delimiter = std::string("--") + input.boundary;
    m_marker = "\r\n" + m_delimiter;
  }
  ~MultipartParser() {
    if (m_fd >= 0) close(m_fd);
  }

  bool Run() {
    // FindFirstDelimiter and ReadPart both leave m_pos just behind a boundary, where
    // AfterDelimiter expects it. That hand-over keeps the loop going.
    if (!FindFirstDelimiter()) return false;
    for (;;) {
      bool last = false;
      if (!AfterDelimiter(&last)) return false;
      if (last) break;
      if (!ReadPart()) return false;
    }
    // The epilogue up to the body's end is read and dropped, so the connection stays in step.
    while (m_remaining > 0) {
      m_buffer.clear();
      m_pos = 0;
      if (!Fill()) return false;
    }
    return true;
  }

 private:
  size_t Available() const { return m_buffer.size() - m_pos; }

  // Appends the next piece of the body; false at its end or on a failed read.
  bool Fill() {
    if (m_remaining == 0) return false;
    // Consumed bytes are dropped once they make up half the buffer, so at most as many bytes are
    // moved as are dropped. This shifts offsets: with 100 bytes and m_pos 60, the byte at 70 moves
    // to 10. Callers must therefore take positions from m_pos again after a Fill.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
      m_buffer.erase(0, m_pos);
      m_pos = 0;
    }
    // Asking for no more than m_remaining keeps the reader from taking bytes of the next request
    // on the same connection.
    size_t want = static_cast<size_t>(std::min<uint64_t>(kReadPiece, m_remaining));
    size_t old = m_buffer.size();
    m_buffer.resize(old + want);
    size_t got = 0;
    // A read of 0 bytes before the end counts as broken off. The buffer shrinks back first, so the
    // zero bytes from the resize are never taken for content.
    if (!m_input.read(m_buffer.data() + old, want, &got) || got == 0 || got > want) {
      m_buffer.resize(old);
      return false;
    }
    m_buffer.resize(old + got);
    m_remaining -= got;
    if (m_input.progress) m_input.progress(m_input.total - m_remaining);
    return true;
  }

  bool Need(size_t n) {
    while (Available() < n)
      if (!Fill()) return false;
    return true;
  }

  // Text before the first delimiter is passed over. m_pos stays 0 until the delimiter is found, so
  // one split between two pieces is seen whole after the next Fill; the price is that the preamble
  // stays in memory, hence its limit.
  bool FindFirstDelimiter() {
    for (;;) {
      std::string_view view(m_buffer);
      if (view.substr(m_pos).starts_with(m_delimiter) && m_pos == 0) {
        m_pos += m_delimiter.size();
        return true;
      }
      size_t at = view.find(m_marker, m_pos);
      if (at != std::string_view::npos) {
        m_pos = at + m_marker.size();
        return true;
      }
      if (m_buffer.size() > kMaxPreamble) return false;
      if (!Fill()) return false;
    }
  }

  // After a delimiter: "--" ends the body; otherwise blanks and CR LF lead to the next part's head.
  bool AfterDelimiter(bool* last) {
    if (!Need(2)) return false;
    if (m_buffer.compare(m_pos, 2, "--") == 0) {
      m_pos += 2;
      *last = true;
      return true;
    }
    for (;;) {
      if (!Need(2)) return false;
      char c = m_buffer[m_pos];
      if (c == ' ' || c == '\t') {
        ++m_pos;
        continue;
      }
      // Only the first delimiter can fail here: the later ones have already passed IsDelimiterEnd.
      if (m_buffer.compare(m_pos, 2, "\r\n") != 0) return false;
      m_pos += 2;
      return true;
    }
  }

  // Whether the bytes from at end a delimiter: "--", or blanks and CR LF. -1 when more bytes are
  // needed to tell.
  int IsDelimiterEnd(size_t at) const {
    // Behind the marker, "--" or " \r\n" gives 1, "yz" gives 0, and a lone "\r" gives -1. More
    // than 64 blanks count as content, which bounds how long an answer can stay open.
    if (at + 2 > m_buffer.size()) return -1;
    if (m_buffer.compare(at, 2, "--") == 0) return 1;
    size_t start = at;
    while (at < m_buffer.size() && (m_buffer[at] == ' ' || m_buffer[at] == '\t')) ++at;
    if (at - start > 64) return 0;
    if (at + 2 > m_buffer.size()) return -1;
    return m_buffer.compare(at, 2, "\r\n") == 0 ? 1 : 0;
  }

  bool ReadPart() {
    // The head: lines up to an empty one.
    size_t end;
    for (;;) {
      if (m_buffer.compare(m_pos, 2, "\r\n") == 0 && Available() >= 2) {
        end = m_pos;
        break;
      }
      end = m_buffer.find("\r\n\r\n", m_pos);
      if (end != std::string::npos) {
        // Keeps the last header's CR LF in the head. For "A: b\r\n\r\nXY" the search gives 4, end
        // becomes 6, and m_pos 8, the X where the content starts.
        end += 2;
        break;
      }
      if (Available() > kMaxPartHead) return false;
      if (!Fill()) return false;
    }
    std::string head = m_buffer.substr(m_pos, end - m_pos);
    m_pos = end + 2;
    std::string fieldName, fileName;
    bool hasFileName = false;
    size_t line = 0;
    while (line < head.size()) {
      size_t stop = head.find("\r\n", line);
      if (stop == std::string::npos) stop = head.size();
      std::string_view text(head.data() + line, stop - line);
      size_t colon = text.find(':');
      if (colon != std::string_view::npos && colon == strlen("Content-Disposition") &&
          strncasecmp(text.data(), "Content-Disposition", colon) == 0) {
        std::string_view value = text.substr(colon + 1);
        DispositionParam(value, "name", &fieldName);
        hasFileName = DispositionParam(value, "filename", &fileName);
      }
      line = stop + 2;
    }

    LUploadedFile file;
    bool keep = false;
    if (hasFileName && !fileName.empty()) {
      file.fieldName = fieldName.c_str();
      LastComponent(fileName, &file.fileName);
      std::string extension = SafeExtension(file.fileName.c_str());
      std::string path = std::string(m_input.tempFolder) + "/upl_XXXXXX" + extension;
      // mkostemps fills in the X's in path itself, so tempPath is taken only afterwards. It needs
      // the extension's length to find the X's in front of it, and O_CLOEXEC keeps the descriptor
      // out of programs the process starts.
      m_fd = mkostemps(path.data(), static_cast<int>(extension.size()), O_CLOEXEC);
      if (m_fd < 0) {
        LLogErrorFormat("Weblet: The upload cannot be stored (%s).", strerror(errno));
        return false;
      }
      file.tempPath = path.c_str();
      keep = true;
    }
    // An empty file input (no file chosen) is read and dropped.
    bool isField = !hasFileName && !fieldName.empty();
    std::string value;
    auto emit = [&](const char* data, size_t length) {
      if (keep) {
        if (!LWriteText(m_fd, data, length)) return false;
        file.size += length;
      } else if (isField) {
        // Counts over every field of the body, so many small fields meet the same limit as one
        // large one.
        m_fieldBytes += length;
        if (m_fieldBytes > m_input.maxFieldBytes) return false;
        value.append(data, length);
      }
      return true;
    };
    auto fail = [&] {
      if (m_fd >= 0) close(m_fd);
      m_fd = -1;
      // file's destructor removes what was written.
      return false;
    };
    // m_pos marks the first byte not yet passed to emit, search where to look for the next marker.
    // They part only when a boundary inside the content is skipped.
    size_t search = m_pos;
    for (;;) {
      size_t at = m_buffer.find(m_marker, search);
      int delimiter = at == std::string::npos ? 0 : IsDelimiterEnd(at + m_marker.size());
      if (delimiter < 0) {
        // A marker that the bytes so far cannot tell from content: what comes before it is
        // content, and goes out now, so that the part is neither held nor searched again.
        if (!emit(m_buffer.data() + m_pos, at - m_pos)) return fail();
        m_pos = at;
        if (!Fill()) return fail();
        // Fill may have moved the unread bytes to the front, so at no longer holds.
        search = m_pos;
        continue;
      }
      if (delimiter > 0) {
        if (!emit(m_buffer.data() + m_pos, at - m_pos)) return fail();
        m_pos = at + m_marker.size();
        break;
      }
      if (at != std::string::npos) {
        // The boundary inside the content, followed by something else: content after all.
        search = at + 1;
        continue;
      }
      // Everything but a tail that could be the start of the marker goes out.
      size_t safe = Available() > m_marker.size() ? Available() - m_marker.size() : 0;
      // With a marker of 5 bytes and 12 unread ones, 7 go out and 5 wait for the next piece. So a
      // large file passes through with little of it held in memory.
      if (safe > 0) {
        if (!emit(m_buffer.data() + m_pos, safe)) return fail();
        m_pos += safe;
      }
      if (!Fill()) return fail();
      search = m_pos;
    }
    if (keep) {
      // fsync brings out write errors that the system held back, so a file is handed over only
      // when its bytes were stored.
      if (fsync(m_fd) != 0) return fail();
      close(m_fd);
      m_fd = -1;
      // The move empties tempPath of the local object, whose destructor then leaves the file
      // alone. Files of earlier parts stay in the list even when a later part fails.
      m_files->push_back(std::move(file));
    } else if (isField) {
      m_params->Set(fieldName.c_str(), value.c_str());
    }
    return true;
  }

  const LMultipartInput& m_input;
  std::vector<LUploadedFile>* m_files;
  LStringMap* m_params;
  uint64_t m_remaining;
  uint64_t m_fieldBytes = 0;
  std::string m_delimiter;
  std::string m_marker;
  std::string m_buffer;
  size_t m_pos = 0;
  int m_fd = -1;
};

}  // namespace

// ---- Uploaded files ----

LUploadedFile::LUploadedFile(LUploadedFile&& other) noexcept
    : fieldName(other.fieldName), fileName(other.fileName), tempPath(other.tempPath), size(other.size) {
  other.tempPath = "";
}

LUploadedFile& LUploadedFile::operator=(LUploadedFile&& other) noexcept {
  if (this == &other) return *this;
  // The file owned so far would be left without an owner, so it is removed first. The self-check
  // above keeps an object from deleting the file it is to keep.
  DeleteTempFile();
  fieldName = other.fieldName;
  fileName = other.fileName;
  tempPath = other.tempPath;
  size = other.size;
  other.tempPath = "";
  return *this;
}

void LUploadedFile::DeleteTempFile() {
  if (tempPath.IsEmpty()) return;
  unlink(tempPath.c_str());
  tempPath = "";
}

bool LGetUploadFolder(LShortString* out) {
  LShortString caches;
  if (!LGetCachesFolder(caches)) return false;
  std::string folder = std::string(caches.c_str()) + "/Uploads";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat does not follow a link, so a symbolic link under this name is refused, as is a folder of
  // another user. An existing folder with wider rights, such as 0755, is narrowed to 0700 next.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) return false;
  *out = folder.c_str();
  return true;
}

// ---- Multipart reading ----

bool LMultipartBoundary(const char* contentType, LShortString* out) {
  if (!contentType || strncasecmp(contentType, "multipart/form-data", 19) != 0) return false;
  std::string value;
  if (!DispositionParam(contentType, "boundary", &value) || value.empty() || value.size() > 70) return false;
  *out = value.c_str();
  return true;
}

bool LParseMultipartBody(const LMultipartInput& input, std::vector<LUploadedFile>* files, LStringMap* params) {
  // An empty boundary would make the delimiter a bare "--", which ordinary content can contain.
  if (!input.boundary || !*input.boundary || !input.read) return false;
  MultipartParser parser(input, files, params);
  return parser.Run();
}

bool LReadMultipartUpload(LWebRequest& request, std::vector<LUploadedFile>* files, uint64_t maximum, bool* tooLarge) {
  *tooLarge = false;
  LShortString boundary;
  if (!LMultipartBoundary(request.Header("Content-Type"), &boundary)) return false;
  const char* lengthText = request.Header("Content-Length");
  if (!lengthText || !*lengthText) return false;
  uint64_t total = strtoull(lengthText, nullptr, 10);
  if (maximum > 0 && total > maximum) {
    *tooLarge = true;
    return false;
  }
  LShortString folder;
  if (!LGetUploadFolder(&folder)) {
    LLogErrorFormat("Weblet: The folder for uploads cannot be made.");
    return false;
  }
  // Read from the request before the body is parsed, because the body's own fields go into the
  // same parameters afterwards.
  uint32_t id = static_cast<uint32_t>(strtoul(request.Param("uBrowserID", "0"), nullptr, 10));
  std::string key = LUploadSessionKey(request);
  LUploadProgress().Set(key.c_str(), id, 0, total);
  LMultipartInput input;
  input.boundary = boundary.c_str();
  input.total = total;
  input.tempFolder = folder.c_str();
  // Each Receive gets the full readTimeoutMs again: the limit is on a single wait, not on the
  // whole upload.
  input.read = [&request](char* buffer, size_t capacity, size_t* got) {
    return request.Stream()->Receive(request.Connection(), buffer, capacity, got,
                                     LWebUploadFormPage::readTimeoutMs) == 0;
  };
  input.progress = [&](uint64_t bytesRead) { LUploadProgress().Set(key.c_str(), id, bytesRead, total); };
  bool whole = LParseMultipartBody(input, files, &request.Params());
  if (whole) LUploadProgress().Set(key.c_str(), id, total, total);
  return whole;
}

// ---- Progress ----

LUploadProgressStore::LUploadProgressStore(LWebClock clock, int64_t expiryMs)
    : m_clock(std::move(clock)), m_expiryMs(expiryMs) {}

int64_t LUploadProgressStore::Now() const { return m_clock ? m_clock() : LMonotonicMs(); }

// Add and Set call this with m_mutex held. With an expiry of 60000 ms, sweeps are at least 6000 ms
// apart; an entry that outlives its time in between is caught by Get's own check.
void LUploadProgressStore::Expire(int64_t now) {
  // A sweep at most once per tenth of the expiry keeps the progress of a busy upload cheap.
  if (now - m_lastSweep < m_expiryMs / 10) return;
  m_lastSweep = now;
  for (auto it = m_entries.begin(); it != m_entries.end();)
    it = now - it->second.changedMs > m_expiryMs ? m_entries.erase(it) : std::next(it);
}

void LUploadProgressStore::Add(const char* sessionKey, uint32_t id, uint64_t bytes, uint64_t total) {
  std::lock_guard<std::mutex> hold(m_mutex);
  int64_t now = Now();
  Expire(now);
  // Session key "s" and id 7 give "s#7", so two upload forms of one session keep separate entries.
  // Here bytes are added to the count; Set replaces it.
  Entry& entry = m_entries[std::string(sessionKey) + "#" + std::to_string(id)];
  entry.bytesRead += bytes;
  entry.total = total;
  entry.changedMs = now;
}

void LUploadProgressStore::Set(const char* sessionKey, uint32_t id, uint64_t bytesRead, uint64_t total) {
  std::lock_guard<std::mutex> hold(m_mutex);
  int64_t now = Now();
  Expire(now);
  Entry& entry = m_entries[std::string(sessionKey) + "#" + std::to_string(id)];
  entry.bytesRead = bytesRead;
  entry.total = total;
  entry.changedMs = now;
}

bool LUploadProgressStore::Get(const char* sessionKey, uint32_t id, uint64_t* bytesRead, uint64_t* total) {
  std::lock_guard<std::mutex> hold(m_mutex);
  *bytesRead = *total = 0;
  int64_t now = Now();
  auto it = m_entries.find(std::string(sessionKey) + "#" + std::to_string(id));
  if (it == m_entries.end()) return false;
  // Reading does not renew changedMs, so a browser that goes on asking does not keep a stalled
  // upload's entry alive.
  if (now - it->second.changedMs > m_expiryMs) {
    m_entries.erase(it);
    return false;
  }
  *bytesRead = it->second.bytesRead;
  *total = it->second.total;
  return true;
}

size_t LUploadProgressStore::Count() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_entries.size();
}

LUploadProgressStore& LUploadProgress() {
  // Never deleted, so connection threads still running at process exit can go on using it.
  static LUploadProgressStore* store = new LUploadProgressStore();
  return *store;
}

std::string LUploadSessionKey(const LWebRequest& request) { return request.Session().FilePath(); }

namespace {

class UploadProgressPage : public LWebXmlPage {
 public:
  using LWebXmlPage::LWebXmlPage;
  // Answers on another request while the upload is still being read; the two meet in the progress
  // store through the same session and uBrowserID.
  void WriteBody() override {
    uint32_t id = static_cast<uint32_t>(strtoul(m_request.Param("uBrowserID", "0"), nullptr, 10));
    uint64_t bytesRead = 0, total = 0;
    // Without a session there is no entry: an unknown upload reads 0 of 0.
    if (m_request.Session().IsValid()) LUploadProgress().Get(LUploadSessionKey(m_request).c_str(), id, &bytesRead, &total);
    m_request.Printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Upload><bytesRead>%llu</bytesRead><totalBytes>%llu</totalBytes></Upload>\n",
                     static_cast<unsigned long long>(bytesRead), static_cast<unsigned long long>(total));
  }
};

}  // namespace

void HandleUploadProgress(LWebRequest& request) { UploadProgressPage(request).Serve(); }

void LRegisterUploadPages() { LRegisterWebPage("uploadProgress", HandleUploadProgress, kLPageNeedsSession); }

// ---- Upload form page ----

int LWebUploadFormPage::readTimeoutMs = 30000;

// A posted body is read right here, before Serve runs. The outcome is left in m_files, m_tooLarge
// and m_readFailed, and Serve picks its answer by the two flags.
LWebUploadFormPage::LWebUploadFormPage(LWebRequest& request, uint64_t maximumBodyLength)
    : LWebFormPage(request, 0), m_uploadId(++g_nextUploadId) {
  uploadForm = true;
  int64_t setting = LGetSettingInt64("WebServer", "MaxUploadBytes", static_cast<int64_t>(kLDefaultMaxUploadBytes));
  uint64_t configured = setting > 0 ? static_cast<uint64_t>(setting) : kLDefaultMaxUploadBytes;
  // A page can only lower the configured limit: with 100 configured, 5 gives 5, while 200 or 0
  // gives 100.
  m_maximum = maximumBodyLength > 0 && maximumBodyLength < configured ? maximumBodyLength : configured;
  AddScriptFormat("uBrowserID = %u;uMaxUploadBytes = %llu;", m_uploadId, static_cast<unsigned long long>(m_maximum));
  // Puts the id in the address of the post, so that it is known before the body is parsed. Uses
  // uBrowserID, which the script line before it sets.
  AddScriptText(
      "var uploadForm = document.getElementById('dialogform');var currentAction = uploadForm.getAttribute('action');"
      "uploadForm.setAttribute('action', currentAction + '?uBrowserID='+uBrowserID);");
  if (request.Method() != kLHttpPost) return;
  if (!request.Session().IsValid()) {
    // Nothing of a body is taken from a browser that has not logged on.
    request.SetKeepAlive(false);
    return;
  }
  if (LReadMultipartUpload(request, &m_files, m_maximum, &m_tooLarge)) return;
  LShortString boundary;
  // A false answer also covers a body that is not multipart; the boundary test tells the two
  // apart, and such a body is read below.
  if (m_tooLarge || LMultipartBoundary(request.Header("Content-Type"), &boundary)) {
    // A multipart body that was refused or broke off: whatever is left of it stays unread.
    m_readFailed = true;
    m_files.clear();
    request.SetKeepAlive(false);
    return;
  }
  const char* lengthText = request.Header("Content-Length");
  uint64_t length = lengthText ? strtoull(lengthText, nullptr, 10) : 0;
  if (length == 0) return;
  if (length > kMaxUrlEncodedBody) {
    m_tooLarge = true;
    request.SetKeepAlive(false);
    return;
  }
  std::string body(static_cast<size_t>(length), '\0');
  size_t got = 0;
  // The last argument grows with the body; the limit above keeps it at 3020000 or less, which fits
  // an int.
  if (request.Stream()->ReceiveExact(request.Connection(), body.data(), body.size(), &got,
                                     static_cast<int>(length + 20000)) != 0) {
    m_readFailed = true;
    request.SetKeepAlive(false);
    return;
  }
  // The body is read whole either way, so the connection stays in step; its fields count only
  // when its type says it holds them.
  (void)LParseFormBody(&request.Params(), request.Header("Content-Type"), body.c_str());
}

void LWebUploadFormPage::Serve() {
  // Tested first, because a multipart body over the limit sets both flags and is to be answered
  // with 413.
  if (m_tooLarge) {
    LLogFormat("Weblet: Upload too large: %s %s", m_request.ClientAddressText(), m_request.PageName());
    m_request.SendStatus("413 Content Too Large", "The file is too large to upload.", true);
    return;
  }
  if (m_readFailed) {
    m_request.SendStatus("400 Bad Request", "The upload did not arrive completely.", true);
    return;
  }
  LWebFormPage::Serve();
}

void LWebUploadFormPage::WriteFileField(int id, const char* label, const char* const* acceptedTypes) {
  LLongString types;
  for (int i = 0; acceptedTypes && acceptedTypes[i]; ++i) {
    if (i > 0) types.Append(",");
    types.Append(acceptedTypes[i]);
  }
  m_request.Printf(
      "<tr><td>%H</td><td><input name=%d id=%d type=file accept=\"%A\" style=\"font-family: Arial,sans-serif; "
      "font-size: 10pt;\" title=\"%A\"></td></tr>",
      label, id, id, types.c_str(), GetFieldTitle(id));
  m_request.Printf(
      "<tr><td colspan=2><div class='centerwrapper'><div style='width: %dpx; max-width: 100%%; margin: 0px auto;'>"
      "<progress id='progressTag%d' max=100 value=0 aria-label='Progress of the upload' style='width: %dpx; max-width: "
      "100%%;'></progress></div></div>",
      500, id, 500);
  // The script's bar stops at 100 and then ignores updates. Values are rounded, so 99.6 already
  // counts as 100.
  AddScriptText(
      "function JScriptProgressBar(szId, hideBar) {\n"
      "  this.bar = document.getElementById('progressTag' + szId);\n"
      "  if (this.bar) this.bar.max = 100;\n"
      "  this.percent = 0;\n"
      "  this.UpdateBar = function(percent) {\n"
      "    if (this.percent >= 100) return;\n"
      "    percent = Math.min(100, Math.round(percent));\n"
      "    this.percent = percent;\n"
      "    if (this.bar) this.bar.value = percent;\n"
      "  };\n"
      "  this.ShowBar = function(show) {\n"
      "    if (this.bar && this.bar.parentNode) this.bar.parentNode.style.display = show ? '' : 'none';\n"
      "  };\n"
      "  if (hideBar) this.ShowBar(false);\n"
      "}\n");
  // The array is made only once, so several file fields on a page each find their bar in it under
  // their own id.
  AddScriptFormat(
      "if (typeof ProgressBar == 'undefined') ProgressBar = new Array();\nProgressBar['%d'] = new JScriptProgressBar('%d', "
      "%s);\n",
      id, id, "true");
  m_request.Printf("</td></tr>");
}
