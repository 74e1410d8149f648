// Locked opens that follow a file replaced by rename, checked appends, atomic replacement by a
// synced temporary file, and the descriptor line readers. The order below: helpers, locked open,
// append and write, replacement files, line readers.
#include "foundation/files/text_file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/os/file_write.h"
#include "foundation/store/table_index.h"
#include "foundation/threads/poll_wait.h"

// ---- Locked open -----------------------------------------------------------------------------

int LOpenLockedFile(const char* path, int openFlags, mode_t mode, int lockOperation, int timeoutMs) {
  return LOpenLockedFile(LSystemFileCalls(), path, openFlags, mode, lockOperation, timeoutMs);
}

int LOpenLockedFile(const LRecordFileCalls& calls, const char* path, int openFlags, mode_t mode, int lockOperation,
                    int timeoutMs) {
  if (!path || !*path) return -1;
  int64_t deadline = timeoutMs < 0 ? 0 : LMonotonicMs() + timeoutMs;
  for (;;) {
    // Non-blocking, so that a pipe at the path cannot hold the open; it is refused below.
    int fd = calls.open(path, openFlags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      calls.close(fd);
      return -1;
    }
    int remaining = -1;
    if (timeoutMs >= 0) {
      int64_t left = deadline - LMonotonicMs();
      remaining = left > 0 ? static_cast<int>(left) : 0;
    }
    if (LLockFile(fd, lockOperation | LOCK_NB, remaining) != 0) {
      calls.close(fd);
      return -1;
    }
    // The lock is ours; make sure it is on the file that the path names now. A rewrite that
    // renamed a new file over the path while we waited leaves us holding the old one.
    struct stat held, named;
    if (calls.fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      calls.close(fd);  // a folder or a device is no text file
      return -1;
    }
    if (calls.stat(path, &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) return fd;
    calls.close(fd);
    if (timeoutMs >= 0 && LMonotonicMs() >= deadline) return -1;
  }
}

// ---- Appending and writing -------------------------------------------------------------------

namespace {

// Syncs the folder that holds path through calls, as LSyncFolderOf does through the system's.
bool SyncFolderOf(const LRecordFileCalls& calls, const char* path) {
  LShortString folder;
  LGetFolderPath(folder, path);
  const int fd = calls.open(folder.IsEmpty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return false;
  const bool ok = calls.fsync(fd) == 0;
  calls.close(fd);
  return ok;
}

}  // namespace

bool LWriteText(int fd, const char* text, uint64_t length) {
  if (fd == -1) return length == 0;
  return LWriteAll(fd, text, length);
}

bool LWriteText(int fd, const char* text) { return LWriteText(fd, text ? text : "", text ? strlen(text) : 0); }

bool LAppendToFile(const char* path, const void* bytes, uint64_t length, int timeoutMs) {
  return LAppendToFile(LSystemFileCalls(), path, bytes, length, timeoutMs);
}

bool LAppendToFile(const LRecordFileCalls& calls, const char* path, const void* bytes, uint64_t length,
                   int timeoutMs) {
  int fd = LOpenLockedFile(calls, path, O_WRONLY | O_CREAT | O_APPEND, 0600, LOCK_EX, timeoutMs);
  if (fd < 0) return length == 0;
  struct stat st;
  if (calls.fstat(fd, &st) != 0) {
    calls.close(fd);
    return false;
  }
  bool ok = LWriteAll(fd, bytes, length, calls.write) && calls.fdatasync(fd) == 0;
  if (!ok) {
    // Take back whatever part of the row reached the file: a failed append leaves nothing.
    if (calls.ftruncate(fd, st.st_size) == 0) (void)calls.fdatasync(fd);
  } else if (st.st_size == 0 && length > 0) {
    // A file this append may have created is only durable once its folder entry is.
    ok = SyncFolderOf(calls, path);
  }
  calls.close(fd);
  // Counted also after a failure: a reader may have seen the bytes before they were cut off.
  if (length > 0) LNoteFileChange(path);
  return ok;
}

// ---- Replacement files -----------------------------------------------------------------------

bool LCreateReplacementFile(const char* target, LReplacementFile& out) {
  out.fd = -1;
  out.path.Clear();
  // The whole path must fit: a cut one would not belong to this target.
  if (!target || LTempFilePatternBeside(target).size() > LShortString::kMaxLength) return false;
  std::string temp;
  const int fd = LCreateTempFileBeside(target, temp);
  if (fd < 0) return false;
  out.fd = fd;
  out.path = temp.c_str();
  return true;
}

bool LCommitReplacementFile(LReplacementFile& file, const char* target) {
  if (file.fd < 0) return false;
  const bool committed = LCommitTempFile(file.fd, file.path.c_str(), target);
  file.path.Clear();  // renamed over the target, or deleted
  if (!committed) LDiscardReplacementFile(file);
  return committed;
}

void LDiscardReplacementFile(LReplacementFile& file) {
  if (file.fd >= 0) close(file.fd);
  if (!file.path.IsEmpty()) unlink(file.path.c_str());
  file.fd = -1;
  file.path.Clear();
}

// ---- Line readers ----------------------------------------------------------------------------

namespace {

// Reads one byte; false at the end of the file or on a read error.
bool ReadByte(int fd, char& c) {
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// After a CR or LF: consumes the other one of the pair, or steps back over the byte read.
void FinishLineEnd(int fd, char first) {
  char next;
  if (!ReadByte(fd, next)) return;
  char other = first == '\r' ? '\n' : '\r';
  if (next != other) (void)lseek(fd, -1, SEEK_CUR);
}

}  // namespace

bool LReadLineFromFd(int fd, char* buffer, size_t size) {
  LBoundedLine line{buffer, size};
  bool any = false;
  char c;
  while (fd >= 0 && ReadByte(fd, c)) {
    any = true;
    if (c == '\r' || c == '\n') {
      FinishLineEnd(fd, c);
      break;
    }
    line.Put(c);
  }
  line.Finish();
  return any;
}

bool LReadLineFromDescriptor(int fd, LStringLongTemplate<char>& out) {
  out.Reserve(260);
  out.Clear();
  if (fd < 0) return false;
  bool any = false;
  char c;
  while (ReadByte(fd, c)) {
    any = true;
    if (c == '\r' || c == '\n') {
      FinishLineEnd(fd, c);
      break;
    }
    out.AppendChar(c);
  }
  return any;
}
