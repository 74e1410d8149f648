// Two reconcilers of one account, the desktop window and the web page of the real server on
// loopback: a reconciliation finished in the window while the page is open makes the page's
// Reconcile refuse; one finished on the page while the window is open makes the window's refuse,
// with its entries listed again. Neither writes anything when refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "business/ledger/journal_entries.h"
#include "business/ledger/reconcile_files.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/ledger/ofx_files.h"
#include "tests/web/pages/purchase_pages_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/bank_import_window.h"
#include "windows/ledger/reconcile_window.h"

namespace {

namespace ReconcileIds = LReconcileIds;

constexpr char kState[] = "name='reconstate' id='reconstate' value='";
// The page's rows as its form posts them ticked: OPEN and CHQ1.
constexpr char kTicks[] =
    "1003=2024-03-15&1004=%244%2C987.71&rowscount=2&2000=on&2002=2024-03-01&2004=OPEN&2008=%245%2C000.00&2010=&"
    "2011=on&2013=2024-03-02&2015=CHQ1&2019=&2021=%2412.29&date=2024-03-15&currentBankAccount=1110";

class ReconcileWindowWebTest : public PurchasePagesTest {
 protected:
  void SetUp() override {
    PurchasePagesTest::SetUp();
    Record("2024-03-01", "OPEN", 500000);
    Record("2024-03-02", "CHQ1", -1229);
    StartServer();
    user = LogOn("user@example.com");
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    PurchasePagesTest::TearDown();
  }
  void Record(const char* date, const char* reference, int64_t amount) {
    LJournalEntryValues values;
    values.date = date;
    values.journal = "General";
    values.reference = reference;
    values.memo.AssignText(reference);
    values.userName = "clerk";
    values.lines = {{"1110", amount}, {"3999", -amount}};
    LJournalEntryResult result;
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    ASSERT_TRUE(RecordJournalEntry(profile, values, answers, result).IsSaved());
  }
  // The statement uploaded on the start page with curl, as a browser sends it.
  void Upload(const std::vector<OfxTxn>& lines = {{"20240301", "5000.00", "F1", "OPENING", ""},
                                                   {"20240303", "-12.29", "F2", "SHOP", ""}}) {
    const std::string path = PathOf("march.ofx");
    LTestWriteFile(path, Sgml(lines, "123", "4987.71"));
    const std::string session = user.substr(8, user.size() - 10);
    std::string out;
    ASSERT_EQ(LTestRun({"curl", "-s", "-S", "--max-time", "20", "-b", session, "-H", "X-CSRF-Token: " + TokenOf(user),
                        "-H", "Origin: http://127.0.0.1:" + std::to_string(port), "--form-string", "1001=0$Bank",
                        "--form-string", "1003=2024-03-15", "--form-string", "1004=4987.71", "-F",
                        "1007=@" + path + ";filename=march.ofx", "--form-string", "submit=Next", "-w",
                        "\n%{http_code}", Url("/loadbankstatement?uBrowserID=3")},
                       &out),
              0);
    ASSERT_TRUE(Has(out, "recon?")) << out;
  }
  // The reconciliation page as the browser has it open: its state.
  std::string OpenPage() {
    const std::string page = BodyOf(Get("/recon?date=2024-03-15", user));
    const size_t at = page.find(kState);
    EXPECT_NE(at, std::string::npos) << page;
    return at == std::string::npos ? "" : page.substr(at + strlen(kState), 32);
  }
  std::string Change(const std::string& page, const std::string& body) { return BodyOf(PostAs(user, page, body)); }
  std::string SubmitPage(const std::string& state) {
    return Submit(user, "/recon", std::string(kTicks) + "&reconstate=" + state, "Reconcile");
  }
  // The window over the Bank account as of 15 March with both entries ticked and balanced.
  void TickAllBalanced(LReconcileWindow* w) {
    LTime day = 0;
    LParseDateTime(&day, "2024-03-15", "12:00:00");
    LDatePickerSetTime(w, ReconcileIds::kStatementDate, day);
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdDateChanged);
    ASSERT_EQ(LListViewGetRowCount(w, ReconcileIds::kLedger), 2);
    for (int row = 0; row < 2; ++row) LListViewSetRowChecked(w, ReconcileIds::kLedger, row, true);
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdLedgerTicked);
    LSetControlText(w, ReconcileIds::kNewBalance, "4987.71");
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdBalanceTyped);
    EXPECT_EQ(LTestText(w, ReconcileIds::kOutOfBalance), "$0.00");
  }
  bool During(const std::function<void(LReconcileWindow*)>& step) {
    m_backend->ScriptModalStep([step] {
      auto* w = dynamic_cast<LReconcileWindow*>(LTestModal());
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      step(w);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
    return OpenReconcileWindow(nullptr, profile, "Bank");
  }
  // The Bank account's reconciliation window as of 15 March over the statement file.
  bool DuringStatement(const std::string& statement, const std::function<void(LReconcileWindow*)>& step) {
    return During([&](LReconcileWindow* w) {
      LTime day = 0;
      LParseDateTime(&day, "2024-03-15", "12:00:00");
      LDatePickerSetTime(w, ReconcileIds::kStatementDate, day);
      LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdDateChanged);
      ASSERT_TRUE(w->LoadStatementFile(statement.c_str()));
      step(w);
    });
  }
  std::string ReconcileFile() {
    LShortString path;
    EXPECT_TRUE(GetReconcileFilePath(profile.DataFolder(), path, "1110"));
    return LTestReadFile(path.c_str());
  }

  std::string user;
  LHeadlessBackend* m_backend = nullptr;
};

