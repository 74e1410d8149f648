// Backup and restore: path checks and the write test, the backup and restore runs, their tasks,
// then the "Back Up Data" dialog and the restore's questions.
#include "windows/output/backup_restore.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/folder_tree.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/file_write.h"
#include "foundation/os/login_name.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_io.h"
#include "output/backup_copy.h"
#include "output/backup_manifest.h"
#include "ui/controls/controls.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

constexpr char kBackupPrefix[] = "Quillmere-Backup-";
constexpr char kHiddenBackupPrefix[] = ".Quillmere-Backup-";
constexpr char kHiddenRestorePrefix[] = ".restore-";

// The resolved path of an existing folder; false when it cannot be resolved.
bool Resolve(const char* path, std::string& out) {
  char resolved[PATH_MAX];
  if (!path || !*path || !realpath(path, resolved)) return false;
  out = resolved;
  return true;
}

// True when inner is outer or lies below it.
bool IsWithin(const std::string& inner, const std::string& outer) {
  if (inner == outer) return true;
  const std::string prefix = outer == "/" ? outer : outer + "/";
  return inner.compare(0, prefix.size(), prefix) == 0;
}

// Refuses two folders of which one holds the other (copying either into the other would copy the
// copy, or a restore would set aside the backup it reads).
bool Apart(const std::string& a, const std::string& b, std::string* error, const char* text) {
  if (!IsWithin(a, b) && !IsWithin(b, a)) return true;
  if (error) *error = text;
  return false;
}

// Renames from to to unless to exists; false with errno set otherwise.
bool RenameNoReplace(const char* from, const char* to) {
  return LRecordFileCallTable().renameNoReplace(from, to) == 0;
}

// Removes what killed restores left beside the Shared folder: hidden ".restore-" folders.
void RemoveLeftovers(const std::string& program) {
  DIR* dir = opendir(program.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (struct dirent* entry = readdir(dir)) {
    if (strncmp(entry->d_name, kHiddenRestorePrefix, sizeof kHiddenRestorePrefix - 1) == 0)
      stale.push_back(program + "/" + entry->d_name);
  }
  closedir(dir);
  for (const std::string& path : stale) (void)LDeleteFolderTree(path.c_str());
}

// Deletes a hidden folder of the former data without holding the caller: a child process removes
// it (and goes on when this process ends) while a detached thread waits for the child. Where no
// process can be started a detached thread deletes it. Nothing waits for the deletion; a folder
// left half deleted carries the hidden name, which the next restore removes.
void RemoveInBackground(const std::string& path) {
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  char rm[] = "/bin/rm";
  char flags[] = "-rf";
  char end[] = "--";
  char* argv[] = {rm, flags, end, name.data(), nullptr};
  // The child holds none of this process's outputs open, so no reader of them waits for it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, rm, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return;
  }
  std::thread([path] { (void)LDeleteFolderTree(path.c_str()); }).detach();
}

