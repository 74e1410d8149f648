#include "foundation/os/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

bool LSyncFolderOf(const char* path) {
  const char* slash = strrchr(path, '/');
  const std::string folder = !slash ? "." : slash == path ? "/" : std::string(path, static_cast<size_t>(slash - path));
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
