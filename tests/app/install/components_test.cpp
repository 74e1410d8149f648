// Components come from the system: titles resolve to the programs and libraries of given folders
// (the soname link first), unknown titles and missing files to nothing, nothing installs; and the
// privileged command line reaches pkexec as separate words with the program's absolute path.
#include "app/install/components.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/install/process_utils.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks component lookup and the pkexec hand-off without depending on what the machine has
// installed. The lookup test fills throwaway bin and lib folders and passes them as the search
// lists, so each title's expected result is decided by files written a few lines earlier. The
// command-line test puts a recording script in the place of pkexec and reads back the arguments it
// received.
class ComponentsTest : public LTempFolderTest {};

TEST_F(ComponentsTest, TitlesResolveToTheSystemsFiles) {
  mkdir(PathOf("bin").c_str(), 0700);
  mkdir(PathOf("lib").c_str(), 0700);
  LTestWriteFile(PathOf("bin/unzip"), "#!/bin/sh\n");
  chmod(PathOf("bin/unzip").c_str(), 0700);
  LTestWriteFile(PathOf("bin/7z"), "#!/bin/sh\n");
  chmod(PathOf("bin/7z").c_str(), 0700);
  // Gets no chmod, unlike the two programs above, so the table expects "unrar" to count as not
  // installed although the file exists.
  LTestWriteFile(PathOf("bin/unrar"), "not executable");
  LTestWriteFile(PathOf("lib/libz.so.1.2.13"), "elf");
  symlink("libz.so.1.2.13", PathOf("lib/libz.so.1").c_str());
  // No soname link is made for this library, so the fully versioned name itself is the expected
  // result, whereas zlib must resolve to its link.
  LTestWriteFile(PathOf("lib/libavcodec.so.59.37.100"), "elf");
  const std::string bin = PathOf("bin"), lib = PathOf("lib");
  const char* const programs[] = {bin.c_str(), nullptr};
  const char* const libraries[] = {lib.c_str(), nullptr};
  struct Case {
    const char* title;
    const char* file;  // null: not installed
  } cases[] = {
      {"infozip", "bin/unzip"},       {"InfoZip6", "bin/unzip"},      {"7za3x64", "bin/7z"},
      {"zlib1x64", "lib/libz.so.1"},  {"ffmpeg2", "lib/libavcodec.so.59.37.100"},
      {"unrar", nullptr},             {"minizip2x64", nullptr},       {"wps2html2", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    LShortString found;
    EXPECT_EQ(LLocateComponentIn(c.title, programs, libraries, found), c.file != nullptr) << c.title;
    // A miss must also leave the output string empty.
    EXPECT_STREQ(found.c_str(), c.file ? PathOf(c.file).c_str() : "") << c.title;
  }
  LShortString folder;
  EXPECT_FALSE(LGetComponentsFolder(folder));
  EXPECT_EQ(LInstallComponentFile("unrar", PathOf("bin/unrar").c_str()), 2);
  EXPECT_EQ(LInstallZipComponent("7za3x64", PathOf("x.zip").c_str(), true), 2);
}

TEST_F(ComponentsTest, APrivilegedCommandLineReachesPkexecAsWords) {
  // Writes each argument on its own line beside the script, then execs the command, so the
  // command's own exit status comes back through it.
  LTestWriteFile(PathOf("pkexec"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\nexec \"$@\"\n");
  chmod(PathOf("pkexec").c_str(), 0700);
  int status = 0;
  // Splits into four words: sh, -c, exit 4, two words. The shell takes the last one as its $0, so
  // only "exit 4" runs and the status is 4.
  const std::string line = "sh -c \"exit 4\" two\\ words";
  EXPECT_EQ(LRunPrivilegedThrough(PathOf("pkexec").c_str(), line.c_str(), true, &status), 0);
  EXPECT_EQ(status, 4);
  LShortString sh;
  ASSERT_TRUE(FindProgramPath(sh, "sh"));
  EXPECT_EQ(LTestReadFile(PathOf("argv.txt")), std::string(sh.c_str()) + "\n-c\nexit 4\ntwo words\n");
  EXPECT_EQ(LRunPrivilegedThrough(PathOf("pkexec").c_str(), "no-such-program-here", true, &status), 2);
}

}  // namespace
