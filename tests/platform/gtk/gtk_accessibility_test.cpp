// The controls as an assistive tool reads them: a screen reader's library, on a private session
// bus with the accessibility bus it starts, reads the names, tooltips and enabled states of a
// window's buttons, and the title of each dialog and message box while it is up. The program is this test binary run again under that bus with the
// accessibility bridge on (the test command turns it off for every other test).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include "app/desktop/about_box.h"
#include "app/desktop/crash_reports.h"
#include "platform/views/associated_data.h"
#include "platform/views/date_picker.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/atspi_child.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "windows/ledger/budget_windows.h"
#include "windows/ledger/cheque_list_window.h"
#include "windows/ledger/journal_list_window.h"
#include "windows/ledger/mileage_windows.h"
#include "windows/output/backup_restore.h"
#include "windows/purchases/bill_list_window.h"
#include "windows/purchases/purchase_order_list_window.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/item_list_window.h"
#include "windows/sales/payment_list_window.h"
#include "windows/sales/sales_document_list_window.h"
#include "windows/sales/salesperson_windows.h"

namespace {

constexpr const char* kReaderPython = "/usr/bin/python3";

class GtkAccessibilityTest : public GtkTest {};

TEST_F(GtkAccessibilityTest, AnAssistiveToolReadsButtonNamesTooltipsAndEnabledStates) {
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    const std::vector<std::string> child = LAccessibilityChildArgs("GtkAccessibilityTest.AnAssistiveToolReadsButton*");
    ASSERT_FALSE(child.empty());
    // The bus, the reader and a sanitizer build of the program take their time to start.
    EXPECT_EQ(Run(child, 6 * kPatienceMs), 0);
    return;
  }
  OpenAndWaitForFocus();
  enum { kNew = 1001, kDelete = 1002, kPosted = 1003 };
  LCreatePushButton(&window, kNew, "New", 10, 10, 80, 24);
  LCreatePushButton(&window, kDelete, "Delete", 100, 10, 80, 24);
  LCreateCheckBoxAt(&window, kPosted, "Posted only", 10, 50, 160, 20);
  const LShortcutRow shortcuts[] = {{0x1004E, 0, 0, kNew}};  // Ctrl+N
  const LToolTipRow rows[] = {{kNew, "Add a new credit note"}, {kDelete, "Delete the credit note"}};
  LSetToolTips(&window, rows, 2, shortcuts, 1);
  LEnableControl(&window, kDelete, false);
  enum { kDue = 1004 };
  ASSERT_NE(LCreateDatePicker(&window, kDue, 10, 80, 160, 0), nullptr);
  LDatePickerSetTime(&window, kDue, 1772841600);  // 2026-03-07
  std::string due = LFindDatePicker(&window, kDue)->Model().Text();
  std::string out = LTestHome() + "/atspi.txt";
  std::string reader = std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/atspi_reader.py";
  ASSERT_EQ(Run({kReaderPython, reader, std::to_string(getpid()), "4", out}, 3 * kPatienceMs), 0) << LTestReadFile(out);
  std::string seen = LTestReadFile(out);
  EXPECT_NE(seen.find("push button|New|Add a new credit note (Ctrl+N)|enabled\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("push button|Delete|Delete the credit note|disabled\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("check box|Posted only||enabled\n"), std::string::npos) << seen;
  // The date field says what it is and the date it shows.
  EXPECT_NE(seen.find("date editor|" + due + "||enabled\n"), std::string::npos) << seen;
}

// While a dialog or message box runs: once the window of the title is on the screen, a reader
// script is started with the program's id, the title, its output file and the extra arguments, and
// reads the program through the bus while the window's own loop runs on (so the program answers
// it); when the reader is done, the window is ended as a close would end it.
class WindowReading : public LTimerCallback {
 public:
  WindowReading(const char* script, const char* title, std::vector<std::string> extra = {})
      : m_script(script), m_title(title), m_extra(std::move(extra)) {}
  ~WindowReading() {
    if (m_reader > 0) {
      kill(m_reader, SIGKILL);
      waitpid(m_reader, nullptr, 0);
    }
  }
  void OnTimer(uint64_t) override {
    GtkWindow* shown = Shown();
    if (m_reader < 0 && shown) Start();
    // A window that never shows with the title ends all the same, unread.
    if (m_since < 0) m_since = LGetBackend()->NowMs();
    if (m_reader < 0 && LGetBackend()->NowMs() - m_since > 3 * kPatienceMs) {
      seen = "no window titled " + m_title;
      End(nullptr);
      return;
    }
    int wait = 0;
    if (m_reader > 0 && waitpid(m_reader, &wait, WNOHANG) == m_reader) {
      m_reader = 0;
      status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
      seen = LTestReadFile(Output());
      End(shown);
      return;
    }
    LGetBackend()->AddTimer(50, this);
  }
  int status = -1;
  std::string seen;

