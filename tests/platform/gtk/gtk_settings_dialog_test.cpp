// The paged settings dialog and the wizard as real GTK windows: an options sheet of eighteen
// pages (pages built only when shown, every shown page inside the window), its one-column form
// when the window is made narrow, with Back; a wizard moved on by the real Return key through a
// task page that reports on the page. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/views/run_later.h"
#include "platform/views/tree_view.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/ui/window/settings_pages.h"
#include "ui/window/web_browser_dialog.h"

namespace {

class GtkSettingsDialogTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    TestPageLog().clear();
  }
  // The window as the window manager shows it, and the page's view inside it.
  static bool Inside(LSettingsDialog& dialog, LSettingsPage& page) {
    LCocoaView* v = page.m_scrollView;
    double x = 0, y = 0;
    LConvertPoint(v, nullptr, &x, &y);
    const LPointRect& f = dialog.m_platformWindow->Frame();
    return x >= 0 && y >= 0 && x + v->Frame().width <= f.width + 0.5 && y + v->Frame().height <= f.height + 0.5 &&
           v->Frame().width > 0 && v->Frame().height > 0;
  }
  bool Resize(LWindow& w, double width, double height) {
    LPointRect f = w.m_platformWindow->Frame();
    w.m_platformWindow->SetFrame({f.x, f.y, width, height});
    width = std::max(width, w.m_platformWindow->ContentMinWidth());  // never below its smallest width
    return WaitFor([&] {
      LPointRect shown = w.m_platformWindow->Peer()->ShownFrame();
      return shown.width > width - 1 && shown.width < width + 1;
    });
  }
  static bool Shows(LWindow& w, int id) {
    LCocoaView* v = LFindControl(w.m_view, id);
    return v && !v->IsHiddenOrHasHiddenAncestor();
  }
  // Runs the script from a timer once the modal loop turns: unlike a queued step, it leaves the
  // main queue free to deliver the window's posted commands while the script waits.
  void RunSoon(std::function<void()> script) {
    m_script.step = std::move(script);
    backend->AddTimer(0, &m_script);
  }
  struct Script : LTimerCallback {
    std::function<void()> step;
    void OnTimer(uint64_t) override { step(); }
  } m_script;
};

TEST_F(GtkSettingsDialogTest, EighteenPagesWideAndNarrow) {
  LSettingsDialog dialog;
  std::vector<std::unique_ptr<TestSettingsPage>> pages;
  AddTestOptionPages(dialog, pages);
  RunSoon([&] {
    LCocoaWindow* w = dialog.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    EXPECT_EQ(TakeTestPageLog(), "Business:create Business:enter");
    EXPECT_TRUE(Inside(dialog, *pages[0]));
    EXPECT_TRUE(Shows(dialog, kLSettingsPageTree));
    ScreenshotOf(XidOf(w), "settings-wide");

    dialog.SelectPageOfTreeItem(pages[9]->TreeItem());
    Settle();
    EXPECT_EQ(TakeTestPageLog(), "Business:leave Sales Order:create Sales Order:enter");
    EXPECT_TRUE(Inside(dialog, *pages[9]));
    EXPECT_FALSE(pages[0]->IsVisible());
    ScreenshotOf(XidOf(w), "settings-wide-child-page");

    // Narrow: the page stays, under Back and its title; Back shows the tree alone.
    ASSERT_TRUE(Resize(dialog, 25 * dialog.m_charWidthPoints, w->Frame().height));
    Settle();
    EXPECT_TRUE(dialog.IsNarrow());
    EXPECT_TRUE(Shows(dialog, kLSettingsBack));
    EXPECT_TRUE(Inside(dialog, *pages[9]));
    ScreenshotOf(XidOf(w), "settings-narrow-page");
    dialog.SendCommandNow(kLSettingsBack, 0);
    Settle();
    EXPECT_TRUE(Shows(dialog, kLSettingsPageTree));
    EXPECT_FALSE(Shows(dialog, kLSettingsBack));
    ScreenshotOf(XidOf(w), "settings-narrow-tree");
    dialog.SelectPageOfTreeItem(pages[16]->TreeItem());
    Settle();
    EXPECT_TRUE(Inside(dialog, *pages[16]));
    char title[260];
    EXPECT_STREQ(LGetControlText(&dialog, kLSettingsPageTitle, title, sizeof title), "Web Access");
    ScreenshotOf(XidOf(w), "settings-narrow-web-access");
    // The real Escape key cancels; only the three pages shown are asked.
    TakeTestPageLog();
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, "GtkSettingsDialogTest", 90, 30, 20, 12));
  EXPECT_EQ(TakeTestPageLog(), "Business:canclose Sales Order:canclose Web Access:canclose");
}

