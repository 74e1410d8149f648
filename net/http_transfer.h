#pragma once
// Downloads to files, form posts and multipart file uploads over HTTP/1.0 for the system's own
// services. Each call blocks its caller, reports progress and learns of cancellation through the
// wait handler, and returns the transfer result (0 done, 1 cancelled, 2 failed). Any thread may
// call. A download holds an exclusive lock on its file while it writes (a second download to the
// same path fails after 200 ms) and never leaves a partial file: the file is deleted on any
// failure or cancellation after it was opened. The status is checked before the file is opened,
// so a failed request leaves an existing file untouched; replies 300-399 are not followed.

#include <cstddef>
#include <cstdint>

class LSocketStream;
class LWaitHandler;

// The fixed boundary of multipart uploads.
constexpr const char* kHttpUploadBoundary = "Tq7Rm3Yb4Al9Wp8Hg2Co1Bj5Nv6";

// Request and body transfer of a download on a connected plain socket (fd stays open).
[[nodiscard]] int LHttpDownloadOnConnection(LWaitHandler* wait, int fd, const char* url, const char* path);
// The same over a connected stream (plain or TLS).
[[nodiscard]] int LHttpsDownloadOnStream(LWaitHandler* wait, LSocketStream* stream, const char* url, const char* path);
// Only the reply half of a download, for a server that answers without a request of its own on a
// connection already in use: the reply's head and body to path, as the downloads above do.
// A body beyond maxBody bytes fails the download (kHttpBodyTooLarge) and leaves no file.
[[nodiscard]] int LHttpReceiveDownloadOnStream(LWaitHandler* wait, LSocketStream* stream, const char* path,
                                               uint64_t maxBody = UINT64_MAX);
// Connects to the URL's host (port 80 unless given; 60 s) and downloads.
[[nodiscard]] int LHttpDownloadToFile(LWaitHandler* wait, const char* url, const char* path);
// Connects with TLS (port 443 unless given; 60 s) and downloads.
[[nodiscard]] int LHttpsDownloadToFile(LWaitHandler* wait, const char* url, const char* path);

// Sends formText as an application/x-www-form-urlencoded POST and closes without reading a reply.
[[nodiscard]] int LHttpPostForm(LWaitHandler* wait, const char* url, const char* formText, int timeoutMs);

// Uploads one file as a multipart form field "file" with the given file name and content type.
// status receives the reply's status code, which the upload itself does not judge: 0 means the
// server answered with a status line. Quotes and control bytes of fileName and contentType are
// sent as '_', so neither can add lines to the request.
[[nodiscard]] int LHttpUploadFile(LWaitHandler* wait, const char* url, const char* path, const char* fileName,
                                  const char* contentType, int* status, int timeoutMs);
