#pragma once
// The fixture of the GTK backend's tests on a real X display (Xvfb with openbox in the test
// command): a GTK backend installed per test, programs run while the main loop keeps turning,
// waits with a patience for the real screen, and screenshots kept in QM_SCREENSHOT_DIR.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/edit_view.h"
#include "platform/views/event_performer.h"
#include "platform/views/window.h"
#include "platform/gtk/gtk_backend.h"
#include "graphics/bitmap.h"
#include "graphics/image_decode.h"
#include "tests/platform/gtk/test_display.h"
#include "tests/support/image_peers.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

extern char** environ;

// The cursor the X server shows now: size, hot spot and the premultiplied ARGB pixels (XFixes;
// defined in gtk_image_test.cpp, away from Xlib's names).
struct ServerCursor {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const ServerCursor&) const = default;
};
ServerCursor CursorShownByTheServer();
// Whether the X window with the id is mapped with all its ancestors, so its picture can be read;
// whether the pointer is over it (both defined in gtk_image_test.cpp).
bool LXWindowViewable(uint64_t xid);
bool LPointerInside(uint64_t xid);

constexpr int64_t kPatienceMs = 10000;  // how long a real screen may take; not a measurement

// GTK 3 allocates whole logical pixels, so a model frame on a half point (one device pixel at
// scale 2) is shown rounded to a whole point; anything further off is a placement fault.
inline bool LShownAsModel(const LPointRect& shown, const LPointRect& model) {
  auto near = [](double a, double b) { return a - b <= 0.5 && b - a <= 0.5; };
  return near(shown.x, model.x) && near(shown.y, model.y) && near(shown.width, model.width) &&
         near(shown.height, model.height);
}

// A real GTK backend driven as a person drives it: programs run while the main loop keeps turning,
// waits with the patience of a real screen, screenshots and the keyboard focus. The GTK tests have
// it as their fixture's base; a test of another fixture (a browser test beside the desktop) keeps
// one of its own, with backend installed.
class LGtkDriver {
 public:
  // Runs a program with an argument vector while the main loop keeps running; its exit status
  // (-1 when it ran past the patience and was killed). The X server first takes every request GTK
  // has made so far (a round trip): a widget moved or mapped just now is where GTK has it when
  // xdotool clicks, not where the server still had its window. Without it, on a loaded machine
  // xdotool's click could reach the server before GTK's buffered requests, and land on the widget
  // that was there before (the tool bar's Print in place of its overflow button).
  int Run(std::vector<std::string> args, int64_t patienceMs = kPatienceMs) {
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    int64_t start = backend->NowMs();
    // The program's end is looked for before the patience: a turn of the loop may run a modal
    // window that its keys opened (a message box answered meanwhile), long after it ended.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (backend->NowMs() - start > patienceMs) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      backend->RunOnce(20);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool WaitFor(const std::function<bool()>& condition, int patienceMs = kPatienceMs) {
    return LRunLoopWaitUntil(condition, true, patienceMs) == 1;
  }
  // Hands every event the X server made so far (those of a program run just now, such as
  // xdotool, whose requests the server had taken before it exited) to the window's handlers: a
  // round trip to the server, then the events it delivered. A test that checks that something did
  // not happen checks after this, however slowly the machine runs.
  void Settle() {
    gdk_display_sync(gdk_display_get_default());
    LPumpPendingEvents();
  }
  static std::string XidOf(LCocoaWindow* w) { return std::to_string(w->Peer()->NativeId()); }
  // Keeps a picture of the X window with the id in QM_SCREENSHOT_DIR, "-2x" added at scale 2;
  // returns the picture's path.
  std::string ScreenshotOf(const std::string& xid, const std::string& name) {
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    std::string scale = backend->Screen(0).scale > 1 ? "-2x" : "";
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name + scale + ".png";
    LPumpPendingEvents();
    // A dialog can be shown in the model before the window manager has mapped its window.
    if (xid != "root") {
      EXPECT_TRUE(WaitFor([&] { return LXWindowViewable(std::stoull(xid)); })) << path;
    }
    EXPECT_EQ(Run({"import", "-window", xid, path}), 0) << path;
    return path;
  }
  // Puts the keyboard focus in a control of a shown window once the window manager has given that
  // window the X focus, and waits until the control is its first responder: keys typed with xdotool
  // before both hold go to another window, and the first of them are lost. Keys typed before
  // (into another control) are handed to the window first, so that none lands in this control. A
  // control of a page the window shows (a settings page of a sheet) is found in that page.
  void FocusForTyping(LWindow* w, int controlId, LWindow* page = nullptr) {
    Settle();
    ASSERT_TRUE(WaitFor([&] { return w->m_platformWindow->IsKeyWindow(); })) << controlId;
    LCocoaView* control = LFocusControl(page ? page : w, controlId);
    ASSERT_NE(control, nullptr) << controlId;
    LCocoaView* edit = LEditViewOfScrollView(control);
    LCocoaView* responder = edit ? edit : control;
    ASSERT_TRUE(WaitFor([&] { return w->m_platformWindow->FirstResponder() == responder; })) << controlId;
    Settle();
  }

