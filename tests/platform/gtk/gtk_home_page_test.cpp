// The home page on the real display: each tab drawn (screenshots kept), and xdotool clicks on the
// tabs, a button, a drop-down arrow, a task-panel block and an explorer link reaching the window
// as their commands; a topic closed by a click stays closed when the bar is made again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/desktop/home_summary.h"
#include "business/context/profile.h"
#include "business/ledger/account_balances.h"
#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class GtkHomePageTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string multiBus = std::string(LGetSharedFolderCached()) + "/MultiBus";
    mkdir(multiBus.c_str(), 0700);
    m_folder = multiBus + "/GtkHomePage";
    LTestRemoveTree(m_folder);
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    ASSERT_TRUE(m_profile.Open(m_folder.c_str()));
    // Two cash accounts: the tallest summary (Accounts tab) has six lines.
    ASSERT_TRUE(CreateOrRestoreAccount(m_profile.DataFolder(), "1110", "Business Cheque", 1, true, 0, 0));
    ASSERT_TRUE(CreateOrRestoreAccount(m_profile.DataFolder(), "1120", "Savings", 1, true, 0, 0));
    (void)LDeleteSettingsTree(LSettingsUser::kCurrent, "ExplorerBar300");
    OpenAndWaitForFocus();
    // No taller than the main window's default on the 1280 x 800 test screen (800 less its frame).
    window.m_platformWindow->SetFrame({40, 0, 1100, 760});
    ASSERT_TRUE(page.Create(&window, &m_profile, false, nullptr, 0));
    int width = 0, height = 0;
    window.GetClientSize(&width, &height);
    page.Layout(0, 0, width, height);
    page.UpdateTaskVisibility();
    page.RefreshToDoList();
    Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    GtkTest::TearDown();
    if (!m_folder.empty()) LTestRemoveTree(m_folder);
  }
  // Clicks at a pixel of the window's content and waits for the command.
  bool ClickFor(int x, int y, const std::string& command) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(x), std::to_string(y), "click", "1"}), 0);
    std::string seen;
    const bool ok = WaitFor([&] {
      seen += window.TakeCommands();
      return seen.find(command) != std::string::npos;
    });
    EXPECT_TRUE(ok) << "wanted " << command << ", saw " << seen;
    return ok;
  }
  void Rect(int id, int* x, int* y) {
    int w = 0, h = 0;
    ASSERT_TRUE(window.GetControlRect(id, x, y, &w, &h));
  }

  std::string m_folder;
  LProfile m_profile;
  LHomePage page;
};

TEST_F(GtkHomePageTest, EveryTabDrawsAndClicksPostTheirCommands) {
  LTabbedToolBarPrivate& bar = page.Bar();
  int bx = 0, by = 0;
  Rect(LHomePage::kCommandBarId, &bx, &by);
  const int band = bar.StripHeight() - bar.StripHeight() / 3;
  for (int tab = 0; tab < 6; ++tab) {
    if (tab > 0) {
      const LTabbedToolBarTab& record = bar.Tabs()[tab + 1];
      ASSERT_TRUE(ClickFor(bx + record.x + record.width / 2, by + band, "cmd:" + std::to_string(1300 + tab)));
      page.ShowHomeTab(1300 + tab);
    }
    Settle();
    ASSERT_TRUE(WaitFor([&] { return bar.CurrentTab() == tab + 1; }));
    // The summary block shows below the diagram in a window of the default size on this screen.
    const LInfoBlock* info = page.InfoBlock(tab == 5 ? 0 : tab);
    ASSERT_NE(info, nullptr);
    EXPECT_GE(info->lines, tab == 3 ? 2 : 3) << "tab " << tab;
    EXPECT_GE(page.ShownPanel().InfoTop(*info), 0) << "tab " << tab;
    Run({"sleep", "0.3"});
    Screenshot("home-tab-" + std::to_string(tab));
  }
  // Back on the Accounts tab: the Invoice button, the Reports drop-down and a block.
  const LTabbedToolBarTab& accounts = bar.Tabs()[1];
  ASSERT_TRUE(ClickFor(bx + accounts.x + accounts.width / 2, by + band, "cmd:1300"));
  page.ShowHomeTab(1300);
  Settle();
  LTabbedToolBarButton* invoice = nullptr;
  LTabbedToolBarButton* reports = nullptr;
  for (auto& b : bar.Current().buttons) {
    if (b->command == 1001) invoice = b.get();
    if (b->command == 103) reports = b.get();
  }
  ASSERT_TRUE(invoice && reports);
  ASSERT_TRUE(ClickFor(bx + invoice->x + invoice->width / 2, by + invoice->top + invoice->height / 2, "cmd:1001"));
  ASSERT_TRUE(ClickFor(bx + reports->x + reports->width / 2 + static_cast<int>(19 * window.GetBackingScaleFactor()),
                       by + reports->top + reports->height / 3, "cmd:103"));
  int px = 0, py = 0;
  Rect(400, &px, &py);
  const LBlockDiagramBlock* create = nullptr;
  for (const auto& b : page.Panel(0).Blocks())
    if (b->command == 1001) create = b.get();
  ASSERT_NE(create, nullptr);
  const LBlockDiagramPanel::Geometry g = page.Panel(0).BlockGeometry(*create);
  ASSERT_TRUE(ClickFor(px + static_cast<int>(g.x + g.width / 2), py + static_cast<int>(g.y + g.height / 2), "cmd:1001"));
  // An explorer link, then a topic closed by a click on its title.
  int ex = 0, ey = 0;
  Rect(300, &ex, &ey);
  LExplorerBar& explorer = page.Explorer(0);
  const LExplorerBarLink* journal = explorer.FindLink(3201);
  ASSERT_NE(journal, nullptr);
  ASSERT_TRUE(ClickFor(ex + journal->x + 3, ey + journal->y + journal->height / 2, "cmd:3201"));
  const LExplorerBarTopic& transactions = explorer.Topics()[1];
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(ex + transactions.titleX + 4),
                 std::to_string(ey + transactions.titleY + transactions.titleHeight / 2), "click", "1"}),
            0);
  ASSERT_TRUE(WaitFor([&] { return !explorer.Topics()[1].open; }));
  Run({"sleep", "0.2"});
  Screenshot("home-topic-closed");
  LExplorerBar again;
  ASSERT_TRUE(again.Create(&window, 300, LMainExplorerBarTopics(300), LMainExplorerBarLinks(300), {0, 0, 10, 10}));
  EXPECT_FALSE(again.Topics()[1].open);
  EXPECT_TRUE(again.Topics()[2].open);
}

