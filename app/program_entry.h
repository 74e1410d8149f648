#pragma once
// The program's entry: process set-up (the program argument list is app/install/process_utils.h),
// the installed-version bookkeeping, and the choice of the role from the first argument (the background service, its
// set-up, helper roles, the terminal forms of the web access switch, of the set-up and of the web
// accounts, and the desktop application with its single-instance channel). Runs on the main thread before any other thread starts.

#include <cstdint>

// Process set-up (umask 077, locale, open-file limit, thread name) and CopyCommandLine.
void InitProcess(int argc, char** argv);
// Keeps Software/InstalledByVersion at "13.00" for the installer's Software/InstalledBy: written
// when empty and InstalledBy is set, both deleted when another version is stored.
void LUpdateInstalledVersion();

// Registers the services that lower layers call upward, once, before any thread starts: mail
// services, the SMTP sign-in token source, recurring-run recorders, the customer rename of
// invoices and the first-opening set-up of businesses.
void LInstallProgramServices();

// The whole entry after InitProcess; returns the exit status.
int LRunProgramRole();
