// The report windows as real GTK windows under Xvfb, reached with keys only from the main window:
// Alt+R opens the Reports menu and N its Income Statement; in "Select Period for the Report" Down
// moves the period list from This Month to This Year and Return presses View; the report window
// shows the year's income and expense rows and closes with Escape. Screenshots of the dialog and
// the report are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/desktop/main_dialog.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/ledger/journal_entries.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/list_view.h"
#include "windows/reports/report_selection_dialog.h"
#include "windows/reports/report_view_window.h"

namespace {

class GtkReportWindowsTest : public GtkWindowTest {
 protected:
  // Two journal entries of this year in the default business: a sale and the rent.
  static void AddAccounts() {
    const char* shared = LGetSharedFolderCached();
    for (auto [number, description, type] :
         {std::tuple{"1110", "Bank", 1}, {"4110", "Sales", 4}, {"6110", "Rent", 5}, {"3999", "Capital", 3}})
      LTestAddAccount(shared, number, description, type, 0, std::string(number) == "1110");
  }
  void SetUpBooks() {
    AddAccounts();
    LProfile books;
    ASSERT_TRUE(books.Open(""));
    LShortString today;
    LFormatDate(time(nullptr), today);
    for (auto [reference, debit, credit, amount] :
         {std::tuple{"S1", "1110", "4110", 1234500}, {"R1", "6110", "1110", 45000}}) {
      LJournalEntryValues values;
      values.date = today.c_str();
      values.journal = "General";
      values.reference = reference;
      values.userName = "clerk";
      values.memo.AssignText("entry");
      values.lines = {{debit, amount}, {credit, -amount}};
      LJournalEntryResult result;
      ASSERT_TRUE(RecordJournalEntry(books, values, LAnswers(), result).IsSaved());
    }
  }
};

TEST_F(GtkReportWindowsTest, TheIncomeStatementComesFromTheReportsMenuThroughItsPeriodDialogWithKeys) {
  ASSERT_NO_FATAL_FAILURE(SetUpBooks());
  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(true));
  LCocoaWindow* w = main.m_platformWindow;
  ASSERT_TRUE(WaitFor([&] { return w->IsVisible() && w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));

  bool dialogSeen = false, reportSeen = false;
  std::vector<std::string> rows;
  WhenShown("Select Period for the Report", [&](LWindow* dialog) {
    dialogSeen = true;
    FocusForTyping(dialog, 102);
    for (int i = 0; i < 4; ++i) Key("Down");  // Last Month, This Quarter, Last Quarter, This Year
    char text[260];
    EXPECT_STREQ(LPullDownGetSelectedText(dialog, 102, text), "This Year");
    ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-report-period-dialog");
    WhenShown("Report: Income Statement", [&](LWindow* shown) {
      auto* report = dynamic_cast<LReportViewWindow*>(shown);
      ASSERT_TRUE(report);
      reportSeen = true;
      ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(report, LReportViewIds::kList) > 0; }));
      char text[260];
      for (int row = 0; row < LListViewGetRowCount(report, LReportViewIds::kList); ++row) {
        LListViewGetItemText(report, LReportViewIds::kList, row, 0, text);
        rows.push_back(text);
      }
      ScreenshotOf(XidOf(report->m_platformWindow), "gtk-report-view");
      KeyTo(report, "Escape");
      EXPECT_TRUE(WaitFor([&] { return !report->IsOpen(); }));
      if (report->IsOpen()) report->EndDialog(kLCmdCancel);
    });
    Key("Return");
    if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
  });
  Key("alt+r");
  Key("n");
  EXPECT_TRUE(WaitFor([&] { return reportSeen && !LCocoaApplication::Shared().ModalWindow(); }));
  EXPECT_TRUE(dialogSeen);
  EXPECT_TRUE(reportSeen);
  bool sales = false, rent = false;
  for (const std::string& row : rows) {
    sales = sales || row.find("Sales") != std::string::npos;
    rent = rent || row.find("Rent") != std::string::npos;
  }
  EXPECT_TRUE(sales && rent) << rows.size();
  ASSERT_TRUE(main.CloseForQuit());
}

// The selection and the option dialogs of every other layout, each shown whole and closed with
// Escape: the two periods, the account, the customer filter, the items per customer, the sales tax
// report's choices, the aging report's filter and the mileage reports.
TEST_F(GtkReportWindowsTest, TheSelectionAndEachOptionDialogShowWholeAndCloseWithEscape) {
  AddAccounts();
  LProfile books;
  ASSERT_TRUE(books.Open(""));
  LDataRecord customer;
  customer.Bind(books.m_customers->Folder(), "Harbour Cafe");
  customer.SetString("Active", "1");
  ASSERT_TRUE(customer.Commit());
  LDataRecord invoice;
  invoice.Bind(books.m_invoices->Folder(), "1001");
  invoice.SetString("Customer", "Harbour Cafe");
  ASSERT_TRUE(invoice.Commit());
  struct Case {
    int number;  // -1: the selection itself
    const char* title;
    const char* shot;
  } cases[] = {{-1, "Select Report", "gtk-report-selection"},
               {3, "Select Periods for the Report", "gtk-report-periods-dialog"},
               {4, "Select Account and Period", "gtk-report-account-dialog"},
               {8, "Select Period and Customers for the Report", "gtk-report-customers-dialog"},
               {21, "Report Items per Customer", "gtk-report-items-dialog"},
               {18, "Select Period for the Report", "gtk-report-tax-dialog"},
               {24, "Accounts Receivable Aging Report", "gtk-report-aging-dialog"},
               {22, "Mileage Reports", "gtk-report-mileage-dialog"}};
  for (const Case& c : cases) {
    bool seen = false;
    WhenShown(c.title, [&](LWindow* dialog) {
      seen = true;
      ScreenshotOf(XidOf(dialog->m_platformWindow), c.shot);
      KeyTo(dialog, "Escape");
      EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); })) << c.title;
      if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
    });
    if (c.number < 0)
      RunReportSelection(nullptr, books);
    else
      RunSelectedReport(nullptr, books, c.number);
    EXPECT_TRUE(seen) << c.title;
  }
}

}  // namespace
