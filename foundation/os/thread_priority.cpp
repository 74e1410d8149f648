#include "foundation/os/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

int LOsCurrentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

int LOsNiceForPriority(int priority) {
  if (priority < 0) priority = 0;
  if (priority > 47) priority = 47;
  if (priority >= 31) return -(((priority - 31) * 20 + 15) / 16);
  int nice = ((31 - priority) * 19 + 13) / 27;
  return nice > 19 ? 19 : nice;
}

int LOsPriorityForNice(int nice) {
  if (nice < -20) nice = -20;
  if (nice > 19) nice = 19;
  if (nice >= 0) return 31 - (nice * 27 + 9) / 19;
  return 31 + (-nice * 16 + 10) / 20;
}

bool LOsSetThreadPriority(int tid, int priority) {
  if (tid <= 0) return false;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), LOsNiceForPriority(priority)) == 0;
}

bool LOsGetThreadPriority(int tid, int* priority) {
  if (tid <= 0 || !priority) return false;
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (nice == -1 && errno != 0) return false;
  *priority = LOsPriorityForNice(nice);
  return true;
}
