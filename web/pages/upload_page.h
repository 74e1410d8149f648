#pragma once
// File uploads: the multipart/form-data reader, the progress store that the browser polls through
// "uploadProgress", and LWebUploadFormPage, the base of form pages that receive files.
//
// Uploaded files go to private temporary files (mkstemps in the 0700 folder "Uploads" of the
// caches folder), written in pieces as they arrive; only plain form fields are kept in memory. A
// body that breaks off, stalls past the read time-out or ends before its closing delimiter leaves
// no file of the part it was in. A body longer than the upload maximum (the setting
// WebServer/MaxUploadBytes, 64 MB when unset, or a smaller maximum the page passes) is not read at
// all. Bodies are read only for a logged-on session.
//
// Progress entries are keyed by the session and the page's upload id, so one session never sees
// another's uploads, and expire a while after their last change.
//
// Thread safety: a page and its reader belong to the connection thread of the request; the
// progress store is guarded by its own mutex and may be used from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/text/string.h"
#include "web/pages/form_page.h"
#include "web/server/rate_limit.h"

class LStringMap;

inline constexpr uint64_t kLDefaultMaxUploadBytes = 64ull * 1024 * 1024;

// One file part of an upload. Owns its temporary file: the file is deleted with the object.
struct LUploadedFile {
  LUploadedFile() = default;
  ~LUploadedFile() { DeleteTempFile(); }
  LUploadedFile(LUploadedFile&& other) noexcept;
  LUploadedFile& operator=(LUploadedFile&& other) noexcept;
  LUploadedFile(const LUploadedFile&) = delete;
  LUploadedFile& operator=(const LUploadedFile&) = delete;

  void DeleteTempFile();

  LShortString fieldName;  // the decimal control ID of the file input
  LShortString fileName;   // the browser's file name, cut to its last path component
  LShortString tempPath;
  uint64_t size = 0;
};

// Reads up to capacity bytes of the body into buffer; false when the peer closed, the read timed
// out or failed.
using LMultipartRead = std::function<bool(char* buffer, size_t capacity, size_t* got)>;

struct LMultipartInput {
  const char* boundary = "";
  uint64_t total = 0;               // the body's Content-Length
  const char* tempFolder = "";      // where file parts go
  uint64_t maxFieldBytes = 3000000;  // plain fields in all
  LMultipartRead read;
  std::function<void(uint64_t bytesRead)> progress;  // may be empty
};

// Reads exactly input.total bytes of a multipart/form-data body: file parts become entries of
// files (in the order they came), plain fields are set in params (a later value replaces an
// earlier one). True when the closing delimiter came within the body. On false the part being read
// has no file; parts completed before it stay in files.
bool LParseMultipartBody(const LMultipartInput& input, std::vector<LUploadedFile>* files, LStringMap* params);

// The boundary of a Content-Type header value ("multipart/form-data; boundary=..."), quotes
// removed; false when there is none or it is longer than 70 bytes.
bool LMultipartBoundary(const char* contentType, LShortString* out);

// The folder for upload temporary files, created 0700 when missing; false when it cannot be had.
bool LGetUploadFolder(LShortString* out);

// Upload progress of the process: bytes read and total per session and upload id.
class LUploadProgressStore {
 public:
  explicit LUploadProgressStore(LWebClock clock = nullptr, int64_t expiryMs = 15 * 60 * 1000);
  // Adds bytes to the entry (a missing entry counts 0) and sets its total.
  void Add(const char* sessionKey, uint32_t id, uint64_t bytes, uint64_t total);
  void Set(const char* sessionKey, uint32_t id, uint64_t bytesRead, uint64_t total);
  // False, both 0, for an unknown or expired entry.
  bool Get(const char* sessionKey, uint32_t id, uint64_t* bytesRead, uint64_t* total);
  size_t Count();

 private:
  struct Entry {
    uint64_t bytesRead = 0;
    uint64_t total = 0;
    int64_t changedMs = 0;
  };
  int64_t Now() const;
  // Drops the entries unchanged for longer than the expiry; under the mutex.
  void Expire(int64_t now);

  std::mutex m_mutex;
  LWebClock m_clock;
  int64_t m_expiryMs;
  int64_t m_lastSweep = 0;
  std::map<std::string, Entry> m_entries;
};

// The process-wide store that the pages and "uploadProgress" share.
LUploadProgressStore& LUploadProgress();
// The key of a request's session in the store (its session file, which is named by a digest).
std::string LUploadSessionKey(const LWebRequest& request);

// Reads a multipart body from the request's connection (see LParseMultipartBody). *tooLarge is set,
// and nothing read, when the Content-Length exceeds maximum. False for a body that is not
// multipart, too large, or could not be read whole.
bool LReadMultipartUpload(LWebRequest& request, std::vector<LUploadedFile>* files, uint64_t maximum, bool* tooLarge);

// "uploadProgress": the XML reply <Upload><bytesRead/><totalBytes/></Upload> for the parameter
// uBrowserID of the asking session.
void HandleUploadProgress(LWebRequest& request);
// Registers "uploadProgress" (needs a session) on the process-wide registry.
void LRegisterUploadPages();

class LWebUploadFormPage : public LWebFormPage {
 public:
  // Read time-out of each piece of an upload body.
  static int readTimeoutMs;

  // Takes the next upload id and, for a POST of a logged-on session, reads the body: multipart up
  // to the upload maximum, otherwise up to 3,000,000 bytes, whose fields are taken only from a
  // form-urlencoded body (LParseFormBody).
  LWebUploadFormPage(LWebRequest& request, uint64_t maximumBodyLength);

  // A too-large upload is answered "413 Content Too Large" and the connection closed; otherwise
  // the form driver's Serve.
  void Serve() override;
  void WriteFileField(int id, const char* label, const char* const* acceptedTypes);
  const std::vector<LUploadedFile>& UploadedFiles() const { return m_files; }
  bool TooLarge() const { return m_tooLarge; }
  uint32_t UploadId() const { return m_uploadId; }
  uint64_t MaximumBodyLength() const { return m_maximum; }

 protected:
  std::vector<LUploadedFile> m_files;
  uint64_t m_maximum = 0;
  uint32_t m_uploadId = 0;
  bool m_tooLarge = false;
  bool m_readFailed = false;
};
