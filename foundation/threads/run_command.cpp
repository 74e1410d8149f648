/*
 * Runs a program on a worker thread so that the caller can wait with a time-out or a cancel and
 * leave while the program goes on. The caller builds the job and the worker deletes it. The done
 * signal says that the results are filled in, and release says that the caller will not touch the
 * job again.
 */
#include "foundation/threads/run_command.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/threads/wait_handler.h"

extern char** environ;

LRunCommandJob::LRunCommandJob() {
  done.Reset();
  release.Reset();
}

LRunCommandJob::~LRunCommandJob() {
  if (outputFd >= 0) close(outputFd);
}

namespace {

// Starts the job's program and waits for it; fills result and exit status.
void RunJob(LRunCommandJob* job) {
  job->result = 0;
  job->exitStatus = -1;
  char** argv = job->arguments.Items();
  if (!argv || !argv[0] || !argv[0][0]) {
    job->result = 2;
    return;
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    job->result = 2;
    return;
  }
  // The child reads end of file at once instead of sharing this process's standard input.
  bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0;
  if (ok && job->outputFd >= 0) {
    // Descriptors made by dup2 are not close-on-exec, so 1 and 2 survive although outputFd itself
    // closes in the child.
    ok = posix_spawn_file_actions_adddup2(&actions, job->outputFd, 1) == 0 &&
         posix_spawn_file_actions_adddup2(&actions, job->outputFd, 2) == 0;
  }
  pid_t pid = -1;
  if (!ok || posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    job->result = 2;
    return;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(pid, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    // ECHILD: someone else reaped the child (SIGCHLD ignored); the program ran, its code is lost.
    if (errno != ECHILD) job->result = 2;
    return;
  }
  // A program that exits with 3 gives 3; one killed by a signal leaves -1 while result stays 0.
  if (WIFEXITED(status)) job->exitStatus = WEXITSTATUS(status);
}

}  // namespace

void* LRunCommandThreadMain(void* arg) {
  LRunCommandJob* job = static_cast<LRunCommandJob*>(arg);
  RunJob(job);
  // After this the caller may be reading result and exitStatus, so the job must live until release
  // is set.
  job->done.Set();
  (void)job->release.Wait(-1);
  delete job;
  return nullptr;
}

int LRunCommandDetached(LWaitHandler* waitHandler, const char* const* argv, int timeoutMs, int* exitStatus,
                        const char* outputPath) {
  if (exitStatus) *exitStatus = -1;
  if (!argv || !argv[0]) return 2;
  LRunCommandJob* job = new LRunCommandJob();
  for (const char* const* a = argv; *a; ++a) job->arguments.Add(*a);
  if (outputPath) {
    job->outputFd = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (job->outputFd < 0) {
      delete job;
      return 2;
    }
  }
  if (!job->done.IsValid() || !job->release.IsValid()) {
    delete job;
    return 2;
  }
  pthread_t thread;
  // Until the thread exists the caller owns the job, so each earlier failure deletes it here.
  if (pthread_create(&thread, nullptr, &LRunCommandThreadMain, job) != 0) {
    delete job;
    return 2;
  }
  int result = 0;
  // With a zero time-out, 0 means only that the worker was started, not that the program ran.
  if (timeoutMs != 0) {
    LBlockingWaitHandler blocking;
    LWaitHandler* w = waitHandler ? waitHandler : &blocking;
    result = w->WaitForDescriptor(job->done.ReadDescriptor(), timeoutMs);
    if (result == 0) {
      result = job->result;
      if (exitStatus && result == 0) *exitStatus = job->exitStatus;
    }
  }
  // The worker frees the job once the program has ended, also when the caller gave up waiting.
  job->release.Set();
  pthread_detach(thread);
  return result;
}
