// The HTTP reply reader: head (status and header lines), then the body by length, by chunks or
// to the end of the connection.
#include "net/http_reply.h"

#include "foundation/text/byte_buffer.h"
#include "foundation/threads/wait_handler.h"
#include "net/socket_stream.h"

bool LHttpTextSink::Write(const char* bytes, size_t n) {
  m_text->Append(std::string_view(bytes, n));
  return true;
}

bool LHttpByteSink::Write(const char* bytes, size_t n) { return m_buffer->Append(bytes, n); }

namespace {

// A line that fails: a line over the bound becomes kHttpHeaderTooLarge, a closed connection
// before the head or chunk was complete becomes kHttpTruncated.
int LineFailure(LSocketStream* stream, int rc) {
  if (rc == 2) {
    if (stream->LastError() == LNetError::kLineTooLong) stream->SetLastError(LNetError::kHttpHeaderTooLarge);
    else if (stream->LastError() == LNetError::kClosed) stream->SetLastError(LNetError::kHttpTruncated);
  }
  return rc;
}

int Fail(LSocketStream* stream, LNetError error) {
  stream->SetLastError(error);
  return 2;
}

// Reads exactly n bytes into the sink in pieces.
int ReadCounted(LWaitHandler* wait, LSocketStream* stream, uint64_t n, int timeoutMs, LHttpBodySink* sink,
                uint64_t* received, void (*progress)(void*, uint64_t), void* context) {
  char piece[kHttpBodyPiece];
  while (n > 0) {
    if (wait->Idle()) {
      stream->SetLastError(LNetError::kCancelled);
      return 1;
    }
    size_t want = n < sizeof piece ? static_cast<size_t>(n) : sizeof piece;
    size_t got = 0;
    int rc = stream->Receive(wait, piece, want, &got, timeoutMs);
    if (rc != 0) {
      if (stream->LastError() == LNetError::kClosed) stream->SetLastError(LNetError::kHttpTruncated);
      return rc;
    }
    if (!sink->Write(piece, got)) return Fail(stream, sink->FailureReason());
    n -= got;
    *received += got;
    if (progress) progress(context, *received);
  }
  return 0;
}

}  // namespace

int LHttpReadReplyHead(LWaitHandler* wait, LSocketStream* stream, const LHttpReplyTimeouts& timeouts,
                       LHttpReplyHead* head) {
  *head = LHttpReplyHead();
  LLongString line;
  int rc = stream->ReadLineLong(wait, &line, timeouts.statusMs, kHttpMaxHeaderLine);
  if (rc != 0) return LineFailure(stream, rc);
  if (!LParseHttpStatusLine(line.View(), &head->status)) return Fail(stream, LNetError::kHttpBadStatusLine);
  size_t lines = 0, bytes = line.Length();
  for (;;) {
    rc = stream->ReadLineLong(wait, &line, timeouts.lineMs, kHttpMaxHeaderLine);
    if (rc != 0) {
      // A head cut by the end of the connection is a truncated reply, not a short one.
      if (rc == 2 && stream->LastError() == LNetError::kClosed) return Fail(stream, LNetError::kHttpTruncated);
      return LineFailure(stream, rc);
    }
    if (line.IsEmpty()) break;
    bytes += line.Length() + 2;
    if (++lines > kHttpMaxHeaderLines || bytes > kHttpMaxHeaderBytes) return Fail(stream, LNetError::kHttpHeaderTooLarge);
    LParseHttpHeaderLine(line.View(), &head->info);
  }
  if (head->info.invalid) return Fail(stream, LNetError::kHttpBadHeader);
  stream->SetLastError(LNetError::kNone);
  return 0;
}

int LHttpReadReplyBody(LWaitHandler* wait, LSocketStream* stream, const LHttpReplyHead& head,
                       const LHttpReplyTimeouts& timeouts, uint64_t maxBody, LHttpBodySink* sink,
                       void (*progress)(void*, uint64_t), void* context) {
  uint64_t received = 0;
  if (head.status < 200 || head.status == 204 || head.status == 304) return 0;
  if (head.info.chunked) {
    LShortString line;
    for (;;) {
      int rc = stream->ReadLine(wait, &line, timeouts.lineMs, 1024);
      if (rc != 0) return LineFailure(stream, rc);
      uint64_t size = 0;
      if (!LParseChunkSizeLine(line.View(), &size)) return Fail(stream, LNetError::kHttpBadChunk);
      if (size == 0) break;
      if (size > maxBody - received) return Fail(stream, LNetError::kHttpBodyTooLarge);
      rc = ReadCounted(wait, stream, size, timeouts.lineMs, sink, &received, progress, context);
      if (rc != 0) return rc;
      // The chunk's data must be followed by exactly CR LF.
      char end[2];
      size_t got = 0;
      rc = stream->ReceiveExact(wait, end, 2, &got, timeouts.lineMs);
      if (rc != 0) return LineFailure(stream, rc);
      if (end[0] != '\r' || end[1] != '\n') return Fail(stream, LNetError::kHttpBadChunk);
    }
    // Trailer lines up to the empty line, bounded like header lines.
    for (size_t lines = 0;; ++lines) {
      if (lines > kHttpMaxHeaderLines) return Fail(stream, LNetError::kHttpHeaderTooLarge);
      int rc = stream->ReadLine(wait, &line, timeouts.lineMs, kHttpMaxHeaderLine);
      if (rc != 0) return LineFailure(stream, rc);
      if (line.IsEmpty()) break;
    }
    stream->SetLastError(LNetError::kNone);
    return 0;
  }
  if (head.info.contentLength >= 0) {
    uint64_t length = static_cast<uint64_t>(head.info.contentLength);
    if (length > maxBody) return Fail(stream, LNetError::kHttpBodyTooLarge);
    int rc = ReadCounted(wait, stream, length, timeouts.bodyMs, sink, &received, progress, context);
    if (rc == 0) stream->SetLastError(LNetError::kNone);
    return rc;
  }
  // Neither length nor chunks: every byte up to the peer's clean close.
  char piece[kHttpBodyPiece];
  for (;;) {
    if (wait->Idle()) {
      stream->SetLastError(LNetError::kCancelled);
      return 1;
    }
    size_t got = 0;
    int rc = stream->Receive(wait, piece, sizeof piece, &got, timeouts.bodyMs);
    if (rc != 0) {
      if (rc == 2 && stream->LastError() == LNetError::kClosed) {
        stream->SetLastError(LNetError::kNone);
        return 0;
      }
      return rc;
    }
    if (got > maxBody - received) return Fail(stream, LNetError::kHttpBodyTooLarge);
    if (!sink->Write(piece, got)) return Fail(stream, sink->FailureReason());
    received += got;
    if (progress) progress(context, received);
  }
}
