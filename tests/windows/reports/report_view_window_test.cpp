// The report view window driven headless: what it shows of a report, the sort of a clicked column
// (amounts as amounts, dates as dates, totals kept last) and the files and e-mail made of the
// sorted report, the refusals of the save commands, and the drill-down into the journal view.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "reports/account_enquiry.h"
#include "reports/balance_sheet.h"
#include "reports/report_column_sort.h"
#include "reports/sales_reports.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/accepting_print_panel.h"
#include "tests/windows/reports/report_windows_fixture.h"
#include "ui/controls/controls.h"

namespace {

namespace ReportViewIds = LReportViewIds;

// The journal view's rows as (reference, account) pairs.
std::vector<std::pair<std::string, std::string>> JournalRows(LWindow* view) {
  // Positions in the journal view's list, kept here because this helper is the one place that
  // reads that list by column.
  constexpr int kJournalList = 107, kReference = 2, kAccount = 4;
  std::vector<std::pair<std::string, std::string>> rows;
  // Two buffers are needed because both texts are fetched before emplace_back builds its strings.
  // With one shared buffer, both halves of the pair would show the text fetched last.
  char reference[260], account[260];
  for (int row = 0; row < LListViewGetRowCount(view, kJournalList); ++row)
    rows.emplace_back(LListViewGetItemText(view, kJournalList, row, kReference, reference),
                      LListViewGetItemText(view, kJournalList, row, kAccount, account));
  return rows;
}

// Gives the tests three unpaid March 2024 invoices of one customer, picked so that sorting by
// number, by amount and by date gives three different orders: 1, 2, 3 by number, 3, 2, 1 by amount
// and 3, 1, 2 by date. ShowWith runs a step inside the report's modal window, and the step makes
// its own checks there.
class ReportViewWindowTest : public LReportWindowsTest {
 protected:
  void SetUp() override {
    LReportWindowsTest::SetUp();
    // The company name goes into the file names the save panels propose, such as "Harbour Timber
    // Invoices Report.csv".
    Put("Misc", "Company", {{"Name", "Harbour Timber"}});
    // Printed dates day first, so that a text sort of them would be wrong.
    PutOptions({{"PrintedDateFormat", "2"}, {"PrintedDateOrder", "1"}, {"PrintedDateSeparator", "/"}});
    // Totals are stored in hundredths: 120000 is shown as 1,200.00, 99900 as 999.00 and 1500 as
    // 15.00.
    const struct {
      const char* number;
      const char* date;
      const char* total;
    } invoices[] = {{"1", "2024-03-09", "120000"}, {"2", "2024-03-10", "99900"}, {"3", "2024-03-02", "1500"}};
    for (const auto& i : invoices)
      Put("Invoices", i.number,
          {{"Date", i.date}, {"Customer", "Acme"}, {"Total", i.total}, {"AmountPaid", "0"}, {"TaxAmountCount", "0"}});
  }
  // Shows the report; step works its window.
  void ShowWith(LReport& report, const std::function<void(LReportViewWindow*)>& step) {
    // The step has to be queued before Show, which runs the window modally and does not return
    // until it is over. An ASSERT in here leaves the lambda only; Show still goes on to its own
    // result.
    Script([&](LWindow* w) {
      auto* view = dynamic_cast<LReportViewWindow*>(w);
      ASSERT_TRUE(view);
      step(view);
    });
    // Show answers false when the report has no rows to show, so this helper suits only reports
    // that have some.
    EXPECT_TRUE(report.Show(nullptr));
  }
  static std::vector<std::string> ListColumn(LWindow* w, int column) { return LTestListColumn(w, ReportViewIds::kList, column); }
};

}  // namespace

