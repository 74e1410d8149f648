#include "foundation/os/file_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

bool LWriteAll(int fd, const void* data, size_t size, ssize_t (*write)(int, const void*, size_t)) {
  if (!write) write = ::write;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

// The folder that holds path ("." for a bare name, "/" for a name at the root) and the name.
void SplitPath(const char* path, std::string& folder, std::string& name) {
  const char* slash = strrchr(path, '/');
  folder = !slash ? "." : slash == path ? "/" : std::string(path, static_cast<size_t>(slash - path));
  name = slash ? slash + 1 : path;
}

// The longest name of a folder entry, and what a temporary file adds to the target's name.
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kTempNameBytes = 8;  // "." before, ".XXXXXX" after

}  // namespace

std::string LTempFilePatternBeside(const char* target) {
  std::string folder, name;
  SplitPath(target ? target : "", folder, name);
  if (name.size() > kMaxNameBytes - kTempNameBytes) name.resize(kMaxNameBytes - kTempNameBytes);
  return folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
}

int LCreateTempFileBeside(const char* target, std::string& temp) {
  temp.clear();
  if (!target || !*target || target[strlen(target) - 1] == '/') return -1;  // no file name
  std::string pattern = LTempFilePatternBeside(target);
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // Nobody else knows the name yet, so the lock is granted at once.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fchmod(fd, 0600) != 0) {
    const int saved = errno;
    close(fd);
    unlink(pattern.c_str());
    errno = saved;
    return -1;
  }
  temp = std::move(pattern);
  return fd;
}

bool LSyncFolderOf(const char* path) {
  std::string folder, name;
  SplitPath(path, folder, name);
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = fsync(dfd) == 0;
  close(dfd);
  return ok;
}

bool LCommitTempFile(int fd, const char* temp, const char* target) {
  if (fd < 0 || fsync(fd) != 0 || rename(temp, target) != 0) {
    const int saved = errno;
    unlink(temp);
    errno = saved;
    return false;
  }
  return LSyncFolderOf(target);
}

bool LReplaceFileWith(const char* target, const void* bytes, uint64_t length, mode_t mode) {
  std::string temp;
  const int fd = LCreateTempFileBeside(target, temp);
  if (fd < 0) return false;
  bool ok = LWriteAll(fd, bytes, length) && (mode == 0600 || fchmod(fd, mode) == 0);
  if (ok) {
    ok = LCommitTempFile(fd, temp.c_str(), target);  // deletes temp when it fails
  } else {
    unlink(temp.c_str());
  }
  close(fd);
  return ok;
}
