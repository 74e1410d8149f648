// The GTK backend on a real X display (Xvfb with openbox in the test command): real windows take
// their frames from the model, real key presses (XTest, through xdotool) and the window
// manager's close action reach the model's commands, and work from other threads arrives through
// the GLib main loop. A screenshot of each window is kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/threads/thread.h"
#include "platform/backend/window_peer.h"
#include "platform/views/event_performer.h"
#include "platform/views/notify_dispatcher.h"
#include "platform/gtk/gtk_backend.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "platform/views/controls.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"
#include "tests/support/view_cell.h"

namespace {

class GtkWindowTest : public GtkTest {};

TEST_F(GtkWindowTest, AWindowTakesItsFramesFromTheModelAndClosesThroughTheWindowManager) {
  OpenAndWaitForFocus();
  LCocoaView* child = new LCocoaView({20, 30, 120, 40});
  window.m_view->AddSubview(child);
  LPointRect model = window.m_platformWindow->Frame();
  ASSERT_TRUE(WaitFor([&] { return window.m_view->Peer()->ShownFrame().width == model.width; }));
  EXPECT_EQ(window.m_view->Peer()->ShownFrame(), (LPointRect{0, 0, model.width, model.height}));
  ASSERT_TRUE(WaitFor([&] { return child->Peer()->ShownFrame() == child->Frame(); }));
  Screenshot("gtk-window-opened");
  // The whole screen, with the window manager's frame around the window.
  const char* dir = getenv("QM_SCREENSHOT_DIR");
  EXPECT_EQ(Run({"import", "-window", "root", std::string(dir && *dir ? dir : "/tmp") + "/gtk-desktop" +
                    (backend->Screen(0).scale > 1 ? "-2x" : "") + ".png"}), 0);

  // The model moves and sizes the window; the screen follows, content and child with it.
  LPointRect moved{120, 140, 360, 240};
  window.m_platformWindow->SetFrame(moved);
  child->SetFrame({40, 50, 200, 60});
  EXPECT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame() == moved; }))
      << window.m_platformWindow->Peer()->ShownFrame().x;
  EXPECT_TRUE(WaitFor([&] { return window.m_view->Peer()->ShownFrame() == LPointRect{0, 0, 360, 240}; }));
  EXPECT_TRUE(WaitFor([&] { return child->Peer()->ShownFrame() == child->Frame(); }));
  EXPECT_EQ(window.m_platformWindow->Frame(), moved);
  Screenshot("gtk-window-moved");
  child->Release();

  // The window manager's close action is the close box: CanClose refuses first, then agrees.
  window.canClose = false;
  window.log.clear();
  EXPECT_EQ(Run({"wmctrl", "-i", "-c", Xid()}), 0);
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("canclose") != std::string::npos; }));
  EXPECT_TRUE(window.IsOpen());
  window.canClose = true;
  EXPECT_EQ(Run({"wmctrl", "-i", "-c", Xid()}), 0);
  EXPECT_TRUE(WaitFor([&] { return !window.IsOpen(); }));
  EXPECT_NE(window.Log().find("canclose close destroy"), std::string::npos) << window.Log();
}

TEST_F(GtkWindowTest, ControlsAreRealWidgetsAtTheirModelFramesAndTakeRealClicksAndTyping) {
  OpenAndWaitForFocus();
  constexpr int kName = 10, kAgree = 11, kRadioA = 12, kRadioB = 13, kLabel = 14;
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  LCreateStaticText(&window, kLabel, "Name:", {px(10), px(12), px(60), px(20)});
  LCreateTextInput(&window, kName, "", {px(80), px(6), px(200), px(36)});
  LCreateCheckBox(&window, kAgree, "I agree", {px(10), px(50), px(200), px(22)});
  LCreateRadioButton(&window, kRadioA, "Monthly", {px(10), px(80), px(120), px(22)});
  LCreateRadioButton(&window, kRadioB, "Yearly", {px(140), px(80), px(120), px(22)});
  LCreateButton(&window, kLCmdOK, "OK", {px(10), px(120), px(90), px(36)});
  LRadioButtonSetState(&window, kRadioA, true);
  for (int id : {kName, kAgree, kRadioA, kRadioB, kLabel, kLCmdOK}) {
    LCocoaView* v = LFindControl(window.m_view, id);
    EXPECT_TRUE(WaitFor([&] { return v->Peer()->ShownFrame() == v->Frame(); })) << id;
  }
  // Real pointer clicks (XTest) at the controls' centres, in screen pixels.
  auto click = [&](int id) {
    const LPointRect& f = LFindControl(window.m_view, id)->Frame();
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int((f.x + 10) * s)),
                   std::to_string(int((f.y + f.height / 2) * s)), "click", "1"}), 0);
  };
  click(kAgree);
  EXPECT_TRUE(WaitFor([&] { return LCheckBoxGetState(&window, kAgree); }));
  click(kRadioB);
  EXPECT_TRUE(WaitFor([&] { return LRadioButtonGetState(&window, kRadioB); }));
  EXPECT_FALSE(LRadioButtonGetState(&window, kRadioA));
  click(kName);
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "Acme Ltd"}), 0);
  char text[260];
  EXPECT_TRUE(WaitFor([&] {
    return strcmp(LGetControlText(&window, kName, text, sizeof text), "Acme Ltd") == 0;
  })) << text;
  EXPECT_TRUE(LIsControlTextChanged(&window, kName));
  // A disabled box takes no click.
  LEnableControl(&window, kAgree, false);
  click(kAgree);
  LPumpPendingEvents();
  EXPECT_TRUE(LCheckBoxGetState(&window, kAgree));
  Screenshot("gtk-controls");
  window.log.clear();
  click(kLCmdOK);
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("cmd:1869291552") != std::string::npos; }))
      << window.Log();
}