TEST_F(ReportViewWindowTest, TheWindowShowsTheReportAndSortsAClickedColumnWithTotalsLast) {
  // Made in ascending order of column 1, the invoice number, so the list starts as 1, 2, 3 before
  // any column is clicked.
  LInvoicesReport report(&m_profile, m_period, 1, true, m_customers);
  // The line break in the title is treated in three ways, each checked below: the window's title
  // keeps it, the label in the window drops it without a blank ("InvoicesReport"), and the
  // proposed file name has a blank in its place ("Invoices Report").
  report.Title = "Invoices\nReport";
  ShowWith(report, [&](LReportViewWindow* w) {
    EXPECT_EQ(Title(w), "Report: Invoices\nReport");
    EXPECT_EQ(LTestText(w, ReportViewIds::kTitle), "InvoicesReport") << "one line in the window";
    EXPECT_EQ(LTestText(w, ReportViewIds::kSubtitle), report.Subtitle.c_str());
    // The control for the third summary label exists exactly when the report has a text for it, so
    // both sides of the comparison must agree.
    EXPECT_EQ(LFindControlOf(w, ReportViewIds::kSummaryLabel3) != nullptr, !report.SummaryLabel3.IsEmpty());
    EXPECT_EQ(ListRows(w).size(), report.ListedRowCount());
    EXPECT_EQ(LListViewGetSelectedRow(w, ReportViewIds::kList), 0);
    // The fourth, empty cell belongs to the total row, which has no invoice number. It serves
    // below as the mark that the total is still last.
    EXPECT_EQ(ListColumn(w, 1), (std::vector<std::string>{"1", "2", "3", ""}));

    // Amounts by their value, the total row still last.
    LListViewSortByColumn(w, ReportViewIds::kList, 7, true);
    // By value 15.00 comes before 999.00 and 1,200.00, which gives 3, 2, 1. Compared as text,
    // "1,200.00" would come first.
    EXPECT_EQ(ListColumn(w, 1), (std::vector<std::string>{"3", "2", "1", ""}));
    EXPECT_EQ(ListRows(w).back()[0], "Total");
    // Dates as dates: 02/03 before 09/03 before 10/03, and back again descending.
    LListViewSortByColumn(w, ReportViewIds::kList, 0, false);
    // Descending order turns round the data rows only. The total's empty cell stays at the end
    // instead of moving to the top.
    EXPECT_EQ(ListColumn(w, 1), (std::vector<std::string>{"2", "1", "3", ""}));
    // The report itself is in the list's order, so its files are too.
    EXPECT_EQ(Column(report, 1), (std::vector<std::string>{"2", "1", "3", ""}));

    // The preview shows the report's pages.
    std::string preview;
    // Queued from within a running step, this one waits for the next modal window, which the
    // preview command opens. The title is copied out because it is checked after that window has
    // gone.
    Script([&](LWindow* shown) { preview = Title(shown); });
    LHeadlessDriver::ChooseCommand(w, ReportViewIds::kCmdPreview);
    EXPECT_EQ(preview, "Preview");

    const std::string csv = LTestHome() + "/sorted.csv";
    // The panel's answer has to be waiting before the command is chosen, because the command asks
    // for the file while it runs.
    m_backend->ScriptFilePanel(true, csv);
    LHeadlessDriver::ChooseCommand(w, ReportViewIds::kCmdSaveCsv);
    // Stops here if no panel was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(m_backend->ShownFilePanels().empty());
    EXPECT_EQ(m_backend->ShownFilePanels().back().title, "Save to CSV");
    EXPECT_EQ(m_backend->ShownFilePanels().back().name, "Harbour Timber Invoices Report.csv");
    // The report writes the comparison file itself, after the sorts above, so equal bytes show
    // that the window saved the report in its sorted order.
    const std::string expected = LTestHome() + "/expected.csv";
    ASSERT_TRUE(report.WriteCsvFile(expected.c_str()));
    EXPECT_EQ(LTestReadFile(csv), LTestReadFile(expected));
    // Two empty files would also compare equal; finding the quoted invoice number rules that out.
    EXPECT_NE(LTestReadFile(csv).find("\"2\""), std::string::npos);
  });
}

