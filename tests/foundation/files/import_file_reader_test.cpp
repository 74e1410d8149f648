// The import reader and the UTF-16 reading of the line reader: files made by iconv in each
// UTF-16 form, tabs read as commas, records with an unclosed quote, long lines and bad input.
#include "foundation/files/import_file_reader.h"

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/data_folders.h"
#include "tests/support/temp_folder.h"
#include "tests/support/peak_memory.h"

namespace {

template <typename Reader>
std::vector<std::string> Lines(const std::string& path) {
  Reader reader;
  if (!reader.Open(path.c_str(), 1000)) return {"<not opened>"};
  std::vector<std::string> lines;
  for (; reader.HasLine(); reader.NextLine()) lines.push_back(reader.GetLine());
  return lines;
}

std::vector<std::string> Records(const std::string& path) {
  LImportFileReader reader;
  if (!reader.Open(path.c_str(), 1000)) return {"<not opened>"};
  std::vector<std::string> records;
  while (reader.NextRecord()) records.push_back(reader.GetRecord().c_str());
  return records;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    if (nl > start) lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string Replace(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

int FilesIn(const std::string& folder) {
  int n = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

class ImportFileReaderTest : public LTempFolderTest {
 protected:
  std::string Write(const std::string& bytes, const std::string& name) {
    std::string path = PathOf(name);
    LTestWriteFile(path, bytes);
    return path;
  }
  // The text converted by the iconv program.
  std::string Iconv(const std::string& utf8, const char* to) {
    std::string source = Write(utf8, "source.txt");
    std::string out;
    EXPECT_EQ(LTestRun({"iconv", "-f", "UTF-8", "-t", to, source}, &out), 0) << to;
    return out;
  }
};

// Text with a tab in its first line, accents, and characters outside the first plane at every
// offset, so that some surrogate pair straddles each 2048-byte piece of the conversion.
std::string SampleText() {
  std::string text = "Name\tCity\tNote\n";
  // 15 units above, 1008 here: the pair after them takes units 1023 and 1024, the last unit of
  // the first piece and the first of the second.
  text += std::string(1008, 'x') + "\xF0\x9F\x98\x80\n";
  for (int k = 0; k < 120; ++k)
    text += "caf\xC3\xA9 " + std::string(static_cast<size_t>(k % 40), 'x') + "\xF0\x9F\x98\x80\t\xE2\x82\xAC" +
            std::to_string(k) + "\r\n";
  return text;
}

// The bytes this process has read from files so far (rchar of /proc/self/io): the work of a
// reader that reads ahead and back again, counted rather than timed.
uint64_t BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

}  // namespace

TEST_F(ImportFileReaderTest, ReadsEveryUtf16FormThatIconvMakes) {
  const std::string text = SampleText();
  const std::vector<std::string> lines = Split(Replace(text, '\r', '\n'));
  std::vector<std::string> commaLines;
  for (const std::string& line : lines) commaLines.push_back(Replace(line, '\t', ','));

  const std::string le = Iconv(text, "UTF-16LE");
  const std::string be = Iconv(text, "UTF-16BE");
  const std::string marked = Iconv(text, "UTF-16");  // iconv's own choice of order, with a mark
  ASSERT_EQ(le.size(), be.size());
  ASSERT_GT(le.size(), 3 * 2048u);
  struct Case {
    std::string bytes;
    bool marked;
    LTextEncoding encoding;
  } cases[] = {
      {"\xFF\xFE" + le, true, LTextEncoding::kUtf16LE},
      {"\xFE\xFF" + be, true, LTextEncoding::kUtf16BE},
      {marked, true, marked[0] == '\xFF' ? LTextEncoding::kUtf16LE : LTextEncoding::kUtf16BE},
      {le, false, LTextEncoding::kUtf16LE},
      {be, false, LTextEncoding::kUtf16BE},
      {text, false, LTextEncoding::kUtf8},
      {"\xEF\xBB\xBF" + text, true, LTextEncoding::kUtf8},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string path = Write(c.bytes, "in" + std::to_string(n++) + ".txt");
    LImportFileReader import;
    ASSERT_TRUE(import.Open(path.c_str(), 1000));
    EXPECT_EQ(import.Encoding(), c.encoding);
    EXPECT_EQ(import.RepairCount(), 0u);
    // UTF-16 exports separated by tabs read as comma-separated text through the import reader.
    bool utf16 = c.encoding != LTextEncoding::kUtf8;
    EXPECT_EQ(Lines<LImportFileReader>(path), utf16 ? commaLines : lines);
    // The line reader keeps the tabs, and knows UTF-16 only by its mark.
    if (c.marked) {
      EXPECT_EQ(Lines<LTextFileReader>(path), lines);
    }
  }
}

TEST_F(ImportFileReaderTest, TabsBecomeCommasOnlyWhenTheFirstPieceHoldsOne) {
  // 1100 units without a tab, then a tab: the first piece decides, so the tab stays.
  std::string text = std::string(1100, 'a') + "\tb\n";
  std::string path = Write("\xFF\xFE" + Iconv(text, "UTF-16LE"), "late.txt");
  EXPECT_EQ(Lines<LImportFileReader>(path), std::vector<std::string>{std::string(1100, 'a') + "\tb"});
  // The small case: a, tab, b.
  path = Write(std::string("\xFF\xFE" "a\0\t\0b\0", 8), "small.txt");
  EXPECT_EQ(Lines<LImportFileReader>(path), std::vector<std::string>{"a,b"});
  EXPECT_EQ(Lines<LTextFileReader>(path), std::vector<std::string>{"a\tb"});
}

TEST_F(ImportFileReaderTest, TheUtf8CopyLeavesNothingBehind) {
  std::string path = Write("\xFF\xFE" + Iconv(SampleText(), "UTF-16LE"), "u.txt");
  LShortString caches;
  ASSERT_TRUE(LGetCachesFolder(caches));
  int before = FilesIn(caches.c_str());
  {
    LTextFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 1000));
    EXPECT_EQ(FilesIn(caches.c_str()), before);  // the copy has no name from the start
    reader.Close();
  }
  EXPECT_EQ(FilesIn(caches.c_str()), before);
}

TEST_F(ImportFileReaderTest, BadUtf16IsMendedAndCounted) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    uint64_t repairs;
  } cases[] = {
      // The file ends inside a unit.
      {std::string("\xFF\xFE" "a\0b\0c", 7), {"ab\xEF\xBF\xBD"}, 1},
      // A lone low surrogate, and a high surrogate followed by a letter.
      {std::string("\xFF\xFE" "a\0\x00\xDC" "b\0\x00\xD8" "c\0", 12), {"a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"}, 2},
      // A high surrogate at the very end.
      {std::string("\xFF\xFE" "a\0\x3D\xD8", 6), {"a\xEF\xBF\xBD"}, 1},
      // A NUL unit reads as a blank.
      {std::string("\xFE\xFF\0a\0\0\0b", 8), {"a b"}, 1},
      // Only a mark.
      {std::string("\xFF\xFE", 2), {}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string path = Write(c.bytes, "bad" + std::to_string(n++) + ".txt");
    LImportFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 1000));
    std::vector<std::string> lines;
    for (; reader.HasLine(); reader.NextLine()) lines.push_back(reader.GetLine());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.RepairCount(), c.repairs);
  }
}

