#pragma once
// The maker's servers for the tests: nginx over TLS on 127.0.0.1 with a certificate authority made
// at test time with openssl, files served from the test's folder, every request in its access log;
// settings reset per test; a progress-window stand-in whose waits are real but cut short, so a
// server that never answers fails a transfer at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "net/tls_session.h"
#include "net/web_links.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

// Real waits, each at most waitLimitMs; status lines kept; Cancel pressed on request.
class LTestMakerHost : public LProgressTaskHost {
 public:
  bool Idle() override { return cancel; }
  int Sleep(unsigned ms) override { return cancel ? 1 : m_blocking.Sleep(std::min<unsigned>(ms, waitLimitMs)); }
  int WaitForDescriptor(int fd, int timeoutMs) override {
    return cancel ? 1 : m_blocking.WaitForDescriptor(fd, std::min(timeoutMs, waitLimitMs));
  }
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override {
    return cancel ? 1 : m_blocking.WaitForDescriptors(set, std::min(timeoutMs, waitLimitMs));
  }
  void SetStatusText(const char* text, int line) override { lines.push_back(std::to_string(line) + ":" + text); }
  void SetProgress(double fraction) override { progress = fraction; }
  bool cancel = false;
  int waitLimitMs = 5000;
  double progress = -1;
  std::vector<std::string> lines;

 private:
  LBlockingWaitHandler m_blocking;
};

// Runs every progress task at once on the host above.
class LTestTaskRunner : public LProgressTaskRunner {
 public:
  LTestTaskRunner() { LSetProgressTaskRunner(this); }
  ~LTestTaskRunner() { LSetProgressTaskRunner(nullptr); }
  bool RunTask(LProgressTask* task, void*) override {
    task->SetHost(&host);
    const bool answer = task->Work();
    task->SetHost(nullptr);
    return answer;
  }
  LTestMakerHost host;
};

class LMakerPeerTest : public LTempFolderTest {
 protected:
  static void SetUpTestSuite() {
    Certs() = LTestHome() + "/maker-certs";
    if (mkdir(Certs().c_str(), 0700) == 0) {
      ASSERT_TRUE(LTestMakeCertificates(Certs()));
    }
    ASSERT_TRUE(LTlsSetExtraTrustFile((Certs() + "/ca.pem").c_str()));
  }
  static void TearDownTestSuite() { LTlsSetExtraTrustFile(nullptr); }
  static std::string& Certs() {
    static std::string folder;
    return folder;
  }
  void SetUp() override {
    LTempFolderTest::SetUp();
    // Every test starts from no settings at all: nothing is cached, so removing the files does it.
    LTestRemoveTree(LTestHome() + "/.config");
    LShortString shared;
    if (LGetSharedSettingsPath(shared)) unlink(shared.c_str());
    ASSERT_TRUE(m_nginx.Start(Folder(), Certs(), "good"));
  }
  void TearDown() override {
    m_nginx.Stop();
    LTempFolderTest::TearDown();
  }
  void Serve(const std::string& path, const std::string& body) {
    const std::string file = PathOf("www" + path);
    for (size_t at = file.find('/', PathOf("www").size() + 1); at != std::string::npos; at = file.find('/', at + 1))
      mkdir(file.substr(0, at).c_str(), 0700);
    LTestWriteFile(file, body);
  }
  std::string Site(const char* host = "localhost") const {
    return "https://" + std::string(host) + ":" + std::to_string(m_nginx.TlsPort());
  }
  std::string PlainSite() const { return "http://localhost:" + std::to_string(m_nginx.PlainPort()); }
  static void SetSite(const char* key, const std::string& value) {
    ASSERT_TRUE(LSetCurrentUserSetting(kLWebLinksSection, key, value.c_str()));
  }
  // Every maker address pointed at the test's server.
  void SetAllSites() {
    for (const char* key : {kLMakerWebSite, kLMakerAltWebSite, kLMakerSecureSite, kLMakerFilesSite, kLMakerCgiSite,
                            kLMakerFacebookPage, kLMakerTwitterPage})
      SetSite(key, Site());
  }
  // The requests the server has answered, one line each. nginx logs a request just after its
  // reply, so this waits (patience, not a measurement) until at least `expected` lines are there.
  std::vector<std::string> Requests(size_t expected = 0) const {
    std::vector<std::string> lines = LoggedRequests();
    for (int i = 0; i < 300 && lines.size() < expected; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lines = LoggedRequests();
    }
    return lines;
  }
  std::vector<std::string> LoggedRequests() const {
    std::vector<std::string> lines;
    const std::string log = LTestReadFile(m_nginx.AccessLog());
    for (size_t at = 0; at < log.size();) {
      size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      if (end > at) lines.push_back(log.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  static std::string Setting(const char* section, const char* key) {
    LLongString value;
    LGetSettingLongForUser(LSettingsUser::kCurrent, section, key, "", &value);
    return value.c_str();
  }

  LTestNginx m_nginx;
};