TEST_F(ReportViewWindowTest, ThePdfIsWrittenWhereChosenAndALockedFileIsRefusedInWords) {
  LInvoicesReport report(&m_profile, m_period, 7, false, m_customers);
  // Holds a slash, which a file name cannot contain, and is long enough to be cut. The company and
  // a blank take 15 of the 49 bytes, so 34 bytes of the title remain and the cut falls just after
  // "long ".
  report.Title = "Invoices 2024/03 and a title long enough to be cut";
  ShowWith(report, [&](LReportViewWindow* w) {
    const std::string folder = LTestHome() + "/pdfs";
    (void)mkdir(folder.c_str(), 0700);
    m_backend->ScriptFilePanel(true, folder + "/invoices.pdf");
    LHeadlessDriver::ChooseCommand(w, ReportViewIds::kCmdSavePdf);
    const LFilePanelRequest& asked = m_backend->ShownFilePanels().back();
    EXPECT_EQ(asked.title, "Save As PDF");
    // "<company> <title>" cut to 49 bytes, "/" as "-".
    EXPECT_EQ(asked.name, std::string("Harbour Timber Invoices 2024-03 and a title long enough").substr(0, 49) + ".pdf")
        << "the panel adds the extension the cut took";
    EXPECT_EQ(LTestReadFile(folder + "/invoices.pdf").substr(0, 5), "%PDF-");
    // What is remembered is the folder of the chosen file, without the file's name.
    LShortString kept;
    (void)LGetSetting("Settings", "SavePDFFolder", "", &kept);
    EXPECT_EQ(std::string(kept.c_str()), folder);

    // Print: the print panel for the report's one page, printed into the file the user named.
    LTestAcceptingPrintPanel panel;
    panel.m_destination = folder + "/printed.pdf";
    LSetPrintPanel(&panel);
    LHeadlessDriver::ChooseCommand(w, ReportViewIds::kCmdPrint);
    // The panel is a local object, so it must be taken out again before this step ends, or the
    // installed pointer would outlive it.
    LSetPrintPanel(nullptr);
    EXPECT_EQ(panel.m_shown, 1) << testing::PrintToString(panel.m_failures);
    std::string text, info;
    EXPECT_EQ(LTestRun({"/usr/bin/pdfinfo", panel.m_destination}, &info), 0);
    // The run of blanks is pdfinfo's own column alignment and has to match exactly.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_EQ(LTestRun({"/usr/bin/pdftotext", panel.m_destination, "-"}, &text), 0);
    EXPECT_NE(text.find("1,200.00"), std::string::npos) << text;

    // A file another program holds locked is not touched.
    const std::string locked = folder + "/locked.pdf";
    LTestWriteFile(locked, "held");
    // A flock lock belongs to the open file description, not to the process. The save opens the
    // file for itself and so meets this lock as it would another program's, although both run in
    // the same process. The descriptor must stay open until the checks are done, because closing
    // it releases the lock.
    const int fd = open(locked.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    m_backend->ScriptFilePanel(true, locked);
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, ReportViewIds::kCmdSavePdf);
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Save to PDF");
    const auto& alert = m_backend->ShownAlerts().back();
    // The two texts are joined so that the check does not depend on which of them carries the
    // words.
    EXPECT_NE((alert.messageText + alert.informativeText).find("in use by another application"), std::string::npos);
    // The old content must survive: a save that emptied the file before finding the lock would
    // fail here.
    EXPECT_EQ(LTestReadFile(locked), "held");
    close(fd);
  });
}

TEST_F(ReportViewWindowTest, TheReportGoesByEmailAsAPdfToARealServer) {
  const std::string folder = LTestHome() + "/smtp-view-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  LInvoicesReport report(&m_profile, m_period, 7, false, m_customers);
  ShowWith(report, [&](LReportViewWindow* w) {
    // This step answers the address prompt that the e-mail command opens on top of the report
    // window, so it is queued before the command.
    Script([](LWindow* ask) {
      EXPECT_EQ(Title(ask), "Email Address");
      LSetControlText(ask, 103, "boss@harbour.example");
      ask->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, ReportViewIds::kCmdEmail);
  });
  // Waits instead of looking at once, as the message may still be on its way when the window has
  // closed. If none arrives, the commands the server received are printed.
  ASSERT_TRUE(server.WaitForMessages(1, 20000)) << server.Commands();
  std::string read;
  EXPECT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                      server.MessagePath(1), folder},
                     &read),
            0)
      << read;
  EXPECT_NE(read.find("to: boss@harbour.example"), std::string::npos) << read;
  EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
  // The search for the amount starts at the "pdftext:" mark, so it has to be found in the text of
  // the attached PDF. If the mark is missing, the search starts at npos and the check fails.
  EXPECT_NE(read.find("1,200.00", read.find("pdftext:")), std::string::npos) << read;
  LShortString remembered;
  (void)LGetSetting("Settings", "ReportEmail", "", &remembered);
  EXPECT_STREQ(remembered.c_str(), "boss@harbour.example");
  LTestRemoveTree(folder);
}