// True when the Misc table of business (its settings and the business's own record) holds a
// record file.
bool HoldsMiscRecord(const std::string& business) {
  DIR* dir = opendir((business + "/Misc").c_str());
  if (!dir) return false;
  bool found = false;
  while (struct dirent* entry = readdir(dir)) {
    const size_t length = strlen(entry->d_name);
    if (length > 4 && strcmp(entry->d_name + length - 4, ".dat") == 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// True when the Shared data folder shared, or a business of its MultiBus folder, holds business
// records: every business the program made has its Misc records.
bool HoldsBusinessRecords(const std::string& shared) {
  if (HoldsMiscRecord(shared)) return true;
  const std::string multi = shared + "/MultiBus";
  DIR* dir = opendir(multi.c_str());
  if (!dir) return false;
  bool found = false;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if ((found = HoldsMiscRecord(multi + "/" + entry->d_name))) break;
  }
  closedir(dir);
  return found;
}

std::atomic<LRestoreBooksCheck> g_booksCheck{nullptr};

LBackupOutcome Outcome(int result) {
  return result == 0 ? LBackupOutcome::kDone : result == 1 ? LBackupOutcome::kCancelled : LBackupOutcome::kFailed;
}

}  // namespace

void LSetRestoreBooksCheck(LRestoreBooksCheck check) { g_booksCheck = check; }

bool LCanWriteToFolder(const char* folder) {
  if (!folder || !*folder) return false;
  std::string pattern = std::string(folder) + "/.quillmere-write-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const LRecordFileCalls& calls = LRecordFileCallTable();
  const int fd = calls.mkstemp(name.data());
  if (fd < 0) return false;
  const bool ok = LLockFile(fd, LOCK_EX | LOCK_NB, 5000) == 0 && calls.ftruncate(fd, 0) == 0;
  const bool closed = calls.close(fd) == 0;
  const bool removed = calls.unlink(name.data()) == 0;
  return ok && closed && removed;
}

void LGetRemovableMediaFolder(LShortString& out) {
  const char* user = LOsLoginName();
  if (user && *user && LIsSafePathComponent(user)) {
    for (const char* base : {"/media", "/run/media"}) {
      LShortString path;
      if (LJoinPathIfFits(path, base, user) && LDirectoryExists(path.c_str())) {
        out = path;
        return;
      }
    }
  }
  char home[260];
  out = LGetHomeFolderPath(home, sizeof home) ? home : "/";
}

LBackupOutcome LRunBackup(LWaitHandler* waitHandler, const char* source, const char* destination,
                          std::string* made, std::string* error) {
  if (made) made->clear();
  std::string from, into;
  if (!Resolve(source, from)) {
    if (error) *error = "The data folder cannot be found.";
    return LBackupOutcome::kFailed;
  }
  if (!Resolve(destination, into) || !LDirectoryExists(into.c_str()) || !LCanWriteToFolder(into.c_str()))
    return LBackupOutcome::kNotWritable;
  // A folder that holds the data folder (the home folder) takes the backup beside it; only a
  // folder inside the data folder would copy the copy. Both paths are real paths.
  if (IsWithin(into, from)) {
    if (error) *error = "The backup cannot be kept inside the data folder it copies. Please choose another folder.";
    return LBackupOutcome::kFailed;
  }
  if (waitHandler) {
    waitHandler->StartIndeterminate();
    waitHandler->SetStatusText("Copy folder...", 0);
  }
  std::string hidden = into + "/" + kHiddenBackupPrefix + "XXXXXX";
  if (!LRecordFileCallTable().mkdtemp(hidden.data())) return LBackupOutcome::kNotWritable;
  int result = LCopyTreeChecked(waitHandler, from.c_str(), hidden.c_str(), LBackupLocks::kBusinesses, error);
  // The manifest lets a restore tell this backup from one damaged since.
  if (result == 0) result = LWriteBackupManifest(waitHandler, hidden.c_str(), error);
  if (result != 0) {
    (void)LDeleteFolderTree(hidden.c_str());
    return Outcome(result);
  }
  if (!LSyncFileSystemOf(hidden.c_str())) {
    (void)LDeleteFolderTree(hidden.c_str());
    if (error) *error = "The backup could not be written to the disk: " + std::string(LFileFailureCause(errno)) + ".";
    return LBackupOutcome::kFailed;
  }
  LShortString date;
  LFormatDate(static_cast<LTime>(time(nullptr)), date);
  const std::string base = std::string(kBackupPrefix) + date.c_str();
  // The name is taken by the rename itself, so two backups can never merge into one folder.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    LShortString target;
    if (!LMakeUniquePath(target, into.c_str(), base.c_str())) break;
    if (RenameNoReplace(hidden.c_str(), target.c_str())) {
      (void)LSyncBackupFolderOf(target.c_str());
      if (made) *made = target.c_str();
      return LBackupOutcome::kDone;
    }
    if (errno != EEXIST) break;
  }
  const std::string cause = LFileFailureCause(errno);
  (void)LDeleteFolderTree(hidden.c_str());
  if (error) *error = "The backup folder could not be named in \"" + into + "\": " + cause + ".";
  return LBackupOutcome::kFailed;
}

