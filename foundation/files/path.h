#pragma once
// Path texts: joining, splitting, safe names and unique names. Every output is a 260-byte buffer
// (LShortString) and is cut at 259 bytes without reporting it; a cut never leaves half a UTF-8
// character. Callers that need a guarantee check lengths themselves. All functions are reentrant.
// Both '/' and '\' count as separators when a path is split.

#include <cstddef>

#include "foundation/text/string.h"

// out = folder (at most 258 bytes of it), a '/' unless that part is empty or already ends in a
// separator, then name and suffix. out may be the buffer that holds folder.
void LJoinPath(LShortString& out, const char* folder, const char* name, const char* suffix = "");

// LJoinPath of folder and name when the whole path fits in 259 bytes; otherwise false with an empty
// out. For paths that must name exactly the entry meant (a cut path would name another file).
[[nodiscard]] bool LJoinPathIfFits(LShortString& out, const char* folder, const char* name);

// The part of path before its last separator (looked for in the first 259 bytes); "/" when the
// only separator is the first byte; empty when there is none.
void LGetFolderPath(LShortString& out, const char* path);

// The part of path after its last separator (the whole path when there is none).
void LGetFileName(LShortString& out, const char* path);

// The extension of the file name, from its last '.' with the dot; empty when there is none.
void LGetFileExtension(LShortString& out, const char* path);

// The file name without its extension: cut at the last '.', unless that dot is the name's first
// byte (".profile" stays whole). Returns the dot's position in the name, 0 when nothing was cut.
size_t LGetFileTitle(LShortString& out, const char* path);

// The bytes up to the first separator that comes after the second byte (at most 258 bytes):
// "/Volumes/Disk/x" gives "/Volumes", "ab/c" gives "ab", "a/b" stays "a/b".
void LGetFirstPathComponent(LShortString& out, const char* path);

// Copies text dropping control bytes (below 32, and 127), ':', '\', '/' and every '.' before the first kept
// byte, keeping at most 259 bytes. The result can never name a parent folder or another folder.
// Returns true when the result is not empty.
[[nodiscard]] bool LMakeSafeFileName(const char* text, LShortString& out);

// True when name is one plain path component: not empty, not "." or "..", and without
// separators or control bytes. Folder names handed in by callers are checked with this before
// they are joined to a data folder.
[[nodiscard]] bool LIsSafePathComponent(const char* name);

// out = LJoinPath(folder, name, suffix); while a file of that path exists, tries the name
// followed by "_0", "_1", ... ("Report.pdf", then "Report_0.pdf", "Report_1.pdf"). The name is
// shortened (at a character boundary) when the counter and suffix would not fit in 259 bytes.
// Returns true with the free path in out; false (out empty) when no free path fits or the folder
// itself does not fit.
bool LMakeUniquePath(LShortString& out, const char* folder, const char* name, const char* suffix = "");
