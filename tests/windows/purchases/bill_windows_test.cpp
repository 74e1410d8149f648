// The bill entry window, Pay Bills and the bill and bill payment lists driven headless: a bill
// allocated on lines and recorded, the refusals at their controls with nothing written, a recorded
// bill edited, a bill made from a purchase order (the order received, no conversion flag stored
// with the bill, a deleted order refused), Pay Bills spreading oldest first and a share typed for
// one bill, a payment never beyond what a bill owes while another process pays the same bills, and
// the lists' rows, status and filters.
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/bill_list_window.h"
#include "windows/purchases/bill_payment_window.h"
#include "windows/purchases/purchase_order_list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <fstream>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "business/documents/bill_links.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/purchase_records.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/settings/settings_store.h"
#include "tests/contacts/rent_bill.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/journal_oracle.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"

// Exercises the purchase windows without a screen: a test queues a callback with ScriptModal,
// opens the window through a call that blocks until it closes, and lets the callback type, choose
// and send commands as a user would. Results are then read back from the stored records and from
// the alerts the backend collected. Order matters throughout, since a window's callback and an
// alert's answer must be queued before the step that brings the window or alert up. The fixtures
// build on one another: the base one creates accounts, options and a supplier, one derived from it
// adds two unpaid bills, another writes raw records with chosen keys. Stored money is in cents, so
// "500.00" typed is "50000" in a record.
extern char** environ;

namespace {

namespace B = LBillEntryIds;
namespace PayIds = LBillPaymentIds;
namespace BillListIds = LBillListIds;

// Base fixture for the entry, payment and list tests. Its accounts, options and single supplier
// are the starting state that the expected names, numbers and balances below depend on.
class BillWindowsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("1110", "Bank", 1, 0, true);
    AddAccount("2110", "Accounts Payable", 2);
    AddAccount("6110", "Rent", 5);
    AddAccount("6120", "Repairs", 5);
    // Names the Accounts Payable account by its number; the first test expects the entry window to
    // open with that account already chosen in the payable pull-down.
    SetMisc("Options", "DefAccount7Number", "2110");
    SetMisc("Options", "TrackTaxPaid", "0");
    // A newly added bill line starts on this account, so tests that add a line without picking an
    // account get Rent.
    SetMisc("Options", "LastAccountPurchases", "Rent");
    // "Check" has to be in this list because the cheque test picks the method by that text.
    SetMisc("Company", "PaymentMethodsList", "Cash,Check,Other");
    m_acme = AddSupplier("Acme Supplies");
  }

  // Creates a supplier with nothing but a name and returns the key of the new record. Balance is
  // left unwritten, which is why a test can tell "no bill ever touched this supplier" ("<absent>")
  // from a balance of zero.
  std::string AddSupplier(const char* name) {
    LDataRecord supplier;
    supplier.CreateIn(m_profile.m_suppliers->Folder());
    supplier.SetString("Name", name);
    EXPECT_TRUE(supplier.Commit());
    return supplier.Key();
  }
  // Reads one stored field of Acme Supplies, the supplier SetUp created; a field that was never
  // written comes back as "<absent>".
  std::string Supplier(const char* field) { return Field("Suppliers", m_acme.c_str(), field); }
  // Collects the record keys of a table in the order the iterator gives them; the scan ends when
  // the iterator leaves the record unbound. Checks here are EXPECT rather than ASSERT because
  // ASSERT returns without a value and cannot be used in a function that returns one.
  std::vector<std::string> Keys(const char* table) {
    std::vector<std::string> keys;
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record))
      keys.push_back(record.Key());
    return keys;
  }

  // The independent journal tool's balance of every account equals what the account moved by.
  void ExpectJournalToolAgrees() {
    // GTEST_SKIP returns from this helper alone, not from the test that called it, so the helper
    // is called as a test's last statement. A failure recorded earlier still counts as a failure.
    if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
    std::map<std::string, int64_t> oracle;
    ASSERT_TRUE(LTestJournalBalances(Data(), Data() + std::string("/../journal.txt"), oracle));
    LShortString accounts;
    ASSERT_TRUE(LOpenTable(accounts, Data(), "Accounts", "ID"));
    LDataRecord record;
    for (LDataRecordIterator scan(accounts.c_str(), &record); record.IsBound(); scan.Next(&record)) {
      // Opening balances are taken off so that just the movement is compared. An account the tool
      // does not report is expected to have moved by 0.
      const int64_t moved = record.GetInt64("TotalBalance", 0) - record.GetInt64("OpeningBalance", 0);
      EXPECT_EQ(moved, oracle.count(record.Key()) ? oracle[record.Key()] : 0) << record.Key();
    }
  }

  // Runs the bill window while step works it; cancelled afterwards when still open.
  bool BillWindow(const std::function<void(LBillEntryWindow*)>& step, const char* number = "") {
    // Queued before Run, which does not return until the window closes. An empty number opens a
    // new bill, and a bill's number opens that bill for editing.
    ScriptModal<LBillEntryWindow>(step);
    LBillEntryWindow window(m_profile, number);
    return window.Run(nullptr);
  }
  // Setting the text does not tell the window about it, so the command that follows stands for the
  // notice a real edit would send; for example, kCmdAmountLeft turns "500" into "$500.00". With
  // command 0 no notice is sent.
  static void Type(LWindow* w, int id, const char* text, int command = 0) {
    LSetControlText(w, id, text);
    if (command) w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }
  // Sends the command at once and then lets pending work finish, so that the caller sees the
  // window in its final state. An alert raised by the command comes up inside this call, hence
  // answers are scripted beforehand.
  static void Press(LWindow* w, int command) {
    w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }

  // Key of the Acme Supplies record, not its name; bills refer to the supplier by name.
  std::string m_acme;
};

