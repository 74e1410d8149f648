#include "foundation/os/login_name.h"

#include <cstdlib>

const char* LOsLoginName() {
  const char* name = getenv("LOGNAME");
  if (!name || !*name) name = getenv("USER");
  return name ? name : "";
}
