// Path texts: tables of joins and splits, the 259-byte cuts at character boundaries, safe and
// unique names.
#include "foundation/files/path.h"

#include <string>

#include "foundation/text/format.h"
#include "tests/support/temp_folder.h"

namespace {

struct JoinCase {
  const char* folder;
  const char* name;
  const char* suffix;
  const char* expected;
};

TEST(PathTest, JoinPath) {
  // A slash or backslash at the end of the folder counts as a separator and none is added. An
  // empty folder gets no separator, while an empty name still leaves one: /a becomes /a/.
  const JoinCase cases[] = {
      {"/a/", "b", "", "/a/b"},   {"/a", "b", "", "/a/b"},       {"", "b", "", "b"},
      {"/a\\", "b", "", "/a\\b"}, {"/a", "Report", ".pdf", "/a/Report.pdf"}, {"/", "x", "", "/x"},
      {"/a", "", "", "/a/"},
  };
  for (const auto& c : cases) {
    LShortString out;
    LJoinPath(out, c.folder, c.name, c.suffix);
    EXPECT_STREQ(out.c_str(), c.expected) << c.folder << " + " << c.name;
  }
}

TEST(PathTest, JoinPathIntoTheFolderBuffer) {
  LShortString path("/data/Shared");
  // The same buffer is folder and output, so the join has to read the folder before it overwrites
  // it.
  LJoinPath(path, path, "Logs");
  EXPECT_STREQ(path.c_str(), "/data/Shared/Logs");
}

TEST(PathTest, JoinPathCutsAt259BytesAndKeepsWholeCharacters) {
  std::string folder(300, 'f');
  LShortString out;
  LJoinPath(out, folder.c_str(), "name");
  // The folder is cut to 258 bytes to keep byte 259 for the separator, which leaves no room for
  // the name.
  EXPECT_EQ(out.Length(), 259u);
  EXPECT_EQ(out.View().substr(0, 258), std::string(258, 'f'));
  EXPECT_EQ(out.View().back(), '/');

  // A folder of 257 ASCII bytes and a two-byte character at bytes 257-258: the 258-byte cut of
  // the folder falls inside the character, which is dropped whole.
  std::string utf = std::string(257, 'a') + "\xC3\xA9" + "zz";
  LJoinPath(out, utf.c_str(), "n");
  EXPECT_EQ(out.View(), std::string(257, 'a') + "/n");

  // A name whose last character does not fit is dropped whole.
  std::string base(250, 'b');
  LJoinPath(out, base.c_str(), "12345678\xE2\x82\xAC");  // 250 + '/' + 8 = 259, then a 3-byte euro
  EXPECT_EQ(out.Length(), 259u);
  EXPECT_EQ(out.View().substr(251), "12345678");
}

struct SplitCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* extension;
  const char* title;
  // Offset of the dot in the name that ends the title, as returned by LGetFileTitle: 3 for
  // a.b.dat. 0 means that the title is the whole name, also for .dat, whose only dot comes first.
  size_t dot;
};

TEST(PathTest, SplitPath) {
  const SplitCase cases[] = {
      {"/a/b/1.dat", "/a/b", "1.dat", ".dat", "1", 1},
      {"/file", "/", "file", "", "file", 0},
      {"file", "", "file", "", "file", 0},
      {"a.b.dat", "", "a.b.dat", ".dat", "a.b", 3},
      {".dat", "", ".dat", ".dat", ".dat", 0},
      {"/home/u/.profile", "/home/u", ".profile", ".profile", ".profile", 0},
      {"C:\\x\\y.txt", "C:\\x", "y.txt", ".txt", "y", 1},
      {"/a.b/c", "/a.b", "c", "", "c", 0},
      {"/a/", "/a", "", "", "", 0},
  };
  for (const auto& c : cases) {
    LShortString out;
    LGetFolderPath(out, c.path);
    EXPECT_STREQ(out.c_str(), c.folder) << c.path;
    LGetFileName(out, c.path);
    EXPECT_STREQ(out.c_str(), c.name) << c.path;
    LGetFileExtension(out, c.path);
    EXPECT_STREQ(out.c_str(), c.extension) << c.path;
    EXPECT_EQ(LGetFileTitle(out, c.path), c.dot) << c.path;
    EXPECT_STREQ(out.c_str(), c.title) << c.path;
  }
}

