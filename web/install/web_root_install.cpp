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
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == size;
  char buffer[16384];
  size_t at = 0;
  while (same && at < size) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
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
  std::string temp = folder + "/.install_XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = LWriteText(fd, reinterpret_cast<const char*>(file.bytes), file.size) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), (folder + "/" + file.name).c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

int LInstallWebRoot(const char* folder) {
  int written = 0;
  std::string root = folder;
  for (size_t i = 0; i < kLWebRootFileCount; ++i) {
    const LWebRootFile& file = kLWebRootFiles[i];
    if (SameContent(root + "/" + file.name, file.bytes, file.size)) continue;
    if (!WriteReplacing(root, file)) {
      LLogErrorFormat("Weblet: The web root file %s cannot be installed in %s (%s).", file.name, folder, strerror(errno));
      return -1;
    }
    ++written;
  }
  if (written > 0) {
    // The renames are made durable with the folder.
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)fsync(dir);
      close(dir);
    }
  }
  return written;
}
