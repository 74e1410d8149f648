/*
 * Fills and runs the home page: a command bar above, an explorer bar at the left and a diagram
 * panel beside it, with money figures and dimmed blocks taken from the books. Two free functions
 * work out the summary lines and the dimmed states from the profile alone, and the page copies
 * their answers into its controls. Create must succeed before the layout and refresh methods do
 * anything. The current tab, 0 to 5, decides which controls are placed and which figures are read,
 * and switching tabs lays out and refreshes the new one.
 */
#include "app/desktop/home_summary.h"

#include <algorithm>
#include <cstring>

#include "app/desktop/task_panels.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/period_bounds.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {

// Both tables empty; the second is read only when the first is.
bool BothEmpty(const LProfile& profile, const char* first, const char* second) {
  // A null second table means that the first alone decides.
  return LIsBusinessTableEmpty(profile, first) && (!second || LIsBusinessTableEmpty(profile, second));
}

// This and last month's income, expenses and profit and, when asked, net assets at now, from one
// pass over the account records; a figure the books cannot give reads 0.
struct BooksFigures {
  // Each figure keeps its default value unless its query succeeded.
  LBooksFigureQuery thisMonth, lastMonth, net;
};

// The queries are packed without gaps, so a figure's index depends on which ranges could be worked
// out. If this month's range fails, last month takes slot 0 and net assets slot 1, while this
// month's index is -1.
BooksFigures TakeBooksFigures(const LProfile& profile, LTime now, bool withNetAssets) {
  BooksFigures f;
  LPeriod range;
  LBooksFigureQuery queries[3];
  int count = 0;
  auto month = [&](bool ok) {
    if (!ok) return -1;
    // The bounds are copied at once because both months share the one range variable, which the
    // second call overwrites.
    queries[count].from = range.m_start;
    queries[count].to = range.m_end;
    return count++;
  };
  const int thisMonth = month(GetMonthRange(&range, now));
  const int lastMonth = month(GetPreviousMonthRange(&range, now));
  int net = -1;
  if (withNetAssets) {
    queries[count].netAssets = true;
    // Net assets are a balance up to a moment, so only the end is set and from keeps its default.
    queries[count].to = now;
    net = count++;
  }
  (void)CalculateBooksFigures(profile.DataFolder(), queries, count);
  auto result = [&](int index, LBooksFigureQuery& out) {
    // A skipped query (index -1) and one that did not succeed are both left out, so the caller
    // needs no error path.
    if (index >= 0 && queries[index].ok) out = queries[index];
  };
  result(thisMonth, f.thisMonth);
  result(lastMonth, f.lastMonth);
  result(net, f.net);
  return f;
}

}  // namespace

// False means that the user's options hide the block; lines is then empty. An unknown tab returns
// true with no lines, which looks the same on the page.
bool LComputeHomeSummary(const LProfile& profile, int tab, LTime now, std::vector<LHomeSummaryLine>& lines) {
  lines.clear();
  LDataRecord options;
  {
    // The inner block ends the store's life once the options are read, before the figures open the
    // same data folder.
    LFileStoreDataStore store(profile.DataFolder());
    (void)LReadMiscRecord(store, kMiscOptions, options);
  }
  if (options.GetInt("IsInfoBlockHidden", 0) != 0) return false;
  const bool parentheses = options.GetInt("UseParenthesesForNegative", 0) != 0;
  auto add = [&](const char* caption, int64_t amount) {
    // Lines beyond the block's limit are dropped silently, so the order of the add calls sets
    // which figures matter most.
    if (lines.size() >= LInfoBlock::kMaxLines) return;
    LHomeSummaryLine line;
    line.label = std::string(caption) + ":";
    LShortString money;
    profile.FormatMoney(amount, money, "", parentheses);
    line.value = money.c_str();
    lines.push_back(std::move(line));
  };
  auto cash = [&]() {
    // There are two cash accounts at most, and one without a description is left out. Tabs 0 and 5
    // therefore ask for four to six lines, and tab 3 for none to two.
    for (int i = 0; i < 2; ++i) {
      LShortString description;
      const int64_t balance = GetCashAccountBalance(profile.DataFolder(), i, description);
      if (!description.IsEmpty()) add(description.c_str(), balance);
    }
  };
  switch (tab) {
    case 0:
    case 5: {
      cash();
      add("Accounts Receivable", SumCustomerBalances(profile));
      add("Accounts Payable", SumSupplierBalances(profile));
      const BooksFigures books = TakeBooksFigures(profile, now, false);
      add("Income", books.thisMonth.income);
      add("Profit", books.thisMonth.profit);
      break;
    }
    case 1: {
      const BooksFigures books = TakeBooksFigures(profile, now, false);
      add("Income this month", books.thisMonth.income);
      add("Income last month", books.lastMonth.income);
      add("Accounts Receivable", SumCustomerBalances(profile));
      break;
    }
    case 2: {
      const BooksFigures books = TakeBooksFigures(profile, now, false);
      add("Expenses this month", books.thisMonth.expenses);
      add("Expenses last month", books.lastMonth.expenses);
      add("Accounts Payable", SumSupplierBalances(profile));
      break;
    }
    case 3: cash(); break;
    case 4: {
      // Only this tab asks for net assets; the others pass false and spare that query.
      const BooksFigures books = TakeBooksFigures(profile, now, true);
      add("Net Assets", books.net.netAssetsTotal);
      add("Profit this month", books.thisMonth.profit);
      add("Profit last month", books.lastMonth.profit);
      break;
    }
    default: break;
  }
  return true;
}

