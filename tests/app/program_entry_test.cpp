// The program's role table as the real executable answers it, the argument list and the
// installed-version bookkeeping.
#include "app/program_entry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/install/process_utils.h"
#include "foundation/settings/settings_store.h"
#include "net/mail/smtp_client.h"
#include "tests/app/program_fixture.h"

namespace {

class ProgramEntryTest : public LProgramTest {};

TEST_F(ProgramEntryTest, EachRoleAnswersWithItsStatusAndUnknownSwitchesGiveTheUsage) {
  LTestWriteFile(PathOf("script.sh"), "echo ran > \"$(dirname \"$0\")/ran.txt\"\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* output;  // a part of what the program prints
  };
  const Case cases[] = {
      {{"--version"}, 0, "Quillmere 0.1.0"},
      {{"-help"}, 0, "\n  quillmere -setup -check "},
      {{"-frobnicate"}, 2, "\nUsage:\n  quillmere "},
      {{"--createinvoices", "x"}, 2, "\nUsage:\n  quillmere "},
      {{"-exe", "nosuchtask"}, 1, "no helper task named nosuchtask"},
      {{"-elevated", "x"}, 1, ""},
      {{"-service", "-install"}, 1, "No user service manager runs here"},
      {{"-service", "-other"}, 0, ""},
      {{"-crashhandler"}, 1, "needs a display"},
      {{"-installrelated"}, 0, ""},
      {{"-installrelatedX", "0"}, 0, ""},
      {{"-installrelated", "0x1f"}, 0, ""},  // reading stops at the x
      {{"-installrelated", "1f"}, 1, "not installed by this program"},
      {{"-call_launchctl_script", "/nonexistent/script"}, 0, ""},
      {{"-call_launchctl_script", PathOf("script.sh")}, 0, ""},
      {{"-webaccess", "maybe"}, 2, "\nUsage:\n  quillmere "},
      {{"-webaccess", "on", "65536"}, 2, "the port 65536 is refused"},
      {{"-psn_0_12345", "-version"}, 0, "13.00"},  // the process serial number is dropped
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.arguments, &out), c.status) << c.arguments[0] << ": " << out;
    EXPECT_NE(out.find(c.output), std::string::npos) << c.arguments[0] << ": " << out;
  }
  // Scheduled launches leave no launchd work behind: a script handed over is never run.
  EXPECT_EQ(access(PathOf("ran.txt").c_str(), F_OK), -1);
  std::string out;
  EXPECT_EQ(Run({"-webaccess", "on", "8123"}, &out), 0);
  EXPECT_EQ(out, "Web access is on (port 8123).\n");
  LShortString value;
  LGetSetting("WebServer", "Port", "", &value);
  EXPECT_STREQ(value.c_str(), "8123");
}

TEST(ProgramArgumentsTest, OnlyAProcessSerialNumberInTheFirstPlaceIsDropped) {
  // Static: the copied arguments go on pointing at these texts after the test, for the later tests
  // of this program that read the program's arguments.
  static char program[] = "quillmere", psn[] = "-psn_0_1", other[] = "-psn_0_2";
  static char* argv[] = {program, psn, other, nullptr};
  CopyCommandLine(3, argv);
  const LProgramArguments& args = LGetProgramArguments();
  ASSERT_EQ(args.count, 2);
  EXPECT_STREQ(args.items[0], "quillmere");
  EXPECT_STREQ(args.items[1], "-psn_0_2");
  EXPECT_EQ(args.items[2], nullptr);
}

TEST(InstalledVersionTest, TheInstallerNoteIsKeptForThisVersionOnly) {
  struct Case {
    const char* installedBy;
    const char* version;  // null: not stored
    const char* versionAfter;
    bool installedByKept;
  };
  const Case cases[] = {
      {"Store", nullptr, "13.00", true},
      {"", nullptr, "", false},
      {"Store", "13.00", "13.00", true},
      {"Store", "13.0", "", false},
  };
  for (const Case& c : cases) {
    LDeleteSettingAndShadow("Software", "InstalledBy");
    LDeleteSettingAndShadow("Software", "InstalledByVersion");
    if (*c.installedBy) {
      ASSERT_TRUE(LSetCurrentUserSetting("Software", "InstalledBy", c.installedBy));
    }
    if (c.version) {
      ASSERT_TRUE(LSetCurrentUserSetting("Software", "InstalledByVersion", c.version));
    }
    LUpdateInstalledVersion();
    LShortString version;
    LGetSetting("Software", "InstalledByVersion", "", &version);
    EXPECT_STREQ(version.c_str(), c.versionAfter) << c.version;
    EXPECT_EQ(LSettingExists("Software", "InstalledBy"), c.installedByKept) << c.version;
  }
}

// The program's start-up installs the SMTP sign-in token source, so an XOAUTH2 account gets its
// token instead of "Signing in ... is not available in this program".
TEST_F(ProgramEntryTest, StartUpInstallsTheSmtpSignInTokenSource) {
  LSetSmtpOAuthTokens(nullptr);
  LInstallProgramServices();
  EXPECT_NE(LGetSmtpOAuthTokens(), nullptr);
}

}  // namespace
