// The window class chain: the default command table, EndDialog with and without a modal loop,
// posts to the routing window, and modal runs fed by scripted steps.
#include "ui/window/window.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/views/associated_data.h"
#include "platform/views/key_values.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "tests/support/view_cell.h"
#include "ui/controls/controls.h"

namespace {

// Gives every test an open recording window and reads its behaviour from the log of calls that the
// window keeps. A test acts through the headless driver, lets posted work settle where needed, and
// compares the log. Tests of modal runs first queue a scripted step and then call RunModal, which
// returns once the step has ended the window. Embedded pages and children share the view tree of
// the window around them, so those tests take the links apart by hand at the end.
class WindowClassTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    // Lets the work posted by opening arrive before the log is cleared; in the other order it
    // would show up in the test's own log.
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    // A test may have destroyed the window already, which leaves its view null.
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
};

TEST_F(WindowClassTest, TheDefaultCommandTable) {
  struct Case {
    const char* name;
    int command;
    bool okResult, canClose;
    const char* log;
    bool openAfter;
  };
  // The logs show the command constants in decimal. Refused commands come first and the accepted
  // OK last, because it destroys the window that the other cases share.
  const Case cases[] = {
      {"OK refused keeps the window and refreshes", kLCmdOK, false, true, "cmd:1869291552 ok update update", true},
      {"Cancel refused", kLCmdCancel, true, false, "cmd:1852797985 canclose update update", true},
      {"help refreshes once", kLCmdHelp, true, true, "cmd:1634233456 help update", true},
      {"ready", kLCmdReady, true, true, "cmd:2003985529 ready update update", true},
      {"negative only refreshes", -5, true, true, "update", true},
      {"OK accepted ends the window", kLCmdOK, true, true, "cmd:1869291552 ok destroy", false},
  };
  for (const Case& c : cases) {
    window.log.clear();
    window.okResult = c.okResult;
    window.canClose = c.canClose;
    LHeadlessDriver::ChooseCommand(&window, c.command);
    EXPECT_EQ(window.Log(), c.log) << c.name;
    EXPECT_EQ(window.IsOpen(), c.openAfter) << c.name;
  }
}

TEST_F(WindowClassTest, ADestroyedWindowCanBeOpenedAgainAndPostsToTheOldOneAreDropped) {
  // Only queued, so it is still waiting when the window goes. Opening the same object again must
  // not let it through.
  window.QueueCommand(12);
  window.Destroy();
  EXPECT_EQ(window.m_view, nullptr);
  EXPECT_EQ(window.m_platformWindow, nullptr);
  window.Open();
  window.log.clear();
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log().find("cmd:12"), std::string::npos);
  EXPECT_TRUE(window.IsOpen());
}

TEST_F(WindowClassTest, PostCommandFromAnEmbeddedChildReachesTheParent) {
  RecordingWindow child;
  // An embedded child: its own content view inside the parent's, owned by the parent.
  LCocoaWindowContentView* view = new LCocoaWindowContentView({0, 0, 100, 100}, &child);
  child.SetContentView(view);
  window.m_view->AddSubview(view);
  // The parent's view holds its own reference now, so the one from new is given up.
  view->Release();
  // The child borrows the parent's platform window and has none of its own.
  child.m_platformWindow = window.m_platformWindow;
  child.SetOwner(&window);
  child.PostCommand(kLCmdHelp);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "cmd:1634233456 help update");
  EXPECT_EQ(child.Log(), "");
  EXPECT_EQ(child.GetTopLevelWindow(), &window);
  // The links are undone before the child goes out of scope, and the borrowed platform window
  // stays with the parent.
  child.SetOwner(nullptr);
  child.m_view->RemoveFromSuperview();
  child.SetContentView(nullptr);
  child.m_platformWindow = nullptr;
}

TEST_F(WindowClassTest, EndDialogOfAnEmbeddedPageEndsTheEnclosingModalLoop) {
  RecordingWindow dialog;
  dialog.Open();
  RecordingWindow page;
  LCocoaWindowContentView* view = new LCocoaWindowContentView({0, 0, 50, 50}, &page);
  page.SetContentView(view);
  dialog.m_view->AddSubview(view);
  view->Release();
  // The page has no owner and no platform window set; only its place in the dialog's view tree
  // leads to the loop that must end.
  Backend()->ScriptModalStep([&] { page.EndDialog(kLCmdOK); });
  EXPECT_TRUE(dialog.RunModal(&window, kLPlaceAsIs));
  EXPECT_FALSE(dialog.IsOpen());
  // Nothing left over shows that the step really ran.
  EXPECT_EQ(Backend()->ScriptedStepsLeft(), 0u);
  // The owner was disabled during the run and is enabled again.
  EXPECT_TRUE(window.m_platformWindow->Enabled());
  page.SetContentView(nullptr);
}

