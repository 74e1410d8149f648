// The bill list, the purchase order list, the bill entry window, Pay Bills and the purchase order
// link dialog as real GTK windows under Xvfb: the lists of one bill and one order closed with
// Escape; the bill's reference typed with keys and recorded again with Return; Pay Bills with the
// supplier's bill, closed with Escape (its recording is the headless tests'); the purchase order
// link dialog with an order's line, cancelled with Escape, its working copy gone (its editing is
// the headless tests'); screenshots of each kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/views/run_later.h"
#include "tests/contacts/rent_bill.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/item_lines_editor.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/bill_list_window.h"
#include "windows/purchases/bill_payment_window.h"
#include "windows/purchases/purchase_order_link_dialog.h"
#include "windows/purchases/purchase_order_list_window.h"

namespace {

namespace BillEntryIds = LBillEntryIds;
namespace BillListIds = LBillListIds;
namespace BillPaymentIds = LBillPaymentIds;

// The fixture opens a small book with one supplier, one order and the accounts they need, then
// records one bill. Each test opens a window on it, works it with keys and reads back what the
// window shows or what the store holds afterwards.
class GtkBillWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip in the base class returns only from the base SetUp, so it is asked for here before a
    // business is opened.
    if (IsSkipped()) return;
    // The options name accounts that are in the same book: 2110 by its number and Rent by its
    // description. Values are percent-encoded, so Harbour%20Timber is read as "Harbour Timber",
    // the name the tests pass on.
    OpenBusiness("gtk-bills", {{"Misc/Options.dat", "DefAccount7Number=2110&TrackTaxPaid=0&LastAccountPurchases=Rent"},
                               {"Accounts/1110.dat", "Description=Bank&Type=1&Cash=1"},
                               {"Accounts/2110.dat", "Description=Accounts%20Payable&Type=2"},
                               {"Accounts/6110.dat", "Description=Rent&Type=5"},
                               {"Suppliers/1.dat", "Name=Harbour%20Timber"},
                               {"POrders/PO1001.dat", "Supplier=Harbour%20Timber&Date=2026-11-01&Total=5000&Status=1"}});
    // Recorded last, because the bill needs the supplier and the accounts written above.
    m_bill = LTestRecordRentBill(m_business, "Harbour Timber", "1250.50", "2026-11-02");
  }
  // Reads a field of the recorded bill from the store, not from a window, so it shows what was
  // really saved. The result is empty when the field has no value and also when the table or the
  // bill cannot be loaded.
  std::string BillField(const char* field) {
    LShortString bills;
    LDataRecord bill;
    if (!m_business.m_dataStore->OpenTable(bills, "Bills") || !bill.Load(bills.c_str(), m_bill.c_str())) return "";
    LLongString text;
    bill.GetLongString(field, "", text);
    return text.c_str();
  }
  // The key of the bill recorded in SetUp, by which it is opened and loaded again.
  std::string m_bill;
};

