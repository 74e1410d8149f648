// The customer payment window as a real GTK window under Xvfb: the customer, amount and reference
// typed with keys, recorded with Return, and the payment read back; screenshots are kept in
// QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/gtk/gtk_text_views.h"
#include "platform/views/run_later.h"
#include "platform/views/view.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/sales/customer_payment_window.h"

namespace {

namespace CustomerPaymentIds = LCustomerPaymentIds;

class GtkCustomerPaymentWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-payment", {{"Misc/Payment.dat", "FirstTimeUse=0"},
                                 {"Misc/Invoice.dat", "AccountsReceivable=Accounts%20Receivable"},
                                 {"Accounts/1110.dat", "Description=Checking%20Account&Type=1&Cash=1"},
                                 {"Accounts/1210.dat", "Description=Accounts%20Receivable&Type=1"},
                                 {"Invoices/1001.dat", "Customer=Harbour%20Cafe&Date=2026-11-02&Total=12000"
                                                       "&AmountPaid=2000"},
                                 {"Misc/Options.dat", "InvoiceListFilterType=All"}});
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
    LPullDownSelectText(w, CustomerPaymentIds::kCustomer, "Harbour Cafe");
    w->SendCommandNow(CustomerPaymentIds::kCmdCustomerChanged, 0);
    FocusForTyping(w, CustomerPaymentIds::kAmount);
    Key("ctrl+a");
    Type("42.50");
    Key("Tab");
    FocusForTyping(w, CustomerPaymentIds::kReference);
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

// The tree view that shows a list's rows on the screen, inside the widget given.
GtkWidget* TreeIn(GtkWidget* widget) {
  if (!widget || GTK_IS_TREE_VIEW(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = TreeIn(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

GtkWidget* TreeOf(LWindow* w, int id) {
  LCocoaView* view = LFindControl(w->m_view, id);
  return view ? TreeIn(LGtkWidgetOfPeer(view->Peer())) : nullptr;
}

// As the invoice list's Apply Payment opens it: for the customer with the invoice chosen.
TEST_F(GtkCustomerPaymentWindowTest, OpenedForAnInvoiceItShowsTheInvoiceInAnEnabledList) {
  // Posted before the window opens: the window's own posted steps (its list's reload) come after
  // it in the queue and must run while it waits.
  LRunLater(nullptr, [&] {
    {
      LWindow* w = ShownModal("Payment");
      ASSERT_TRUE(w);
      EXPECT_EQ(LListViewGetRowCount(w, CustomerPaymentIds::kInvoices), 1);
      GtkWidget* tree = TreeOf(w, CustomerPaymentIds::kInvoices);
      ASSERT_TRUE(tree);
      EXPECT_TRUE(gtk_widget_is_sensitive(tree)) << "the invoice list is shown grey";
      GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree));
      EXPECT_EQ(model ? gtk_tree_model_iter_n_children(model, nullptr) : -1, 1) << "the row on the screen";
      ScreenshotOf(XidOf(w->m_platformWindow), "gtk-customer-payment-invoice");
      KeyTo(w, "Escape");
      EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
      if (w->IsOpen()) w->EndDialog(kLCmdCancel);
    }
  });
  LShortString key;
  EXPECT_FALSE(RunCustomerPaymentDlg(nullptr, m_business, key, "Harbour Cafe", "1001", false));
}

}  // namespace
