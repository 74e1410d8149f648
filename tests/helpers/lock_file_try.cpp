// Second process for the file-lock tests.
//   lock_file_try try PATH sh|ex TIMEOUT_MS   tries LLockFile once and prints "RC ELAPSED_MS"
//   lock_file_try count PATH N                 adds 1 to the number in PATH, N times, each time
//                                              under an exclusive lock from read to write
//   lock_file_try turns PATH TURNSTILE LOG N ID GO
//                                              waits for the file GO and for the other process
//                                              (GO.ready holds one letter a process), then N times passes
//                                              TURNSTILE, takes PATH's exclusive lock (queued at
//                                              TURNSTILE while another process holds it),
//                                              appends the letter ID to LOG, holds the lock a
//                                              moment and lets it go, taking it again at once;
//                                              writes "WAITS MOST" to LOG.ID: how many turns had
//                                              to wait, and the most turns of others logged
//                                              during one wait once queued. Exit 2 when a wait
//                                              timed out.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

off_t SizeOf(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? st.st_size : -1;
}

int Turns(const char* path, const char* turnstile, const char* logPath, int n, char id, const char* go) {
  for (int i = 0; i < 5000 && access(go, F_OK) != 0; ++i) usleep(1000);
  // Both processes start their turns together: on a loaded machine the second may still be
  // loading when the first has taken all its turns, and then neither ever finds the lock taken.
  int ready = open((std::string(go) + ".ready").c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (ready < 0 || write(ready, &id, 1) != 1) return 3;
  for (int i = 0; i < 10000 && SizeOf(ready) < 2; ++i) usleep(1000);
  close(ready);
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  int log = open(logPath, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0 || log < 0) return 3;
  int waits = 0;
  off_t most = 0;
  for (int i = 0; i < n; ++i) {
    if (!LPassTurnstile(turnstile, 10000)) return 2;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Queued at the turnstile here, as LLockFileInTurn queues, so that the letters logged from
      // the moment of queueing to the grant can be counted: each is a turn of another process.
      int queue = open(turnstile, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      struct flock byte {};
      byte.l_type = F_WRLCK;
      byte.l_whence = SEEK_SET;
      byte.l_len = 1;
      if (queue < 0 || fcntl(queue, F_OFD_SETLKW, &byte) != 0) return 3;
      const off_t before = SizeOf(log);
      const int locked = LLockFileInTurn(fd, LOCK_EX, turnstile, LTurnstileWait::kIfFree, 10000);
      close(queue);
      if (locked != 0) return 2;
      ++waits;
      if (SizeOf(log) - before > most) most = SizeOf(log) - before;
    }
    if (write(log, &id, 1) != 1) return 3;
    usleep(200);  // the work of a turn, with the lock held
    flock(fd, LOCK_UN);
  }
  FILE* out = fopen((std::string(logPath) + "." + id).c_str(), "w");
  if (!out) return 3;
  fprintf(out, "%d %lld\n", waits, static_cast<long long>(most));
  fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "try") == 0) return Try(argv[2], argv[3], atoi(argv[4]));
  if (argc == 4 && strcmp(argv[1], "count") == 0) return Count(argv[2], atoi(argv[3]));
  if (argc == 8 && strcmp(argv[1], "turns") == 0)
    return Turns(argv[2], argv[3], argv[4], atoi(argv[5]), argv[6][0], argv[7]);
  fprintf(stderr, "usage: lock_file_try try PATH sh|ex TIMEOUT_MS | count PATH N\n");
  return 64;
}
