// The home page in the headless backend: the summary figures against the independent journal
// tool, the dimming, visibility and To-Do rules over a real business folder, the payment check
// reading only new or changed day files, the tab switch, the explorer bar's topics and links with
// their saved state, and the command bar's layout, clicks, drop-downs, tooltips, share icons and
// overflow.
#include "app/desktop/home_summary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/help_links.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/main_window.h"
#include "app/desktop/task_panels.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/period_bounds.h"
#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "net/web_links.h"
#include "platform/views/key_values.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

// 15 March 2024, noon: this month is March, last month February.
LTime March15() {
  LTime t = 0;
  LMakeTime(&t, 2024, 3, 15, 12, 0, 0);
  return t;
}

void AddParty(const std::string& business, const char* table, const char* name, const char* balance) {
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, business.c_str(), table, "Name"));
  LDataRecord record;
  record.Bind(folder, name);
  record.SetString("Name", name);
  if (balance) record.SetString("Balance", balance);
  ASSERT_TRUE(record.Commit());
}

void AddRecord(const std::string& business, const char* table, const char* key) {
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, business.c_str(), table, "ID"));
  LDataRecord record;
  record.Bind(folder, key);
  record.SetString("ID", key);
  ASSERT_TRUE(record.Commit());
}

std::string Money(const LProfile& profile, int64_t amount) {
  LShortString out;
  profile.FormatMoney(amount, out);
  return out.c_str();
}

std::string Lines(const std::vector<LHomeSummaryLine>& lines) {
  std::string all;
  for (const LHomeSummaryLine& l : lines) all += l.label + " " + l.value + "\n";
  return all;
}

}  // namespace

class HomeFiguresTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1100", "Petty cash drawer of the front office", 1, 0, true);  // cut to 19
    AddAccount("1111", "Savings", 1, 0, true);
    AddAccount("1112", "Third cash", 1, 0, true);  // only the first two show
    AddAccount("6120", "Wages", 5);
    // February and March, income, expenses, a liability and a transfer between cash accounts.
    Post("2024-02-03", "GJ1", "1110", "4110", 50000);
    Post("2024-02-20", "GJ2", "6110", "1110", 12000);
    Post("2024-02-29", "GJ3", "1200", "4910", 700);
    Post("2024-03-01", "GJ4", "1100", "4110", 31000);
    Post("2024-03-14", "GJ5", "6120", "2100", 45000);
    Post("2024-03-15", "GJ6", "1111", "1100", 1000);
    Post("2024-03-31", "GJ7", "1110", "4110", 99);  // after now, still this month
    Post("2024-04-01", "GJ8", "1110", "4110", 5);   // next month: in no figure
    AddParty(m_business, "Customers", "Ann", "12345");
    AddParty(m_business, "Customers", "Bob", "-45");
    AddParty(m_business, "Customers", "Cyd", "rubbish");  // a damaged balance counts 0
    AddParty(m_business, "Suppliers", "Dee", "777");
    ASSERT_TRUE(m_profile.Open(Data()));
  }
  LProfile m_profile;
};

