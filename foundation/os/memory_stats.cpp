#include "foundation/os/memory_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a small /proc file into buf (terminated); false when it can't be read.
bool ReadProcFile(const char* path, char* buf, size_t size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t used = 0;
  while (used + 1 < size) {
    ssize_t n = read(fd, buf + used, size - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  buf[used] = 0;
  return used > 0;
}

// Finds "name:" at the start of a line and reads the number after it.
bool FindKilobytes(const char* text, const char* name, uint64_t* kb) {
  const size_t len = strlen(name);
  for (const char* line = text; line && *line; line = strchr(line, '\n') ? strchr(line, '\n') + 1 : nullptr) {
    if (strncmp(line, name, len) == 0 && line[len] == ':') {
      char* end = nullptr;
      errno = 0;
      unsigned long long v = strtoull(line + len + 1, &end, 10);
      if (end == line + len + 1 || errno != 0) return false;
      *kb = v;
      return true;
    }
  }
  return false;
}

}  // namespace

bool LOsParseMeminfo(const char* text, uint64_t pageSize, LOsVmStatistics* stats) {
  if (!text || !stats || pageSize == 0) return false;
  uint64_t freeKb = 0, inactiveKb = 0;
  if (!FindKilobytes(text, "MemFree", &freeKb) || !FindKilobytes(text, "Inactive(file)", &inactiveKb)) return false;
  stats->pageSize = pageSize;
  stats->freePages = freeKb * 1024 / pageSize;
  stats->inactivePages = inactiveKb * 1024 / pageSize;
  return true;
}

bool LOsReadVmStatistics(LOsVmStatistics* stats) {
  char buf[8192];
  long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || !ReadProcFile("/proc/meminfo", buf, sizeof buf)) return false;
  return LOsParseMeminfo(buf, static_cast<uint64_t>(page), stats);
}

bool LOsReadVirtualSize(uint64_t* bytes) {
  char buf[256];
  long page = sysconf(_SC_PAGESIZE);
  if (!bytes || page <= 0 || !ReadProcFile("/proc/self/statm", buf, sizeof buf)) return false;
  char* end = nullptr;
  unsigned long long pages = strtoull(buf, &end, 10);
  if (end == buf) return false;
  *bytes = pages * static_cast<uint64_t>(page);
  return true;
}
