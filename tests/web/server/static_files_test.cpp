// Opening beneath the web root by both ways (openat2 and the component walk), the name rule, the
// content types, and the not-found line that is written at most once per interval.
#include "web/server/static_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "tests/support/temp_folder.h"

namespace {

// Builds a small web root in a temporary folder beside a folder outside it, with links leading out
// of the root and within it. The opening tests resolve names from a descriptor on that root; the
// name, type, date and log tests call their functions directly and need none of the files.
class StaticFilesTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    mkdir(PathOf("root").c_str(), 0700);
    mkdir(PathOf("root/img").c_str(), 0700);
    mkdir(PathOf("out").c_str(), 0700);
    LTestWriteFile(PathOf("root/img/a.gif"), "GIF");
    LTestWriteFile(PathOf("out/secret"), "secret");
    symlink(PathOf("out").c_str(), PathOf("root/outdir").c_str());
    symlink("../out/secret", PathOf("root/up").c_str());
    // Unlike the other two links, this one stays beneath the root, so refusing it shows that links
    // are refused wherever they lead.
    symlink("img", PathOf("root/imgdir").c_str());
    rootFd = open(PathOf("root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  void TearDown() override {
    close(rootFd);
    LTempFolderTest::TearDown();
  }
  int rootFd = -1;
};

TEST_F(StaticFilesTest, BothWaysOpenOnlyPlainFilesBeneathTheRoot) {
  using Opener = int (*)(int, const char*);
  for (Opener open : {static_cast<Opener>(&LOpenBeneath), static_cast<Opener>(&LOpenBeneathByWalk)}) {
    int fd = open(rootFd, "img/a.gif");
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    // The buffer is larger than the three bytes of the file, so a count of 3 means the whole file
    // and nothing more.
    EXPECT_EQ(read(fd, buffer, sizeof buffer), 3);
    close(fd);
    // The third and fifth names lead back to the file just opened, yet must fail for the link and
    // the ".." in them.
    for (const char* name : {"outdir/secret", "up", "imgdir/a.gif", "../out/secret", "img/../img/a.gif", "img/missing"}) {
      fd = open(rootFd, name);
      EXPECT_LT(fd, 0) << name;
      if (fd >= 0) close(fd);
    }
  }
  // A folder is no file to serve.
  EXPECT_LT(LOpenBeneath(rootFd, "img"), 0);
}

TEST_F(StaticFilesTest, NameRule) {
  // The rule looks at each part between slashes: an empty part or one that starts with a dot
  // refuses the whole name.
  const std::pair<const char*, bool> names[] = {
      {"s.css", true},        {"img/a.gif", true},  {"", false},         {"img/", false},     {"img//a.gif", false},
      {"./s.css", false},     {"img/./a", false},   {"..", false},       {".hidden", false},  {"img/.tmp", false},
      {"a\\b", false},        {"a\nb", false},      {"/etc/passwd", false},
  };
  for (const auto& [name, ok] : names) EXPECT_EQ(LIsServableName(name), ok) << name;
}

TEST_F(StaticFilesTest, ContentTypes) {
  struct Case {
    const char* path;
    const char* type;
    int age;
    bool inlineShown;
  };
  // Case is ignored, the last extension decides (gz, not tar), and a dot in a folder name gives no
  // extension.
  const Case cases[] = {
      {"s.CSS", "text/css", 3600, true},          {"a/b.jpeg", "image/jpeg", 14400, true},
      {"x.js", "text/javascript", 3600, true},    {"doc.pdf", "application/pdf", 0, false},
      {"a.tar.gz", "application/octet-stream", 0, false}, {"dir.css/noext", "application/octet-stream", 0, false},
  };
  for (const auto& c : cases) {
    // No case expects -1, so an age left unset fails.
    int age = -1;
    bool shown = true;
    EXPECT_STREQ(LGetMimeType(c.path, &age, &shown), c.type) << c.path;
    EXPECT_EQ(age, c.age) << c.path;
    EXPECT_EQ(shown, c.inlineShown) << c.path;
  }
  char date[40], etag[48];
  LMakeHttpDate(date, 784111777);
  EXPECT_STREQ(date, "Sun, 06 Nov 1994 08:49:37 GMT");
  LMakeFileETag(etag, 1765796400, 1000);
  // 587230 is hex for 5796400, the last seven decimal digits of the time, and 3e8 is the size
  // 1000.
  EXPECT_STREQ(etag, "5872303e8");
}

TEST_F(StaticFilesTest, NotFoundIsLoggedAtMostOncePerInterval) {
  // The clock starts at 0, so the first note must be written though no interval has passed yet.
  std::atomic<int64_t> now{0};
  LWebNotFoundLog log([&] { return now.load(); }, 60000);
  for (int i = 0; i < 1000; ++i) log.Note("missing.gif", "10.0.0.1");
  EXPECT_EQ(log.Written(), 1);
  // Exactly one interval later is already enough for the second line.
  now += 60000;
  log.Note("missing.gif", "10.0.0.1");
  EXPECT_EQ(log.Written(), 2);
}

}  // namespace
