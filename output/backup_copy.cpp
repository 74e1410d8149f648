// The checked tree copy (entries, files, links, and the business locks of the Shared folder), the
// tree comparison and the file-system sync of backups and restores.
#include "output/backup_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "business/ledger/books_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/log/program_log.h"
#include "foundation/os/file_write.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/threads/wait_handler.h"

namespace {

constexpr char kMultiBus[] = "MultiBus";

std::string Join(const std::string& folder, const char* name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string Cause() { return LFileFailureCause(errno); }

// The names in folder but "." and "..", sorted so copies and comparisons walk in one order.
bool ListNames(const std::string& folder, std::vector<std::string>& names, std::string* error) {
  names.clear();
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    if (error) *error = "The folder \"" + folder + "\" cannot be read: " + Cause() + ".";
    return false;
  }
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return true;
}

// The copies write through the record store's call table, so that tests can fail any call of a
// restore in turn as they fail the store's own.
const LRecordFileCalls& Calls() { return LRecordFileCallTable(); }

bool CloseChecked(int fd) { return Calls().close(fd) == 0 || errno == EINTR; }

constexpr size_t kBlock = 1 << 16;

// True when the size bytes of fd at offset read back as expected (scratch holds them meanwhile).
bool SameAsWritten(int fd, int64_t offset, const char* expected, char* scratch, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, scratch + got, size - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return memcmp(expected, scratch, size) == 0;
}

// Copies one regular file into a new file at to: every byte, checked against the size the source
// had when opened, then its modification time. With compareBytes each block is read back from the
// new file as soon as it is written and compared with what was read from the source, so the copy
// is checked byte by byte without reading either tree a second time.
bool CopyRegularFile(const std::string& from, const std::string& to, bool compareBytes, std::string* error) {
  const int in = Calls().open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  if (in < 0) {
    if (error) *error = "The file \"" + from + "\" cannot be read: " + Cause() + ".";
    return false;
  }
  struct stat st;
  if (fstat(in, &st) != 0) {
    if (error) *error = "The file \"" + from + "\" cannot be read: " + Cause() + ".";
    close(in);
    return false;
  }
  const mode_t mode = (st.st_mode & S_IXUSR) ? 0700 : kLFileMode;
  const int out =
      Calls().open(to.c_str(), (compareBytes ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (out < 0) {
    if (error) *error = "The file \"" + to + "\" cannot be created: " + Cause() + ".";
    close(in);
    return false;
  }
  bool ok = true;
  int64_t copied = 0;
  std::string why;
  // copy_file_range lets the kernel move the bytes; where it cannot (another file system kind),
  // or where the bytes are compared, read and write do.
  bool ranged = !compareBytes;
  std::unique_ptr<char[]> buffer, written;
  if (compareBytes) written.reset(new char[kBlock]);
  if (!ranged) buffer.reset(new char[kBlock]);
  while (ok) {
    ssize_t n = -1;
    if (ranged) {
      n = copy_file_range(in, nullptr, out, nullptr, 1 << 20, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)) {
        ranged = false;
        buffer.reset(new char[kBlock]);
        continue;
      }
    } else {
      n = read(in, buffer.get(), kBlock);
      if (n > 0 && !LWriteAll(out, buffer.get(), static_cast<size_t>(n), Calls().write)) {
        why = Cause();
        ok = false;
        break;
      }
      if (n > 0 && compareBytes && !SameAsWritten(out, copied, buffer.get(), written.get(), static_cast<size_t>(n))) {
        why = "what was written reads back differently";
        ok = false;
        break;
      }
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      why = Cause();
      ok = false;
      break;
    }
    if (n == 0) break;
    copied += n;
  }
  if (ok && copied != st.st_size) {
    why = "it changed while it was copied";
    ok = false;
  }
  if (ok) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)futimens(out, times);
  }
  if (!CloseChecked(out) && ok) {
    why = Cause();
    ok = false;
  }
  close(in);
  if (!ok) {
    Calls().unlink(to.c_str());
    if (error) *error = "The file \"" + from + "\" could not be copied whole to \"" + to + "\": " + why + ".";
  }
  return ok;
}

bool CopyLink(const std::string& from, const std::string& to, bool compare, std::string* error) {
  char target[4096];
  const ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
  if (n < 0 || Calls().symlink((target[n] = '\0', target), to.c_str()) != 0) {
    if (error) *error = "The link \"" + from + "\" could not be copied: " + Cause() + ".";
    return false;
  }
  if (compare) {
    char copied[4096];
    const ssize_t m = readlink(to.c_str(), copied, sizeof copied);
    if (m != n || memcmp(copied, target, static_cast<size_t>(n)) != 0) {
      if (error) *error = "The link \"" + to + "\" does not match the backup.";
      return false;
    }
  }
  return true;
}

