#pragma once
// The checked tree copy and tree comparison of backups and restores. Unlike the plain folder copy
// of foundation/files (which goes on past what it cannot copy), every step here is checked: a
// folder that cannot be made, a file that cannot be read or written whole, a link that cannot be
// copied ends the copy with a sentence naming the entry.
//
// Entries: folders become 0700, files 0600 (0700 when the owner could run them), with their
// modification times; symbolic links are copied as links and never followed; sockets, FIFOs and
// devices carry no data and are left out (the service's socket lives in the shared folder), and so
// are lock files (LIsLockFileName). The
// destination's entries are created exclusively, so nothing is ever written through a link or
// over a file that was already there.
//
// Results as every waiting operation: 0 done, 1 cancelled through the wait handler's Idle (asked
// before each entry), 2 failed with *error set. Status line 1 shows the folder being copied.
// Any thread; the wait handler is called on the caller's thread.

#include <string>

class LWaitHandler;

// True for the name of a lock file ("Books.lock", "<record>.lock"): a file the program's processes
// lock to take turns, which holds no data. Backups, restores and their checks leave lock files
// out, so a restore never puts back a lock that a process of the backup's time held.
bool LIsLockFileName(const char* name);

// How a copy treats a business folder it meets.
enum class LBackupLocks {
  kNone,       // plain copy
  kBusinesses  // the source is the Shared data folder: it and each business under its MultiBus
               // folder are copied while their books are held whole and their store steps held off
};

// Copies the entries of source into destination, an existing empty folder. With compareBytes
// every file is checked as it is copied: each block is read back from the copy and compared with
// the block read from the source, and each link's copied target with its own, so a copy that
// finishes holds the same bytes as the source without a second pass over either tree.
int LCopyTreeChecked(LWaitHandler* waitHandler, const char* source, const char* destination, LBackupLocks locks,
                     std::string* error, bool compareBytes = false);

// Compares two trees entry by entry: the same names and kinds, files with the same bytes, links
// with the same targets (special files are not looked at, as the copy leaves them out). 0 when
// equal, 1 when cancelled, 2 when they differ or one cannot be read, with *error naming the entry.
int LCompareTrees(LWaitHandler* waitHandler, const char* first, const char* second, std::string* error);

// The cause of a failed file operation (an errno value) in words a user can act on: "the disk is
// full", "the folder cannot be written", "it or its folder is no longer there"; the system's own
// text for the rest.
const char* LFileFailureCause(int error);

// Makes what was written to the file system of path durable (syncfs). False when it failed.
bool LSyncFileSystemOf(const char* path);

// Syncs the folder that holds path, so that a rename in it lasts a crash. False when the folder
// cannot be opened or synced.
bool LSyncBackupFolderOf(const char* path);

// The copies, the syncs and the renames of backups and restores make their system calls through
// the record store's call table (foundation/store/record_io.h).
