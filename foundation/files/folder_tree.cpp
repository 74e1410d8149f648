// Folder copies, tree deletion and tree modes, all built on the all-entries folder scan.
#include "foundation/files/folder_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "foundation/files/directory_scanner.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/threads/wait_handler.h"
#include "foundation/os/file_flags.h"

namespace {

bool IsDotEntry(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

enum class LEntryKind { kMissing, kFolder, kOther };

// The kind of the entry itself (a link is "other", never its target).
LEntryKind KindOf(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return LEntryKind::kMissing;
  return S_ISDIR(st.st_mode) ? LEntryKind::kFolder : LEntryKind::kOther;
}

bool IsRealFolder(const char* path) { return KindOf(path) == LEntryKind::kFolder; }

enum class LClearFlags { kNo, kYes };

// Calls visit(path, name) for each entry of folder but "." and "..", until it answers false; a name
// too long to join is passed over.
template <class Visit>
void ForEachEntry(const char* folder, Visit visit) {
  LAllFilesScanner scan;
  for (bool more = scan.FindFirstIn(folder, "*"); more; more = scan.FindNext()) {
    if (IsDotEntry(scan.GetName())) continue;
    LShortString entry;
    if (LJoinPathIfFits(entry, folder, scan.GetName()) && !visit(entry, scan.GetName())) return;
  }
}

bool DeleteTree(const char* path, LClearFlags clear) {
  if (!path || !*path || !IsRealFolder(path)) return false;
  ForEachEntry(path, [&](const LShortString& entry, const char*) {
    if (KindOf(entry) == LEntryKind::kFolder) {
      DeleteTree(entry, clear);
    } else {
      if (clear == LClearFlags::kYes) LClearFileFlags(entry);
      unlink(entry);
    }
    return true;
  });
  if (clear == LClearFlags::kYes) LClearFileFlags(path);
  return rmdir(path) == 0;
}

}  // namespace

void LCopyFolder(const char* source, const char* destination) {
  if (!source || !destination || !IsRealFolder(source)) return;
  if (!LDirectoryExists(destination) && !LCreateFolderPath(destination) && !LDirectoryExists(destination)) return;
  ForEachEntry(source, [&](const LShortString& from, const char* name) {
    LShortString to;
    if (!LJoinPathIfFits(to, destination, name)) return true;
    if (KindOf(from) == LEntryKind::kFolder) {
      mkdir(to, kLFolderMode);
      LCopyFolder(from, to);
    } else {
      (void)LCopyFile(from, to);
    }
    return true;
  });
}

int LCopyFolderWithProgress(LWaitHandler* waitHandler, const char* source, const char* destination) {
  if (!waitHandler || !source || !destination) return 0;
  LShortString name;
  LGetFileName(name, source);
  waitHandler->SetStatusText(name, 1);
  if (!IsRealFolder(source)) return 0;
  int result = 0;
  ForEachEntry(source, [&](const LShortString& from, const char* entryName) {
    if (waitHandler->Idle()) {
      result = 1;
      return false;
    }
    LShortString to;
    if (!LJoinPathIfFits(to, destination, entryName)) return true;
    if (KindOf(from) == LEntryKind::kFolder) {
      mkdir(to, kLFolderMode);
      result = LCopyFolderWithProgress(waitHandler, from, to);
      if (result != 0) return false;
      waitHandler->SetStatusText(name, 1);
    } else if (LCopyFile(from, to)) {
      LClearFileFlags(to);
    }
    return true;
  });
  return result;
}

int LCopyBusinessFolder(LWaitHandler* waitHandler, const char* source, const char* destination) {
  if (!source || !IsRealFolder(source) || !destination || !*destination) return 2;
  if (!LDirectoryExists(destination)) LCreateFolderPath(destination);
  if (!LDirectoryExists(destination)) return 2;
  return LCopyFolderWithProgress(waitHandler, source, destination);
}

bool LDeleteFolderTree(const char* path) { return DeleteTree(path, LClearFlags::kYes); }

bool LDeleteFolderTreePlain(const char* path) { return DeleteTree(path, LClearFlags::kNo); }

bool LDeleteFolderFiles(const char* path) {
  if (!path || !*path || !IsRealFolder(path)) return false;
  ForEachEntry(path, [](const LShortString& entry, const char*) {
    if (KindOf(entry) != LEntryKind::kFolder) unlink(entry);
    return true;
  });
  return rmdir(path) == 0;
}

void LOpenFolderPermissions(const char* path) {
  if (!path || !*path) return;
  struct stat st;
  if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode)) return;
  if (!S_ISDIR(st.st_mode)) {
    if (S_ISREG(st.st_mode)) chmod(path, (st.st_mode & S_IXUSR) ? 0700 : kLFileMode);
    return;
  }
  chmod(path, kLFolderMode);
  ForEachEntry(path, [](const LShortString& entry, const char*) {
    LOpenFolderPermissions(entry);
    return true;
  });
}
