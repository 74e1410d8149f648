// The bank statement import and the reconciliation window as real GTK windows under Xvfb, each
// opened from its main window command: Import Transactions (1040) with the statement's path typed
// in the browse dialog, a line unticked with the space bar and Import pressed with Return; Reconcile
// Account (3205) with both entries ticked with the space bar, the statement's balance typed and
// Reconcile pressed with Return, the report question answered No with Escape. The stored postings
// and the reconciliation file are read back; screenshots of each window are kept (at GDK_SCALE 1
// and 2).
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "ledger/reconciliation.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "tests/ledger/ofx_files.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/bank_import_window.h"
#include "windows/ledger/reconcile_window.h"

namespace {

namespace BankImportIds = LBankImportIds;
namespace R = LReconcileIds;

std::string TextOf(LWindow* w, int id) {
  char text[260] = {};
  return LGetControlText(w, id, text, sizeof text) ? text : "";
}

// A main window that is not shown: its commands run, its panels have nothing to refresh.
class HiddenMainDialog : public MainDialog {
 public:
  void UpdateTaskVisibility() override {}
  void RefreshToDoList() override {}
};

// Presses a key in every message box that becomes the active window.
struct KeyOnMessageBoxes : LTimerCallback {
  void OnTimer(uint64_t) override {
    GtkWidget* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)) &&
          gtk_window_is_active(GTK_WINDOW(l->data)))
        shown = GTK_WIDGET(l->data);
    g_list_free(tops);
    if (!shown) answered = nullptr;
    if (shown && shown != answered) {
      answered = shown;
      const char* title = gtk_window_get_title(GTK_WINDOW(shown));
      titles.emplace_back(title ? title : "");
      EXPECT_EQ(test->Run({"xdotool", "key", key}), 0);
    }
    if (!stopped) test->backend->AddTimer(50, this);
  }
  LGtkDriver* test = nullptr;
  const char* key = "Escape";
  GtkWidget* answered = nullptr;
  std::vector<std::string> titles;
  bool stopped = false;
};

// A local date some days ago, in the form of a record and of an OFX file.
std::string DaysAgo(int days, bool ofx) {
  const time_t when = time(nullptr) - days * 86400;
  struct tm local;
  localtime_r(&when, &local);
  char text[16];
  strftime(text, sizeof text, ofx ? "%Y%m%d" : "%Y-%m-%d", &local);
  return text;
}

class GtkBankWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-bank", {{"Misc/Options.dat", "DefAccount9Number=6110&DefAccount3Number=4910"},
                              {"Accounts/1110.dat",
                               "Description=Bank&Type=1&Cash=1&OpeningBalance=100000&TotalBalance=100000"},
                              {"Accounts/3999.dat", "Description=Equity&Type=3"},
                              {"Accounts/4910.dat", "Description=Other%20income&Type=4"},
                              {"Accounts/6110.dat", "Description=Rent&Type=5"}});
    LRegisterMainDialogCommands();
    ASSERT_TRUE(m_main.Business().Open(m_folder.c_str()));
  }
  void TearDown() override {
    m_boxes.stopped = true;
    if (m_main.Business().IsOpen()) m_main.Business().CloseTables();
    GtkWindowTest::TearDown();
  }
  void Post(const std::string& date, const char* reference, int64_t amount) {
    LLedgerTransaction txn(date.c_str(), reference, "General");
    txn.AddLine("1110", reference, amount, "clerk", "", "");
    txn.AddLine("3999", reference, -amount, "clerk", "", "");
    LShortString error;
    ASSERT_TRUE(PostLedgerTransaction(m_folder.c_str(), txn, error)) << error.c_str();
    txn.FreeLines();
  }
  // The lines of the bank account not yet reconciled: reference and amount.
  std::vector<std::pair<std::string, int64_t>> BankLines() {
    LReconcileModel model(m_main.Business());
    EXPECT_TRUE(model.Load("Bank", "2099-12-31", true, true));
    std::vector<std::pair<std::string, int64_t>> out;
    for (const LReconcileLedgerRow& row : model.LedgerRows()) out.emplace_back(row.description.c_str(), row.amount);
    return out;
  }
  // Moves the list's cursor to the row with keys and presses the space bar there.
  void SpaceOnRow(LWindow* w, int list, int row) {
    FocusForTyping(w, list);
    Key("Home");
    for (int i = 0; i < row; ++i) Key("Down");
    Key("space");
  }
  void AnswerMessageBoxes(const char* key) {
    m_boxes.test = this;
    m_boxes.key = key;
    backend->AddTimer(50, &m_boxes);
  }

  HiddenMainDialog m_main;
  KeyOnMessageBoxes m_boxes;
};

