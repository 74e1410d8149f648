#pragma once
// A web server on 127.0.0.1 with a free port, its own web root, session folder and page registry,
// limits shrunk for tests and a rate-limit clock the test moves.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/web_client.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"
#include "web/server/web_server.h"

class WebServerFixture : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    mkdir(PathOf("www").c_str(), 0700);
    settings.address = htonl(INADDR_LOOPBACK);
    settings.port = 0;
    settings.webRoot = PathOf("www");
    settings.sessionFolder = PathOf("SessionData");
    settings.pages = &pages;
    settings.clock = [this] { return now.load(); };
    settings.limits.idleMs = 3000;
    settings.limits.headMs = 2000;
    settings.limits.sessionPenaltyMs = 0;
    settings.limits.retryDelayMs = 50;
    // The normal priority: on a busy test machine niced threads can miss the shrunk time-outs.
    settings.limits.threadPriority = 31;
  }
  void TearDown() override {
    if (server) server->Stop();
    server.reset();
    LTempFolderTest::TearDown();
  }
  // Starts the server with the settings as the test left them.
  void StartServer() {
    server = std::make_unique<LWebServer>(settings);
    ASSERT_TRUE(server->Start());
    port = server->Port();
    ASSERT_NE(port, 0);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  // The reply is read until the server closes the connection; waitMs bounds a silence only, and is
  // wide because a page that reads every record or draws a PDF can take seconds in the sanitizer
  // build on a loaded machine.
  std::string Get(const std::string& path, const std::string& headers = "", const char* source = "127.0.0.1",
                  int waitMs = 20000) {
    return LTestExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n",
                         waitMs, source);
  }

  std::atomic<int64_t> now{1000};
  LWebPageRegistry pages;
  LWebServerSettings settings;
  std::unique_ptr<LWebServer> server;
  uint16_t port = 0;
};

// The status line of a reply ("HTTP/1.1 200 OK"), empty when there is none.
inline std::string StatusOf(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }
// The body of a reply.
inline std::string BodyOf(const std::string& reply) {
  size_t at = reply.find("\r\n\r\n");
  return at == std::string::npos ? "" : reply.substr(at + 4);
}
inline bool HasHeader(const std::string& reply, const std::string& line) {
  return reply.substr(0, reply.find("\r\n\r\n") + 2).find("\r\n" + line + "\r\n") != std::string::npos;
}
