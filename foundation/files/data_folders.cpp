// The program's data folders from the XDG environment, created private on first use.
#include "foundation/files/data_folders.h"

#include <cstring>
#include <mutex>
#include <string>

#include "foundation/files/file_ops.h"
#include "foundation/files/folder_tree.h"
#include "foundation/files/path.h"
#include "foundation/files/shared_folder_path.h"
#include "foundation/os/standard_folders.h"

namespace {

constexpr const char kProgramFolderName[] = "Quillmere";
constexpr const char kSharedFolderName[] = "Shared";

// Makes the folder (and its parents) when it is missing; true when it exists afterwards.
bool EnsureFolder(LShortString& path) {
  if (path.IsEmpty()) return false;
  if (!LDirectoryExists(path)) LCreateFolderPath(path);
  if (LDirectoryExists(path)) return true;
  path.Clear();
  return false;
}

bool GetSubfolder(LShortString& out, bool (*parent)(LShortString&), const char* name) {
  LShortString folder;
  if (!LIsSafePathComponent(name) || !parent(folder) || !LJoinPathIfFits(out, folder, name)) {
    out.Clear();
    return false;
  }
  return EnsureFolder(out);
}

}  // namespace

bool LGetUserFolder(LShortString& out, int code, const char* fallback) {
  // Asked with room to spare, so a configured folder that is too long fails here instead of
  // passing for an unconfigured one.
  char buffer[4096];
  out.Clear();
  if (LGetStandardFolderPath(code, buffer, sizeof buffer)) {
    if (strlen(buffer) > LShortString::kMaxLength) return false;
    out = buffer;
    return true;
  }
  if (!LGetHomeFolderPath(buffer, sizeof buffer)) return false;
  std::string relative = fallback ? fallback : "";
  if (relative.rfind("~/", 0) == 0) relative.erase(0, 2);
  if (relative.empty()) {
    if (strlen(buffer) > LShortString::kMaxLength) return false;
    out = buffer;
    return true;
  }
  return LJoinPathIfFits(out, buffer, relative.c_str());
}

bool LGetUserAppSupportFolder(LShortString& out) {
  return LGetUserFolder(out, kLApplicationSupportDirectory, ".local/share") && EnsureFolder(out);
}

bool LGetAppSupportFolder(LShortString& out) {
  LShortString base;
  if (!LGetUserFolder(base, kLApplicationSupportDirectory, ".local/share") ||
      !LJoinPathIfFits(out, base, kProgramFolderName)) {
    out.Clear();
    return false;
  }
  return EnsureFolder(out);
}

bool LGetCachesFolder(LShortString& out) {
  LShortString base;
  if (!LGetUserFolder(base, kLCachesDirectory, ".cache") || !LJoinPathIfFits(out, base, kProgramFolderName)) {
    out.Clear();
    return false;
  }
  return EnsureFolder(out);
}

bool LGetSharedFolderPath(LShortString& out) {
  LShortString base, program;
  if (LGetUserFolder(base, kLApplicationSupportDirectory, ".local/share") &&
      LJoinPathIfFits(program, base, kProgramFolderName) && LJoinPathIfFits(out, program, kSharedFolderName))
    return true;
  out.Clear();
  return false;
}

bool LGetSharedFolder(LShortString& out) {
  // A Shared folder that is there has its parents, so one look at it serves, and only a missing
  // one goes through making the folders.
  if (LGetSharedFolderPath(out) && LDirectoryExists(out)) return true;
  return GetSubfolder(out, LGetAppSupportFolder, kSharedFolderName);
}

const char* LGetSharedFolderCached() {
  static LShortString cached;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!LGetSharedFolder(cached)) cached.Clear();
  });
  return cached.c_str();
}

bool LGetAppSupportSubfolder(const char* name, LShortString& out) {
  return GetSubfolder(out, LGetAppSupportFolder, name);
}

bool LGetSharedSubfolder(const char* name, LShortString& out) {
  LShortString shared;
  if (!LIsSafePathComponent(name) || !LGetSharedFolder(shared) || !LJoinPathIfFits(out, shared, name)) {
    out.Clear();
    return false;
  }
  if (LDirectoryExists(out)) return true;
  LCreateFolderPath(out);
  if (!LDirectoryExists(out)) {
    out.Clear();
    return false;
  }
  // Whatever appeared in the new folder meanwhile gets the same private modes.
  LOpenFolderPermissions(out);
  return true;
}

bool LGetExecutablePath(char* out, size_t size) { return LGetExecutableFilePath(out, size); }
