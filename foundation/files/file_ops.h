#pragma once
// File tests, file copies and folder creation. All functions are reentrant and may be called from
// any thread. Everything this system creates is private to the user: folders 0700, files 0600,
// whatever the process umask; every descriptor opened here is close-on-exec.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Mode of every folder and file that the system creates.
inline constexpr mode_t kLFolderMode = 0700;
inline constexpr mode_t kLFileMode = 0600;

// True when something exists at path (access F_OK, following links). An empty path is false.
[[nodiscard]] bool LFileExists(const char* path);

// True when path names a folder (following links). An empty path is false.
[[nodiscard]] bool LDirectoryExists(const char* path);

// Copies the file at source to destination: data, permissions (owner bits only, so a copy is
// never readable by others), times and extended attributes (access control lists among them;
// those the file system refuses are left out). A symbolic link at source is copied as a link;
// a link at destination is replaced, not followed. The copy is written to a temporary file in the
// destination's folder, synced and renamed over the destination, so the destination is either the
// old file or the whole copy. Returns false when any step fails (the temporary file is removed);
// folders and other special files are not copied.
[[nodiscard]] bool LCopyFile(const char* source, const char* destination);

// Creates the folder and any missing parents with mode 0700. Returns whether the folder itself was
// created: false when it already existed, when a parent could not be made or on any other error.
bool LCreateFolderPath(const char* path);

// Reads up to size - 1 bytes from fd in one read and terminates the text after them, so buffer
// always holds a terminated text (empty when fd is -1 or the read fails). Returns the bytes read
// or -1.
ssize_t LReadIntoBuffer(int fd, char* buffer, size_t size);

// Frees the byte buffer that holder holds and holds a new one of size bytes from the memory-aware
// allocator (LAllocateChecked), which refuses a request over 1,000,000 bytes that does not fit in
// half of the memory still available. Returns size, or 0 with an empty holder when refused.
uint64_t LReplaceBuffer(std::unique_ptr<uint8_t[]>& holder, uint64_t size);