TEST_F(ReconcileWindowWebTest, TheDesktopAndTheWebPageEachRefuseTheReconciliationTheOtherFinishedFirst) {
  // The page is open when the window reconciles: the page's Reconcile is refused.
  Upload();
  const std::string state = OpenPage();
  ASSERT_TRUE(During([&](LReconcileWindow* w) {
    TickAllBalanced(w);
    m_backend->ScriptAlertAnswer(1);  // no report
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  const std::string desktops = ReconcileFile();
  ASSERT_NE(desktops.find("CHQ1"), std::string::npos);
  EXPECT_TRUE(Has(SubmitPage(state), "reconciled elsewhere"));
  EXPECT_EQ(ReconcileFile(), desktops);
  EXPECT_EQ(Account("1110", "LastReconciledDate"), "2024-03-15");

  // Rolled back, the window is open when the page reconciles: the window's Reconcile is refused.
  ASSERT_TRUE(Has(Change("/reconrollback", "Account=Bank"), " "));
  ASSERT_EQ(Account("1110", "LastReconciledDate"), "");
  Upload();
  ASSERT_FALSE(During([&](LReconcileWindow* w) {
    TickAllBalanced(w);
    const std::string done = SubmitPage(OpenPage());
    ASSERT_TRUE(Has(done, "[\"go\", \"main\"]")) << done;
    const std::string pages = ReconcileFile();
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText().rfind("This account was reconciled elsewhere", 0), 0u) << w->BubbleTipText();
    EXPECT_EQ(ReconcileFile(), pages);
    EXPECT_EQ(LListViewGetRowCount(w, ReconcileIds::kLedger), 0) << "the entries the page reconciled are gone from the list";
    EXPECT_EQ(LTestText(w, ReconcileIds::kLastDate), "2024-03-15");
  }));
}

// The statement lines recorded on either side are one set: a line imported through the desktop's
// import window shows recorded on the page, whose server refuses to record it again; a line
// recorded from the page is refused by the desktop's reconciliation window and left by its import,
// which offers it unticked as on the books.
TEST_F(ReconcileWindowWebTest, TheDesktopAndTheWebPageSeeTheSameRecordedStatementLines) {
  const std::vector<OfxTxn> march = {{"20240301", "5000.00", "F1", "OPENING", ""},
                                     {"20240303", "-12.29", "F2", "SHOP", ""},
                                     {"20240305", "-4.50", "F3", "Monthly fee", ""},
                                     {"20240306", "-8.00", "F4", "COFFEE", ""}};
  const std::string statement = PathOf("whole.ofx");
  LTestWriteFile(statement, Sgml(march, "123", "4975.21"));
  const auto import = [&](const std::string& path) {
    LStatementImportResult result;
    m_backend->ScriptModalStep([&] {
      auto* w = dynamic_cast<LImportTransactionWindow*>(LTestModal());
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      LPullDownSelectText(w, LBankImportIds::kAccount, "Bank");
      m_backend->ScriptAlertAnswer(0);  // the dates over a year ago are recorded
      m_backend->ScriptAlertAnswer(0);  // what was posted, and the lines left
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
      EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
      result = w->Result();
    });
    EXPECT_TRUE(OpenImportTransactionWindow(nullptr, profile, path.c_str()));
    return result;
  };
  // The desktop imports the coffee.
  const std::string coffee = PathOf("coffee.ofx");
  LTestWriteFile(coffee, Sgml({march[3]}, "123", "-8.00"));
  ASSERT_EQ(import(coffee).posted.size(), 1u);

  // The page lists the statement's lines last first: the coffee is row 0, the fee row 1.
  Upload(march);
  const std::string page = BodyOf(Get("/recon?date=2024-03-15", user));
  EXPECT_TRUE(Has(page, "data-index=0 data-recorded=1")) << page;
  EXPECT_TRUE(Has(page, "data-index=1 data-recorded=0")) << page;
  const std::string query = "&date=2024-03-15&DM=-1&MM=-1&AM=-1&StartRow=1";
  const std::string coffeeBack = "Account=Bank&Date=2024-03-06&Amount=8.00&Ref=PMT%5BAUTO%5D&Description=COFFEE&payment=1"
                                 "&count=1&Account0=6110&Amount0=8.00&CRDR0=DR&BSTxnSelection=0" + query;
  EXPECT_TRUE(Has(Change("/recordTxnFromBST", coffeeBack), "errormessage=A%20transaction%20was%20recorded")) << "the "
      "page's server refuses the line the desktop imported";

  // The page records the fee: the desktop's window refuses it, and its import leaves it.
  const std::string fee = "Account=Bank&Date=2024-03-05&Amount=4.50&Ref=PMT%5BAUTO%5D&Description=Monthly+fee&payment=1"
                          "&count=1&Account0=6110&Amount0=4.50&CRDR0=DR&BSTxnSelection=1" + query;
  const std::string recorded = Change("/recordTxnFromBST", fee);
  ASSERT_FALSE(Has(recorded, "errormessage=")) << recorded;
  int dialogs = 0;
  LSetCashDialogRunner([&](LWindow*, LProfile&, const LCashTransactionValues&, LLedgerTransaction&) {
    ++dialogs;
    return false;
  });
  ASSERT_FALSE(DuringStatement(statement, [&](LReconcileWindow* w) {
    const std::vector<std::string> memos = LTestListColumn(w, ReconcileIds::kStatement, ReconcileIds::kStatementMemo);
    ASSERT_EQ(memos.size(), 4u);
    for (const char* memo : {"COFFEE", "Monthly fee"}) {
      const auto row = std::find(memos.begin(), memos.end(), memo);
      ASSERT_NE(row, memos.end()) << memo;
      LListViewSelectRow(w, ReconcileIds::kStatement, static_cast<int>(row - memos.begin()));
      LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdStatementSelected);
      LHeadlessDriver::ChooseCommand(w, ReconcileIds::kAddFromStatement);
      EXPECT_EQ(w->BubbleTipText(), "This statement line was recorded before, here or elsewhere. Nothing was recorded.")
          << memo;
    }
  }));
  LSetCashDialogRunner(nullptr);
  EXPECT_EQ(dialogs, 0);
  // Every line is on the books: the coffee and the fee recorded from the statement, the opening
  // deposit and the shop's cheque entered by hand. The import offers them unticked beside their
  // entries and posts none again.
  const LStatementImportResult again = import(statement);
  EXPECT_EQ(again.skipped.size(), 0u);
  EXPECT_EQ(again.posted.size(), 0u);
}

}  // namespace
