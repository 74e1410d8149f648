#pragma once
// Writing every byte of a buffer to a descriptor, and the last step of replacing a file whole:
// the only implementations of both in the program (LReplacementFile and LReplaceFileWith of
// foundation/files are built on them).
//
// Thread safety: any thread; the descriptors and paths are the caller's.
#include <sys/types.h>

#include <cstddef>

// Writes all size bytes of data to fd through write (the system's unless a caller that injects
// its system calls passes its own), again after an interruption. False when a write fails or
// writes nothing.
[[nodiscard]] bool LWriteAll(int fd, const void* data, size_t size,
                             ssize_t (*write)(int, const void*, size_t) = nullptr);

// Syncs the folder that holds path ("." for a bare name), so that a rename or a new file in it
// lasts a crash. False when the folder cannot be opened or synced.
bool LSyncFolderOf(const char* path);

// Syncs fd, the complete temporary file temp, renames it over target and syncs the folder: after a
// crash target is either the old file whole or the new one whole. fd stays open (it is now the
// target's). False when the sync or the rename failed: temp is then deleted and target left as it
// was (a folder that cannot be synced after the rename also answers false).
[[nodiscard]] bool LCommitTempFile(int fd, const char* temp, const char* target);