TEST_F(BillWindowsTest, ABillAllocatedOnLinesIsRecordedAndTheWindowWaitsForTheNext) {
  (void)BillWindow([this](LBillEntryWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Accounts Payable");
    EXPECT_EQ(LTestText(w, B::kMemo), "Purchases");
    char text[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, B::kPayable, text), "Accounts Payable");
    // Typed in lower case on purpose: the existing supplier must be found whatever the case, while
    // the bill keeps the name as it was typed. Both are checked after the window closes.
    LComboBoxSetText(w, B::kSupplier, "acme supplies");
    Press(w, B::kCmdSupplierChanged);
    // The amount refuses a reference typed over it by mistake.
    auto* amount = static_cast<LHeadlessViewPeer*>(LFindControl(w->m_view, B::kAmount)->Peer());
    // Goes in through the headless peer as typing, rather than being set as text, so that the
    // field's own handling of input is what gets tested.
    EXPECT_TRUE(amount->Type("S"));
    EXPECT_EQ(LTestText(w, B::kAmount), "$0.00");
    // With 500.00 entered and no lines yet, the whole amount is unallocated, so the totals text
    // reports $500.00 out of balance.
    Type(w, B::kAmount, "500", B::kCmdAmountLeft);
    EXPECT_EQ(LTestText(w, B::kAmount), "$500.00");
    EXPECT_EQ(LTestText(w, B::kTotals), "Out of Balance:  $500.00");
    // A new line takes the last purchase account and what is out of balance.
    Press(w, B::kAdd);
    EXPECT_EQ(LTestListColumn(w, B::kLines, B::kColName), (std::vector<std::string>{"Rent"}));
    EXPECT_EQ(LTestListColumn(w, B::kLines, B::kColAmount), (std::vector<std::string>{"$500.00"}));
    // 650.00 DR on Repairs and 150.00 CR on Rent balance as well.
    w->OnItemChosen(B::kLines, 0, B::kColName, 0, "Repairs");
    w->OnEndEdit(B::kLines, 0, B::kColAmount, "650", nullptr);
    // The first line now holds 650.00 against a bill of 500.00, so the second line has to give
    // back 150.00. It starts on Rent again, the last purchase account, and is switched from debit
    // to credit before its amount is typed.
    Press(w, B::kAdd);
    w->OnItemChosen(B::kLines, 1, B::kColSide, 1, "CR");
    w->OnEndEdit(B::kLines, 1, B::kColAmount, "150", nullptr);
    EXPECT_EQ(LTestListColumn(w, B::kLines, B::kColNumber), (std::vector<std::string>{"6120", "6110"}));
    // 650.00 debit less 150.00 credit is 500.00, the bill's amount, so nothing remains to allocate
    // and the totals text goes blank.
    EXPECT_EQ(w->OutOfBalance(), 0);
    EXPECT_EQ(LTestText(w, B::kTotals), "");
    m_backend->ScriptAlertAnswer(0);  // "Transaction was successfully recorded."
    Press(w, kLCmdOK);
    // Recording a new bill clears the window and keeps it open, whereas recording an edited bill
    // closes it.
    ASSERT_TRUE(w->IsOpen());
    EXPECT_EQ(LListViewGetRowCount(w, B::kLines), 0);
    EXPECT_EQ(LTestText(w, B::kAmount), "$0.00");
    // A second Record without changes is refused.
    Press(w, kLCmdOK);
    EXPECT_EQ(w->BubbleTipText(), "Please enter an amount.");
  });
  // One alert in all: the refused second Record answers with a bubble tip at the control, which
  // does not count as an alert.
  ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Success");
  const std::vector<std::string> bills = Keys("Bills");
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(Field("Bills", bills[0].c_str(), "Total"), "50000");
  EXPECT_EQ(Field("Bills", bills[0].c_str(), "Supplier"), "acme supplies");
  // The bill's full total is owed to the supplier; the 650.00 and 150.00 split concerns the
  // expense accounts and leaves this balance alone.
  EXPECT_EQ(Supplier("Balance"), "50000");
  EXPECT_EQ(Count("Suppliers"), 1u) << "the supplier typed in other case is no new supplier";
  // Still Rent: choosing Repairs on the first line has not replaced it.
  EXPECT_EQ(Field("Misc", "Options", "LastAccountPurchases"), "Rent");
  ExpectJournalToolAgrees();
}

// "-- Create a new account --" opens the New Account Dialog the desktop sets; a payables account
// made there is chosen.
TEST_F(BillWindowsTest, CreatingANewPayablesAccountChoosesIt) {
  // Stands in for the dialog: it writes the account itself and hands back its name through
  // created, by which the window then selects it. The lambda returns nothing, which is what allows
  // ASSERT inside it.
  LSetBillNewAccountRunner([](LWindow*, LProfile& profile, LShortString* created) {
    LShortString accounts;
    ASSERT_TRUE(LOpenTable(accounts, profile.DataFolder(), "Accounts", "ID"));
    LDataRecord account;
    // Binding to a key of the test's choosing, rather than asking for a new one, fixes the account
    // number at 2150.
    account.Bind(accounts.c_str(), "2150");
    account.SetString("Description", "Trade Creditors");
    // The same type number SetUp gives Accounts Payable, so the new account qualifies for the
    // payables pull-down.
    account.SetInt("Type", 2);
    ASSERT_TRUE(account.Commit());
    *created = "Trade Creditors";
  });
  BillWindow([](LBillEntryWindow* w) {
    // Row 0 is the entry that creates an account. Selecting it by code does not run anything, so
    // the change command is sent as a separate step.
    LPullDownSelect(w, B::kPayable, 0);
    Press(w, B::kCmdPayableChanged);
    char text[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, B::kPayable, text), "Trade Creditors");
  });
  // The runner is shared by all bill windows in the process, so it is cleared to keep later tests
  // from calling this one's.
  LSetBillNewAccountRunner(nullptr);
}