 private:
  GtkWindow* Shown() const {
    GtkWindow* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
      const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
      if (title && m_title == title && gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = GTK_WINDOW(l->data);
    }
    g_list_free(tops);
    return shown;
  }
  static std::string Output() { return LTestHome() + "/read.txt"; }
  void Start() {
    std::vector<std::string> args = {kReaderPython, std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/" + m_script,
                                     std::to_string(getpid()), m_title, Output()};
    args.insert(args.end(), m_extra.begin(), m_extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_reader, argv[0], nullptr, nullptr, argv.data(), environ) != 0) m_reader = 0;
  }
  static void End(GtkWindow* shown) {
    if (shown && GTK_IS_DIALOG(shown)) {
      gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_DELETE_EVENT);
    } else if (LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow()) {
      if (auto* w = static_cast<LWindow*>(LWindowOfContentView(modal->ContentView()))) w->EndDialog(kLCmdCancel);
    }
  }
  std::string m_script;
  std::string m_title;
  std::vector<std::string> m_extra;
  pid_t m_reader = -1;  // -1 not started, 0 ended
  int64_t m_since = -1;
};

// Runs the test of the filter once in a child on its own bus for each name, the name given to the
// child as QM_ATSPI_TITLE.
void RunAccessibilityChildEach(const std::string& filter, const std::vector<std::string>& names,
                               const std::function<int(const std::vector<std::string>&)>& run) {
  for (const std::string& name : names) {
    std::vector<std::string> child = LAccessibilityChildArgs(filter);
    ASSERT_FALSE(child.empty());
    const auto mark = std::find(child.begin(), child.end(), "QM_ATSPI_CHILD=1");
    ASSERT_NE(mark, child.end());
    child.insert(mark, "QM_ATSPI_TITLE=" + name);
    EXPECT_EQ(run(child), 0) << name;
  }
}

// Each window is read in a run of its own: the bridge of a run that already ended another window
// may be asked about that window's parts while the next one is read.
TEST_F(GtkAccessibilityTest, AnAssistiveToolReadsTheTitleOfEachDialogAndMessageBox) {
  const std::string data = LTestHome();
  const struct {
    const char* title;
    std::function<void()> open;
  } windows[] = {
      {"About Quillmere", [&] { LRunAboutBox(window.m_view); }},
      {"Back Up Data", [&] { (void)LRunBackupDlg(window.m_view, data.c_str()); }},
      {"Abnormal Termination Detected", [&] { AskAboutAbnormalTermination(window.m_view, time(nullptr) - 60); }},
      {"Confirm Delete",
       [&] { (void)AskWithTwoButtons(window.m_view, "Delete the business?", "Confirm Delete", "Yes, Delete", "Cancel"); }},
      {"Web Access", [&] { LShowErrorBox(&window, "Web access could not be turned on.", "Web Access"); }},
      // A message without a caption of its own carries the program's name.
      {"Quillmere", [&] { LShowErrorMessage(&window, "The file could not be read."); }},
  };
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    std::vector<std::string> titles;
    for (const auto& w : windows) titles.emplace_back(w.title);
    RunAccessibilityChildEach("GtkAccessibilityTest.AnAssistiveToolReadsTheTitle*", titles,
                              [&](const std::vector<std::string>& child) { return Run(child, 6 * kPatienceMs); });
    return;
  }
  OpenAndWaitForFocus();
  const char* wanted = getenv("QM_ATSPI_TITLE");
  ASSERT_NE(wanted, nullptr);
  for (const auto& w : windows) {
    if (std::string(wanted) != w.title) continue;
    WindowReading reading("atspi_titles.py", w.title);
    backend->AddTimer(50, &reading);
    w.open();
    EXPECT_EQ(reading.status, 0) << w.title << " not read; the bus showed:\n" << reading.seen;
  }
}

