// The report launchers headless: the rows as data, the empty-table notice before any dialog, a
// cancelled dialog and a budget gone meanwhile ending silently, the commands registered only
// with their windows, and the command bar's drop-down menus (the cheques item as in the menu bar).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/report_launchers.h"
#include "business/context/profile.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/views/menu.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/window/menus.h"

namespace {

// Records how far a launcher gets and what it hands over: FakeDialog notes the command and the
// proposed sorting, then returns the scripted answer, and FakeReport notes the command if the
// launcher goes on. Comparing the two lists shows where a run ended. The state is global because
// the fakes are plain functions with no parameter for test data, so SetUp resets it for each test.
struct Seen {
  std::vector<int> dialogs, reports;
  std::vector<std::string> sortColumns;
  // Starts at -1 so that a dialog never opened cannot be mistaken for one that proposed column 0.
  int sortIndex = -1;
  bool answer = true;
  std::string budgetKey;
} g_seen;

bool FakeDialog(LWindow*, LProfile&, const LReportLauncherRow& row, LReportLauncherChoice& choice) {
  g_seen.dialogs.push_back(row.command);
  g_seen.sortColumns = choice.sortColumns;
  g_seen.sortIndex = choice.sortIndex;
  // Plays the user's selection: the launcher reads the budget key back from the choice after the
  // dialog returns.
  choice.budgetKey.Assign(g_seen.budgetKey.c_str());
  return g_seen.answer;
}
void FakeReport(LWindow*, LProfile&, const LReportLauncherRow& row, const LReportLauncherChoice&) {
  g_seen.reports.push_back(row.command);
}

class ReportLaunchersTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    g_seen = Seen{};
    ASSERT_TRUE(m_business.Open(""));
    // These are the tables that the launchers check for records, so each test starts with them
    // empty.
    for (const char* table : {"Invoices", "Budgets", "Accounts"}) {
      LShortString folder;
      ASSERT_TRUE(LJoinPathIfFits(folder, m_business.DataFolder(), table));
      LTestRemoveTree(folder.c_str());
    }
  }
  void TearDown() override {
    // The windows are cleared before registering again, because registration goes by the windows
    // installed at that moment; the other order would leave the commands available to later tests.
    LSetReportWindows({});
    LRegisterReportLauncherCommands();
    HeadlessTest::TearDown();
  }
  // Stores a record with just a name, which is enough for the table to count as not empty.
  void AddRecord(const char* table, const char* key) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, m_business.DataFolder(), table, nullptr));
    LDataRecord record;
    record.Bind(folder, key);
    record.SetString("Name", key);
    ASSERT_TRUE(record.Commit());
  }
  LProfile m_business;
};

TEST_F(ReportLaunchersTest, TheRowsCarryTheirChecksTitlesSortColumnsAndStartIndexes) {
  EXPECT_EQ(LReportLauncherRows().size(), 21u);
  struct Case {
    int command;
    LReportTableCheck check;
    const char* title;
    int columns, start;
    const char* startColumn;
  };
  // A sample of rows with and without checks and columns. Row 4016, for example, has six sort
  // columns and starts at index 2, "Balance".
  for (const Case& c : {Case{4001, kLNoTableCheck, "Select Report Value to Sort By", 5, 0, "Customer"},
                        {4016, kLNoTableCheck, "Select Report Value to Sort By", 6, 2, "Balance"},
                        {4017, kLCheckInvoices, "Select Period and Customers for the Report", 3, 1,
                         "Total Invoice Amount"},
                        {4002, kLNoTableCheck, "Select Period and Customers for the Report", 8, 7, "Amount"},
                        {4015, kLNoTableCheck, "Select Period for the Report", 2, 0, "Accrual (Paid & Unpaid)"},
                        {4051, kLCheckInvoices, "Accounts Receivable Aging Report", 7, 6, "Total"},
                        {3305, kLCheckAccounts, "Select Account and Period", 0, 0, nullptr},
                        {4052, kLCheckBudgets, "Select Budget", 0, 0, nullptr}}) {
    const LReportLauncherRow* row = LFindReportLauncher(c.command);
    ASSERT_NE(row, nullptr) << c.command;
    EXPECT_EQ(row->check, c.check) << c.command;
    EXPECT_STREQ(row->dialogTitle, c.title) << c.command;
    // The column list ends with a null pointer; a row without sorting has no list at all and
    // counts as 0.
    int n = 0;
    while (row->sortColumns && row->sortColumns[n]) ++n;
    EXPECT_EQ(n, c.columns) << c.command;
    EXPECT_EQ(row->sortStart, c.start) << c.command;
    // Guards the lookup below, which would go through a null list for rows such as 3305.
    if (c.startColumn) {
      EXPECT_STREQ(row->sortColumns[row->sortStart], c.startColumn) << c.command;
    }
  }
  EXPECT_EQ(LFindReportLauncher(3301), nullptr);
}

