// The locked line reader: line ends, long lines, byte-order marks, raw byte reads and positions,
// locks, and bad input (missing files, NUL bytes, truncated files).
#include "foundation/files/text_file_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// The lines of the file as a reader gives them; a reader that leaves its lines in place in its
// buffer must give the very same lines and count the same repairs.
std::vector<std::string> AllLines(const std::string& path) {
  std::vector<std::string> lines[2];
  uint64_t repairs[2] = {};
  for (int inPlace = 0; inPlace < 2; ++inPlace) {
    LTextFileReader reader;
    if (inPlace) reader.ReadLinesInPlace();
    if (!reader.Open(path.c_str(), 1000)) return {"<not opened>"};
    for (; reader.HasLine(); reader.NextLine()) lines[inPlace].push_back(reader.GetLine());
    repairs[inPlace] = reader.RepairCount();
  }
  EXPECT_EQ(lines[1], lines[0]) << path;
  EXPECT_EQ(repairs[1], repairs[0]) << path;
  return lines[0];
}

class TextFileReaderTest : public LTempFolderTest {
 protected:
  std::string Write(const std::string& bytes, const char* name = "f.txt") {
    std::string path = PathOf(name);
    LTestWriteFile(path, bytes);
    return path;
  }
};

}  // namespace

TEST_F(TextFileReaderTest, EveryLineEndGivesTheSameLinesAndBlankLinesAreSkipped) {
  const std::vector<std::string> want = {"one", "two", "three"};
  const char* files[] = {
      "one\ntwo\nthree\n", "one\rtwo\rthree\r", "one\r\ntwo\r\nthree\r\n", "one\r\ntwo\rthree\n",
      "one\n\n\r\n\rtwo\nthree",  // blank lines of every kind, last line without a line end
      "\xEF\xBB\xBFone\ntwo\nthree",  // UTF-8 byte-order mark
  };
  for (const char* bytes : files) EXPECT_EQ(AllLines(Write(bytes)), want) << bytes;
  // A file shorter than a byte-order mark is read as it is.
  EXPECT_EQ(AllLines(Write("ab")), std::vector<std::string>{"ab"});
}

TEST_F(TextFileReaderTest, CrLfSplitByARefillIsOneLineEnd) {
  std::string first(LTextFileReader::kBufferSize - 1, 'a');  // the CR is the buffer's last byte
  std::string path = Write(first + "\r\nnext\n");
  std::vector<std::string> lines = AllLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), LTextFileReader::kLineSize - 1);
  EXPECT_EQ(lines[1], "next");

  LTextFileReader reader;
  ASSERT_TRUE(reader.Open(path.c_str(), 1000));
  char line[16];
  EXPECT_TRUE(reader.ReadLine(line, sizeof line));  // "next", no empty line between
  EXPECT_STREQ(line, "next");
}

