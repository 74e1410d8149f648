// Main of every test program: a private HOME with its XDG folders, umask 077 and the C locale,
// so nothing depends on the machine's own settings; the HOME is removed at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

std::string& LTestHomeStorage();

int main(int argc, char** argv) {
  umask(077);
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/qmtest.XXXXXX";
  char buf[4096];
  snprintf(buf, sizeof buf, "%s", templ.c_str());
  if (!mkdtemp(buf)) {
    perror("mkdtemp");
    return 1;
  }
  LTestHomeStorage() = buf;
  std::string home = buf;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  // The program's local sockets then live in the private HOME too (its caches folder).
  unsetenv("XDG_RUNTIME_DIR");
  setenv("LC_ALL", "C", 1);
  setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (!getenv("QM_KEEP_TEST_HOME")) LTestRemoveTree(home);
  return rc;
}