TEST_F(ReportViewWindowTest, TheReportGoesByFaxAsAPdfToTheNumbersAddressAtTheGateway) {
  const std::string folder = LTestHome() + "/smtp-fax-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  ASSERT_TRUE(LSetCurrentUserSetting("Fax", "Gateway", "fax.example"));
  // Stored beforehand so that the prompt has an earlier number to propose. The step then types a
  // different one, which tells the proposed number from the one used.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "ReportFax", "441619990000"));
  LInvoicesReport report(&m_profile, m_period, 7, false, m_customers);
  std::string proposed;
  ShowWith(report, [&](LReportViewWindow* w) {
    Script([&proposed](LWindow* ask) {
      EXPECT_EQ(Title(ask), "Fax Number");
      char text[260];
      // Read before the new number is typed over it, and copied into a string that outlives this
      // step's buffer.
      proposed = LGetControlText(ask, 103, text, sizeof text);
      LSetControlText(ask, 103, "441619990001");
      ask->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, ReportViewIds::kCmdFax);
  });
  EXPECT_EQ(proposed, "441619990000");
  ASSERT_TRUE(server.WaitForMessages(1, 20000)) << server.Commands();
  // The envelope lists the sender first, taken from the ReplyToEmail setting, and then the
  // recipient, each on its own line.
  EXPECT_EQ(server.Envelope(1), "office@harbour.example\n441619990001@fax.example\n");
  std::string read;
  EXPECT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                      server.MessagePath(1), folder},
                     &read),
            0)
      << read;
  EXPECT_NE(read.find("to: 441619990001@fax.example"), std::string::npos) << read;
  EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
  EXPECT_NE(read.find("1,200.00", read.find("pdftext:")), std::string::npos) << read;
  LShortString remembered;
  (void)LGetSetting("Settings", "ReportFax", "", &remembered);
  // The number typed has replaced the one stored at the start.
  EXPECT_STREQ(remembered.c_str(), "441619990001");
  // Removed so that a later test finds neither a number to propose nor a gateway.
  for (const char* key : {"ReportFax"}) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", key);
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway");
  LTestRemoveTree(folder);
}

TEST_F(ReportViewWindowTest, ARowOpensTheJournalViewOfItsAccountOrReferenceAndKeepsItsPlace) {
  // Each entry has two lines, one for account 1110 and one for 4110. The counts below depend on
  // this.
  Post("2024-03-05", "J1", "1110", "4110", 50000);
  Post("2024-03-06", "J2", "1110", "4110", 7000);
  Post("2024-04-02", "J3", "1110", "4110", 300);  // after the balance sheet's date
  const LTime date = At("2024-03-31", "12:00:00");
  const LBusinessRate* none = nullptr;
  LBalanceSheetReport sheet(&m_profile, date, none);
  ShowWith(sheet, [&](LReportViewWindow* w) {
    const std::vector<std::string> labels = ListColumn(w, 0);
    int bank = -1, total = -1;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
      // Searched for within the label, since the cell holds more than the bare number.
      if (labels[i].find("1110") != std::string::npos) bank = i;
      if (labels[i].find("Total Assets:") != std::string::npos) total = i;
    }
    // A place still at -1 means the label was not found, and selecting it would make the rest
    // meaningless.
    ASSERT_GE(bank, 0);
    ASSERT_GE(total, 0);
    // A total row names no account: nothing opens (no modal window is scripted for it).
    LListViewSelectRow(w, ReportViewIds::kList, total);
    w->SendCommandNow(ReportViewIds::kCmdOpenRow, 0);
    // The bank's row opens its lines from the first ledger day to the sheet's date.
    std::vector<std::pair<std::string, std::string>> shown;
    Script([&](LWindow* view) {
      EXPECT_EQ(Title(view), "View Journal - General Ledger Transactions");
      shown = JournalRows(view);
    });
    LListViewSelectRow(w, ReportViewIds::kList, bank);
    w->SendCommandNow(ReportViewIds::kCmdOpenRow, 0);
    // One line each from J1 and J2. J3 falls on 2 April, after the sheet's date, and the 4110
    // lines of the entries are left out because the view is limited to the row's account.
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& [reference, account] : shown) EXPECT_NE(account.find("1110"), std::string::npos) << account;
    EXPECT_EQ(LListViewGetSelectedRow(w, ReportViewIds::kList), bank) << "the same row after the report was made again";
  });

  LShortString account("1110");
  LAccountEnquiryReport enquiry(&m_profile, m_period, account);
  ShowWith(enquiry, [&](LReportViewWindow* w) {
    const std::vector<std::string> references = ListColumn(w, 1);
    int row = -1;
    for (int i = 0; i < static_cast<int>(references.size()); ++i)
      if (references[i] == "J2") row = i;
    ASSERT_GE(row, 0);
    // Sorted by the reference, descending, the rows keep that order once made again.
    LListViewSortByColumn(w, ReportViewIds::kList, 1, false);
    const std::vector<std::string> sorted = ListColumn(w, 1);
    // The sort may have moved J2, so its place is looked up afresh. Starting again from -1 keeps
    // the place found before the sort from passing the check.
    row = -1;
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i)
      if (sorted[i] == "J2") row = i;
    ASSERT_GE(row, 0);
    std::vector<std::pair<std::string, std::string>> shown;
    Script([&](LWindow* view) { shown = JournalRows(view); });
    LListViewSelectRow(w, ReportViewIds::kList, row);
    LHeadlessDriver::Settle();
    w->SendCommandNow(ReportViewIds::kCmdOpenRow, 0);
    // Both lines of J2, the bank's and the sales'.
    ASSERT_EQ(shown.size(), 2u);
    // Here the row leads to its reference, where the balance sheet's row led to its account. The
    // two rows are therefore the two sides of one entry, not the same side of two entries.
    for (const auto& [reference, line] : shown) EXPECT_EQ(reference, "J2");
    EXPECT_EQ(LListViewGetSelectedRow(w, ReportViewIds::kList), row);
    // Compares the whole column, because a matching selected row alone would not show that the
    // other rows kept their order.
    EXPECT_EQ(ListColumn(w, 1), sorted);
  });
}

