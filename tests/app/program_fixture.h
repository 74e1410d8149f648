#pragma once
// The fixture of the program tests: the real quillmere executable started as child processes in
// the test program's private HOME (its local sockets in HOME/run, the runtime folder), with their
// standard output read line by line, stopped by signal, and waited for.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

extern char** environ;

// A running child whose standard output (and error) is read through a pipe.
struct LTestChild {
  pid_t pid = -1;
  int out = -1;
  std::string text;  // everything read so far

  // Reads until text holds needle; false when the child's output ends or the limit passes first.
  bool ReadUntil(const std::string& needle, int limitMs = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (text.find(needle) == std::string::npos) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0 || out < 0) return false;
      struct pollfd entry = {out, POLLIN, 0};
      if (poll(&entry, 1, left) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) {
        close(out);
        out = -1;
        return text.find(needle) != std::string::npos;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Waits for the exit; the exit status, or -1 when it did not end within the limit (it is then
  // killed) or ended by a signal.
  int Wait(int limitMs = 20000) {
    if (pid <= 0) return -1;
    int status = 0;
    for (int waited = 0; waited < limitMs; waited += 5) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        // The child has ended: what it wrote is all in the pipe. A process it started (the
        // service the desktop launches) may still hold the pipe's other end, so the rest is read
        // without waiting for that one to end too.
        if (out >= 0) (void)fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        ssize_t n;
        while (out >= 0 && (n = read(out, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        if (out >= 0) close(out);
        out = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
  }
  void Signal(int number) {
    if (pid > 0) kill(pid, number);
  }
  ~LTestChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

// Copies the web root's style sheets and scripts into the Shared data folder's Web folder, where
// the installed program keeps them.
inline void LTestCopyWebRoot() {
  LShortString folder;
  ASSERT_TRUE(LGetSharedSubfolder("Web", folder));
  for (const char* file : {"ajax.js", "s.css", "fields.js"})
    LTestWriteFile(std::string(folder.c_str()) + "/" + file,
                   LTestReadFile(std::string(QM_SOURCE_DIR) + "/web/root/" + file));
}

class LProgramTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    m_runtime = LTestHome() + "/run";
    mkdir(m_runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    m_program = LTestHelperPath("../app/quillmere");
    ASSERT_EQ(access(m_program.c_str(), X_OK), 0) << "the quillmere program is built with the tests";
  }

  // Starts the program with arguments; the child works in the test's folder.
  void Start(LTestChild& child, const std::vector<std::string>& arguments) {
    child.text.clear();
    std::vector<std::string> argv = {m_program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 2);
    posix_spawn_file_actions_addchdir_np(&fa, Folder().c_str());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawn(&child.pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[1]);
    child.out = pipeFds[0];
    ASSERT_EQ(rc, 0);
  }

  // Runs the program to its end: exit status and output.
  int Run(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    LTestChild child;
    Start(child, arguments);
    child.ReadUntil("\x01never", 60000);
    const int status = child.Wait();
    if (output) *output = child.text;
    return status;
  }

  static void Set(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(LSetCurrentUserSetting(section, key, value.c_str()));
  }

  // The socket path of a channel in the runtime folder.
  std::string SocketPath(const char* channel) const { return m_runtime + "/quillmere/.spipe." + channel; }

  std::string m_runtime;
  std::string m_program;
};

// A stand-in user manager: a systemctl first on PATH that logs its arguments to folder/systemctl.log
// and fails an "enable" when asked, and the manager's private socket in the runtime folder, so
// the program takes a user manager to be running. The caller puts PATH back.
class LFakeUserManager {
 public:
  LFakeUserManager(const std::string& folder, const std::string& runtime, bool refuseEnable) {
    const std::string bin = folder + "/bin";
    mkdir(bin.c_str(), 0700);
    m_log = folder + "/systemctl.log";
    const std::string script = std::string("#!/bin/sh\necho \"$@\" >> '") + m_log + "'\n" +
                               (refuseEnable ? "case \"$2\" in enable) exit 1;; esac\n" : "") + "exit 0\n";
    m_ok = LPeerWriteFile(bin + "/systemctl", script) && chmod((bin + "/systemctl").c_str(), 0700) == 0;
    const char* path = getenv("PATH");
    setenv("PATH", (bin + ":" + (path ? path : "")).c_str(), 1);
    const std::string manager = runtime + "/systemd";
    mkdir(manager.c_str(), 0700);
    m_socket = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/private", manager.c_str());
    unlink(address.sun_path);
    m_ok = m_ok && bind(m_socket, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
    m_socketPath = address.sun_path;
  }
  ~LFakeUserManager() {
    if (m_socket >= 0) close(m_socket);
    unlink(m_socketPath.c_str());
  }
  bool Ok() const { return m_ok; }
  const std::string& LogPath() const { return m_log; }

 private:
  std::string m_log, m_socketPath;
  int m_socket = -1;
  bool m_ok = false;
};
