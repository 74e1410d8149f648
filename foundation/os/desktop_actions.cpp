#include "foundation/os/desktop_actions.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Starts argv; the child's pid, or -1.
pid_t Spawn(const std::vector<const char*>& argv) {
  pid_t pid = -1;
  std::vector<char*> args;
  for (const char* a : argv) args.push_back(const_cast<char*>(a));
  args.push_back(nullptr);
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A GVariant text of one string: single quotes, with backslash and quote escaped.
std::string VariantString(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string LFileUriOfPath(const char* path) {
  if (!path || path[0] != '/') return "";
  std::string uri = "file://";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    const unsigned char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || strchr("-._~/", c)) {
      uri += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

std::string LPathToReveal(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return path ? path : "";
  if (!S_ISDIR(st.st_mode)) return path;
  std::vector<std::string> files;
  if (DIR* folder = opendir(path)) {
    while (struct dirent* entry = readdir(folder)) {
      if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2]))) continue;
      const std::string full = std::string(path) + (path[strlen(path) - 1] == '/' ? "" : "/") + entry->d_name;
      struct stat file;
      if (lstat(full.c_str(), &file) == 0 && S_ISREG(file.st_mode)) files.push_back(full);
    }
    closedir(folder);
  }
  if (files.empty()) return path;
  std::stable_sort(files.begin(), files.end());
  return files.front();
}

bool LRevealInFileManager(const char* path, const char* gdbusPath) {
  struct stat st;
  if (!path || path[0] != '/' || stat(path, &st) != 0 || !gdbusPath || gdbusPath[0] != '/') return false;
  const std::string uri = LFileUriOfPath(LPathToReveal(path).c_str());
  // Built in appends: GCC 12 warns falsely of overlapping copies in a literal plus a temporary.
  std::string items = "[";
  items += VariantString(uri);
  items += ']';
  const pid_t pid = Spawn({gdbusPath, "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
                           "--object-path", "/org/freedesktop/FileManager1", "--method",
                           "org.freedesktop.FileManager1.ShowItems", items.c_str(), "''"});
  return pid > 0 && WaitFor(pid) == 0;
}

int LOsRunPrivileged(const char* const* argv, bool wait, int* exitStatus, const char* pkexecPath) {
  if (exitStatus) *exitStatus = -1;
  if (!argv || !argv[0] || argv[0][0] != '/' || !pkexecPath || pkexecPath[0] != '/') return kLPrivilegedFailed;
  std::vector<const char*> command = {pkexecPath};
  for (const char* const* a = argv; *a; ++a) command.push_back(*a);
  const pid_t pid = Spawn(command);
  if (pid <= 0) return kLPrivilegedFailed;
  if (!wait) {
    // The program goes on alone; a thread of its own collects its end.
    std::thread([pid] { (void)WaitFor(pid); }).detach();
    return kLPrivilegedDone;
  }
  const int status = WaitFor(pid);
  if (status == 126) return kLPrivilegedCancelled;
  if (status == 127 || status < 0) return kLPrivilegedFailed;
  if (exitStatus) *exitStatus = status;
  return kLPrivilegedDone;
}
