// Bad replies from a scripted peer on 127.0.0.1: garbage, truncated and endless replies,
// oversized headers, bad lengths and chunks each fail with their own reason, without a crash and
// without holding more than the bounds.
#include "net/http_reply.h"

#include <gtest/gtest.h>

#include "foundation/text/byte_buffer.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/socket_stream.h"
#include "tests/support/net_peers.h"

namespace {

// What one exchange left behind: the result, the stream's last error, the body bytes and the HTTP
// status.
struct Outcome {
  int result;
  LNetError error;
  std::string body;
  int status;
};

// Runs one GET against a server with the given handler. Everything is copied into the Outcome,
// because stream and reply end with this function.
Outcome Exchange(LTestScriptedServer::Handler handler) {
  LTestScriptedServer server(std::move(handler));
  LBlockingWaitHandler wait;
  LSocketStream stream;
  Outcome out{};
  // The address is passed in network byte order, hence the htonl.
  if (stream.ConnectAddress(&wait, "127.0.0.1", htonl(INADDR_LOOPBACK), server.Port(), 5000) != 0) return out;
  LByteBuffer reply;
  out.result = LHttpExchange(&wait, &stream, "GET", "127.0.0.1", "/", "", nullptr, 0, &out.status, &reply, 5000, 5000);
  out.error = stream.LastError();
  // Built from pointer and length, since bodies in these tests contain zero bytes.
  out.body = std::string(reinterpret_cast<const char*>(reply.Data()), reply.Length());
  return out;
}

// Sends head, then the same piece again and again until the peer goes away (bounded at 64 MB).
LTestScriptedServer::Handler Endless(std::string head, std::string piece) {
  return [head, piece](int fd, const std::atomic<bool>& stop) {
    LTestScriptedServer::ReadHead(fd);
    if (!LTestScriptedServer::WriteAll(fd, head)) return;
    // 64u << 20 is 67108864 bytes, or 16384 pieces of 4096. The bound ends the handler even if the
    // client never stops reading.
    for (size_t sent = 0; sent < (64u << 20) && !stop; sent += piece.size())
      if (!LTestScriptedServer::WriteAll(fd, piece)) return;
  };
}

TEST(HttpReply, BadRepliesFailWithTheirReason) {
  // The binary reply has its length of 14 given because it contains zeros. The cut replies rely on
  // the connection ending after the text. In "bad chunk end" XX stands where the line break after
  // the 4 bytes of "word" belongs. "huge chunk" is a readable size that exceeds the body limit,
  // while "overflowing chunk" is 2 to the power of 64, one more than uint64_t holds, and fails
  // already as a number.
  struct Case {
    const char* name;
    std::string reply;
    LNetError error;
  } cases[] = {
      {"garbage", "garbage\r\n\r\n", LNetError::kHttpBadStatusLine},
      {"binary", std::string("\x16\x03\x01\x00\x05hello\0\0\r\n", 14), LNetError::kHttpBadStatusLine},
      {"nothing", "", LNetError::kHttpTruncated},
      {"cut in the head", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", LNetError::kHttpTruncated},
      {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", LNetError::kHttpTruncated},
      {"long header line", "HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", LNetError::kHttpHeaderTooLarge},
      {"long status line", "HTTP/1.1 200 " + std::string(20000, 'a') + "\r\n\r\n", LNetError::kHttpHeaderTooLarge},
      {"non-numeric length", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", LNetError::kHttpBadHeader},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", LNetError::kHttpBadHeader},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\nab", LNetError::kHttpBodyTooLarge},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", LNetError::kHttpBadChunk},
      {"bad chunk end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nwordXX0\r\n\r\n", LNetError::kHttpBadChunk},
      {"cut chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nwo", LNetError::kHttpTruncated},
      {"huge chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffff\r\nab", LNetError::kHttpBodyTooLarge},
      {"overflowing chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\n",
       LNetError::kHttpBadChunk},
  };
  std::string many = "HTTP/1.1 200 OK\r\n";
  // The 300 lines have 8 to 10 bytes each, 2890 in all. No single line is long, so it has to be a
  // bound on the head as a whole that stops them.
  for (int i = 0; i < 300; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
  for (const Case& c : cases) {
    Outcome out = Exchange(LTestScriptedServer::Reply(c.reply));
    EXPECT_EQ(out.result, 2) << c.name;
    EXPECT_EQ(out.error, c.error) << c.name << ": " << LNetErrorText(out.error);
  }
  // The blank line completes the head, so without that bound this would be a well-formed reply and
  // not a truncated one.
  Outcome out = Exchange(LTestScriptedServer::Reply(many + "\r\n"));
  EXPECT_EQ(out.error, LNetError::kHttpHeaderTooLarge);
}

TEST(HttpReply, GoodBodies) {
  // The extension after the chunk size and the trailer after the last chunk are both read over and
  // do not end up in the body.
  Outcome chunked = Exchange(LTestScriptedServer::Reply(
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;ext=1\r\nword\r\n0\r\nTrailer: x\r\n\r\n"));
  EXPECT_EQ(chunked.result, 0);
  EXPECT_EQ(chunked.body, "word");
  // 25 is 19 bytes of head and 6 of body. The length is needed to keep the zero at the end.
  Outcome toEnd = Exchange(LTestScriptedServer::Reply(std::string("HTTP/1.0 200 OK\r\n\r\na\nb\r\n\0", 25)));
  EXPECT_EQ(toEnd.result, 0);
  EXPECT_EQ(toEnd.body, std::string("a\nb\r\n\0", 6));
  // Lines that end in a bare LF are accepted as well. Of "nope" only the 3 announced bytes belong
  // to the body.
  Outcome lines = Exchange(LTestScriptedServer::Reply("HTTP/1.1 404 Not Found\nContent-Length: 3\n\nnope"));
  EXPECT_EQ(lines.result, 0);  // LHttpExchange leaves the status to its caller
  EXPECT_EQ(lines.status, 404);
  EXPECT_EQ(lines.body, "nop");
  // 204 has no body: the reply ends at the head although the peer keeps the connection open.
  Outcome empty = Exchange([](int fd, const std::atomic<bool>& stop) {
    LTestScriptedServer::ReadHead(fd);
    LTestScriptedServer::WriteAll(fd, "HTTP/1.1 204 No Content\r\n\r\n");
    LTestScriptedServer::Hold(stop);
  });
  // Waiting for a body would run into the 5000 ms time-out and give 2, so the 0 shows that none
  // was awaited.
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.status, 204);
}

// A body read to the end of the connection ends only at the peer's clean close: a peer that stops
// sending and keeps the connection open fails with a time-out instead of a short success.
TEST(HttpReply, StalledBodyWithoutLengthTimesOut) {
  LTestScriptedServer server([](int fd, const std::atomic<bool>& stop) {
    LTestScriptedServer::ReadHead(fd);
    LTestScriptedServer::WriteAll(fd, "HTTP/1.0 200 OK\r\n\r\npartial");
    LTestScriptedServer::Hold(stop);
  });
  LBlockingWaitHandler wait;
  LSocketStream stream;
  ASSERT_EQ(stream.ConnectAddress(&wait, "127.0.0.1", htonl(INADDR_LOOPBACK), server.Port(), 5000), 0);
  LByteBuffer reply;
  int status = 0;
  // The receive time-out of 300 ms is the one that strikes: the request goes out at once, and
  // after "partial" nothing more comes.
  EXPECT_EQ(LHttpExchange(&wait, &stream, "GET", "127.0.0.1", "/", "", nullptr, 0, &status, &reply, 1000, 300), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kTimedOut);
}

TEST(HttpReply, EndlessRepliesStopAtTheirBound) {
  // One header line that never ends; the next exchange sends short complete lines without the
  // blank line that would end the head. Each needs a bound of its own.
  Outcome header = Exchange(Endless("HTTP/1.1 200 OK\r\nX: ", std::string(4096, 'h')));
  EXPECT_EQ(header.error, LNetError::kHttpHeaderTooLarge);
  Outcome lines = Exchange(Endless("HTTP/1.1 200 OK\r\n", "X-Again: and again\r\n"));
  EXPECT_EQ(lines.error, LNetError::kHttpHeaderTooLarge);

  // Bodies without an end, read with a 1 MB bound.
  struct Case {
    const char* name;
    std::string head;
    std::string piece;
  } cases[] = {
      {"to the end", "HTTP/1.0 200 OK\r\n\r\n", std::string(4096, 'b')},
      {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1000\r\n" + std::string(4096, 'c') + "\r\n"},
  };
  for (const Case& c : cases) {
    LTestScriptedServer server(Endless(c.head, c.piece));
    LBlockingWaitHandler wait;
    LSocketStream stream;
    ASSERT_EQ(stream.ConnectAddress(&wait, "127.0.0.1", htonl(INADDR_LOOPBACK), server.Port(), 5000), 0);
    // The handler reads a request head before it sends anything, so one has to be sent first. The
    // text is 18 bytes long: 14 for the line and 4 for the two line breaks.
    ASSERT_EQ(stream.SendAll(&wait, "GET / HTTP/1.1\r\n\r\n", 18, 5000), 0);
    LHttpReplyHead head;
    ASSERT_EQ(LHttpReadReplyHead(&wait, &stream, LHttpReplyTimeouts(), &head), 0);
    LLongString body;
    LHttpTextSink sink(&body);
    // Head and body are read separately here because the limit is an argument of the body reader.
    // 1 << 20 bytes are 256 pieces of 4096, so the 257th goes over it.
    EXPECT_EQ(LHttpReadReplyBody(&wait, &stream, head, LHttpReplyTimeouts(), 1 << 20, &sink), 2) << c.name;
    EXPECT_EQ(stream.LastError(), LNetError::kHttpBodyTooLarge) << c.name;
    // The sink may hold what came before the failure, but never more than the limit.
    EXPECT_LE(body.Length(), 1u << 20) << c.name;
  }
}

}  // namespace
