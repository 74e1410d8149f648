// Second process for the program-log tests: log_file_hold PATH opens PATH (creating it), takes an
// exclusive lock on it, prints "locked" and keeps the lock until its standard input ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: log_file_hold PATH\n");
    return 64;
  }
  int fd = open(argv[1], O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || flock(fd, LOCK_EX) != 0) {
    printf("failed\n");
    return 1;
  }
  printf("locked\n");
  fflush(stdout);
  char buffer[64];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  close(fd);
  return 0;
}
