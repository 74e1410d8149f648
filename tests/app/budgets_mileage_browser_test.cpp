// The budget and mileage pages served by the real `quillmere -service`, played by headless
// Chromium (through playwright-core): a clerk creates budgets of both kinds, fills one month by
// month and deletes the other; keeps a vehicle with its trips, renames it and deletes it with
// them after both questions; a viewer sees the lists without their controls and is refused a
// change. Afterwards the records hold what the pages showed: the budget's total is the sum of
// its months whatever the page sent, no trip names a vehicle that is gone, and a trip's total is
// its readings' difference. Screenshots are kept.
#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "business/ledger/journal_entries.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ledger/budgets.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class BudgetsMileageBrowserTest : public LServiceBrowserTest {};

TEST_F(BudgetsMileageBrowserTest, ChromiumKeepsBudgetsAndAMileageLogWhileAViewerLooks) {
  AddWebUser("user@example.com", kLPrivUser);
  AddWebUser("viewer@example.com", kLPrivViewer);
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type] : {std::tuple{"1110", "Bank", 1}, {"2110", "Accounts Payable", 2},
                                              {"3100", "Owner's Equity", 3}, {"4110", "Sales", 4}, {"6110", "Rent", 5}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, type == 1);
    // A sale in the budget's year, the actual beside its budget in the report.
    LJournalEntryValues values;
    values.date = "2024-04-10";
    values.journal = "General";
    values.reference = "SALE1";
    values.memo.AssignText("Sale");
    values.userName = "clerk";
    values.lines = {{"1110", 50000}, {"4110", -50000}};
    LJournalEntryResult result;
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    ASSERT_TRUE(RecordJournalEntry(profile, values, answers, result).IsSaved());
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("budgets_mileage.mjs", base, {});
  for (const std::string& expected : {
           std::string("\"scriptErrors\":[]"),
           std::string("\"budgetForm\":\"Quillmere - Edit Budget\""),
           std::string("\"budgetColumns\":[\"Chart\",\"Annual Total\",\"Mar 2024\""),
           std::string("\"Mar 2025\"]"),
           std::string("\"budgetRows\":[\"4110 Sales\",\"6110 Rent\"]"),
           std::string("\"shownTotal\":\"$1,200.00 \""),
           std::string("\"budgetSave\":\"saved\""),
           std::string("Budget Mar 2024 - Mar 2025"),
           std::string("\"storedTotal\":\"$1,200.00 \""),
           std::string("\"otherSave\":\"saved\""),
           std::string("\"staleSave\":\"Another user changed the Rows of this budget since you opened it."),
           std::string("\"balanceSheet\":[14,\"Jul 2024\",\"Jun 2025\",\"1110 Bank\"]"),
           std::string("\"budgetDeleteQuestion\":\"Are you sure you want to delete the selected item?\""),
           std::string("\"budgetsLeft\":1"),
           std::string("\"budgetReportDescription\":\"Budget Mar 2024 - Mar 2025\""),
           std::string("\"budgetReport\":\"saved\""),
           std::string("\"vehicleForm\":\"Quillmere - Add New Vehicle\""),
           std::string("\"vehicleBlank\":\"Enter a vehicle name.\""),
           std::string("\"vehicleSave\":\"saved\""),
           std::string("\"firstTrip\":[\"150\",\"saved\"]"),
           std::string("\"zeroTrip\":[\"0\",\"Total mileage must be greater than zero.\"]"),
           std::string("\"secondTrip\":[\"20\",\"saved\"]"),
           std::string("Van Walk-in Joe J1 100 250 150"),
           std::string("\"rename\":\"saved\""),
           std::string("\"renamedTrips\":2"),
           std::string("\"tripsAfterDelete\":1"),
           std::string("has mileage accrued. All associated mileage records will be deleted too."),
           std::string("\"vehiclesLeft\":0"),
           std::string("\"tripsLeft\":0"),
           std::string("\"mileageReport\":\"saved\""),
           std::string("\"viewer-budgetlist\":[0,0,0]"),
           std::string("\"viewer-vehiclelist\":[0,0,0]"),
           std::string("\"viewerPost\":403"),
           // The path-like keys delete nothing; an answer by link, or posted without the token, is
           // refused.
           std::string("\"probes\":[\"opaqueredirect\",\"opaqueredirect\",\"opaqueredirect\",403,403]"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  for (const char* page : {"budgetlist", "budgetnew", "budgetprop", "budgetreports", "vehiclelist", "vehicleprop",
                           "vehiclemileagelist", "vehiclemileageprop", "mileagereports"})
    EXPECT_NE(seen.find(std::string("\"") + page + "\":390"), std::string::npos) << page << " is wider than a phone\n" << seen;

  // The budget report arrives as a CSV file: the Sales row with its actual and its budget.
  const auto valueOf = [&](const std::string& key) {
    const size_t at = seen.find("\"" + key + "\":\"");
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size() + 4;
    return seen.substr(from, seen.find('"', from) - from);
  };
  EXPECT_TRUE(valueOf("budgetReportFile").ends_with(".csv")) << seen;
  const char* keep = getenv("QM_SCREENSHOT_DIR");
  const std::string budgetCsv = LTestReadFile(std::string(keep && *keep ? keep : Folder()) + "/budget-report.csv");
  for (const char* part : {"Sales", "500.00", "1,200.00"})
    EXPECT_NE(budgetCsv.find(part), std::string::npos) << part << "\n" << budgetCsv;
  // The mileage report is asked for after the last trip went: the message page, not a file.
  EXPECT_NE(valueOf("mileageReportFile").find("There are currently no information available"), std::string::npos) << seen;

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  // One budget is left: its Sales row sums to 1,200.00 over twelve months of 100.00.
  std::vector<LBudgetListRow> budgets;
  ListBudgets(profile, budgets);
  ASSERT_EQ(budgets.size(), 1u);
  LDataRecord budget;
  ASSERT_TRUE(budget.Load(profile.m_budgets->Folder(), budgets[0].key.c_str()));
  EXPECT_EQ(budget.GetInt("FiscalYear", 0), 2024);
  EXPECT_EQ(budget.GetInt("FiscalMonth", 0), 3);
  EXPECT_EQ(budget.GetInt("FiscalDay", 0), 15);
  EXPECT_EQ(budget.GetInt64("Account1Total", 0), 120000);
  EXPECT_EQ(budget.GetInt64("Account1ThirteenthMonth", -1), 0);
  EXPECT_EQ(GetBudgetAccountTotal(budget, "4110"), 120000);
  EXPECT_EQ(GetBudgetAccountTotal(budget, "6110"), 500);  // the other page's save; the stale one wrote nothing
  // The vehicle went with its trips; the trip's customer was made.
  LShortString table;
  ASSERT_TRUE(LOpenTable(table, profile.DataFolder(), "Mileage", "ID"));
  LDataTableScan trips(table.c_str());
  EXPECT_FALSE(trips.Record().IsBound());
  EXPECT_TRUE(LRecordExists(profile.m_customers->Folder(), "Walk-in Joe"));
  LShortString accounts;
  ASSERT_TRUE(LOpenTable(accounts, profile.DataFolder(), "Accounts", "ID"));
  EXPECT_TRUE(LRecordExists(accounts.c_str(), "1110"));
}

}  // namespace
