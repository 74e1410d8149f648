// slowhttptest against the server on 127.0.0.1, bounded in connections and seconds: slow headers
// (slowloris) and slow bodies. While it runs, a normal client on another loopback address must
// still be served, and the server must hold no more connections than its per-address bound.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/web/server/web_server_fixture.h"

namespace {

class SlowClientsTest : public WebServerFixture {
 protected:
  void SetUp() override {
    WebServerFixture::SetUp();
    LTestWriteFile(PathOf("www/index.html"), "<html>ok</html>");
    pages.Register("form", [](LWebRequest& r) { r.SendStatus("200 OK", "stored", false); }, kLPageNoFlags);
    settings.limits.headMs = 1500;
    settings.limits.idleMs = 1500;
    settings.limits.bodyBaseMs = 1000;
    settings.limits.bodyFloorBytesPerSecond = 4096;
    settings.limits.maxPerAddress = 32;
    settings.limits.rates.connectionShort = 100000;  // let the attack reach the connection bounds
    settings.limits.rates.connectionLong = 1000000;
    StartServer();
  }
  // Runs slowhttptest with the mode's arguments while a normal client asks for a page every 200 ms.
  void RunAttack(std::vector<std::string> mode) {
    std::vector<std::string> argv = {"slowhttptest", "-c", "150", "-i", "1", "-r", "150", "-l", "4", "-p", "2", "-x", "8"};
    argv.insert(argv.end(), mode.begin(), mode.end());
    std::atomic<bool> done{false};
    std::thread attack([&] {
      std::string out;
      LTestRun(argv, &out);
      done = true;
    });
    int served = 0, asked = 0, most = 0;
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      most = std::max(most, server->ActiveConnections());
      ++asked;
      if (StatusOf(Get("/index.html", "", "127.0.0.2")) == "HTTP/1.1 200 OK") ++served;
    }
    attack.join();
    EXPECT_GT(asked, 5);
    EXPECT_EQ(served, asked);
    EXPECT_LE(most, 33);
  }
};

TEST_F(SlowClientsTest, SlowHeadersLeaveOtherClientsServed) {
  RunAttack({"-H", "-u", Url("/index.html")});
}

TEST_F(SlowClientsTest, SlowBodiesLeaveOtherClientsServed) {
  RunAttack({"-B", "-s", "8192", "-u", Url("/form")});
}

}  // namespace

namespace {

// Bodies that come slower than the floor rate, from few addresses holding many connections: each
// is cut with 408 once the grace period is over, a body too large for a request without a session
// is refused at once, and an address of its own still finds a place while they are held.
class SlowBodyFloodTest : public WebServerFixture {
 protected:
  void SetUp() override {
    WebServerFixture::SetUp();
    pages.Register("logon", [this](LWebRequest& r) {
      ++stored;
      r.SendStatus("200 OK", "stored", false);
    }, kLPageNoFlags);
    settings.limits.bodyBaseMs = 400;
    settings.limits.bodyFloorBytesPerSecond = 4096;
    settings.limits.maxConnections = 48;
    settings.limits.maxPerAddress = 16;
    settings.limits.reservedConnections = 12;
    settings.limits.rates.connectionShort = 100000;
    settings.limits.rates.connectionLong = 1000000;
    StartServer();
  }
  std::atomic<int> stored{0};
};

TEST_F(SlowBodyFloodTest, SlowBodiesAreCutAndOtherAddressesKeepTheirPlaces) {
  // Too large without a session: 413 before a byte of the body is read.
  std::string reply = LTestExchange(
      port, "POST /logon HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2900000\r\n\r\n101=a", 3000, "127.0.0.5");
  EXPECT_EQ(StatusOf(reply), "HTTP/1.1 413 Content Too Large");

  // Four addresses with sixteen connections each, every one a body of 8000 bytes sent a byte at a time.
  std::vector<int> slow;
  for (int a = 0; a < 4; ++a) {
    const std::string source = "127.0.1." + std::to_string(a + 1);
    for (int i = 0; i < 16; ++i) {
      int fd = LTestConnect(port, source.c_str());
      if (fd < 0) continue;
      (void)LTestSendAll(fd, "POST /logon HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 8000\r\n\r\n1");
      slow.push_back(fd);
    }
  }
  for (int i = 0; i < 50 && server->ActiveConnections() < 36; ++i) usleep(10000);
  // The flood holds no more than the places kept from it allow...
  EXPECT_LE(server->ActiveConnections(), 48 - 12 + 4 * 2);
  // ...and a normal client of another address is served while it lasts.
  for (const char* source : {"127.0.2.1", "127.0.2.2", "127.0.2.3"}) {
    auto start = std::chrono::steady_clock::now();
    reply = LTestExchange(port,
                          "POST /logon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 5\r\n\r\n101=a",
                          3000, source);
    EXPECT_EQ(BodyOf(reply), "stored") << source << "\n" << reply;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  }
  // One byte every 100 ms is far below the floor: each held connection ends with 408 soon after the
  // grace period, long before its body could have come.
  auto start = std::chrono::steady_clock::now();
  int cut = 0, closedOnes = 0;
  for (int round = 0; round < 30 && closedOnes < static_cast<int>(slow.size()); ++round) {
    usleep(100000);
    for (int& fd : slow) {
      if (fd < 0) continue;
      (void)send(fd, "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      struct pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) continue;
      bool closed = false;
      std::string got = LTestReadAll(fd, 200, &closed);
      if (StatusOf(got) == "HTTP/1.1 408 Request Timeout") ++cut;
      close(fd);
      fd = -1;
      ++closedOnes;
    }
  }
  for (int fd : slow)
    if (fd >= 0) close(fd);
  EXPECT_EQ(closedOnes, static_cast<int>(slow.size()));
  EXPECT_GE(cut, 36);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(stored.load(), 3);
}

}  // namespace
