#pragma once
// First-run set-up after an installation or an update: the version bookkeeping in the settings,
// the distributor reference, the Shared data folder seeded with the documents that ship in
// PREFIX/share/quillmere/install (refreshed ones overwritten, the rest only when missing), and
// the installation identifier. Nothing is downloaded, nothing else is installed: the Debian
// package puts the program in place.
//
// The identifier is 8 bytes from the kernel's random source, Base64 with '+' and '/' written as
// '0': it says nothing about the machine or the time of the installation.
//
// Called on the desktop's main thread before the main window, or on the set-up thread that runs
// beside it; the settings store is safe for both processes.

#include "foundation/text/string.h"
#include "maker/version_check.h"  // kLProgramVersion

// One row of the refresh table: a shipped file that an installation overwrites even when the
// data folder has it. folder null: the name matches at any depth.
struct LRefreshedFile {
  const char* folder;
  const char* name;
};
// True when the path relative to the install folder's root ("Web/s.css") is in the table.
bool LIsRefreshedFile(const char* relativePath);

// True when InstallDate is unset, CurrentVersion is not kLProgramVersion, the executable is newer
// than InstallDate, or the Shared data folder has no Web folder.
bool LIsSetupNeeded();
// Removes Software/SVar and the usage counts file QuillmereCounts.txt of the caches folder.
void LResetInstallState();
// The first line of resources/ref.txt in the bundle folder; empty when there is none.
void LReadDistributorRef(LShortString& out);
// Copies the install folder source (below sourceRoot) into target: folders created, a file copied
// when target lacks it or when it is in the refresh table. Links and special files are passed
// over. False when a copy failed (the others are still made).
bool LCopyInstallFolder(const char* sourceRoot, const char* source, const char* target);
// The set-up of the Shared data folder: the distributor reference, the install folder's documents,
// then the version bookkeeping. False when a step failed (the others still ran).
bool LSetupSharedData();
// Makes and stores Software/IID.
bool LCreateInstallationId();
// LSetupSharedData and, when Software/IID is empty, LCreateInstallationId: the work of the set-up
// thread, run when LIsSetupNeeded.
void LRunFirstRunSetup();
