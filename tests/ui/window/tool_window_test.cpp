// The tool window in the headless backend: the modal run with its tool bar, status bar and info
// bar, the client area between them, the close keys and commands, the kept placement, the maker
// pages opened through a real URL opener, and the unique identifiers.
#include "ui/window/tool_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/settings/settings_store.h"
#include "platform/views/key_values.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_tool_window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/url_opener_peer.h"

namespace {

// Checks tool windows from inside their own modal loop on the headless backend. Run queues a step
// and then calls DoModal; the step gets the open window, makes its checks and also has to end the
// window, so that DoModal can return its result. Labels and Index read the tool bar back through
// its headless peer while the window is open. Client sizes and the body rectangle are in pixels
// but view frames are in points, so the layout checks convert with the backing scale factor. The
// title bar test opens plain recording windows instead, and the identifier test needs no window.
class ToolWindowTest : public HeadlessTest {
 protected:
  LHeadlessToolbarPeer* ToolbarPeer(SampleToolWindow* w) {
    // The cast is unchecked: it holds because these tests run on the headless backend, whose tool
    // bar peer is of this type.
    return static_cast<LHeadlessToolbarPeer*>(w->m_toolBar.Delegate()->Peer());
  }
  std::string Labels(SampleToolWindow* w) {
    // Joins the labels with "|" and writes a flexible space as "~", so that one string comparison
    // fixes the items, their number and their order.
    std::string all;
    for (const auto& item : ToolbarPeer(w)->Items())
      all += (all.empty() ? "" : "|") + (item.flexibleSpace ? std::string("~") : item.label);
    return all;
  }
  // Gives -1 when no item has the label. The callers use the result directly as a subscript, so
  // the label must be on the bar.
  int Index(SampleToolWindow* w, const char* label) {
    const auto& items = ToolbarPeer(w)->Items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].label == label) return static_cast<int>(i);
    return -1;
  }
  // Runs the window with one scripted step while it is open; the result of DoModal.
  bool Run(SampleToolWindow& w, std::function<void(SampleToolWindow*)> step) {
    // Queued before DoModal, which does not return until the window has ended. The window is
    // captured by reference, which holds because the step runs within this call.
    Backend()->ScriptModalStep([&w, step] { step(&w); });
    // The name is also the settings section of the window's placement, which the placement test
    // reads back.
    return w.DoModal(nullptr, "CreditNoteListWithoutSelect", 80, 20, 40, 10);
  }
};

TEST_F(ToolWindowTest, TheClientAreaLiesBetweenTheToolBarAndTheBarsAndTheInfoBarRefitsIt) {
  SampleToolWindow w;
  bool ended = Run(w, [&](SampleToolWindow* win) {
    int width = 0, height = 0;
    win->GetClientSize(&width, &height);
    double s = win->GetBackingScaleFactor();
    int toolbar = LGetToolbarHeight(win);
    EXPECT_EQ(toolbar, 56);
    EXPECT_EQ(win->bodyRect.y, toolbar);
    EXPECT_EQ(win->bodyRect.width, width);
    // The body gets what the two bars leave. At a scale of 2 the status bar takes int(30 * 2) = 60
    // pixels.
    EXPECT_EQ(win->bodyRect.height, height - toolbar - int(30 * s));
    // The status bar spans the bottom 30 points; its parts follow the edges.
    LCocoaView* bar = LFindControl(win->m_view, kLStatusBarId);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Frame().y, (height - 30 * s) / s);
    EXPECT_EQ(win->m_statusBar.PartCount(), 3);
    // The last part takes the width that remains after the first 420 points.
    EXPECT_EQ(win->m_statusBar.Part(2).width, unsigned(width - int(420 * s)));

    // Showing the info bar takes round(2.375 ch) off the client area; its button hides it again
    // and sends the button's command.
    win->ShowSampleInfo();
    // Adding 0.5 before the cut rounds to the nearest pixel: a character height of 15 gives
    // 35.625, so 36.
    int info = int(2.375 * win->m_charHeightPixels + 0.5);
    EXPECT_EQ(win->bodyRect.height, height - toolbar - int(30 * s) - info);
    LCocoaView* infoView = LFindControl(win->m_view, kLInfoBarId);
    ASSERT_NE(infoView, nullptr);
    EXPECT_FALSE(infoView->IsHidden());
    // The info bar sits directly on top of the status bar; its frame is in points and is
    // multiplied back to pixels.
    EXPECT_EQ(infoView->Frame().y * s, height - int(30 * s) - info);
    win->m_infoBar.Layout();
    const LInfoBar::Box& retry = win->m_infoBar.ButtonAt(0).box;
    // The button's box is in pixels relative to the info bar, while the click takes points in the
    // window. So both are divided by the scale and the bar's own y is added; the point lies 4
    // pixels inside the button's corner.
    LHeadlessDriver::Click(win->m_platformWindow, (retry.left + 4) / s,
                           infoView->Frame().y + (retry.top + 4) / s);
    LHeadlessDriver::Settle();
    EXPECT_FALSE(win->m_infoBar.IsShown());
    EXPECT_TRUE(infoView->IsHidden());
    EXPECT_EQ(win->bodyRect.height, height - toolbar - int(30 * s));
    EXPECT_EQ(win->Commands(), "1300");
    LHeadlessDriver::PressKey(win->m_platformWindow, kLKeysymEscape);
  });
  // Escape ends the run as a cancel, so DoModal gives false.
  EXPECT_FALSE(ended);
  EXPECT_EQ(w.m_view, nullptr);
}

