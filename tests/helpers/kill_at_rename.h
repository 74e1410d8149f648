#pragma once
// For the crash tests' second processes: kills the process with SIGKILL at the n-th rename or
// link of a record file, the moments at which the record store makes a save visible.
#include <signal.h>

#include "foundation/store/record_io.h"

namespace kill_at_rename {

inline long g_killAt = 0;
inline long g_calls = 0;
inline int (*g_rename)(const char*, const char*) = nullptr;
inline int (*g_link)(const char*, const char*) = nullptr;

inline void Count() {
  if (++g_calls == g_killAt) raise(SIGKILL);
}
inline int CountedRename(const char* from, const char* to) {
  Count();
  return g_rename(from, to);
}
inline int CountedLink(const char* from, const char* to) {
  Count();
  return g_link(from, to);
}

}  // namespace kill_at_rename

// Makes the process kill itself at its n-th rename or link of a record file (n >= 1).
inline void LKillAtRecordRename(long n) {
  using namespace kill_at_rename;
  g_killAt = n;
  LRecordFileCalls& calls = LRecordFileCallTable();
  g_rename = calls.rename;
  g_link = calls.link;
  calls.rename = CountedRename;
  calls.link = CountedLink;
}