TEST_F(HomeFiguresTest, EveryTabsFiguresEqualTheJournalTools) {
  if (access("/usr/bin/hledger", X_OK) != 0) GTEST_SKIP() << "hledger is not installed";
  std::map<std::string, int64_t> march, february, toNow;
  ASSERT_TRUE(OracleBalances(march, "2024-03-01", "2024-04-01"));
  ASSERT_TRUE(OracleBalances(february, "2024-02-01", "2024-03-01"));
  ASSERT_TRUE(OracleBalances(toNow, nullptr, "2024-03-16"));
  std::map<std::string, int64_t> all;
  ASSERT_TRUE(OracleBalances(all));
  auto income = [](std::map<std::string, int64_t>& m) { return -(m["4110"] + m["4910"]); };
  auto expenses = [](std::map<std::string, int64_t>& m) { return m["6110"] + m["6120"]; };
  const int64_t net = toNow["1100"] + toNow["1110"] + toNow["1111"] + toNow["1112"] + toNow["1200"] + toNow["2100"];
  const std::string cash = "Petty cash drawer o: " + Money(m_profile, all["1100"]) + "\nSavings: " +
                           Money(m_profile, all["1111"]) + "\n";
  const std::string receivable = "Accounts Receivable: " + Money(m_profile, 12300) + "\n";
  const std::string payable = "Accounts Payable: " + Money(m_profile, 777) + "\n";
  struct Case {
    int tab;
    std::string lines;
  };
  const Case cases[] = {
      {0, cash + receivable + payable + "Income: " + Money(m_profile, income(march)) + "\nProfit: " +
              Money(m_profile, income(march) - expenses(march)) + "\n"},
      {1, "Income this month: " + Money(m_profile, income(march)) + "\nIncome last month: " +
              Money(m_profile, income(february)) + "\n" + receivable},
      {2, "Expenses this month: " + Money(m_profile, expenses(march)) + "\nExpenses last month: " +
              Money(m_profile, expenses(february)) + "\n" + payable},
      {3, cash},
      {4, "Net Assets: " + Money(m_profile, net) + "\nProfit this month: " +
              Money(m_profile, income(march) - expenses(march)) + "\nProfit last month: " +
              Money(m_profile, income(february) - expenses(february)) + "\n"},
  };
  for (const Case& c : cases) {
    std::vector<LHomeSummaryLine> lines;
    EXPECT_TRUE(LComputeHomeSummary(m_profile, c.tab, March15(), lines));
    EXPECT_EQ(Lines(lines), c.lines) << "tab " << c.tab;
  }
  // The Suite tab shows the Accounts figures; the oracle saw real money in every figure.
  std::vector<LHomeSummaryLine> suite, accounts;
  ASSERT_TRUE(LComputeHomeSummary(m_profile, 5, March15(), suite));
  ASSERT_TRUE(LComputeHomeSummary(m_profile, 0, March15(), accounts));
  EXPECT_EQ(Lines(suite), Lines(accounts));
  EXPECT_NE(income(march), 0);
  EXPECT_NE(expenses(february), 0);
}

TEST_F(HomeFiguresTest, HiddenSummariesParenthesesAndNoCashAccounts) {
  std::vector<LHomeSummaryLine> lines;
  WriteMisc(m_business, "Options", "IsInfoBlockHidden=1");
  EXPECT_FALSE(LComputeHomeSummary(m_profile, 0, March15(), lines));
  EXPECT_TRUE(lines.empty());
  WriteMisc(m_business, "Options", "UseParenthesesForNegative=1");
  ASSERT_TRUE(LComputeHomeSummary(m_profile, 2, March15(), lines));
  // February's expenses exceed nothing; the profit of a month with only expenses is negative.
  ASSERT_TRUE(LComputeHomeSummary(m_profile, 4, March15(), lines));
  ASSERT_EQ(lines.size(), 3u);
  LShortString negative;
  m_profile.FormatMoney(-1, negative, "", true);
  EXPECT_EQ(negative.c_str()[0], '(');
  // Without cash accounts: four lines on the Accounts tab, none on the Banking tab.
  for (const char* number : {"1100", "1111", "1112"}) {
    LShortString table;
    ASSERT_TRUE(LOpenTable(table, Data(), "Accounts", "ID"));
    LDataRecord record;
    ASSERT_TRUE(record.Load(table, number));
    record.SetString("Cash", "0");
    ASSERT_TRUE(record.Commit());
  }
  ASSERT_TRUE(LComputeHomeSummary(m_profile, 0, March15(), lines));
  EXPECT_EQ(lines.size(), 4u);
  ASSERT_TRUE(LComputeHomeSummary(m_profile, 3, March15(), lines));
  EXPECT_TRUE(lines.empty());
}

