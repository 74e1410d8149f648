// The prior-version import: the data test, the offer's settings, the copy and the two renames.
#include "app/desktop/prior_version_import.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/install/sibling_import.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/folder_tree.h"
#include "foundation/log/program_log.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/progress_task.h"
#include "ui/window/message_box.h"

namespace {

// Searches depth first and stops at the first match. The caller starts at depth 0, so folders down
// to depth 16 are read and anything deeper counts as holding no data.
bool HasData(const std::string& path, int depth) {
  if (depth > 16) return false;
  DIR* dir = opendir(path.c_str());
  // A folder that cannot be opened counts as empty, so it does not stop the search elsewhere.
  if (!dir) return false;
  bool found = false;
  while (!found) {
    struct dirent* entry = readdir(dir);
    if (!entry) break;
    const char* name = entry->d_name;
    // The test for a leading dot also drops "." and "..", which would otherwise send the search
    // back into the same folder or above it.
    if (name[0] == '.' || strncmp(name, "__MACOSX", 8) == 0) continue;
    const std::string child = path + "/" + name;
    struct stat info = {};
    // lstat describes a link itself, not its target, so a link matches neither branch below and
    // cannot lead the search round in a circle.
    if (lstat(child.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (strcasecmp(name, "Misc") == 0 || strcasecmp(name, "SalesPerson") == 0 || strcasecmp(name, "Templates") == 0)
        continue;
      found = HasData(child, depth + 1);
    } else if (S_ISREG(info.st_mode)) {
      const size_t length = strlen(name);
      // The last four characters are compared: for "a.dat" the length is 5 and the comparison
      // starts at offset 1.
      found = length > 4 && strcasecmp(name + length - 4, ".dat") == 0;
    }
  }
  closedir(dir);
  return found;
}

bool PriorVersionImportSettingSet(const char* key) {
  LShortString value;
  LGetSetting("Settings", key, "", &value);
  return !value.IsEmpty() && strcmp(value.c_str(), "0") != 0;
}

// Using lstat, a link whose target is gone still counts as existing, since its name is taken all
// the same.
bool Exists(const std::string& path) {
  struct stat info = {};
  return lstat(path.c_str(), &info) == 0;
}

// A rename, across file systems as a copy and a delete.
bool MoveFolder(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  // Only a move between file systems goes on to the copy; for other errors nothing has been
  // changed.
  if (errno != EXDEV) return false;
  // mkdir fails on a name already in use, so the copy cannot mix with a folder that was there
  // before.
  if (mkdir(to.c_str(), 0700) != 0) return false;
  if (LCopyFolderWithProgress(nullptr, from.c_str(), to.c_str()) != 0) {
    (void)LDeleteFolderTree(to.c_str());
    return false;
  }
  return LDeleteFolderTree(from.c_str());
}

// Runs the import behind the progress window. Work returns true for a failed or cancelled import
// as well; the outcome travels in result and error, which the caller reads afterwards.
class ImportTask : public LProgressTask {
 public:
  ImportTask(const char* previous, const char* program) : LProgressTask("Importing Data"), m_previous(previous), m_program(program) {}
  bool Work() override {
    StartIndeterminate();
    SetStatusText("Copy folder...", 0);
    result = LImportPriorVersionData(this, m_previous, m_program, error);
    return true;
  }
  std::string error;

 private:
  // Both paths are borrowed, so the caller's strings must outlive the task.
  const char* m_previous;
  const char* m_program;
};

}  // namespace

bool LGetPriorVersionFolder(LShortString& out) {
  if (!LGetUserFolder(out, kLApplicationSupportDirectory, ".local/share")) return false;
  out.Append("/Varnholt Software/Quillmere/Shared");
  return true;
}

bool LFolderHasData(const char* path) { return path && HasData(path, 0); }

bool LPriorVersionOfferDue() {
  return !PriorVersionImportSettingSet("StartPriorVersionDataImportSuccess") && !PriorVersionImportSettingSet("StartPriorVersionDataImportSkip");
}

int LImportPriorVersionData(LWaitHandler* wait, const char* previous, const char* programFolder, std::string& error) {
  const std::string program = programFolder, shared = program + "/Shared";
  // Both names must be free for the same number. If Import_0 and Remove_1 are left from earlier
  // runs, 0 and 1 are passed over and 2 is taken.
  int n = 0;
  while (Exists(program + "/Import_" + std::to_string(n)) || Exists(program + "/Remove_" + std::to_string(n))) ++n;
  const std::string import = program + "/Import_" + std::to_string(n), remove = program + "/Remove_" + std::to_string(n);
  // A trial run: making and removing the folder shows that the program folder can be written to
  // before a long copy begins.
  if (mkdir(import.c_str(), 0700) != 0 || rmdir(import.c_str()) != 0) {
    error = "Failed to create import folder.";
    return 2;
  }
  // A checked copy: a file that cannot be read or a damaged record fails it, links are not taken.
  std::string why;
  // Until this has returned 0 the current Shared folder is untouched, so the failure paths below
  // need to clear away no more than the import folder.
  const int copied = LCopyDataFolderChecked(wait, previous, import.c_str(), why, nullptr, nullptr);
  if (copied == 2) LLogErrorFormat("Import: %s", why.c_str());
  if (copied == 1) {
    (void)LDeleteFolderTree(import.c_str());
    return 1;
  }
  if (copied != 0) {
    (void)LDeleteFolderTree(import.c_str());
    error = "Unable to copy previous version data.";
    return 2;
  }
  // When there is no Shared folder yet, this step is skipped and no Remove folder comes into
  // being.
  if (Exists(shared) && !MoveFolder(shared, remove)) {
    (void)LDeleteFolderTree(import.c_str());
    error = "Shared folder rename failed.";
    return 2;
  }
  // The name must be free at this point, because rename may silently replace an empty folder.
  if (Exists(shared) || !MoveFolder(import, shared)) {
    // The old data goes back if its name is free and it was set aside in the first place.
    if (!Exists(shared) && Exists(remove) && !MoveFolder(remove, shared))
      LLogErrorFormat("Import: the data folder could not be put back from %s", remove.c_str());
    (void)LDeleteFolderTree(import.c_str());
    error = "Import folder rename failed.";
    return 2;
  }
  // The old data is deleted last, with the new folder in place. A failure here does not undo the
  // import; the next run picks a higher number.
  if (Exists(remove)) (void)LDeleteFolderTree(remove.c_str());
  return 0;
}

void LOfferPriorVersionImport(LCocoaView* owner) {
  static bool offered = false;
  if (offered) return;
  // Set before any test, so a first call that finds nothing to offer also uses up the one chance
  // of this process.
  offered = true;
  LShortString previous, program, shared;
  // The two settings are read first, which spares the folder search once the user has imported or
  // declined for good.
  if (!LPriorVersionOfferDue() || !LGetPriorVersionFolder(previous) || !LFolderHasData(previous.c_str())) return;
  if (!LGetAppSupportFolder(program) || !LGetSharedFolder(shared)) return;
  std::string text = "Data saved by a previous version has been detected. Would you like to import it?";
  if (LFolderHasData(shared.c_str())) text += "\n\nThis will erase all existing data in the current version.";
  bool skip = false;
  const bool import = AskWithTwoButtonsAndCheckBox(owner, text.c_str(), "Import Existing Data", "Don't show this again",
                                                   &skip, "Import", "Don't Import");
  (void)LSetCurrentUserSetting("Settings", "StartPriorVersionDataImportSkip", skip ? "1" : "0");
  if (!import) return;
  ImportTask task(previous.c_str(), program.c_str());
  // Failure is assumed beforehand, so a task that ends without storing a result is not taken for a
  // success.
  task.result = 2;
  task.error = "Unable to copy previous version data.";
  // If Run reports false, the import is done by a direct call, without Run.
  if (!LProgressTask::Run(&task, owner)) (void)task.Work();
  // A cancelled import shows no message and stores no success, so a later start can offer it again
  // unless the box was ticked.
  if (task.result == 1) return;
  if (task.result != 0) {
    LShowErrorMessageUnowned(task.error.c_str(), "Import Failed");
    return;
  }
  (void)LSetCurrentUserSetting("Settings", "StartPriorVersionDataImportSuccess", "1");
  LShowMessageForView(owner, "Data imported successfully.", "Success");
}