TEST_F(BillWindowsTest, BadInputIsRefusedAtItsControlAndWritesNothing) {
  // One way to be refused per row, with the other inputs valid, so that the tip can come from
  // nothing else. A null line means that no line is added; control is where the tip must point.
  struct Case {
    const char* supplier;
    const char* amount;
    const char* line;
    const char* memo;
    int control;
    const char* tip;
  } cases[] = {
      {"Acme Supplies", "500", "400", "Rent", B::kLines,
       "You need to allocate the payment amount. The payment amount is $500.00 and you have allocated 400.00."},
      {"Acme Supplies", "500", "500", "", B::kMemo, "Please enter a transaction description."},
      {"", "500", "500", "Rent", B::kSupplier, "Select a supplier."},
      {"Acme Supplies", "0", nullptr, "Rent", B::kAmount, "Please enter an amount."},
  };
  // A new window is opened for each case, so that no text or line is carried over from the one
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    (void)BillWindow([&](LBillEntryWindow* w) {
      LComboBoxSetText(w, B::kSupplier, c.supplier);
      Type(w, B::kAmount, c.amount, B::kCmdAmountLeft);
      LSetControlTextLong(w, B::kMemo, LLongString(c.memo));
      if (c.line) {
        Press(w, B::kAdd);
        // The added line comes up with the whole 500.00, so typing replaces that figure: 400
        // leaves 100.00 unallocated, while 500 keeps the bill balanced and lets the later checks
        // be reached.
        w->OnEndEdit(B::kLines, 0, B::kColAmount, c.line, nullptr);
      }
      Press(w, kLCmdOK);
      // A refusal must leave the window open with the input in place. ASSERT ends just this
      // callback; the window is then cancelled by the helper.
      ASSERT_TRUE(w->IsOpen());
      EXPECT_EQ(w->BubbleTipTarget(), c.control);
      EXPECT_EQ(w->BubbleTipText(), c.tip);
    });
  }
  EXPECT_TRUE(Keys("Bills").empty());
  // The field is absent, not zero: no refused attempt wrote to the supplier at all.
  EXPECT_EQ(Supplier("Balance"), "<absent>");
}

TEST_F(BillWindowsTest, ARecordedBillIsEditedAndTheWindowCloses) {
  // Recorded directly, without the window, so the test begins with a stored bill of 50000 and its
  // number.
  const std::string number = LTestRecordRentBill(m_profile, "Acme Supplies", "500.00", "2026-11-02");
  EXPECT_TRUE(BillWindow(
      [](LBillEntryWindow* w) {
        EXPECT_EQ(LTestText(w, B::kAmount), "$500.00");
        EXPECT_EQ(LTestListColumn(w, B::kLines, B::kColName), (std::vector<std::string>{"Rent"}));
        // Amount and line are both raised to 600. Changing one alone would leave 100.00 out of
        // balance and Record would be refused.
        Type(w, B::kAmount, "600", B::kCmdAmountLeft);
        w->OnEndEdit(B::kLines, 0, B::kColAmount, "600", nullptr);
        Press(w, kLCmdOK);
        EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
      },
      number.c_str()));
  // The same number and no second record: the edit replaced the bill instead of adding one.
  EXPECT_EQ(Keys("Bills"), (std::vector<std::string>{number}));
  EXPECT_EQ(Field("Bills", number.c_str(), "Total"), "60000");
  // The balance is 60000 and not 110000, because the earlier 50000 is taken back when the edited
  // bill is written.
  EXPECT_EQ(Supplier("Balance"), "60000");
}

TEST_F(BillWindowsTest, ABillFromAPurchaseOrderReceivesItAndAnOrderDeletedMeanwhileIsRefused) {
  // Records an order for 4 at 25.00 without tax, 100.00 in all, which is the 10000 passed on when
  // its bill is opened. Recording fills in values.number, and the lambda returns it.
  auto order = [this] {
    LPurchaseOrderValues values;
    values.supplier = "Acme Supplies";
    values.date = "2026-11-01";
    LInvoiceLine line;
    line.quantity = "4";
    line.code = "WIDGET";
    line.unitPrice = "25.00";
    line.description.AssignText("Widget");
    line.taxName = "None";
    values.lines.push_back(line);
    EXPECT_TRUE(RecordPurchaseOrder(m_profile, values, LAnswers()).IsSaved());
    return std::string(values.number.c_str());
  };
  const std::string first = order(), second = order();
  // Run from the order list, which sets the conversion flag around the window.
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "1");
  ScriptModal<LBillEntryWindow>([&](LBillEntryWindow* w) {
    // The amount is filled in by the window and the field has not been left yet, so it has no
    // currency sign; leaving it is what adds one.
    EXPECT_EQ(LTestText(w, B::kAmount), "100.00");
    EXPECT_EQ(LTestListColumn(w, B::kLines, B::kColAmount), (std::vector<std::string>{"$100.00"}));
    EXPECT_EQ(w->OutOfBalance(), 0);
    Press(w, kLCmdOK);
    // Recorded: the window waits for the next bill.
    EXPECT_EQ(LListViewGetRowCount(w, B::kLines), 0) << w->BubbleTipText();
  });
  // Answers the success alert raised inside the callback above. It has to be queued here, before
  // the blocking call that runs that callback.
  m_backend->ScriptAlertAnswer(0);
  (void)OpenBillFromPurchaseOrder(nullptr, m_profile, "Acme Supplies", first.c_str(), 10000);
  (void)LSetCurrentUserSetting("Settings", "CalledFromPurchaseOrder", "0");
  std::vector<std::string> bills = Keys("Bills");
  ASSERT_EQ(bills.size(), 1u);
  // The bill remembers its order by number. The conversion flag is a user setting and must not
  // turn up as a field of the bill.
  EXPECT_EQ(Field("Bills", bills[0].c_str(), "LinkedPONumbers"), first);
  EXPECT_EQ(Field("Bills", bills[0].c_str(), "CalledFromPurchaseOrder"), "<absent>");
  // Status 1 is what the order list shows as "Received".
  EXPECT_EQ(Status("POrders", first.c_str()), 1);
  // The second order is deleted by another process while its bill is open.
  ScriptModal<LBillEntryWindow>([&](LBillEntryWindow* w) {
    // Deleted from within the callback, when the window has already taken the order's lines, so
    // the missing order can be noticed no sooner than at Record.
    ASSERT_TRUE(DeletePurchaseOrder(m_profile, second.c_str()).IsSaved());
    Press(w, kLCmdOK);
    ASSERT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText(), "The purchase order " + second +
                                      " no longer exists; another user may have deleted it. Close this window and "
                                      "enter the bill again.");
  });
  (void)OpenBillFromPurchaseOrder(nullptr, m_profile, "Acme Supplies", second.c_str(), 10000);
  // Still the first order's bill alone, and a balance of 10000: the refused one left neither a
  // record nor a debt.
  EXPECT_EQ(Keys("Bills").size(), 1u);
  EXPECT_EQ(Supplier("Balance"), "10000");
}

