#pragma once
// The HTTP client: each function is one complete exchange (resolve, connect, optional TLS,
// request, reply) that blocks its caller, reports progress and learns of cancellation through the
// caller's wait handler, and returns the transfer result: 0 done, 1 cancelled, 2 failed. Any thread
// may call; each call uses its own stream and buffers. Replies are read by http_reply.h: bounded,
// byte-exact, with a status outside 200-299 counted as a failure wherever a status is checked
// (the body then stays in the response for the caller).
// URLs and the texts that go into a request line must not hold control bytes; such a request
// fails with 2 before anything is sent.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"

class LByteBuffer;
class LSocketStream;
class LWaitHandler;

// HTTP/1.1 request with any method and a body from memory. A "Content-Type" line is sent only for
// "POST" and "PUT" with a non-empty content type. extraHeaders: complete "Name: value" lines
// separated by "\r\n", without a trailing one (may be empty). The time-out bounds the whole
// reply, counted from the end of the request: status line, header lines and body. Result 0 only
// for a status 200-299.
[[nodiscard]] int LHttpRequest(LWaitHandler* wait, const char* method, const char* url, const LLongString& extraHeaders,
                               const LLongString& body, LLongString* response, const char* contentType, int timeoutMs);

// HTTP/1.0 GET of url with an optional query (appended after "?"). status (may be null) receives
// the status code; the body goes to response whatever the status.
[[nodiscard]] int LHttpGetText(LWaitHandler* wait, const char* url, const LLongString& query,
                               const LLongString& extraHeaders, LLongString* response, int* status);

// HTTP/1.0 POST over TLS (port 443 unless the URL names one). The reply body, at most 200,000,000
// bytes, goes to response; a status outside 200-299 gives 2. The time-out bounds the connection
// set-up, the sending, and the whole reply from the end of the request.
[[nodiscard]] int LHttpsPost(LWaitHandler* wait, const char* url, const LLongString& body, LLongString* response,
                             int timeoutMs, const char* contentType, const char* extraHeaderLine);

// Resolves hostText (":port" optional, 443 by default), connects stream and starts TLS.
[[nodiscard]] int LHttpsConnect(LWaitHandler* wait, LSocketStream* stream, const char* hostText, int timeoutMs);

// HTTP/1.0 GET whose raw reply (status line and headers included) fills buffer, at most size - 1
// bytes, terminated. The reply ends at a full buffer or when the server closes the connection;
// 1 when cancelled, 2 on any other failure. The whole reply must come within the time-out.
[[nodiscard]] int LHttpGet(LWaitHandler* wait, const char* url, char* buffer, size_t size, int timeoutMs);
[[nodiscard]] int LHttpsGet(LWaitHandler* wait, const char* url, char* buffer, size_t size, int timeoutMs);

// HTTP/1.0 exchange on a connected stream: method, path, Host and Content-Length lines, the
// extra headers, then the body. status receives the code; the reply body (bytes, not text) goes to
// reply, which grows as the bytes arrive (an announced Content-Length reserves nothing). A status
// line that is not "HTTP/x.y nnn" gives 2; the status is otherwise not judged. The whole reply
// must come within receiveTimeoutMs (and by the stream's own deadline, which is kept).
[[nodiscard]] int LHttpExchange(LWaitHandler* wait, LSocketStream* stream, const char* method, const char* host,
                                const char* path, const char* extraHeaders, const void* body, size_t bodyLength,
                                int* status, LByteBuffer* reply, int sendTimeoutMs, int receiveTimeoutMs);

// True when text holds no control byte (below 32, or 127): it may go into a request line or head.
bool LIsSafeHttpText(const char* text);

// The head of a request. Every text has passed LIsSafeHttpText.
struct LHttpRequestHead {
  const char* method = "GET";
  const char* target = "";            // the path (with its query); empty is "/"
  const char* query = "";             // when not empty, "?" and this follow the target
  std::string_view host;
  bool http11 = false;                // "HTTP/1.1", else "HTTP/1.0"
  const char* extraHeaders = "";      // header lines joined by "\r\n", without the last line end
  const char* contentType = "";       // a Content-Type line when not empty
  int64_t contentLength = -1;         // a Content-Length line when not negative
};

// Writes the request line, Host, the extra headers, Content-Type, Content-Length and the empty line
// that ends the head into out (emptied first).
void LBuildHttpRequestHead(const LHttpRequestHead& request, LLongString& out);