TEST_F(GtkWindowTest, ARealClickInAnEntryReachesItsFieldEditorAndTabMovesOn) {
  OpenAndWaitForFocus();
  constexpr int kFirst = 20, kSecond = 21;
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  LCreateTextInput(&window, kFirst, "", {px(10), px(10), px(200), px(30)});
  LCreateTextInput(&window, kSecond, "", {px(10), px(50), px(200), px(30)});
  LSetControlPrompt(&window, kFirst, "Customer name");
  LSetFocusCommand(&window, kSecond, 501);
  LSetClickCommand(&window, kSecond, 502);
  LCocoaView* second = LFindControl(window.m_view, kSecond);
  ASSERT_TRUE(WaitFor([&] { return second->Peer()->ShownFrame() == second->Frame(); }));
  window.log.clear();
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(px(60)), std::to_string(px(65)), "click", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->FirstResponder() == second; }));
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("cmd:502") != std::string::npos; })) << window.Log();
  EXPECT_NE(window.Log().find("cmd:501"), std::string::npos) << window.Log();
  // Tab goes on to the next input (wrapping round to the first) and types no tab.
  EXPECT_EQ(Run({"xdotool", "key", "Tab"}), 0);
  EXPECT_TRUE(WaitFor([&] { return window.m_platformWindow->FirstResponder() == LFindControl(window.m_view, kFirst); }));
  char text[260];
  EXPECT_STREQ(LGetControlText(&window, kSecond, text, sizeof text), "");
  // The focused empty input still shows its prompt.
  Screenshot("gtk-entry-prompt-focused");
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);  // away from the next test's window
}

TEST_F(GtkWindowTest, AResizeByTheWindowManagerLaysTheWindowOutAgain) {
  OpenAndWaitForFocus();
  LCocoaView* view = LayOutOneStretchingView(window);
  double s = window.GetBackingScaleFactor();
  EXPECT_EQ(Run({"xdotool", "windowsize", Xid(), "500", "320"}), 0);
  // xdotool sizes in screen pixels; the model keeps points.
  EXPECT_TRUE(WaitFor([&] { return window.m_platformWindow->Frame().width == 500 / s; }))
      << window.m_platformWindow->Frame().width << " shown "
      << window.m_platformWindow->Peer()->ShownFrame().width;
  EXPECT_TRUE(WaitFor([&] {
    return view->Peer()->ShownFrame() == LPointRect{10 / s, 10 / s, 500 / s - 10 / s, 320 / s - 10 / s};
  })) << view->Frame().width << " " << view->Peer()->ShownFrame().width;
  Screenshot("gtk-window-resized");
  window.m_layout.ClearRows();
}

// GTK takes a window as mapped once it has asked for it; the window manager then frames and maps
// it, which a busy machine may leave for a while (here the window manager is paused). Until then
// the window is not on the screen: no place and no title bar, rather than those of a frame being
// made; once shown, its place and title bar are those it keeps.
TEST_F(GtkWindowTest, AWindowIsOnTheScreenOnceTheWindowManagerHasFramedAndMappedIt) {
  const char* manager = getenv("QM_WINDOW_MANAGER_PID");
  if (!manager || atoi(manager) <= 0) GTEST_SKIP() << "no window manager of the test's own";
  struct Paused {
    pid_t pid;
    ~Paused() { kill(pid, SIGCONT); }
  } paused{static_cast<pid_t>(atoi(manager))};
  window.Open();
  LWindowPeer* peer = window.m_platformWindow->Peer();
  ASSERT_EQ(kill(paused.pid, SIGSTOP), 0);
  window.m_platformWindow->MakeKeyAndOrderFront();
  Settle();
  EXPECT_EQ(peer->ShownFrame(), LPointRect{});
  EXPECT_EQ(peer->TitleBarHeight(), 0);
  ASSERT_EQ(kill(paused.pid, SIGCONT), 0);
  ASSERT_TRUE(WaitFor([&] { return peer->ShownFrame().width > 0; }));
  const LPointRect shown = peer->ShownFrame();
  const double bar = peer->TitleBarHeight();
  EXPECT_GT(bar, 0);
  Settle();
  EXPECT_EQ(peer->ShownFrame(), shown);
  EXPECT_EQ(peer->TitleBarHeight(), bar);
}

