// The sendmail transport: the program started by posix_spawn with a pipe to its standard input
// and its output kept in an anonymous memory file for the failure text.
#include "net/mail/sendmail.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/mime_message.h"
#include "net/mail/send_email.h"
#include "net/socket_ops.h"

// Sends a message by running the local sendmail program as a child process. Addresses and content
// are checked first, so a refused message starts no process. The MIME text then goes through
// LPipeMailSink into the child's standard input, and closing that pipe tells the child the message
// is complete. WaitForExit collects the exit status, which decides the result; EndProgram stops
// and reaps the child after a cancel or failure.
extern char** environ;

namespace {

// Writes to the program's standard input (non-blocking), waiting through the wait handler.
class LPipeMailSink final : public LMailSink {
 public:
  // The sink borrows the descriptor; LSendEmailWithSendmail closes it. Dots need no doubling
  // because the program is started with -oi, which stops a lone dot from ending the input.
  explicit LPipeMailSink(int fd) : LMailSink("\n", false), m_fd(fd) {}

 protected:
  int SendRaw(LWaitHandler* wait, const char* data, size_t length) override {
    int64_t deadline = LNetDeadline(60000);
    while (length > 0) {
      ssize_t n = write(m_fd, data, length);
      if (n > 0) {
        data += n;
        length -= static_cast<size_t>(n);
        // Each successful write renews the 60 seconds, so the limit is on a stall, not on the
        // whole piece. If 4096 of 32768 bytes are taken, the remaining 28672 get a fresh deadline.
        deadline = LNetDeadline(60000);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        int rc = LWaitWritableUntil(wait, m_fd, deadline);
        if (rc != 0) return rc;
        continue;
      }
      return 2;  // the program closed its input (EPIPE) or another error
    }
    return 0;
  }

 private:
  int m_fd;
};

// The program's output, at most 1000 bytes, line breaks as blanks.
void ReadOutput(int memfd, char* text, size_t size) {
  // The child shares this file's offset and its output has moved it, so pread reads from 0
  // explicitly. One byte is kept for the terminator.
  ssize_t n = pread(memfd, text, size - 1, 0);
  if (n < 0) n = 0;
  text[n] = 0;
  for (char* p = text; *p; ++p) {
    // The unsigned cast keeps UTF-8 bytes of 0x80 and above from comparing as negative and being
    // blanked.
    if (static_cast<unsigned char>(*p) < 32) *p = ' ';
  }
}

// Waits for the program to end: 0 with its status, 1 cancelled, 2 time-out.
int WaitForExit(LWaitHandler* wait, pid_t pid, int* status) {
  int64_t deadline = LNetDeadline(kLSendmailExitTimeoutMs);
  for (;;) {
    // WNOHANG returns 0 while the program runs, which leaves room to notice the deadline and a
    // cancel between polls.
    pid_t got = waitpid(pid, status, WNOHANG);
    if (got == pid) return 0;
    if (got < 0 && errno != EINTR) return 2;
    if (LMonotonicMs() > deadline) return 2;
    if (wait->Sleep(10) != 0) return 1;
  }
}

// Allows about one second (100 polls of 10 ms) after SIGTERM. SIGKILL cannot be caught, so the
// last waitpid may block; it also reaps the child, leaving no zombie.
void EndProgram(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

}  // namespace

int LSendEmailWithSendmail(LWaitHandler* wait, const LEmailMessage& message) {
  wait->SetStatusText("Sending Email", 0);
  wait->SetStatusText(message.to, 1);
  int rc = LCheckMailAddresses(wait, message.to, message.from.c_str());
  if (rc != 0) return rc;
  LMimeContent content;
  content.to = message.to;
  content.subject = message.subject;
  content.body = message.body;
  content.htmlBody = "";  // this transport sends the plain text only
  content.attachments = message.attachments;
  content.attachmentCount = message.attachmentCount;
  rc = LCheckMimeContent(wait, content, message.from);
  if (rc != 0) return rc;

  LShortString program;
  LGetSetting("Email", "SendmailPath", "/usr/sbin/sendmail", &program);
  const char* kCannotRun =
      "Unable to run the unix \"sendmail\" tool to send the email. We suggest you try selecting the SMTP email option "
      "using Email Settings.";
  // posix_spawn does not search PATH, and a relative path would depend on the current directory.
  if (program.c_str()[0] != '/') {
    wait->ReportError(kCannotRun);
    return 2;
  }
  // With SIGPIPE ignored, writing to a program that has exited gives EPIPE, which SendRaw turns
  // into 2, instead of ending this process.
  LIgnoreSigpipe();
  int input[2];
  // Close-on-exec keeps the write end out of the child; holding it, the program would never see
  // the end of its own input. The dup2 actions below make descriptors that survive the exec.
  if (pipe2(input, O_CLOEXEC) != 0) {
    wait->ReportError(kCannotRun);
    return 2;
  }
  // A failure here is tolerated: the message still goes, and only the program's output is missing
  // from error texts.
  int output = memfd_create("sendmail-output", MFD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
  }
  // -t takes the recipients from the message headers, so they are not arguments; -f gives the
  // sender.
  const char* argv[] = {program.c_str(), "-f", message.from.c_str(), "-oi", "-t", nullptr};
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child must hold the only read end, or its exit would not show up as EPIPE here.
  close(input[0]);
  if (spawned != 0) {
    close(input[1]);
    if (output >= 0) close(output);
    wait->ReportError(kCannotRun);
    return 2;
  }
  // Non-blocking, so that a full pipe sends SendRaw into a wait that can be cancelled.
  fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
  LPipeMailSink sink(input[1]);
  rc = LSmtpSendMimeMessage(wait, content, sink, message.from);
  // A body may end without a line end, so one is added; Flush then passes on what the sink still
  // buffers.
  if (rc == 0) rc = sink.EndLine(wait);
  if (rc == 0) rc = sink.Flush(wait);
  // Last point to cancel before closing the pipe lets the program accept the message.
  if (rc == 0 && wait->Idle()) rc = 1;
  if (rc != 0) {
    // Ending the program before its input is closed normally discards the partial message.
    EndProgram(pid);
    close(input[1]);
    if (rc == 2) {
      char text[1000];
      if (output >= 0) {
        ReadOutput(output, text, sizeof text);
      } else {
        text[0] = 0;
      }
      LWaitHandler::FormatError(wait, "The \"sendmail\" program \"%s\" did not take the whole email. %s", program.c_str(),
                                text);
    }
    if (output >= 0) close(output);
    return rc;
  }
  // Must come before the wait: the program reads until end of input and would not exit otherwise.
  close(input[1]);
  int status = 0;
  rc = WaitForExit(wait, pid, &status);
  if (rc != 0) {
    EndProgram(pid);
    if (rc == 2) {
      LWaitHandler::FormatError(wait, "The \"sendmail\" program \"%s\" did not finish; the email may not have been sent.",
                                program.c_str());
    }
    if (output >= 0) close(output);
    return rc;
  }
  char text[1000];
  text[0] = 0;
  if (output >= 0) {
    ReadOutput(output, text, sizeof text);
    close(output);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // A program ended by a signal has no exit status and is reported as -1.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    LWaitHandler::FormatError(wait, "The \"sendmail\" program \"%s\" failed (exit status %d), so the email was not sent. %s",
                              program.c_str(), code, text);
    return 2;
  }
  return 0;
}
