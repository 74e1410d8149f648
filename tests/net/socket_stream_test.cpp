// The socket stream and the bare-descriptor operations on real loopback connections: line reads,
// receives at the end of a connection, send time-outs, host texts and ports, and cancellation of
// a stuck exchange through the wait handler.
#include "net/socket_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/thread.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/http_transfer.h"
#include "net/tls_session.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

namespace {

// A blocking wait handler that counts its Idle calls and cancels when told to.
class TestWait : public LBlockingWaitHandler {
 public:
  bool Idle() override {
    ++idleCalls;
    return cancel.load();
  }
  std::atomic<bool> cancel{false};
  std::atomic<int> idleCalls{0};
};

void Connect(LSocketStream* stream, LWaitHandler* wait, uint16_t port) {
  ASSERT_EQ(stream->ConnectAddress(wait, "127.0.0.1", htonl(INADDR_LOOPBACK), port, 5000), 0);
}

TEST(SocketStream, LinesAndTheEndOfTheConnection) {
  LTestScriptedServer server([](int fd, const std::atomic<bool>&) {
    LTestScriptedServer::WriteAll(fd, "one\r\ntwo\n" + std::string(300, 'x') + "\r\nnext\nabc");
  });
  TestWait wait;
  LSocketStream stream;
  Connect(&stream, &wait, server.Port());
  LShortString line;
  ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);
  EXPECT_STREQ(line.c_str(), "one");
  ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);
  EXPECT_STREQ(line.c_str(), "two");
  ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);  // 300 bytes: the first 259 are kept
  EXPECT_EQ(line.View(), std::string(259, 'x'));
  ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);
  EXPECT_STREQ(line.c_str(), "next");
  ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);  // a last line without its end counts
  EXPECT_STREQ(line.c_str(), "abc");
  EXPECT_EQ(stream.ReadLine(&wait, &line, 5000), 2);
  size_t count = 7;
  char buffer[16];
  EXPECT_EQ(stream.Receive(&wait, buffer, 0, &count, 5000), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(stream.Receive(&wait, buffer, sizeof buffer, &count, 5000), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kClosed);
  EXPECT_EQ(stream.ReceiveUntil(&wait, buffer, sizeof buffer, &count, "\n", 5000), 2);
}

// A head taken from what has arrived in one read: the bytes behind it (a body, the next head, the
// start of a line) are what the stream's next waits, receives and line reads get, before anything
// that comes later from the connection.
TEST(SocketStream, BytesBehindATakenHeadComeFirstInTheNextReads) {
  LTestScriptedServer server([](int fd, const std::atomic<bool>&) {
    LTestScriptedServer::WriteAll(fd, "GET /a\r\n\r\nbody!GET /b\r\nX: 1\r\n\r\nhalf");
    char go = 0;
    if (read(fd, &go, 1) == 1) LTestScriptedServer::WriteAll(fd, "-line\r\n\r\n");
  });
  TestWait wait;
  LSocketStream stream;
  Connect(&stream, &wait, server.Port());
  ASSERT_EQ(stream.WaitReadable(&wait, 5000), 0);
  char buffer[64];
  size_t count = 0;
  ASSERT_EQ(stream.TakeArrivedThrough(buffer, sizeof buffer, &count, "\r\n\r\n"), 0);
  EXPECT_EQ(std::string(buffer, count), "GET /a\r\n\r\n");
  ASSERT_EQ(stream.ReceiveExact(&wait, buffer, 5, &count, 5000), 0);
  EXPECT_EQ(std::string(buffer, count), "body!");
  // Too small a buffer for the kept head: nothing is taken.
  EXPECT_EQ(stream.TakeArrivedThrough(buffer, 8, &count, "\r\n\r\n"), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(stream.TakeArrivedThrough(buffer, sizeof buffer, &count, "\r\n\r\n"), 0);
  EXPECT_EQ(std::string(buffer, count), "GET /b\r\nX: 1\r\n\r\n");
  EXPECT_EQ(stream.WaitReadable(&wait, 0), 0);  // "half" is kept
  ASSERT_EQ(stream.TakeArrivedThrough(buffer, sizeof buffer, &count, "\r\n\r\n"), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(stream.SendAll(&wait, "g", 1, 5000), 0);
  LShortString line;
  ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);
  EXPECT_STREQ(line.c_str(), "half-line");
  ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);
  EXPECT_STREQ(line.c_str(), "");
  EXPECT_EQ(stream.Receive(&wait, buffer, sizeof buffer, &count, 5000), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kClosed);
}