  // The modal window when it is the key window and shown (with the title, when one is given);
  // null otherwise.
  static LWindow* ModalShownNow(const char* title = nullptr) {
    LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
    LWindow* found = modal ? static_cast<LWindow*>(LWindowOfContentView(modal->ContentView())) : nullptr;
    return found && (!title || found->m_platformWindow->Title() == title) && found->m_platformWindow->IsKeyWindow() &&
                   found->m_platformWindow->Peer()->ShownFrame().width > 0
               ? found
               : nullptr;
  }
  // The modal window once it is shown; null when none came within the patience.
  LWindow* ShownModal(const char* title = nullptr) {
    LWindow* found = nullptr;
    const bool shown = WaitFor([&] { return (found = ModalShownNow(title)) != nullptr; });
    EXPECT_TRUE(shown) << (title ? title : "a modal window");
    return shown ? found : nullptr;
  }
  // Types text into the focused control, or presses one key, and lets the window take the events.
  void Type(const char* text) {
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "10", text}), 0);
    Settle();
  }
  void Key(const char* key) {
    EXPECT_EQ(Run({"xdotool", "key", key}), 0);
    Settle();
  }
  // Presses one key in a shown window once the window manager has given it the X focus: a window
  // whose dialog closed just now has it back only when the window manager has handled the close,
  // and on a loaded machine a key pressed before that reaches no window of the program.
  void KeyTo(LWindow* w, const char* key) {
    Settle();
    EXPECT_TRUE(WaitFor([&] { return w->m_platformWindow->IsKeyWindow(); })) << key;
    Key(key);
  }

  LGtkBackend* backend = nullptr;
};

// Presses Return on each message box once it is on the screen (a real GTK message dialog, active),
// keeping their titles; Start arms it, stopped ends it. Its timer goes with it: a test that ends
// within a turn of stopping it leaves no timer behind to fire on it.
struct LReturnOnMessageBoxes : LTimerCallback {
  ~LReturnOnMessageBoxes() {
    if (timer && LGetBackend()) LGetBackend()->CancelTimer(timer);
  }
  void OnTimer(uint64_t) override {
    timer = 0;
    if (stopped) return;
    GtkWidget* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)) &&
          gtk_window_is_active(GTK_WINDOW(l->data)))
        shown = GTK_WIDGET(l->data);
    g_list_free(tops);
    if (!shown) answered = nullptr;
    if (shown && shown != answered) {
      answered = shown;
      const char* title = gtk_window_get_title(GTK_WINDOW(shown));
      titles.emplace_back(title ? title : "");
      EXPECT_EQ(test->Run({"xdotool", "key", "Return"}), 0);
    }
    timer = LGetBackend()->AddTimer(50, this);
  }
  void Start(LGtkDriver* driver) {
    test = driver;
    stopped = false;
    if (!timer) timer = LGetBackend()->AddTimer(50, this);
  }
  LGtkDriver* test = nullptr;
  GtkWidget* answered = nullptr;  // the box answered, while it is still shown
  std::vector<std::string> titles;
  bool stopped = true;
  uint64_t timer = 0;  // the armed timer, 0 when none
};

class GtkTest : public ::testing::Test, public LGtkDriver {
 public:
  using LGtkDriver::Run;  // not the test's own

 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    backend = new LGtkBackend;
    ASSERT_TRUE(backend->Usable());
    LInstallBackend(backend);
  }
  void TearDown() override {
    if (!backend) return;
    if (window.m_view) window.Destroy();
    LPumpPendingEvents();
    LInstallBackend(nullptr);
    delete backend;
  }

 protected:
  std::string Xid() { return XidOf(window.m_platformWindow); }
  void Screenshot(const std::string& name) { ScreenshotOf(Xid(), name); }
  // The window as the X server shows it.
  LTestPicture Shot(const std::string& name) {
    std::string png = LTestReadFile(ScreenshotOf(Xid(), name));
    LBitmap bitmap;
    EXPECT_EQ(LDecodeImageBytes(reinterpret_cast<const uint8_t*>(png.data()), png.size(), bitmap, nullptr), 0);
    return LTestPictureOf(bitmap);
  }
  static std::string Rgb(const uint8_t* p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
  }
  void OpenAndWaitForFocus() {
    window.Open();
    window.m_platformWindow->SetTitle("Quillmere view spine");
    window.m_platformWindow->MakeKeyAndOrderFront();
    ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->IsKeyWindow(); }));
    ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().width > 0; }));
  }

  RecordingWindow window;
};
