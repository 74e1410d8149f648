#pragma once
// The line reader shared by the bare-descriptor and the stream forms: it takes a line in chunks
// of at most 48 bytes through a "receive up to a line feed" operation, so that no byte behind the
// line leaves the connection. Internal to the net library.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"
#include "net/socket_ops.h"

// receiveUntil(buffer, capacity, &count) -> transfer result, delimiter "\n", or 3 when the line's
// time-out has passed. append(bytes, n) keeps what it can. Result: 0 line read (a partial last line
// cut by the end of the connection counts), 1 cancelled, 2 failed before any byte of the line,
// when the time-out passed (even with part of the line read: a header cut by a time-out is no
// header) or when the line passes maxLength (*tooLong set).
template <typename ReceiveUntil, typename Append>
int LReadLineChunks(ReceiveUntil&& receiveUntil, Append&& append, size_t maxLength, bool* tooLong) {
  *tooLong = false;
  char chunk[48];
  size_t total = 0;
  bool any = false;
  for (;;) {
    size_t count = 0;
    int rc = receiveUntil(chunk, sizeof chunk, &count);
    if (rc == 1) return 1;
    if (rc == 3) return 2;
    if (rc != 0) return any ? 0 : 2;
    any = true;
    bool end = count > 0 && chunk[count - 1] == '\n';
    size_t keep = count;
    if (end) {
      --keep;
      if (keep > 0 && chunk[keep - 1] == '\r') --keep;
    } else if (keep > 0 && chunk[keep - 1] == '\r') {
      --keep;  // the first half of a "\r\n" split across two chunks
    }
    total += keep;
    if (total > maxLength) {
      *tooLong = true;
      return 2;
    }
    append(chunk, keep);
    if (end) return 0;
  }
}

// The result of one piece of a line whose reading ends at deadline: a failure once the deadline
// has passed is the line's time-out (3).
inline int LLinePieceResult(int rc, int64_t deadlineMs, int remainingMs) {
  return rc == 2 && deadlineMs >= 0 && remainingMs == 0 ? 3 : rc;
}

// One line into line (emptied first) through receiveUntil(buffer, capacity, &count, delimiters,
// timeoutMs), the whole line bounded by deadlineMs (LNetDeadline; -1 none). A bounded text keeps
// only what fits, a growable one all of the line. Results as LReadLineChunks.
template <typename ReceiveUntil, typename Text>
int LReadLineBefore(ReceiveUntil&& receiveUntil, Text* line, int64_t deadlineMs, size_t maxLength, bool* tooLong) {
  line->Clear();
  return LReadLineChunks(
      [&](char* buffer, size_t capacity, size_t* count) {
        const int rc = receiveUntil(buffer, capacity, count, "\n", LNetRemainingMs(deadlineMs));
        return LLinePieceResult(rc, deadlineMs, LNetRemainingMs(deadlineMs));
      },
      [&](const char* bytes, size_t n) { line->Append(std::string_view(bytes, n)); }, maxLength, tooLong);
}
