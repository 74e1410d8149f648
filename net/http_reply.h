#pragma once
// The reader of HTTP replies on a connected stream: the status line, the header lines and the
// body, delimited by Content-Length, by chunked coding, or by the end of the connection (read
// byte-exact; only a clean close by the peer ends such a body, a time-out or reset fails it).
// Every length and chunk size from the peer is bounded: a reply that passes a bound fails with a
// reason in the stream's LastError() and never makes the reader hold more than the bound.
// Results are transfer results (0 done, 1 cancelled, 2 failed). One thread per stream.

#include <cstddef>
#include <cstdint>

#include "foundation/text/string.h"
#include "net/http_parse.h"
#include "net/net_error.h"

class LSocketStream;
class LWaitHandler;

// Where body bytes go, in pieces of at most kHttpBodyPiece bytes. Write returns false to stop the
// transfer; the reader then fails with the sink's FailureReason().
class LHttpBodySink {
 public:
  virtual bool Write(const char* bytes, size_t n) = 0;
  // The reason a refused Write gives the transfer.
  virtual LNetError FailureReason() const { return LNetError::kFileError; }

 protected:
  ~LHttpBodySink() = default;
};

// Body bytes appended to a growable text (kept terminated).
class LHttpTextSink : public LHttpBodySink {
 public:
  explicit LHttpTextSink(LLongString* text) : m_text(text) {}
  bool Write(const char* bytes, size_t n) override;

 private:
  LLongString* m_text;
};

class LByteBuffer;

// Body bytes appended to a byte buffer; a buffer that cannot grow stops the transfer.
class LHttpByteSink : public LHttpBodySink {
 public:
  explicit LHttpByteSink(LByteBuffer* buffer) : m_buffer(buffer) {}
  bool Write(const char* bytes, size_t n) override;
  LNetError FailureReason() const override { return LNetError::kOutOfMemory; }

 private:
  LByteBuffer* m_buffer;
};

constexpr size_t kHttpBodyPiece = 16384;

struct LHttpReplyHead {
  int status = 0;
  LHttpHeaderInfo info;
};

// Time-outs of one reply read: the wait for the status line, for each header or chunk-size line,
// and for each piece of the body.
struct LHttpReplyTimeouts {
  int statusMs = 40000;
  int lineMs = 40000;
  int bodyMs = 60000;
};

// Reads the status line (which must be "HTTP/x.y nnn") and the header lines up to the empty line.
int LHttpReadReplyHead(LWaitHandler* wait, LSocketStream* stream, const LHttpReplyTimeouts& timeouts,
                       LHttpReplyHead* head);

// Reads the body that head announces into sink, at most maxBody bytes (more fails with
// kHttpBodyTooLarge). Replies 1xx, 204 and 304 have no body. Before each piece the wait handler's
// Idle is asked. progress, when given, is called after each piece with the bytes so far.
int LHttpReadReplyBody(LWaitHandler* wait, LSocketStream* stream, const LHttpReplyHead& head,
                       const LHttpReplyTimeouts& timeouts, uint64_t maxBody, LHttpBodySink* sink,
                       void (*progress)(void* context, uint64_t received) = nullptr, void* progressContext = nullptr);