TEST_F(HomeFiguresTest, APostingOfAnotherProcessOrOfThisOneChangesTheNextRefresh) {
  int64_t net = 0, income = 0, expenses = 0, profit = 0;
  ASSERT_TRUE(CalculateNetAssets(Data(), March15(), &net));
  LPeriod march;
  ASSERT_TRUE(GetMonthRange(&march, March15()));
  ASSERT_TRUE(CalculateIncomeExpensesAndProfit(Data(), march.m_start, march.m_end, &income, &expenses, &profit));
  auto summary = [&](int tab) {
    std::vector<LHomeSummaryLine> lines;
    EXPECT_TRUE(LComputeHomeSummary(m_profile, tab, March15(), lines));
    return lines;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    int64_t net, income, expenses;  // what the change adds
  };
  const Case cases[] = {
      // Two postings of 7 and 14 cents of income and 7 cents of rent each, on 7 March.
      {"postings of another process",
       [&] { ASSERT_EQ(LTestRun({LTestHelperPath("ledger_poster"), m_business, "2", "7"}), 0); }, 7, 21, 14},
      {"a posting of this process", [&] { Post("2024-03-10", "GJ20", "1110", "4110", 500); }, 500, 500, 0},
      {"a removal", [&] { ASSERT_TRUE(UnpostLedgerTransaction(Data(), "2024-03-14", "GJ5")); }, 45000, 0, -45000},
      // Lines whose balance moves never happened: the part of the month up to now is read from
      // the day files, the whole month from the account records.
      {"lines in a day file alone",
       [&] {
         LLedgerTransaction txn("2024-03-12", "GJ21", "General");
         txn.AddLine("1110", "debit", 300, "clerk", "", "");
         txn.AddLine("4110", "credit", -300, "clerk", "", "");
         ASSERT_TRUE(AppendLedgerTransactionLines(Data(), txn));
         txn.FreeLines();
       },
       300, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<LHomeSummaryLine> before = summary(4);
    EXPECT_EQ(Lines(summary(4)), Lines(before)) << c.name;
    c.change();
    net += c.net;
    income += c.income;
    expenses += c.expenses;
    const std::vector<LHomeSummaryLine> reports = summary(4), sales = summary(1), purchases = summary(2);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].value, Money(m_profile, net)) << c.name;
    EXPECT_EQ(reports[1].value, Money(m_profile, income - expenses)) << c.name;
    EXPECT_EQ(sales[0].value, Money(m_profile, income)) << c.name;
    EXPECT_EQ(purchases[0].value, Money(m_profile, expenses)) << c.name;
    // Exactly what the books give when nothing is kept (a store step takes every figure afresh).
    for (int tab = 0; tab <= 4; ++tab) {
      const std::string kept = Lines(summary(tab));
      LRecordStoreStep step;
      EXPECT_EQ(kept, Lines(summary(tab))) << c.name << ", tab " << tab;
    }
  }
}

TEST_F(HomeFiguresTest, FiguresTakenTogetherEqualThoseTakenOneByOne) {
  auto at = [](int month, int day, int hour) {
    LTime t = 0;
    LMakeTime(&t, 2024, month, day, hour, 0, 0);
    return t;
  };
  // Whole months, part months read from the day files, from the beginning, net assets on
  // several days, and a period without a valid end among them.
  struct Query {
    bool net;
    LTime from, to;
  };
  const Query queries[] = {
      {true, 0, March15()},          {false, at(3, 1, 0), at(3, 31, 23)}, {false, at(2, 1, 0), at(2, 29, 23)},
      {false, at(3, 1, 0), March15()}, {true, 0, at(2, 20, 9)},            {false, at(2, 4, 0), at(3, 14, 23)},
      {false, at(2, 1, 0), 0},       {false, 0, at(3, 15, 0)},            {true, 0, 0},
  };
  std::vector<LBooksFigureQuery> together;
  for (const Query& q : queries) {
    LBooksFigureQuery query;
    query.netAssets = q.net;
    query.from = q.from;
    query.to = q.to;
    together.push_back(query);
  }
  EXPECT_FALSE(CalculateBooksFigures(Data(), together.data(), static_cast<int>(together.size())));
  for (size_t i = 0; i < together.size(); ++i) {
    const Query& q = queries[i];
    int64_t net = 0, income = 0, expenses = 0, profit = 0;
    const bool ok = q.net ? CalculateNetAssets(Data(), q.to, &net)
                          : CalculateIncomeExpensesAndProfit(Data(), q.from, q.to, &income, &expenses, &profit);
    EXPECT_EQ(together[i].ok, ok) << "query " << i;
    EXPECT_EQ(together[i].ok, q.to != 0) << "query " << i;
    EXPECT_EQ(together[i].netAssetsTotal, net) << "query " << i;
    EXPECT_EQ(together[i].income, income) << "query " << i;
    EXPECT_EQ(together[i].expenses, expenses) << "query " << i;
    EXPECT_EQ(together[i].profit, profit) << "query " << i;
  }
  // The figures differ from query to query, so no query took another's.
  EXPECT_NE(together[0].netAssetsTotal, together[4].netAssetsTotal);
  EXPECT_NE(together[1].income, together[2].income);
  EXPECT_NE(together[1].income, together[3].income);
  EXPECT_NE(together[1].expenses, together[5].expenses);
}

