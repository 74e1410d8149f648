// slowhttptest against the server on 127.0.0.1, bounded in connections and seconds: slow headers
// (slowloris) and slow bodies. While it runs, a normal client on another loopback address must
// still be served, and the server must hold no more connections than its per-address bound.
#include <gtest/gtest.h>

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
