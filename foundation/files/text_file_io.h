#pragma once
// Plain operations on text files and descriptors: opening a file under a lock that is known to be
// on the file now at its path, appending to a file under an exclusive lock, replacing a file by a
// synced temporary file, writing a text and reading one line from a descriptor.
//
// Lock protocol of text files. Readers take a shared flock lock on the file, appenders and
// rewriters an exclusive one. A rewrite replaces the file by renaming a new file over it, so a
// process that opened the path before the rename holds a descriptor of the old, unlinked file.
// LOpenLockedFile therefore checks, once it holds its lock, that the locked descriptor is still
// the file at the path, and when it is not, opens the path again and waits for the new file's
// lock. An append or rewrite can thus never land in a file that has already been replaced.
//
// Every operation here may be called from any thread; descriptors are close-on-exec.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "foundation/os/file_write.h"
#include "foundation/store/record_io.h"
#include "foundation/text/string.h"

// Opens path with the open flags (O_CLOEXEC is added; O_CREAT uses the mode) and takes the flock
// lock operation (LOCK_SH or LOCK_EX; LOCK_NB is added) with the back-off of LLockFile, for at
// most timeoutMs in all (-1: no limit). Returns the locked descriptor, or -1 when the file cannot
// be opened or locked in time, or is not a regular file (a folder, a device or a pipe, which is
// opened without waiting for a writer). The returned descriptor is the file at path at the moment
// the lock was granted, never a file that a rename had already replaced.
[[nodiscard]] int LOpenLockedFile(const char* path, int openFlags, mode_t mode, int lockOperation, int timeoutMs);
// The same through the given system calls (the record store's files go through its call table).
[[nodiscard]] int LOpenLockedFile(const LRecordFileCalls& calls, const char* path, int openFlags, mode_t mode,
                                  int lockOperation, int timeoutMs);

// Appends length bytes to the file at path, creating it (0600) when missing, under an exclusive
// lock taken within timeoutMs, with one write, and syncs the data to disk. True only when every
// byte was written and synced. On any failure the file is cut back to its former length, so a
// failed append never leaves half a row. When the file cannot be opened or locked the result is
// true only for a length of 0. Every append that wrote counts a change of the file's folder
// (LNoteFileChange).
[[nodiscard]] bool LAppendToFile(const char* path, const void* bytes, uint64_t length, int timeoutMs);
[[nodiscard]] bool LAppendToFile(const LRecordFileCalls& calls, const char* path, const void* bytes, uint64_t length,
                                 int timeoutMs);

// Writes length bytes to fd (retrying after interrupted or short writes). True when every byte
// was written; with fd -1, true only for an empty text.
[[nodiscard]] bool LWriteText(int fd, const char* text, uint64_t length);
[[nodiscard]] bool LWriteText(int fd, const char* text);

// A line kept in a fixed buffer of size bytes (0: nothing is kept). Bytes are appended until one
// does not fit; that byte decides where the kept text ends without splitting a UTF-8 character,
// and the rest of the line is dropped. Finish ends the kept text with a 0 when size is above 0.
struct LBoundedLine {
  char* buffer;
  size_t size;
  size_t stored = 0;
  bool cut = false;

  void Put(char c) {
    if (cut) return;
    if (stored + 1 < size) {
      buffer[stored++] = c;
    } else if (size > 0) {
      buffer[stored] = c;
      stored = LUtf8CutLength(buffer, stored + 1, stored);
      cut = true;
    }
  }
  void Finish() {
    if (size > 0) buffer[stored] = 0;
  }
};

// Reads one line from fd a byte at a time into buffer (size bytes, always terminated when size is
// above 0; a longer line keeps what fits without splitting a UTF-8 character and the rest of the
// line is dropped). CR, LF, CR LF and LF CR end a line; CR CR and LF LF end two lines. True when
// a line end was met or any byte was read; false at the end of the file.
bool LReadLineFromFd(int fd, char* buffer, size_t size);

// The same into a growable text, which is emptied first and takes the whole line. False when fd
// is -1 or the file has ended.
bool LReadLineFromDescriptor(int fd, LStringLongTemplate<char>& out);

// A temporary file in the folder of a target, to be renamed over the target once it is complete:
// the one of LCreateTempFileBeside (foundation/os/file_write.h, which also replaces a file whole
// with LReplaceFileWith), with its path in a bounded text.
struct LReplacementFile {
  int fd = -1;
  LStringShortTemplate<char> path;
};

// Makes the replacement file for target. False (and fd -1) when it cannot be made, for example in
// a read-only folder or when its path would not fit in 259 bytes.
[[nodiscard]] bool LCreateReplacementFile(const char* target, LReplacementFile& out);

// Syncs the replacement file, renames it over target and syncs the folder, so that after a crash
// the target is either the old file whole or the new one whole. The replacement's descriptor stays
// open (it is now the target's). On failure the replacement file is deleted, the target is left
// as it was and the result is false.
[[nodiscard]] bool LCommitReplacementFile(LReplacementFile& file, const char* target);

// Closes and deletes a replacement file that will not be committed.
void LDiscardReplacementFile(LReplacementFile& file);
