#pragma once
// Components: the auxiliary programs and libraries some features use. On Linux the system's
// packages provide them, so there is no components folder to fill: LLocateComponent asks the
// system (the program folders and the dynamic linker's library folders) where a component's file
// is, and the install operations install nothing. Any thread may call.

#include "foundation/text/string.h"

// There is no components folder: false with an empty path.
bool LGetComponentsFolder(LShortString& out);

// The file a component title names on this system ("infozip" the unzip program, "zlib" the zlib
// library, "minizip...", "snappy...", "libunrar...", "unrar", "7za...", "ffmpeg..." the codec
// library); false, with an empty path, when the system has none or the title is unknown.
bool LLocateComponent(const char* title, LShortString& out);
// The same with the folders searched given (programs, then libraries), for tests.
bool LLocateComponentIn(const char* title, const char* const* programFolders, const char* const* libraryFolders,
                        LShortString& out);

// Components come from the system's packages: nothing is installed, the result is 2.
int LInstallComponentFile(const char* title, const char* sourceFile);
int LInstallComponentFolder(const char* title, const char* sourceFolder);
int LInstallZipComponent(const char* title, const char* archivePath, bool deleteArchive);
