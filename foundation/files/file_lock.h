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

// Waits in turn, for locks that a holder may let go and take again at once, over and over (such as
// the record locks a store step holds from its first save to its commit), which the back-off of
// LLockFile would let it win every time. The turnstile is a file (made with mode 0600 when
// missing) whose exclusive open-file-description lock a waiter holds while it waits:
//  - LLockFileInTurn locks fd with flock (operation LOCK_SH or LOCK_EX) at once when it can. While
//    another holder has it, the caller takes the turnstile (kQueue: waiting for it; kIfFree: only
//    when it is free at once, else it waits without), waits for fd's lock, and leaves the
//    turnstile as soon as it holds the lock.
//  - LPassTurnstile waits until the turnstile is free and leaves it at once. A holder that passes
//    it before it takes such a lock again therefore queues behind a waiter.
// So a waiter waits for the turn under way when it found the lock taken, and at most one more turn
// that passed the turnstile before it queued. Only a thread that holds no lock another waiter
// may be waiting for may use kQueue or LPassTurnstile (a waiter holding the turnstile could wait
// for that lock): kIfFree never waits for the turnstile. Both waits poll at short intervals (a
// few milliseconds) and give up, together, once timeoutMs has passed (negative: no limit).
// A turnstile that cannot be opened (a read-only folder) is left out. Returns 0 (true) when the
// lock is held (the turnstile passed), -1 (false) on time-out or error.
enum class LTurnstileWait { kQueue, kIfFree };
[[nodiscard]] int LLockFileInTurn(int fd, int operation, const char* turnstilePath, LTurnstileWait wait, int timeoutMs);
[[nodiscard]] bool LPassTurnstile(const char* turnstilePath, int timeoutMs);
// LLockFileInTurn for a one-byte lock of LLockFileByte (kShared or kExclusive). With no
// turnstile (null) it is a wait with the short polls alone, for a holder known to let go soon.
[[nodiscard]] int LLockFileByteInTurn(int fd, off_t offset, LByteLock mode, const char* turnstilePath,
                                      LTurnstileWait wait, int timeoutMs);

// True only when someone else holds a lock on the file at path (an exclusive lock cannot be taken
// at once). A missing or unreadable file is not locked.
[[nodiscard]] bool LIsFileLocked(const char* path);
