// The report commands of the main window with the report windows installed, headless: every
// launcher row opens its own option dialog (by the row's title) and cancelling it shows nothing;
// the Reports menu's balance sheet and income statement and the chart of accounts reach the
// report window; the report selection lists the sales tax entry under the business's label,
// remembers the choice and runs it.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/report_launchers.h"
#include "app/desktop/report_window_commands.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/journal_entries.h"
#include "foundation/store/data_record.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "reports/report_selection.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/headless_fixture.h"
#include "ui/controls/list_view.h"
#include "windows/reports/report_option_dialogs.h"
#include "windows/reports/report_selection_dialog.h"
#include "windows/reports/report_view_window.h"

namespace {

LWindow* ReportWindowCommandsModal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}
std::string TitleOf(LWindow* w) { return w && w->m_platformWindow ? w->m_platformWindow->Title() : ""; }

class ReportWindowCommandsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(m_business.Open(""));
    LRegisterReportWindowCommands();
    LRegisterReportLauncherCommands();
    LForgetReportOptionChoices();
    for (auto [number, description, type] : {std::tuple{"1110", "Bank", 1}, {"4110", "Sales", 4}, {"3100", "Capital", 3}})
      LTestAddAccount(m_business.DataFolder(), number, description, type, 0, std::string(number) == "1110");
    LShortString today;
    LFormatDate(time(nullptr), today);
    LJournalEntryValues values;
    values.date = today.c_str();
    values.journal = "General";
    values.reference = "S1";
    values.userName = "clerk";
    values.memo.AssignText("sale");
    values.lines = {{"1110", 12000}, {"4110", -12000}};
    LJournalEntryResult result;
    ASSERT_TRUE(RecordJournalEntry(m_business, values, LAnswers(), result).IsSaved());
  }
  void TearDown() override {
    LSetReportWindows({});
    LRegisterReportLauncherCommands();
    (void)LSetReportPresenter(nullptr);
    LForgetReportOptionChoices();
    HeadlessTest::TearDown();
  }
  // The titles of the modal windows the next steps meet; each is cancelled (or viewed when view).
  void Expect(std::vector<std::string>* titles, bool view) {
    Backend()->ScriptModalStep([this, titles, view] {
      LWindow* w = ReportWindowCommandsModal();
      LHeadlessDriver::Settle();
      titles->push_back(TitleOf(w));
      if (!w) return;
      if (view) Expect(titles, false);
      w->SendCommandNow(view ? kLCmdOK : kLCmdCancel, 0);
      LHeadlessDriver::Settle();
    });
  }
  LProfile m_business;
};

}  // namespace

TEST_F(ReportWindowCommandsTest, EveryLauncherRowOpensItsOwnOptionDialogAndCancelShowsNothing) {
  Backend()->SetUnscriptedModalHandler([](LWindowPeer*) {});
  LSetReportOptionsTime(0);
  // Customers and a budget, so that no launcher stops at its empty-table notice.
  for (const char* table : {"Customers", "Budgets", "Invoices"}) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, m_business.DataFolder(), table, "ID"));
    LDataRecord record;
    record.Bind(folder.c_str(), "A1");
    record.SetString("Active", "1");
    ASSERT_TRUE(record.Commit());
  }
  for (const LReportLauncherRow& row : LReportLauncherRows()) {
    ASSERT_GE(LReportNumberOfCommand(row.command), 0) << row.command;
    ASSERT_TRUE(LIsMainCommandAvailable(row.command)) << row.command;
    std::vector<std::string> titles;
    Expect(&titles, false);
    EXPECT_TRUE(LRunReportLauncher(nullptr, m_business, row.command));
    EXPECT_EQ(titles, std::vector<std::string>{row.dialogTitle}) << row.command << " " << row.report;
  }
}

TEST_F(ReportWindowCommandsTest, TheMenusStatementsAndTheChartReachTheReportWindow) {
  for (auto [command, number, dialog, report] :
       {std::tuple{3301, 0, "Select Date", "Report: Balance Sheet"},
        {3302, 2, "Select Period for the Report", "Report: Income Statement"}}) {
    ASSERT_TRUE(LIsMainCommandAvailable(command));
    std::vector<std::string> titles;
    Expect(&titles, true);
    RunSelectedReport(nullptr, m_business, number);
    EXPECT_EQ(titles, (std::vector<std::string>{dialog, report})) << command;
  }
  std::vector<std::string> titles;
  Expect(&titles, false);
  RunSelectedReport(nullptr, m_business, 1);
  EXPECT_EQ(titles, std::vector<std::string>{"Report: Chart Of Accounts"});
  for (int command : {3303, 4009, 4019}) EXPECT_TRUE(LIsMainCommandAvailable(command)) << command;
}

TEST_F(ReportWindowCommandsTest, TheSelectionNamesTheTaxReportByTheLabelAndRemembersTheChoice) {
  ASSERT_TRUE(LChangeMiscRecord(m_business, kMiscOptions, [](LDataRecord& r) { r.SetString("SalesTaxLabel", "GST"); }));
  std::vector<std::string> titles;
  Backend()->ScriptModalStep([&] {
    LWindow* w = ReportWindowCommandsModal();
    LHeadlessDriver::Settle();
    titles.push_back(TitleOf(w));
    char text[260];
    EXPECT_STREQ(LListViewGetItemText(w, 103, 18, 0, text), "GST Report");
    EXPECT_EQ(LListViewGetSelectedRow(w, 103), 0) << "the first row when nothing was chosen before";
    LListViewSelectRow(w, 103, 18);
    Expect(&titles, false);
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
  });
  RunReportSelection(nullptr, m_business);
  EXPECT_EQ(titles, (std::vector<std::string>{"Select Report", "Select Period for the Report"}));
  LShortString last;
  GetLastReport(m_business, last);
  EXPECT_STREQ(last.c_str(), "GST Report");
  // The next opening selects it again; a cancelled selection runs nothing.
  Backend()->ScriptModalStep([&] {
    LWindow* w = ReportWindowCommandsModal();
    LHeadlessDriver::Settle();
    EXPECT_EQ(LListViewGetSelectedRow(w, 103), 18);
    w->SendCommandNow(kLCmdCancel, 0);
  });
  RunReportSelection(nullptr, m_business);
  // Without invoices the customer sales report says so before any dialog.
  Backend()->ScriptAlertAnswer(0);
  RunSelectedReport(nullptr, m_business, 15);
  ASSERT_EQ(Backend()->ShownAlerts().size(), 1u);
  EXPECT_EQ(Backend()->ShownAlerts()[0].title, "Reports");
}
