#pragma once
// Backup and restore of the Shared data folder: the display-free backup and restore runs, their
// progress tasks, the "Back Up Data" dialog and the restore's questions.
//
// A backup is a new folder "Quillmere-Backup-<YYYY-MM-DD>" in the chosen destination (a second one
// on the same day gets "_0", "_1" ... appended): it is filled under a hidden temporary name, its
// manifest of every entry written, synced, and only then renamed to its name, so a folder of that
// name is always a whole backup.
// Each business is copied while its books are held whole and its store steps held off, so the
// copy of each is one moment of its books; writers wait meanwhile.
//
// A restore copies the backup into a hidden folder beside the Shared folder, checking every file
// against the backup as it is copied, and syncs it; then one atomic exchange of names puts it in
// place of the Shared folder (where the file system has no exchange, the former data goes to an
// aside folder named by the time in seconds first). The former data, then under the hidden name,
// is deleted in the background by a child process once the restore has answered. A kill at any
// moment leaves either the former data or the restored data as the Shared folder, never a mix;
// hidden folders that a killed restore, or an unfinished deletion, left behind are removed by the
// next restore.
//
// Main thread only for the dialogs and questions; the Run functions run on any thread.

#include <string>

#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

class LCocoaView;
class LWindow;

// Outcome of a backup or restore run.
enum class LBackupOutcome {
  kDone,
  kCancelled,
  kNotWritable,  // the destination cannot be written: nothing was made
  kFailed        // *error says why; nothing of a half copy is left behind
};

// In folder: creates a private temporary file (mkstemp, 0600), takes its exclusive lock within
// 5,000 ms, truncates, closes and deletes it. True when all of that worked.
bool LCanWriteToFolder(const char* folder);

// The folder that removable drives are mounted in for this user: /media/USER, else
// /run/media/USER, else the home folder.
void LGetRemovableMediaFolder(LShortString& out);

// Backs up source (the Shared data folder) into a new backup folder in destination. *made gets
// the backup folder's path when done. A destination inside source, or source inside it, is
// refused (kFailed).
LBackupOutcome LRunBackup(LWaitHandler* waitHandler, const char* source, const char* destination,
                          std::string* made, std::string* error);

// The check of a restore's copy of the Shared data folder (folder) before it is put in place:
// false, with *problem saying what is wrong, for books that must not be restored. The program
// installs the books check there at start-up (tests install it too); without one only the
// manifest is compared. Install it before any restore runs.
using LRestoreBooksCheck = bool (*)(const char* folder, std::string* problem);
void LSetRestoreBooksCheck(LRestoreBooksCheck check);

// Replaces shared (the Shared data folder, inside programFolder) by a copy of backup, as the top
// of this file says. A backup inside shared, or shared inside the backup, is refused. So is a
// damaged backup, before anything is replaced: the copy must match the manifest the backup was
// made with (backup_manifest.h; an older backup without one is checked by its books alone) and
// pass the installed books check; *error then names the damage. On any outcome but kDone the
// Shared folder is as it was.
LBackupOutcome LRunRestore(LWaitHandler* waitHandler, const char* backup, const char* shared,
                           const char* programFolder, std::string* error);

// The progress tasks of both runs: "Back up Files" and "Restore Files", indeterminate, "Copy
// folder..." on status line 0 and the folder being copied on line 1. result is 0, 1 or 2 as
// every waiting operation's; outcome and error hold the details.
class LBackupTask : public LProgressTask {
 public:
  LBackupTask(const char* source, const char* destination)
      : LProgressTask("Back up Files"), m_source(source), m_destination(destination) {}
  bool Work() override;

  LBackupOutcome outcome = LBackupOutcome::kFailed;
  std::string made;
  std::string error;

 private:
  std::string m_source;
  std::string m_destination;
};

class LRestoreTask : public LProgressTask {
 public:
  LRestoreTask(const char* backup, const char* shared, const char* programFolder)
      : LProgressTask("Restore Files"), m_backup(backup), m_shared(shared), m_program(programFolder) {}
  bool Work() override;

  LBackupOutcome outcome = LBackupOutcome::kFailed;
  std::string error;

 private:
  std::string m_backup;
  std::string m_shared;
  std::string m_program;
};

// Runs the task in the progress window over owner; where no progress window can be shown (no
// owner, or no runner in this process) it runs on the spot under the task's own blocking waits.
void LRunBackupTask(LProgressTask* task, LCocoaView* owner);

// The "Back Up Data" dialog over owner for the source folder (the caller passes the Shared data
// folder). True when a backup was made.
bool LRunBackupDlg(LCocoaView* owner, const char* source);

// The backup of the dialog to destination with option 0 (network folder) or 2 (removable drive):
// a destination that cannot be written gets the bubble tip at the option's field; other failures
// an error box naming the cause. True when the copy finished.
bool LBackupToFolder(LWindow* dialog, const char* source, const char* destination, int option);

// What a restore needs of the background service; the application shell supplies it. A null
// operation is skipped.
struct LRestoreServiceControl {
  bool (*isRunning)() = nullptr;
  bool (*stop)() = nullptr;   // stops the service entirely; true when it no longer runs
  bool (*start)() = nullptr;  // brings it back
};

// The restore with its questions: "Confirm Restore", the folder chooser "Restore Folder Name"
// starting at startFolder, the check (null: none) with "Pick Folder" / "No", the service stopped
// for the run and brought back when it ran before, and "Data Restore Success" or "Data Restore
// Unsuccessful". False only when the check refused a folder and the user chose "No".
bool LRestoreFromBackup(LCocoaView* owner, const char* startFolder, bool (*check)(const char* folder),
                        const LRestoreServiceControl& service);

// Asks the question with two buttons (the first the default), warning style. True when the second
// was chosen.
bool LAskTwoButtons(LCocoaView* owner, const char* informativeText, const char* messageText, const char* first,
                    const char* second);