TEST_F(BillWindowsTest, ThePurchaseOrderListTurnsAnOpenOrderIntoABillAndRefusesAReceivedOne) {
  // 2 at 30.00 without tax gives the 60.00 expected in the bill's amount.
  LPurchaseOrderValues values;
  values.supplier = "Acme Supplies";
  values.date = "2026-11-01";
  LInvoiceLine line;
  line.quantity = "2";
  line.code = "WIDGET";
  line.unitPrice = "30.00";
  line.description.AssignText("Widget");
  line.taxName = "None";
  values.lines.push_back(line);
  ASSERT_TRUE(RecordPurchaseOrder(m_profile, values, LAnswers()).IsSaved());
  const std::string number = values.number.c_str();
  namespace O = LPurchaseOrderListIds;
  // Two callbacks are given: the first works the list, the second ends the dialog so that
  // ShowPurchaseOrderList can return.
  ScriptModal<LPurchaseOrderListWindow>(
      [&](LPurchaseOrderListWindow* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Purchase Orders");
        EXPECT_EQ(LTestListColumn(w, O::kList, O::kColStatus), (std::vector<std::string>{"Open"}));
        LListViewSelectRow(w, O::kList, 0);
        LHeadlessDriver::Settle();
        // The bill opens with the order linked and records it received.
        ScriptModal<LBillEntryWindow>([&](LBillEntryWindow* bill) {
          EXPECT_EQ(LTestText(bill, B::kAmount), "60.00");
          m_backend->ScriptAlertAnswer(0);
          Press(bill, kLCmdOK);
          EXPECT_EQ(LListViewGetRowCount(bill, B::kLines), 0) << bill->BubbleTipText();
        });
        // Opens the bill window as a second modal on top of the list and returns after it closes.
        // The bill's callback therefore has to be queued from inside the list's callback, just
        // before this.
        Press(w, O::kCmdConvert);
        EXPECT_EQ(LTestListColumn(w, O::kList, O::kColStatus), (std::vector<std::string>{"Received"}));
        LListViewSelectRow(w, O::kList, 0);
        // For a received order an alert takes the place of the bill window, so an answer is queued
        // and no bill callback.
        m_backend->ScriptAlertAnswer(0);
        Press(w, O::kCmdConvert);
      },
      [](LPurchaseOrderListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowPurchaseOrderList(nullptr, m_profile);
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  // The last alert is looked at because the success message of the first conversion came before
  // it.
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "Purchase Order Already Paid");
  EXPECT_EQ(Keys("Bills").size(), 1u);
  EXPECT_EQ(Status("POrders", number.c_str()), 1);
  // The default of 9 shows that the setting is really stored as 0 after the conversion; if it were
  // missing, 9 would come back.
  EXPECT_EQ(LGetSettingInt("Settings", "CalledFromPurchaseOrder", 9), 0);
}

// Adds two unpaid bills of one supplier, 200.00 and 400.00, so 600.00 is owed at the start of each
// test. Their dates, a month apart, decide which one a payment reaches first.
class BillPaymentWindowTest : public BillWindowsTest {
 protected:
  void SetUp() override {
    BillWindowsTest::SetUp();
    m_old = LTestRecordRentBill(m_profile, "Acme Supplies", "200.00", "2026-10-01");
    m_new = LTestRecordRentBill(m_profile, "Acme Supplies", "400.00", "2026-11-01");
  }
  // Runs Pay Bills while step works it; cancelled afterwards.
  void Pay(const std::function<void(LBillPaymentDlg*)>& step, const char* supplier = "Acme Supplies",
           const char* bills = "") {
    // As with the bill window, the callback is queued before the blocking call. With bills empty
    // everything the supplier owes is offered for payment; with a bill's number the amount starts
    // from that bill alone. The key handed back is not needed here.
    ScriptModal<LBillPaymentDlg>(step);
    LShortString key;
    (void)RunBillPaymentDlg(nullptr, m_profile, key, supplier, bills);
  }
  // Joins the applied column into one string for short comparisons. A space follows each cell, the
  // last one too, so expected texts end in a space: "$200.00 $400.00 ".
  std::string Applied(LWindow* w) {
    std::string out;
    for (const std::string& cell : LTestListColumn(w, PayIds::kBills, PayIds::kColApplied)) out += cell + " ";
    return out;
  }
  // Bill numbers: m_old is the one dated 1 October, m_new the one dated 1 November.
  std::string m_old, m_new;
};

TEST_F(BillPaymentWindowTest, TheAmountIsSpreadOldestFirstAndASharedTypedForOneBillKeepsPriority) {
  // Bills given no due date of their own fall due by their terms: the older one 14 days after its
  // date, the newer one after the default 30.
  for (const std::string& key : {m_old, m_new}) {
    LDataRecord bill;
    ASSERT_TRUE(bill.Load(m_profile.m_bills->Folder(), key.c_str()));
    // Without a stored due date the window has to work one out: 1 October plus 14 days is 15
    // October, and 1 November plus the default 30 is 1 December.
    bill.DeleteField("DueDate");
    if (key == m_old) bill.SetString("BillPaymentTermsDays", "14");
    ASSERT_TRUE(bill.Commit());
  }
  Pay([this](LBillPaymentDlg* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Enter Payments of Accounts Payable");
    // The amount starts at all that is owed, 200.00 + 400.00, so both bills begin fully covered.
    EXPECT_EQ(LTestText(w, PayIds::kAmount), "$600.00");
    EXPECT_EQ(LTestListColumn(w, PayIds::kBills, PayIds::kColBill), (std::vector<std::string>{m_old, m_new}));
    EXPECT_EQ(LTestListColumn(w, PayIds::kBills, PayIds::kColDueDate), (std::vector<std::string>{"2026-10-15", "2026-12-01"}));
    EXPECT_EQ(Applied(w), "$200.00 $400.00 ");
    // 150.00 does not even cover the older bill, so nothing reaches the newer one.
    Type(w, PayIds::kAmount, "150", PayIds::kCmdAmountEdited);
    EXPECT_EQ(Applied(w), "$150.00 $0.00 ");
    // A bill takes no more than it owes: 700.00 covers both, and the remaining 100.00 shows as
    // unapplied.
    Type(w, PayIds::kAmount, "700", PayIds::kCmdAmountEdited);
    EXPECT_EQ(Applied(w), "$200.00 $400.00 ");
    EXPECT_EQ(LTestText(w, PayIds::kUnapplied), "$100.00");
    Type(w, PayIds::kAmount, "500", PayIds::kCmdAmountEdited);
    // Spread oldest first, 500.00 would give 200.00 and 300.00. The typed 400.00 is kept for the
    // newer bill, and the older one gets the 100.00 left over.
    EXPECT_TRUE(w->ApplyToBill(1, "400"));
    EXPECT_EQ(Applied(w), "$100.00 $400.00 ");
    // Refusals leave the shares as they were.
    for (const char* typed : {"250", "-1"}) {
      m_backend->ScriptAlertAnswer(0);
      EXPECT_FALSE(w->ApplyToBill(0, typed)) << typed;
    }
    EXPECT_EQ(Applied(w), "$100.00 $400.00 ");
    LPullDownSelectText(w, PayIds::kAccount, "Bank");
    m_backend->ScriptAlertAnswer(0);  // "Payment was successfully recorded."
    Press(w, kLCmdOK);
    ASSERT_TRUE(w->IsOpen());
    // Ready for the next payment: what the supplier still owes.
    EXPECT_EQ(LTestText(w, PayIds::kAmount), "$100.00");
  });
  const auto& alerts = m_backend->ShownAlerts();
  // Two refusals and one success, in the order they happened. ASSERT guards the indexing that
  // follows.
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].title, "Bill Payment Amount Too Large");
  EXPECT_EQ(alerts[1].title, "Invalid Amount");
  EXPECT_EQ(alerts[2].title, "Payment Successful");
  EXPECT_EQ(Field("Bills", m_old.c_str(), "AmountPaid"), "10000");
  EXPECT_EQ(Field("Bills", m_new.c_str(), "AmountPaid"), "40000");
  // 600.00 owed less the 500.00 paid, the same 100.00 the window offered for its next payment.
  EXPECT_EQ(Supplier("Balance"), "10000");
  ASSERT_EQ(Keys("BillPayments").size(), 1u);
  ExpectJournalToolAgrees();
}