TEST_F(GtkBillWindowsTest, TheBillListShowsTheBillAndClosesWithEscape) {
  // The steps are queued before the window is opened, since the call that shows it returns only
  // after it closes; they run from inside its loop.
  LRunLater(nullptr, [&] {
    auto* list = dynamic_cast<LBillListWindow*>(ShownModal("Accounts Payable"));
    ASSERT_TRUE(list);
    EXPECT_EQ(LListViewGetRowCount(list, BillListIds::kBillList), 1);
    LListViewSelectRow(list, BillListIds::kBillList, 0);
    Settle();
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-bill-list");
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    // If Escape did not close the window, it is ended here, so that a failed check does not leave
    // the show call below waiting.
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowBillList(nullptr, m_business, LBillListKind::kBills);
}

TEST_F(GtkBillWindowsTest, ThePurchaseOrderListShowsTheOrderAndClosesWithEscape) {
  LRunLater(nullptr, [&] {
    auto* list = dynamic_cast<LPurchaseOrderListWindow*>(ShownModal("Purchase Orders"));
    ASSERT_TRUE(list);
    EXPECT_EQ(LListViewGetRowCount(list, LPurchaseOrderListIds::kList), 1);
    LListViewSelectRow(list, LPurchaseOrderListIds::kList, 0);
    Settle();
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-purchase-order-list");
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowPurchaseOrderList(nullptr, m_business);
}

TEST_F(GtkBillWindowsTest, ARecordedBillIsRecordedAgainWithKeys) {
  LRunLater(nullptr, [&] {
    // The entry window has the same title as the bill list, so the cast is what tells the two
    // apart.
    auto* bill = dynamic_cast<LBillEntryWindow*>(ShownModal("Accounts Payable"));
    ASSERT_TRUE(bill);
    FocusForTyping(bill, BillEntryIds::kReference);
    Type("INV-77");
    ScreenshotOf(XidOf(bill->m_platformWindow), "gtk-bill-entry");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !bill->IsOpen(); })) << bill->BubbleTipText();
    if (bill->IsOpen()) bill->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(ShowBillWindow(nullptr, m_business, m_bill.c_str()));
  EXPECT_EQ(BillField("ReferenceText"), "INV-77");
  // Amounts are stored in hundredths: the 1250.50 of SetUp is 125050, and recording again with a
  // new reference must not change it.
  EXPECT_EQ(BillField("Total"), "125050");
}

TEST_F(GtkBillWindowsTest, PayBillsShowsTheSuppliersBillAndClosesWithEscape) {
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("Enter Payments of Accounts Payable");
    ASSERT_TRUE(w);
    EXPECT_EQ(LListViewGetRowCount(w, BillPaymentIds::kBills), 1);
    // The account is chosen by its description, here that of 1110.
    LPullDownSelectText(w, BillPaymentIds::kAccount, "Bank");
    FocusForTyping(w, BillPaymentIds::kReference);
    Type("CHQ 12");
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-bill-payment");
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  LShortString key;
  // Escape makes the dialog return false, and the typed reference and chosen account lead to no
  // payment on the bill.
  EXPECT_FALSE(RunBillPaymentDlg(nullptr, m_business, key, "Harbour Timber", ""));
  EXPECT_EQ(BillField("AmountPaid"), "");
}

TEST_F(GtkBillWindowsTest, TheLinkDialogShowsTheOrdersLinesAndEscapeLeavesTheOrder) {
  LShortString orders;
  ASSERT_TRUE(m_business.m_dataStore->OpenTable(orders, "POrders"));
  LDataRecord order;
  order.Bind(orders.c_str(), "PO1002");
  // The first pair is spelled out because the braced ones after it take their type from it. The
  // total agrees with the line: 10 pieces at 300 hundredths make 3000.
  for (auto [field, value] : {std::pair{"Supplier", "Harbour Timber"}, {"Date", "2026-11-03"}, {"ItemCount", "1"},
                              {"Item1Code", "PLANK"}, {"Item1Description", "Pine plank"}, {"Item1Qty", "10"},
                              {"Item1UnitValue", "300"}, {"Item1TaxName", "None"}, {"Total", "3000"}})
    order.SetString(field, value);
  // The order must be in the store before the dialog opens, as the dialog is given only its key.
  ASSERT_TRUE(order.Commit());
  LShortString drafts;
  ASSERT_TRUE(m_business.m_dataStore->OpenTable(drafts, "POrdersDrafts"));
  LRunLater(nullptr, [&] {
    auto* dialog = dynamic_cast<POrderLinkDialog*>(ShownModal("Link Purchase Orders"));
    ASSERT_TRUE(dialog);
    // The lines belong to the editor inside the dialog, so the list is looked up there. One row is
    // expected: PO1001 has the same supplier but is not among the keys passed.
    EXPECT_EQ(LListViewGetRowCount(dialog->Editor(), kItemLinesList), 1);
    // The working copy exists while the dialog is open.
    EXPECT_TRUE(LDataTableScan(drafts.c_str()).Record().IsBound());
    LListViewSelectRow(dialog->Editor(), kItemLinesList, 0);
    Settle();
    ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-porder-link");
    KeyTo(dialog, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !dialog->IsOpen(); }));
    if (dialog->IsOpen()) dialog->EndDialog(kLCmdCancel);
  });
  RunPurchaseOrderLinkDialog(nullptr, m_business, "Harbour Timber", {"PO1002"});
  // Loaded afresh after the dialog has closed, so the quantity compared is the stored one.
  LDataRecord stored;
  ASSERT_TRUE(stored.Load(orders.c_str(), "PO1002"));
  EXPECT_DOUBLE_EQ(stored.GetDouble("Item1Qty"), 10);
  // The same scan found a record while the dialog was open; finding none now shows that Escape
  // removed the draft.
  EXPECT_FALSE(LDataTableScan(drafts.c_str()).Record().IsBound()) << "no working copy is left";
}

}  // namespace
