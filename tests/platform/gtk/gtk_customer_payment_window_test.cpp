// The customer payment window as a real GTK window under Xvfb: the customer, amount and reference
// typed with keys, recorded with Return, and the payment read back; screenshots are kept in
// QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/views/run_later.h"
#include "sales/windows/customer_payment_window.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"

namespace {

namespace P = LCustomerPaymentIds;

class GtkCustomerPaymentWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-payment", {{"Misc/Payment.dat", "FirstTimeUse=0"},
                                 {"Misc/Invoice.dat", "AccountsReceivable=Accounts%20Receivable"},
                                 {"Accounts/1110.dat", "Description=Checking%20Account&Type=1&Cash=1"},
                                 {"Accounts/1210.dat", "Description=Accounts%20Receivable&Type=1"}});
    LDataRecord customer;
    customer.Get(m_business.m_customers->Folder(), "Harbour Cafe");
    customer.SetString("Balance", "0");
    ASSERT_TRUE(customer.Commit());
  }
};

TEST_F(GtkCustomerPaymentWindowTest, APaymentTypedWithKeysIsRecordedWithReturn) {
  LRunLater(nullptr, [&] {
    LWindow* w = ShownModal("Payment");
    ASSERT_TRUE(w);
    LPullDownSelectText(w, P::kCustomer, "Harbour Cafe");
    w->SendCommandNow(P::kCmdCustomerChanged, 0);
    FocusForTyping(w, P::kAmount);
    Key("ctrl+a");
    Type("42.50");
    Key("Tab");
    FocusForTyping(w, P::kReference);
    Type("CHQ 881");
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-customer-payment");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); })) << w->BubbleTipText();
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  });
  LShortString key;
  EXPECT_TRUE(RunCustomerPaymentDlg(nullptr, m_business, key, "", "", false));
  LShortString payments;
  ASSERT_TRUE(m_business.m_dataStore->OpenTable(payments, "Payments"));
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(payments.c_str(), key.c_str()));
  EXPECT_EQ(payment.GetInt64("Amount", 0), 4250);
  LShortString text;
  payment.GetString("PayRefNumber", "", text);
  EXPECT_STREQ(text.c_str(), "CHQ 881");
  payment.GetString("Customer", "", text);
  EXPECT_STREQ(text.c_str(), "Harbour Cafe");
}

}  // namespace
