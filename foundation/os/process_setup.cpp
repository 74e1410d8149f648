#include "foundation/os/process_setup.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// True when the soft limit ends at kLOsOpenFileLimit or above, or at the hard limit below it.
bool RaiseOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kLOsOpenFileLimit) return true;
  rlim_t wanted = kLOsOpenFileLimit;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) wanted = limit.rlim_max;
  if (wanted <= limit.rlim_cur) return true;
  limit.rlim_cur = wanted;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

bool NameMainThread(const char* name) {
  if (!name) return true;
  char cut[16];
  size_t n = strnlen(name, sizeof cut - 1);
  // Do not end the cut name inside a UTF-8 character.
  while (n > 0 && n < strlen(name) && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  memcpy(cut, name, n);
  cut[n] = 0;
  return pthread_setname_np(pthread_self(), cut) == 0;
}

}  // namespace

bool LOsSetUpProcess(const char* mainThreadName) {
  umask(077);
  // Without TZ the C library reads the zone file again at every local-time conversion, under one
  // lock for the whole process: TZ names the same file, which is then read once.
  const bool zoneSet = getenv("TZ") || setenv("TZ", ":/etc/localtime", 0) == 0;
  tzset();
  bool ok = setlocale(LC_ALL, "") != nullptr;
  // Stored numbers are written with '.' whatever the user's locale.
  if (!setlocale(LC_NUMERIC, "C")) ok = false;
  if (!RaiseOpenFileLimit()) ok = false;
  // Free memory up to kLOsKeptFreeHeapBytes stays with the process, and blocks below
  // kLOsHeapBlockLimit come from the heap: a document drawn and sent after another reuses the
  // memory of the last one instead of handing it back to the system and asking for it again, each
  // of which flushes the address space on every processor. A tuning only: an allocator that does
  // not take it (the sanitizers' own) is no failure of the set-up.
  (void)mallopt(M_TRIM_THRESHOLD, kLOsKeptFreeHeapBytes);
  (void)mallopt(M_MMAP_THRESHOLD, kLOsHeapBlockLimit);
  if (!NameMainThread(mainThreadName)) ok = false;
  return ok && zoneSet;
}
