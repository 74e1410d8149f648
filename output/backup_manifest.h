#pragma once
// The manifest of a backup: a file in the backup folder naming every entry the backup holds, so
// that a restore can tell a whole backup from one that was damaged since it was made (a file cut,
// changed or lost, a folder emptied, a file replaced by a link).
//
// One line per entry, in the order of a walk with names sorted, after the first line
// "Quillmere backup manifest 1": "D<tab>path" for a folder, "F<tab>size<tab>sha256<tab>path" for a
// file, "L<tab>target<tab>path" for a symbolic link. Paths are relative to the backup folder;
// '%', tab, CR and LF in a path or target are written as %25, %09, %0D and %0A. Special files
// (sockets, FIFOs, devices) are left out, as the backup's copy leaves them out. The manifest
// itself is not listed.
//
// Results as every waiting operation: 0 done, 1 cancelled through the wait handler's Idle, 2
// failed with *error set. Any thread.

#include <string>

class LWaitHandler;

inline constexpr char kBackupManifestName[] = "Backup-Manifest.txt";

// Writes the manifest of folder (a backup being made) into it, synced.
int LWriteBackupManifest(LWaitHandler* waitHandler, const char* folder, std::string* error);

// Compares folder with the manifest it holds: 0 when every entry is there as listed and nothing
// else is; 2 with *error naming the first difference ("the file \"Invoices/10001.dat\" is not as
// it was backed up"). *present tells whether there was a manifest at all: without one (a backup
// made before manifests were written) nothing is compared and the result is 0.
int LCheckBackupManifest(LWaitHandler* waitHandler, const char* folder, bool* present, std::string* error);
