// File tests, copies and folder creation against the real file system: modes under umask 0,
// replacement of an existing destination, links, and the failures of missing and unwritable places.
#include "foundation/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

mode_t FileOpsModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Runs the test body with umask 0, the setting under which the modes given to mkdir and open
// are the final ones.
class UmaskZero {
 public:
  UmaskZero() : m_old(umask(0)) {}
  ~UmaskZero() { umask(m_old); }

 private:
  mode_t m_old;
};

class FileOpsTest : public LTempFolderTest {};

TEST_F(FileOpsTest, ExistenceTests) {
  LTestWriteFile(PathOf("f"), "x");
  EXPECT_TRUE(LFileExists(PathOf("f").c_str()));
  EXPECT_TRUE(LFileExists(Folder().c_str()));
  EXPECT_FALSE(LFileExists(PathOf("missing").c_str()));
  EXPECT_FALSE(LFileExists(""));
  EXPECT_FALSE(LFileExists(nullptr));
  EXPECT_TRUE(LDirectoryExists(Folder().c_str()));
  EXPECT_FALSE(LDirectoryExists(PathOf("f").c_str()));
  EXPECT_FALSE(LDirectoryExists(PathOf("missing").c_str()));
  EXPECT_FALSE(LDirectoryExists(""));
}

TEST_F(FileOpsTest, CreateFolderPathMakesParentsPrivate) {
  UmaskZero mask;
  std::string deep = PathOf("a/b/c");
  EXPECT_TRUE(LCreateFolderPath(deep.c_str()));
  EXPECT_TRUE(LDirectoryExists(deep.c_str()));
  EXPECT_EQ(FileOpsModeOf(PathOf("a")), 0700u);
  EXPECT_EQ(FileOpsModeOf(deep), 0700u);
  EXPECT_FALSE(LCreateFolderPath(deep.c_str())) << "an existing folder is not made again";
  EXPECT_TRUE(LCreateFolderPath(PathOf("x/y/").c_str())) << "a trailing separator names the same folder";
  EXPECT_TRUE(LDirectoryExists(PathOf("x/y").c_str()));
}

TEST_F(FileOpsTest, CreateFolderPathFailsWhereNothingCanBeMade) {
  LTestWriteFile(PathOf("file"), "x");
  EXPECT_FALSE(LCreateFolderPath(PathOf("file/sub").c_str()));
  EXPECT_FALSE(LCreateFolderPath("/proc/qm-no-such-folder/sub"));
  EXPECT_FALSE(LCreateFolderPath(""));
  EXPECT_FALSE(LCreateFolderPath(nullptr));
  if (geteuid() != 0) {
    LCreateFolderPath(PathOf("ro").c_str());
    chmod(PathOf("ro").c_str(), 0500);
    EXPECT_FALSE(LCreateFolderPath(PathOf("ro/sub").c_str()));
  }
}

TEST_F(FileOpsTest, CopyFileCopiesDataAndTimesWithPrivateMode) {
  UmaskZero mask;
  LTestWriteFile(PathOf("src"), std::string(200000, 'q') + "end");
  chmod(PathOf("src").c_str(), 0644);
  struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  utimensat(AT_FDCWD, PathOf("src").c_str(), times, 0);
  (void)setxattr(PathOf("src").c_str(), "user.qm", "v1", 2, 0);  // where the file system has them

  ASSERT_TRUE(LCopyFile(PathOf("src").c_str(), PathOf("dst").c_str()));
  EXPECT_EQ(LTestReadFile(PathOf("dst")), LTestReadFile(PathOf("src")));
  EXPECT_EQ(FileOpsModeOf(PathOf("dst")), 0600u) << "never readable by others";
  struct stat st;
  ASSERT_EQ(stat(PathOf("dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  char value[8] = {0};
  if (getxattr(PathOf("src").c_str(), "user.qm", value, sizeof value) == 2) {
    EXPECT_EQ(getxattr(PathOf("dst").c_str(), "user.qm", value, sizeof value), 2);
    EXPECT_STREQ(value, "v1");
  }
}

TEST_F(FileOpsTest, CopyFileReplacesAnExistingDestinationWhole) {
  LTestWriteFile(PathOf("src"), "new");
  LTestWriteFile(PathOf("dst"), "old and longer");
  ASSERT_TRUE(LCopyFile(PathOf("src").c_str(), PathOf("dst").c_str()));
  EXPECT_EQ(LTestReadFile(PathOf("dst")), "new");
  // No temporary file is left beside it.
  std::string out;
  LTestRun({"ls", "-A", Folder()}, &out);
  EXPECT_EQ(out, "dst\nsrc\n");
}

TEST_F(FileOpsTest, CopyFileDoesNotFollowLinks) {
  LTestWriteFile(PathOf("target"), "target");
  LTestWriteFile(PathOf("src"), "src");
  ASSERT_EQ(symlink(PathOf("target").c_str(), PathOf("dst").c_str()), 0);
  ASSERT_TRUE(LCopyFile(PathOf("src").c_str(), PathOf("dst").c_str()));
  EXPECT_EQ(LTestReadFile(PathOf("target")), "target") << "the link's target is untouched";
  EXPECT_EQ(LTestReadFile(PathOf("dst")), "src");

  ASSERT_EQ(symlink("target", PathOf("link").c_str()), 0);
  ASSERT_TRUE(LCopyFile(PathOf("link").c_str(), PathOf("linkcopy").c_str()));
  char buf[64] = {0};
  EXPECT_EQ(readlink(PathOf("linkcopy").c_str(), buf, sizeof buf - 1), 6);
  EXPECT_STREQ(buf, "target");
}

TEST_F(FileOpsTest, CopyFileFailures) {
  LTestWriteFile(PathOf("src"), "x");
  EXPECT_FALSE(LCopyFile(PathOf("missing").c_str(), PathOf("d1").c_str()));
  EXPECT_FALSE(LCopyFile(PathOf("src").c_str(), PathOf("nofolder/d2").c_str()));
  EXPECT_FALSE(LCopyFile(Folder().c_str(), PathOf("d3").c_str())) << "folders are not files";
  EXPECT_FALSE(LCopyFile(PathOf("src").c_str(), "/proc/qm-copy"));
  EXPECT_FALSE(LCopyFile("", PathOf("d4").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("d1").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("d3").c_str()));
}

TEST_F(FileOpsTest, ReadIntoBufferAlwaysTerminates) {
  LTestWriteFile(PathOf("f"), "0123456789");
  int fd = open(PathOf("f").c_str(), O_RDONLY | O_CLOEXEC);
  char buf[5];
  EXPECT_EQ(LReadIntoBuffer(fd, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "0123");
  close(fd);
  buf[0] = 'x';
  EXPECT_EQ(LReadIntoBuffer(-1, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "");
}

TEST(ReplaceBufferTest, HoldsANewBufferOrNoneWhenRefused) {
  std::unique_ptr<uint8_t[]> holder;
  ASSERT_EQ(LReplaceBuffer(holder, 4096), 4096u);
  ASSERT_TRUE(holder);
  holder[4095] = 1;  // the whole block is usable (the address sanitizer checks the bound)
  // Far more than any machine has free: refused, and the old buffer is gone too.
  EXPECT_EQ(LReplaceBuffer(holder, uint64_t{1} << 62), 0u);
  EXPECT_FALSE(holder);
}

}  // namespace
