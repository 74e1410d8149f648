#pragma once
// A real full disk for tests: a child process in a mount namespace of its own, with a small tmpfs
// mounted over a folder, runs the test's body there and reports back by its exit status. The
// mount is seen by the child alone, so nothing of it outlives the test. Where no mount namespace
// can be made (neither as root nor through a user namespace) the run says so and the test skips.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace small_disk_detail {

inline bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// In the calling (single-threaded) process: a mount namespace of its own, as root or inside a user
// namespace that maps the caller's own ids, with mounts kept from spreading back.
inline bool OwnMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace small_disk_detail

// Exit status of a run that could not mount its disk.
inline constexpr int kLSmallDiskUnavailable = 77;

// Runs body in a child process with a tmpfs of bytes mounted over folder (an existing folder) and
// returns the child's exit status: body's result (0 for what the test expects, anything else for a
// fault, written to standard error by body), kLSmallDiskUnavailable when the disk could not be
// made, or -1 when the child died.
inline int LRunOnSmallDisk(const std::string& folder, size_t bytes, const std::function<int()>& body) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (!small_disk_detail::OwnMountNamespace() ||
        mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      _exit(kLSmallDiskUnavailable);
    const int result = body();
    fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Fills the file system of folder until it is full (a file "filler" in it). True when it is full.
inline bool LFillDisk(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char block[4096] = {};
  bool full = false;
  for (;;) {
    const ssize_t n = write(fd, block, sizeof block);
    if (n < 0) {
      full = errno == ENOSPC;
      break;
    }
  }
  close(fd);
  return full;
}
