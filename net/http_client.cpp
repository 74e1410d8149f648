// The HTTP client functions: connection set-up, then LHttpRequest, LHttpGetText, LHttpsPost,
// LHttpsConnect, LHttpGet/LHttpsGet and LHttpExchange.
#include "net/http_client.h"

#include <charconv>

#include "foundation/text/byte_buffer.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_parse.h"
#include "net/http_reply.h"
#include "net/socket_stream.h"

// Runs HTTP exchanges over LSocketStream: the URL is split, the texts are checked for control
// bytes, the stream connects (with TLS where asked), and LBuildHttpRequestHead writes the head
// that is then sent. Replies go through LHttpReadReplyHead and LHttpReadReplyBody, except in the
// raw GETs, which copy the bytes as they come. Failures travel up unchanged as 1 or 2, and each
// step runs only after the one before it returned 0. LHttpExchange alone works on a stream its
// caller has already connected.
bool LIsSafeHttpText(const char* text) {
  // Null counts as empty text. The bytes are read as unsigned, so those from 128 up (UTF-8 text)
  // pass; as signed chars they would be negative and fail the test against 32.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p)
    if (*p < 32 || *p == 127) return false;
  return true;
}

namespace {

// The largest 64-bit number has 20 digits, so 24 bytes always hold it and to_chars cannot run out
// of room.
void AppendNumber(LLongString* text, uint64_t n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  text->Append(std::string_view(digits, static_cast<size_t>(end - digits)));
}

// Connects stream for a parsed URL: resolve, connect, TLS for https. 0, 1 or 2.
int ConnectUrl(LWaitHandler* wait, LSocketStream* stream, const LHttpUrl& url, int connectTimeoutMs) {
  // Checked here for LHttpRequest and LHttpGetText, before resolving: a line break in the host or
  // path would otherwise start a header line of its own in the request.
  if (!LIsSafeHttpText(url.host.c_str()) || !LIsSafeHttpText(url.path.c_str())) return 2;
  stream->SetPeerName(url.host.c_str());
  LResolvedHost resolved;
  LResolveHost(&resolved, url.host.c_str());
  resolved.port = url.port;
  int rc = stream->ConnectToHost(wait, url.host.c_str(), resolved, connectTimeoutMs);
  if (rc != 0) {
    stream->Close();
    return rc;
  }
  // StartTls only answers true or false; the stream's last error tells a cancelled handshake (1)
  // from a failed one (2).
  if (url.tls && !stream->StartTls(wait, -1)) return stream->LastError() == LNetError::kCancelled ? 1 : 2;
  wait->SetProgress(0.05);
  return 0;
}

struct GetTextProgress {
  LWaitHandler* wait;
  int64_t length;
  double step;
  double value;
};

// Called while the body arrives. With an announced length the bar runs from 0.15 to 0.95: 500 of
// 1000 bytes give 0.15 + 0.8 x 0.5 = 0.55. Without one, each call adds a small fixed step.
void ReportGetTextProgress(void* context, uint64_t received) {
  GetTextProgress* p = static_cast<GetTextProgress*>(context);
  if (p->length > 0) p->value = 0.15 + 0.8 * static_cast<double>(received) / static_cast<double>(p->length);
  else p->value += 0.00006250274577144521;
  // The cap holds the bar at 0.95 when more bytes come than announced, or when the fixed steps add
  // up past it.
  p->wait->SetProgress(p->value < 0.95 ? p->value : 0.95);
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

// The texts are dereferenced without a null test, so callers turn null into "" first. A path "/a"
// with query "x=1" gives "GET /a?x=1 HTTP/1.0".
void LBuildHttpRequestHead(const LHttpRequestHead& request, LLongString& out) {
  out.Clear();
  out.Append(request.method);
  out.Append(" ");
  out.Append(*request.target ? request.target : "/");
  if (*request.query) {
    out.Append("?");
    out.Append(request.query);
  }
  out.Append(request.http11 ? " HTTP/1.1\r\nHost: " : " HTTP/1.0\r\nHost: ");
  out.Append(request.host);
  out.Append("\r\n");
  // The test for empty text matters: a lone "\r\n" written here would end the head early and push
  // the remaining header lines into the body.
  if (*request.extraHeaders) {
    out.Append(request.extraHeaders);
    out.Append("\r\n");
  }
  if (*request.contentType) {
    out.Append("Content-Type: ");
    out.Append(request.contentType);
    out.Append("\r\n");
  }
  // Zero still writes "Content-Length: 0"; only a negative length leaves the line out.
  if (request.contentLength >= 0) {
    out.Append("Content-Length: ");
    AppendNumber(&out, static_cast<uint64_t>(request.contentLength));
    out.Append("\r\n");
  }
  out.Append("\r\n");
}

int LHttpRequest(LWaitHandler* wait, const char* method, const char* url, const LLongString& extraHeaders,
                 const LLongString& body, LLongString* response, const char* contentType, int timeoutMs) {
  response->Clear();
  wait->StopIndeterminate();
  wait->SetProgress(0);
  LHttpUrl parsed;
  LParseHttpUrl(url, &parsed);
  // extraHeaders is not checked, because its lines are joined by "\r\n", which the check refuses.
  // Host and path are checked in ConnectUrl.
  if (!LIsSafeHttpText(method) || !LIsSafeHttpText(contentType)) return 2;
  LSocketStream stream;
  int rc = ConnectUrl(wait, &stream, parsed, 40000);
  if (rc != 0) return rc;

  // A string_view must not be built from a null pointer.
  std::string_view m(method ? method : "");
  LLongString head;
  LBuildHttpRequestHead({.method = method,
                         .target = parsed.path.c_str(),
                         .host = parsed.host.View(),
                         .http11 = true,
                         .extraHeaders = extraHeaders.c_str(),
                         .contentType = (m == "POST" || m == "PUT") && contentType ? contentType : "",
                         .contentLength = static_cast<int64_t>(body.Length())},
                        head);
  rc = stream.SendAll(wait, head.c_str(), head.Length(), 40000);
  if (rc != 0) return rc;

  wait->SetProgress(0.1);
  const uint64_t piece = 32768;
  double progress = 0.1;
  // Dividing by one more than the body's length in pieces keeps the bar below 0.95. A body of
  // 98304 bytes is 3 pieces: each adds 0.85 / 4 = 0.2125, ending at 0.7375.
  const double step = 0.85 / (static_cast<double>(body.Length()) / piece + 1);
  for (uint64_t sent = 0; sent < body.Length(); sent += piece) {
    uint64_t n = body.Length() - sent < piece ? body.Length() - sent : piece;
    rc = stream.SendAll(wait, body.c_str() + sent, n, 120000);
    if (rc != 0) return rc;
    progress += step;
    wait->SetProgress(progress);
  }

  LHttpReplyHead reply;
  LHttpReplyTimeouts timeouts;
  timeouts.statusMs = timeoutMs;
  timeouts.lineMs = 40000;
  timeouts.bodyMs = 60000;
  // Set only after the body is sent, so a slow upload does not use up the time for the reply. It
  // limits the reply as a whole, while the time-outs above limit its single parts.
  stream.SetDeadline(LNetDeadline(timeoutMs));
  rc = LHttpReadReplyHead(wait, &stream, timeouts, &reply);
  if (rc != 0) return rc;
  LHttpTextSink sink(response);
  rc = LHttpReadReplyBody(wait, &stream, reply, timeouts, kHttpMaxTextBody, &sink);
  if (rc != 0) {
    // A body cut short is dropped, so the caller cannot take it for a whole one. A complete body
    // with an error status is kept, though the result is then 2.
    response->Clear();
    return rc;
  }
  return IsSuccess(reply.status) ? 0 : 2;
}

int LHttpGetText(LWaitHandler* wait, const char* url, const LLongString& query, const LLongString& extraHeaders,
                 LLongString* response, int* status) {
  response->Clear();
  if (status) *status = 0;
  wait->SetProgress(0);
  LHttpUrl parsed;
  LParseHttpUrl(url, &parsed);
  // Lets the user cancel before anything is resolved or connected.
  if (wait->Idle()) return 1;
  if (!LIsSafeHttpText(query.c_str())) return 2;
  LSocketStream stream;
  int rc = ConnectUrl(wait, &stream, parsed, 20000);
  if (rc != 0) return rc;

  LLongString head;
  LBuildHttpRequestHead({.target = parsed.path.c_str(),
                         .query = query.c_str(),
                         .host = parsed.host.View(),
                         .extraHeaders = extraHeaders.c_str()},
                        head);
  // The time allowed grows by one millisecond for each byte of the head: 3000 bytes get 23000 ms.
  rc = stream.SendAll(wait, head.c_str(), head.Length(), 20000 + static_cast<int>(head.Length()));
  if (rc != 0) return rc;

  LHttpReplyHead reply;
  LHttpReplyTimeouts timeouts;
  timeouts.statusMs = 20000;
  timeouts.lineMs = 20000;
  timeouts.bodyMs = 40000;
  rc = LHttpReadReplyHead(wait, &stream, timeouts, &reply);
  if (rc != 0) return rc;
  // Stored before the body is read, so the caller learns the code even if the body then fails.
  if (status) *status = reply.status;
  wait->SetProgress(0.15);
  GetTextProgress progress{wait, reply.info.contentLength, 0, 0.15};
  LHttpTextSink sink(response);
  rc = LHttpReadReplyBody(wait, &stream, reply, timeouts, kHttpMaxTextBody, &sink, ReportGetTextProgress, &progress);
  // The status is judged before the body's own result. Response is cleared in neither case, so a
  // server's error text reaches the caller.
  if (!IsSuccess(reply.status)) return 2;
  return rc;
}

int LHttpsConnect(LWaitHandler* wait, LSocketStream* stream, const char* hostText, int timeoutMs) {
  // The peer name is the host without its port, and must be set before StartTls. A stream that is
  // already connected keeps the name it has.
  if (!stream->IsConnected()) {
    LShortString host;
    LSplitHostPort(hostText, &host, 443);
    stream->SetPeerName(host.c_str());
  }
  LResolvedHost resolved;
  LResolveHostPort(&resolved, hostText, 443);
  int rc = stream->ConnectToHost(wait, hostText, resolved, timeoutMs);
  if (rc != 0) return rc;
  if (!stream->StartTls(wait, timeoutMs)) return stream->LastError() == LNetError::kCancelled ? 1 : 2;
  return 0;
}

int LHttpsPost(LWaitHandler* wait, const char* url, const LLongString& body, LLongString* response, int timeoutMs,
               const char* contentType, const char* extraHeaderLine) {
  response->Clear();
  LShortString host;
  char path[260];
  // The host keeps any ":port"; LHttpsConnect takes it apart, and the Host line repeats it.
  LSplitUrl(url, &host, path, sizeof path);
  // The extra header must be a single line here: a "\r\n" inside it fails the check.
  if (!LIsSafeHttpText(host.c_str()) || !LIsSafeHttpText(path) || !LIsSafeHttpText(contentType) ||
      !LIsSafeHttpText(extraHeaderLine))
    return 2;
  LSocketStream stream;
  int rc = LHttpsConnect(wait, &stream, host.c_str(), timeoutMs);
  if (rc != 0) return rc;

  LLongString head;
  LBuildHttpRequestHead({.method = "POST",
                         .target = path,
                         .host = host.View(),
                         .extraHeaders = extraHeaderLine ? extraHeaderLine : "",
                         .contentType = contentType ? contentType : "",
                         .contentLength = static_cast<int64_t>(body.Length())},
                        head);
  rc = stream.SendAll(wait, head.c_str(), head.Length(), timeoutMs);
  if (rc == 0) rc = stream.SendAll(wait, body.c_str(), body.Length(), timeoutMs);
  if (rc != 0) return rc;

  LHttpReplyHead reply;
  LHttpReplyTimeouts timeouts{timeoutMs, timeoutMs, timeoutMs};
  stream.SetDeadline(LNetDeadline(timeoutMs));
  rc = LHttpReadReplyHead(wait, &stream, timeouts, &reply);
  if (rc != 0) return rc;
  LHttpTextSink sink(response);
  rc = LHttpReadReplyBody(wait, &stream, reply, timeouts, 200000000, &sink);
  if (rc != 0) return rc;
  if (!IsSuccess(reply.status)) {
    stream.SetLastError(LNetError::kHttpStatus);
    return 2;
  }
  return 0;
}

namespace {

// Sends a raw GET on a connected stream and fills buffer with the raw reply.
int RawGet(LWaitHandler* wait, LSocketStream* stream, const LShortString& host, const char* path, char* buffer,
           size_t size, int timeoutMs) {
  LLongString head;
  LBuildHttpRequestHead({.target = path, .host = host.View()}, head);
  // A negative time-out is passed on as -1; otherwise sending gets 15025 ms more than the reply,
  // so 5000 becomes 20025.
  int rc = stream->SendAll(wait, head.c_str(), head.Length(), timeoutMs < 0 ? -1 : timeoutMs + 15025);
  if (rc != 0) return rc;
  size_t count = 0;
  stream->SetDeadline(LNetDeadline(timeoutMs));
  // One byte stays free for the terminator, which is written after a failure too, so the buffer is
  // text in each case.
  rc = stream->ReceiveExact(wait, buffer, size - 1, &count, timeoutMs);
  buffer[count] = 0;
  // The server closing the connection is the normal end of an HTTP/1.0 reply. ReceiveExact reports
  // it as a failure because the buffer was not filled, so it is turned into success here.
  if (rc == 2 && stream->LastError() == LNetError::kClosed) return 0;
  return rc;
}

int HttpGetRaw(LWaitHandler* wait, const char* url, char* buffer, size_t size, int timeoutMs, bool tls) {
  if (!buffer || size == 0) return 2;
  // Emptied before the first step that can fail, so a failed connection leaves an empty text
  // rather than old bytes.
  buffer[0] = 0;
  LShortString host;
  char path[1024];
  LSplitUrl(url, &host, path, sizeof path);
  if (!LIsSafeHttpText(host.c_str()) || !LIsSafeHttpText(path)) return 2;
  LSocketStream stream;
  int rc;
  if (tls) {
    // Connecting with TLS gets at most 22000 ms even when the caller allows more for the reply.
    rc = LHttpsConnect(wait, &stream, host.c_str(), timeoutMs < 22000 ? timeoutMs : 22000);
  } else {
    LResolvedHost resolved;
    LResolveHostPort(&resolved, host.c_str(), 80);
    rc = stream.ConnectToHost(wait, host.c_str(), resolved, timeoutMs);
  }
  if (rc != 0) return rc;
  return RawGet(wait, &stream, host, path, buffer, size, timeoutMs);
}

}  // namespace

int LHttpGet(LWaitHandler* wait, const char* url, char* buffer, size_t size, int timeoutMs) {
  return HttpGetRaw(wait, url, buffer, size, timeoutMs, false);
}

int LHttpsGet(LWaitHandler* wait, const char* url, char* buffer, size_t size, int timeoutMs) {
  return HttpGetRaw(wait, url, buffer, size, timeoutMs, true);
}

int LHttpExchange(LWaitHandler* wait, LSocketStream* stream, const char* method, const char* host, const char* path,
                  const char* extraHeaders, const void* body, size_t bodyLength, int* status, LByteBuffer* reply,
                  int sendTimeoutMs, int receiveTimeoutMs) {
  if (status) *status = 0;
  reply->SetLength(0);
  if (!stream->IsConnected()) return 2;
  if (!LIsSafeHttpText(method) || !LIsSafeHttpText(host) || !LIsSafeHttpText(path)) return 2;
  LLongString head;
  LBuildHttpRequestHead({.method = method,
                         .target = path ? path : "",
                         .host = host,
                         .extraHeaders = extraHeaders ? extraHeaders : "",
                         .contentLength = static_cast<int64_t>(bodyLength)},
                        head);
  int rc = stream->SendAll(wait, head.c_str(), head.Length(), sendTimeoutMs);
  // With a length of 0 the body pointer is not used and may be null.
  if (rc == 0 && bodyLength > 0) rc = stream->SendAll(wait, body, bodyLength, sendTimeoutMs);
  if (rc != 0) return rc;
  LHttpReplyHead replyHead;
  LHttpReplyTimeouts timeouts{receiveTimeoutMs, receiveTimeoutMs, receiveTimeoutMs};
  // The stream is the caller's: its own deadline is put back afterwards.
  const int64_t callerDeadline = stream->GetDeadline();
  // The receive time-out can shorten the caller's deadline but not extend it.
  stream->SetDeadline(LNetEarlierDeadline(callerDeadline, LNetDeadline(receiveTimeoutMs)));
  rc = LHttpReadReplyHead(wait, stream, timeouts, &replyHead);
  if (rc == 0) {
    if (status) *status = replyHead.status;
    // The buffer grows with the bytes that come, never by what the head announces.
    LHttpByteSink sink(reply);
    rc = LHttpReadReplyBody(wait, stream, replyHead, timeouts, kHttpMaxTextBody, &sink);
  }
  // Reached whether the head or the body failed or not. A return added between setting the
  // deadline and this line would leave the caller's stream with the wrong one.
  stream->SetDeadline(callerDeadline);
  return rc;
}
