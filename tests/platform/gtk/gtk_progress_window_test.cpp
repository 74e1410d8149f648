// The progress window on a real X display: a task waits on a socket that a python3 process
// writes to 200 ms later, the window stays live meanwhile (it shows its status and takes a real
// click), and a click on Cancel ends the task's next ten-second sleep at once. Screenshots kept in
// QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/window/progress_window.h"

namespace {

// Starts a program without waiting for it; its process id, or -1.
pid_t Start(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

class GtkProgressWindowTest : public GtkTest {
 public:
  std::string ScreenshotFor(LWindow* w, const std::string& name) { return ScreenshotOf(XidOf(w->m_platformWindow), name); }
};

class SocketTask : public LProgressTask {
 public:
  SocketTask(GtkProgressWindowTest* test, int fd) : LProgressTask("Receiving"), m_test(test), m_fd(fd) {}
  bool Work() override {
    SetStatusText("Waiting for the other program", 0);
    SetProgress(0.4);
    LBackend* backend = LGetBackend();
    const int64_t start = backend->NowMs();
    waited = WaitForDescriptor(m_fd, 10000);
    waitedMs = backend->NowMs() - start;
    char byte = 0;
    if (read(m_fd, &byte, 1) != 1) return false;
    SetStatusText("Received the answer; press Cancel", 0);
    SetStatusText("one byte", 1);
    SetProgress(0.8);
    LWindow* shown = LCurrentProgressWindow();
    // The window keeps drawing while the task waits: let it show itself, then take its picture.
    Sleep(300);
    shot = m_test->ScreenshotFor(shown, "gtk-progress-window");
    // A real click on Cancel, 200 ms into a ten-second sleep.
    LCocoaView* cancel = LFindControl(shown->m_view, kLCmdCancel);
    // The frame is in points, xdotool places the pointer in the screen's pixels.
    const LPointRect& f = cancel->Frame();
    const double s = LGetBackend()->Screen(0).scale;
    pid_t clicker = Start({"sh", "-c",
                           "sleep 0.2; xdotool mousemove --window " +
                               std::to_string(shown->m_platformWindow->Peer()->NativeId()) + " " +
                               std::to_string(int((f.x + f.width / 2) * s)) + " " +
                               std::to_string(int((f.y + f.height / 2) * s)) + " click 1"});
    const int64_t sleepStart = backend->NowMs();
    slept = Sleep(10000);
    sleptMs = backend->NowMs() - sleepStart;
    cancelEnabled = LIsControlEnabled(shown, kLCmdCancel);
    int status = 0;
    waitpid(clicker, &status, 0);
    result = 1;
    return false;
  }

  int waited = -1, slept = -1;
  int64_t waitedMs = 0, sleptMs = 0;
  bool cancelEnabled = true;
  std::string shot;

 private:
  GtkProgressWindowTest* m_test;
  int m_fd;
};

TEST_F(GtkProgressWindowTest, AWaitOnASocketKeepsTheWindowLiveAndCancelEndsTheTask) {
  LInstallProgressWindow();
  OpenAndWaitForFocus();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  pid_t writer = Start({"python3", "-c",
                        "import socket, sys, time\n"
                        "s = socket.socket(fileno=int(sys.argv[1]))\n"
                        "time.sleep(0.2)\n"
                        "s.sendall(b'x')\n",
                        std::to_string(pair[1])});
  ASSERT_GT(writer, 0);
  close(pair[1]);
  SocketTask task(this, pair[0]);
  EXPECT_FALSE(LProgressTask::Run(&task, window.m_view));
  EXPECT_EQ(task.waited, 0);
  EXPECT_GE(task.waitedMs, 150) << "the data came from the other program";
  EXPECT_LT(task.waitedMs, 5000);
  EXPECT_EQ(task.slept, 1) << "Cancel ended the sleep";
  EXPECT_LT(task.sleptMs, 5000);
  EXPECT_FALSE(task.cancelEnabled);
  EXPECT_EQ(LCurrentProgressWindow(), nullptr);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(pair[0]);
  LSetProgressTaskRunner(nullptr);
}

}  // namespace