LBackupOutcome LRunRestore(LWaitHandler* waitHandler, const char* backup, const char* shared,
                           const char* programFolder, std::string* error) {
  std::string from, program, target;
  if (!Resolve(backup, from) || !LDirectoryExists(from.c_str())) {
    if (error) *error = "The backup folder cannot be found.";
    return LBackupOutcome::kFailed;
  }
  if (!Resolve(programFolder, program)) {
    if (error) *error = "The program's folder cannot be found.";
    return LBackupOutcome::kFailed;
  }
  LShortString sharedName;
  LGetFileName(sharedName, shared ? shared : "");
  if (!LIsSafePathComponent(sharedName.c_str())) {
    if (error) *error = "The data folder cannot be found.";
    return LBackupOutcome::kFailed;
  }
  target = program + "/" + sharedName.c_str();
  std::string resolvedShared;
  if (Resolve(target.c_str(), resolvedShared) && resolvedShared != target) {
    if (error) *error = "The data folder is a link; it is not replaced.";
    return LBackupOutcome::kFailed;
  }
  if (!Apart(from, target, error, "The chosen folder lies inside the data folder, or holds it; it cannot be restored from.") ||
      !Apart(from, program + "/" + kHiddenRestorePrefix, error, "The chosen folder cannot be restored from."))
    return LBackupOutcome::kFailed;
  RemoveLeftovers(program);
  if (waitHandler) {
    waitHandler->StartIndeterminate();
    waitHandler->SetStatusText("Copy folder...", 0);
  }
  const LRecordFileCalls& calls = LRecordFileCallTable();
  std::string staging = program + "/" + kHiddenRestorePrefix + "XXXXXX";
  if (!calls.mkdtemp(staging.data())) {
    if (error) *error = "The program's folder cannot be written: " + std::string(LFileFailureCause(errno)) + ".";
    return LBackupOutcome::kFailed;
  }
  auto giveUp = [&](int result) {
    (void)LDeleteFolderTree(staging.c_str());
    return Outcome(result);
  };
  // Every file is compared with the backup as it is copied.
  const int result = LCopyTreeChecked(waitHandler, from.c_str(), staging.c_str(), LBackupLocks::kNone, error, true);
  if (result != 0) return giveUp(result);
  // A damaged backup is refused before anything is swapped: the copy is compared with the
  // manifest the backup was made with (a backup made before manifests has none), then its books
  // are checked as -checkbooks checks them.
  bool listed = false;
  std::string damage;
  const int compared = LCheckBackupManifest(waitHandler, staging.c_str(), &listed, &damage);
  if (compared == 1) return giveUp(1);
  if (compared == 0 && listed) {
    const std::string manifest = staging + "/" + kBackupManifestName;
    if (calls.unlink(manifest.c_str()) != 0) {
      damage = "its manifest cannot be set aside";
    }
  }
  if (damage.empty() && compared == 0) {
    if (LRestoreBooksCheck check = g_booksCheck.load()) (void)check(staging.c_str(), &damage);
  }
  if (!damage.empty()) {
    if (error) *error = "The backup is damaged and was not restored (" + damage + "). The data folder is as it was.";
    return giveUp(2);
  }
  // Tables without the business's own records (a folder of empty tables) pass every check of the
  // books, and would replace them by nothing.
  if (!HoldsBusinessRecords(staging)) {
    if (error)
      *error = "The chosen folder holds no business records (its Misc table is empty or missing), so it was not "
               "restored. The data folder is as it was.";
    return giveUp(2);
  }
  if (!LSyncFileSystemOf(staging.c_str())) {
    if (error) *error = "The restored data could not be written to the disk: " + std::string(LFileFailureCause(errno)) + ".";
    return giveUp(2);
  }
  // The aside folder is named by the present time; one that exists already ends the restore.
  const std::string aside = program + "/" + std::to_string(static_cast<long long>(time(nullptr)));
  if (LFileExists(aside.c_str())) {
    if (error) *error = "A folder named \"" + aside + "\" is in the way.";
    return giveUp(2);
  }
  if (waitHandler) waitHandler->SetStatusText("Replacing the data folder...", 0);
  struct stat st;
  if (lstat(target.c_str(), &st) != 0) {
    // No data folder at all: the copy simply becomes it.
    if (calls.rename(staging.c_str(), target.c_str()) != 0) {
      if (error) *error = "The data folder could not be replaced: " + std::string(LFileFailureCause(errno)) + ".";
      return giveUp(2);
    }
  } else if (calls.exchange(staging.c_str(), target.c_str()) == 0) {
    // The former data now carries the hidden name, which is where it is deleted from, after the
    // restore has answered: a kill or an exit meanwhile leaves a hidden folder that the next
    // restore removes.
    (void)LSyncBackupFolderOf(target.c_str());
    if (waitHandler) waitHandler->SetStatusText("Removing the former data...", 0);
    RemoveInBackground(staging);
    return LBackupOutcome::kDone;
  } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
    // A file system without the exchange: the former data goes aside, then the copy takes its
    // place; when that fails the former data comes back.
    if (calls.rename(target.c_str(), aside.c_str()) != 0) {
      if (error) *error = "The data folder could not be set aside: " + std::string(LFileFailureCause(errno)) + ".";
      return giveUp(2);
    }
    if (calls.rename(staging.c_str(), target.c_str()) != 0) {
      const std::string cause = LFileFailureCause(errno);
      (void)calls.rename(aside.c_str(), target.c_str());
      if (error) *error = "The data folder could not be replaced: " + cause + ".";
      return giveUp(2);
    }
  } else {
    if (error) *error = "The data folder could not be replaced: " + std::string(LFileFailureCause(errno)) + ".";
    return giveUp(2);
  }
  (void)LSyncBackupFolderOf(target.c_str());
  if (waitHandler) waitHandler->SetStatusText("Removing the former data...", 0);
  // Under the hidden name before it is deleted, for the same reason as above.
  if (LFileExists(aside.c_str()) && calls.rename(aside.c_str(), staging.c_str()) == 0) {
    RemoveInBackground(staging);
  } else {
    (void)LDeleteFolderTree(aside.c_str());
  }
  return LBackupOutcome::kDone;
}

