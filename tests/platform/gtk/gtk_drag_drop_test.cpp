// Drops on a real X display: files dragged by the real pointer from another program's window
// (a python3-gi window offering a URI list, as a file manager does) reach a view's drop target
// as local paths at the drop point in window pixels.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/views/drag_drop.h"
#include "platform/views/view_base.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/recording_paint_control.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/paint_controls.h"

namespace {

// Takes files and records what it hears.
class FileDropTarget : public LDropTarget {
 public:
  explicit FileDropTarget(LViewWindow* window) : LDropTarget(window, kLFileUrlTypeCode) {}
  bool AcceptsType(uint32_t code) override { return code == kLFileUrlTypeCode; }
  void OnDragEnter(int, int) override { ++entered; }
  void OnDrop(uint32_t, LDropData* data, int x, int y) override {
    if (auto* files = dynamic_cast<LDropFileList*>(data)) paths = files->Paths();
    dropX = x;
    dropY = y;
  }
  int entered = 0;
  std::vector<std::string> paths;
  int dropX = -1, dropY = -1;
};

class GtkDragDropTest : public GtkTest {
 protected:
  void TearDown() override {
    if (source > 0) {
      kill(source, SIGTERM);
      waitpid(source, nullptr, 0);
    }
    GtkTest::TearDown();
  }
  // Starts the other program's window; its X window id once it shows.
  std::string StartSource(const std::vector<std::string>& files) {
    std::string readyFile = LTestHome() + "/drag-source-ready";
    std::vector<std::string> args = {"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/file_drag_source.py",
                                      "40", "40", readyFile};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The other program is no code of ours: GLib's warnings do not end it.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "G_DEBUG=", 8) != 0) env.push_back(*e);
    env.push_back(nullptr);
    if (posix_spawn(&source, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return "";
    int status = 0;
    bool gone = false;
    // Python and GTK take their time to start on a loaded machine.
    bool ready = WaitFor(
        [&] {
          gone = gone || waitpid(source, &status, WNOHANG) == source;
          return gone || !LTestReadFile(readyFile).empty();
        },
        6 * kPatienceMs);
    if (gone) {
      ADD_FAILURE() << "the drag source ended with status " << status;
      source = -1;
      return "";
    }
    if (!ready) return "";
    std::string id = LTestReadFile(readyFile);
    return id.substr(0, id.find('\n'));
  }
  pid_t source = -1;
};

TEST_F(GtkDragDropTest, FilesDraggedFromAnotherProgramArriveAsLocalPathsAtTheDropPoint) {
  std::string first = LTestHome() + "/March invoices.csv", second = LTestHome() + "/b.csv";
  LTestWriteFile(first, "number,amount\n");
  LTestWriteFile(second, "x\n");
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({400, 200, 400, 300});
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().height >= 299; }));
  RecordingPaintControl control;
  double s = window.GetBackingScaleFactor();
  LCocoaPaintControlImpl* view =
      LCreatePaintControl(&window, 20, &control, {int(20 * s), int(20 * s), int(200 * s), int(150 * s)});
  FileDropTarget target(&window);
  view->SetDropTarget(&target);
  ASSERT_TRUE(WaitFor([&] { return view->Peer()->ShownFrame() == view->Frame(); }));

  std::string sourceId = StartSource({first, second});
  ASSERT_FALSE(sourceId.empty());
  // Press in the other window and pull past GTK's drag threshold there.
  ASSERT_EQ(Run({"xdotool", "mousemove", "--window", sourceId, "100", "50", "mousedown", "1"}), 0);
  for (int step = 1; step <= 4; ++step)
    ASSERT_EQ(Run({"xdotool", "mousemove", "--window", sourceId, std::to_string(100 + 8 * step), "50"}), 0);
  // Then over the view, nudging the pointer until the drag is seen there and the other program has
  // the view's answer that it takes the files: released before that answer reaches it, the other
  // program ends its drag with no drop (as it would over a window that refused the drag).
  int x = static_cast<int>(120 * s), y = static_cast<int>(95 * s);
  const std::string acceptedFile = LTestHome() + "/drag-source-ready.accepted";
  bool accepted = false;
  const int64_t start = backend->NowMs();
  for (int nudge = 0; !accepted && backend->NowMs() - start < 6 * kPatienceMs; ++nudge) {
    ASSERT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(x + nudge % 2), std::to_string(y)}), 0);
    accepted = WaitFor([&] { return target.entered > 0 && !LTestReadFile(acceptedFile).empty(); }, 500);
  }
  ASSERT_GT(target.entered, 0);
  ASSERT_TRUE(accepted) << "the other program never heard that the view takes the files";
  ASSERT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(x), std::to_string(y), "mouseup", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return !target.paths.empty(); }));
  // The list ends in the reverse of the dragging order; the space came escaped and is decoded.
  EXPECT_EQ(target.paths, (std::vector<std::string>{second, first}));
  EXPECT_NEAR(target.dropX, x, 2);
  EXPECT_NEAR(target.dropY, y, 2);
  EXPECT_EQ(target.FoundType(), 0u);  // the drag is over
  view->SetDropTarget(nullptr);
}

}  // namespace
