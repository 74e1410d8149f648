// The version check against nginx over TLS with a certificate authority made for the test: a
// versions file read through the progress task, the replies that give no version information
// (including one of a gigabyte, refused after its first bytes), a server that never answers or is
// not trusted, cancellation, a task whose work never ran, and the newest version kept between
// starts.
#include "maker/version_check.h"

#include "maker/maker_query.h"

#include <fcntl.h>
#include <unistd.h>

#include "tests/maker/maker_peer.h"

namespace {

constexpr const char kVersionCheckVersionsPath[] = "/versions/quillmere_mac.txt";

class VersionCheckTest : public LMakerPeerTest {
 protected:
  // Runs the task as the "Checking for Updates" command does; its result.
  int Check(LVersionInfo* info) {
    LVersionCheckTask task(info);
    EXPECT_STREQ("Checking for Updates", task.Title());
    EXPECT_TRUE(LProgressTask::Run(&task, nullptr)) << "the work answers true whatever the download gave";
    return task.result;
  }
  LTestTaskRunner m_runner;
};

TEST_F(VersionCheckTest, AVersionsFileOverTlsFillsTheRecord) {
  Serve(kVersionCheckVersionsPath, "version=13.10&info=https://maker.example/new.html&download=https://maker.example/get\n");
  SetSite(kLMakerFilesSite, Site() + "/");
  LVersionInfo info;
  ASSERT_EQ(0, Check(&info));
  EXPECT_DOUBLE_EQ(13.10, info.newestVersion);
  EXPECT_STREQ("https://maker.example/new.html", info.infoAddress.c_str());
  ASSERT_GE(m_runner.host.lines.size(), 2u);
  EXPECT_EQ("0:Checking for updated version...", m_runner.host.lines[0]);
  EXPECT_EQ("1:This should be quick. Please wait a moment...", m_runner.host.lines[1]);
  EXPECT_EQ(1.0, m_runner.host.progress);
  const std::vector<std::string> requests = Requests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("\"GET /versions/quillmere_mac.txt HTTP/1.0\""), std::string::npos) << requests[0];
}

TEST_F(VersionCheckTest, RepliesWithoutVersionInformation) {
  struct Case {
    const char* name;
    std::string body;  // served as the versions file; none when empty
    std::string site;  // the files site set; Site() when empty
  };
  const std::string file = "version=14.0&info=https://maker.example/i&download=x";
  const std::vector<Case> cases = {
      {"a key missing", "version=14.0&info=https://maker.example/i", ""},
      {"keys out of order", "download=x&info=https://maker.example/i&version=14.0", ""},
      {"an info address that is no web address", "version=14.0&info=file:///etc/passwd&download=x", ""},
      {"a script address", "version=14.0&info=javascript:alert(1)&download=x", ""},
      {"a page that is not found names keys", "-", ""},
      {"an empty reply", " ", ""},
      {"a reply longer than the bound, whose first bytes hold the keys", file + std::string(4096, ' '), ""},
      {"plain http is not asked", file, PlainSite()},
      {"a site of another scheme", file, "ftp://localhost"},
  };
  // nginx's own 404 page carries no keys: give the missing page some that must not count.
  LTestWriteFile(PathOf("www/404.html"), file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.body == "-")
      unlink(PathOf(std::string("www") + kVersionCheckVersionsPath).c_str());
    else
      Serve(kVersionCheckVersionsPath, c.body);
    SetSite(kLMakerFilesSite, c.site.empty() ? Site() : c.site);
    LVersionInfo info;
    EXPECT_EQ(2, Check(&info));
    EXPECT_EQ(0, info.newestVersion);
  }
}

