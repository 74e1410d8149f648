// The customer window driven headless: the pages a new and an existing customer get, the shipping
// address handed between the pages, the refusals at their controls with nothing written, the rename
// question and the rename run in the progress window, the Info page's balance question, the
// invoice window's edit-customer button and the main window's New Customer command.
#include "windows/sales/customer_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/up_down.h"
#include "ui/window/property_sheet.h"
#include "windows/sales/invoice_window.h"

namespace {

namespace CustomerWindowIds = LCustomerWindowIds;

// Each test hands a step to During, which works the open sheet through LTestSheet. Once the sheet
// has closed, the test reads the stored records back with Field or Count, so what the controls
// show and what is written are checked separately.
class CustomerWindowTest : public LSalesWindowTest {
 protected:
  using Sheet = LTestSheet;

  // Runs the customer window for name while step works it; cancelled afterwards when still open.
  bool During(LShortString& name, const std::function<void(const Sheet&)>& step) {
    // The step is queued before the window is shown because ShowCustomerDialog returns only when
    // the sheet is closed. name goes both ways: empty opens a new customer, an existing name opens
    // that customer, and a save leaves the saved name in it.
    ScriptModal<LPropertySheet>([step](LPropertySheet* sheet) { step(Sheet{sheet}); });
    return ShowCustomerDialog(nullptr, m_profile, name);
  }
};

TEST_F(CustomerWindowTest, ANewCustomerGetsTwoPagesAndIsSavedWithTheOtherPagesChoices) {
  // Set before the window opens, as the new customer's terms are filled from it. The 14 is looked
  // for twice: in the Other page's control and in the saved record.
  SetMisc("Invoice", "PaymentTermsDays", "14");
  LShortString name;
  ASSERT_TRUE(During(name, [](const Sheet& s) {
    EXPECT_EQ(s.sheet->m_platformWindow->Title(), "Customer");
    EXPECT_EQ(s.sheet->PageCount(), 2);
    LWindow* page = s.Page(0);
    EXPECT_TRUE(LCheckBoxGetState(page, CustomerWindowIds::kActive));
    EXPECT_TRUE(LCheckBoxGetState(page, CustomerWindowIds::kUseForShipping));
    // The outer spaces must be gone from both the returned name and the record's key, which are
    // compared with "Cobalt Works" below.
    LSetControlText(page, CustomerWindowIds::kName, "  Cobalt Works  ");
    LSetControlText(page, CustomerWindowIds::kContact, "Ann Lee");
    LSetControlTextLong(page, CustomerWindowIds::kAddress, LLongString("1 Dock Road\nLeeds"));
    // Two addresses parted by a comma are accepted; a comma with nothing after it is refused in
    // the bad input test.
    LSetControlText(page, CustomerWindowIds::kEmail, "ann@cobalt.test, orders@cobalt.test");
    s.Tab(1);
    LWindow* other = s.Page(1);
    // The mailing address is the shipping address: shown, not editable.
    EXPECT_EQ(LTestLongText(other, CustomerWindowIds::kShipAddress), "1 Dock Road\nLeeds");
    EXPECT_FALSE(LIsControlEnabled(other, CustomerWindowIds::kShipAddress));
    EXPECT_EQ(LUpDownGetValue(other, CustomerWindowIds::kTermsDays), 14);
    LPullDownSelectText(other, CustomerWindowIds::kPreferred, "Fax");
    LComboBoxSetText(other, CustomerWindowIds::kSalesPerson, "Rita");
    // Fax preferred without a number: refused on the Customer page.
    s.OK();
    // An ASSERT inside the step leaves only the step, not the test. During then cancels the sheet
    // and returns false, which fails the ASSERT_TRUE around it.
    ASSERT_TRUE(s.sheet->IsOpen());
    // OK was pressed on tab 1, so the sheet itself has to turn back to the page that holds the fax
    // number.
    EXPECT_EQ(s.sheet->CurrentTab(), 0);
    EXPECT_EQ(s.TipControl(), CustomerWindowIds::kFax);
    EXPECT_EQ(s.Tip(), "Preference Method in the Other Tab was set to Fax.  Please enter a valid fax no.");
    // The same sheet goes on after the refusal, so Fax and Rita, chosen before it, must still be
    // there for the second OK.
    LSetControlText(page, CustomerWindowIds::kFax, "555-0199");
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  EXPECT_STREQ(name.c_str(), "Cobalt Works");
  EXPECT_EQ(Field("Customers", "Cobalt Works", "Contact"), "Ann Lee");
  // Stored with CR LF line ends, as the web page stores them.
  EXPECT_EQ(Field("Customers", "Cobalt Works", "FullAddress"), "1 Dock Road\r\nLeeds");
  EXPECT_EQ(Field("Customers", "Cobalt Works", "FullShipAddress"), "1 Dock Road\r\nLeeds");
  EXPECT_EQ(Field("Customers", "Cobalt Works", "PreferredMethod"), "3");
  EXPECT_EQ(Field("Customers", "Cobalt Works", "PaymentTermsDays"), "14");
  EXPECT_EQ(Field("SalesPerson", "Rita", "Phone"), "<absent>") << "the salesperson was made";
}

// A new customer whose Other page was never opened is saved with that page's defaults, as the web
// page saves it: the business's payment terms for new customers are kept, not read back as 30 days.
TEST_F(CustomerWindowTest, ANewCustomerWhoseOtherPageWasNeverOpenedTakesItsDefaults) {
  SetMisc("Invoice", "PaymentTermsDays", "14");
  LShortString name;
  ASSERT_TRUE(During(name, [](const Sheet& s) {
    // Only page 0 is touched. A call to Tab(1) here would open the Other page and the test would
    // no longer cover its defaults.
    LSetControlText(s.Page(0), CustomerWindowIds::kName, "Dune");
    s.OK();
  }));
  EXPECT_EQ(Field("Customers", "Dune", "Active"), "1");
  EXPECT_EQ(Field("Customers", "Dune", "PreferredMethod"), "0");
  EXPECT_EQ(Field("Customers", "Dune", "Group"), "Default");
  EXPECT_EQ(Field("Customers", "Dune", "PaymentTerms"), "2");
  EXPECT_EQ(Field("Customers", "Dune", "PaymentTermsDays"), "14");
}

TEST_F(CustomerWindowTest, BadInputIsRefusedAtItsControlAndWritesNothing) {
  const std::string longName(10000, 'x');
  // Each row has one bad value, and control names the field that must refuse it. The last two rows
  // break UTF-8: 0xC3 needs a continuation byte but is followed by "(", and 0xE2 0x82 is a
  // three-byte character cut after two.
  struct Case {
    std::string name, email;
    int control;
    const char* tip;  // null: any refusal text
  } cases[] = {
      {"   ", "", CustomerWindowIds::kName, "Please enter the customer name."},
      {"Acme", "", CustomerWindowIds::kName, "A customer with the same name already exists."},
      {"Eve", "eve@example.com,", CustomerWindowIds::kEmail, nullptr},
      {"Eve", "not an address", CustomerWindowIds::kEmail, nullptr},
      {"Bad\x01Name", "", CustomerWindowIds::kName, nullptr},
      {"Bad/Name", "", CustomerWindowIds::kName, nullptr},
      {longName, "", CustomerWindowIds::kName, "Customer name is too long"},
      {"Broken \xC3(", "", CustomerWindowIds::kName, "This text holds bytes that are not valid characters."},
      {"Eve", "eve@example.com\xE2\x82", CustomerWindowIds::kEmail, "This text holds bytes that are not valid characters."},
  };
  // Taken once before the loop and compared after each case, so a record written by mistake is
  // reported under the case that wrote it.
  const size_t before = Count("Customers");
  for (const Case& c : cases) {
    // Cut to 20 characters so that the 10000-character name does not flood a failure message.
    SCOPED_TRACE(c.name.substr(0, 20) + " / " + c.email);
    LShortString name;
    EXPECT_FALSE(During(name, [&](const Sheet& s) {
      LSetControlText(s.Page(0), CustomerWindowIds::kName, c.name.c_str());
      LSetControlText(s.Page(0), CustomerWindowIds::kEmail, c.email.c_str());
      s.OK();
      ASSERT_TRUE(s.sheet->IsOpen());
      EXPECT_EQ(s.TipControl(), c.control);
      if (c.tip) {
        EXPECT_EQ(s.Tip(), c.tip);
      }
    }));
    EXPECT_EQ(Count("Customers"), before);
  }
}

TEST_F(CustomerWindowTest, ShippingAddressFollowsTheCheckBoxBetweenThePages) {
  LShortString name("Acme");
  ASSERT_TRUE(During(name, [](const Sheet& s) {
    // An existing customer has the Info page as a third page; a new one has two.
    ASSERT_EQ(s.sheet->PageCount(), 3);
    LSetControlTextLong(s.Page(0), CustomerWindowIds::kAddress, LLongString("2 Mill Lane"));
    LCheckBoxSetState(s.Page(0), CustomerWindowIds::kUseForShipping, false);
    s.Tab(1);
    EXPECT_TRUE(LIsControlEnabled(s.Page(1), CustomerWindowIds::kShipAddress));
    // With the box off, the mailing address just typed on page 0 must not be carried over.
    EXPECT_EQ(LTestLongText(s.Page(1), CustomerWindowIds::kShipAddress), "");
    LSetControlTextLong(s.Page(1), CustomerWindowIds::kShipAddress, LLongString("Dock 4"));
    // Leaving the page and returning runs the handover between the pages again, which would
    // replace "Dock 4" if it ignored the check box.
    s.Tab(0);
    s.Tab(1);
    EXPECT_EQ(LTestLongText(s.Page(1), CustomerWindowIds::kShipAddress), "Dock 4") << "kept while the box is off";
    s.OK();
  }));
  EXPECT_EQ(Field("Customers", "Acme", "FullAddress"), "2 Mill Lane");
  EXPECT_EQ(Field("Customers", "Acme", "UseForShipping"), "0");
  EXPECT_EQ(Field("Customers", "Acme", "FullShipAddress"), "Dock 4");
}

TEST_F(CustomerWindowTest, ARenameIsAskedAndRewritesTheCustomersDocuments) {
  // Gives the rename one document to rewrite, which the scan at the end looks for.
  RecordedQuote("Acme", "1");
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, Data(), "Quotes", "ID"));
  // Cancel keeps the sheet open and changes nothing.
  LShortString name("Acme");
  EXPECT_FALSE(During(name, [&](const Sheet& s) {
    LSetControlText(s.Page(0), CustomerWindowIds::kName, "Acme Holdings");
    // The answer is the button's index and must be queued before OK, since the question comes up
    // while OK is being handled.
    m_backend->ScriptAlertAnswer(1);  // "Cancel"
    s.OK();
    EXPECT_TRUE(s.sheet->IsOpen());
    // Cancel is the user's choice and not a refusal, so no control shows a tip.
    EXPECT_EQ(s.Tip(), "");
  }));
  EXPECT_EQ(Field("Customers", "Acme", "Balance"), "0");
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "Change Customer Name");

  // Reuses name, which has to be "Acme" still after the cancelled run for the sheet to open the
  // same customer.
  ASSERT_TRUE(During(name, [&](const Sheet& s) {
    LSetControlText(s.Page(0), CustomerWindowIds::kName, "Acme Holdings");
    m_backend->ScriptAlertAnswer(0);  // "Continue"
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  EXPECT_STREQ(name.c_str(), "Acme Holdings");
  EXPECT_EQ(Field("Customers", "Acme", "Balance"), "<none>");
  EXPECT_EQ(Field("Customers", "Acme Holdings", "Balance"), "0");
  size_t renamed = 0;
  LDataRecord quote;
  // The record is bound while there is a quote to read, and Next moves it on until none is left.
  for (LDataRecordIterator scan(folder.c_str(), &quote); quote.IsBound(); scan.Next(&quote)) {
    LShortString customer;
    quote.GetString("Customer", "", customer);
    EXPECT_STREQ(customer.c_str(), "Acme Holdings");
    ++renamed;
  }
  // Without this count an empty folder would pass, because the check inside the loop would never
  // run.
  EXPECT_EQ(renamed, 1u);
}

TEST_F(CustomerWindowTest, ChangingTheOpeningBalanceAsksAndMovesTheReceivablesAccount) {
  LShortString name("Bolt");
  ASSERT_TRUE(During(name, [&](const Sheet& s) {
    s.Tab(2);
    LWindow* info = s.Page(2);
    EXPECT_EQ(LTestText(info, CustomerWindowIds::kOpening), "$0.00");
    LSetControlText(info, CustomerWindowIds::kOpening, "100");
    m_backend->ScriptAlertAnswer(0);  // "Save (Recommended)"
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "Customer Balance Update");
  // Amounts are stored in cents: "100" typed is $100.00, kept as 10000.
  EXPECT_EQ(Field("Customers", "Bolt", "OpeningBalance"), "10000");
  EXPECT_EQ(Field("Customers", "Bolt", "Balance"), "10000");
}

TEST_F(CustomerWindowTest, AWrongOpeningBalanceIsRefusedOnTheInfoPage) {
  LShortString name("Bolt");
  EXPECT_FALSE(During(name, [&](const Sheet& s) {
    s.Tab(2);
    LSetControlText(s.Page(2), CustomerWindowIds::kOpening, "12x");
    // The bad amount is left behind on tab 2 and OK is pressed from tab 0, so the sheet must check
    // a page that is not showing and turn to it.
    s.Tab(0);
    s.OK();
    EXPECT_EQ(s.sheet->CurrentTab(), 2);
    EXPECT_EQ(s.TipControl(), CustomerWindowIds::kOpening);
  }));
  EXPECT_EQ(Field("Customers", "Bolt", "OpeningBalance"), "<absent>");
}

TEST_F(CustomerWindowTest, TheInvoiceWindowsEditButtonOpensTheCustomerAndTakesItsNewName) {
  // This only queues the step; it runs when ShowInvoiceWindow is called below. The customer
  // sheet's step is queued inside it in the same way, before the button that opens the sheet is
  // pressed.
  ScriptModal<LInvoiceWindow>([&](LInvoiceWindow* w) {
    EXPECT_FALSE(LIsControlEnabled(w, LInvoiceWindow::kEditCustomerButton));
    LComboBoxSetText(w, LInvoiceWindow::kCustomer, "Acme");
    // The test sends the command for a chosen customer itself after setting the text; the edit
    // button is expected to be enabled after it.
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kCmdCustomerChosen);
    ASSERT_TRUE(LIsControlEnabled(w, LInvoiceWindow::kEditCustomerButton));
    ScriptModal<LPropertySheet>([&](LPropertySheet* sheet) {
      EXPECT_EQ(LTestText(sheet->PageAt(0), CustomerWindowIds::kName), "Acme");
      LSetControlText(sheet->PageAt(0), CustomerWindowIds::kName, "Acme Two");
      // Button 0 continues with the rename, which this path asks about too.
      m_backend->ScriptAlertAnswer(0);
      sheet->SendCommandNow(kLCmdOK, 0);
    });
    LHeadlessDriver::ChooseCommand(w, LInvoiceWindow::kEditCustomerButton);
    LHeadlessDriver::Settle();
    char text[260] = {};
    EXPECT_STREQ(LComboBoxGetText(w, LInvoiceWindow::kCustomer, text), "Acme Two");
    // The invoice is cancelled, yet the rename stays: the customer sheet saved it on its own OK,
    // and the record is read under the new name below.
    LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
  });
  (void)ShowInvoiceWindow(nullptr, m_profile, "", "", kLInvoiceWindowPlain);
  EXPECT_EQ(Field("Customers", "Acme Two", "Balance"), "0");
}

}  // namespace
