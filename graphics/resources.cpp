/*
 * Finds the folders of the installed program and builds the paths of single resource files below
 * them. The image, help and resource file look-ups all start from the bundle folder: the override
 * when one is set, otherwise share/quillmere beside the executable's folder. The path functions
 * empty their output first, and an empty output is how a failed step reaches the next one, which
 * tests for it before joining.
 */
#include "graphics/resources.h"

#include <unistd.h>

#include <mutex>
#include <string>

#include "foundation/files/path.h"
#include "foundation/text/format.h"

namespace {

std::mutex g_overrideLock;
std::string g_override;

}  // namespace

void LSetBundleResourcesPath(const char* folder) {
  std::lock_guard<std::mutex> hold(g_overrideLock);
  g_override = folder ? folder : "";
}

namespace {

// The running executable's path, terminated; false when unknown or when it does not fit.
bool ExecutablePath(char (&exe)[LShortString::kSize]) {
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // readlink writes no terminator and cuts silently, so a result that fills all the room counts as
  // cut.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof exe - 1)) return false;
  exe[n] = 0;
  return true;
}

}  // namespace

void LGetBundleResourcesPath(LShortString& out) {
  out.Clear();
  {
    std::lock_guard<std::mutex> hold(g_overrideLock);
    if (!g_override.empty()) {
      out.Assign(g_override);
      return;
    }
  }
  char exe[LShortString::kSize];
  if (!ExecutablePath(exe)) return;
  LShortString bin, prefix;
  LGetFolderPath(bin, exe);
  // Two steps up: PREFIX/bin/quillmere gives PREFIX/bin, then PREFIX.
  LGetFolderPath(prefix, bin.c_str());
  if (prefix.IsEmpty()) return;
  LJoinPath(out, prefix.c_str(), "share/quillmere");
  // On a folder X_OK asks whether it may be entered; an override is returned without this test.
  if (access(out.c_str(), X_OK) != 0) out.Clear();
}

void LGetImageResourcesFolder(LShortString& out) {
  LShortString bundle;
  LGetBundleResourcesPath(bundle);
  out.Clear();
  if (!bundle.IsEmpty()) LJoinPath(out, bundle.c_str(), "resources");
}

void LGetHelpFolder(LShortString& out) {
  LShortString bundle;
  LGetBundleResourcesPath(bundle);
  out.Clear();
  if (!bundle.IsEmpty()) (void)LJoinPathIfFits(out, bundle.c_str(), "help");
}

void LGetApplicationsFolder(LShortString& out) {
  out.Clear();
  char exe[LShortString::kSize];
  if (ExecutablePath(exe)) LGetFolderPath(out, exe);
}

bool LIsValidResourceName(const char* name) { return name && name[0] != '.' && LIsSafePathComponent(name); }

bool LMakeResourcePath(LShortString& out, const char* name, const char* extension) {
  out.Clear();
  if (!LIsValidResourceName(name) || !LIsValidResourceName(extension)) return false;
  LShortString folder;
  LGetImageResourcesFolder(folder);
  if (folder.IsEmpty()) return false;
  // A cut path could name another file, so a path that does not fit is refused.
  char text[LShortString::kSize + 4];
  size_t used = LFormatToBuffer(text, sizeof text, "%s/%s/%s.%s", folder.c_str(), extension, name, extension);
  if (used > LShortString::kMaxLength) return false;
  out.Assign(std::string_view(text, used));
  return true;
}
