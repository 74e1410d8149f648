#pragma once
// The system calls through which the record store reads and writes record files. Product code
// never changes this table; tests replace single entries to make a chosen call fail (a full disk,
// a folder without write access, a failed sync) and restore it afterwards.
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
};

// The table in use; entries may be replaced by tests.
LRecordFileCalls& LRecordFileCallTable();

// Puts every entry back to the real system call.
void LResetRecordFileCalls();
