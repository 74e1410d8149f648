#include "app/install/components.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if defined(__x86_64__)
#define QM_MULTIARCH "x86_64-linux-gnu"
#elif defined(__aarch64__)
#define QM_MULTIARCH "aarch64-linux-gnu"
#elif defined(__i386__)
#define QM_MULTIARCH "i386-linux-gnu"
#else
#define QM_MULTIARCH "unknown"
#endif

const char* const kProgramFolders[] = {"/usr/bin", "/bin", nullptr};
const char* const kLibraryFolders[] = {"/lib/" QM_MULTIARCH, "/usr/lib/" QM_MULTIARCH, "/lib64", "/usr/lib64",
                                       "/lib", "/usr/lib", nullptr};

struct Known {
  const char* prefix;  // the title begins with it (any case)
  bool program;
  const char* names[3];  // a program's names, or a library's soname prefixes ("libz.so.")
};

const Known kKnown[] = {
    {"infozip", true, {"unzip"}},
    {"zlib", false, {"libz.so."}},
    {"minizip", false, {"libminizip.so."}},
    {"snappy", false, {"libsnappy.so."}},
    {"libunrar", false, {"libunrar.so."}},
    {"unrar", true, {"unrar"}},
    {"7za", true, {"7za", "7z"}},
    {"ffmpeg", false, {"libavcodec.so."}},
};

bool IsFile(const std::string& path, bool executable) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (!executable || access(path.c_str(), X_OK) == 0);
}

// The library in folder whose name starts with the soname prefix: the shortest such name (the
// soname link), the first by name among equals.
bool FindLibrary(const char* folder, const char* prefix, std::string* out) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder)) {
    while (struct dirent* entry = readdir(dir)) {
      if (strncmp(entry->d_name, prefix, strlen(prefix)) == 0) names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& name : names) {
    const std::string path = std::string(folder) + "/" + name;
    if (IsFile(path, false)) {
      *out = path;
      return true;
    }
  }
  return false;
}

}  // namespace

bool LGetComponentsFolder(LShortString& out) {
  out.Clear();
  return false;
}

bool LLocateComponentIn(const char* title, const char* const* programFolders, const char* const* libraryFolders,
                        LShortString& out) {
  out.Clear();
  if (!title) return false;
  for (const Known& known : kKnown) {
    if (strncasecmp(title, known.prefix, strlen(known.prefix)) != 0) continue;
    for (const char* name : known.names) {
      if (!name) break;
      for (const char* const* folder = known.program ? programFolders : libraryFolders; *folder; ++folder) {
        std::string path;
        if (known.program ? IsFile(path = std::string(*folder) + "/" + name, true) : FindLibrary(*folder, name, &path)) {
          if (path.size() > LShortString::kMaxLength) return false;
          out.Assign(path.c_str());
          return true;
        }
      }
    }
    return false;
  }
  return false;
}

bool LLocateComponent(const char* title, LShortString& out) {
  return LLocateComponentIn(title, kProgramFolders, kLibraryFolders, out);
}

int LInstallComponentFile(const char*, const char*) { return 2; }
int LInstallComponentFolder(const char*, const char*) { return 2; }
int LInstallZipComponent(const char*, const char*, bool) { return 2; }