TEST_F(WindowClassTest, ModalRunsEndByScriptedSteps) {
  struct Case {
    const char* name;
    std::function<void(RecordingWindow&)> step;
    bool result;
  };
  // Only OK gives true; Escape and the close box both end the run as a cancel.
  const Case cases[] = {
      {"OK", [](RecordingWindow& d) { LHeadlessDriver::ChooseCommand(&d, kLCmdOK); }, true},
      {"Escape", [](RecordingWindow& d) { LHeadlessDriver::PressKey(d.m_platformWindow, kLKeysymEscape); }, false},
      {"close box", [](RecordingWindow& d) { LHeadlessDriver::ClickCloseBox(d.m_platformWindow); }, false},
  };
  for (const Case& c : cases) {
    RecordingWindow dialog;
    dialog.Open();
    Backend()->ScriptModalStep([&] { c.step(dialog); });
    EXPECT_EQ(dialog.RunModal(nullptr, kLPlaceAsIs), c.result) << c.name;
    EXPECT_FALSE(dialog.IsOpen()) << c.name;
    // 'wrdy' reached the window inside its modal loop, before the step.
    EXPECT_NE(dialog.Log().find("ready"), std::string::npos) << c.name;
  }
}

TEST_F(WindowClassTest, TheDriverClicksByControlIdAndChoosesByCommandId) {
  // A control that sends its ID to its window when clicked, as a push button does.
  struct Button : LCocoaView {
    // The tag is the control ID by which the driver finds the button.
    Button(LWindow* w, int id) : LCocoaView({10, 10, 80, 24}), window(w) { SetTag(id); }
    bool PerformClick() override { return SendCommand(Tag(), window); }
    LWindow* window;
  };
  Button* button = new Button(&window, 1201);
  window.m_view->AddSubview(button);
  EXPECT_TRUE(LHeadlessDriver::ClickControl(&window, 1201));
  // No control has this ID, so nothing is sent and the log below holds no trace of it.
  EXPECT_FALSE(LHeadlessDriver::ClickControl(&window, 1202));
  // No control has the ID 1300 either: choosing a command goes to the window without looking for
  // one.
  EXPECT_TRUE(LHeadlessDriver::ChooseCommand(&window, 1300));
  EXPECT_EQ(window.Log(), "cmd:1201 update update cmd:1300 update update");
  // Gives up the reference from new, kept until here although the window's view holds its own.
  button->Release();
  // A closed window takes neither.
  window.Destroy();
  EXPECT_FALSE(LHeadlessDriver::ClickControl(&window, 1201));
  EXPECT_FALSE(LHeadlessDriver::ChooseCommand(&window, 1300));
}

TEST_F(WindowClassTest, AResizeLaysTheWindowOutAgainOnScreensOfBothScales) {
  // Two screens side by side, the second starting at x = 1000, so a move to 1100 changes the
  // window's scale from 1 to 2.
  Backend()->SetScreens({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 1.0},
                         {{1000, 0, 1000, 800}, {1000, 0, 1000, 800}, 2.0}});
  LCocoaView* view = LayOutOneStretchingView(window);
  // The view keeps the margin at the left and top and stretches to the far edges: 300 - 10 = 290
  // wide and 200 - 10 = 190 high. On the second screen the margin of 5 points leaves 295 and 195.
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {100, 100, 300, 200});
  EXPECT_EQ(view->Frame(), (LPointRect{10, 10, 290, 190}));
  // On the 2x screen the margin is 10 pixels, 5 points.
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {1100, 100, 300, 200});
  EXPECT_EQ(view->Frame(), (LPointRect{5, 5, 295, 195}));
  window.m_layout.ClearRows();
}

TEST_F(WindowClassTest, AnUnscriptedModalWindowFailsTheTest) {
  RecordingWindow dialog;
  dialog.Open();
  // Starts as true, so that the false below must come from RunModal.
  bool result = true;
  // The failure raised by the backend is expected here, so it is caught and its text checked.
  EXPECT_NONFATAL_FAILURE(result = dialog.RunModal(nullptr, kLPlaceAsIs), "no scripted step");
  EXPECT_FALSE(result);
  EXPECT_FALSE(dialog.IsOpen());
}

TEST_F(WindowClassTest, EndDialogOnAWindowThatIsNotModalDestroysItAtOnce) {
  // With no modal loop to unwind, the window is gone when the call returns, and m_closing is not
  // left set for a later opening.
  window.EndDialog(kLCmdCancel);
  EXPECT_EQ(window.Log(), "destroy");
  EXPECT_EQ(window.m_view, nullptr);
  EXPECT_FALSE(window.m_closing);
}

