// Program entry: chooses the role of the process from its command line.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  umask(077);
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("Quillmere 0.1.0\n");
    return 0;
  }
  printf("Quillmere 0.1.0: the desktop application and the background service are not built yet.\n");
  return 0;
}
