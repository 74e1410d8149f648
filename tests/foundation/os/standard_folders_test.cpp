// Standard folders from the environment, checked against xdg-user-dir reading the same files.
#include "foundation/os/standard_folders.h"

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Points HOME and the XDG variables at the test's folder; restores them afterwards.
class StandardFoldersTest : public LTempFolderTest {
 protected:
  // The old values are saved before anything changes. The XDG variables are then unset, so that
  // the settings of whoever runs the tests cannot decide a result.
  void SetUp() override {
    LTempFolderTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const char* v = getenv(name);
      m_saved.push_back({name, v ? v : "", v != nullptr});
    }
    setenv("HOME", Folder().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    // A variable that was unset is unset again and not left as an empty string.
    for (const auto& s : m_saved) s.had ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    LTempFolderTest::TearDown();
  }
  std::string Get(int code) {
    char buf[260];
    return LGetStandardFolderPath(code, buf, sizeof buf) ? buf : "<none>";
  }
  // Asks the system's own tool, whose answer ends in a newline that has to go before comparing.
  std::string XdgUserDir(const char* key) {
    std::string out;
    if (LTestRun({"xdg-user-dir", key}, &out) != 0) return "<failed>";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

 private:
  // An unset variable and an empty one both have an empty value; the flag tells them apart.
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<Saved> m_saved;
};

TEST_F(StandardFoldersTest, BaseFoldersComeFromTheEnvironment) {
  EXPECT_EQ(Get(kLApplicationSupportDirectory), "<none>") << "unset: the caller's fallback applies";
  EXPECT_EQ(Get(kLCachesDirectory), "<none>");
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  setenv("XDG_CACHE_HOME", "/srv/cache", 1);
  EXPECT_EQ(Get(kLApplicationSupportDirectory), "/srv/data");
  EXPECT_EQ(Get(kLCachesDirectory), "/srv/cache");
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(Get(kLApplicationSupportDirectory), "<none>") << "relative values are ignored";
  // The slash and 300 letters do not fit the 260 bytes that Get offers, and the call fails instead
  // of giving a cut path.
  setenv("XDG_DATA_HOME", ("/" + std::string(300, 'd')).c_str(), 1);
  EXPECT_EQ(Get(kLApplicationSupportDirectory), "<none>") << "too long for the buffer";
  EXPECT_EQ(Get(12345), "<none>");
}

TEST_F(StandardFoldersTest, HomeFolder) {
  char buf[260];
  ASSERT_TRUE(LGetHomeFolderPath(buf, sizeof buf));
  EXPECT_EQ(std::string(buf), Folder());
  // Four bytes cannot hold the folder's path. The call fails and leaves an empty string, so no
  // partial path can be used by mistake.
  char tiny[4];
  EXPECT_FALSE(LGetHomeFolderPath(tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
  setenv("HOME", "not/absolute", 1);
  ASSERT_TRUE(LGetHomeFolderPath(buf, sizeof buf)) << "the password entry stands in";
  EXPECT_EQ(buf[0], '/');
}

// Each file is read both by our code and by xdg-user-dir, and both must give the expected path.
// The cases cover $HOME at the start of a value, an absolute path after other lines, and a key
// given twice, where the last one wins: A, then B, gives B.
TEST_F(StandardFoldersTest, DocumentsAgreeWithXdgUserDir) {
  const std::string config = PathOf(".config");
  LTestRun({"mkdir", "-p", config});
  struct Case {
    const char* line;
    std::string expected;
  };
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", Folder() + "/Papers"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", Folder() + "/B"},
  };
  for (const auto& c : cases) {
    LTestWriteFile(config + "/user-dirs.dirs", c.line);
    EXPECT_EQ(Get(kLDocumentDirectory), c.expected) << c.line;
    EXPECT_EQ(XdgUserDir("DOCUMENTS"), c.expected) << c.line;
  }
  // Not configured: no answer here (xdg-user-dir then prints the home folder; our callers
  // use their own fallback below it).
  LTestWriteFile(config + "/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
  EXPECT_EQ(Get(kLDocumentDirectory), "<none>");
  // XDG_CONFIG_HOME moves the file.
  LTestRun({"mkdir", "-p", PathOf("cfg")});
  LTestWriteFile(PathOf("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Moved\"\n");
  // The file under .config is still there without a documents entry, so the answer "Moved" can
  // only come from the new place.
  setenv("XDG_CONFIG_HOME", PathOf("cfg").c_str(), 1);
  EXPECT_EQ(Get(kLDocumentDirectory), Folder() + "/Moved");
  EXPECT_EQ(XdgUserDir("DOCUMENTS"), Folder() + "/Moved");
}

TEST(ExecutablePathTest, NamesThisProgram) {
  char buf[4096];
  ASSERT_TRUE(LGetExecutableFilePath(buf, sizeof buf));
  EXPECT_NE(std::string(buf).find("foundation_tests"), std::string::npos) << buf;
  // Three bytes are too few for the path, which is reported as a failure.
  char tiny[3];
  EXPECT_FALSE(LGetExecutableFilePath(tiny, sizeof tiny));
}

}  // namespace
