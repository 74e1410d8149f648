// Downloads (request, status check, file open and lock, body to the file), form posts and
// multipart uploads.
#include "net/http_transfer.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/files/file_lock.h"
#include "foundation/os/file_write.h"
#include "foundation/text/string.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/http_parse.h"
#include "net/http_reply.h"
#include "net/socket_stream.h"

namespace {

// Body bytes written to the open download file.
class FileSink : public LHttpBodySink {
 public:
  explicit FileSink(int fd) : m_fd(fd) {}
  bool Write(const char* bytes, size_t n) override { return LWriteAll(m_fd, bytes, n); }

 private:
  int m_fd;
};

struct DownloadProgress {
  LWaitHandler* wait;
  int64_t length;
};

void ReportDownloadProgress(void* context, uint64_t received) {
  DownloadProgress* p = static_cast<DownloadProgress*>(context);
  if (p->length > 0) p->wait->SetProgress(static_cast<double>(received) / static_cast<double>(p->length));
}

// Replaces quotes and control bytes so that a text stays inside one quoted header value.
void AppendHeaderSafe(LLongString* out, const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p)
    out->AppendChar(*p < 32 || *p == 127 || *p == '"' || *p == '\\' ? '_' : static_cast<char>(*p));
}

}  // namespace

int LHttpsDownloadOnStream(LWaitHandler* wait, LSocketStream* stream, const char* url, const char* path) {
  if (!stream->IsConnected()) return 2;
  LShortString host;
  char urlPath[8194];
  LSplitUrl(url, &host, urlPath, sizeof urlPath);
  if (!LIsSafeHttpText(host.c_str()) || !LIsSafeHttpText(urlPath)) return 2;
  LLongString head;
  LBuildHttpRequestHead({.target = urlPath, .host = host.View()}, head);
  int rc = stream->SendAll(wait, head.c_str(), head.Length(), 33194);
  if (rc != 0) return rc;
  return LHttpReceiveDownloadOnStream(wait, stream, path);
}

int LHttpReceiveDownloadOnStream(LWaitHandler* wait, LSocketStream* stream, const char* path, uint64_t maxBody) {
  if (!stream->IsConnected()) return 2;
  LHttpReplyHead reply;
  LHttpReplyTimeouts timeouts{180000, 60000, 60000};
  int rc = LHttpReadReplyHead(wait, stream, timeouts, &reply);
  if (rc != 0) return rc;
  if (reply.status < 200 || reply.status > 299) {
    stream->SetLastError(LNetError::kHttpStatus);
    return 2;
  }

  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    stream->SetLastError(LNetError::kFileError);
    return 2;
  }
  if (LLockFile(fd, LOCK_EX | LOCK_NB, 200) != 0 || ftruncate(fd, 0) != 0) {
    // Another download holds the file: it is left to that one.
    close(fd);
    stream->SetLastError(LNetError::kFileError);
    return 2;
  }
  FileSink sink(fd);
  DownloadProgress progress{wait, reply.info.contentLength};
  rc = LHttpReadReplyBody(wait, stream, reply, timeouts, std::min<uint64_t>(maxBody, kHttpMaxFileBody), &sink,
                          ReportDownloadProgress, &progress);
  if (rc == 0 && fsync(fd) != 0) {
    stream->SetLastError(LNetError::kFileError);
    rc = 2;
  }
  if (rc != 0) unlink(path);  // still locked by us: nobody else writes it meanwhile
  if (close(fd) != 0 && rc == 0) {
    unlink(path);
    stream->SetLastError(LNetError::kFileError);
    rc = 2;
  }
  return rc;
}

int LHttpDownloadOnConnection(LWaitHandler* wait, int fd, const char* url, const char* path) {
  if (fd < 0) return 2;
  LSocketStream stream;
  int borrowed = fd;
  stream.Attach(&borrowed);
  int rc = LHttpsDownloadOnStream(wait, &stream, url, path);
  stream.Detach();  // the caller owns the descriptor
  return rc;
}

int LHttpDownloadToFile(LWaitHandler* wait, const char* url, const char* path) {
  LShortString host;
  char urlPath[1024];
  LSplitUrl(url, &host, urlPath, sizeof urlPath);
  int fd = -1;
  int rc = LConnectToHostText(wait, &fd, host.c_str(), 60000);
  if (rc != 0) return rc;
  rc = LHttpDownloadOnConnection(wait, fd, url, path);
  close(fd);
  return rc;
}

