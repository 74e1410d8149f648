// The system facts: os-release versions of several distributions, the running system's own facts
// against uname and /proc, and menu titles.
#include "foundation/os/system_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

namespace {

// Each row pairs an os-release text with the expected result and version parts. The key must match
// as a whole, so MY_VERSION_ID does not count. A fourth part is dropped, and a part too large for
// uint8_t becomes 255, as 999.1 shows.
TEST(SystemInfoTest, OsReleaseVersions) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor, patch;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n", true, 12, 0, 0},
      {"NAME=x\nVERSION_ID=24.04\n", true, 24, 4, 0},
      {"VERSION_ID='3.19.1'", true, 3, 19, 1},
      {"VERSION_ID=\"1.2.3.4\"\n", true, 1, 2, 3},
      {"VERSION_ID=\"999.1\"\n", true, 255, 1, 0},
      {"MY_VERSION_ID=7\nNAME=rolling\n", false, 0, 0, 0},
      {"VERSION_ID=\"rolling\"\n", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The nines differ from every expected part, so the failing rows also prove that the outputs
    // are set to zero when no version is found.
    uint8_t major = 9, minor = 9, patch = 9;
    EXPECT_EQ(LParseOsReleaseVersion(c.text, &major, &minor, &patch), c.ok) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
    EXPECT_EQ(patch, c.patch) << c.text;
  }
}

TEST(SystemInfoTest, TheRunningSystem) {
  uint8_t major = 0, minor = 0, patch = 0;
  EXPECT_TRUE(LGetOSVersion(&major, &minor, &patch));
  EXPECT_GE(major, 1);
  char name[260];
  LGetOSName(name, sizeof name);
  EXPECT_NE(name[0], '\0');
  // Four bytes are meant to be too few for most model names; the text must still end inside the
  // buffer.
  char small[4];
  LGetHardwareModel(small, sizeof small);
  EXPECT_LT(strlen(small), sizeof small);
  // This test program's own command name, as the kernel keeps it (15 characters at most).
  const std::string self = program_invocation_short_name;
  EXPECT_TRUE(LIsProcessRunning(self.substr(0, 15).c_str()));
  EXPECT_FALSE(LIsProcessRunning("no-such-process"));
  EXPECT_FALSE(LIsProcessRunning(""));
}

TEST(SystemInfoTest, MenuTitles) {
  struct Case {
    const char* title;
    const char* plain;
  } cases[] = {{"Save &As", "Save As"}, {"Fish && Chips", "Fish & Chips"}, {"&Open\tCtrl+O", "Open"},
               {"Trailing&", "Trailing"}, {"", ""}};
  for (const Case& c : cases) {
    char out[260];
    // A single ampersand is dropped, a doubled one leaves one, and the tab with the shortcut text
    // after it is cut off.
    LStripMenuAmpersands(out, sizeof out, c.title);
    EXPECT_STREQ(out, c.plain) << c.title;
  }
  char tiny[4];
  LStripMenuAmpersands(tiny, sizeof tiny, "&Abcdef");
  EXPECT_STREQ(tiny, "Abc");
}

}  // namespace
