#pragma once
// The user's standard folders, found the way the XDG base-directory rules give them: from the
// environment only (HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME and the user-dirs.dirs
// file that xdg-user-dir reads), so a process started with another HOME sees other folders.
// Reentrant; reads the environment, so callers must not change it from another thread meanwhile.

#include <cstddef>

// Codes of the standard folders, by the numbers the rest of the system uses for them.
enum LDirectoryCode : int {
  kLDocumentDirectory = 9,
  kLDesktopDirectory = 12,
  kLCachesDirectory = 13,
  kLApplicationSupportDirectory = 14,
  kLPicturesDirectory = 19,
};

// The user's home folder: $HOME when it is an absolute path, else the password entry's. Writes a
// terminated text into out (size bytes) and returns true; false with an empty text when there is
// none or it does not fit.
bool LGetHomeFolderPath(char* out, size_t size);

// The folder that the environment names for code: $XDG_DATA_HOME (application support),
// $XDG_CACHE_HOME (caches) or XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR or XDG_PICTURES_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (documents, desktop, pictures; "$HOME/" and "~/" at its start
// are expanded). Relative values are ignored, as the XDG rules
// ask. Returns false with an empty text when the environment names none or it does not fit; the
// caller then uses its fallback below the home folder.
bool LGetStandardFolderPath(int code, char* out, size_t size);

// The file-system path of the running program's executable. False (empty text) when unknown or
// when it does not fit.
bool LGetExecutableFilePath(char* out, size_t size);
