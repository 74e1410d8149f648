#pragma once
// File flags that keep a file from being changed or removed (immutable, append-only).

// Clears the immutable and append-only flags of the regular file or folder at path, without
// following a symbolic link. True when the entry carries neither flag afterwards (also when the
// file system has no such flags); false when they could not be cleared (clearing them needs the
// right to do so) or the entry cannot be opened.
bool LClearFileFlags(const char* path);
