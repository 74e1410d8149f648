// Test helper: writes COUNT settings Section/k0..k<COUNT-1> (value = the key) through the settings
// store, one write-through call each. Usage: settings_writer SECTION COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/settings/settings_store.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int count = atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    std::string key = "k";
    key += std::to_string(i);
    if (!LSetCurrentUserSetting(argv[1], key.c_str(), key.c_str())) {
      fprintf(stderr, "write %d failed\n", i);
      return 1;
    }
  }
  return 0;
}