bool LBackupTask::Work() {
  outcome = LRunBackup(this, m_source.c_str(), m_destination.c_str(), &made, &error);
  result = outcome == LBackupOutcome::kDone ? 0 : outcome == LBackupOutcome::kCancelled ? 1 : 2;
  return true;
}

bool LRestoreTask::Work() {
  outcome = LRunRestore(this, m_backup.c_str(), m_shared.c_str(), m_program.c_str(), &error);
  result = outcome == LBackupOutcome::kDone ? 0 : outcome == LBackupOutcome::kCancelled ? 1 : 2;
  return true;
}

void LRunBackupTask(LProgressTask* task, LCocoaView* owner) {
  if (!task) return;
  if (owner && LProgressTask::Run(task, owner)) return;
  (void)task->Work();
}

// ---- The "Back Up Data" dialog ----

namespace {

class BackupDlg : public LDialogBase {
 public:
  enum { kGroup = 102, kNetwork = 103, kNetworkFolder = 105, kSelectFolder = 106, kDrive = 108,
         kDriveFolder = 110, kSelectDrive = 111 };

  explicit BackupDlg(const char* source) : m_source(source) {}

  static void Layout(LWindow* w, int x, int y, bool) {
    const double s = w->GetBackingScaleFactor();
    auto at = [&](int px, int py, int width, int height) {
      return LPixelRect{static_cast<int>((x + px) * s), static_cast<int>((y + py) * s), static_cast<int>(width * s),
                        static_cast<int>(height * s)};
    };
    LCreateGroupBox(w, kGroup, "Backup Options", at(18, 14, 604, 210));
    LCreateRadioButton(w, kNetwork, "Back up to a Network Folder", at(30, 40, 578, 21));
    LCreateTextInput(w, kNetworkFolder, "", at(50, 66, 558, 21));
    LCreatePushButton(w, kSelectFolder, "Select Folder...", x + 320, y + 98, 288, 21);
    LCreateRadioButton(w, kDrive, "Back up to a Removable Drive", at(30, 130, 578, 21));
    LCreateTextInput(w, kDriveFolder, "", at(50, 156, 558, 21));
    LCreatePushButton(w, kSelectDrive, "Select Drive...", x + 320, y + 188, 288, 21);
    LCreateSeparator(w, kLSeparatorId, at(18, 234, 604, 2));
    LCreateHelpButton(w, x + 18, y + 250);
    LCreateCancelButton(w, x + 408, y + 250, 100);
    LCreateOKButton(w, x + 522, y + 250, 100);
    LSetButtonText(w, kLCmdOK, "Back Up");
  }