TEST(SocketStream, BareDescriptorReads) {
  LTestScriptedServer server([](int fd, const std::atomic<bool>&) {
    LTestScriptedServer::WriteAll(fd, "line one\r\nrest-of-it" + std::string(100000, 'z'));
  });
  TestWait wait;
  int fd = -1;
  std::string host = "127.0.0.1:" + std::to_string(server.Port());
  ASSERT_EQ(LConnectToHostText(&wait, &fd, host.c_str(), 5000), 0);
  LLongString line;
  ASSERT_EQ(LReadLineLong(&wait, fd, &line, 5000), 0);
  EXPECT_EQ(line.View(), "line one");
  std::string rest(100010, 0);
  size_t count = 0;
  ASSERT_EQ(LReceiveExact(&wait, fd, rest.data(), rest.size(), &count, 5000), 0);
  EXPECT_EQ(rest, "rest-of-it" + std::string(100000, 'z'));
  EXPECT_EQ(LReceive(&wait, fd, rest.data(), 10, &count, 5000), 2);
  close(fd);
}

TEST(SocketStream, SendsAndTheirTimeOut) {
  TestWait wait;
  LSocketStream stream;
  EXPECT_EQ(stream.SendAll(&wait, "x", 1, 100), 2);  // not connected
  LTestScriptedServer server([](int fd, const std::atomic<bool>& stop) { LTestScriptedServer::Hold(stop); });
  Connect(&stream, &wait, server.Port());
  wait.idleCalls = 0;
  EXPECT_EQ(stream.SendAll(&wait, "", 0, 100), 0);
  EXPECT_EQ(wait.idleCalls.load(), 1);
  // A peer that never reads: the buffers fill and the whole send gives up after its time-out.
  std::string big(64 << 20, 'b');
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream.SendAll(&wait, big.data(), big.size(), 100), 2);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(stream.LastError(), LNetError::kTimedOut);
  EXPECT_GE(ms, 90);  // the clock may round a 100 ms wait down
  EXPECT_LT(ms, 5000);
}

// Two buffers sent as one: many partial sends end inside either buffer, and the peer gets exactly
// the first and then the second.
TEST(SocketStream, APairOfBuffersArrivesWholeAndInOrder) {
  std::string first(70001, 0), second(3 << 20, 0);
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>('a' + i % 23);
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::string arrived;
  auto server = std::make_unique<LTestScriptedServer>([&](int fd, const std::atomic<bool>&) {
    char buffer[7000];  // small reads, so the sender's buffers fill again and again
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) arrived.append(buffer, static_cast<size_t>(n));
  });
  TestWait wait;
  LSocketStream stream;
  Connect(&stream, &wait, server->Port());
  ASSERT_EQ(stream.SendAllPair(&wait, first.data(), first.size(), second.data(), second.size(), 30000), 0);
  ASSERT_EQ(stream.SendAllPair(&wait, "", 0, "end", 3, 30000), 0);
  stream.Close();
  server.reset();  // the peer has read to the end
  EXPECT_TRUE(arrived == first + second + "end") << arrived.size();
}

class SocketStreamFile : public LTempFolderTest {};

// A head and a range of a file, one reply after another on one connection whose peer answers each
// only once all of it has come: a head held back for the file's bytes must leave with them, small
// replies (held back) and one larger than any receive window (sent ahead) alike.
TEST_F(SocketStreamFile, AHeadAndAFileRangeArriveWholeInOrderAndAtOnce) {
  std::string file(3 << 20, 0);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>((i * 2654435761u) >> 11);
  LTestWriteFile(PathOf("data.bin"), file);
  struct Case {
    size_t leadLength;
    uint64_t offset, length;
  };
  const std::vector<Case> cases = {
      {600, 0, 40000}, {600, 1000, 2000000}, {0, 5, 100}, {70000, 0, 1}, {1, (3 << 20) - 7, 7}, {600, 0, 0}};
  std::string expected;
  std::vector<size_t> sizes;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string lead(cases[i].leadLength, static_cast<char>('A' + i));
    expected += lead + file.substr(cases[i].offset, cases[i].length);
    sizes.push_back(lead.size() + cases[i].length);
  }
  const int fileFd = open(PathOf("data.bin").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fileFd, 0);
  // Both ways a connection's socket may be: non-blocking, and blocking (UseBlockingReceives).
  for (const bool blocking : {false, true}) {
    std::string arrived;
    LTestScriptedServer server([&](int fd, const std::atomic<bool>&) {
      for (size_t want : sizes) {
        char buffer[9000];
        for (size_t got = 0; got < want;) {
          const ssize_t n = read(fd, buffer, std::min(sizeof buffer, want - got));
          if (n <= 0) return;
          arrived.append(buffer, static_cast<size_t>(n));
          got += static_cast<size_t>(n);
        }
        LTestScriptedServer::WriteAll(fd, "ok");
      }
      // Stay connected until the stream closes: the short-file case below must meet a reading
      // peer, or its head could meet a closed connection and fail as closed instead.
      char rest[9000];
      while (read(fd, rest, sizeof rest) > 0) {
      }
    });
    TestWait wait;
    LSocketStream stream;
    Connect(&stream, &wait, server.Port());
    if (blocking) {
      ASSERT_TRUE(stream.UseBlockingReceives());
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::string lead(cases[i].leadLength, static_cast<char>('A' + i));
      ASSERT_EQ(stream.SendFileAfter(&wait, lead.data(), lead.size(), fileFd, cases[i].offset, cases[i].length, 30000), 0)
          << blocking;
      char answer[2];
      ASSERT_EQ(stream.ReceiveExact(&wait, answer, 2, 30000), 0) << "reply " << i << " did not arrive whole, " << blocking;
    }
    EXPECT_TRUE(arrived == expected) << arrived.size() << " of " << expected.size() << ", " << blocking;
    // A file shorter than the range promised fails; nothing is sent in its place.
    EXPECT_EQ(stream.SendFileAfter(&wait, "head", 4, fileFd, file.size() - 10, 20, 30000), 2);
    EXPECT_EQ(stream.LastError(), LNetError::kIoError);
  }
  close(fileFd);
}