TEST_F(VersionCheckTest, AGigabyteVersionsFileIsRefusedAfterItsFirstBytes) {
  Serve(kVersionCheckVersionsPath, "version=99.0&info=https://maker.example/i&download=x&");
  // A sparse file: a gigabyte as the server sends it, nothing on the disk.
  const int fd = open(PathOf(std::string("www") + kVersionCheckVersionsPath).c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 1LL << 30), 0);
  close(fd);
  SetSite(kLMakerFilesSite, Site());
  LVersionInfo info;
  EXPECT_EQ(2, Check(&info));
  EXPECT_EQ(0, info.newestVersion);
  double newest = -1;
  EXPECT_EQ(2, GetNewestVersion(&newest, nullptr));
  EXPECT_EQ(0, newest);
  EXPECT_EQ(Setting("Settings", "NewerVersion"), "");
}

TEST_F(VersionCheckTest, AServerThatNeverAnswersOrIsNotTrustedFailsTheTransfer) {
  // Accepts the connection and says nothing: the waits end (cut short here) and nothing is read.
  LTestScriptedServer silent([](int, const std::atomic<bool>& stop) { LTestScriptedServer::Hold(stop); });
  SetSite(kLMakerFilesSite, "https://localhost:" + std::to_string(silent.Port()));
  m_runner.host.waitLimitMs = 200;
  LSetMakerFetchTimeoutLimit(300);
  LVersionInfo info;
  int rc = Check(&info);
  LSetMakerFetchTimeoutLimit(0);
  EXPECT_NE(0, rc);
  EXPECT_NE(1, rc);
  EXPECT_EQ(0, info.newestVersion);

  // A certificate for localhost signed by an authority nobody trusts.
  LTestNginx stranger;
  mkdir(PathOf("stranger").c_str(), 0700);
  ASSERT_TRUE(stranger.Start(PathOf("stranger"), Certs(), "stranger"));
  LTestWriteFile(PathOf("stranger/www/versions.txt"), "version=13.10&info=https://maker.example/new.html&download=x");
  SetSite(kLMakerFilesSite, "https://localhost:" + std::to_string(stranger.TlsPort()));
  rc = Check(&info);
  EXPECT_NE(0, rc);
  EXPECT_NE(1, rc);
  EXPECT_EQ(0, info.newestVersion);
}

TEST_F(VersionCheckTest, CancelAndATaskThatNeverRan) {
  Serve(kVersionCheckVersionsPath, "version=13.10&info=https://maker.example/new.html&download=x");
  SetSite(kLMakerFilesSite, Site());
  m_runner.host.cancel = true;
  LVersionInfo info;
  EXPECT_EQ(1, Check(&info));
  EXPECT_EQ(0, info.newestVersion);
  EXPECT_TRUE(Requests().empty());

  LSetProgressTaskRunner(nullptr);  // no window layer: the work never runs
  LVersionCheckTask task(&info);
  EXPECT_FALSE(LProgressTask::Run(&task, nullptr));
  EXPECT_EQ(2, task.result);
  LSetProgressTaskRunner(&m_runner);
}

TEST_F(VersionCheckTest, TheNewestVersionIsKeptAndAKnownNewerOneNeedsNoRequest) {
  Serve(kVersionCheckVersionsPath, "version=13.25&info=https://maker.example/new.html&download=x");
  SetSite(kLMakerFilesSite, Site());
  double newest = 0;
  ASSERT_EQ(0, GetNewestVersion(&newest, nullptr));
  EXPECT_DOUBLE_EQ(13.25, newest);
  EXPECT_EQ(Setting("Settings", "NewerVersion"), "1325");
  EXPECT_EQ(Requests(1).size(), 1u);
  ASSERT_EQ(0, GetNewestVersion(&newest, nullptr));
  EXPECT_DOUBLE_EQ(13.25, newest);
  EXPECT_EQ(Requests().size(), 1u) << "a stored newer version is used without going online";
  // A stored version that is not newer than this one does not stop the check.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "NewerVersion", "1300"));
  ASSERT_EQ(0, GetNewestVersion(&newest, nullptr));
  EXPECT_EQ(Requests(2).size(), 2u);
}

}  // namespace
