// The reports of the desktop against their two peers: each statement is run as a user runs it
// (its option dialog filled, its report window open, the window's Save as CSV), the same report
// of the same parameters is downloaded from the real web server, and the independent double-entry
// tool reads the journal made from the business's day files. The desktop's CSV equals the web's
// byte for byte, the window's rows are the file's, and the figures are the tool's: the balance
// sheet, the income statement, the trial balance and the general ledger (which the web pages do
// not offer; it is held to the tool alone).
#include <string>
#include <vector>

#include "business/ledger/journal_entries.h"
#include "foundation/files/csv.h"
#include "foundation/settings/settings_store.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/reports/ledger_peer.h"
#include "tests/web/pages/purchase_pages_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/progress_window.h"
#include "windows/reports/report_option_dialogs.h"
#include "windows/reports/report_selection_dialog.h"
#include "windows/reports/report_view_window.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows ParseCsv(const std::string& text) {
  Rows rows;
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    std::string line = text.substr(start, stop - start);
    start = stop + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    for (LCsvFieldTokenizer t(line.c_str()); !t.AtEnd(); t.Next()) cells.push_back(t.Field());
    rows.push_back(cells);
  }
  return rows;
}

class DesktopReportPeersTest : public PurchasePagesTest {
 protected:
  void SetUp() override {
    PurchasePagesTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LInstallProgressWindow();
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    LInstallReportViewPresenter();
    LForgetReportOptionChoices();
    for (auto [number, description, type] :
         {std::tuple{"1200", "Accounts Receivable", 1}, {"4110", "Sales", 4}, {"3100", "Capital", 3},
          {"2300", "Loan", 2}})
      LTestAddAccount(profile.DataFolder(), number, description, type, 0, false);
    SetMisc(kMiscOptions, "DefAccount1Number", "1200");
    SetMisc(kMiscOptions, "DefAccount2Number", "4110");
    Journal("2026-01-05", "J1", "1110", "3100", 1000000);
    Journal("2026-02-10", "J2", "1110", "2300", 250000);
    Journal("2026-02-28", "J3", "6110", "1110", 120000);
    Journal("2026-03-01", "J4", "1110", "4110", 33333);  // on the start day
    Journal("2026-03-31", "J5", "6110", "1110", 4999);   // on the end day
    Journal("2026-04-01", "J6", "1110", "4110", 777);    // after
    StartServer();
    m_user = LogOn("user@example.com");
    ASSERT_TRUE(m_peer.Export(profile.DataFolder(), LTestHome() + "/books.journal", true));
  }
  void TearDown() override {
    LForgetReportOptionChoices();
    (void)LSetReportPresenter(nullptr);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    PurchasePagesTest::TearDown();
  }
  void Journal(const char* date, const char* reference, const char* debit, const char* credit, int64_t amount) {
    LJournalEntryValues values;
    values.date = date;
    values.journal = "General";
    values.reference = reference;
    values.userName = "clerk";
    values.memo.AssignText("entry");
    values.lines = {{debit, amount}, {credit, -amount}};
    LJournalEntryResult result;
    ASSERT_TRUE(RecordJournalEntry(profile, values, LAnswers(), result).IsSaved()) << reference;
  }
  static LTime Noon(const char* date) {
    LTime time = 0;
    LParseDateTime(&time, date, "12:00:00");
    return time;
  }
  // Runs report number as a user does: fill works its option dialog before View; the report
  // window's rows come back and its Save as CSV writes csv.
  Rows Desktop(int number, const std::function<void(LWindow*)>& fill, const std::string& csv) {
    Rows rows;
    auto window = [&] {
      auto* w = dynamic_cast<LReportViewWindow*>(LTestModal());
      ASSERT_TRUE(w) << "no report window";
      LHeadlessDriver::Settle();
      const int columns = w->Report().ColumnCount();
      std::string text;
      for (int row = 0; row < LListViewGetRowCount(w, LReportViewIds::kList); ++row) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) {
          LListViewGetItemLongText(w, LReportViewIds::kList, row, c, &text);
          cells.push_back(text);
        }
        rows.push_back(cells);
      }
      m_backend->ScriptFilePanel(true, csv);
      LHeadlessDriver::ChooseCommand(w, LReportViewIds::kCmdSaveCsv);
      w->SendCommandNow(kLCmdCancel, 0);
    };
    m_backend->ScriptModalStep([&] {
      LWindow* w = LTestModal();
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      fill(w);
      // The report window is the next modal window once the dialog has gone.
      m_backend->ScriptModalStep(window);
      w->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
      EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
    });
    RunSelectedReport(nullptr, profile, number);
    return rows;
  }
  static std::function<void(LWindow*)> Period(const char* start, const char* end, int startId = 105, int endId = 107) {
    return [=](LWindow* w) {
      LDatePickerSetTime(w, startId, Noon(start));
      LDatePickerSetTime(w, endId, Noon(end));
    };
  }
  // The web's CSV of the same report: the form posted with "Save Report as CSV", then the file.
  std::string Web(const char* form, const std::string& fields, const char* endpoint) {
    const std::string handed = Submit(m_user, form, fields + "&3000=1", "Generate");
    EXPECT_NE(handed.find(endpoint + 1), std::string::npos) << handed.substr(0, 600);
    return BodyOf(LTestExchange(port,
                                std::string("GET ") + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                    m_user + "\r\n",
                                60000));
  }
  // The window shows the file's cells, its first column after the blanks of its indent.
  static void ExpectWindowShowsFile(const Rows& window, const Rows& file) {
    ASSERT_GE(file.size(), 1u);
    Rows shown;
    for (size_t i = 1; i < file.size(); ++i)
      if (!file[i].empty()) shown.push_back(file[i]);
    ASSERT_EQ(window.size(), shown.size());
    for (size_t i = 0; i < window.size(); ++i) {
      std::vector<std::string> cells = window[i];
      cells[0].erase(0, cells[0].find_first_not_of(' '));
      if (cells.size() > shown[i].size()) cells.resize(shown[i].size());
      for (std::string& cell : cells) cell.erase(cell.find_last_not_of(' ') + 1);
      EXPECT_EQ(cells, shown[i]) << "row " << i;
    }
  }
  int64_t Money(const std::string& text) { return text.empty() ? 0 : profile.ParseMoney(text.c_str()); }
  // The amount in column of the first file row whose first cell, without its indent, is label.
  int64_t Cell(const Rows& rows, const std::string& label, size_t column = 1) {
    for (const auto& row : rows)
      if (!row.empty() && row[0].substr(row[0].find_first_not_of(' ') == std::string::npos ? 0 : row[0].find_first_not_of(' ')) == label)
        return row.size() > column ? Money(row[column]) : 0;
    ADD_FAILURE() << "no row " << label;
    return INT64_MIN;
  }
  // The tool's amount of the row label after the section heading.
  static int64_t ToolAmount(const std::vector<std::vector<std::string>>& rows, const char* section, const char* label) {
    bool in = section == nullptr;
    for (const auto& row : rows) {
      if (row.empty()) continue;
      if (section && row[0] == section) in = true;
      if (in && row[0] == label) return row.size() > 1 && !row[1].empty() ? ParseLedgerAmount(row[1].c_str()) : 0;
    }
    ADD_FAILURE() << "the tool has no row " << label;
    return INT64_MIN;
  }

  LHeadlessBackend* m_backend = nullptr;
  std::string m_user;
  LLedgerPeer m_peer;
};

}  // namespace