TEST_F(HomeFiguresTest, APaymentIsFoundOnceAndOnlyNewDaysAreReadAfter) {
  LForgetPaymentScans();
  EXPECT_FALSE(LHasPaymentBeenEntered(m_profile));
  // A later day without a payment, then a payment appended to a day already read.
  Post("2024-03-20", "GJ9", "1110", "4110", 1);
  EXPECT_FALSE(LHasPaymentBeenEntered(m_profile));
  // "Payments" in a line's other fields, or a journal that only begins with it, is no payment.
  Post("2024-02-04", "Payments", "6110", "1110", 300, "PaymentsDue");
  EXPECT_FALSE(LHasPaymentBeenEntered(m_profile));
  Post("2024-02-03", "PMT1", "6110", "1110", 300, "Payments");
  EXPECT_TRUE(LHasPaymentBeenEntered(m_profile));
  LDataRecord options;
  LFileStoreDataStore store(Data());
  ASSERT_TRUE(LReadMiscRecord(store, "Options", options));
  LShortString entered;
  options.GetString("PaymentEntered", "", entered);
  EXPECT_STREQ(entered.c_str(), "1");
  // Once noted, the ledger is not needed any more.
  LForgetPaymentScans();
  LTestRemoveTree(m_business + "/Ledger");
  EXPECT_TRUE(LHasPaymentBeenEntered(m_profile));
}

// ---- The page in a window ----

class HomePageTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    UseOneScreen(Scale());
    // A business of the shared data folder, named by the test.
    const std::string multiBus = std::string(LGetSharedFolderCached()) + "/MultiBus";
    mkdir(multiBus.c_str(), 0700);
    m_folder = multiBus + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    LTestRemoveTree(m_folder);
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    ASSERT_TRUE(m_profile.Open(m_folder.c_str()));
    for (int bar = 300; bar <= 305; ++bar) {
      LShortString section;
      LFormatShortText(section, "ExplorerBar%d", bar);
      (void)LDeleteSettingsTree(LSettingsUser::kCurrent, section.c_str());
    }
    window.Open();
    window.m_platformWindow->SetFrame({0, 0, 1200, 800});
    LForgetPaymentScans();
    page.SetClock(March15());
    ASSERT_TRUE(page.Create(&window, &m_profile, false, kShortcuts, 2));
    page.Layout(0, 0, 1200 * Scale(), 800 * Scale());
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    LTestRemoveTree(m_folder);
    HeadlessTest::TearDown();
  }
  virtual double Scale() const { return 1.0; }
  bool Visible(int tab, int command) { return page.Explorer(tab).IsLinkVisible(command); }
  bool TopicShown(int tab, int topic) { return page.Explorer(tab).Topics()[topic].shown; }
  const LBlockDiagramBlock* Block(int command) {
    for (const auto& b : page.ShownPanel().Blocks())
      if (b->command == command) return b.get();
    return nullptr;
  }
  bool ControlShown(int id) {
    LCocoaView* view = LFindControl(window.m_view, id);
    return view && !view->IsHidden();
  }

  static constexpr LShortcutRow kShortcuts[2] = {{kLKeyCommand | 'N', 0, 0, 1001}, {kLKeyCommand | 'J', 0, 0, 3201}};
  std::string m_folder;
  LProfile m_profile;
  RecordingWindow window;
  LHomePage page;
};

