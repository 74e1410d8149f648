// The invoice list as a real GTK window under Xvfb: the rows, the footer and the filter bar drawn,
// a keyword typed with keys narrows the list, Escape closes it; screenshots are kept in
// QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/list_view.h"
#include "windows/sales/invoice_list_window.h"

namespace {

namespace InvoiceListIds = LInvoiceListIds;

class GtkInvoiceListWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so without this check the
    // business would still be opened for a skipped test.
    if (IsSkipped()) return;
    // The stored filter type All lets paid invoice 1002 and the draft appear beside the open ones.
    OpenBusiness("gtk-invoices",
                 {{"Customers/Acme Hardware.dat", "Active=1"},
                  {"Customers/Bolt Ltd.dat", "Active=1"},
                  {"Invoices/1001.dat", "Customer=Acme%20Hardware&Date=2026-11-02&Total=12000&AmountPaid=2000"
                                        "&SalesPerson=Jo&OrderNumber=77"},
                  {"Invoices/1002.dat", "Customer=Bolt%20Ltd&Date=2026-12-01&Total=4550&AmountPaid=4550"},
                  {"Invoices/1003.dat", "Customer=Acme%20Hardware&Date=2026-12-03&Total=99900&AmountPaid=0"},
                  {"InvoicesDrafts/DFT0001.dat", "Customer=Bolt%20Ltd&Date=2026-12-04&Total=0&IsDraft=1"},
                  {"Misc/Options.dat", "InvoiceListFilterType=All"}});
  }
};

TEST_F(GtkInvoiceListWindowTest, TheListShowsItsRowsAKeywordTypedNarrowsItAndEscapeClosesIt) {
  // Queued before the list is shown: ShowInvoiceList below runs the window modally, and these
  // steps drive it from within that call.
  LRunLater(nullptr, [&] {
    LWindow* list = ShownModal("Invoices");
    ASSERT_TRUE(list);
    // Three invoices and one draft.
    EXPECT_EQ(LListViewGetRowCount(list, InvoiceListIds::kList), 4);
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-invoice-list");
    FocusForTyping(list, InvoiceListIds::kKeyword);
    Type("acme");
    // Keys arrive through the event loop, so the count is polled; 1001 and 1003 are Acme's.
    EXPECT_TRUE(WaitFor([&] { return LListViewGetRowCount(list, InvoiceListIds::kList) == 2; }));
    // 12000 + 99900 = 111900 cents; the 2000 already paid on 1001 is not taken off.
    EXPECT_EQ(static_cast<LInvoiceListWindow*>(list)->Footer(), "2 Invoices. Total $1,119.00");
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-invoice-list-keyword");
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    // If Escape failed, this ends the dialog so that ShowInvoiceList can return and the failure is
    // reported.
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowInvoiceList(nullptr, m_business);
}

}  // namespace
