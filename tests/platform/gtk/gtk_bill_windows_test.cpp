// The bill list, the purchase order list, the bill entry window and Pay Bills as real GTK windows
// under Xvfb: the lists of one bill and one order closed with Escape; the bill's reference typed
// with keys and recorded again with Return; Pay Bills with the supplier's bill, closed with Escape
// (its recording is the headless tests'); screenshots of each kept in QM_SCREENSHOT_DIR (at
// GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "purchases/windows/bill_entry_window.h"
#include "purchases/windows/bill_list_window.h"
#include "purchases/windows/bill_payment_window.h"
#include "purchases/windows/purchase_order_list_window.h"
#include "tests/contacts/rent_bill.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"

namespace {

namespace B = LBillEntryIds;
namespace L = LBillListIds;
namespace P = LBillPaymentIds;

class GtkBillWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-bills", {{"Misc/Options.dat", "DefAccount7Number=2110&TrackTaxPaid=0&LastAccountPurchases=Rent"},
                               {"Accounts/1110.dat", "Description=Bank&Type=1&Cash=1"},
                               {"Accounts/2110.dat", "Description=Accounts%20Payable&Type=2"},
                               {"Accounts/6110.dat", "Description=Rent&Type=5"},
                               {"Suppliers/1.dat", "Name=Harbour%20Timber"},
                               {"POrders/PO1001.dat", "Supplier=Harbour%20Timber&Date=2026-11-01&Total=5000&Status=1"}});
    m_bill = LTestRecordRentBill(m_business, "Harbour Timber", "1250.50", "2026-11-02");
  }
  std::string BillField(const char* field) {
    LShortString bills;
    LDataRecord bill;
    if (!m_business.m_dataStore->OpenTable(bills, "Bills") || !bill.Load(bills.c_str(), m_bill.c_str())) return "";
    LLongString text;
    bill.GetLongString(field, "", text);
    return text.c_str();
  }
  std::string m_bill;
};

TEST_F(GtkBillWindowsTest, TheBillListShowsTheBillAndClosesWithEscape) {
  LRunLater(nullptr, [&] {
    auto* list = dynamic_cast<LBillListWindow*>(ShownModal("Accounts Payable"));
    ASSERT_TRUE(list);
    EXPECT_EQ(LListViewGetRowCount(list, L::kBillList), 1);
    LListViewSelectRow(list, L::kBillList, 0);
    Settle();
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-bill-list");
    Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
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
    Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowPurchaseOrderList(nullptr, m_business);
}

TEST_F(GtkBillWindowsTest, ARecordedBillIsRecordedAgainWithKeys) {
  LRunLater(nullptr, [&] {
    auto* bill = dynamic_cast<LBillEntryWindow*>(ShownModal("Accounts Payable"));
    ASSERT_TRUE(bill);
    FocusForTyping(bill, B::kReference);
    Type("INV-77");
    ScreenshotOf(XidOf(bill->m_platformWindow), "gtk-bill-entry");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !bill->IsOpen(); })) << bill->BubbleTipText();
    if (bill->IsOpen()) bill->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(ShowBillWindow(nullptr, m_business, m_bill.c_str()));
  EXPECT_EQ(BillField("ReferenceText"), "INV-77");
  EXPECT_EQ(BillField("Total"), "125050");
}

TEST_F(GtkBillWindowsTest, PayBillsShowsTheSuppliersBillAndClosesWithEscape) {
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("Enter Payments of Accounts Payable");
    ASSERT_TRUE(w);
    EXPECT_EQ(LListViewGetRowCount(w, P::kBills), 1);
    LPullDownSelectText(w, P::kAccount, "Bank");
    FocusForTyping(w, P::kReference);
    Type("CHQ 12");
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-bill-payment");
    Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  LShortString key;
  EXPECT_FALSE(RunBillPaymentDlg(nullptr, m_business, key, "Harbour Timber", ""));
  EXPECT_EQ(BillField("AmountPaid"), "");
}

}  // namespace