TEST_F(ReportLaunchersTest, AnEmptyTableGivesTheNoticeAndNoDialog) {
  LSetReportWindows({&FakeDialog, &FakeReport});
  // One command or more for each kind of check: invoices for 4017 and 4051, accounts for 3305 and
  // budgets for 4052.
  for (int command : {4017, 4051, 3305, 4052}) {
    Backend()->ScriptAlertAnswer(0);
    // The launcher returns true although only the notice was shown: the result means that the
    // command was handled, not that a report opened.
    ASSERT_TRUE(LRunReportLauncher(nullptr, m_business, command));
  }
  ASSERT_EQ(Backend()->ShownAlerts().size(), 4u);
  for (const auto& alert : Backend()->ShownAlerts()) {
    EXPECT_EQ(alert.messageText.find(kLNoReportInformationText) != std::string::npos ||
                  alert.informativeText.find(kLNoReportInformationText) != std::string::npos,
              true);
  }
  EXPECT_TRUE(g_seen.dialogs.empty());
  // The invoices report has no check: its dialog opens, with the columns in order.
  ASSERT_TRUE(LRunReportLauncher(nullptr, m_business, 4002));
  EXPECT_EQ(g_seen.dialogs, std::vector<int>{4002});
  // The index is the row's own start, 7 for "Amount", handed to the dialog as its first proposal.
  EXPECT_EQ(g_seen.sortIndex, 7);
  EXPECT_EQ(g_seen.sortColumns.front(), "Date");
  EXPECT_EQ(g_seen.reports, std::vector<int>{4002});
  // With an invoice on file the aging report opens its dialog; a cancel ends it silently.
  AddRecord("Invoices", "1001");
  g_seen.answer = false;
  ASSERT_TRUE(LRunReportLauncher(nullptr, m_business, 4051));
  EXPECT_EQ(g_seen.dialogs.back(), 4051);
  // Still the one report from 4002, and the alert count stays at four, so the cancel added
  // neither.
  EXPECT_EQ(g_seen.reports.size(), 1u);
  EXPECT_EQ(Backend()->ShownAlerts().size(), 4u);
}

TEST_F(ReportLaunchersTest, ABudgetThatNoLongerExistsGivesNoReportAndNoMessage) {
  LSetReportWindows({&FakeDialog, &FakeReport});
  // A budget on file gets the launcher past its empty-table check, so the dialog opens and the
  // missing key is what ends the run.
  AddRecord("Budgets", "Plan2026");
  g_seen.budgetKey = "Gone";
  ASSERT_TRUE(LRunReportLauncher(nullptr, m_business, 4052));
  EXPECT_EQ(g_seen.dialogs, std::vector<int>{4052});
  EXPECT_TRUE(g_seen.reports.empty());
  EXPECT_TRUE(Backend()->ShownAlerts().empty());
  // The same run with a key that exists reaches the report, so the key alone made the difference.
  g_seen.budgetKey = "Plan2026";
  ASSERT_TRUE(LRunReportLauncher(nullptr, m_business, 4052));
  EXPECT_EQ(g_seen.reports, std::vector<int>{4052});
}

TEST_F(ReportLaunchersTest, CommandsAreRegisteredOnlyWithTheirWindows) {
  LSetReportWindows({});
  LSetNewRecordWindows({});
  // Registering with no windows installed must also withdraw commands that were available before.
  LRegisterReportLauncherCommands();
  for (int command : {4001, 4051, 3307, 1040, 3021, 3022}) EXPECT_FALSE(LIsMainCommandAvailable(command)) << command;
  LSetReportWindows({&FakeDialog, &FakeReport});
  LRegisterReportLauncherCommands();
  for (const LReportLauncherRow& row : LReportLauncherRows()) EXPECT_TRUE(LIsMainCommandAvailable(row.command));
  // The report windows do not bring in the new-record commands, whose windows are still cleared.
  EXPECT_FALSE(LIsMainCommandAvailable(3021));
}

std::vector<std::pair<int, std::string>> ItemsOf(LMenu* menu) {
  std::vector<std::pair<int, std::string>> items;
  for (LCocoaMenuItem* item : menu->m_menu->Items()) items.emplace_back(item->Tag(), item->Title());
  return items;
}

TEST_F(ReportLaunchersTest, TheDropDownsHoldTheirItemsAndTheChequesItemTakesTheMenuBarsTitle) {
  MainDialog window;
  ASSERT_TRUE(window.CreateMainWindow(false));
  LHeadlessDriver::Settle();
  // The caller owns the menu that is built, so each one goes straight into a unique_ptr.
  std::unique_ptr<LMenu> reports(BuildCommandBarDropDownMenu(103));
  ASSERT_NE(reports, nullptr);
  auto items = ItemsOf(reports.get());
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0], (std::pair<int, std::string>{4001, "Unpaid Accounts Report"}));
  EXPECT_EQ(items[6].first, 4009);
  // The drop-down items carry no keyboard shortcuts.
  for (LCocoaMenuItem* item : reports->m_menu->Items()) EXPECT_EQ(item->Shortcut().value, 0u);

  // The menu bar's own item supplies the expected title, so the test does not depend on its
  // wording.
  LCocoaMenuItem* barItem = LCocoaMenuImpl::FindFirstItem(LMainMenu::Get().m_menu, 3208);
  ASSERT_NE(barItem, nullptr);
  for (int command : {3000, 5002}) {
    std::unique_ptr<LMenu> menu(BuildCommandBarDropDownMenu(command));
    ASSERT_NE(menu, nullptr);
    // Without this flag a menu lacking the item would pass, as the title is compared only when
    // 3208 turns up.
    bool found = false;
    for (auto& [id, title] : ItemsOf(menu.get()))
      if (id == 3208) {
        found = true;
        EXPECT_EQ(title, barItem->Title());
      }
    EXPECT_TRUE(found) << command;
  }
  EXPECT_EQ(ItemsOf(std::unique_ptr<LMenu>(BuildCommandBarDropDownMenu(3000)).get()).size(), 21u);
  EXPECT_EQ(ItemsOf(std::unique_ptr<LMenu>(BuildCommandBarDropDownMenu(5001)).get()).size(), 10u);
  EXPECT_EQ(ItemsOf(std::unique_ptr<LMenu>(BuildCommandBarDropDownMenu(5002)).get()).size(), 6u);
  // A command without a drop-down gives a null pointer rather than an empty menu.
  EXPECT_EQ(BuildCommandBarDropDownMenu(104), nullptr);
  ASSERT_TRUE(window.CloseForQuit());
}

}  // namespace