// "Apply Payment to the Bill" opens the Edit payment allocation dialog the desktop sets, over the
// selected bill's figures; the amount saved there becomes the bill's share.
TEST_F(BillPaymentWindowTest, ApplyingToABillGoesThroughTheAllocationEditorOverTheBillsFigures) {
  std::vector<std::string> shown;
  int64_t offered = -1;
  // Replaces the dialog. The last parameter works both ways: it arrives with the bill's present
  // share and leaves with the new one, and returning true accepts it. The lambda writes to locals
  // of this test by reference, so it must be unset before they go out of scope.
  LSetBillAllocationEditor([&](LWindow*, const LProfile&, const std::vector<std::string>& cells, int64_t& applied) {
    shown = cells;
    offered = applied;
    applied = 12500;
    return true;
  });
  Pay([this](LBillPaymentDlg* w) {
    LListViewSelectRow(w, PayIds::kBills, 1);
    Press(w, PayIds::kApply);
    // The newer bill drops from 400.00 to the 125.00 accepted; the older one is already covered in
    // full and cannot take up what was freed.
    EXPECT_EQ(Applied(w), "$200.00 $125.00 ");
  });
  LSetBillAllocationEditor(nullptr);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], m_new);
  EXPECT_EQ(shown[3], "$400.00");
  EXPECT_EQ(offered, 40000);
}

TEST_F(BillPaymentWindowTest, BillsChosenInTheListArePaidAloneAndAChequeNumberUsedIsRefused) {
  // The cheque number the window will propose. A Checks record is written under the same key
  // below, so the proposal is already taken.
  SetMisc("Options", "RefNumberCheck", "7");
  LDataRecord cheque;
  LShortString checks;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(checks, "Checks"));
  cheque.Bind(checks.c_str(), "7");
  cheque.SetString("Customer", "Someone");
  ASSERT_TRUE(cheque.Commit());
  Pay(
      [this](LBillPaymentDlg* w) {
        // Only the bill that was passed in counts towards the amount, although 600.00 is owed in
        // all.
        EXPECT_EQ(LTestText(w, PayIds::kAmount), "$400.00");
        // The supplier's other bill is listed with nothing applied.
        EXPECT_EQ(Applied(w), "$0.00 $400.00 ");
        LPullDownSelectText(w, PayIds::kAccount, "Bank");
        LPullDownSelectText(w, PayIds::kMethod, "Check");
        // Pull-downs set by code do not notify the window; this command makes it take in the
        // method, after which the cheque number appears.
        Press(w, PayIds::kCmdSelection);
        EXPECT_EQ(LTestText(w, PayIds::kCheque), "7");
        Press(w, kLCmdOK);
        EXPECT_EQ(w->BubbleTipTarget(), PayIds::kCheque);
        // Checked between the two attempts, since the second one does record a payment. The
        // refusal is a bubble tip, so no alert answer is queued until the number has been changed
        // to 8.
        EXPECT_TRUE(Keys("BillPayments").empty());
        LSetControlText(w, PayIds::kCheque, "8");
        m_backend->ScriptAlertAnswer(0);
        Press(w, kLCmdOK);
      },
      "Acme Supplies", m_new.c_str());
  EXPECT_EQ(Field("Bills", m_new.c_str(), "AmountPaid"), "40000");
  // A bill listed with a zero share is not written to: the field is absent, not "0".
  EXPECT_EQ(Field("Bills", m_old.c_str(), "AmountPaid"), "<absent>");
  // The cheque is stored under the number typed, with the payment's amount.
  EXPECT_EQ(Field("Checks", "8", "Total"), "40000");
}

