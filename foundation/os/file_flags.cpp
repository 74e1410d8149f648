// Immutable and append-only flags through the file-system flag ioctls.
#include "foundation/os/file_flags.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool LClearFileFlags(const char* path) {
  if (!path || !*path) return false;
  struct stat st;
  if (lstat(path, &st) != 0) return false;
  // Links, devices, pipes and sockets are never opened: opening them can have effects of its own.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = true;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    const int blocking = FS_IMMUTABLE_FL | FS_APPEND_FL;
    if (flags & blocking) {
      flags &= ~blocking;
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  close(fd);
  return ok;
}