TEST(PathTest, FolderPathLooksOnlyInThe259FirstBytes) {
  // The last slash is at offset 303, past the 259 bytes that are read; within them the last one is
  // at offset 2, which gives /a.
  std::string path = "/a/" + std::string(300, 'x') + "/tail";
  LShortString out;
  LGetFolderPath(out, path.c_str());
  EXPECT_STREQ(out.c_str(), "/a");
}

// A path longer than 259 bytes is read in its first 259, without the character that the 259th
// byte would cut: every part taken from it is whole UTF-8.
TEST(PathTest, PartsOfALongPathKeepWholeCharacters) {
  const std::string path = "/" + std::string(257, 'p') + "\xC3\xA9" + "tail";  // the 'é' spans bytes 258-259
  LShortString out;
  LGetFileName(out, path.c_str());
  // The slash and 257 letters fill 258 bytes, so byte 259 is the first half of the accented letter
  // and is dropped with it.
  EXPECT_EQ(out.View(), std::string(257, 'p'));
  LGetFileTitle(out, path.c_str());
  EXPECT_EQ(out.View(), std::string(257, 'p'));
}

TEST(PathTest, FirstPathComponent) {
  // The results fit a search that begins at offset 2: the slash of ab/c is found there, that of
  // a/b at offset 1 is passed over, and the leading slash or double backslash stays in the result.
  const std::pair<const char*, const char*> cases[] = {
      {"/Volumes/Disk/x", "/Volumes"}, {"ab/c", "ab"}, {"a/b", "a/b"}, {"abc", "abc"}, {"", ""},
      {"\\\\server\\share", "\\\\server"},
  };
  for (const auto& [path, expected] : cases) {
    LShortString out;
    LGetFirstPathComponent(out, path);
    EXPECT_STREQ(out.c_str(), expected) << path;
  }
}

TEST(PathTest, SafeFileName) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Separators, colons and control characters go, and so do dots at the start, even those that
  // only come to the front once a slash is removed: ../../etc/passwd gives etcpasswd. Dots further
  // in stay.
  const Case cases[] = {
      {"..a:b/c", "abc"},       {"...", ""},          {"../../etc/passwd", "etcpasswd"},
      {"a\tb\nc", "abc"},       {"Invoice 12.pdf", "Invoice 12.pdf"},
      {"\\..\\x", "x"},         {"a..b", "a..b"},     {"", ""},
  };
  for (const auto& c : cases) {
    LShortString out("junk");
    EXPECT_EQ(LMakeSafeFileName(c.text, out), *c.expected != 0) << c.text;
    EXPECT_STREQ(out.c_str(), c.expected) << c.text;
  }
  std::string longName = std::string(258, 'n') + "\xC3\xA9";
  LShortString out;
  EXPECT_TRUE(LMakeSafeFileName(longName.c_str(), out));
  EXPECT_EQ(out.View(), std::string(258, 'n'));
}

TEST(PathTest, SafePathComponent) {
  for (const char* good : {"Logs", "Web", "a.b", "My Business"}) EXPECT_TRUE(LIsSafePathComponent(good)) << good;
  // This check refuses a name instead of mending it: a/b fails here, where LMakeSafeFileName would
  // drop the slash.
  for (const char* bad : {"", ".", "..", "a/b", "../x", "a\\b", "a\nb"}) EXPECT_FALSE(LIsSafePathComponent(bad)) << bad;
  EXPECT_FALSE(LIsSafePathComponent(nullptr));
  EXPECT_FALSE(LIsSafePathComponent(std::string(260, 'x').c_str()));
}

