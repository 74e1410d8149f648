// The listener thread on 127.0.0.1: connections handed over and closed when left, a port in use
// retried until it becomes free, and a stop request that ends the thread at once.
#include "net/tcp_listener.h"

#include <gtest/gtest.h>

#include "tests/support/net_peers.h"

namespace {

// The hooks run on the listener thread while the test body reads the results, so every counter and
// flag they set is atomic.
class TestListener : public LTCPListener {
 public:
  TestListener() {
    m_bindAddress = htonl(INADDR_LOOPBACK);
    // A 50 ms delay lets several bind attempts fit into the roughly five seconds that WaitFor
    // allows.
    m_retryDelayMs = 50;
  }
  // The thread must end here, while the counters and the overrides still exist; by the time the
  // base destructor runs, both are gone.
  ~TestListener() override { StopAndWait(); }
  void OnConnection(int* connection) override {
    ++connections;
    // Set before the send, so a client that has read "hi" can already rely on the count and this
    // flag.
    samePeer = m_peerAddress.sin_addr.s_addr == htonl(INADDR_LOOPBACK);
    send(*connection, "hi", 2, MSG_NOSIGNAL);  // left in the variable: the loop closes it
  }
  void OnBindFailed() override { ++bindFailures; }
  void OnListening() override { ++listening; }
  std::atomic<int> connections{0}, bindFailures{0}, listening{0};
  std::atomic<bool> samePeer{false};
};

// Asks up to 500 times with 10 ms between, about five seconds, then returns false so that the
// caller's ASSERT ends the test.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    usleep(10000);
  }
  return false;
}

// The caller owns the returned descriptor and closes it.
int ConnectTo(uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  return s;
}

TEST(TcpListener, HandsOverAndClosesConnections) {
  TestListener listener;
  listener.Start(8);
  // No port was set, so the one to connect to is known only once BoundPort reports it.
  ASSERT_TRUE(WaitFor([&] { return listener.BoundPort() != 0; }));
  for (int i = 0; i < 2; ++i) {
    int s = ConnectTo(listener.BoundPort());
    char buffer[8];
    std::string got;
    // This loop ends only when the listener's side closes; a connection left open would hang the
    // test here.
    ssize_t n;
    while ((n = read(s, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(got, "hi");  // then the end of the connection: the loop closed it
    close(s);
  }
  EXPECT_EQ(listener.connections.load(), 2);
  EXPECT_TRUE(listener.samePeer.load());
  auto start = std::chrono::steady_clock::now();
  listener.StopAndWait();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(listener.listening.load(), 1);
}

TEST(TcpListener, PortInUseIsRetried) {
  int blocker = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  // On Linux a listening socket keeps its port even from a bind with SO_REUSEADDR, so the
  // listener's attempts must fail.
  ASSERT_EQ(listen(blocker, 1), 0);
  // The bind above asked for port 0, so the number the system chose has to be read back.
  socklen_t len = sizeof sa;
  getsockname(blocker, reinterpret_cast<sockaddr*>(&sa), &len);
  TestListener listener;
  listener.m_port = ntohs(sa.sin_port);
  listener.Start(8);
  // A second failure proves that the bind was tried again, not merely that the first one failed.
  ASSERT_TRUE(WaitFor([&] { return listener.bindFailures.load() >= 2; }));
  EXPECT_EQ(listener.listening.load(), 0);
  close(blocker);
  ASSERT_TRUE(WaitFor([&] { return listener.listening.load() == 1; }));
  EXPECT_EQ(listener.BoundPort(), ntohs(sa.sin_port));
}

}  // namespace