  void OnCreate() override {
    LShortString media;
    LGetRemovableMediaFolder(media);
    const int option = LGetSettingInt("Backup", "Option", 0);
    LShortString network, drive;
    LGetSetting("Backup", "NetworkFolder", media.c_str(), &network);
    LGetSetting("Backup", "Drive", media.c_str(), &drive);
    LSetControlText(this, kNetworkFolder, network.c_str());
    LSetControlText(this, kDriveFolder, drive.c_str());
    LRadioButtonSetState(this, kNetwork, option != 2);
    LRadioButtonSetState(this, kDrive, option == 2);
  }

  void UpdateCommandStates() override {
    const bool network = LRadioButtonGetState(this, kNetwork);
    LEnableControl(this, kNetworkFolder, network);
    LEnableControl(this, kSelectFolder, network);
    LEnableControl(this, kDriveFolder, !network);
    LEnableControl(this, kSelectDrive, !network);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == kSelectFolder || command == kSelectDrive) {
      const int field = command == kSelectFolder ? kNetworkFolder : kDriveFolder;
      const std::string start = LControlTextTrimmed(this, field);
      std::string chosen = start;
      if (LChooseFolder(m_view, &chosen, command == kSelectFolder ? "Select Backup Folder" : "Select Backup Drive", true,
                        nullptr, start.c_str())) {
        LSetControlText(this, field, chosen.c_str());
      }
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
    if (command == kNetwork || command == kDrive) UpdateCommandStates();
  }

  void OnHelp() override {
    LShortString address;
    LGetSetting("Backup", "HelpAddress", "https://www.quillmere.com/help/backup", &address);
    LOpenURL(address.c_str());
  }

  bool OnOK() override {
    const bool network = LRadioButtonGetState(this, kNetwork);
    std::string folder = LControlTextTrimmed(this, network ? kNetworkFolder : kDriveFolder);
    if (folder.empty()) {
      LShowBubbleTip(this, network ? kSelectFolder : kSelectDrive,
                     network ? "Please select the folder you want to back up to."
                             : "Please select the drive you want to back up to.");
      return false;
    }
    (void)LSetCurrentUserSetting("Backup", network ? "NetworkFolder" : "Drive", folder.c_str());
    const int option = network ? 0 : 2;
    (void)LSetCurrentUserSetting("Backup", "Option", option == 0 ? "0" : "2");
    return LBackupToFolder(this, m_source.c_str(), folder.c_str(), option);
  }

 private:
  std::string m_source;
};

}  // namespace