TEST_F(GtkHomePageTest, AnExplorerBarTallerThanItsPlaceScrollsToItsLastLink) {
  // Small enough for the test screen at both scales.
  window.m_platformWindow->SetFrame({20, 0, 620, 340});
  // The window manager's answer to the fixture's earlier frame may still come first.
  ASSERT_TRUE(WaitFor([&] {
    Settle();
    const LPointRect shown = window.m_platformWindow->Peer()->ShownFrame();
    return shown.width == 620 && shown.height == 340;
  }));
  int width = 0, height = 0;
  window.GetClientSize(&width, &height);
  page.Layout(0, 0, width, height);
  Settle();
  LExplorerBar& explorer = page.Explorer(0);
  int ex = 0, ey = 0, ew = 0, eh = 0;
  ASSERT_TRUE(window.GetControlRect(300, &ex, &ey, &ew, &eh));
  ASSERT_GT(explorer.LaidOutHeight(), eh);
  ASSERT_TRUE(explorer.IsBound());
  EXPECT_TRUE(explorer.m_scrollView->VerticalScrollerShown());
  // The last link shown with a numbered command, below the bar's lower edge until the wheel
  // scrolls down to it.
  const LExplorerBarLink* last = nullptr;
  for (const LExplorerBarTopic& topic : explorer.Topics())
    if (topic.shown && topic.open)
      for (const LExplorerBarLink& link : topic.links)
        if (link.shown && link.command > 0 && link.command < 10000) last = &link;
  ASSERT_NE(last, nullptr);
  ASSERT_GT(last->y + last->height, eh);
  for (int i = 0; i < 40 && explorer.m_y + eh < last->y + last->height; ++i) {
    Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(ex + ew / 2), std::to_string(ey + eh / 2), "click",
         "--repeat", "5", "5"});
    Settle();
  }
  ASSERT_GE(explorer.m_y + eh, last->y + last->height)
      << "scrolled " << explorer.m_y << " of " << explorer.LaidOutHeight() << ", showing " << eh << " (" << explorer.GetContentHeight() << ")";
  Run({"sleep", "0.2"});
  Screenshot("home-explorer-scrolled");
  ASSERT_TRUE(ClickFor(ex + last->x + 3, ey + last->y - explorer.m_y + last->height / 2,
                       "cmd:" + std::to_string(last->command)));
}

TEST_F(GtkHomePageTest, AtTheSmallestScreenTheSummaryShowsWholeWithoutScrollingSideways) {
  window.m_platformWindow->SetFrame({0, 0, 1024, 700});
  int width = 0, height = 0;
  const double s = window.GetBackingScaleFactor();
  ASSERT_TRUE(WaitFor([&] {
    window.GetClientSize(&width, &height);
    return width <= 1024 * s && height <= 700 * s;
  })) << width << "x" << height;
  page.Layout(0, 0, width, height);
  for (int tab = 0; tab < 6; ++tab) {
    page.ShowHomeTab(1300 + tab);
    Settle();
    // The diagram is drawn smaller rather than cut at the right, and the summary shows under it.
    const LBlockDiagramPanel& panel = page.ShownPanel();
    EXPECT_LE(panel.m_scrollWidth, panel.GetContentWidth()) << "tab " << tab;
    const LInfoBlock* info = page.InfoBlock(tab == 5 ? 0 : tab);
    ASSERT_NE(info, nullptr);
    EXPECT_GE(panel.InfoTop(*info), 0) << "tab " << tab;
    Run({"sleep", "0.3"});
    Screenshot("home-1024x700-tab-" + std::to_string(tab));
  }
}

}  // namespace
