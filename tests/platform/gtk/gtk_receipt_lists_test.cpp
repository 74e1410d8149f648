// The payment list and the quick cash sale as real GTK windows under Xvfb: the list shows the
// recorded payments and Escape closes it; a cash sale's pay dialog takes the cash typed with keys
// and Return records the sale. Screenshots are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/item_lines_editor.h"
#include "windows/sales/cash_sale_window.h"
#include "windows/sales/payment_list_window.h"

namespace {

// Queues the user's steps with LRunLater and then opens the payment list or the cash sale; that
// call comes back once the window has closed, so the steps run inside it. Both tests start from
// the small business that SetUp opens with one payment already stored. The first test expects that
// payment as the list's one row, and the second expects the sale to add another record beside it.
class GtkReceiptWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip inside the base SetUp returns from that function alone, so it has to be asked for
    // again here before the business is touched.
    if (IsSkipped()) return;
    // Each file's text is a list of name=value pairs joined by "&", with %20 standing for a space.
    OpenBusiness("gtk-receipts", {{"Misc/Payment.dat", "FirstTimeUse=0"},
                                  {"Misc/Invoice.dat", "AccountsReceivable=Accounts%20Receivable"},
                                  {"Accounts/1110.dat", "Description=Checking%20Account&Type=1&Cash=1"},
                                  {"Accounts/1210.dat", "Description=Accounts%20Receivable&Type=1"},
                                  {"Accounts/4110.dat", "Description=Sales&Type=4"}});
    LShortString payments;
    ASSERT_TRUE(m_business.m_dataStore->OpenTable(payments, "Payments"));
    LDataRecord payment;
    payment.Bind(payments.c_str(), "10000");
    payment.SetString("Date", "2026-12-01");
    payment.SetString("Customer", "Harbour Cafe");
    payment.SetString("Amount", "4250");
    payment.SetString("PaymentMethod", "Cash");
    payment.SetString("PayRefNumber", "CHQ 881");
    ASSERT_TRUE(payment.Commit());
  }
};

TEST_F(GtkReceiptWindowsTest, ThePaymentListShowsThePaymentsAndEscapeClosesIt) {
  LRunLater(nullptr, [&] {
    LWindow* list = ShownModal("Payments");
    ASSERT_TRUE(list);
    EXPECT_EQ(LListViewGetRowCount(list, LPaymentListIds::kList), 1);
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-payment-list");
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    // If Escape did not close the list, it is closed here; otherwise ShowPaymentList would not
    // return and the test would hang instead of failing.
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowPaymentList(nullptr, m_business, false);
}

TEST_F(GtkReceiptWindowsTest, ACashSalePaidWithCashTypedWithKeysIsRecorded) {
  LRunLater(nullptr, [&] {
    // The cast gives null both for no window and for a window of another type, so the one
    // assertion covers both.
    auto* sale = dynamic_cast<LCashSaleWindow*>(ShownModal("Non- Invoiced Cash Sale"));
    ASSERT_TRUE(sale);
    sale->Editor()->AddLine("", "Coffee beans", "None", "12.50", 2, 0);
    // The line was added through the editor and not by typing, so the window is told of the change
    // by command.
    sale->SendCommandNow(LCashSaleIds::kCmdLinesChanged, 0);
    // The picture once GTK shows the window laid out as its model (the controls stood at their
    // creation frames before).
    LCocoaView* notes = LFindControl(sale->m_view, LCashSaleIds::kNotes);
    ASSERT_TRUE(notes);
    EXPECT_TRUE(WaitFor([&] { return LShownAsModel(notes->Peer()->ShownFrame(), notes->Frame()); }))
        << notes->Peer()->ShownFrame().x << "," << notes->Peer()->ShownFrame().y << " " << notes->Peer()->ShownFrame().width
        << "x" << notes->Peer()->ShownFrame().height << " model " << notes->Frame().x << "," << notes->Frame().y << " "
        << notes->Frame().width << "x" << notes->Frame().height << " window " << sale->m_platformWindow->Peer()->ShownFrame().width;
    Settle();
    ScreenshotOf(XidOf(sale->m_platformWindow), "gtk-cash-sale");
    // Queued before kLCmdOK is sent, because that command opens the pay dialog and these steps
    // have to run while it is up.
    LRunLater(nullptr, [&] {
      LWindow* pay = ShownModal("Pay by Cash");
      ASSERT_TRUE(pay);
      FocusForTyping(pay, LCashSaleIds::kCash);
      Type("30.00");
      LCheckBoxSetState(pay, LCashSaleIds::kPrintCash, false);
      ScreenshotOf(XidOf(pay->m_platformWindow), "gtk-pay-by-cash");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !pay->IsOpen(); })) << pay->BubbleTipText();
      if (pay->IsOpen()) pay->EndDialog(kLCmdCancel);
    });
    sale->SendCommandNow(kLCmdOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !sale->IsOpen(); }));
    if (sale->IsOpen()) sale->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(ShowCashSaleWindow(nullptr, m_business));
  LShortString payments;
  ASSERT_TRUE(m_business.m_dataStore->OpenTable(payments, "Payments"));
  int count = 0;
  // The scan starts on the first record and ends when no record is bound, so an empty table would
  // count 0. Here 2 is the payment from SetUp plus the sale's own.
  for (LDataTableScan scan(payments.c_str()); scan.Record().IsBound(); scan.Next()) ++count;
  EXPECT_EQ(count, 2);
}

}  // namespace
