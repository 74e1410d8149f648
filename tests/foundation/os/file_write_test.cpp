// Replacing a file whole through a temporary file beside it.
#include "foundation/os/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

class FileWriteTest : public LTempFolderTest {
 protected:
  // Gives hidden entries too, so a temporary file left behind shows up. The order is that of
  // readdir, which does not matter to callers that expect a single name. A folder that cannot be
  // opened gives an empty list.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    DIR* dir = opendir(Folder().c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    if (dir) closedir(dir);
    return names;
  }
};

// The permission bits with set-id and sticky bits included, or 0 when the path cannot be examined,
// which matches none of the modes expected here.
mode_t FileWriteModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST_F(FileWriteTest, ReplacesAFileWholeAndLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    std::string name;
    bool existed;
    mode_t mode;
  };
  const Case cases[] = {
      {"a new file", "new.txt", false, 0600},
      {"an existing file", "old.txt", true, 0600},
      {"with a mode of its own", "unit.service", true, 0644},
      // the temporary file's name is cut to fit a folder entry
      {"the longest name a folder takes", std::string(255, 'n'), true, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf(c.name);
    // The old text is longer than the new, so writing over it in place without truncating would
    // leave a tail that the comparison finds.
    if (c.existed) LTestWriteFile(path, "the old text, longer than the new one\n");
    const std::string text = "new\n";
    ASSERT_TRUE(LReplaceFileWith(path.c_str(), text.data(), text.size(), c.mode));
    EXPECT_EQ(LTestReadFile(path), text);
    EXPECT_EQ(FileWriteModeOf(path), c.mode);
    EXPECT_EQ(Names(), std::vector<std::string>{c.name});
    // The cases share one folder, and the check on its names allows only the current file.
    unlink(path.c_str());
  }
}

TEST_F(FileWriteTest, AReplacementThatCannotBeMadeLeavesTheTargetAsItWas) {
  const std::string target = PathOf("kept.txt");
  LTestWriteFile(target, "kept\n");
  EXPECT_FALSE(LReplaceFileWith(PathOf("missing/file.txt").c_str(), "x", 1));
  EXPECT_FALSE(LReplaceFileWith((Folder() + "/").c_str(), "x", 1));  // a folder, no file name
  // A file where the target's folder should be.
  EXPECT_FALSE(LReplaceFileWith((target + "/inside.txt").c_str(), "x", 1));
  EXPECT_EQ(LTestReadFile(target), "kept\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"});
}

TEST_F(FileWriteTest, TheTemporaryFileIsHiddenPrivateAndLockedUntilItsWriterCloses) {
  const std::string target = PathOf("ledger.txt");
  std::string temp;
  const int fd = LCreateTempFileBeside(target.c_str(), temp);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(temp.rfind(PathOf(".ledger.txt."), 0), 0u) << temp;
  EXPECT_EQ(FileWriteModeOf(temp), 0600u);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  // A second open has a lock state of its own, so flock conflicts with the writer's lock even
  // inside one process. LOCK_NB makes the attempt fail at once instead of hanging the test.
  const int reader = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_NE(flock(reader, LOCK_SH | LOCK_NB), 0);
  ASSERT_TRUE(LWriteAll(fd, "x\n", 2));
  ASSERT_TRUE(LCommitTempFile(fd, temp.c_str(), target.c_str()));
  // The rename changes the name and not the file, so the reader's descriptor still refers to what
  // is now ledger.txt.
  EXPECT_NE(flock(reader, LOCK_SH | LOCK_NB), 0);  // still the writer's after the rename
  // The commit leaves the descriptor open and the caller closes it, which is what releases the
  // lock.
  close(fd);
  EXPECT_EQ(flock(reader, LOCK_SH | LOCK_NB), 0);
  close(reader);
  EXPECT_EQ(LTestReadFile(target), "x\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"ledger.txt"});
}
