// File tests, file copies (by temporary file and rename) and folder creation.
#include "foundation/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "foundation/os/file_write.h"
#include "foundation/threads/allocate.h"

namespace {

// Closes a descriptor when it goes out of scope.
class LScopedFd {
 public:
  explicit LScopedFd(int fd) : m_fd(fd) {}
  ~LScopedFd() {
    if (m_fd >= 0) close(m_fd);
  }
  LScopedFd(const LScopedFd&) = delete;
  LScopedFd& operator=(const LScopedFd&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

bool CopyData(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t r = read(from, buffer.data(), buffer.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!LWriteAll(to, buffer.data(), static_cast<size_t>(r))) return false;
  }
}

// Copies the extended attributes that the destination's file system accepts.
void CopyAttributes(int from, int to) {
  ssize_t size = flistxattr(from, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  size = flistxattr(from, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (size_t i = 0; i < static_cast<size_t>(size);) {
    const char* name = names.data() + i;
    i += strlen(name) + 1;
    ssize_t len = fgetxattr(from, name, nullptr, 0);
    if (len < 0) continue;
    value.resize(static_cast<size_t>(len) + 1);
    len = fgetxattr(from, name, value.data(), value.size());
    if (len < 0) continue;
    (void)fsetxattr(to, name, value.data(), static_cast<size_t>(len), 0);
  }
}

bool CopyRegularFile(int src, const struct stat& st, const char* destination) {
  std::string temp;
  LScopedFd out(LCreateTempFileBeside(destination, temp));
  if (out.Get() < 0) return false;
  bool ok = CopyData(src, out.Get());
  if (ok) {
    CopyAttributes(src, out.Get());
    ok = fchmod(out.Get(), st.st_mode & 0700) == 0;
  }
  if (ok) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ok = futimens(out.Get(), times) == 0;
  }
  if (ok) ok = LCommitTempFile(out.Get(), temp.c_str(), destination);
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool CopySymbolicLink(const char* source, const char* destination) {
  std::vector<char> target(4096);
  ssize_t len = readlink(source, target.data(), target.size() - 1);
  if (len < 0 || static_cast<size_t>(len) >= target.size() - 1) return false;
  target[static_cast<size_t>(len)] = 0;
  // A name of our own beside the destination (a temporary file's, freed for the link; taken
  // again meanwhile, another is drawn), then rename over it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp;
    const int fd = LCreateTempFileBeside(destination, temp);
    if (fd < 0) return false;
    close(fd);
    unlink(temp.c_str());
    if (symlink(target.data(), temp.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (rename(temp.c_str(), destination) == 0) return true;
    unlink(temp.c_str());
    return false;
  }
  return false;
}

}  // namespace

bool LFileExists(const char* path) {
  if (!path || !*path) return false;
  return access(path, F_OK) == 0;
}

bool LDirectoryExists(const char* path) {
  if (!path || !*path) return false;
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool LCopyFile(const char* source, const char* destination) {
  if (!source || !*source || !destination || !*destination) return false;
  struct stat st;
  if (lstat(source, &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return CopySymbolicLink(source, destination);
  if (!S_ISREG(st.st_mode)) return false;
  LScopedFd src(open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (src.Get() < 0) return false;
  if (fstat(src.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return CopyRegularFile(src.Get(), st, destination);
}

bool LCreateFolderPath(const char* path) {
  LShortString folder(path ? path : "");
  // A trailing separator names the same folder.
  while (folder.Length() > 1 && (folder.View().back() == '/' || folder.View().back() == '\\')) {
    folder.Truncate(folder.Length() - 1);
  }
  if (folder.IsEmpty()) return false;
  LShortString parent;
  LGetFolderPath(parent, folder);
  if (!parent.IsEmpty() && parent.Length() < folder.Length() && !LDirectoryExists(parent)) {
    if (!LCreateFolderPath(parent) && !LDirectoryExists(parent)) return false;
  }
  return mkdir(folder, kLFolderMode) == 0;
}

ssize_t LReadIntoBuffer(int fd, char* buffer, size_t size) {
  if (!buffer || size == 0) return -1;
  buffer[0] = 0;
  if (fd < 0) return -1;
  ssize_t r;
  do {
    r = read(fd, buffer, size - 1);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    buffer[0] = 0;
    return -1;
  }
  buffer[r] = 0;
  return r;
}

uint64_t LReplaceBuffer(std::unique_ptr<uint8_t[]>& holder, uint64_t size) {
  holder.reset();
  holder.reset(LAllocateChecked(size));
  return holder ? size : 0;
}