TEST_F(GtkWindowTest, RealKeyPressesReachTheShortcutTableAndEscapeCancels) {
  static const LShortcutRow rows[] = {{0x10053, 0, 0, 601}, {0x60000000, 0, 0, 602}};
  window.SetShortcutTable(rows, 2);
  OpenAndWaitForFocus();
  window.log.clear();
  EXPECT_EQ(Run({"xdotool", "key", "--clearmodifiers", "ctrl+s"}), 0);
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("cmd:601") != std::string::npos; })) << window.Log();
  EXPECT_EQ(Run({"xdotool", "key", "F5"}), 0);
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("cmd:602") != std::string::npos; })) << window.Log();
  Screenshot("gtk-window-keys");
  window.m_manager->SetCloseWindowByEsc(true);
  EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !window.IsOpen(); })) << window.Log();
  EXPECT_NE(window.Log().find("cmd:1852797985 canclose destroy"), std::string::npos);
}

TEST_F(GtkWindowTest, AModalRunIsANestedMainLoopEndedByARealKey) {
  OpenAndWaitForFocus();
  RecordingWindow dialog;
  dialog.Open();
  dialog.m_platformWindow->SetTitle("Modal");
  struct Presser : LTimerCallback {
    GtkWindowTest* test;
    RecordingWindow* dialog;
    void OnTimer(uint64_t) override {
      // Runs inside the modal loop once the dialog has focus.
      test->WaitFor([&] { return dialog->m_platformWindow->IsKeyWindow(); });
      test->Run({"xdotool", "key", "Escape"});
    }
  } presser;
  presser.test = this;
  presser.dialog = &dialog;
  backend->AddTimer(50, &presser);
  EXPECT_FALSE(dialog.RunModal(&window, kLPlaceAsIs));
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(window.m_platformWindow->Enabled());
}

// A dialog that closes hands the focus back to its owner before the owner is enabled again; the
// owner, which could not take the focus then, is the key window once it is enabled.
TEST_F(GtkWindowTest, AWindowGivenTheFocusWhileDisabledIsTheKeyWindowOnceEnabled) {
  OpenAndWaitForFocus();
  RecordingWindow other;
  other.Open();
  other.m_platformWindow->SetTitle("Other");
  other.m_platformWindow->MakeKeyAndOrderFront();
  ASSERT_TRUE(WaitFor([&] { return other.m_platformWindow->IsKeyWindow(); }));
  window.m_platformWindow->SetEnabled(false);
  window.m_platformWindow->Peer()->MakeKey();
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->HasFocus(); }));
  Settle();
  EXPECT_FALSE(window.m_platformWindow->IsKeyWindow());
  EXPECT_FALSE(other.m_platformWindow->IsKeyWindow());
  window.m_platformWindow->SetEnabled(true);
  EXPECT_TRUE(window.m_platformWindow->IsKeyWindow());
  other.Destroy();
}

TEST_F(GtkWindowTest, NotificationsFromAWorkerArriveThroughTheMainLoopInOrder) {
  struct Receiver : LQueuedNotifyDataHandler {
    void OnNotifyData(uint32_t id, const void*, uint64_t value) override {
      if (value != static_cast<uint64_t>(next)) outOfOrder = true;
      ++next;
    }
    int next = 0;
    bool outOfOrder = false;
  } receiver;
  LQueuedNotifyDataHandler* field = &receiver;
  class Poster : public LThread {
   public:
    explicit Poster(LQueuedNotifyDataHandler** f) : m_f(f) {}
    ~Poster() override { StopAndWait(); }
    void Run() override {
      for (int i = 0; i < 5000; ++i) LPostNotifyData(m_f, 1, nullptr, i);
    }
    LQueuedNotifyDataHandler** m_f;
  } poster(&field);
  poster.Start(0);
  EXPECT_TRUE(WaitFor([&] { return receiver.next == 5000; }));
  EXPECT_FALSE(receiver.outOfOrder);
}

// The round help button of dialogs and the command bar shows its question mark: dark glyph
// pixels in the middle of the circle, at whatever scale the display runs.
TEST_F(GtkWindowTest, TheRoundHelpButtonShowsItsQuestionMark) {
  OpenAndWaitForFocus();
  LCocoaView* help = LCreateHelpButton(&window, 20, 20);
  ASSERT_TRUE(help);
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(help->Peer()->ShownFrame(), help->Frame()); }));
  Settle();
  const double s = window.GetBackingScaleFactor();
  const LPointRect& f = help->Frame();
  int dark = 0;
  ASSERT_TRUE(WaitFor([&] {
    LTestPicture shot = Shot("gtk-help-button");
    dark = 0;
    // The inner half of the circle, clear of its border.
    for (int y = int((f.y + f.height / 4) * s); y < int((f.y + f.height * 3 / 4) * s) && y < shot.height; ++y)
      for (int x = int((f.x + f.width / 4) * s); x < int((f.x + f.width * 3 / 4) * s) && x < shot.width; ++x) {
        const uint8_t* p = shot.At(x, y);
        if (p[0] + p[1] + p[2] < 3 * 120) ++dark;
      }
    return dark >= int(6 * s * s);
  })) << dark << " dark pixels inside the help button";
}

}  // namespace
