// The service's log lines to a desktop, sent by the engine's own client thread over a socket pair
// with a small buffer: a desktop busy for a moment still gets every line whole and in order, one
// that stopped reading misses whole lines (never a torn one) and gets lines again once it reads,
// and a line larger than the socket's room is finished while the desktop reads, or the connection
// is cut when it does not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/service/server_engine.h"
#include "app/service/service_messages.h"

namespace {

// What the desktop end read: the messages of whole log lines, and whether the stream ended (or
// broke off inside a message).
struct Received {
  std::vector<std::string> lines;
  bool ended = false;
  bool torn = false;
};

// Reads from fd until nothing comes for idleMs (or the stream ends).
Received ReadLines(int fd, int idleMs) {
  Received got;
  std::string buffer;
  char chunk[4096];
  for (;;) {
    struct pollfd entry = {fd, POLLIN, 0};
    if (poll(&entry, 1, idleMs) <= 0) break;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) {
      got.ended = true;
      break;
    }
    buffer.append(chunk, static_cast<size_t>(n));
  }
  size_t at = 0;
  while (buffer.size() - at >= sizeof(LServiceMessageHeader)) {
    LServiceMessageHeader header;
    memcpy(&header, buffer.data() + at, sizeof header);
    if (header.magic != kLServiceMagic || header.kind != kLServiceLogLine) break;
    if (buffer.size() - at - sizeof header < header.length) break;
    const char* payload = buffer.data() + at + sizeof header;
    got.lines.emplace_back(payload + header.sequence);
    at += sizeof header + header.length;
  }
  got.torn = at != buffer.size();
  return got;
}

class ServiceLogLinesTest : public ::testing::Test {
 protected:
  // An engine with the limits and one client on a socket pair whose engine end holds little.
  void Connect(const LServiceLimits& limits) {
    m_engine = std::make_unique<LServerEngine>(limits);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const int small = 8192;
    ASSERT_EQ(setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);  // as the listener hands accepted sockets over
    m_desktop = fds[1];
    int engineEnd = fds[0];
    m_engine->AddClient(&engineEnd);
    ASSERT_TRUE(m_engine->WakeSignal().Wait(5000)) << "the client registers";
  }
  void TearDown() override {
    if (m_desktop >= 0) close(m_desktop);
    m_engine.reset();
  }
  static std::string Line(int i) { return "line " + std::to_string(i) + " " + std::string(150, 'x'); }

  std::unique_ptr<LServerEngine> m_engine;
  int m_desktop = -1;
};

TEST_F(ServiceLogLinesTest, ADesktopBusyForAMomentGetsEveryLineWholeAndInOrder) {
  LServiceLimits limits;
  limits.logRetryMs = 10000;
  Connect(limits);
  Received got;
  std::thread desktop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // busy while the socket fills
    got = ReadLines(m_desktop, 1000);
  });
  const int count = 300;  // far more than the socket holds
  for (int i = 0; i < count; ++i) m_engine->SendLogLine("12:00:00", Line(i).c_str(), 0);
  desktop.join();
  ASSERT_EQ(got.lines.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) EXPECT_EQ(got.lines[i], Line(i));
  EXPECT_FALSE(got.torn);
}

TEST_F(ServiceLogLinesTest, ADesktopThatStoppedReadingMissesWholeLinesThenGetsLinesAgain) {
  LServiceLimits limits;
  limits.logRetryMs = 20;
  Connect(limits);
  const int count = 300;
  for (int i = 0; i < count; ++i) m_engine->SendLogLine("12:00:00", Line(i).c_str(), 2);
  Received got = ReadLines(m_desktop, 200);
  EXPECT_FALSE(got.torn);
  EXPECT_FALSE(got.ended) << "the connection stays";
  ASSERT_GT(got.lines.size(), 0u);
  ASSERT_LT(got.lines.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < got.lines.size(); ++i) EXPECT_EQ(got.lines[i], Line(static_cast<int>(i)));
  // Once the desktop has read, the next line reaches it.
  m_engine->SendLogLine("12:00:01", "after", 0);
  got = ReadLines(m_desktop, 200);
  EXPECT_EQ(got.lines, std::vector<std::string>{"after"});
}

TEST_F(ServiceLogLinesTest, ALineLargerThanTheSocketsRoomIsFinishedOrTheConnectionCut) {
  const std::string large(200000, 'L');
  struct Case {
    const char* name;
    bool reads;
  } cases[] = {{"desktop reads", true}, {"desktop does not read", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LServiceLimits limits;
    limits.logFinishTimeoutMs = c.reads ? 10000 : 50;
    Connect(limits);
    Received got;
    std::thread desktop;
    if (c.reads) desktop = std::thread([&] { got = ReadLines(m_desktop, 1000); });
    m_engine->SendLogLine("12:00:00", large.c_str(), 1);
    if (c.reads) {
      desktop.join();
      ASSERT_EQ(got.lines.size(), 1u);
      EXPECT_EQ(got.lines[0], large);
      EXPECT_FALSE(got.torn);
    } else {
      got = ReadLines(m_desktop, 1000);
      EXPECT_TRUE(got.lines.empty());
      EXPECT_TRUE(got.ended) << "a line that cannot be finished ends the connection";
    }
    TearDown();
    m_desktop = -1;
  }
}

}  // namespace