TEST_F(GtkBankWindowsTest, AStatementIsImportedFromItsCommandWithKeys) {
  const std::string path = LTestHome() + "/gtk-statement.ofx";
  LTestWriteFile(path, Sgml({{DaysAgo(3, true), "-45.00", "G1", "HARDWARE STORE", "card 4411"},
                             {DaysAgo(2, true), "1250.00", "G2", "TRANSFER IN", ""}}));
  WhenShown("Browse transaction file", [&](LWindow* browse) {
    FocusForTyping(browse, BankImportIds::kBrowsePath);
    Type(path.c_str());
    ScreenshotOf(XidOf(browse->m_platformWindow), "gtk-browse-transaction-file");
    WhenShown("Import Transactions", [&](LWindow* w) {
      ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, BankImportIds::kList) == 2; }));
      // The transfer (listed first) is left out with the space bar.
      SpaceOnRow(w, BankImportIds::kList, 0);
      EXPECT_TRUE(WaitFor([&] { return !LListViewIsRowChecked(w, BankImportIds::kList, 0); }));
      EXPECT_TRUE(LListViewIsRowChecked(w, BankImportIds::kList, 1));
      EXPECT_TRUE(LIsControlEnabled(w, kLCmdOK));
      FocusForTyping(w, kLCmdOK);
      ScreenshotOf(XidOf(w->m_platformWindow), "gtk-import-transactions");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); })) << w->BubbleTipText();
      if (w->IsOpen()) w->EndDialog(kLCmdCancel);
    });
    Key("Return");
  });
  AnswerMessageBoxes("Return");  // what was posted, and to which account
  ASSERT_TRUE(LDispatchMainCommand(m_main, 1040));
  EXPECT_EQ(m_boxes.titles, std::vector<std::string>{"Import Transactions"});
  EXPECT_EQ(BankLines(), (std::vector<std::pair<std::string, int64_t>>{{"HARDWARE STORE; card 4411", -4500}}));
}

TEST_F(GtkBankWindowsTest, AnAccountIsReconciledFromItsCommandWithKeys) {
  Post(DaysAgo(5, false), "DEP1", 25000);
  Post(DaysAgo(4, false), "PAY1", -5000);
  AnswerMessageBoxes("Escape");  // "View" the report? No.
  WhenShown("Reconcile Account", [&](LWindow* w) {
    ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, R::kLedger) == 2; }));
    SpaceOnRow(w, R::kLedger, 0);
    SpaceOnRow(w, R::kLedger, 1);
    EXPECT_TRUE(WaitFor([&] { return LListViewIsRowChecked(w, R::kLedger, 1); }));
    EXPECT_TRUE(LListViewIsRowChecked(w, R::kLedger, 0));
    FocusForTyping(w, R::kNewBalance);
    Key("ctrl+a");
    Type("1200");
    Key("Tab");
    EXPECT_TRUE(WaitFor([&] { return TextOf(w, R::kOutOfBalance) == "$0.00"; })) << TextOf(w, R::kOutOfBalance);
    EXPECT_EQ(TextOf(w, R::kCalculated), "$1,200.00");
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-reconcile-account");
    FocusForTyping(w, kLCmdOK);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); })) << w->BubbleTipText();
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  ASSERT_TRUE(LDispatchMainCommand(m_main, 3205));
  EXPECT_EQ(m_boxes.titles, std::vector<std::string>{"Reconciliation Report"});
  EXPECT_EQ(LTestReadFile(m_folder + "/Reconcile/1110.csv"),
            "\"" + DaysAgo(5, false) + "\",\"DEP1\",\"+250.00\"\r\n\"" + DaysAgo(4, false) + "\",\"PAY1\",\"-50.00\"\r\n");
  EXPECT_TRUE(BankLines().empty());
}

// The first cash account's reconciliation (3212) with a statement loaded: the matched entry and
// statement line ticked and linked, the fee line without a partner; Escape closes the window
// without writing anything.
TEST_F(GtkBankWindowsTest, AStatementIsMatchedInTheFirstCashAccountsReconciliation) {
  Post(DaysAgo(5, false), "DEP1", 25000);
  Post(DaysAgo(4, false), "PAY1", -5000);
  const std::string path = LTestHome() + "/gtk-reconcile.ofx";
  LTestWriteFile(path, Sgml({{DaysAgo(4, true), "-50.00", "M1", "CHEQUE 1001", ""},
                             {DaysAgo(3, true), "-4.50", "M2", "MONTHLY FEE", ""}},
                            "123456789", "1195.50"));
  WhenShown("Reconcile Account", [&](LWindow* shown) {
    auto* w = dynamic_cast<LReconcileWindow*>(shown);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->LoadStatementFile(path.c_str()));
    EXPECT_EQ(TextOf(w, R::kMatchedCount), "Number of Matched Transactions: 1");
    EXPECT_TRUE(LListViewIsRowChecked(w, R::kLedger, 1));
    EXPECT_FALSE(LListViewIsRowChecked(w, R::kLedger, 0));
    FocusForTyping(w, R::kStatement);
    Key("Home");
    EXPECT_TRUE(WaitFor([&] { return LIsControlEnabled(w, R::kAddFromStatement); }));
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-reconcile-statement");
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  ASSERT_TRUE(LDispatchMainCommand(m_main, 3212));
  EXPECT_EQ(LTestReadFile(m_folder + "/Reconcile/1110.csv"), "") << "nothing reconciled";
  EXPECT_EQ(BankLines().size(), 2u);
}

}  // namespace
