#pragma once
// The system calls through which the record store reads and writes its files: the record files,
// the look-up tables, the step journal, the business's lock files, the ledger's day files and
// reconciliation files, and the copies of a backup and a restore with the swap of the data folder. No file under foundation/store or business/ledger makes one of them
// itself (scripts/check-layers.sh fails on it). Product code never changes this table; tests
// replace single entries to make a chosen call fail (a full disk, a folder without write access,
// a failed sync, a kill) and restore it afterwards.
//
// Thread safety: the table is read by every record operation without a lock. Replace entries only
// while no other thread works on records (tests do it between operations).

#include <sys/types.h>

struct stat;

struct LRecordFileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* buffer, size_t size);
  int (*fstat)(int fd, struct stat* status);
  int (*stat)(const char* path, struct stat* status);
  int (*fdatasync)(int fd);
  int (*fsync)(int fd);
  // Makes everything written to the file system that holds fd durable, names and sizes as well as
  // contents, and reports a write-back error of any of its files since fd was opened.
  int (*syncfs)(int fd);
  // Creates a unique file from a template ending in "XXXXXX" (mode 0600, close-on-exec).
  int (*mkstemp)(char* pathTemplate);
  int (*link)(const char* from, const char* to);
  // Renames without replacing an existing target: fails with EEXIST when the target exists, and
  // with EINVAL or ENOSYS when the file system cannot do it.
  int (*renameNoReplace)(const char* from, const char* to);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*ftruncate)(int fd, off_t length);
  int (*mkdir)(const char* path, mode_t mode);
  // Creates a unique folder (mode 0700) from a template ending in "XXXXXX"; null on failure.
  char* (*mkdtemp)(char* pathTemplate);
  int (*symlink)(const char* target, const char* path);
  // Swaps two existing names at once (either may be a folder): fails with EINVAL or ENOSYS when the
  // file system cannot do it.
  int (*exchange)(const char* from, const char* to);
};

// The table in use; entries may be replaced by tests.
LRecordFileCalls& LRecordFileCallTable();

// Puts every entry back to the real system call.
void LResetRecordFileCalls();

// The real system calls, never replaced: for the file helpers that serve the record store through
// its table and every other file of the program directly.
const LRecordFileCalls& LSystemFileCalls();