TEST_F(BillPaymentWindowTest, TheDesktopAndAnotherProcessPayingTheSameBillsAtOncePayThemOnce) {
  // Its creation, right before the window records, marks the start for both sides, so that their
  // payments overlap.
  const std::string go = Data() + std::string("/go");
  const std::vector<std::string> args = {LTestHelperPath("bill_payer"), Data(), "Acme Supplies", "2026-11-02", "3",
                                         "250.00"};
  std::vector<char*> argv;
  // posix_spawn takes an array of non-const pointers closed by a null. They point into the strings
  // of args, which must therefore stay unchanged until the call returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, with 0 for success, and does not report through
  // errno. Passing environ gives the child this process's environment.
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  Pay([&](LBillPaymentDlg* w) {
    EXPECT_EQ(LTestText(w, PayIds::kAmount), "$600.00");
    LPullDownSelectText(w, PayIds::kAccount, "Bank");
    m_backend->ScriptAlertAnswer(0);
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before Record is pressed.
    std::ofstream(go).put('1');
    Press(w, kLCmdOK);
  });
  int status = 0;
  // The other process must have ended before any record is read, or its payments might be only
  // partly written.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // 600.00 from the window and 750.00 from the other process against 600.00 owed: each bill is paid
  // once, in full, and the supplier owes 750.00 less than nothing.
  EXPECT_EQ(Field("Bills", m_old.c_str(), "AmountPaid"), "20000");
  // Which side paid which bill varies from run to run, so the checks are on totals that hold for
  // any order: 20000 and 40000 on the bills, and 60000 - 60000 - 75000 = -75000 on the supplier.
  EXPECT_EQ(Field("Bills", m_new.c_str(), "AmountPaid"), "40000");
  EXPECT_EQ(Supplier("Balance"), "-75000");
  // One payment from the window and three from the other process. Each is kept as a record even
  // when no bill was left for it to pay.
  EXPECT_EQ(Keys("BillPayments").size(), 4u);
  ExpectJournalToolAgrees();
}

TEST_F(BillPaymentWindowTest, TheBillListFollowsABillAnotherProcessRecordsKeepingTheSelection) {
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        ASSERT_EQ(LListViewGetRowCount(w, BillListIds::kBillList), 2);
        // Selects the newer bill; the selection must still be on it after the rows have been
        // rebuilt with a third one.
        LListViewSelectRow(w, BillListIds::kBillList, 1);
        LHeadlessDriver::Settle();
        // Written outside the window, as the service would.
        const std::string third = LTestRecordRentBill(m_profile, "Acme Supplies", "30.00", "2026-11-05");
        // Moves the headless clock forward so that the window's timed work falls due. The bill was
        // written straight to the records, with no command sent to this window.
        m_backend->AdvanceMs(1100);
        LHeadlessDriver::Settle();
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColNumber), (std::vector<std::string>{m_old, m_new, third}));
        EXPECT_EQ(LListViewSelectedColumnTexts(w, BillListIds::kBillList, BillListIds::kColNumber), (std::vector<std::string>{m_new}));
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kBills);
}

// A bill falls due on the day it was given, whatever its terms in days say: the bill list and the
// payment window show the one date.
TEST_F(BillPaymentWindowTest, TheBillListAndThePaymentWindowShowOneDueDate) {
  {
    LDataRecord bill;
    ASSERT_TRUE(bill.Load(m_profile.m_bills->Folder(), m_new.c_str()));
    // Chosen to differ from what the terms would give: 1 November plus 14 days is 15 November, so
    // a window that went by the terms would show another date.
    bill.SetString("DueDate", "2026-11-20");
    bill.SetInt("BillPaymentTermsDays", 14);
    ASSERT_TRUE(bill.Commit());
  }
  std::vector<std::string> listed, offered;
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) { listed = LTestListColumn(w, BillListIds::kBillList, BillListIds::kColDueDate); },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kBills);
  Pay([&](LBillPaymentDlg* w) { offered = LTestListColumn(w, PayIds::kBills, PayIds::kColDueDate); });
  ASSERT_EQ(listed.size(), 2u);
  // Checked before sorting, while index 1 still means the second bill in the list.
  EXPECT_EQ(listed[1], "2026-11-20");
  // Both are sorted because the comparison is about which dates the windows show, not about the
  // order of their rows.
  std::sort(listed.begin(), listed.end());
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, listed);
}

TEST_F(BillPaymentWindowTest, TheListsShowEachBillsStatusAndThePaymentsFilteredBySupplier) {
  AddSupplier("Brook Farm");
  const std::string third = LTestRecordRentBill(m_profile, "Brook Farm", "50.00", "2026-11-03");
  Pay([this](LBillPaymentDlg* w) {
    // 250.00 pays the older bill's 200.00 and puts 50.00 on the newer one, which leaves 350.00 due
    // there and gives the statuses and amounts expected below.
    Type(w, PayIds::kAmount, "250", PayIds::kCmdAmountEdited);
    LPullDownSelectText(w, PayIds::kAccount, "Bank");
    m_backend->ScriptAlertAnswer(0);
    Press(w, kLCmdOK);
  });
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Accounts Payable");
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColNumber), (std::vector<std::string>{m_old, m_new, third}));
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColStatus),
                  (std::vector<std::string>{"Paid", "Past Due", "Past Due"}));
        // A bill with nothing due shows an empty cell, not $0.00; the other amounts carry a
        // trailing space.
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColDue), (std::vector<std::string>{"", "$350.00 ", "$50.00 "}));
        // The footer adds up the bills' totals, 200.00 + 400.00 + 50.00, without taking off what
        // has been paid.
        EXPECT_EQ(w->Footer(), "3 Bills. Total $650.00");
        // Two bills of two suppliers cannot be paid at once; two of one supplier can.
        for (int row = 0; row < 3; ++row) LListViewSetRowSelected(w, BillListIds::kBillList, row, row > 0);
        LHeadlessDriver::Settle();
        EXPECT_FALSE(w->IsCommandEnabled(BillListIds::kCmdPay));
        // Taking the Brook Farm row out leaves the Acme bill selected by itself, so a single
        // supplier remains and Pay is available again.
        LListViewSetRowSelected(w, BillListIds::kBillList, 2, false);
        LHeadlessDriver::Settle();
        EXPECT_TRUE(w->IsCommandEnabled(BillListIds::kCmdPay));
        LPullDownSelectText(w, BillListIds::kSupplier, "Brook Farm");
        Press(w, BillListIds::kCmdSupplierFilter);
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColNumber), (std::vector<std::string>{third}));
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kBills);
  // The chosen supplier is stored among the options, so it outlasts the window and still applies
  // when the list is opened again.
  EXPECT_EQ(Field("Misc", "Options", "BillListFilterSupplier"), "Brook Farm");
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Payments");
        EXPECT_EQ(LTestListColumn(w, BillListIds::kPaymentList, BillListIds::kColPaymentSupplier),
                  (std::vector<std::string>{"Acme Supplies"}));
        EXPECT_EQ(LTestListColumn(w, BillListIds::kPaymentList, BillListIds::kColPaymentAmount), (std::vector<std::string>{"$250.00 "}));
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kBillPayments);
  // The filters are kept per list: the unpaid bills of Brook Farm.
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        // The newer Acme bill still owes 350.00 and would be listed here too; that it is missing
        // shows the stored supplier filter at work.
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColNumber), (std::vector<std::string>{third}));
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kUnpaidBills);
}