int LHttpsDownloadToFile(LWaitHandler* wait, const char* url, const char* path) {
  LShortString host;
  char urlPath[1024];
  LSplitUrl(url, &host, urlPath, sizeof urlPath);
  LSocketStream stream;
  int rc = LHttpsConnect(wait, &stream, host.c_str(), 60000);
  if (rc != 0) return rc;
  return LHttpsDownloadOnStream(wait, &stream, url, path);
}

int LHttpPostForm(LWaitHandler* wait, const char* url, const char* formText, int timeoutMs) {
  LShortString host;
  char path[260];
  LSplitUrl(url, &host, path, sizeof path);
  if (!LIsSafeHttpText(host.c_str()) || !LIsSafeHttpText(path)) return 2;
  int fd = -1;
  int rc = LConnectToHostText(wait, &fd, host.c_str(), timeoutMs);
  if (rc != 0) return rc;
  size_t length = formText ? strlen(formText) : 0;
  LLongString head;
  LBuildHttpRequestHead({.method = "POST",
                         .target = path,
                         .host = host.View(),
                         .contentType = "application/x-www-form-urlencoded",
                         .contentLength = static_cast<int64_t>(length)},
                        head);
  rc = LSendAll(wait, fd, head.c_str(), head.Length(), timeoutMs);
  if (rc == 0) rc = LSendAll(wait, fd, formText ? formText : "", length, timeoutMs);
  close(fd);
  return rc;
}

int LHttpUploadFile(LWaitHandler* wait, const char* url, const char* path, const char* fileName,
                    const char* contentType, int* status, int timeoutMs) {
  if (status) *status = 0;
  if (wait->Idle()) return 1;
  int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return 2;
  if (flock(file, LOCK_SH | LOCK_NB) != 0) {
    close(file);
    return 2;
  }
  int fd = -1;
  int rc = 2;
  do {
    LShortString host;
    char urlPath[8194];
    LSplitUrl(url, &host, urlPath, sizeof urlPath);
    if (!LIsSafeHttpText(host.c_str()) || !LIsSafeHttpText(urlPath)) break;
    if (wait->Idle()) {
      rc = 1;
      break;
    }
    rc = LConnectToHostText(wait, &fd, host.c_str(), timeoutMs);
    if (rc != 0) break;

    LLongString part;
    part.Append("--");
    part.Append(kHttpUploadBoundary);
    part.Append("\r\nContent-Disposition: form-data; name=\"file\"; filename=\"");
    AppendHeaderSafe(&part, fileName);
    part.Append("\"\r\nContent-Type: ");
    AppendHeaderSafe(&part, contentType);
    part.Append("\r\n\r\n");
    LLongString closing;
    closing.Append("\r\n--");
    closing.Append(kHttpUploadBoundary);
    closing.Append("--\r\n");

    struct stat st;
    uint64_t fileSize = fstat(file, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    uint64_t contentLength = fileSize + part.Length() + closing.Length();
    rc = 2;
    if (contentLength > 4294967294ull) break;

    LLongString type("multipart/form-data; boundary=");
    type.Append(kHttpUploadBoundary);
    LLongString head;
    LBuildHttpRequestHead({.method = "POST",
                           .target = urlPath,
                           .host = host.View(),
                           .contentType = type.c_str(),
                           .contentLength = static_cast<int64_t>(contentLength)},
                          head);

    auto send = [&](const char* data, size_t n) {
      if (wait->Idle()) return 1;
      return LSendAll(wait, fd, data, n, timeoutMs);
    };
    rc = send(head.c_str(), head.Length());
    if (rc == 0) rc = send(part.c_str(), part.Length());
    char piece[4096];
    double progress = 0;
    for (uint64_t left = fileSize; rc == 0 && left > 0;) {
      size_t want = left < sizeof piece ? static_cast<size_t>(left) : sizeof piece;
      size_t got = 0;
      while (got < want) {
        ssize_t r = read(file, piece + got, want - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
      }
      if (got < want) {
        rc = 2;  // the file became shorter while it was sent
        break;
      }
      rc = send(piece, want);
      left -= want;
      progress += static_cast<double>(want) / static_cast<double>(fileSize);
      wait->SetProgress(progress);
    }
    if (rc == 0) rc = send(closing.c_str(), closing.Length());
    if (rc != 0) break;

    LLongString line;
    rc = LReadLineLong(wait, fd, &line, 30000, kHttpMaxHeaderLine);
    if (rc != 0) break;
    int code = 0;
    if (!LParseHttpStatusLine(line.View(), &code)) {
      rc = 2;
      break;
    }
    if (status) *status = code;
    rc = 0;
  } while (false);
  if (fd >= 0) close(fd);
  close(file);
  return rc;
}
