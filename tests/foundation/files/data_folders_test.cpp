// The program's data folders in a temporary HOME: where they are, that they are made private,
// and that names and environments that would lead elsewhere are refused.
#include "foundation/files/data_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/os/standard_folders.h"
#include "tests/support/temp_folder.h"

namespace {

class DataFoldersTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      const char* v = getenv(name);
      m_saved.push_back({name, v ? v : "", v != nullptr});
    }
    setenv("HOME", Folder().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    m_oldMask = umask(0);  // the modes given at creation must be the final ones by themselves
  }
  void TearDown() override {
    umask(m_oldMask);
    for (const auto& s : m_saved) s.had ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    LTempFolderTest::TearDown();
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  };
  std::vector<Saved> m_saved;
  mode_t m_oldMask = 077;
};

TEST_F(DataFoldersTest, FallbacksBelowHomeAreCreatedPrivate) {
  LShortString path;
  ASSERT_TRUE(LGetSharedFolder(path));
  EXPECT_EQ(path.View(), PathOf(".local/share/Quillmere/Shared"));
  EXPECT_TRUE(LDirectoryExists(path));
  for (const char* p : {".local", ".local/share", ".local/share/Quillmere", ".local/share/Quillmere/Shared"}) {
    EXPECT_EQ(ModeOf(PathOf(p)), 0700u) << p;
  }
  ASSERT_TRUE(LGetUserAppSupportFolder(path));
  EXPECT_EQ(path.View(), PathOf(".local/share"));
  ASSERT_TRUE(LGetCachesFolder(path));
  EXPECT_EQ(path.View(), PathOf(".cache/Quillmere"));
  EXPECT_EQ(ModeOf(path.c_str()), 0700u);
}

TEST_F(DataFoldersTest, XdgVariablesMoveTheFolders) {
  setenv("XDG_DATA_HOME", PathOf("data").c_str(), 1);
  setenv("XDG_CACHE_HOME", PathOf("cache").c_str(), 1);
  LShortString path;
  ASSERT_TRUE(LGetAppSupportFolder(path));
  EXPECT_EQ(path.View(), PathOf("data/Quillmere"));
  ASSERT_TRUE(LGetSharedSubfolder("Logs", path));
  EXPECT_EQ(path.View(), PathOf("data/Quillmere/Shared/Logs"));
  EXPECT_EQ(ModeOf(path.c_str()), 0700u);
  ASSERT_TRUE(LGetAppSupportSubfolder("Backups", path));
  EXPECT_EQ(path.View(), PathOf("data/Quillmere/Backups"));
  ASSERT_TRUE(LGetCachesFolder(path));
  EXPECT_EQ(path.View(), PathOf("cache/Quillmere"));
  EXPECT_FALSE(LDirectoryExists(PathOf(".local").c_str())) << "nothing below HOME when XDG says otherwise";
}

TEST_F(DataFoldersTest, SubfolderNamesCannotLeaveTheirFolder) {
  for (const char* name : {"..", "../Escaped", "a/b", "/tmp/x", "", ".", "x\ny"}) {
    LShortString path("junk");
    EXPECT_FALSE(LGetSharedSubfolder(name, path)) << name;
    EXPECT_TRUE(path.IsEmpty()) << name;
    EXPECT_FALSE(LGetAppSupportSubfolder(name, path)) << name;
  }
  LShortString none;
  EXPECT_FALSE(LGetSharedSubfolder(nullptr, none));
  EXPECT_FALSE(LDirectoryExists(PathOf(".local/share/Quillmere/Escaped").c_str()));
  EXPECT_FALSE(LDirectoryExists(PathOf(".local/share/Escaped").c_str()));
}

TEST_F(DataFoldersTest, FoldersThatCannotBeMadeOrDoNotFitFail) {
  LShortString path("junk");
  setenv("XDG_DATA_HOME", "/proc/qm-not-writable", 1);
  EXPECT_FALSE(LGetSharedFolder(path));
  EXPECT_TRUE(path.IsEmpty());
  // A configured folder too long for a path buffer is not cut into another folder's name.
  std::string deep = PathOf(std::string(250, 'x'));
  setenv("XDG_DATA_HOME", deep.c_str(), 1);
  EXPECT_FALSE(LGetAppSupportFolder(path));
  EXPECT_FALSE(LGetUserFolder(path, kLApplicationSupportDirectory, ".local/share"));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_FALSE(LDirectoryExists(PathOf(".local").c_str())) << "no silent fallback below HOME";
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", ("/" + std::string(255, 'h')).c_str(), 1);
  EXPECT_FALSE(LGetAppSupportFolder(path)) << "home plus fallback does not fit";
}

TEST_F(DataFoldersTest, UserFolderFallbackAndTilde) {
  LShortString path;
  ASSERT_TRUE(LGetUserFolder(path, kLDocumentDirectory, "Documents"));
  EXPECT_EQ(path.View(), PathOf("Documents"));
  ASSERT_TRUE(LGetUserFolder(path, kLDocumentDirectory, "~/Documents"));
  EXPECT_EQ(path.View(), PathOf("Documents"));
  EXPECT_FALSE(LDirectoryExists(path)) << "looking a folder up does not create it";
}

TEST_F(DataFoldersTest, CachedSharedFolderIsTheSharedFolder) {
  // The cache may have been filled by an earlier test of this process under another HOME;
  // its text must at least be a Shared folder that exists.
  std::string cached = LGetSharedFolderCached();
  ASSERT_FALSE(cached.empty());
  EXPECT_EQ(cached.substr(cached.size() - 17), "/Quillmere/Shared");
  EXPECT_EQ(std::string(LGetSharedFolderCached()), cached);
}

TEST(ExecutablePathTest, FoundationNamesThisProgram) {
  char buf[260];
  ASSERT_TRUE(LGetExecutablePath(buf, sizeof buf));
  EXPECT_TRUE(LFileExists(buf));
}

}  // namespace
