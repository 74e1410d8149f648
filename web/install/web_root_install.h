#pragma once
// The program's own files of the web root (style sheets, scripts, images), built into the program,
// and their installation into the web root folder when the service starts.
//
// Installing writes each of our files whose content differs from what the folder holds: to a
// temporary file in the same folder, synced, then renamed over the old one, so a browser never
// gets half a file. Files of the folder that are not ours (a user's own pages and images) are left
// alone. Any thread may call; two installs at once each leave whole files.

#include <cstddef>

struct LWebRootFile {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};

extern const LWebRootFile kLWebRootFiles[];
extern const size_t kLWebRootFileCount;

// Installs every file into folder (which must exist). Returns the number of files written, or -1
// when one could not be written (logged; the files before it are in place).
int LInstallWebRoot(const char* folder);