// Return presses the page's default button though the welcome page opens with the focus on the
// help button, which has no text to type into.
TEST_F(GtkSettingsDialogTest, AWizardMovedOnByReturnThroughATaskPage) {
  LWizard wizard;
  TestWizardPage welcome("Welcome"), business("Business"), done("Done");
  TestTaskPage task(6);
  wizard.AddPage(&welcome, TestPageTemplate("Welcome"), "Welcome to Quillmere",
                 "This assistant sets up the books of a new business.", true);
  wizard.AddPage(&business, TestPageTemplate("Business"), "Your business", "The name printed on your documents.",
                 false);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Copying", 300, 120, &TestTaskLayout, false);
  wizard.AddPage(&task, t, "Setting up your books", "This takes a moment.", false);
  wizard.AddPage(&done, TestPageTemplate("Done"), "All done", "Your new business is ready.", false);
  task.advanceAtEnd = true;
  RunSoon([&] {
    LCocoaWindow* w = wizard.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    ASSERT_TRUE(WaitFor([&] { return wizard.CurrentIndex() == 0; }));
    ScreenshotOf(XidOf(w), "wizard-welcome");
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(WaitFor([&] { return wizard.CurrentIndex() == 1; }));
    ScreenshotOf(XidOf(w), "wizard-business");
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    // The task runs on the page and passes on to the last page when it is done.
    ASSERT_TRUE(WaitFor([&] { return wizard.CurrentIndex() == 3; }));
    EXPECT_TRUE(task.finished);
    ScreenshotOf(XidOf(w), "wizard-done");
    EXPECT_FALSE(Shows(wizard, kLCmdOK));
    EXPECT_TRUE(Shows(wizard, kLCmdWizardFinish));
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
  });
  EXPECT_TRUE(wizard.DoModal(nullptr, "New Business"));
  EXPECT_EQ(done.okAsked, 1);
}

TEST_F(GtkSettingsDialogTest, CancelWhileATaskRunsStopsItAndClosesTheWizard) {
  LWizard wizard;
  TestTaskPage task(100000);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Copying", 300, 120, &TestTaskLayout, false);
  wizard.AddPage(&task, t, "Setting up your books", "This takes a moment.", false);
  // The task runs the loop in its waits; at its third step the real Escape key is pressed.
  task.onStep = [&](int step) {
    if (step != 2) return;
    LCocoaWindow* w = wizard.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    ScreenshotOf(XidOf(w), "wizard-task-running");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
    Settle();
  };
  EXPECT_FALSE(wizard.DoModal(nullptr, "New Business"));
  EXPECT_EQ(task.lastWait, 1);
  EXPECT_FALSE(task.finished);
}

TEST_F(GtkSettingsDialogTest, APropertySheetShowsItsTabsAndTheSignInWindowItsAddress) {
  LPropertySheet sheet;
  TestPropertyPage general("General"), prices("Prices"), notes("Notes");
  sheet.AddPage(&general, TestPageTemplate("General", 300, 100), nullptr);
  sheet.AddPage(&prices, TestPageTemplate("Prices", 300, 260), "Prices and Tax");
  sheet.AddPage(&notes, TestPageTemplate("Notes", 300, 100), nullptr);
  RunSoon([&] {
    LCocoaWindow* w = sheet.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    ScreenshotOf(XidOf(w), "property-sheet-first-tab");
    double before = w->Frame().height;
    sheet.SelectTab(1);
    // The taller page grows the sheet, once the window manager has taken the new size (a
    // configure event of the old size may still be on its way).
    EXPECT_TRUE(WaitFor([&] { return w->Peer()->ShownFrame().height > before + 100; })) << w->Frame().height;
    Settle();
    ScreenshotOf(XidOf(w), "property-sheet-taller-tab");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  EXPECT_FALSE(sheet.DoModal(nullptr, "Item Properties", 0));

  // The sign-in window while the browser is out (an opener that never comes back).
  LSetOAuthBrowserOpener([](LWaitHandler*, const char*, void*) { return 0; }, nullptr);
  struct SignIn : LWebBrowserDialog {
    void OnCreate() override {
      LWebBrowserDialog::OnCreate();
      m_platformWindow->SetTitle("Sign In to Your Mail Account");
      Navigate("https://login.example.com/oauth2/v2.0/authorize?client_id=quillmere&scope=mail");
    }
  } signIn;
  RunSoon([&] {
    LCocoaWindow* w = signIn.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    char address[260];
    EXPECT_STREQ(LGetControlText(&signIn, kLWebViewControl, address, sizeof address),
                 "https://login.example.com/oauth2/v2.0/authorize");
    ScreenshotOf(XidOf(w), "sign-in-window");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  EXPECT_FALSE(signIn.DoModal(nullptr, "GtkSignInWindow", 60, 9, 40, 9));
  LSetOAuthBrowserOpener(nullptr, nullptr);
}

}  // namespace