TEST_F(ReportViewWindowTest, AReportWithoutDataRowsSaysSoInsteadOfOpening) {
  // All the invoices of the fixture are dated March 2024, so this period finds none.
  LReportPeriod empty{At("2030-01-01", "00:00:00"), At("2030-01-31", "23:59:59")};
  LInvoicesReport report(&m_profile, empty, 7, false, m_customers);
  m_backend->ScriptAlertAnswer(0);
  // Calls Show directly, since ShowWith expects a window and a true result.
  EXPECT_FALSE(report.Show(nullptr));
  ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Reports");
  const auto& alert = m_backend->ShownAlerts()[0];
  EXPECT_NE((alert.messageText + alert.informativeText).find("There is no information available for this report."),
            std::string::npos);
}

TEST(ReportColumnSortTest, EachKindSortsByItsOwnRuleAndEqualRowsKeepTheirOrder) {
  // The two columns differ in their fourth value, and the checks below show the effect: "Name"
  // sorts as text and "Value" as a number. The end entry closes the array, leaving 0 and 1 as the
  // valid columns.
  static const LReportColumn columns[] = {{"Name", 10, 0, 0, 0}, {"Value", 10, 0, 1, 0}, kReportColumnsEnd};
  LReportTable table(nullptr, columns, true, true);
  for (const char* const* row : std::initializer_list<const char* const*>{
           (const char* const[]){"b10", "10%"}, (const char* const[]){"b9", "9%"}, (const char* const[]){"B9", ""},
           (const char* const[]){"a", "2.5%"}})
    table.AddRow(kReportRowData, 0, 0, false, {row[0], row[1]});
  table.AddRow(kReportRowTotal, 0, 0, false, {"Total", "21.5%"});
  // By value the order is empty, 2.5, 9, 10, which gives B9, a, b9, b10. As text, "10%" would come
  // before "9%".
  ASSERT_TRUE(LSortReportRowsByColumn(table, 1, true));
  EXPECT_EQ((std::vector<std::string>{table.RowAt(0)->CellText(0), table.RowAt(1)->CellText(0),
                                      table.RowAt(2)->CellText(0), table.RowAt(3)->CellText(0),
                                      table.RowAt(4)->CellText(0)}),
            (std::vector<std::string>{"B9", "a", "b9", "b10", "Total"}))
      << "numbers by value, the empty cell first, the total last";
  // "B9" and "b9" count as equal here, so their order comes from the sort before: the empty value
  // had put B9 ahead, although b9 was added first. Natural order reads the digits as a number and
  // places b9 before b10, where a plain text sort would do the opposite.
  ASSERT_TRUE(LSortReportRowsByColumn(table, 0, true));
  EXPECT_EQ((std::vector<std::string>{table.RowAt(0)->CellText(0), table.RowAt(1)->CellText(0),
                                      table.RowAt(2)->CellText(0), table.RowAt(3)->CellText(0)}),
            (std::vector<std::string>{"a", "B9", "b9", "b10"}))
      << "texts in the natural order, equal ones as they were";
  // Column 2 is the end entry, not a column, so the sort is refused.
  EXPECT_FALSE(LSortReportRowsByColumn(table, 2, true));
}
