// Folder copies, tree deletion and tree modes on real trees, with links pointing out of the tree,
// immutable files (chattr), over-long entry paths and a wait handler that cancels.
#include "foundation/files/folder_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/threads/wait_handler.h"
#include "tests/support/temp_folder.h"

namespace {

// Cancels at the n-th Idle (never when n is 0) and records the status texts it is shown.
class CancellingWaitHandler : public LBlockingWaitHandler {
 public:
  explicit CancellingWaitHandler(int cancelAt) : m_cancelAt(cancelAt) {}
  // The count goes up before the comparison, so the first call is number 1 and a limit of 0 is not
  // met. True comes back for that one call alone: a copy that went on after it would get false
  // again and show up as a higher IdleCalls().
  bool Idle() override { return ++m_idleCalls == m_cancelAt; }
  void SetStatusText(const char* text, int line) override { statusTexts.push_back(std::to_string(line) + ":" + text); }
  int IdleCalls() const { return m_idleCalls; }
  std::vector<std::string> statusTexts;

 private:
  int m_cancelAt;
  int m_idleCalls = 0;
};

// lstat gives the mode of a link itself, not of its target. A path that cannot be read yields 0,
// which differs from each mode the tests expect, so a missing entry fails the comparison.
mode_t FolderTreeModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FolderTreeTest : public LTempFolderTest {
 protected:
  // src/a.dat, src/Sub/b.dat, src/Sub/Deeper/c.dat, src/Empty/
  void MakeTree(const std::string& root) {
    ASSERT_TRUE(LCreateFolderPath((root + "/Sub/Deeper").c_str()));
    ASSERT_TRUE(LCreateFolderPath((root + "/Empty").c_str()));
    LTestWriteFile(root + "/a.dat", "A");
    LTestWriteFile(root + "/Sub/b.dat", "B");
    LTestWriteFile(root + "/Sub/Deeper/c.dat", "C");
  }
  std::string Listing(const std::string& root) {
    std::string out;
    // Paths are printed relative to root and root itself is left out, so trees under different
    // roots give equal listings.
    LTestRun({"find", root, "-mindepth", "1", "-printf", "%P %y\\n"}, &out);
    std::string sorted;
    // find reports entries in directory order, which is not fixed; sorting makes the listing
    // comparable with kTreeListing.
    LTestRun({"sort"}, &sorted, out);
    return sorted;
  }
  const std::string kTreeListing = "Empty d\nSub d\nSub/Deeper d\nSub/Deeper/c.dat f\nSub/b.dat f\na.dat f\n";
};

TEST_F(FolderTreeTest, CopyFolderCopiesTheWholeTreePrivately) {
  MakeTree(PathOf("src"));
  // With an empty umask the 0700 below can only come from the copy itself. The mask belongs to the
  // whole process, so it is put back before the checks.
  mode_t old = umask(0);
  LCopyFolder(PathOf("src").c_str(), PathOf("new/dst").c_str());
  umask(old);
  EXPECT_EQ(Listing(PathOf("new/dst")), kTreeListing);
  EXPECT_EQ(LTestReadFile(PathOf("new/dst/Sub/Deeper/c.dat")), "C");
  EXPECT_EQ(FolderTreeModeOf(PathOf("new/dst/Sub")), 0700u);
  EXPECT_EQ(FolderTreeModeOf(PathOf("new")), 0700u);
  // A source that is no folder copies nothing.
  LCopyFolder(PathOf("src/a.dat").c_str(), PathOf("x").c_str());
  LCopyFolder(PathOf("missing").c_str(), PathOf("y").c_str());
  EXPECT_FALSE(LFileExists(PathOf("x").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("y").c_str()));
}

TEST_F(FolderTreeTest, LinksAreCopiedAndDeletedAsLinks) {
  MakeTree(PathOf("src"));
  MakeTree(PathOf("outside"));
  ASSERT_EQ(symlink(PathOf("outside").c_str(), PathOf("src/LinkToOutside").c_str()), 0);
  // This link leads from src/Sub back to src, so a copy that followed it would go round through
  // Sub/Loop/Sub/Loop.
  ASSERT_EQ(symlink("..", PathOf("src/Sub/Loop").c_str()), 0);
  LCopyFolder(PathOf("src").c_str(), PathOf("dst").c_str());
  char target[300] = {0};
  // readlink writes no terminating zero; the cleared buffer and the one byte held back supply it.
  ASSERT_GT(readlink(PathOf("dst/LinkToOutside").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), PathOf("outside"));
  struct stat st;
  ASSERT_EQ(lstat(PathOf("dst/Sub/Loop").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  EXPECT_TRUE(LDeleteFolderTree(PathOf("src").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("src").c_str()));
  EXPECT_EQ(Listing(PathOf("outside")), kTreeListing) << "the link's target is untouched";
  EXPECT_FALSE(LDeleteFolderTree(PathOf("dst/LinkToOutside").c_str())) << "a link is not a folder to empty";
  EXPECT_EQ(Listing(PathOf("outside")), kTreeListing);
}

TEST_F(FolderTreeTest, DeleteFolderTree) {
  MakeTree(PathOf("t"));
  EXPECT_TRUE(LDeleteFolderTree(PathOf("t").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("t").c_str()));
  MakeTree(PathOf("p"));
  EXPECT_TRUE(LDeleteFolderTreePlain(PathOf("p").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("p").c_str()));
  EXPECT_FALSE(LDeleteFolderTree(""));
  EXPECT_FALSE(LDeleteFolderTree(nullptr));
  EXPECT_FALSE(LDeleteFolderTree(PathOf("missing").c_str()));
  LTestWriteFile(PathOf("file"), "x");
  EXPECT_FALSE(LDeleteFolderTree(PathOf("file").c_str()));
  EXPECT_TRUE(LFileExists(PathOf("file").c_str())) << "a file path deletes nothing";
}

// An immutable file (chattr +i, where the file system and our rights allow it) goes with the
// flag-clearing delete and stays with the plain one.
TEST_F(FolderTreeTest, DeleteClearsImmutableFlags) {
  MakeTree(PathOf("t"));
  if (LTestRun({"chattr", "+i", PathOf("t/Sub/b.dat")}) != 0) GTEST_SKIP() << "no immutable flag here";
  // Declared after the skip, so the flag is cleared only where it was set. Once the last delete
  // has succeeded the path is gone, and the failing chattr is ignored.
  struct Unlock {
    std::string path;
    ~Unlock() { LTestRun({"chattr", "-i", path}); }  // lets the fixture remove the folder on failure
  } unlock{PathOf("t/Sub/b.dat")};
  // The plain delete has to come first: it must meet the flag still set, and it leaves the file
  // for the second call to remove.
  EXPECT_FALSE(LDeleteFolderTreePlain(PathOf("t").c_str()));
  EXPECT_TRUE(LFileExists(PathOf("t/Sub/b.dat").c_str()));
  EXPECT_TRUE(LDeleteFolderTree(PathOf("t").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("t").c_str()));
}

TEST_F(FolderTreeTest, DeleteFolderFilesKeepsSubfolders) {
  MakeTree(PathOf("t"));
  // False means the folder itself is still there: a.dat is gone, but the sub-folders keep it from
  // being removed. The flat folder below has files only, so it goes with them and the answer is
  // true.
  EXPECT_FALSE(LDeleteFolderFiles(PathOf("t").c_str()));
  EXPECT_EQ(Listing(PathOf("t")), "Empty d\nSub d\nSub/Deeper d\nSub/Deeper/c.dat f\nSub/b.dat f\n");
  ASSERT_TRUE(LCreateFolderPath(PathOf("flat").c_str()));
  LTestWriteFile(PathOf("flat/1.dat"), "");
  LTestWriteFile(PathOf("flat/2.dat"), "");
  EXPECT_TRUE(LDeleteFolderFiles(PathOf("flat").c_str()));
  EXPECT_FALSE(LFileExists(PathOf("flat").c_str()));
}

// An entry whose path does not fit in 259 bytes is left alone instead of being handled under a
// cut path, which here is the name of another file.
TEST_F(FolderTreeTest, OverLongEntryPathsAreLeftAlone) {
  std::string root = PathOf("src");
  ASSERT_TRUE(LCreateFolderPath(root.c_str()));
  std::string longName(255, 'n');
  // With a root of 20 bytes, 238 bytes of name fit, and root/cutName is exactly the first 259
  // bytes of root/longName. A root of 259 bytes or more would wrap the unsigned result to a huge
  // number, which the ASSERT below stops.
  size_t fits = 259 - root.size() - 1;
  ASSERT_LT(fits, longName.size());
  std::string cutName = longName.substr(0, fits);
  LTestWriteFile(root + "/" + longName, "long");
  LTestWriteFile(root + "/" + cutName, "short");
  // src and dst are equally long, so the short entry just fits in the destination too, and the
  // long one would be cut to the same name there.
  std::string dst = PathOf("dst");
  LCopyFolder(root.c_str(), dst.c_str());
  EXPECT_EQ(LTestReadFile(dst + "/" + cutName), "short") << "not overwritten by the long entry";
  EXPECT_FALSE(LDeleteFolderTree(root.c_str())) << "the folder cannot go while the long entry stays";
  EXPECT_EQ(LTestReadFile(root + "/" + longName), "long");
}

TEST_F(FolderTreeTest, CopyWithProgressShowsFolderNamesAndCopiesAll) {
  MakeTree(PathOf("Business"));
  ASSERT_TRUE(LCreateFolderPath(PathOf("Copy").c_str()));
  CancellingWaitHandler handler(0);
  EXPECT_EQ(LCopyFolderWithProgress(&handler, PathOf("Business").c_str(), PathOf("Copy").c_str()), 0);
  EXPECT_EQ(Listing(PathOf("Copy")), kTreeListing);
  // Empty, Sub, Sub/Deeper and the three files make six entries; the top folder itself is not
  // counted.
  EXPECT_EQ(handler.IdleCalls(), 6) << "asked once before every entry";
  ASSERT_FALSE(handler.statusTexts.empty());
  EXPECT_EQ(handler.statusTexts.front(), "1:Business");
  EXPECT_EQ(handler.statusTexts.back(), "1:Business");
}

TEST_F(FolderTreeTest, CopyWithProgressCancelled) {
  MakeTree(PathOf("src"));
  ASSERT_TRUE(LCreateFolderPath(PathOf("first").c_str()));
  CancellingWaitHandler atOnce(1);
  EXPECT_EQ(LCopyFolderWithProgress(&atOnce, PathOf("src").c_str(), PathOf("first").c_str()), 1);
  EXPECT_EQ(Listing(PathOf("first")), "") << "cancelled before the first entry copies nothing";
  // Cancelled inside a sub-folder: the 1 comes up through the recursion and the copy stops.
  ASSERT_TRUE(LCreateFolderPath(PathOf("second").c_str()));
  // Whatever order the directory is read in, the fourth Idle falls inside Sub. Sub is entry 1, 2
  // or 3 of the top folder and its own three entries follow at once, so they take calls 2-4, 3-5
  // or 4-6.
  CancellingWaitHandler later(4);
  EXPECT_EQ(LCopyFolderWithProgress(&later, PathOf("src").c_str(), PathOf("second").c_str()), 1);
  // A fifth call would mean that some level of the recursion ignored the 1 and carried on.
  EXPECT_EQ(later.IdleCalls(), 4);
}

TEST_F(FolderTreeTest, CopyBusinessFolderMakesTheDestination) {
  MakeTree(PathOf("Shared"));
  CancellingWaitHandler handler(0);
  EXPECT_EQ(LCopyBusinessFolder(&handler, PathOf("Shared").c_str(), PathOf("Backups/One").c_str()), 0);
  EXPECT_EQ(Listing(PathOf("Backups/One")), kTreeListing);
  // The answer 2 is kept apart from the 1 of a cancelled copy: here the source is missing, below
  // the destination cannot be created under /proc.
  EXPECT_EQ(LCopyBusinessFolder(&handler, PathOf("missing").c_str(), PathOf("Backups/Two").c_str()), 2);
  EXPECT_EQ(LCopyBusinessFolder(&handler, PathOf("Shared").c_str(), "/proc/qm-no"), 2);
}

TEST_F(FolderTreeTest, OpenFolderPermissionsMakesTheTreePrivate) {
  MakeTree(PathOf("t"));
  chmod(PathOf("t/Sub").c_str(), 0777);
  chmod(PathOf("t/a.dat").c_str(), 0666);
  LTestWriteFile(PathOf("t/run.sh"), "");
  chmod(PathOf("t/run.sh").c_str(), 0755);
  LTestWriteFile(PathOf("outside.dat"), "");
  chmod(PathOf("outside.dat").c_str(), 0644);
  ASSERT_EQ(symlink(PathOf("outside.dat").c_str(), PathOf("t/link").c_str()), 0);
  LOpenFolderPermissions(PathOf("t").c_str());
  EXPECT_EQ(FolderTreeModeOf(PathOf("t")), 0700u);
  EXPECT_EQ(FolderTreeModeOf(PathOf("t/Sub")), 0700u);
  EXPECT_EQ(FolderTreeModeOf(PathOf("t/Sub/Deeper/c.dat")), 0600u);
  EXPECT_EQ(FolderTreeModeOf(PathOf("t/a.dat")), 0600u);
  // The owner's execute bit survives: 0755 becomes 0700, while 0666 above becomes 0600.
  EXPECT_EQ(FolderTreeModeOf(PathOf("t/run.sh")), 0700u);
  EXPECT_EQ(FolderTreeModeOf(PathOf("outside.dat")), 0644u) << "links are not followed";
}

}  // namespace
