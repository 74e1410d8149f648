// The customer window as a real GTK window under Xvfb: a new customer typed with keys and saved
// with Return, then the three pages of an existing customer, each kept as a screenshot in
// QM_SCREENSHOT_DIR (the test command runs this at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/window/property_sheet.h"
#include "windows/sales/customer_window.h"

namespace {

namespace CustomerWindowIds = LCustomerWindowIds;

class GtkCustomerWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip raised in the base SetUp returns only from that call, so it is checked here before a
    // business is opened.
    if (IsSkipped()) return;
    OpenBusiness("gtk-customer", {{"Misc/Invoice.dat", "FirstTimeUse=0"}});
    LDataRecord customer;
    customer.Get(m_business.m_customers->Folder(), "Harbour Cafe");
    customer.SetString("FullAddress", "1 Quay Street\nPortmouth");
    // Money is kept in cents: 12550 is $125.50.
    customer.SetString("Balance", "12550");
    customer.SetString("LastInvoice", "10004");
    ASSERT_TRUE(customer.Commit());
  }
  // The sheet the modal loop shows, once the window manager has mapped it.
  LPropertySheet* ShownSheet() { return dynamic_cast<LPropertySheet*>(ShownModal()); }
};

TEST_F(GtkCustomerWindowTest, ANewCustomerTypedWithKeysIsSaved) {
  LShortString name;
  bool saved = false;
  // Queued before the dialog opens, because ShowCustomerDialog returns only once the sheet has
  // closed; these steps run inside its modal loop. The captured locals outlive them for the same
  // reason.
  LRunLater(nullptr, [&] {
    LPropertySheet* sheet = ShownSheet();
    ASSERT_TRUE(sheet);
    LWindow* page = sheet->PageAt(0);
    LFocusControl(page, CustomerWindowIds::kName);
    Type("Tidewater Books");
    // Tab order matters here: from the name, the first Tab must reach the contact and the second
    // the contact's first name, as the record read back below shows.
    Key("Tab");
    Type("Mia Lund");
    Key("Tab");
    Type("Mia");
    ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-customer-new");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    // If Return left the sheet open, the expectation above has already failed; cancelling ends the
    // modal loop, so the test goes on instead of hanging.
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  saved = ShowCustomerDialog(nullptr, m_business, name);
  EXPECT_TRUE(saved);
  EXPECT_STREQ(name.c_str(), "Tidewater Books");
  LDataRecord record;
  // The record is found under the name typed, which is also what the dialog handed back in name.
  ASSERT_TRUE(record.Load(m_business.m_customers->Folder(), "Tidewater Books"));
  LShortString contact, first;
  record.GetString("Contact", "", contact);
  record.GetString("ContactFirst", "", first);
  EXPECT_STREQ(contact.c_str(), "Mia Lund");
  EXPECT_STREQ(first.c_str(), "Mia");
}

TEST_F(GtkCustomerWindowTest, TheThreePagesOfAnExistingCustomer) {
  LShortString name("Harbour Cafe");
  LRunLater(nullptr, [&] {
    LPropertySheet* sheet = ShownSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->PageCount(), 3);
    const char* shots[] = {"gtk-customer-page", "gtk-customer-other", "gtk-customer-info"};
    for (int tab = 0; tab < 3; ++tab) {
      sheet->SelectTab(tab);
      Settle();
      // One control stands for each page: the name on tab 0, the notes on tab 1, the invoices on
      // tab 2.
      LCocoaView* v = LFindControl(sheet->PageAt(tab)->m_view, tab == 0 ? CustomerWindowIds::kName : tab == 1 ? CustomerWindowIds::kNotes : CustomerWindowIds::kInvoices);
      ASSERT_NE(v, nullptr);
      // The widget may get its place some time after the tab is selected, so the frames are
      // compared until they agree.
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); })) << tab;
      ScreenshotOf(XidOf(sheet->m_platformWindow), shots[tab]);
    }
    KeyTo(sheet, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  // Leaving with Escape counts as not saved, hence false.
  EXPECT_FALSE(ShowCustomerDialog(nullptr, m_business, name));
}

}  // namespace