bool LBackupToFolder(LWindow* dialog, const char* source, const char* destination, int option) {
  const int field = option == 2 ? BackupDlg::kDriveFolder : BackupDlg::kNetworkFolder;
  if (!LCanWriteToFolder(destination)) {
    if (dialog) LShowBubbleTip(dialog, field, "Cannot write to the destination folder. Please check you have write access.");
    return false;
  }
  LBackupTask task(source, destination);
  LRunBackupTask(&task, dialog ? dialog->m_view : nullptr);
  switch (task.outcome) {
    case LBackupOutcome::kDone:
      return true;
    case LBackupOutcome::kCancelled:
      return false;
    case LBackupOutcome::kNotWritable:
      if (dialog) LShowBubbleTip(dialog, field, "Cannot write to the destination folder. Please check you have write access.");
      return false;
    case LBackupOutcome::kFailed:
      LShowMessageForView(dialog ? dialog->m_view : nullptr, ("The backup failed. " + task.error).c_str(), "Backup");
      return false;
  }
  return false;
}

bool LRunBackupDlg(LCocoaView* owner, const char* source) {
  BackupDlg dialog(source ? source : "");
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Back Up Data", 640, 287, &BackupDlg::Layout, false);
  return dialog.DoModal(owner, t);
}

// ---- Restore ----

bool LAskTwoButtons(LCocoaView* owner, const char* informativeText, const char* messageText, const char* first,
                    const char* second) {
  LMessageBox box(owner, informativeText, messageText);
  box.m_style = kLAlertWarning;
  LSetMessageBoxText(box.m_firstButton, first);
  LSetMessageBoxText(box.m_secondButton, second);
  return box.Show() == 2 && box.m_secondButton[0];
}

namespace {

void ShowRestoreError(LCocoaView* owner, const std::string& cause) {
  std::string text = "There was an error when restoring the data.";
  if (!cause.empty()) text += " " + cause;
  LMessageBox box(owner, text.c_str(), "Data Restore Unsuccessful");
  box.m_style = kLAlertCritical;
  box.Show();
}

}  // namespace

bool LRestoreFromBackup(LCocoaView* owner, const char* startFolder, bool (*check)(const char* folder),
                        const LRestoreServiceControl& service) {
  if (!LAskTwoButtons(owner,
                      "The restore will erase all existing information before the backup data is loaded. Do you "
                      "really want to restore the data?",
                      "Confirm Restore", "Don't restore", "Restore from backup")) {
    return true;
  }
  std::string chosen = startFolder ? startFolder : "";
  for (;;) {
    if (!LChooseFolder(owner, &chosen, "Restore Folder Name", true, nullptr, startFolder)) return true;
    if (!check || check(chosen.c_str())) break;
    LMessageBox box(owner, "Restore failed. Would you like to pick a different folder?", "Error Restoring Data");
    box.m_style = kLAlertWarning;
    LSetMessageBoxText(box.m_firstButton, "Pick Folder");
    LSetMessageBoxText(box.m_secondButton, "No");
    if (box.Show() != 1) return false;
  }
  LShortString program, shared;
  if (!LGetAppSupportFolder(program) || !LGetSharedFolder(shared)) {
    ShowRestoreError(owner, "The program's folder cannot be found.");
    return true;
  }
  // The service writes into the Shared folder; it is stopped for the whole run.
  const bool wasRunning = service.isRunning && service.isRunning();
  if (wasRunning && service.stop && !service.stop()) {
    ShowRestoreError(owner, "The background service could not be stopped, so the data cannot be replaced now.");
    return true;
  }
  LRestoreTask task(chosen.c_str(), shared.c_str(), program.c_str());
  LRunBackupTask(&task, owner);
  if (task.outcome == LBackupOutcome::kDone) {
    LMessageBox box(owner, "The data was restored successfully.", "Data Restore Success");
    box.Show();
  } else {
    ShowRestoreError(owner, task.outcome == LBackupOutcome::kCancelled ? std::string() : task.error);
  }
  if (wasRunning && service.start) (void)service.start();
  return true;
}
