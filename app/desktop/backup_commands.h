#pragma once
// The main window's backup and restore commands, as plain entry points for its command dispatcher:
// they supply the Shared data folder, the user's Documents folder as the restore's starting point
// and the background service's stop and start, and run the dialogs of windows/output/backup_restore.h.
//
// Main thread only.

class LCocoaView;

// Backup (4031): the "Back Up Data" dialog over owner for the Shared data folder. True when a
// backup was made (the caller then notes LastBackup and says "Backup finished successfully").
bool LRunBackupCommand(LCocoaView* owner);

// Restore: the restore with its questions, starting at the Documents folder; isBusinessFolder
// (may be null) refuses a chosen folder that holds no business data. The service is stopped for
// the run and started again when it ran before. False only when a folder was refused and the user
// gave up; the caller then, or after any return, reopens its business context.
bool LRunRestoreCommand(LCocoaView* owner, bool (*isBusinessFolder)(const char* folder));
