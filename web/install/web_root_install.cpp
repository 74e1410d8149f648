// Installing the built-in files of the web root.
#include "web/install/web_root_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/files/text_file_io.h"
#include "foundation/log/program_log.h"

namespace {

// True when path holds exactly these bytes.
bool SameContent(const std::string& path, const unsigned char* bytes, size_t size) {
  // O_NOFOLLOW makes a symbolic link fail to open, so a link under one of our names counts as
  // different content and goes on to be replaced.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == size;
  char buffer[16384];
  size_t at = 0;
  while (same && at < size) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the file became shorter after fstat, and a sum above size means it
    // grew; testing the sum before memcmp keeps the comparison inside bytes.
    if (n <= 0 || at + static_cast<size_t>(n) > size || memcmp(buffer, bytes + at, static_cast<size_t>(n)) != 0) {
      same = false;
      break;
    }
    at += static_cast<size_t>(n);
  }
  close(fd);
  return same;
}

bool WriteReplacing(const std::string& folder, const LWebRootFile& file) {
  return LReplaceFileWith((folder + "/" + file.name).c_str(), file.bytes, file.size);
}

}  // namespace

int LInstallWebRoot(const char* folder) {
  int written = 0;
  std::string root = folder;
  for (size_t i = 0; i < kLWebRootFileCount; ++i) {
    const LWebRootFile& file = kLWebRootFiles[i];
    // An unchanged file is neither rewritten nor counted, so a second install into a folder nobody
    // touched in between returns 0.
    if (SameContent(root + "/" + file.name, file.bytes, file.size)) continue;
    if (!WriteReplacing(root, file)) {
      LLogErrorFormat("Weblet: The web root file %s cannot be installed in %s (%s).", file.name, folder, strerror(errno));
      return -1;
    }
    ++written;
  }
  return written;
}
