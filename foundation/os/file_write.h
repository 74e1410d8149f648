#pragma once
// Writing every byte of a buffer to a descriptor, and replacing a file whole by a temporary file
// beside it that is synced and renamed over it: the only implementations of both in the program
// (LReplacementFile of foundation/files and the preferences, file copies and lookup tables are
// built on them).
//
// Thread safety: any thread; the descriptors and paths are the caller's.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Writes all size bytes of data to fd through write (the system's unless a caller that injects
// its system calls passes its own), again after an interruption. False when a write fails or
// writes nothing. Safe in a signal handler (it calls write alone).
[[nodiscard]] bool LWriteAll(int fd, const void* data, size_t size,
                             ssize_t (*write)(int, const void*, size_t) = nullptr);

// The pattern of a temporary file beside target for mkostemp: target's folder ("." for a bare
// name), then a hidden name of '.', target's name (cut so that the whole name stays within the
// 255 bytes a folder entry takes) and ".XXXXXX". Folder scans for the target's kind of file skip
// it, as they skip every name that starts with '.'.
std::string LTempFilePatternBeside(const char* target);

// Makes a temporary file beside target (LTempFilePatternBeside) to be renamed over it once it
// is complete: private (0600), close-on-exec and locked exclusively (flock), so that the file's
// future readers wait until its writer is done with it, also after it has replaced the target.
// Returns the descriptor and sets temp to its path; -1 (temp empty) when it cannot be made.
[[nodiscard]] int LCreateTempFileBeside(const char* target, std::string& temp);

// Syncs the folder that holds path ("." for a bare name), so that a rename or a new file in it
// lasts a crash. False when the folder cannot be opened or synced.
bool LSyncFolderOf(const char* path);

// Syncs fd, the complete temporary file temp, renames it over target and syncs the folder: after a
// crash target is either the old file whole or the new one whole. fd stays open (it is now the
// target's). False when the sync or the rename failed: temp is then deleted and target left as it
// was (a folder that cannot be synced after the rename also answers false).
[[nodiscard]] bool LCommitTempFile(int fd, const char* temp, const char* target);

// Replaces target whole with length bytes: a temporary file beside it (made with mode, 0600
// unless given) written, committed and closed. False, target as it was, when any step failed.
[[nodiscard]] bool LReplaceFileWith(const char* target, const void* bytes, uint64_t length, mode_t mode = 0600);