TEST_F(DesktopReportPeersTest, TheStatementsOfTheWindowAreTheWebsAndTheToolsFigures) {
  bool ok = true;
  const std::string folder = LTestHome();

  // The balance sheet at the end of March.
  const Rows sheetWindow = Desktop(0, [](LWindow* w) { LDatePickerSetTime(w, 105, Noon("2026-03-31")); },
                                   folder + "/sheet.csv");
  const std::string sheetCsv = LTestReadFile(folder + "/sheet.csv");
  EXPECT_EQ(sheetCsv, Web("/reportdate", "1002=2026-03-31&report=9", "/generatereportdate"));
  const Rows sheet = ParseCsv(sheetCsv);
  ExpectWindowShowsFile(sheetWindow, sheet);
  const auto bs = m_peer.Csv(kLJournalTool, {"bse", "-e", "2026-04-01"}, &ok);
  const int64_t assets = ToolAmount(bs, "Assets", "total"), liabilities = ToolAmount(bs, "Liabilities", "total");
  EXPECT_EQ(Cell(sheet, "Total Assets:"), assets);
  EXPECT_EQ(Cell(sheet, "Total Liabilities:"), liabilities);
  EXPECT_EQ(Cell(sheet, "Total Equity:"), assets - liabilities);
  EXPECT_NE(assets, 0);

  // The income statement of March, its first and last day included.
  const Rows incomeWindow = Desktop(2, Period("2026-03-01", "2026-03-31"), folder + "/income.csv");
  const std::string incomeCsv = LTestReadFile(folder + "/income.csv");
  EXPECT_EQ(incomeCsv, Web("/reportperiod", "1002=2026-03-01&1003=2026-03-31&report=10", "/generatereportperiod"));
  const Rows income = ParseCsv(incomeCsv);
  ExpectWindowShowsFile(incomeWindow, income);
  const auto is = m_peer.Csv(kLJournalTool, {"is", "-b", "2026-03-01", "-e", "2026-04-01"}, &ok);
  EXPECT_EQ(Cell(income, "Net Profit"), ToolAmount(is, nullptr, "Net:"));
  EXPECT_EQ(Cell(income, "Net Profit"), 33333 - 4999);

  // The trial balance of February and March: every account's movement.
  const Rows trialWindow = Desktop(6, Period("2026-02-01", "2026-03-31"), folder + "/trial.csv");
  const std::string trialCsv = LTestReadFile(folder + "/trial.csv");
  EXPECT_EQ(trialCsv, Web("/reportperiod", "1002=2026-02-01&1003=2026-03-31&report=14", "/generatereportperiod"));
  const Rows trial = ParseCsv(trialCsv);
  ExpectWindowShowsFile(trialWindow, trial);
  const auto moved = m_peer.Csv(kLJournalTool, {"bal", "--flat", "-b", "2026-02-01", "-e", "2026-04-01"}, &ok);
  int accounts = 0;
  for (const auto& row : trial) {
    if (row.size() < 4 || row[0].empty() || row[0] == "Account") continue;
    const std::string number = row[0].substr(0, row[0].find(' '));
    int64_t tool = 0;
    for (const auto& line : moved)
      if (line.size() > 1 && line[0] == number) tool = ParseLedgerAmount(line[1].c_str());
    EXPECT_EQ(Money(row[2]) - Money(row[3]), tool) << number;
    ++accounts;
  }
  EXPECT_EQ(accounts, 4) << "the bank, the loan, the rent and the sales moved";

  // The general ledger of the bank for March: its lines are the tool's register, its closing
  // balance the tool's balance.
  const Rows ledgerWindow = Desktop(
      27,
      [](LWindow* w) {
        LPullDownSelectText(w, 103, "1110 Bank");
        LDatePickerSetTime(w, 108, Noon("2026-03-01"));
        LDatePickerSetTime(w, 110, Noon("2026-03-31"));
      },
      folder + "/ledger.csv");
  const Rows ledger = ParseCsv(LTestReadFile(folder + "/ledger.csv"));
  ExpectWindowShowsFile(ledgerWindow, ledger);
  const auto reg = m_peer.Register({"^1110$", "-b", "2026-03-01", "-e", "2026-04-01"}, &ok);
  std::vector<int64_t> lines;
  for (const auto& row : ledger)
    if (row.size() >= 6 && !row[1].empty() && row[2] != "Opening Balance" && row[0] != "Date")
      lines.push_back(Money(row[3]) - Money(row[4]));
  std::vector<int64_t> toolLines;
  for (const auto& [date, amount] : reg) toolLines.push_back(amount);
  EXPECT_EQ(lines, toolLines);
  int64_t closing = INT64_MIN;
  for (const auto& row : ledger)
    if (row.size() >= 6 && row[2] == "Closing Balance") closing = Money(row[5].substr(0, row[5].size() - 3));
  EXPECT_EQ(closing, m_peer.Balance({"^1110$", "-e", "2026-04-01"}, &ok));
  EXPECT_TRUE(ok) << "the tool failed";
}