TEST_F(HomePageTest, AnEmptyBusinessHidesItsItemsAndShowsTheWholeToDoList) {
  (void)LSetCurrentUserSetting("Setting", "LastBackup", "");
  (void)LSetCurrentUserSetting("Settings", "Viewed", "");
  page.UpdateTaskVisibility();
  page.RefreshToDoList();
  for (int command : {1002, 1038}) EXPECT_FALSE(Visible(0, command)) << command;
  EXPECT_FALSE(TopicShown(0, 7));  // mileage
  for (int command : {3033, 3001, 1002, 3002}) EXPECT_FALSE(Visible(1, command)) << command;
  for (int command : {1038, 3009, 3007}) EXPECT_FALSE(Visible(2, command)) << command;
  EXPECT_TRUE(Visible(0, 1041));
  EXPECT_TRUE(Visible(0, 3215));
  EXPECT_TRUE(Visible(0, 1042));
  EXPECT_TRUE(TopicShown(0, 0));
  // The first refresh noted the backup time, so the backup item stays hidden.
  EXPECT_FALSE(Visible(0, 4031));
  EXPECT_EQ(LGetSettingInt64("Setting", "LastBackup", 0), March15());
  // Blocks of empty tables are dimmed.
  page.RefreshDiagramBlocks();
  ASSERT_NE(Block(3001), nullptr);
  EXPECT_TRUE(Block(3001)->dimmed);
  EXPECT_TRUE(Block(3201)->dimmed);
  EXPECT_FALSE(Block(1001)->dimmed);
  // A draft invoice alone shows "Apply Customer's Payment" and undims its blocks.
  AddRecord(m_folder, "InvoicesDrafts", "1");
  page.UpdateTaskVisibility();
  EXPECT_TRUE(Visible(0, 1002));
  EXPECT_FALSE(Block(1002)->dimmed);
  EXPECT_FALSE(Block(3001)->dimmed);
  EXPECT_TRUE(Block(3201)->dimmed);  // Invoices and Bills both empty still
  // An unchanged refresh redraws no bar.
  const int before = page.Explorer(0).RedrawRequests();
  page.UpdateTaskVisibility();
  EXPECT_EQ(page.Explorer(0).RedrawRequests(), before);
}

TEST_F(HomePageTest, TheSummaryBlockFollowsTheTabAndTheSuiteTabSharesPanel400) {
  page.RefreshHomeSummary();
  ASSERT_NE(page.InfoBlock(0), nullptr);
  EXPECT_EQ(page.InfoBlock(0)->lines, 4);  // no cash accounts
  EXPECT_EQ(page.InfoBlock(0)->labels[0], "Accounts Receivable:");
  EXPECT_EQ(page.InfoBlock(5), nullptr);
  EXPECT_TRUE(ControlShown(400));
  page.ShowHomeTab(1305);
  EXPECT_TRUE(ControlShown(400));
  EXPECT_TRUE(ControlShown(305));
  EXPECT_FALSE(ControlShown(300));
  page.ShowHomeTab(1300);
  EXPECT_TRUE(ControlShown(400));
  page.ShowHomeTab(1302);
  EXPECT_TRUE(ControlShown(402));
  EXPECT_FALSE(ControlShown(400));
  EXPECT_EQ(page.InfoBlock(2)->labels[0], "Expenses this month:");
  EXPECT_EQ(page.InfoBlock(2)->lines, 3);
  page.ShowHomeTab(1303);
  EXPECT_EQ(page.InfoBlock(3)->lines, 0);
  EXPECT_TRUE(ControlShown(403));
  EXPECT_FALSE(ControlShown(402));
  // The panel of the tax report takes the label of the business when it was built.
  bool found = false;
  for (const auto& b : page.Panel(4).Blocks())
    if (b->command == 4015) found = b->caption == "Tax Rates Report";
  EXPECT_TRUE(found);
}

// A link that is off says why in a tool tip while the pointer is over it, and takes no click;
// "View tutorials" without a web site set is one.
TEST_F(HomePageTest, AnExplorerLinkThatIsOffSaysWhyInItsToolTip) {
  int tab = -1;
  for (int bar = 300; bar <= 305 && tab < 0; ++bar)
    for (const LExplorerBarLinkRow* row = LMainExplorerBarLinks(bar); row && row->title; ++row)
      if (row->command == 4043) tab = bar - 300;
  ASSERT_GE(tab, 0);
  page.ShowHomeTab(1300 + tab);
  LExplorerBar& bar = page.Explorer(tab);
  // The tutorials' page is on the web site of the installation's links, which this one has not.
  LRegisterHelpCommands();
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, kLWebLinksSection, "MainWebSite");
  bar.SetCommandStates(&LIsMainCommandEnabled, &LMainCommandOffReason);
  LHeadlessDriver::RenderView(window.m_view, nullptr);
  const LExplorerBarLink* link = bar.FindLink(4043);
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->enabled);
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_TRUE(window.GetControlRect(300 + tab, &bx, &by, &bw, &bh));
  LHeadlessDriver::MovePointer(window.m_platformWindow, bx + link->x + 2, by + link->y + 2);
  LHeadlessDriver::Settle();
  EXPECT_EQ(bar.ToolTipText(), "Its page cannot be opened: no web site address is set for this installation.");
  LHeadlessDriver::Click(window.m_platformWindow, bx + link->x + 2, by + link->y + 2);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
  LHeadlessDriver::MovePointer(window.m_platformWindow, bx + 1, by + bh - 2);
  LHeadlessDriver::Settle();
  EXPECT_EQ(bar.ToolTipText(), "");
  (void)LRegisterMainCommand(4043, nullptr);
}