// A block is dimmed while the tables behind it hold nothing. The same command can be known on one
// tab and not on another: 3001 is answered on tabs 0, 1 and 5, but on tab 2 it leaves the switch
// and known becomes false.
bool LIsHomeBlockDimmed(const LProfile& profile, int tab, int command, bool* known) {
  *known = true;
  const bool accounts = tab == 0 || tab == 5;
  switch (command) {
    case 3001:
    case 1002:
      if (accounts || tab == 1) return BothEmpty(profile, "Invoices", "InvoicesDrafts");
      break;
    case 3002:
      if (accounts || tab == 1) return LIsBusinessTableEmpty(profile, "Customers");
      break;
    case 3007:
      if (accounts || tab == 2) return LIsBusinessTableEmpty(profile, "Suppliers");
      break;
    case 3009:
    case 1038:
      if (accounts || tab == 2) return BothEmpty(profile, "Bills", "BillsDrafts");
      break;
    case 3302:
    case 3301:
    case 3201:
      // One invoice or one bill is enough to light these blocks, as BothEmpty needs both tables
      // empty.
      if (accounts) return BothEmpty(profile, "Invoices", "Bills");
      break;
    case 3024:
      if (accounts) return LIsBusinessTableEmpty(profile, "Budgets");
      break;
    case 3033:
      if (tab == 1) return BothEmpty(profile, "Quotes", "QuotesDrafts");
      break;
    case 3035:
      if (tab == 2) return BothEmpty(profile, "POrders", "POrdersDrafts");
      break;
    default: break;
  }
  *known = false;
  return false;
}

// ---- The page ----

LHomePage::~LHomePage() = default;

// A clock value other than 0 replaces the current time, so the figures and the to-do list can be
// worked out for a fixed moment.
LTime LHomePage::Now() const { return m_clock ? m_clock : LCurrentTime(); }

bool LHomePage::Create(LWindow* window, LProfile* profile, bool greatBritain, const LShortcutRow* shortcuts,
                       int shortcutCount) {
  if (!window || !window->m_view || !profile) return false;
  // The page works through these two pointers in its later calls, so both objects must stay valid
  // while it is used. A repeated call replaces the pointers but builds no second set of controls.
  m_window = window;
  m_business = profile;
  if (m_created) return true;
  if (!m_bar.Create(window, LMainCommandBarTabs(greatBritain), shortcuts, shortcutCount, kCommandBarId)) return false;
  for (int command : {103, 3000, 5001, 5002}) m_bar.SetMenuCommand(command);
  LShortString taxLabel;
  {
    LDataRecord options;
    LFileStoreDataStore store(profile->DataFolder());
    (void)LReadMiscRecord(store, kMiscOptions, options);
    // The label is read before the loop because LBuildTaskPanel takes it for each panel.
    LReadSalesTaxLabel(options, taxLabel);
  }
  for (int i = 0; i < 6; ++i) {
    m_panels[i] = std::make_unique<LBlockDiagramPanel>();
    // Panels have the ids 400 to 405 and explorer bars 300 to 305, by tab. The one-pixel rectangle
    // is a placeholder until Layout gives the real place.
    if (!m_panels[i]->Create(window, 400 + i, {0, 0, 1, 1})) return false;
    m_info[i] = LBuildTaskPanel(*m_panels[i], i, *window, taxLabel.c_str());
    m_panels[i]->Relayout();
    LShowControl(window, 400 + i, i == 0);
  }
  for (int i = 0; i < 6; ++i) {
    const int bar = 300 + i;
    m_explorers[i] = std::make_unique<LExplorerBar>();
    if (!m_explorers[i]->Create(window, bar, LMainExplorerBarTopics(bar), LMainExplorerBarLinks(bar), {0, 0, 1, 1}))
      return false;
    LShowControl(window, bar, i == 0);
  }
  m_tab = 0;
  // The bar numbers its tabs one higher than the page does, so page tab 0 is bar tab 1.
  m_bar.SetCurrentTab(1);
  // Set last, so after a failure halfway the methods that test it still do nothing.
  m_created = true;
  return true;
}

