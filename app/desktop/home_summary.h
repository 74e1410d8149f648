#pragma once
// The home page of the main window: the command bar (control 1108) across the top, and under it,
// for the current of the six tabs (0 Accounts, 1 Sales, 2 Purchases, 3 Banking, 4 Reports,
// 5 Suite), its explorer bar (300 + tab) on the left and its task panel on the right (400 + tab;
// the Suite tab shows the Accounts panel 400). The live parts are kept up to date here: the
// summary block of each panel (cash accounts, receivables, payables, this and last month's
// income, expenses and profit, net assets), the dimming of blocks whose tables hold nothing yet,
// the explorer-bar visibility rules and the To-Do list, and the switch between tabs.
//
// The figures are kept for the process by the functions that take them (the balance sums, the
// cash accounts, the income, expenses and net assets): each is taken again only once a change of
// the tables it reads is counted, in any process, so a refresh without such a change reads no
// table through. The To-Do list keeps what it read of the ledger (app/desktop/task_panels.h).
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/command_bar.h"
#include "app/desktop/explorer_bar.h"
#include "foundation/formats/date_time.h"
#include "ui/controls/block_diagram.h"

class LProfile;
class LWindow;

// ---- The figures ----

struct LHomeSummaryLine {
  std::string label;  // "Caption:"
  std::string value;  // money text
};

// The summary lines of a tab at now; false (no lines) when the business hides the summaries
// (Options IsInfoBlockHidden). Negative amounts come in parentheses when the business's Options
// UseParenthesesForNegative is set.
bool LComputeHomeSummary(const LProfile& profile, int tab, LTime now, std::vector<LHomeSummaryLine>& lines);

// Whether the block of the command on the tab's panel is dimmed (its tables are empty); false in
// *known when the tab has no dimming rule for the command.
bool LIsHomeBlockDimmed(const LProfile& profile, int tab, int command, bool* known);

// ---- The page ----

class LHomePage {
 public:
  static constexpr int kCommandBarId = 1108;

  LHomePage() = default;
  ~LHomePage();

  // Builds the command bar, the six task panels and the six explorer bars in the window for the
  // business, then shows tab 0; the caller then lays the page out in its client area (Layout).
  // False when the window has no content view.
  bool Create(LWindow* window, LProfile* profile, bool greatBritain, const LShortcutRow* shortcuts,
              int shortcutCount);
  bool IsCreated() const { return m_created; }
  // Lays the page out in the content rectangle (pixels): the bar's height off the top, the
  // explorer bar int(1.23 ch + 0.5) x 15 pixels wide on the left, the task panel on the right.
  void Layout(int x, int y, int width, int height);

  // A tab command (1300 to 1305).
  void ShowHomeTab(int command);
  void RefreshHomeSummary();
  void RefreshDiagramBlocks();
  void UpdateTaskVisibility();
  void RefreshToDoList();
  // The bar's buttons and share icons, the explorer bars' links and the panels' blocks take the
  // enabled state of their commands from the test.
  // offReason: why a disabled link of an explorer bar is off (its tool tip); may be null.
  void SetCommandStates(bool (*enabled)(int command), const char* (*offReason)(int command) = nullptr);
  // The explorer bars save their open topics.
  void SaveState();

  int Tab() const { return m_tab; }
  LTabbedToolBarPrivate& Bar() { return m_bar; }
  LExplorerBar& Explorer(int tab) { return *m_explorers[tab]; }
  LBlockDiagramPanel& Panel(int index) { return *m_panels[index]; }
  LBlockDiagramPanel& ShownPanel() { return *m_panels[m_tab == 5 ? 0 : m_tab]; }
  LInfoBlock* InfoBlock(int index) { return m_info[index]; }
  // The clock the refreshes read (tests set a fixed time); 0: the current time.
  void SetClock(LTime now) { m_clock = now; }

 private:
  LTime Now() const;

  LWindow* m_window = nullptr;
  LProfile* m_business = nullptr;
  bool m_created = false;
  int m_tab = 0;
  LTabbedToolBarPrivate m_bar;
  std::array<std::unique_ptr<LExplorerBar>, 6> m_explorers;
  std::array<std::unique_ptr<LBlockDiagramPanel>, 6> m_panels;
  std::array<LInfoBlock*, 6> m_info{};
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  LTime m_clock = 0;
};