class LTreeCopy {
 public:
  LTreeCopy(LWaitHandler* waitHandler, LBackupLocks locks, bool compareBytes, std::string* error)
      : m_wait(waitHandler), m_locks(locks), m_compare(compareBytes), m_error(error) {}

  int CopyShared(const std::string& source, const std::string& destination) {
    if (m_locks == LBackupLocks::kNone) return CopyFolder(source, destination, nullptr);
    // The default business first, everything but MultiBus, under its own locks.
    int result = CopyBusiness(source, destination, kMultiBus);
    if (result != 0) return result;
    const std::string multi = Join(source, kMultiBus);
    struct stat st;
    if (lstat(multi.c_str(), &st) != 0) return 0;
    const std::string multiCopy = Join(destination, kMultiBus);
    if (!S_ISDIR(st.st_mode)) return CopyEntry(multi, multiCopy);
    if (!MakeFolder(multiCopy)) return 2;
    std::vector<std::string> names;
    if (!ListNames(multi, names, m_error)) return 2;
    for (const std::string& name : names) {
      if (m_wait && m_wait->Idle()) return 1;
      const std::string from = Join(multi, name.c_str());
      const std::string to = Join(multiCopy, name.c_str());
      if (lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!MakeFolder(to)) return 2;
        result = CopyBusiness(from, to, nullptr);
      } else {
        result = CopyEntry(from, to);
      }
      if (result != 0) return result;
    }
    return 0;
  }

 private:
  // One moment of one business: no store step commits and no posting runs while it is copied.
  int CopyBusiness(const std::string& source, const std::string& destination, const char* skip) {
    LStoreQuietScope quiet(source.c_str());
    if (!quiet.Held()) return Fail("The records of the business in \"" + source +
                                   "\" are being changed by another task that did not finish in time; try the backup again.");
    LBooksLock books;
    if (!books.Acquire(source.c_str(), LBooksLock::kWholeBooks)) {
      return Fail("The books of the business in \"" + source +
                  "\" are in use by postings that did not finish in time; try the backup again.");
    }
    return CopyFolder(source, destination, skip);
  }

  int Fail(const std::string& text) {
    if (m_error) *m_error = text;
    return 2;
  }

  bool MakeFolder(const std::string& path) {
    if (Calls().mkdir(path.c_str(), kLFolderMode) == 0) return true;
    Fail("The folder \"" + path + "\" cannot be created: " + Cause() + ".");
    return false;
  }

  int CopyEntry(const std::string& from, const std::string& to) {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) {
      // An entry removed since the folder was listed (a temporary file of a save) is not data.
      if (errno == ENOENT) return 0;
      return Fail("\"" + from + "\" cannot be read: " + Cause() + ".");
    }
    if (S_ISDIR(st.st_mode)) {
      if (!MakeFolder(to)) return 2;
      return CopyFolder(from, to, nullptr);
    }
    if (S_ISLNK(st.st_mode)) return CopyLink(from, to, m_compare, m_error) ? 0 : 2;
    if (S_ISREG(st.st_mode)) {
      const size_t slash = from.find_last_of('/');
      if (LIsLockFileName(from.c_str() + (slash == std::string::npos ? 0 : slash + 1))) return 0;
      if (CopyRegularFile(from, to, m_compare, m_error)) return 0;
      // A file that a save replaced meanwhile (outside the locked businesses) is gone: not data.
      return access(from.c_str(), F_OK) != 0 && errno == ENOENT ? 0 : 2;
    }
    LLogFormat("Backup: the special file %s was left out", from.c_str());
    return 0;
  }

  int CopyFolder(const std::string& source, const std::string& destination, const char* skip) {
    if (m_wait) {
      const size_t slash = source.find_last_of('/');
      m_wait->SetStatusText(source.c_str() + (slash == std::string::npos ? 0 : slash + 1), 1);
    }
    std::vector<std::string> names;
    if (!ListNames(source, names, m_error)) return 2;
    for (const std::string& name : names) {
      if (m_wait && m_wait->Idle()) return 1;
      if (skip && name == skip) continue;
      const int result = CopyEntry(Join(source, name.c_str()), Join(destination, name.c_str()));
      if (result != 0) return result;
    }
    return 0;
  }

  LWaitHandler* m_wait;
  LBackupLocks m_locks;
  bool m_compare;
  std::string* m_error;
};