// Blocking mode: the wait for a next message sleeps in one receive, bounded by its time-out and
// ended at once by a shutdown of the reading side; a head that has not wholly come stays with the
// stream for the line reads; sends to a peer that reads nothing still give up at their time-out
// or when the handler cancels, and a detached descriptor is non-blocking again.
TEST_F(SocketStreamFile, BlockingReceivesSleepInTheReceiveAndEverythingElseWaitsAsBefore) {
  LTestScriptedServer server([](int fd, const std::atomic<bool>& stop) {
    char go = 0;
    for (const char* part : {"GET /a\r\n\r\nbody", "GET /b\r\nX", ": 1\r\n\r\n"}) {
      if (read(fd, &go, 1) != 1) return;
      LTestScriptedServer::WriteAll(fd, part);
    }
    LTestScriptedServer::Hold(stop);
  });
  TestWait wait;
  LSocketStream stream;
  Connect(&stream, &wait, server.Port());
  ASSERT_TRUE(stream.UseBlockingReceives());
  EXPECT_EQ(fcntl(stream.Descriptor(), F_GETFL) & O_NONBLOCK, 0);
  char buffer[64];
  size_t count = 0;
  ASSERT_EQ(stream.SendAll(&wait, "g", 1, 5000), 0);
  ASSERT_EQ(stream.ReceiveArrivedThrough(&wait, buffer, sizeof buffer, &count, "\r\n\r\n", 5000), 0);
  EXPECT_EQ(std::string(buffer, count), "GET /a\r\n\r\n");
  ASSERT_EQ(stream.ReceiveExact(&wait, buffer, 4, &count, 5000), 0);
  EXPECT_EQ(std::string(buffer, count), "body");
  ASSERT_EQ(stream.SendAll(&wait, "g", 1, 5000), 0);
  ASSERT_EQ(stream.ReceiveArrivedThrough(&wait, buffer, sizeof buffer, &count, "\r\n\r\n", 5000), 0);
  EXPECT_EQ(count, 0u);  // not all there: kept
  ASSERT_EQ(stream.SendAll(&wait, "g", 1, 5000), 0);
  LShortString line;
  for (const char* expected : {"GET /b", "X: 1", ""}) {
    ASSERT_EQ(stream.ReadLine(&wait, &line, 5000), 0);
    EXPECT_STREQ(line.c_str(), expected);
  }
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream.ReceiveArrivedThrough(&wait, buffer, sizeof buffer, &count, "\r\n\r\n", 100), 2);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(stream.LastError(), LNetError::kTimedOut);
  EXPECT_GE(ms, 90);
  EXPECT_LT(ms, 5000);

  // The peer reads nothing: a large send, and a file's, end at their time-out and on cancelling.
  std::string big(64 << 20, 'b');
  const size_t fileSize = 16 << 20;
  LTestWriteFile(PathOf("big.bin"), std::string(fileSize, 'f'));
  const int file = open(PathOf("big.bin").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream.SendAll(&wait, big.data(), big.size(), 100), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kTimedOut);
  EXPECT_EQ(stream.SendFile(&wait, file, 0, fileSize, 300), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kTimedOut);
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 5000);
  std::thread canceller([&] {
    usleep(50000);
    wait.cancel = true;
  });
  EXPECT_EQ(stream.SendFile(&wait, file, 0, fileSize, 60000), 1);
  canceller.join();
  wait.cancel = false;
  close(file);

  // A receive asleep without limit of its own ends when another thread shuts the reading side.
  std::atomic<int> result{-1};
  std::thread sleeper([&] { result = stream.ReceiveArrivedThrough(&wait, buffer, sizeof buffer, &count, "\r\n\r\n", 60000); });
  usleep(50000);
  start = std::chrono::steady_clock::now();
  ASSERT_EQ(shutdown(stream.Descriptor(), SHUT_RD), 0);
  sleeper.join();
  EXPECT_EQ(result.load(), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kClosed);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  const int detached = stream.Detach();
  EXPECT_NE(fcntl(detached, F_GETFL) & O_NONBLOCK, 0);
  close(detached);
}

