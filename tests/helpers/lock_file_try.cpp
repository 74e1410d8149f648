// Second process for the file-lock tests.
//   lock_file_try try PATH sh|ex TIMEOUT_MS   tries LLockFile once and prints "RC ELAPSED_MS"
//   lock_file_try count PATH N                 adds 1 to the number in PATH, N times, each time
//                                              under an exclusive lock from read to write
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/file_lock.h"

namespace {

int Try(const char* path, const char* mode, int timeoutMs) {
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  int op = (strcmp(mode, "sh") == 0 ? LOCK_SH : LOCK_EX) | LOCK_NB;
  auto start = std::chrono::steady_clock::now();
  int rc = LLockFile(fd, op, timeoutMs);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  printf("%d %lld\n", rc, static_cast<long long>(ms));
  return 0;
}

int Count(const char* path, int n) {
  for (int i = 0; i < n; ++i) {
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || LLockFile(fd, LOCK_EX | LOCK_NB, 10000) != 0) return 2;
    char buf[32] = {0};
    ssize_t r = pread(fd, buf, sizeof buf - 1, 0);
    long value = r > 0 ? strtol(buf, nullptr, 10) : 0;
    int len = snprintf(buf, sizeof buf, "%ld", value + 1);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, buf, static_cast<size_t>(len), 0) != len) return 3;
    close(fd);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "try") == 0) return Try(argv[2], argv[3], atoi(argv[4]));
  if (argc == 4 && strcmp(argv[1], "count") == 0) return Count(argv[2], atoi(argv[3]));
  fprintf(stderr, "usage: lock_file_try try PATH sh|ex TIMEOUT_MS | count PATH N\n");
  return 64;
}