class UniquePathTest : public LTempFolderTest {};

TEST_F(UniquePathTest, CountsUpPastExistingFiles) {
  LShortString out;
  ASSERT_TRUE(LMakeUniquePath(out, Folder().c_str(), "Report", ".pdf"));
  EXPECT_EQ(out.View(), PathOf("Report.pdf"));
  LTestWriteFile(PathOf("Report.pdf"), "");
  LTestWriteFile(PathOf("Report_0.pdf"), "");
  // The plain name is tried first, then _0, _1 and so on; with the first two taken, _1 is the
  // answer.
  ASSERT_TRUE(LMakeUniquePath(out, Folder().c_str(), "Report", ".pdf"));
  EXPECT_EQ(out.View(), PathOf("Report_1.pdf"));
}

// With a long name the counter still fits (the name is shortened), so the search ends.
TEST_F(UniquePathTest, LongNameIsShortenedToMakeRoomForTheCounter) {
  std::string name(300, 'r');
  LShortString first;
  ASSERT_TRUE(LMakeUniquePath(first, Folder().c_str(), name.c_str(), ".pdf"));
  EXPECT_EQ(first.Length(), 259u);
  // Folder, separator, shortened name and extension fill the 259 bytes; the name gives way and the
  // extension stays whole in the last four.
  EXPECT_EQ(first.View().substr(255), ".pdf");
  LTestWriteFile(first.c_str(), "");
  LShortString second;
  ASSERT_TRUE(LMakeUniquePath(second, Folder().c_str(), name.c_str(), ".pdf"));
  EXPECT_EQ(second.View().substr(second.Length() - 6), "_0.pdf");
  EXPECT_NE(first, second);
}

TEST_F(UniquePathTest, NoRoomGivesFalse) {
  std::string folder(257, 'd');
  LShortString out("x");
  // 257 bytes and a separator leave one byte, too few for .pdf, and the extension is not cut. The
  // output is emptied so that no earlier path is left in it.
  EXPECT_FALSE(LMakeUniquePath(out, folder.c_str(), "n", ".pdf"));
  EXPECT_TRUE(out.IsEmpty());
  std::string tooLong(300, 'd');
  EXPECT_FALSE(LMakeUniquePath(out, tooLong.c_str(), "n", ""));
  EXPECT_TRUE(out.IsEmpty());
}

}  // namespace

namespace {

TEST(FormatShortTextTest, CutsAt259BytesOnACharacterBoundary) {
  LShortString out;
  LFormatShortText(out, "%s_%u", "Report", 7u);
  EXPECT_STREQ(out.c_str(), "Report_7");
  std::string text = std::string(258, 'x') + "\xC3\xA9";
  LFormatShortText(out, "%s", text.c_str());
  EXPECT_EQ(out.View(), std::string(258, 'x'));
  LShortString self("abc");
  // The output's own text is an argument, so the result must be complete before the buffer
  // changes.
  LFormatShortText(self, "%s/%s", self.c_str(), "d");
  EXPECT_STREQ(self.c_str(), "abc/d");
}

}  // namespace

namespace {

TEST(JoinPathIfFitsTest, JoinsOnlyWholePaths) {
  LShortString out("junk");
  std::string folder(250, 'f');
  EXPECT_TRUE(LJoinPathIfFits(out, folder.c_str(), "12345678"));  // 250 + '/' + 8 = 259
  EXPECT_EQ(out.Length(), 259u);
  // 250 + 1 + 9 = 260 is one byte too many. Where LJoinPath would cut the name, this join returns
  // false and empties the output.
  EXPECT_FALSE(LJoinPathIfFits(out, folder.c_str(), "123456789"));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_TRUE(LJoinPathIfFits(out, (folder + "/").c_str(), "12345678")) << "no second separator";
  EXPECT_TRUE(LJoinPathIfFits(out, "", "name"));
  EXPECT_STREQ(out.c_str(), "name");
}

}  // namespace
