#pragma once
// The program's resource folder: the images, icons and cursors installed with the program.
// Installed, the executable lives in PREFIX/bin and its resources in PREFIX/share/quillmere; a
// build tree keeps the same shape (build/app/quillmere beside build/share/quillmere), so the
// folder is always found from the executable's own location. Tests point it elsewhere.
//
// Below the folder, "resources" holds one sub-folder per file type (cur, icns, tiff, png, jpg),
// each file named by its resource name with the sub-folder's name as extension
// ("resources/png/345.png").
//
// Thread rule: LSetBundleResourcesPath is called before other threads start (or by tests);
// the readers may be called on any thread.

#include "foundation/text/string.h"

// The folder that holds "resources" (PREFIX/share/quillmere beside the executable's bin
// folder); empty when there is none.
void LGetBundleResourcesPath(LShortString& out);
// Overrides the folder for this process (null or empty restores the default).
void LSetBundleResourcesPath(const char* folder);

// The bundle folder joined with "resources"; empty when there is no bundle folder.
void LGetImageResourcesFolder(LShortString& out);

// The help folder, installed beside the resources: the bundle folder joined with "help"; empty
// when there is no bundle folder or the path would not fit. Never created.
void LGetHelpFolder(LShortString& out);

// The folder of the installed program, the one that holds its executable (PREFIX/bin); empty
// when the executable's path is unknown or does not fit. Never created.
void LGetApplicationsFolder(LShortString& out);

// True when name may name a resource: one plain path component (no separators, not "." or
// "..", no control bytes) that does not start with a dot. Every look-up by name checks this, so
// a name taken from anywhere can never reach a file outside the resource folder.
[[nodiscard]] bool LIsValidResourceName(const char* name);

// out = "FOLDER/SUBFOLDER/NAME.EXTENSION" under the image resources folder, where the sub-folder
// is the extension. False (out empty) for an invalid name, a missing resource folder or a path
// that would not fit in 259 bytes.
[[nodiscard]] bool LMakeResourcePath(LShortString& out, const char* name, const char* extension);
