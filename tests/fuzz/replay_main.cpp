// Replays saved fuzz inputs: every file in the folders (or the files) named on the command line
// is passed once to LLVMFuzzerTestOneInput. Built when no fuzzing engine supplies a main.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool ReplayFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "cannot open %s\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0) {
      fprintf(stderr, "missing %s\n", argv[i]);
      return 1;
    }
    if (S_ISDIR(st.st_mode)) {
      DIR* d = opendir(argv[i]);
      if (!d) return 1;
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        if (!ReplayFile(std::string(argv[i]) + "/" + e->d_name)) return 1;
        ++replayed;
      }
      closedir(d);
    } else {
      if (!ReplayFile(argv[i])) return 1;
      ++replayed;
    }
  }
  printf("replayed %d inputs\n", replayed);
  return 0;
}