TEST_F(HomePageTest, ExplorerLinksPostTheirCommandsAndAClosedTopicStaysClosed) {
  LExplorerBar& bar = page.Explorer(0);
  LHeadlessDriver::RenderView(window.m_view, nullptr);
  const LExplorerBarLink* link = bar.FindLink(3201);
  ASSERT_NE(link, nullptr);
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_TRUE(window.GetControlRect(300, &bx, &by, &bw, &bh));
  LHeadlessDriver::Click(window.m_platformWindow, bx + link->x + 2, by + link->y + 2);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:3201");
  // A click on the title of "Transactions" closes it, saved at once.
  const LExplorerBarTopic& topic = bar.Topics()[1];
  LHeadlessDriver::Click(window.m_platformWindow, bx + topic.titleX + 2, by + topic.titleY + 2);
  LHeadlessDriver::Settle();
  EXPECT_FALSE(bar.Topics()[1].open);
  EXPECT_FALSE(bar.IsLinkVisible(3201));
  LShortString saved;
  ASSERT_TRUE(LGetSetting("ExplorerBar300", "Topic1", "", &saved));
  EXPECT_STREQ(saved.c_str(), "1");
  // A bar made again reads it; a stale value reads as open.
  (void)LSetCurrentUserSetting("ExplorerBar300", "Topic2", "garbage\x01");
  LExplorerBar restarted;
  // Bar 300 made again, as after a restart, in a fresh window.
  RecordingWindow second;
  second.Open();
  ASSERT_TRUE(restarted.Create(&second, 300, LMainExplorerBarTopics(300), LMainExplorerBarLinks(300), {0, 0, 200, 400}));
  EXPECT_FALSE(restarted.Topics()[1].open);
  EXPECT_TRUE(restarted.Topics()[2].open);
  EXPECT_TRUE(restarted.Topics()[0].open);
  second.Destroy();
  // Hiding a hidden link changes nothing and redraws nothing.
  const int redraws = bar.RedrawRequests();
  EXPECT_TRUE(bar.ShowLink(3202, true));
  EXPECT_FALSE(bar.ShowLink(3202, true));
  EXPECT_EQ(bar.RedrawRequests(), redraws + 1);
}

namespace {
int g_sourceAsked = 0;
LMenu* g_standIn = nullptr;
LMenu* StandInSource(int command) {
  g_sourceAsked = command;
  return g_standIn;
}
}  // namespace

class CommandBarTest : public HomePageTest {
 protected:
  LTabbedToolBarPrivate& bar() { return page.Bar(); }
  // Renders the window so the bar lays itself out, then gives its control's origin.
  void Render() {
    LRenderedView rendered;
    ASSERT_TRUE(LHeadlessDriver::RenderView(LFindControl(window.m_view, LHomePage::kCommandBarId), &rendered));
    ASSERT_TRUE(window.GetControlRect(LHomePage::kCommandBarId, &m_x, &m_y, &m_w, &m_h));
  }
  LTabbedToolBarButton* Button(int command) {
    for (auto& b : bar().Current().buttons)
      if (b->command == command) return b.get();
    return nullptr;
  }
  // Window points of a bar pixel.
  double P(int pixels) const { return pixels / Scale(); }
  void ClickBar(int x, int y) {
    LHeadlessDriver::Click(window.m_platformWindow, P(m_x + x), P(m_y + y));
    LHeadlessDriver::Settle();
  }
  int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
};