TEST(SocketStream, HostTextsAndPorts) {
  LShortString host;
  EXPECT_EQ(LSplitHostPort("mail.example.org:587", &host, 25), 587);
  EXPECT_STREQ(host.c_str(), "mail.example.org");
  EXPECT_EQ(LSplitHostPort("mail.example.org", &host, 25), 25);
  LResolvedHost resolved;
  LResolveHostPort(&resolved, "localhost:8080", 80);
  EXPECT_EQ(resolved.port, 8080);
  ASSERT_GE(resolved.count, 1u);
  EXPECT_EQ(resolved.addresses[0], htonl(INADDR_LOOPBACK));
  LResolveHostPort(&resolved, "127.0.0.9", 80);
  EXPECT_EQ(resolved.count, 1u);
  EXPECT_EQ(resolved.port, 80);

  TestWait wait;
  LSocketStream stream;
  LResolvedHost none;
  LResolveHost(&none, "");
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(stream.ConnectToHost(&wait, "", none, 1000), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kResolveFailed);
  // A port with nobody listening is refused at once.
  LResolvedHost closed;
  LResolveHostPort(&closed, "127.0.0.1", LTestFreePort());
  EXPECT_EQ(stream.ConnectToHost(&wait, "127.0.0.1", closed, 1000), 2);
  EXPECT_EQ(stream.LastError(), LNetError::kConnectFailed);
  EXPECT_FALSE(stream.IsConnected());
  // Writing to a peer that has gone neither raises SIGPIPE nor succeeds.
  LTestScriptedServer gone([](int, const std::atomic<bool>&) {});
  Connect(&stream, &wait, gone.Port());
  usleep(50000);
  std::string data(1 << 20, 'd');
  EXPECT_EQ(stream.SendAll(&wait, data.data(), data.size(), 1000) == 0 &&
                stream.SendAll(&wait, data.data(), data.size(), 1000) == 0,
            false);
}

// A thread that runs one exchange with itself as the wait handler, so that RequestStop cancels it.
class ExchangeThread : public LThread {
 public:
  explicit ExchangeThread(std::function<int(LWaitHandler*)> work) : m_work(std::move(work)) {}
  ~ExchangeThread() override { StopAndWait(); }
  void Run() override { result = m_work(this); }
  std::atomic<int> result{-1};

 private:
  std::function<int(LWaitHandler*)> m_work;
};

// Cancels after 100 ms and returns how long the exchange took to end after the cancel.
long long CancelAfterStart(LThread* thread, std::atomic<bool>* flag) {
  thread->Start(8);
  usleep(100000);
  auto start = std::chrono::steady_clock::now();
  if (flag) *flag = true;
  else thread->RequestStop();
  EXPECT_TRUE(thread->FinishedSignal().Wait(5000));
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(SocketStream, CancellingStuckExchanges) {
  // The server accepts and never answers, to a plain request and to a TLS handshake.
  LTestScriptedServer stuck([](int fd, const std::atomic<bool>& stop) { LTestScriptedServer::Hold(stop); }, 8);
  std::string plain = "http://127.0.0.1:" + std::to_string(stuck.Port()) + "/";
  std::string tls = "https://localhost:" + std::to_string(stuck.Port()) + "/";
  {
    ExchangeThread thread([&](LWaitHandler* wait) {
      LLongString none, response;
      int status = 0;
      return LHttpGetText(wait, plain.c_str(), none, none, &response, &status);
    });
    EXPECT_LT(CancelAfterStart(&thread, nullptr), 1000);  // a stop request ends the wait at once
    EXPECT_EQ(thread.result.load(), 1);
  }
  // A wait handler without a descriptor of its own is asked between slices of at most 200 ms.
  // The TLS context (with the system's trust store) is built first, outside the timed part.
  ASSERT_TRUE(LTlsSetExtraTrustFile(nullptr));
  for (const std::string& url : {plain, tls}) {
    TestWait wait;
    std::atomic<int> result{-1};
    std::thread worker([&] { result = LHttpsDownloadToFile(&wait, url.c_str(), "/nonexistent/never-written"); });
    usleep(100000);
    auto start = std::chrono::steady_clock::now();
    wait.cancel = true;
    worker.join();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 1000) << url;
    EXPECT_EQ(result.load(), 1) << url;
  }
}

}  // namespace
