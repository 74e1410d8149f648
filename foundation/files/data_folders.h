#pragma once
// The program's data folders, all per user and all derived from the environment (HOME and the
// XDG variables), so a process with another HOME works in other folders:
//   user application-support folder  $XDG_DATA_HOME, else ~/.local/share
//   program folder                   that folder joined with "Quillmere"
//   Shared data folder               the program folder joined with "Shared" (the default
//                                    business and the files both processes share)
//   Shared subfolders                "Logs", "SessionData", "Web", "Templates", ...
//   caches folder                    $XDG_CACHE_HOME, else ~/.cache, joined with "Quillmere"
// Folders are created on first use with mode 0700 (parents too). A path that would not fit in
// 259 bytes is never cut into another folder's name: the function fails with an empty text.
// Every function may be called from any thread; LGetSharedFolderCached keeps the only state.

#include "foundation/text/string.h"

// The first folder the environment names for code (LDirectoryCode of foundation/os), else the home
// folder joined with fallback (relative to it; a leading "~/" is allowed). False with an empty
// text when there is no home folder or the path does not fit.
bool LGetUserFolder(LShortString& out, int code, const char* fallback);

// The user application-support folder, created when missing. True when the folder exists.
bool LGetUserAppSupportFolder(LShortString& out);

// The program folder, created when missing. True when the folder exists.
bool LGetAppSupportFolder(LShortString& out);

// The program's caches folder, created when missing. True when the folder exists.
bool LGetCachesFolder(LShortString& out);

// The Shared data folder, created when missing. True when the folder exists.
bool LGetSharedFolder(LShortString& out);

// The Shared data folder as first computed in this process (thread-safe one-time
// initialisation); empty when it could not be made then. Valid for the life of the process.
const char* LGetSharedFolderCached();

// The program folder joined with name, created when missing. name must be one plain path
// component (LIsSafePathComponent): anything else gives false and an empty text, so no name can
// reach a folder outside the program folder. True when the folder exists.
bool LGetAppSupportSubfolder(const char* name, LShortString& out);

// The Shared data folder joined with name (one plain path component, as above), created when
// missing. Both processes run as the same user, so the private mode lets both write in it.
// True when the folder exists.
bool LGetSharedSubfolder(const char* name, LShortString& out);

// The file-system path of the program's executable, terminated within size bytes. False with an
// empty text when it is unknown or does not fit.
bool LGetExecutablePath(char* out, size_t size);
