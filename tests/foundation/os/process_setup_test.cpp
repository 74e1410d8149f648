#include "foundation/os/process_setup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// The set-up changes the whole process: run it in a child, which reports what it finds.
std::string RunSetUpInChild(const char* locale, rlim_t openFileLimit, const char* zone = nullptr) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    umask(0);
    setenv("LC_ALL", locale, 1);
    if (zone) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = openFileLimit;
    setrlimit(RLIMIT_NOFILE, &limit);
    bool ok = LOsSetUpProcess("quillmere-main-thread");
    mode_t mask = umask(0);
    getrlimit(RLIMIT_NOFILE, &limit);
    char name[32] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    char line[256];
    // The decimal point of the C library's own number text shows the numeric locale.
    const char* tz = getenv("TZ");
    int n = snprintf(line, sizeof line, "%d %03o %llu %s %s %.1f %s", ok ? 1 : 0, static_cast<unsigned>(mask),
                     static_cast<unsigned long long>(limit.rlim_cur), name, setlocale(LC_CTYPE, nullptr), 1.5,
                     tz ? tz : "-");
    if (write(fds[1], line, static_cast<size_t>(n)) != n) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

}  // namespace

TEST(LOsSetUpProcess, SetsUmaskLocaleOpenFileLimitAndThreadName) {
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1024) GTEST_SKIP() << "hard open-file limit below 1024";
  const rlim_t hard = limit.rlim_max == RLIM_INFINITY ? 1 << 20 : limit.rlim_max;
  // A low limit is raised as far as the hard limit allows; German numbers would write "1,5" if
  // the numeric locale followed LC_ALL. Without TZ the zone file is named once, so that it is read
  // once.
  EXPECT_EQ(RunSetUpInChild("de_DE.UTF-8", 256),
            "1 077 " + std::to_string(std::min<rlim_t>(hard, kLOsOpenFileLimit)) +
                " quillmere-main- de_DE.UTF-8 1.5 :/etc/localtime");
  // A higher limit is kept, and so is a zone the environment names.
  if (hard > kLOsOpenFileLimit) {
    const rlim_t higher = std::min<rlim_t>(hard, kLOsOpenFileLimit + 500);
    EXPECT_EQ(RunSetUpInChild("C", higher, "Europe/Paris"),
              "1 077 " + std::to_string(higher) + " quillmere-main- C 1.5 Europe/Paris");
  }
}
