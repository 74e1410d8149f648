#pragma once
// Helpers of the text-file tests: a second process talked to over its standard input and output,
// and running a piece of a test as an unprivileged user (so that read-only folders are read-only
// also when the tests run as root).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

// The helper program beside the test programs.
inline std::string LTextTestHelper(const char* name) {
#ifdef QM_HELPER_DIR
  return std::string(QM_HELPER_DIR) + "/" + name;
#else
  return LTestHelperPath(name);
#endif
}

// A program started in the background with pipes on its standard input and output.
class LTextTestProcess {
 public:
  bool Start(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
    if (rc != 0) m_pid = -1;
    return rc == 0;
  }
  // The next line of its output (without the line feed); "" after timeoutMs or at its end.
  std::string ReadLine(int timeoutMs = 5000) {
    std::string line;
    for (;;) {
      size_t nl = m_pending.find('\n');
      if (nl != std::string::npos) {
        line = m_pending.substr(0, nl);
        m_pending.erase(0, nl + 1);
        return line;
      }
      struct pollfd p = {m_out, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return "";
      char buf[512];
      ssize_t n = read(m_out, buf, sizeof buf);
      if (n <= 0) return "";
      m_pending.append(buf, static_cast<size_t>(n));
    }
  }
  void Send(const std::string& text) {
    if (m_in >= 0 && write(m_in, text.data(), text.size()) < 0) {
    }
  }
  // Closes its standard input and waits for it; returns its exit status (-1 when killed).
  int Finish() {
    if (m_in >= 0) close(m_in);
    m_in = -1;
    int status = 0;
    if (m_pid > 0 && waitpid(m_pid, &status, 0) < 0) status = -1;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~LTextTestProcess() {
    if (m_pid > 0) kill(m_pid, SIGTERM);
    Finish();
    if (m_out >= 0) close(m_out);
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_pending;
};

// Runs body in a child process as an unprivileged user when the tests run as root (root ignores
// folder permissions), else in a child as the current user; returns body's result. The folder and
// everything in it are handed to that user first, and the temporary HOME is made traversable.
inline bool LRunUnprivileged(const std::string& folder, const std::function<bool()>& body) {
  const uid_t nobody = 65534;
  bool root = geteuid() == 0;
  if (root) {
    chmod(LTestHome().c_str(), 0711);
    LTestRun({"chown", "-R", "65534:65534", folder});
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (root && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