TEST_F(TextFileReaderTest, LongLinesAreCutWithoutSplittingACharacter) {
  // 10,000 bytes give 7999; the next line starts correctly.
  std::vector<std::string> lines = AllLines(Write(std::string(10000, 'x') + "\nafter\n"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 7999u);
  EXPECT_EQ(lines[0].find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(lines[1], "after");
  // A two-byte character across the cut goes whole.
  lines = AllLines(Write(std::string(7998, 'x') + "\xC3\xA9tail\nafter\n", "g.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 7998u);  // nothing of the character, nothing after it
  EXPECT_EQ(lines[0].find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(lines[1], "after");
  // Into a caller's small buffer.
  LTextFileReader reader;
  ASSERT_TRUE(reader.Open(Write("first\n\xE2\x82\xAC\xE2\x82\xAC|\nz\n", "h.txt").c_str(), 1000));
  char small[6];
  ASSERT_TRUE(reader.ReadLine(small, sizeof small));
  EXPECT_STREQ(small, "\xE2\x82\xAC");
  ASSERT_TRUE(reader.ReadLine(small, sizeof small));
  EXPECT_STREQ(small, "z");
}

// Lines of every length and line end, across many refills: wherever a line, a CR LF or a NUL falls
// against the buffer's end, the lines read in place are the lines copied.
TEST_F(TextFileReaderTest, LinesInPlaceAcrossRefills) {
  uint64_t seed = 11;
  auto next = [&seed](uint64_t below) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % below;
  };
  const char* ends[] = {"\n", "\r", "\r\n", "\n\n", "\r\n\r\n"};
  std::string bytes;
  size_t lines = 0;
  while (bytes.size() < 8 * LTextFileReader::kBufferSize) {
    const uint64_t kind = next(40);
    const size_t length = kind == 0 ? LTextFileReader::kLineSize - 2 + next(4) : next(200);
    std::string line(length, 'a');
    for (char& c : line) c = static_cast<char>('a' + next(26));
    if (kind == 1 && length > 0) line[next(length)] = '\0';
    bytes += line + ends[next(5)];
    lines += length > 0;
  }
  EXPECT_EQ(AllLines(Write(bytes)).size(), lines);
  // A line at the longest a line is kept whole, and past it, with its line end in the buffer.
  for (size_t length = LTextFileReader::kLineSize - 2; length <= LTextFileReader::kLineSize + 1; ++length)
    EXPECT_EQ(AllLines(Write(std::string(length, 'x') + "\r\nnext\n", "long.txt")).size(), 2u) << length;
  // The current line lasts as long as ever: over a reopen that fails, a close, and a read of the
  // file's bytes that refills the buffer the line lay in.
  LTextFileReader reader;
  reader.ReadLinesInPlace();
  ASSERT_TRUE(reader.Open(Write("a\n", "a.txt").c_str(), 100));
  EXPECT_FALSE(reader.Reopen(PathOf("missing").c_str(), 100));
  EXPECT_STREQ(reader.GetLine(), "a");
  char rest[4] = {};
  EXPECT_EQ(reader.ReadBytes(rest, sizeof rest), 0u);
  EXPECT_STREQ(reader.GetLine(), "a");
  reader.Close();
  EXPECT_STREQ(reader.GetLine(), "a");
  EXPECT_TRUE(reader.Reopen(Write("c\n", "c.txt").c_str(), 100));
  EXPECT_STREQ(reader.GetLine(), "c");
}

TEST_F(TextFileReaderTest, ReadLineDeliversEmptyLines) {
  LTextFileReader reader;
  ASSERT_TRUE(reader.Open(Write("first\n\nthird").c_str(), 1000));
  EXPECT_STREQ(reader.GetLine(), "first");
  char line[64];
  EXPECT_TRUE(reader.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "");
  EXPECT_TRUE(reader.ReadLine(line, sizeof line));
  EXPECT_STREQ(line, "third");
  EXPECT_FALSE(reader.ReadLine(line, sizeof line));
  EXPECT_FALSE(reader.NextLine());
  EXPECT_FALSE(reader.HasLine());
}

TEST_F(TextFileReaderTest, RawBytesAndLogicalPosition) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>('a' + i % 26);
  LTextFileReader reader;
  ASSERT_TRUE(reader.Open(Write(bytes).c_str(), 1000));
  // Open read the whole file into the buffer for the first line; start again from byte 0.
  ASSERT_TRUE(reader.SeekRelative(-static_cast<int64_t>(reader.Tell())));
  char out[2000];
  EXPECT_EQ(reader.ReadBytes(out, 10), 10u);
  EXPECT_EQ(reader.Tell(), 10u);
  EXPECT_EQ(std::string(out, 10), bytes.substr(0, 10));
  EXPECT_EQ(reader.ReadBytes(out, 1000), 1000u);
  EXPECT_EQ(std::string(out, 1000), bytes.substr(10, 1000));
  EXPECT_EQ(reader.Tell(), 1010u);
  ASSERT_TRUE(reader.SeekRelative(-1000));
  EXPECT_EQ(reader.ReadBytes(out, 5), 5u);
  EXPECT_EQ(std::string(out, 5), bytes.substr(10, 5));
  ASSERT_TRUE(reader.SeekRelative(2000));
  EXPECT_EQ(reader.ReadBytes(out, 2000), 3000u - 2015u);  // stops at the end of the file
}

TEST_F(TextFileReaderTest, BadInputGivesAClearResult) {
  LTextFileReader reader;
  // Missing file, missing folder: no file, no line.
  EXPECT_FALSE(reader.Open(PathOf("missing.txt").c_str(), 100));
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_FALSE(reader.HasLine());
  EXPECT_FALSE(reader.Open(PathOf("no/such/folder.txt").c_str(), 100));
  EXPECT_FALSE(reader.Open("", 100));
  EXPECT_FALSE(reader.Open(Folder().c_str(), 100));  // a folder is no text file
  ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(reader.Open(PathOf("pipe").c_str(), 100));  // nor a pipe, and it does not hang
  // Empty file: open, no line.
  EXPECT_TRUE(reader.Open(Write("").c_str(), 100));
  EXPECT_FALSE(reader.HasLine());
  // NUL bytes read as blanks and are counted, so the rest of the line is not hidden.
  EXPECT_TRUE(reader.Open(Write(std::string("a\0b\n\0\n", 6), "nul.txt").c_str(), 100));
  EXPECT_STREQ(reader.GetLine(), "a b");
  EXPECT_TRUE(reader.NextLine());
  EXPECT_STREQ(reader.GetLine(), " ");
  EXPECT_EQ(reader.RepairCount(), 2u);
  // A file cut inside a character delivers its bytes as they are.
  EXPECT_TRUE(reader.Open(Write("ok\ncut\xE2\x82", "cut.txt").c_str(), 100));
  EXPECT_TRUE(reader.NextLine());
  EXPECT_STREQ(reader.GetLine(), "cut\xE2\x82");
}

TEST_F(TextFileReaderTest, OpenWaitsForAnExclusiveLockAndGivesUp) {
  std::string path = Write("line\n");
  int holder = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  LTextFileReader reader;
  EXPECT_FALSE(reader.Open(path.c_str(), 100));
  EXPECT_FALSE(reader.HasLine());
  close(holder);
  EXPECT_TRUE(reader.Open(path.c_str(), 100));
  EXPECT_STREQ(reader.GetLine(), "line");
}

TEST_F(TextFileReaderTest, ReopenKeepsTheLineWhenTheNewFileIsMissing) {
  LTextFileReader reader;
  ASSERT_TRUE(reader.Open(Write("a\n").c_str(), 100));
  EXPECT_FALSE(reader.Reopen(PathOf("missing").c_str(), 100));
  EXPECT_STREQ(reader.GetLine(), "a");
  EXPECT_TRUE(reader.Reopen(Write("b\n", "b.txt").c_str(), 100));
  EXPECT_STREQ(reader.GetLine(), "b");
}
