// The local socket folder and paths, the channel lock, and the process utilities.
#include "app/service/local_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/install/process_utils.h"
#include "tests/support/temp_folder.h"

namespace {

class LocalChannelTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    setenv("XDG_RUNTIME_DIR", Folder().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    LTempFolderTest::TearDown();
  }
};

TEST_F(LocalChannelTest, SocketsLiveInAPrivateFolderAndTooLongPathsAreRefused) {
  ASSERT_EQ(mkdir(PathOf("quillmere").c_str(), 0755), 0);  // made by someone with a looser mask
  LShortString path;
  ASSERT_TRUE(BuildPipePath(path, "quillmered"));
  EXPECT_EQ(std::string(path.c_str()), PathOf("quillmere/.spipe.quillmered"));
  struct stat st;
  ASSERT_EQ(stat(PathOf("quillmere").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(BuildPipePath(path, "../escape"));

  // A runtime folder so deep that the socket address can't hold the path: refused, never cut.
  const std::string deep = Folder() + "/" + std::string(100, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  EXPECT_FALSE(BuildPipePath(path, "quillmered"));
  EXPECT_TRUE(path.IsEmpty());
  int fd = 0;
  EXPECT_FALSE(ConnectPipe(&fd, "quillmered"));
  EXPECT_EQ(fd, -1);
  LChannelLock lock;
  EXPECT_FALSE(lock.TryAcquire("quillmered"));
}

TEST_F(LocalChannelTest, OnlyOneHolderOwnsAChannelUntilItLetsGo) {
  LChannelLock first, second;
  ASSERT_TRUE(first.TryAcquire("Quillmere"));
  EXPECT_TRUE(first.TryAcquire("Quillmere"));
  EXPECT_FALSE(second.TryAcquire("Quillmere"));
  EXPECT_TRUE(second.TryAcquire("quillmered"));  // another channel
  first.Release();
  LChannelLock third;
  EXPECT_TRUE(third.TryAcquire("Quillmere"));
  int fd = 0;
  EXPECT_FALSE(ConnectPipe(&fd, "Quillmere")) << "no socket file: nobody to connect to";
}

TEST(ProcessUtilsTest, VersionTextsAndProgramLookUp) {
  struct Case {
    const char* text;
    bool found;
    int32_t major, minor;
  };
  const Case cases[] = {{"V 12.5", true, 12, 5}, {"V12.5", true, 0, 0},  {"13.00", true, 13, 0},
                        {"1.2.3", true, 1, 2},   {"7", true, 7, 0},      {"", false, 0, 0}};
  for (const Case& c : cases) {
    int32_t major = -1, minor = -1;
    EXPECT_EQ(LParseVersionText(c.text, &major, &minor), c.found) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
  LShortString path;
  EXPECT_TRUE(FindProgramPath(path, "sh"));
  EXPECT_EQ(path.c_str()[0], '/');
  EXPECT_TRUE(FindProgramPath(path, "/opt/anything"));
  EXPECT_STREQ(path.c_str(), "/opt/anything");
  EXPECT_FALSE(FindProgramPath(path, "no-such-program-here"));
  EXPECT_FALSE(FindProgramPath(path, "sh; rm -rf /"));
}

}  // namespace