bool SameBytes(const std::string& a, const std::string& b, std::string* why) {
  const int fa = Calls().open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  const int fb = Calls().open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
  bool same = fa >= 0 && fb >= 0;
  if (!same) *why = "cannot be read";
  std::unique_ptr<char[]> bufferA(new char[1 << 16]);
  std::unique_ptr<char[]> bufferB(new char[1 << 16]);
  while (same) {
    const ssize_t na = read(fa, bufferA.get(), 1 << 16);
    ssize_t nb = 0;
    // Read b until it gives as many bytes as a did (or ends).
    while (na > 0 && nb < na) {
      const ssize_t n = read(fb, bufferB.get() + nb, static_cast<size_t>(na - nb));
      if (n <= 0) break;
      nb += n;
    }
    if (na < 0) {
      *why = "cannot be read";
      same = false;
    } else if (na == 0) {
      char extra;
      if (read(fb, &extra, 1) != 0) {
        *why = "differs";
        same = false;
      }
      break;
    } else if (nb != na || memcmp(bufferA.get(), bufferB.get(), static_cast<size_t>(na)) != 0) {
      *why = "differs";
      same = false;
    }
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}

int CompareFolders(LWaitHandler* wait, const std::string& first, const std::string& second, std::string* error) {
  std::vector<std::string> a, b;
  if (!ListNames(first, a, error) || !ListNames(second, b, error)) return 2;
  auto isData = [](const std::string& path, const std::string& name) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 &&
           (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !LIsLockFileName(name.c_str())) || S_ISLNK(st.st_mode));
  };
  // Special files and lock files are not copied, so they are not compared either.
  auto dataOnly = [&](const std::string& folder, std::vector<std::string>& names) {
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) { return !isData(Join(folder, name.c_str()), name); }),
                names.end());
  };
  dataOnly(first, a);
  dataOnly(second, b);
  if (a != b) {
    std::vector<std::string> missing;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
    if (error) {
      // Built in a string of its own: GCC 12 misreads the overlap of a chain into *error here
      // (-Wrestrict).
      std::string text(1, '"');
      text += Join(second, missing.empty() ? "" : missing.front().c_str());
      text += "\" does not match the backup.";
      error->swap(text);
    }
    return 2;
  }
  for (const std::string& name : a) {
    if (wait && wait->Idle()) return 1;
    const std::string pa = Join(first, name.c_str());
    const std::string pb = Join(second, name.c_str());
    struct stat sa, sb;
    if (lstat(pa.c_str(), &sa) != 0 || lstat(pb.c_str(), &sb) != 0 || (sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT)) {
      if (error) *error = "\"" + pb + "\" does not match the backup.";
      return 2;
    }
    if (S_ISDIR(sa.st_mode)) {
      const int result = CompareFolders(wait, pa, pb, error);
      if (result != 0) return result;
    } else if (S_ISLNK(sa.st_mode)) {
      char ta[4096], tb[4096];
      const ssize_t na = readlink(pa.c_str(), ta, sizeof ta);
      const ssize_t nb = readlink(pb.c_str(), tb, sizeof tb);
      if (na < 0 || na != nb || memcmp(ta, tb, static_cast<size_t>(na)) != 0) {
        if (error) *error = "The link \"" + pb + "\" does not match the backup.";
        return 2;
      }
    } else {
      std::string why;
      if (sa.st_size != sb.st_size || !SameBytes(pa, pb, &why)) {
        if (error) *error = "The file \"" + pb + "\" does not match the backup.";
        return 2;
      }
    }
  }
  return 0;
}

}  // namespace

const char* LFileFailureCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EACCES:
    case EPERM:
    case EROFS:
      return "the folder cannot be written";
    case ENOENT:
    case ENOTDIR:
      return "it or its folder is no longer there";
    case EISDIR:
      return "a folder of that name is in the way";
    default:
      return strerror(error);
  }
}

bool LIsLockFileName(const char* name) {
  const size_t length = name ? strlen(name) : 0;
  return length > 5 && strcmp(name + length - 5, ".lock") == 0;
}

int LCopyTreeChecked(LWaitHandler* waitHandler, const char* source, const char* destination, LBackupLocks locks,
                     std::string* error, bool compareBytes) {
  if (!source || !destination) return 2;
  LTreeCopy copy(waitHandler, locks, compareBytes, error);
  return copy.CopyShared(source, destination);
}

int LCompareTrees(LWaitHandler* waitHandler, const char* first, const char* second, std::string* error) {
  if (!first || !second) return 2;
  return CompareFolders(waitHandler, first, second, error);
}

bool LSyncFileSystemOf(const char* path) {
  const int fd = Calls().open(path, O_RDONLY | O_CLOEXEC | O_DIRECTORY, 0);
  if (fd < 0) return false;
  const bool ok = Calls().syncfs(fd) == 0;
  Calls().close(fd);
  return ok;
}

bool LSyncBackupFolderOf(const char* path) {
  std::string folder = path;
  const size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  const int fd = Calls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = Calls().fsync(fd) == 0;
  Calls().close(fd);
  return ok;
}