TEST_F(CommandBarTest, TabsSendTheirCommandOnceAndTheButtonsPostTheirs) {
  Render();
  ASSERT_EQ(bar().Tabs().size(), 7u);
  EXPECT_EQ(bar().Tabs()[0].title, "File");
  EXPECT_FALSE(bar().Tabs()[0].Shown());
  const LTabbedToolBarTab& sales = bar().Tabs()[2];
  // Clicking the current tab sends nothing; another tab sends its command at once.
  ClickBar(bar().Tabs()[1].x + 5, bar().StripHeight() - 5);
  EXPECT_EQ(window.TakeCommands(), "");
  ClickBar(sales.x + 5, bar().StripHeight() - 5);
  EXPECT_EQ(window.TakeCommands(), "cmd:1301");
  EXPECT_EQ(bar().CurrentTab(), 2);
  // Pressing a tab and releasing outside it changes nothing.
  const LTabbedToolBarTab& banking = bar().Tabs()[4];
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(m_x + banking.x + 5), P(m_y + bar().StripHeight() - 5));
  LHeadlessDriver::PressButton(window.m_platformWindow);
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(m_x + banking.x + 5), P(m_y + bar().StripHeight() + 60));
  LHeadlessDriver::ReleaseButton(window.m_platformWindow);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "");
  EXPECT_EQ(bar().CurrentTab(), 2);
  // A plain button posts on release.
  Render();
  LTabbedToolBarButton* quote = Button(1033);
  ASSERT_NE(quote, nullptr);
  ASSERT_TRUE(quote->shown);
  ClickBar(quote->x + quote->width / 2, quote->top + quote->height / 2);
  EXPECT_EQ(window.TakeCommands(), "cmd:1033");
}

TEST_F(CommandBarTest, ADropDownPostsOnThePressPopsTheSourcesMenuAndRestsAgain) {
  LMenu standIn;
  LMenu::Create(&standIn, &window, "Reports");
  standIn.AddItem(4001, "Unpaid Accounts Report");
  g_standIn = &standIn;
  g_sourceAsked = 0;
  SetCommandBarMenuSource(&StandInSource);
  Render();
  LTabbedToolBarButton* reports = Button(103);
  ASSERT_NE(reports, nullptr);
  EXPECT_EQ(reports->secondCommand, 103);
  const size_t popped = Backend()->PoppedUpMenus().size();
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(m_x + reports->x + 4), P(m_y + reports->top + 10));
  LHeadlessDriver::PressButton(window.m_platformWindow);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:103");
  EXPECT_EQ(g_sourceAsked, 103);
  EXPECT_EQ(Backend()->PoppedUpMenus().size(), popped + 1);
  EXPECT_TRUE(reports->pressed);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow);
  Backend()->AdvanceMs(LTabbedToolBarPrivate::kFeedbackMs);
  LHeadlessDriver::Settle();
  EXPECT_FALSE(reports->pressed);
  EXPECT_FALSE(reports->clicked);
  EXPECT_EQ(window.TakeCommands(), "");
  SetCommandBarMenuSource(nullptr);
  g_standIn = nullptr;
}

// The main window gives the command bar its drop-down menus and the share menu its switch while it
// is open; once it closed, a command bar made after it (here the fixture's) pops none of its menus.
TEST_F(CommandBarTest, AClosedMainWindowLeavesNoDropDownMenuOrShareSwitchBehind) {
  {
    MainDialog main;
    ASSERT_TRUE(main.CreateMainWindow(false));
    EXPECT_TRUE(LIsShareCommandAvailable(kLCmdHideShareIcons));
    main.ShutDown();
  }
  EXPECT_FALSE(LIsShareCommandAvailable(kLCmdHideShareIcons));
  Render();
  LTabbedToolBarButton* reports = Button(103);
  ASSERT_NE(reports, nullptr);
  const size_t popped = Backend()->PoppedUpMenus().size();
  ClickBar(reports->x + 4, reports->top + 10);
  EXPECT_EQ(window.TakeCommands(), "cmd:103");
  EXPECT_EQ(Backend()->PoppedUpMenus().size(), popped);
}

TEST_F(CommandBarTest, TooltipsNameTheShortcutAndTheHelpButtonAsksForHelp) {
  Render();
  LTabbedToolBarButton* invoice = Button(1001);
  LTabbedToolBarButton* receipt = Button(1002);
  ASSERT_NE(invoice, nullptr);
  EXPECT_EQ(invoice->shortcutName, "Ctrl+N");
  // The same key on every tab's Invoice button.
  for (auto& tab : bar().Tabs())
    for (auto& b : tab.buttons)
      if (b->command == 1001) {
        EXPECT_EQ(b->shortcutName, "Ctrl+N");
      }
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(m_x + invoice->x + 5), P(m_y + invoice->top + 10));
  EXPECT_EQ(bar().ToolTipShown(), "Create a new invoice (Ctrl+N)");
  EXPECT_TRUE(invoice->hovered);
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(m_x + receipt->x + 5), P(m_y + receipt->top + 10));
  EXPECT_EQ(bar().ToolTipShown(), "Apply a payment received");
  LHeadlessDriver::MovePointer(window.m_platformWindow, P(m_x + bar().HelpX() + 2), P(m_y + bar().HelpY() + 2));
  EXPECT_EQ(bar().ToolTipShown().rfind("Show the program help pages (", 0), 0u);
}

