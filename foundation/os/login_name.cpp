#include "foundation/os/login_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

const char* LOsLoginName() {
  const char* name = getenv("LOGNAME");
  if (!name || !*name) name = getenv("USER");
  return name ? name : "";
}

const char* LOsAccountLoginName() {
  static thread_local char name[256];
  name[0] = 0;
  struct passwd entry, *found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
    strncpy(name, found->pw_name, sizeof name - 1);
    name[sizeof name - 1] = 0;
  }
  return name;
}