// Bills and payments written as records, each list row beside what the records themselves give: a
// part-paid bill, a draft past its due date, an older bill without AmountPaid paid by two payments
// (one naming its supplier in capitals, one listing the bill twice), and texts with escapes.
class BillListRowsTest : public BillWindowsTest {
 protected:
  // Writes a record under a key of the test's choosing, so the order of rows is known. Fields that
  // are not passed stay absent, which the tests rely on for bills without DueDate or AmountPaid.
  void Write(const char* table, const char* key, const std::vector<std::pair<const char*, const char*>>& fields) {
    LShortString folder;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(folder, table));
    LDataRecord record;
    record.Bind(folder.c_str(), key);
    for (const auto& [name, value] : fields) record.SetString(name, value);
    ASSERT_TRUE(record.Commit());
  }
  // Reads a record back for comparison with its row; the caller provides the record to fill.
  void Load(const char* table, const std::string& key, LDataRecord& record) {
    LShortString folder;
    EXPECT_TRUE(m_profile.m_dataStore->OpenTable(folder, table));
    EXPECT_TRUE(record.Load(folder.c_str(), key.c_str())) << key;
  }
};

// A bill saved without a DueDate (by an older version or another program) falls due by its date
// and terms: the list shows that date and takes the status from it, as the bill's own status does.
TEST_F(BillListRowsTest, ABillSavedWithoutADueDateShowsTheDueDateItsTermsGive) {
  const char* acme = "Acme Supplies";
  struct Case {
    const char* key;
    const char* date;
    const char* terms;      // PaymentTerms, or null for the default (2, days)
    const char* termsDays;  // BillPaymentTermsDays, or null for the default (30)
    const char* due;
    const char* status;
  } cases[] = {
      {"D1", "2026-10-01", nullptr, "14", "2026-10-15", "Past Due"},
      {"D2", "2026-10-01", "1", "14", "2026-10-31", "Past Due"},  // COD counts 30 days
      {"D3", "2099-01-01", nullptr, nullptr, "2099-01-31", "Not Paid"},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<const char*, const char*>> fields = {
        {"Supplier", acme}, {"Date", c.date}, {"Total", "1000"}, {"AmountPaid", "0"}};
    // A null leaves the field out of the record altogether, so the default applies; an empty
    // string would be a stored value.
    if (c.terms) fields.emplace_back("PaymentTerms", c.terms);
    if (c.termsDays) fields.emplace_back("BillPaymentTermsDays", c.termsDays);
    Write("Bills", c.key, fields);
  }
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        const int list = BillListIds::kBillList;
        const std::vector<std::string> keys = LTestListColumn(w, list, BillListIds::kColNumber);
        const std::vector<std::string> due = LTestListColumn(w, list, BillListIds::kColDueDate);
        const std::vector<std::string> status = LTestListColumn(w, list, BillListIds::kColStatus);
        // Guards the loop, which matches row n with case n. That works because the keys D1 to D3
        // were written in the order the list shows them.
        ASSERT_EQ(keys.size(), std::size(cases));
        for (size_t row = 0; row < keys.size(); ++row) {
          const Case& c = cases[row];
          EXPECT_EQ(keys[row], c.key);
          EXPECT_EQ(due[row], c.due) << c.key;
          EXPECT_EQ(status[row], c.status) << c.key;
          LDataRecord bill;
          Load("Bills", c.key, bill);
          LShortString text;
          // The shown date is held against GetBillDueDate as well as the literal one, so the list
          // and the bill's own calculation cannot drift apart unnoticed.
          LFormatDate(GetBillDueDate(bill, time(nullptr)), text);
          EXPECT_EQ(due[row], text.c_str()) << c.key;
        }
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kBills);
}