void LHomePage::Layout(int x, int y, int width, int height) {
  if (!m_created) return;
  // The rectangle is remembered because ShowHomeTab lays out the new tab without being given one.
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  int top = y;
  m_bar.Relayout(&top, width);
  // Relayout has moved top below the command bar. With y = 0, height 600 and top now 100, 500
  // pixels are left; a window lower than the bar gives 0, which is raised to 1 below.
  const int rest = std::max(0, height - (top - y));
  // The explorer bar's width follows the text size: a character height of 16 gives 19.68, rounded
  // to 20, times 15, so 300 pixels. In a window 800 wide the panel then gets 500.
  const int e = static_cast<int>(1.23 * m_window->m_charHeightPixels + 0.5) * 15;
  m_explorers[m_tab]->Place({x, top, std::min(e, width), std::max(rest, 1)});
  int panelWidth = width - e;
  if (panelWidth < 1) panelWidth = -1;
  // A window narrower than the explorer bar still gives the panel a width of 1, never zero or
  // less.
  ShownPanel().Place({x + e, top, std::max(panelWidth, 1), std::max(rest, 1)});
}

void LHomePage::ShowHomeTab(int command) {
  if (!m_created || command < 1300 || command > 1305) return;
  const int old = m_tab, next = command - 1300;
  // Set before the bar is touched, so anything that reads the tab from here on sees the new one.
  m_tab = next;
  if (m_bar.CurrentTab() != next + 1) m_bar.SetCurrentTab(next + 1);
  // Tabs 0 and 5 share panel 400, so going between them changes only the explorer bar. Comparing
  // panel ids, not tabs, keeps that panel from being shown and then hidden.
  auto panelOf = [](int tab) { return tab == 5 ? 400 : 400 + tab; };
  if (panelOf(old) != panelOf(next)) {
    LShowControl(m_window, panelOf(next), true);
    LShowControl(m_window, panelOf(old), false);
  }
  if (old != next) {
    LShowControl(m_window, 300 + next, true);
    LShowControl(m_window, 300 + old, false);
  }
  // Layout places only the current tab's controls, so the new ones may still have their
  // placeholder or an older size. Choosing the current tab again also runs this and the refreshes.
  Layout(m_x, m_y, m_width, m_height);
  RefreshToDoList();
  RefreshHomeSummary();
  RefreshDiagramBlocks();
}

void LHomePage::RefreshHomeSummary() {
  if (!m_created) return;
  // Tab 5 uses tab 0's block because it shows tab 0's panel. A panel may have no info block, and
  // there is then nothing to fill.
  LInfoBlock* info = m_info[m_tab == 5 ? 0 : m_tab];
  if (!info) return;
  std::vector<LHomeSummaryLine> lines;
  (void)LComputeHomeSummary(*m_business, m_tab, Now(), lines);
  const size_t count = std::min<size_t>(lines.size(), LInfoBlock::kMaxLines);
  for (size_t i = 0; i < count; ++i) {
    info->labels[i] = lines[i].label;
    info->values[i] = lines[i].value;
  }
  // When the options hide the block, the count is 0 and earlier lines disappear. The new count
  // must be set before the panel is laid out again.
  info->lines = static_cast<int>(count);
  info->measured = true;
  ShownPanel().Relayout();
}

// The states go to the controls of every tab, not just the shown ones, so a tab switch needs no
// new call. Only the explorer bars take the reason.
void LHomePage::SetCommandStates(bool (*enabled)(int command), const char* (*offReason)(int command)) {
  if (!m_created) return;
  m_bar.SetCommandStates(enabled);
  for (auto& explorer : m_explorers)
    if (explorer) explorer->SetCommandStates(enabled, offReason);
  for (auto& panel : m_panels)
    if (panel) panel->SetCommandStates(enabled);
}

void LHomePage::RefreshDiagramBlocks() {
  if (!m_created) return;
  bool changed = false;
  for (const auto& block : ShownPanel().Blocks()) {
    bool known = false;
    const bool dimmed = LIsHomeBlockDimmed(*m_business, m_tab, block->command, &known);
    // An unknown command keeps the block's present state. The panel is laid out once after the
    // loop, and only if some block changed.
    if (known && dimmed != block->dimmed) {
      block->dimmed = dimmed;
      changed = true;
    }
  }
  if (changed) ShownPanel().Relayout();
}

void LHomePage::UpdateTaskVisibility() {
  if (!m_created) return;
  const LTaskVisibilityFacts facts = LReadTaskVisibilityFacts(*m_business);
  // The facts are read once and applied to these four tabs, hidden ones included; tabs 3 and 4 are
  // left as they are.
  for (int tab : {0, 1, 2, 5}) (void)LApplyTaskVisibility(*m_explorers[tab], tab, facts);
  RefreshHomeSummary();
  RefreshDiagramBlocks();
}

// Only the current tab's list is brought up to date; ShowHomeTab does the same for another tab
// when it is chosen.
void LHomePage::RefreshToDoList() {
  if (!m_created) return;
  const LToDoFacts facts = LReadToDoFacts(*m_business, m_tab, Now());
  (void)LApplyToDoList(*m_explorers[m_tab], m_tab, facts);
}

// Needs no finished Create: explorer bars that were not made are skipped.
void LHomePage::SaveState() {
  for (auto& bar : m_explorers)
    if (bar) bar->SaveState();
}
