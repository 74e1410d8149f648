// Appends (whole or not at all), writes to descriptors, and the descriptor line readers.
#include "foundation/files/text_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/files/csv.h"
#include "tests/foundation/files/text_file_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

class TextFileIoTest : public LTempFolderTest {};

std::vector<std::string> FdLines(const std::string& path, size_t size) {
  std::vector<std::string> lines;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(size);
  while (LReadLineFromFd(fd, buffer.data(), size)) lines.push_back(buffer.data());
  close(fd);
  return lines;
}

}  // namespace

TEST_F(TextFileIoTest, AppendsCreatePrivateFilesAndReportFailure) {
  const std::string path = PathOf("log.csv");
  ASSERT_TRUE(LAppendCsvRowToFile(path.c_str(), "a", "b,c", nullptr));
  ASSERT_TRUE(LAppendToFile(path.c_str(), "x\n", 2, 1000));
  EXPECT_EQ(LTestReadFile(path), "\"a\",\"b,c\"\r\nx\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // No folder, or a lock that is never granted: false (true only for nothing to write).
  EXPECT_FALSE(LAppendToFile(PathOf("none/x.csv").c_str(), "x", 1, 100));
  EXPECT_TRUE(LAppendToFile(PathOf("none/x.csv").c_str(), "", 0, 100));
  int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  EXPECT_FALSE(LAppendToFile(path.c_str(), "y", 1, 100));
  close(holder);
  EXPECT_EQ(LTestReadFile(path), "\"a\",\"b,c\"\r\nx\n");
}

// An append that the disk takes only in part is taken back whole.
TEST_F(TextFileIoTest, APartialAppendLeavesNothing) {
  const std::string path = PathOf("full.csv");
  const std::string old(90, 'o');
  LTestWriteFile(path, old);
  bool childOk = LRunUnprivileged(Folder(), [&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    const std::string row(30, 'r');
    return !LAppendToFile(path.c_str(), row.data(), row.size(), 1000);
  });
  EXPECT_TRUE(childOk);
  EXPECT_EQ(LTestReadFile(path), old);
}

TEST_F(TextFileIoTest, WriteTextToNoDescriptor) {
  EXPECT_TRUE(LWriteText(-1, ""));
  EXPECT_FALSE(LWriteText(-1, "x"));
  LCsvRowWriter row;
  row.AddField("x");
  EXPECT_TRUE(row.EndRow(-1));
  int fd = open(PathOf("ro").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  LCsvRowWriter failing;
  failing.AddField("x");
  EXPECT_FALSE(failing.EndRow(fd));  // a descriptor that cannot be written
  close(fd);
}

TEST_F(TextFileIoTest, DescriptorLineReaders) {
  const std::string path = PathOf("lines.txt");
  LTestWriteFile(path, "a\r\nb\n\rc\r\rd\n\ne\xE2\x82\xAC\xE2\x82\xACz");
  // CR LF and LF CR end one line; CR CR and LF LF end two; a last line without an end counts.
  EXPECT_EQ(FdLines(path, 64), (std::vector<std::string>{"a", "b", "c", "", "d", "", "e\xE2\x82\xAC\xE2\x82\xAC" "z"}));
  // A small buffer keeps whole characters only.
  EXPECT_EQ(FdLines(path, 6).back(), "e\xE2\x82\xAC");

  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  LLongString line;
  std::vector<std::string> lines;
  while (LReadLineFromDescriptor(fd, line)) lines.push_back(line.c_str());
  close(fd);
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.back(), "e\xE2\x82\xAC\xE2\x82\xAC" "z");
  EXPECT_FALSE(LReadLineFromDescriptor(-1, line));
  EXPECT_STREQ(line.c_str(), "");
}
