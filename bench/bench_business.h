#pragma once
// Benchmark support: a private temporary HOME with its XDG folders, and an empty business
// "MultiBus/Bench" in its Shared data folder, for the benchmarks of the business layer.

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/files/data_folders.h"

// Writes text to path (created 0600 or replaced); ends the benchmark when the file cannot be made.
inline void LBenchWriteFile(const std::string& path, std::string_view text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) abort();
  ssize_t written = write(fd, text.data(), text.size());
  (void)written;
  close(fd);
}

// Points HOME and the XDG folders at a new temporary folder (stored in *home) and makes the
// business folder (stored in *business) with the given tables.
inline void LBenchMakeBusiness(std::string* home, std::string* business, std::initializer_list<const char*> tables) {
  char folder[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(folder)) abort();
  *home = folder;
  setenv("HOME", folder, 1);
  setenv("XDG_DATA_HOME", (*home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (*home + "/.cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (*home + "/.config").c_str(), 1);
  std::string shared = LGetSharedFolderCached();
  if (shared.empty()) abort();
  mkdir((shared + "/MultiBus").c_str(), 0700);
  *business = shared + "/MultiBus/Bench";
  mkdir(business->c_str(), 0700);
  for (const char* table : tables) mkdir((*business + "/" + table).c_str(), 0700);
}

// Removes the temporary HOME again, deepest entries first.
inline void LBenchRemoveHome(const std::string& home) {
  nftw(
      home.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path) == 0 ? 0 : 0; },
      32, FTW_DEPTH | FTW_PHYS);
}
