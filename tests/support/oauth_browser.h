#pragma once
// Browsers that play the user in the sign-in tests: headless Chromium (the Debian package), which
// loads the provider's page, presses its button and follows the redirect to the loopback listener;
// and python3's URL opener, which follows the same redirects without a page. Both are started by
// argument vector; the sign-in waits for the redirect.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/threads/run_command.h"
#include "foundation/threads/wait_handler.h"
#include "tests/support/temp_folder.h"

// Every Chromium a test starts runs in a process group of its own; when the browser object goes
// (the end of each test) the groups still running are ended and reaped and the profile folder and
// its log are removed, so no browser outlives its test or leaves a profile in the temporary folder.
// A browser started for a further sign-in first ends those of the earlier ones: a headless
// Chromium lingers after its redirect, and a second one on the same profile would only hand its
// address to the first, which never loads it.
struct LTestBrowser {
  std::string profileFolder;  // Chromium's user-data folder
  std::string caFile;         // the test authority, for the python opener
  std::string lastUrl;
  std::string screenshot;     // where the playwright opener keeps its picture; empty: none
  std::vector<pid_t> chromiums;

  LTestBrowser() = default;
  LTestBrowser(const LTestBrowser&) = delete;
  LTestBrowser& operator=(const LTestBrowser&) = delete;
  ~LTestBrowser() {
    const bool started = !chromiums.empty() || endedAny;
    EndRunning();
    if (started) {
      LTestRemoveTree(profileFolder);
      unlink((profileFolder + ".log").c_str());
    }
  }

  // Ends and reaps every browser started so far.
  void EndRunning() {
    for (pid_t pid : chromiums) {
      kill(-pid, SIGTERM);
      int status = 0;
      for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(20000);
      kill(-pid, SIGKILL);  // the group's helpers, and a main process that did not stop
      (void)waitpid(pid, &status, 0);
    }
    endedAny = endedAny || !chromiums.empty();
    chromiums.clear();
  }

  bool endedAny = false;
};

extern char** environ;

// Ends the browsers of earlier sign-ins, then starts argv in a process group of its own, its output
// into the log file (appended or truncated), and records it in the browser so that it is ended
// with the browser object.
inline int LTestSpawnBrowser(LTestBrowser* browser, const char* const* argv, bool append) {
  browser->EndRunning();
  const std::string log = browser->profileFolder + ".log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 2;
  browser->chromiums.push_back(pid);
  return 0;
}

inline int LTestChromiumOpener(LWaitHandler*, const char* url, void* context) {
  auto* browser = static_cast<LTestBrowser*>(context);
  browser->lastUrl = url;
  std::string profile = "--user-data-dir=" + browser->profileFolder;
  // The test authority's certificate is made afresh in every run; the browser stands in for the
  // user only, so it is told to accept the peer's page. The client under test verifies.
  const char* argv[] = {"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                        "--disable-background-networking", "--no-first-run", "--ignore-certificate-errors",
                        profile.c_str(), "--virtual-time-budget=8000", "--dump-dom", url, nullptr};
  return LTestSpawnBrowser(browser, argv, false);
}

// Chromium driven by playwright-core (tests/browser/signin.mjs): the page is loaded, the
// provider's redirect followed to the loopback listener, and a screenshot of the answer kept as
// browser->screenshot (when set). The script's output is appended to profileFolder + ".log".
inline int LTestPlaywrightOpener(LWaitHandler*, const char* url, void* context) {
  auto* browser = static_cast<LTestBrowser*>(context);
  browser->lastUrl = url;
  const std::string script = std::string(QM_SOURCE_DIR) + "/tests/browser/signin.mjs";
  const char* argv[] = {"/usr/bin/node", script.c_str(), url, browser->screenshot.c_str(), nullptr};
  return LTestSpawnBrowser(browser, argv, true);
}

inline int LTestPythonOpener(LWaitHandler* wait, const char* url, void* context) {
  auto* browser = static_cast<LTestBrowser*>(context);
  browser->lastUrl = url;
  std::string ca = browser->caFile;
  const char* argv[] = {"/usr/bin/python3", "-c",
                        "import ssl,sys,urllib.request\n"
                        "ctx=ssl.create_default_context(cafile=sys.argv[2])\n"
                        "urllib.request.urlopen(sys.argv[1],context=ctx,timeout=10).read()\n"
                        "u=sys.argv[1].replace('/authorize?','/consent?',1)\n"
                        "urllib.request.urlopen(u,context=ctx,timeout=10).read()\n",
                        url, ca.c_str(), nullptr};
  int exitStatus = 0;
  return LRunCommandDetached(wait, argv, 0, &exitStatus) == 0 ? 0 : 2;
}