TEST_F(WindowClassTest, DestroyRunsItsStepsAndReleasesTheOwner) {
  RecordingWindow dialog;
  dialog.Open();
  dialog.SetOwner(&window);
  // Disabled by hand as a modal run would do, so that Destroy has something to undo.
  window.m_platformWindow->SetEnabled(false);
  int destroyNotes = 0;
  // Counts only notes about this dialog's view, since the observer hears of other windows too.
  uint64_t token = LCocoaApplication::Shared().Notifications().AddObserver(
      kLMacWindowDestroyNotification, [&](LCocoaObject* v) { destroyNotes += v == dialog.m_view; });
  struct Child : LWindowDeleteChildSafeListItemBase {
    explicit Child(int* n) : count(n) {}
    ~Child() override { ++*count; }
    int* count;
  };
  int childrenGone = 0;
  // The dialog takes over its children: Destroy deletes them, and their destructors do the
  // counting.
  dialog.AddChild(new Child(&childrenGone));
  dialog.AddChild(new Child(&childrenGone));
  LCocoaView* content = dialog.m_view;
  // An extra reference keeps the view alive past Destroy, so that its cleared link to the window
  // can be read.
  content->Retain();
  dialog.Destroy();
  EXPECT_EQ(destroyNotes, 1);
  EXPECT_EQ(childrenGone, 2);
  EXPECT_EQ(LWindowOfContentView(content), nullptr);
  EXPECT_TRUE(window.m_platformWindow->Enabled());
  content->Release();
  // The observer refers to this test's locals and must not outlive them.
  LCocoaApplication::Shared().Notifications().RemoveObserver(token);
}

TEST_F(WindowClassTest, ClientSizeControlRectsTheTwentyFourCharacterUnitAndBringingToFront) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    UseOneScreen(scale);
    RecordingWindow w;
    w.Open();
    w.SetClientSize(500, 320);
    int cw = 0, ch = 0;
    w.GetClientSize(&cw, &ch);
    EXPECT_EQ(cw, 500);
    EXPECT_EQ(ch, 320);
    // Rounded to the nearest pixel: a character width of 7.4 gives 177.6, so 178.
    EXPECT_EQ(w.GetWidth24Chars(), static_cast<int>(24 * w.m_charWidthPixels + 0.5f));
    // The control's corner in the window's pixels, rounded; its size truncated.
    LCocoaView* text = LCreateStaticText(&w, 301, "Inside", {0, 0, 50, 20});
    // Dividing by the scale gives the same pixels on both screens: the corner 49.6, 42.4 becomes
    // 50, 42 and the size 51.7, 21.2 becomes 51, 21.
    text->SetFrame({49.6 / scale, 42.4 / scale, 51.7 / scale, 21.2 / scale});
    int x = 0, y = 0, width = 0, height = 0;
    EXPECT_TRUE(w.GetControlRect(301, &x, &y, &width, &height));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 42);
    EXPECT_EQ(width, 51);
    EXPECT_EQ(height, 21);
    EXPECT_FALSE(w.GetControlRect(999, &x, &y, &width, &height));
    // A control that is not found sets all four values to 0, so the caller is not left with those
    // of the last call.
    EXPECT_EQ(x + y + width + height, 0);
    // A user resize stops at the minimum size.
    w.SetMinimumSize(300, 200);
    // 50 points are 50 or 100 pixels here, below the minimum at either scale.
    LHeadlessDriver::MoveWindow(w.m_platformWindow, {10, 40, 50, 50});
    w.GetClientSize(&cw, &ch);
    EXPECT_EQ(cw, 300);
    EXPECT_EQ(ch, 200);
    // A top-most panel comes to the front at the normal level and loses its mark.
    RecordingWindow panel;
    panel.Open(true, 0);
    auto* p = static_cast<LCocoaPanelImpl*>(panel.m_platformWindow);
    p->SetIsTopMost(true);
    p->SetLevel(kLFloatingWindowLevel);
    LWindow::BringToFront(panel.m_view);
    EXPECT_FALSE(p->IsTopMost());
    EXPECT_EQ(p->Level(), kLNormalWindowLevel);
    EXPECT_TRUE(p->IsVisible());
    w.m_platformWindow->SetLevel(kLModalPanelWindowLevel);
    LWindow::BringToFront(w.m_view);
    EXPECT_EQ(w.m_platformWindow->Level(), kLNormalWindowLevel);
    // A null view is accepted and nothing happens.
    LWindow::BringToFront(nullptr);
    panel.Destroy();
    w.Destroy();
  }
}

TEST_F(WindowClassTest, WaitUntilClosedRunsTheLoopUntilTheWindowGoesOrTheTimeIsUp) {
  RecordingWindow closed;
  EXPECT_FALSE(closed.WaitUntilClosed(1000));  // never opened: at once
  RecordingWindow w;
  w.Open();
  int64_t start = Backend()->NowMs();
  // True means that the window was still open when the time ran out.
  EXPECT_TRUE(w.WaitUntilClosed(250));  // nothing closes it: the time runs out
  EXPECT_GE(Backend()->NowMs() - start, 250);
  // Destroys the window from a timer, inside the loop that is waiting for it.
  struct CloseLater : LTimerCallback {
    RecordingWindow* w;
    void OnTimer(uint64_t) override { w->Destroy(); }
  } later;
  later.w = &w;
  // The backend gets a pointer to the callback, which therefore has to live until the timer has
  // fired.
  Backend()->AddTimer(100, &later);
  start = Backend()->NowMs();
  // The timer closes the window after about 100 ms, and the wait ends then instead of using up its
  // 5000.
  EXPECT_FALSE(w.WaitUntilClosed(5000));
  EXPECT_LT(Backend()->NowMs() - start, 5000);
}

}  // namespace
