// The real system calls behind LRecordFileCalls.
#include "foundation/store/record_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }
int RealClose(int fd) { return ::close(fd); }
ssize_t RealRead(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t RealWrite(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int RealFstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int RealStat(const char* path, struct stat* status) { return ::stat(path, status); }
int RealFdatasync(int fd) { return ::fdatasync(fd); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealMkstemp(char* pathTemplate) { return ::mkostemp(pathTemplate, O_CLOEXEC); }
int RealLink(const char* from, const char* to) { return ::link(from, to); }
int RealRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int RealRename(const char* from, const char* to) { return ::rename(from, to); }
int RealUnlink(const char* path) { return ::unlink(path); }

constexpr LRecordFileCalls kRealCalls = {
    RealOpen,  RealClose, RealRead, RealWrite,           RealFstat,  RealStat,   RealFdatasync,
    RealFsync, RealMkstemp, RealLink, RealRenameNoReplace, RealRename, RealUnlink,
};

LRecordFileCalls g_calls = kRealCalls;

}  // namespace

LRecordFileCalls& LRecordFileCallTable() { return g_calls; }

void LResetRecordFileCalls() { g_calls = kRealCalls; }