TEST_F(ToolWindowTest, TheTitleBarHeightIsTheWindowManagersFrameInPixelsAndZeroUntilKnown) {
  EXPECT_EQ(LGetTitleBarHeight(nullptr), 0);
  struct Case {
    double scale, titleBar;
    // The height is points times scale, rounded: 22.3 * 2 = 44.6 gives 45, where cutting off would
    // give 44.
    int pixels;
  } cases[] = {{1, 0, 0}, {1, 22, 22}, {2, 22, 44}, {2, 22.3, 45}};
  for (const Case& c : cases) {
    // The screen is set before the window opens, so that the window starts out at the case's
    // scale.
    Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}, c.scale}});
    RecordingWindow w;
    w.Open();
    auto* peer = static_cast<LHeadlessWindowPeer*>(w.m_platformWindow->Peer());
    EXPECT_EQ(LGetTitleBarHeight(&w), 0) << "before the window manager said";
    peer->SetTitleBarHeight(c.titleBar);
    EXPECT_EQ(LGetTitleBarHeight(&w), c.pixels) << c.scale << " " << c.titleBar;
    w.Destroy();
  }
}

TEST_F(ToolWindowTest, TheToolBarCommandHidesAndShowsTheBarAndTheClientAreaFollows) {
  SampleToolWindow w;
  Run(w, [&](SampleToolWindow* win) {
    int width = 0, height = 0;
    win->GetClientSize(&width, &height);
    const int bottom = int(30 * win->GetBackingScaleFactor());
    struct Step {
      int toolbar;
    };
    // The bar starts out shown, so three toggles give heights of 0, 56 and 0. The body's top moves
    // by that height while its bottom edge stays put.
    for (Step step : {Step{0}, Step{56}, Step{0}}) {
      ASSERT_TRUE(LHeadlessDriver::ChooseCommand(win, kLCmdToggleToolBar));
      LHeadlessDriver::Settle();
      EXPECT_EQ(LGetToolbarHeight(win), step.toolbar);
      EXPECT_EQ(win->bodyRect.y, step.toolbar);
      EXPECT_EQ(win->bodyRect.height, height - step.toolbar - bottom);
    }
    LHeadlessDriver::PressKey(win->m_platformWindow, kLKeysymEscape);
  });
}

TEST_F(ToolWindowTest, TheToolBarCarriesTheWindowsItemsThenHelpWithShortcutTips) {
  SampleToolWindow w;
  Run(w, [&](SampleToolWindow* win) {
    // Select is hidden, the separator gives no item, a flexible space and Help come last.
    EXPECT_EQ(Labels(win), "New|Delete|Print|Save|~|Help");
    const auto& items = ToolbarPeer(win)->Items();
    // The tip ends with the shortcut in brackets where the command has one; Delete has none and
    // keeps the bare text.
    EXPECT_EQ(items[Index(win, "New")].toolTip, "Add a new credit note (Ctrl+N)");
    EXPECT_EQ(items[Index(win, "Delete")].toolTip, "Delete the credit note");
    EXPECT_EQ(items[Index(win, "Help")].toolTip, "Display the manual (Ctrl+?)");
    EXPECT_EQ(items[Index(win, "Print")].dropDown, 1);
    EXPECT_EQ(items[Index(win, "Save")].dropDown, 2);
    // Both parts of the split item, and the whole drop-down item anywhere.
    ToolbarPeer(win)->Click(Index(win, "Print"));
    // With true the click lands on the drop-down part of the split item, which sends 1111 where
    // the main part sends 1011.
    ToolbarPeer(win)->Click(Index(win, "Print"), true);
    ToolbarPeer(win)->Click(Index(win, "Save"));
    LHeadlessDriver::Settle();
    EXPECT_EQ(win->Commands(), "1011 1111 1114");
    // Hiding and showing New puts it back at its place.
    win->m_toolBar.HideItem(SampleToolWindow::kNew, true);
    EXPECT_EQ(Labels(win), "Delete|Print|Save|~|Help");
    win->m_toolBar.HideItem(SampleToolWindow::kNew, false);
    EXPECT_EQ(Labels(win), "New|Delete|Print|Save|~|Help");
    win->EndDialog(kLCmdOK);
  });
}

