// The rewrite of a text file: kept, dropped and new lines; the atomic replacement under a full
// disk and in a read-only folder; and the lock protocol against readers and appenders in second
// processes, before and after the file is replaced.
#include "foundation/files/text_file_rewriter.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/files/csv.h"
#include "tests/foundation/files/text_file_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Keeps every line except those equal to drop, and adds a row after the line equal to after.
bool Rewrite(const std::string& path, const char* drop, const char* after, const char* added, int timeoutMs = 1000) {
  LTextFileRewriter rewriter;
  if (!rewriter.Open(path.c_str(), timeoutMs)) return false;
  for (; rewriter.HasLine(); rewriter.NextLine()) {
    if (drop && strcmp(rewriter.GetLine(), drop) == 0) {
      rewriter.SkipLine();
      continue;
    }
    rewriter.KeepLine();
    if (after && strcmp(rewriter.GetLine(), after) == 0) {
      LCsvRowWriter row;
      row.AddField(added);
      rewriter.WriteRow(row);
    }
  }
  return rewriter.Commit();
}

class TextFileRewriterTest : public LTempFolderTest {};

}  // namespace

TEST_F(TextFileRewriterTest, KeepsDropsAndAddsLines) {
  const std::string path = PathOf("day.csv");
  LTestWriteFile(path, "\"1\"\r\n\"2\"\r\n\r\n\"3\"");
  ASSERT_TRUE(Rewrite(path, nullptr, nullptr, nullptr));
  EXPECT_EQ(LTestReadFile(path), "\"1\"\n\"2\"\n\"3\"\n");  // kept lines end with LF; blank ones go
  ASSERT_TRUE(Rewrite(path, "\"2\"", "\"3\"", "4"));
  EXPECT_EQ(LTestReadFile(path), "\"1\"\n\"3\"\n\"4\"\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"day.csv"});  // no temporary file left

  // A missing file is created; a rewriter dropped without Commit changes nothing.
  const std::string fresh = PathOf("new.csv");
  {
    LTextFileRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(fresh.c_str(), 1000));
    EXPECT_FALSE(rewriter.HasLine());
    LCsvRowWriter row;
    row.AddField("x");
    rewriter.WriteRow(row);
    ASSERT_TRUE(rewriter.Commit());
  }
  EXPECT_EQ(LTestReadFile(fresh), "\"x\"\r\n");
  {
    LTextFileRewriter rewriter;
    ASSERT_TRUE(rewriter.Open(fresh.c_str(), 1000));
    rewriter.SkipLine();
  }
  EXPECT_EQ(LTestReadFile(fresh), "\"x\"\r\n");
  EXPECT_EQ(Names(Folder()).size(), 2u);
}

// A full disk (here: a file-size limit) while writing the new content leaves the old file whole,
// reports failure and leaves no temporary file.
TEST_F(TextFileRewriterTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string path = PathOf("big.csv");
  std::string old;
  for (int i = 0; i < 200; ++i) old += "\"line " + std::to_string(i) + "\"\n";
  LTestWriteFile(path, old);
  bool childOk = LRunUnprivileged(Folder(), [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {512, 512};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    bool committed = Rewrite(path, nullptr, "\"line 5\"", "new");
    return !committed;
  });
  EXPECT_TRUE(childOk);
  EXPECT_EQ(LTestReadFile(path), old);
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"big.csv"});
}

TEST_F(TextFileRewriterTest, AReadOnlyFolderIsRefusedAndNothingChanges) {
  const std::string path = PathOf("ro.csv");
  LTestWriteFile(path, "\"a\"\n");
  bool childOk = LRunUnprivileged(Folder(), [&] {
    if (chmod(Folder().c_str(), 0500) != 0) return false;
    LTextFileRewriter rewriter;
    bool opened = rewriter.Open(path.c_str(), 200);
    bool committed = rewriter.Commit();
    bool appended = LAppendCsvRowToFile(PathOf("other.csv").c_str(), "x", nullptr);
    return !opened && !committed && !appended;
  });
  chmod(Folder().c_str(), 0700);
  EXPECT_TRUE(childOk);
  EXPECT_EQ(LTestReadFile(path), "\"a\"\n");
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"ro.csv"});
}

// A reader in a second process holds its shared lock: the rewrite waits for it, and the reader
// reads the old content to its end, whole.
TEST_F(TextFileRewriterTest, WaitsForAReaderInAnotherProcess) {
  const std::string path = PathOf("held.csv");
  LTestWriteFile(path, "a\nb\nc\n");
  LTextTestProcess reader;
  ASSERT_TRUE(reader.Start({LTextTestHelper("text_file_hold"), "read", path}));
  ASSERT_EQ(reader.ReadLine(), "open a");

  EXPECT_FALSE(Rewrite(path, "b", nullptr, nullptr, 100));  // the lock is not granted in time

  bool committed = false;
  std::thread rewrite([&] { committed = Rewrite(path, "b", "c", "d", 5000); });
  usleep(50000);
  reader.Send("go\n");
  EXPECT_EQ(reader.ReadLine(), "b");
  EXPECT_EQ(reader.ReadLine(), "c");
  EXPECT_EQ(reader.ReadLine(), "end");
  rewrite.join();
  EXPECT_EQ(reader.Finish(), 0);
  EXPECT_TRUE(committed);
  EXPECT_EQ(LTestReadFile(path), "a\nc\n\"d\"\r\n");
}

// Processes that started waiting on the file while it was being rewritten end up on the new file:
// an append lands in it (not in the replaced one) and a reader reads the new content.
TEST_F(TextFileRewriterTest, WaitersOnTheReplacedFileMoveToTheNewOne) {
  const std::string path = PathOf("ledger.csv");
  LTestWriteFile(path, "old 1\nold 2\n");
  LTextFileRewriter rewriter;
  ASSERT_TRUE(rewriter.Open(path.c_str(), 1000));

  LTextTestProcess appender, reader;
  ASSERT_TRUE(appender.Start({LTextTestHelper("text_file_hold"), "append", path, "appended"}));
  ASSERT_TRUE(reader.Start({LTextTestHelper("text_file_hold"), "read", path}));
  ASSERT_EQ(appender.ReadLine(), "start");
  usleep(100000);  // both are now waiting for the old file's lock

  for (; rewriter.HasLine(); rewriter.NextLine()) {
    if (strcmp(rewriter.GetLine(), "old 1") == 0) continue;
    rewriter.KeepLine();
  }
  LCsvRowWriter row;
  row.AddField("new");
  rewriter.WriteRow(row);
  ASSERT_TRUE(rewriter.Commit());

  EXPECT_EQ(appender.ReadLine(), "ok");
  EXPECT_EQ(appender.Finish(), 0);
  std::string first = reader.ReadLine();
  reader.Send("go\n");
  std::vector<std::string> rest;
  for (std::string line = reader.ReadLine(); !line.empty() && line != "end"; line = reader.ReadLine()) rest.push_back(line);
  EXPECT_EQ(reader.Finish(), 0);

  // The reader got the lock either before or after the append, but always on the new file.
  EXPECT_EQ(first, "open old 2");
  EXPECT_TRUE(rest == std::vector<std::string>{"\"new\""} ||
              rest == (std::vector<std::string>{"\"new\"", "\"appended\""}));
  EXPECT_EQ(LTestReadFile(path), "old 2\n\"new\"\r\n\"appended\"\r\n");
}
