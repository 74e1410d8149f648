// The version check against nginx over TLS on 127.0.0.1 with a certificate authority made for the
// test: a versions file read through the progress task, the replies that give no version
// information, a server whose certificate is not trusted, no address set, cancellation, and a
// task whose work never ran.
#include "maker/version_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/tls_session.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

namespace {

// The progress window's stand-in: real waits, the status lines kept, Cancel pressed on request.
class RecordingHost : public LProgressTaskHost {
 public:
  bool Idle() override { return cancel; }
  int Sleep(unsigned ms) override { return cancel ? 1 : m_blocking.Sleep(ms); }
  int WaitForDescriptor(int fd, int timeoutMs) override {
    return cancel ? 1 : m_blocking.WaitForDescriptor(fd, timeoutMs);
  }
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override {
    return cancel ? 1 : m_blocking.WaitForDescriptors(set, timeoutMs);
  }
  void SetStatusText(const char* text, int line) override { lines.push_back(std::to_string(line) + ":" + text); }
  void SetProgress(double fraction) override { progress = fraction; }
  bool cancel = false;
  double progress = -1;
  std::vector<std::string> lines;

 private:
  LBlockingWaitHandler m_blocking;
};

class Runner : public LProgressTaskRunner {
 public:
  Runner() { LSetProgressTaskRunner(this); }
  ~Runner() { LSetProgressTaskRunner(nullptr); }
  bool RunTask(LProgressTask* task, void*) override {
    task->SetHost(&host);
    const bool answer = task->Work();
    task->SetHost(nullptr);
    return answer;
  }
  RecordingHost host;
};

std::string g_certs;

class VersionCheckTest : public LTempFolderTest {
 protected:
  static void SetUpTestSuite() {
    g_certs = LTestHome() + "/version-certs";
    mkdir(g_certs.c_str(), 0700);
    ASSERT_TRUE(LTestMakeCertificates(g_certs));
    ASSERT_TRUE(LTlsSetExtraTrustFile((g_certs + "/ca.pem").c_str()));
  }
  static void TearDownTestSuite() { LTlsSetExtraTrustFile(nullptr); }
  void SetUp() override {
    LTempFolderTest::SetUp();
    ASSERT_TRUE(m_nginx.Start(Folder(), g_certs, "good"));
  }
  void TearDown() override {
    m_nginx.Stop();
    LDeleteSettingForUser(LSettingsUser::kCurrent, "Maker", "VersionsAddress");
    LTempFolderTest::TearDown();
  }
  void Serve(const std::string& name, const std::string& body) { LTestWriteFile(PathOf("www/" + name), body); }
  void Address(const std::string& url) { ASSERT_TRUE(LSetCurrentUserSetting("Maker", "VersionsAddress", url.c_str())); }
  std::string Url(const std::string& path, const char* host = "localhost") {
    return "https://" + std::string(host) + ":" + std::to_string(m_nginx.TlsPort()) + path;
  }
  // Runs the task as the "Checking for Updates" command does; its result.
  int Check(LVersionInfo* info, Runner& runner) {
    LVersionCheckTask task(info);
    EXPECT_STREQ("Checking for Updates", task.Title());
    EXPECT_TRUE(LProgressTask::Run(&task, nullptr)) << "the work answers true whatever the download gave";
    return task.result;
  }

  LTestNginx m_nginx;
};

TEST_F(VersionCheckTest, AVersionsFileOverTlsFillsTheRecord) {
  Serve("versions.txt", "version=13.10&info=https://maker.example/new.html&download=https://maker.example/get\n");
  Address(Url("/versions.txt"));
  Runner runner;
  LVersionInfo info;
  ASSERT_EQ(0, Check(&info, runner));
  EXPECT_DOUBLE_EQ(13.10, info.newestVersion);
  EXPECT_STREQ("https://maker.example/new.html", info.infoAddress.c_str());
  EXPECT_GT(info.newestVersion, atof(kLProgramVersion));
  ASSERT_GE(runner.host.lines.size(), 2u);
  EXPECT_EQ("0:Checking for updated version...", runner.host.lines[0]);
  EXPECT_EQ("1:This should be quick. Please wait a moment...", runner.host.lines[1]);
  EXPECT_EQ(1.0, runner.host.progress);
}

TEST_F(VersionCheckTest, RepliesWithoutVersionInformation) {
  struct Case {
    const char* name;
    std::string body;  // served as /v.txt; none when empty
    std::string url;   // the address set; Url("/v.txt") when empty
  };
  const std::string file = "version=14.0&info=https://maker.example/i&download=x";
  const std::vector<Case> cases = {
      {"a key missing", "version=14.0&info=https://maker.example/i", ""},
      {"keys out of order", "download=x&info=https://maker.example/i&version=14.0", ""},
      {"an info address that is no web address", "version=14.0&info=file:///etc/passwd&download=x", ""},
      {"a page that is not found names keys", "", Url("/missing.txt")},
      {"an empty reply", " ", ""},
      {"plain http is not asked", file, "http://localhost:" + std::to_string(m_nginx.PlainPort()) + "/v.txt"},
      {"no address set", file, "-"},
  };
  // nginx's own 404 page carries no keys: give the missing page some that must not count.
  LTestWriteFile(PathOf("www/404.html"), file);
  Runner runner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve("v.txt", c.body.empty() ? file : c.body);
    if (c.url == "-") {
      LDeleteSettingForUser(LSettingsUser::kCurrent, "Maker", "VersionsAddress");
    } else {
      Address(c.url.empty() ? Url("/v.txt") : c.url);
    }
    LVersionInfo info;
    EXPECT_EQ(2, Check(&info, runner));
    EXPECT_EQ(0, info.newestVersion);
  }
}

TEST_F(VersionCheckTest, AnUntrustedServerFailsTheTransferAndCancelStops) {
  Serve("versions.txt", "version=13.10&info=https://maker.example/new.html&download=x");
  Runner runner;
  LVersionInfo info;
  // A certificate for localhost signed by an authority nobody trusts: the transfer fails.
  LTestNginx stranger;
  mkdir(PathOf("stranger").c_str(), 0700);
  ASSERT_TRUE(stranger.Start(PathOf("stranger"), g_certs, "stranger"));
  LTestWriteFile(PathOf("stranger/www/versions.txt"), "version=13.10&info=https://maker.example/new.html&download=x");
  Address("https://localhost:" + std::to_string(stranger.TlsPort()) + "/versions.txt");
  const int rc = Check(&info, runner);
  EXPECT_NE(0, rc);
  EXPECT_NE(1, rc);
  EXPECT_EQ(0, info.newestVersion);
  stranger.Stop();

  Address(Url("/versions.txt"));
  runner.host.cancel = true;
  EXPECT_EQ(1, Check(&info, runner));
  EXPECT_EQ(0, info.newestVersion);
}

TEST_F(VersionCheckTest, ATaskWhoseWorkNeverRanKeepsResultTwo) {
  Serve("versions.txt", "version=13.10&info=https://maker.example/new.html&download=x");
  Address(Url("/versions.txt"));
  LVersionInfo info;
  LVersionCheckTask task(&info);
  EXPECT_FALSE(LProgressTask::Run(&task, nullptr)) << "no window layer in this process";
  EXPECT_EQ(2, task.result);
}

}  // namespace