TEST_F(ImportFileReaderTest, LongLinesKeep8191Bytes) {
  std::vector<std::string> lines = Lines<LImportFileReader>(Write(std::string(9000, 'y') + "\nnext\n", "long.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 8191u);
  EXPECT_EQ(lines[1], "next");
}

TEST_F(ImportFileReaderTest, RecordsSpanLinesOnlyInsideAClosedQuote) {
  struct Case {
    const char* bytes;
    std::vector<std::string> records;
  } cases[] = {
      {"a,\"two\r\nlines\",b\r\nc\r\n", {"a,\"two\nlines\",b", "c"}},
      {"a,\"keeps\n\nempty\"\nz", {"a,\"keeps\n\nempty\"", "z"}},
      {"\"doubled \"\" then\nnext\"\n", {"\"doubled \"\" then\nnext\""}},
      // A quote that is never closed: each line is a record of its own.
      {"a,\"open\nb\nc\n", {"a,\"open", "b", "c"}},
      // A quote inside an unquoted field or after a closed one opens nothing.
      {"5\" screen,x\nnext\n", {"5\" screen,x", "next"}},
      {"\"q\"tail\"\nnext\n", {"\"q\"tail\"", "next"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Records(Write(c.bytes, "r" + std::to_string(n++) + ".csv")), c.records) << c.bytes;
  }
}

// Every line of these files leaves a quote open that no later line closes. Reading ahead for the
// close from each line again would read the file once per line; the reader reads each byte ahead
// at most once, so it reads about as much as for a plain file of the same size. Both sizes: one
// within the record's limit (read ahead to the end of the file), one several times past it. The
// reader holds less than three times the file's size meanwhile (twice it for the smaller file, two
// thirds of it for the larger).
TEST_F(ImportFileReaderTest, AFileOfOpenQuotesCostsAboutWhatAPlainFileDoes) {
  for (size_t lines : {40000u, 500000u}) {
    std::string open, plain;
    for (size_t i = 0; i < lines; ++i) {
      open += "x\",\"\n";
      plain += "x,y,z\n";
    }
    auto bytesRead = [&](const std::string& bytes, const std::string& name, size_t& records) {
      std::string path = Write(bytes, name);
      LImportFileReader reader;
      uint64_t before = BytesReadByProcess();
      EXPECT_TRUE(reader.Open(path.c_str(), 1000));
      records = 0;
      while (reader.NextRecord()) ++records;
      return BytesReadByProcess() - before;
    };
    size_t openRecords = 0, plainRecords = 0;
    uint64_t plainBytes = bytesRead(plain, "plain.csv", plainRecords);
    uint64_t openBytes = 0;
    const size_t held = LTestPeakHeapBytes([&] { openBytes = bytesRead(open, "open.csv", openRecords); });
    EXPECT_LT(held, 3 * open.size()) << lines << " lines";
    EXPECT_EQ(openRecords, lines);
    EXPECT_EQ(plainRecords, lines);
    EXPECT_GE(plainBytes, plain.size());
    EXPECT_LE(openBytes, 4 * plainBytes) << lines << " lines";
  }
}

TEST_F(ImportFileReaderTest, InvalidUtf8IsHandedOnAndCounted) {
  std::string path = Write("ok\ncaf\xE9,x\n\xC3\n", "latin.csv");
  LImportFileReader reader;
  ASSERT_TRUE(reader.Open(path.c_str(), 1000));
  std::vector<std::string> records;
  while (reader.NextRecord()) records.push_back(reader.GetRecord().c_str());
  EXPECT_EQ(records, (std::vector<std::string>{"ok", "caf\xE9,x", "\xC3"}));
  EXPECT_EQ(reader.InvalidUtf8Count(), 2u);
  // A missing file: no records.
  EXPECT_FALSE(reader.Open(PathOf("missing.csv").c_str(), 100));
  EXPECT_FALSE(reader.NextRecord());
}