TEST_F(ToolWindowTest, EscapeCtrlWAnd801CloseWhileATableShortcutOnlyPostsItsCommand) {
  struct Case {
    const char* what;
    std::function<void(SampleToolWindow*)> act;
  };
  const Case cases[] = {
      {"Escape", [](SampleToolWindow* w) { LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape); }},
      {"Ctrl+W", [](SampleToolWindow* w) { LHeadlessDriver::PressKey(w->m_platformWindow, 'w', kKeyModCtrl); }},
      {"801", [](SampleToolWindow* w) { w->OnCommand(kLCmdCloseToolWindow, 0); }},
  };
  // Every case closes its window, so each gets a new one.
  for (const Case& c : cases) {
    SampleToolWindow w;
    bool stillOpen = true;
    Run(w, [&](SampleToolWindow* win) {
      LHeadlessDriver::PressKey(win->m_platformWindow, 'n', kKeyModCtrl);
      LHeadlessDriver::Settle();
      EXPECT_TRUE(win->IsOpen()) << c.what;
      c.act(win);
      LHeadlessDriver::Settle();
      // A window told to end can still be open while its modal loop unwinds, so m_closing counts
      // as closed too.
      stillOpen = win->IsOpen() && !win->m_closing;
      // Ends a window that the case failed to close, so that the run returns and the check below
      // reports it.
      if (stillOpen) win->EndDialog(kLCmdOK);
    });
    EXPECT_FALSE(stillOpen) << c.what;
    // The ready command may be recorded ahead of the shortcut's, which is then the second entry.
    EXPECT_EQ(w.commands.front() == kLCmdReady ? w.commands[1] : w.commands[0], SampleToolWindow::kNew) << c.what;
  }
}

TEST_F(ToolWindowTest, ThePlacementIsSavedUnderTheWindowNameAndComesBack) {
  {
    SampleToolWindow w;
    Run(w, [&](SampleToolWindow* win) {
      win->SetWindowRect(120, 90, 700, 500, false);
      // Ending with Cancel keeps the placement as well; it is not tied to OK.
      win->EndDialog(kLCmdCancel);
    });
  }
  LShortString saved;
  ASSERT_TRUE(LGetSetting("CreditNoteListWithoutSelect", "Width", "", &saved));
  EXPECT_STREQ(saved.c_str(), "700");
  SampleToolWindow again;
  // Run passes the same default sizes as before, so these values can only come from the saved
  // placement.
  Run(again, [&](SampleToolWindow* win) {
    int x = 0, y = 0, width = 0, height = 0;
    win->GetWindowPosition(&x, &y);
    win->GetWindowSize(&width, &height);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 90);
    EXPECT_EQ(width, 700);
    win->EndDialog(kLCmdCancel);
  });
}

TEST_F(ToolWindowTest, MakerPagesOpenOnlyTheConfiguredSiteWithEscapedValues) {
  // Stands in for the desktop's opener from here on. Its record holds the number of arguments,
  // then the address.
  LTestUrlOpener opener("maker-pages");
  SampleToolWindow w;
  Run(w, [&](SampleToolWindow* win) {
    // Without an address nothing opens.
    EXPECT_EQ(LMakeMakerPageAddress("SecondWebSite", "/suggestions/index.html", nullptr, 0), "");
    ASSERT_TRUE(LSetCurrentUserSetting(kLWebLinksSection, "SecondWebSite", "https://ideas.example.org/"));
    ASSERT_TRUE(LSetCurrentUserSetting(kLWebLinksSection, "MainWebSite", "https://www.example.org"));
    // Names and values alternate, and the count passed below is of pairs, so 1 covers both
    // strings.
    const char* query[] = {"q", "a b&c=d"};
    // Space, & and = inside the value become %20, %26 and %3D; left as they are, they would split
    // the query into further parameters.
    EXPECT_EQ(LMakeMakerPageAddress("MainWebSite", "/x.html", query, 1), "https://www.example.org/x.html?q=a%20b%26c%3Dd");
    win->OnCommand(kLCmdProblemReportPage, 0);
    win->EndDialog(kLCmdCancel);
  });
  // The problem report carries the version and nothing that identifies the installation.
  EXPECT_EQ(opener.Recorded(), "1\nhttps://www.example.org/software/bug.html?software=Quillmere&version=13.00\n");
}

TEST(ToolWindowIds, UniqueIdsAreRandomVersion4Uuids) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    char id[260];
    LNewUniqueId(id);
    std::string text = id;
    // Stops here on a wrong length, since the checks below subscript positions 14 and 19.
    ASSERT_EQ(text.size(), 36u);
    // Position 14 holds the version digit, 4 for random. Position 19 holds the variant, whose top
    // bits 10 leave only 8, 9, a or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos);
    seen.insert(text);
  }
  // The set drops duplicates, so it reaches 64 only if no identifier came twice.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
