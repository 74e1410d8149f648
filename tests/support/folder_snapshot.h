#pragma once
// Test support: what work changed under a folder, file by file (bytes, inode, modification time).

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"

// Every file under folder by path: its inode, modification time and bytes. Entries named in skip
// (files or folders, at any depth) are left out.
inline void LTestSnapshotFiles(const std::string& folder, std::map<std::string, std::string>* files,
                               const std::set<std::string>& skip = {}) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || skip.count(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      LTestSnapshotFiles(path, files, skip);
    } else {
      (*files)[path] = std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec) + " " + LTestReadFile(path);
    }
  }
  closedir(dir);
}

// The files under folder that work added, changed or removed (a removed one with a leading "-"),
// each after a space; "" when work changed none.
template <typename Work>
std::string LTestFilesChangedBy(const std::string& folder, Work work, const std::set<std::string>& skip = {}) {
  std::map<std::string, std::string> before, after;
  LTestSnapshotFiles(folder, &before, skip);
  work();
  LTestSnapshotFiles(folder, &after, skip);
  std::string changed;
  for (const auto& [file, state] : after) {
    auto it = before.find(file);
    if (it == before.end() || it->second != state) changed += " " + file;
  }
  for (const auto& [file, state] : before)
    if (!after.count(file)) changed += " -" + file;
  return changed;
}
