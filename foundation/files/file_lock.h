#pragma once
// Whole-file and one-byte locks that never block, and the test whether another holder has a file
// locked. Every function here is reentrant and may be called from any thread.

#include <sys/types.h>

// Locks an open descriptor with flock. `operation` is LOCK_SH or LOCK_EX together with LOCK_NB.
// The lock is tried at once; while another holder has it, the caller sleeps a wait that starts at
// timeoutMs / 32 + 1 ms and doubles after every try, and gives up without another try once the
// wait has reached timeoutMs. A negative time-out means no limit (the wait stops doubling at
// about a second). Returns 0 when the lock is held, -1 on time-out or on any other error (a bad
// descriptor, such as the -1 of a failed open, fails at once without waiting).
// The lock is released by closing the descriptor (or flock(fd, LOCK_UN)); it conflicts with locks
// on other descriptors of the same file, in this process and in others.
[[nodiscard]] int LLockFile(int fd, int operation, int timeoutMs);

// Locks or unlocks one byte of an open file with an open-file-description lock (fcntl
// F_OFD_SETLK), with the back-off and time-out of LLockFile. Such locks belong to the descriptor's
// open file, like flock locks: they conflict with the locks of other opens of the same file in
// this process and in others, and go when the last descriptor of the open is closed. Locks on
// different bytes never conflict, so one lock file can carry several locks. Byte locks and flock
// locks do not see each other. Returns 0 when the lock is held (or released), -1 on time-out or
// error.
enum class LByteLock { kShared, kExclusive, kUnlock };
[[nodiscard]] int LLockFileByte(int fd, off_t offset, LByteLock mode, int timeoutMs);

// True only when someone else holds a lock on the file at path (an exclusive lock cannot be taken
// at once). A missing or unreadable file is not locked.
[[nodiscard]] bool LIsFileLocked(const char* path);