TEST_F(BillListRowsTest, EachRowShowsWhatTheBillsAndPaymentsRecordsGive) {
  const char* acme = "Acme Supplies";
  // 100.00 with 40.00 paid and a due date far ahead, so it counts as part paid and not as past
  // due, with 60.00 still due.
  Write("Bills", "B1", {{"Supplier", acme}, {"Date", "2026-10-01"}, {"DueDate", "2099-01-01"}, {"Total", "10000"},
                        {"AmountPaid", "4000"}, {"ReferenceText", "Rent & rates 100%"},
                        {"LinkedPONumbers", "PO7,PO9"}});
  // A draft: its status goes by the due date like any other bill's, but its amount due is left
  // blank.
  Write("Bills", "B2", {{"Supplier", acme}, {"Date", "2026-10-02"}, {"DueDate", "2000-01-01"}, {"Total", "5000"},
                        {"AmountPaid", "0"}, {"IsDraft", "1"}});
  // With no AmountPaid stored, what was paid comes from the payments below: 95.00 less 30.00 from
  // the first and 60.00 from the second leaves 5.00. The second one's further 5.00 for the same
  // bill is ignored; counting it would leave nothing due.
  Write("Bills", "B3", {{"Supplier", acme}, {"Date", "2026-10-03"}, {"DueDate", "2000-01-01"}, {"Total", "9500"}});
  Write("Bills", "B4", {{"Supplier", acme}, {"Date", "2026-10-04"}, {"DueDate", "2000-01-01"}, {"Total", "2500"},
                        {"AmountPaid", "0"}});
  // Paid in full although its due date is long past: being paid outranks being overdue, and the
  // unpaid list leaves this bill out.
  Write("Bills", "B5", {{"Supplier", acme}, {"Date", "2026-10-05"}, {"DueDate", "2000-01-01"}, {"Total", "1000"},
                        {"AmountPaid", "1000"}});
  // The supplier is in capitals here, yet the payment must still count towards B3, whose supplier
  // is written in mixed case.
  Write("BillPayments", "1", {{"Supplier", "ACME SUPPLIES"}, {"Date", "2026-10-05"}, {"Amount", "3000"},
                              {"BillNumber", "B3"}, {"BillAmounts", "3000"}, {"PayRefNumber", "No. 5 & 6"}});
  // Only the first entry of B3 that applies something counts.
  Write("BillPayments", "2", {{"Supplier", acme}, {"Date", "2026-10-06"}, {"Amount", "6500"},
                              {"BillNumber", "B1,B3,B3"}, {"BillAmounts", "0,6000,500"}, {"BillPaymentMethod", "Cash"}});
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        const int list = BillListIds::kBillList;
        const std::vector<std::string> keys = LTestListColumn(w, list, BillListIds::kColNumber);
        EXPECT_EQ(keys, (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5"}));
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColStatus),
                  (std::vector<std::string>{"Partially Paid", "Past Due", "Past Due", "Past Due", "Paid"}));
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColDue),
                  (std::vector<std::string>{"$60.00 ", "", "$5.00 ", "$25.00 ", ""}));
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColReference)[0], "Rent & rates 100%");
        // The purchase orders a bill was made from, as the look-up table's figures carry them.
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColOrders),
                  (std::vector<std::string>{"PO7,PO9", "", "", "", ""}));
        // 100 + 50 + 95 + 25 + 10 = 280.00. The draft's total is included even though its amount
        // due is blank.
        EXPECT_EQ(w->Footer(), "5 Bills. Total $280.00");
        const std::vector<std::string> statuses = LTestListColumn(w, list, BillListIds::kColStatus);
        const std::vector<std::string> due = LTestListColumn(w, list, BillListIds::kColDue);
        // Indexed by the value GetBillPaymentStatus returns, so the order of these texts must
        // follow its numbering from 0 to 3.
        const char* const kStatus[] = {"Not Paid", "Paid", "Partially Paid", "Past Due"};
        for (size_t row = 0; row < keys.size(); ++row) {
          LDataRecord bill;
          Load("Bills", keys[row], bill);
          EXPECT_EQ(statuses[row], kStatus[GetBillPaymentStatus(m_profile, bill, time(nullptr))]) << keys[row];
          LShortString owed;
          // Repeats the list's rule from the records: a draft owes nothing, and an amount that is
          // not above zero leaves the text empty. The " " passed to FormatMoney accounts for the
          // trailing space in the cells.
          const int64_t amount = bill.GetBool("IsDraft", false) ? 0 : BillAmountDue(m_profile, bill);
          if (amount > 0) m_profile.FormatMoney(amount, owed, " ");
          EXPECT_EQ(due[row], owed.c_str()) << keys[row];
        }
        // Sorted by what is due, the amounts are compared as amounts.
        LListViewSortByColumn(w, list, BillListIds::kColDue, false);
        // The false above asks for the largest first, and B1's 60.00 is the largest amount due.
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColNumber)[0], "B1");
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kBills);
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColNumber),
                  (std::vector<std::string>{"B1", "B2", "B3", "B4"}));
        // A period of 2 to 4 October, its days included.
        LTime start = 0, end = 0;
        LParseDate(&start, "2026-10-02");
        LParseDate(&end, "2026-10-04");
        // Setting a picker by code does not filter anything; the command after each one makes the
        // window read the new date.
        LDatePickerSetTime(w, BillListIds::kStart, start);
        w->SendCommandNow(BillListIds::kCmdStartDate, 0);
        LDatePickerSetTime(w, BillListIds::kEnd, end);
        w->SendCommandNow(BillListIds::kCmdEndDate, 0);
        // B2 and B4 are dated exactly on the first and last day, so they show that both ends are
        // included; B1, dated 1 October, drops out.
        EXPECT_EQ(LTestListColumn(w, BillListIds::kBillList, BillListIds::kColNumber),
                  (std::vector<std::string>{"B2", "B3", "B4"}));
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kUnpaidBills);
  ScriptModal<LBillListWindow>(
      [&](LBillListWindow* w) {
        const int list = BillListIds::kPaymentList;
        ASSERT_EQ(LListViewGetRowCount(w, list), 2);
        for (int row = 0; row < 2; ++row) {
          const std::string key = LTestListColumn(w, list, BillListIds::kColPaymentId)[row];
          LDataRecord payment;
          Load("BillPayments", key, payment);
          LPaymentListRow expected;
          // The expected texts come from the same reader applied to the stored payment, so this
          // loop checks that cells and record agree; the literal checks after it pin down the
          // actual texts.
          LReadPaymentListRow(payment, expected);
          LShortString amount;
          m_profile.FormatMoney(expected.amount, amount, " ");
          // Listed in the order of the list's columns 0 to 6, since the loop below uses one index
          // for both.
          const std::vector<std::string> shown = {key, expected.date.c_str(), expected.reference.c_str(),
                                                  expected.bills.c_str(), expected.supplier.c_str(),
                                                  expected.billMethod.c_str(), amount.c_str()};
          for (int column = 0; column < 7; ++column)
            EXPECT_EQ(LTestListColumn(w, list, column)[row], shown[column]) << key << " column " << column;
        }
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColPaymentReference)[0], "No. 5 & 6");
        // The bills are shown as stored, with B3 twice, even though just one of its entries counts
        // towards what was paid.
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColPaymentBills)[1], "B1,B3,B3");
        // The supplier filter takes the name as stored, capitals and all.
        LPullDownSelectText(w, BillListIds::kSupplier, "Acme Supplies");
        Press(w, BillListIds::kCmdSupplierFilter);
        // Payment 1 is stored under "ACME SUPPLIES" and is left out. The filter compares names
        // exactly, unlike the sum of what was paid on B3, which does include that payment.
        EXPECT_EQ(LTestListColumn(w, list, BillListIds::kColPaymentId), std::vector<std::string>{"2"});
      },
      [](LBillListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowBillList(nullptr, m_profile, LBillListKind::kBillPayments);
}

}  // namespace