// Every list window as a screen reader meets it: its list is a table whose column headers, row
// count, rows and cells the bus gives, with the sort the list shows. Each window is read in a
// child of its own, as the titles are.
class GtkListReadingTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped() || !LIsAccessibilityChild()) return;
    OpenBusiness("gtk-list-reading",
                 {{"Suppliers/1.dat", "Name=Quay%20Timber&Phone=555-0140&Balance=125050"},
                  {"Items/OAK.dat", "Description=Oak%20board&Value=1250&Cost=800&Quantity=14.000000"},
                  {"Invoices/1001.dat", "Customer=Harbour%20Cafe&Date=2026-11-02&Total=12000&AmountPaid=2000"},
                  {"Misc/Invoice.dat", "FirstTimeUse=0"},
                  {"Misc/Options.dat", "InvoiceListFilterType=All"}});
    LDataRecord customer;
    customer.Get(m_business.m_customers->Folder(), "Harbour Cafe");
    customer.SetString("Balance", "12550");
    customer.SetString("Phone", "555-0100");
    ASSERT_TRUE(customer.Commit());
  }
};

TEST_F(GtkListReadingTest, AnAssistiveToolReadsEveryListWindowAsATable) {
  // The window, how it opens, and a cell of its first row where the book gives it one.
  const struct {
    const char* title;
    std::function<void(LProfile&)> open;
    const char* firstCell;
  } lists[] = {
      {"Customers", [](LProfile& p) { ShowCustomerList(nullptr, p); }, "Harbour Cafe"},
      {"Items", [](LProfile& p) { ShowItemList(nullptr, p); }, "OAK"},
      {"Invoices", [](LProfile& p) { ShowInvoiceList(nullptr, p); }, "1001"},
      {"Quotes", [](LProfile& p) { ShowQuoteList(nullptr, p); }, nullptr},
      {"Sales Orders", [](LProfile& p) { ShowSalesOrderList(nullptr, p); }, nullptr},
      {"Payments", [](LProfile& p) { ShowPaymentList(nullptr, p, false); }, nullptr},
      {"Credit Notes", [](LProfile& p) { ShowCreditNoteList(nullptr, p); }, nullptr},
      {"Salespeople", [](LProfile& p) { ShowSalesPersonList(nullptr, p); }, nullptr},
      {"Suppliers", [](LProfile& p) { ShowSupplierList(nullptr, p); }, "Quay Timber"},
      {"Purchase Orders", [](LProfile& p) { ShowPurchaseOrderList(nullptr, p); }, nullptr},
      {"Accounts Payable", [](LProfile& p) { ShowBillList(nullptr, p, LBillListKind::kBills); }, nullptr},
      {"View Journal", [](LProfile& p) { ShowJournalList(nullptr, p); }, nullptr},
      {"Check List", [](LProfile& p) { ShowChequeList(nullptr, p); }, nullptr},
      {"Budgets", [](LProfile& p) { ShowBudgetList(nullptr, p); }, nullptr},
      {"Vehicle List", [](LProfile& p) { ShowVehicleList(nullptr, p); }, nullptr},
  };
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    std::vector<std::string> titles;
    for (const auto& l : lists) titles.emplace_back(l.title);
    RunAccessibilityChildEach("GtkListReadingTest.*", titles,
                              [&](const std::vector<std::string>& child) { return Run(child, 6 * kPatienceMs); });
    return;
  }
  const char* wanted = getenv("QM_ATSPI_TITLE");
  ASSERT_NE(wanted, nullptr);
  for (const auto& l : lists) {
    if (std::string(wanted) != l.title) continue;
    // The reader waits for the rows the book gives the list.
    WindowReading reading("atspi_tables.py", l.title, {"5", l.firstCell ? "1" : "0"});
    backend->AddTimer(50, &reading);
    l.open(m_business);
    ASSERT_EQ(reading.status, 0) << l.title << " has no table; the bus showed:\n" << reading.seen;
    // The first table line: table|name|rows|columns|headers|selected|sort.
    std::istringstream lines(reading.seen);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << reading.seen;
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) fields.push_back(part);
    fields.resize(7);
    EXPECT_EQ(fields[0], "table") << reading.seen;
    EXPECT_GE(std::atoi(fields[3].c_str()), 1) << "columns\n" << reading.seen;
    EXPECT_NE(fields[4].find_first_not_of(';'), std::string::npos) << "headers named\n" << reading.seen;
    if (l.firstCell) {
      EXPECT_GE(std::atoi(fields[2].c_str()), 1) << reading.seen;
      const size_t row = reading.seen.find("\nrow|0|");
      ASSERT_NE(row, std::string::npos) << reading.seen;
      const std::string cells = reading.seen.substr(row + 7, reading.seen.find('\n', row + 1) - row - 7);
      EXPECT_NE((";" + cells + ";").find(std::string(";") + l.firstCell + ";"), std::string::npos) << reading.seen;
      EXPECT_NE(fields[6], "") << "the sort is read from the header\n" << reading.seen;
    }
  }
}

}  // namespace