TEST_F(CommandBarTest, ShareIconsSendTheirCommandsAndHiddenOnesStayHidden) {
  Render();
  ASSERT_TRUE(bar().ShareIconsShown());
  const LTabbedToolBarShareIcon& linkedIn = bar().ShareIcons()[0];
  ClickBar(bar().ShareRight() + linkedIn.xOffset + 2, bar().ShareTop() + 2);
  EXPECT_EQ(window.TakeCommands(), "cmd:9316");
  bar().HideShareIcons();
  Render();
  EXPECT_FALSE(bar().ShareIconsShown());
  // Too narrow: hidden for lack of room, shown again when there is room.
  bar().ShowShareIcons();
  int y = 0;
  bar().Relayout(&y, 500);
  Render();
  EXPECT_FALSE(bar().ShareIconsShown());
  y = 0;
  bar().Relayout(&y, 1200);
  Render();
  EXPECT_TRUE(bar().ShareIconsShown());
}

TEST_F(CommandBarTest, ANarrowBarSendsButtonsToTheOverflowMenu) {
  int y = 0;
  bar().Relayout(&y, static_cast<int>(420 * Scale()));
  Render();
  bool overflowShown = false;
  for (auto& b : bar().Current().buttons)
    if (b->compact) overflowShown = !b->hidden;
  EXPECT_TRUE(overflowShown);
  const auto entries = bar().OverflowEntries();
  ASSERT_FALSE(entries.empty());
  // The row ends with the maker's suite button, before the gap.
  EXPECT_EQ(entries.back().second, "Varnholt Suite");
  EXPECT_EQ(entries.back().first, 98);
  for (auto& b : bar().Current().buttons)
    if (b->shown && !(b->style & kLBarGap)) {
      EXPECT_LE(b->x + b->width, m_w) << b->caption;
    }
}

class CommandBarAtScale2Test : public CommandBarTest {
 protected:
  double Scale() const override { return 2.0; }
};

TEST_F(CommandBarAtScale2Test, TheStripAndTheRowDoubleAndClicksStillLand) {
  Render();
  EXPECT_EQ(bar().StripHeight(), 52);
  EXPECT_EQ(bar().ButtonRowHeight(), 117);
  EXPECT_EQ(m_h, 169);
  const LTabbedToolBarTab& reports = bar().Tabs()[5];
  ClickBar(reports.x + 10, bar().StripHeight() - 10);
  EXPECT_EQ(window.TakeCommands(), "cmd:1304");
}

TEST(CommandBarTables, TheGBAccountsTabAddsVatReturnsBeforeItsSeparator) {
  auto commands = [](const LToolBarTabEntry& tab) {
    std::string all;
    for (int i = 0; i < tab.count; ++i) all += std::to_string(tab.buttons[i].command) + " ";
    return all;
  };
  const LToolBarTabEntry* plain = LMainCommandBarTabs(false);
  const LToolBarTabEntry* gb = LMainCommandBarTabs(true);
  EXPECT_EQ(commands(plain[0]), "1001 1002 3201 103 3000 0 " + std::to_string(LFourCC("pref")) + " ");
  EXPECT_EQ(commands(gb[0]), "1001 1002 3201 103 3000 1003 0 " + std::to_string(LFourCC("pref")) + " ");
  for (int t = 1; t < 6; ++t) EXPECT_EQ(commands(plain[t]), commands(gb[t])) << t;
  EXPECT_EQ(gb[6].title, nullptr);
  EXPECT_EQ(LCommandBarStyleOfKind(16), static_cast<uint32_t>(kLBarDropDown));
  EXPECT_EQ(LCommandBarStyleOfKind(6), static_cast<uint32_t>(kLBarSeparator));
  EXPECT_EQ(LCommandBarStyleOfKind(0), static_cast<uint32_t>(kLBarPlain));
}
