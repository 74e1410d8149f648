// The wildcard matcher against fnmatch(3), and folder scans over real folders.
#include "foundation/files/directory_scanner.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// fnmatch without escapes, brackets or path rules is the same matcher.
bool Reference(const std::string& pattern, const std::string& name) {
  return fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE) == 0;
}

TEST(WildcardTest, TableAgreesWithFnmatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool expected;
  };
  const Case cases[] = {
      {"*.dat", ".dat", true},      {"*.dat", "a.b.dat", true},   {"?.dat", "ab.dat", false},
      {"a*", "a", true},            {"*", "", true},              {"", "", true},
      {"", "a", false},             {"a", "", false},             {"?", "", false},
      {"*.dat", "1.dat", true},     {"*.dat", "1.data", false},   {"*.dat", "1.DAT", false},
      {"**", "abc", true},          {"a*b*c", "aXbYc", true},     {"a*b*c", "aXbY", false},
      {"*a*", "bab", true},         {"*ab", "aab", true},         {"a?c", "abc", true},
      {"a?c", "ac", false},         {"*?", "", false},            {"*?*", "x", true},
      {"__MACOSX*", "__MACOSX_x", true}, {"*.csv", "a/b.csv", true}, {"a*", "b", false},
      {"*x", "xxxxxxxxxy", false},  {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LMatchWildcard(c.pattern, c.name), c.expected) << c.pattern << " / " << c.name;
    EXPECT_EQ(Reference(c.pattern, c.name), c.expected) << "reference: " << c.pattern << " / " << c.name;
  }
  EXPECT_FALSE(LMatchWildcard(nullptr, "a"));
  EXPECT_FALSE(LMatchWildcard("a", nullptr));
}

// Every short pattern over a small alphabet against every short name: any disagreement with
// fnmatch shows a wrong skip at a star.
TEST(WildcardTest, ExhaustiveSmallCasesAgreeWithFnmatch) {
  const char patternBytes[] = {'a', 'b', '*', '?'};
  const char nameBytes[] = {'a', 'b'};
  std::vector<std::string> patterns{""};
  for (int len = 1; len <= 5; ++len) {
    std::vector<std::string> next;
    for (const auto& p : patterns) {
      if (p.size() + 1 != static_cast<size_t>(len)) continue;
      for (char c : patternBytes) next.push_back(p + c);
    }
    patterns.insert(patterns.end(), next.begin(), next.end());
  }
  std::vector<std::string> names{""};
  for (size_t i = 0; i < names.size() && names.size() < 127; ++i) {
    if (names[i].size() < 6) {
      for (char c : nameBytes) names.push_back(names[i] + c);
    }
  }
  int compared = 0;
  for (const auto& p : patterns) {
    for (const auto& n : names) {
      ASSERT_EQ(LMatchWildcard(p.c_str(), n.c_str()), Reference(p, n)) << p << " / " << n;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100000);
}

// Many stars against a long name that almost matches: a matcher that tries every way of sharing
// the name among the stars would not finish.
TEST(WildcardTest, ManyStarsFinish) {
  std::string name(250, 'a');
  EXPECT_FALSE(LMatchWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*b", name.c_str()));
  EXPECT_TRUE(LMatchWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*", name.c_str()));
}

class ScannerTest : public LTempFolderTest {
 protected:
  std::vector<std::string> Scan(LDirectoryScanner& scanner, bool found) {
    std::vector<std::string> names;
    for (bool more = found; more; more = scanner.FindNext()) names.push_back(scanner.GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ScannerTest, PatternIsCaseInsensitiveAndSkipsArchiveLeftovers) {
  for (const char* n : {"1.dat", "2.DAT", "x.txt", "__MACOSX", "__MACOSX_x", "._1.dat"}) LTestWriteFile(PathOf(n), "");
  LDirectoryScanner scanner;
  EXPECT_EQ(Scan(scanner, scanner.FindFirstIn(Folder().c_str(), "*.DAT")),
            (std::vector<std::string>{"._1.dat", "1.dat", "2.DAT"}));
  EXPECT_FALSE(scanner.IsOpen()) << "closed when the entries ran out";
  EXPECT_STREQ(scanner.GetName(), "");
  EXPECT_EQ(Scan(scanner, scanner.FindFirstIn(Folder().c_str(), "*")),
            (std::vector<std::string>{"._1.dat", "1.dat", "2.DAT", "x.txt"}));
  EXPECT_FALSE(scanner.FindFirstIn(Folder().c_str(), "*.csv"));
}

TEST_F(ScannerTest, FindFirstOnAFileScansItsFolderForIt) {
  LTestWriteFile(PathOf("a.txt"), "");
  LTestWriteFile(PathOf("b.txt"), "");
  LDirectoryScanner scanner;
  EXPECT_EQ(Scan(scanner, scanner.FindFirst(PathOf("a.txt").c_str())), (std::vector<std::string>{"a.txt"}));
  ASSERT_TRUE(scanner.FindFirst(PathOf("a.txt").c_str()));
  EXPECT_EQ(std::string(scanner.GetFolder()), Folder());
  EXPECT_STREQ(scanner.GetPattern(), "a.txt");
  EXPECT_EQ(Scan(scanner, scanner.FindFirst(Folder().c_str())), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_FALSE(scanner.FindFirst(PathOf("*.txt").c_str())) << "a pattern in the path is not a pattern";
  EXPECT_FALSE(scanner.FindFirst(PathOf("missing").c_str()));
  EXPECT_FALSE(scanner.FindFirstIn(PathOf("a.txt").c_str(), "*")) << "a file is not a folder";
  EXPECT_FALSE(scanner.FindFirstIn("", "*"));
  EXPECT_FALSE(scanner.FindFirstIn(nullptr, "*"));
}

TEST_F(ScannerTest, AllFilesScannerReportsDotEntries) {
  LTestWriteFile(PathOf("f"), "");
  LAllFilesScanner scanner;
  EXPECT_EQ(Scan(scanner, scanner.FindFirstIn(Folder().c_str(), "ignored")),
            (std::vector<std::string>{".", "..", "f"}));
}

TEST_F(ScannerTest, OpeningAgainClosesTheFirstScan) {
  LTestWriteFile(PathOf("f"), "");
  LDirectoryScanner scanner;
  ASSERT_TRUE(scanner.FindFirstIn(Folder().c_str(), "*"));
  EXPECT_FALSE(scanner.FindFirstIn(PathOf("none").c_str(), "*"));
  EXPECT_FALSE(scanner.IsOpen());
  EXPECT_FALSE(scanner.FindNext());
}

// The open scan's descriptor must not leak into programs the process starts.
TEST_F(ScannerTest, OpenScanIsCloseOnExec) {
  LTestWriteFile(PathOf("f"), "");
  LDirectoryScanner scanner;
  ASSERT_TRUE(scanner.FindFirstIn(Folder().c_str(), "*"));
  int found = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    char link[64];
    char target[512] = {0};
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (readlink(link, target, sizeof target - 1) <= 0 || Folder() != target) continue;
    ++found;
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
  }
  EXPECT_EQ(found, 1);
}

TEST(SkippedNameTest, Names) {
  for (const char* n : {".", "..", "__MACOSX", "__MACOSX_x"}) EXPECT_TRUE(LDirectoryScanner::IsSkippedName(n)) << n;
  for (const char* n : {"...", ".a", "_MACOSX", "x__MACOSX"}) EXPECT_FALSE(LDirectoryScanner::IsSkippedName(n)) << n;
}

}  // namespace
