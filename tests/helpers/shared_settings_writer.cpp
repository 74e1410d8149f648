// Second process for the shared-settings tests: shared_settings_writer SECTION PREFIX COUNT sets
// the keys PREFIX0 .. PREFIX<COUNT-1> of SECTION (value = the key) one change at a time. Exits 1
// when a change reports failure.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/settings/shared_settings.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: shared_settings_writer SECTION PREFIX COUNT\n");
    return 64;
  }
  int count = atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    std::string key = std::string(argv[2]) + std::to_string(i);
    if (!LSetSharedSetting(argv[1], key.c_str(), key.c_str())) {
      fprintf(stderr, "change %d failed\n", i);
      return 1;
    }
  }
  return 0;
}
