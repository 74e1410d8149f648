// The customer imports' dialogs driven headless: the address book's people listed unticked with
// Select All and Select None, and the confirmation that shows a customer on file with its changes
// (left unticked, it stays as it was); another business's customers listed ticked, a customer on
// file shown as kept and never copied over.
#include "windows/sales/customer_imports_window.h"

#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"

namespace {

namespace CustomerImportIds = LCustomerImportIds;

// The tests put a customer on file, run an import whose first dialog is worked by a queued step,
// and compare the stored records afterwards. That step queues the confirmation's own step just
// before it presses OK, so the two dialogs are answered one inside the other. SetCustomer prepares
// records in the open business, RowOf finds list rows by name, and ScriptConfirm unticks the
// customer on file so that the import must leave it alone.
class CustomerImportsWindowTest : public LSalesWindowTest {
 protected:
  // The address book setting belongs to the user and outlives the profile, so it is deleted here
  // for later tests; the result is ignored because one test never sets it.
  void TearDown() override {
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Contacts", "AddressBook");
    LSalesWindowTest::TearDown();
  }
  void SetCustomer(const char* name, const char* field, const char* value) {
    LDataRecord record;
    // Bind starts a new record when none can be loaded; a loaded one keeps its other fields, and
    // only the given field changes.
    if (!record.Load(m_profile.m_customers->Folder(), name)) record.Bind(m_profile.m_customers->Folder(), name);
    record.SetString(field, value);
    ASSERT_TRUE(record.Commit());
  }
  static int RowOf(LWindow* w, int list, const char* name) {
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, list); ++row)
      if (std::string(LListViewGetItemText(w, list, row, 0, text)) == name) return row;
    return -1;
  }
  // Scripts the confirmation: expects customer's summary, unticks it, presses Import.
  void ScriptConfirm(const char* customer, const char* summary) {
    // Copied into strings and captured by value, because the step runs after this method has
    // returned.
    const std::string name = customer, expected = summary;
    ScriptModal<LWindow>([name, expected](LWindow* w) {
      EXPECT_EQ(w->m_platformWindow->Title(), "Confirm Customer Import");
      const int row = RowOf(w, CustomerImportIds::kChanges, name.c_str());
      ASSERT_GE(row, 0);
      char text[260];
      EXPECT_EQ(std::string(LListViewGetItemText(w, CustomerImportIds::kChanges, row, 1, text)), expected);
      // A row may start unticked only if its summary says kept; a row of changes must start
      // ticked.
      EXPECT_TRUE(LListViewIsRowChecked(w, CustomerImportIds::kChanges, row) || expected.find("kept") != std::string::npos);
      LListViewSetRowChecked(w, CustomerImportIds::kChanges, row, false);
      w->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
  }
};

TEST_F(CustomerImportsWindowTest, TheAddressBooksTickedPeopleArriveAndACustomerOnFileIsAskedAbout) {
  SetCustomer("Acme", "Phone", "0113 000");
  const std::string book = LTestHome() + "/book.vcf";
  // The first card's ORG matches the customer on file. The second has no ORG, and its customer is
  // filed as Mia, the given name in N.
  LTestWriteFile(book,
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nORG:Acme\r\nTEL;TYPE=WORK:0113 999\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lund;Mia;;;\r\nEMAIL;TYPE=HOME:mia@home.example\r\nEND:VCARD\r\n");
  ASSERT_TRUE(LSetCurrentUserSetting("Contacts", "AddressBook", book.c_str()));
  ScriptModal<LWindow>([&](LWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Select Accounts");
    ASSERT_EQ(LListViewGetRowCount(w, CustomerImportIds::kPeople), 2);
    EXPECT_FALSE(LListViewIsRowChecked(w, CustomerImportIds::kPeople, 0)) << "people start unticked";
    EXPECT_FALSE(LIsControlEnabled(w, CustomerImportIds::kSelectNone));
    EXPECT_TRUE(LHeadlessDriver::ClickControl(w, CustomerImportIds::kSelectAll));
    LHeadlessDriver::Settle();
    EXPECT_TRUE(LListViewIsRowChecked(w, CustomerImportIds::kPeople, 0));
    EXPECT_TRUE(LListViewIsRowChecked(w, CustomerImportIds::kPeople, 1));
    EXPECT_FALSE(LIsControlEnabled(w, CustomerImportIds::kSelectAll));
    // Queued before OK, since the confirmation opens while OK is being handled. The summary names
    // the old and new value of each changed field, with (empty) for one that had none.
    ScriptConfirm("Acme", "Contact: (empty) -> Ann Smith; Contact First Name: (empty) -> Ann; Phone: 0113 000 -> 0113 999");
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_TRUE(RunCustomerContactsImport(nullptr, m_profile));
  EXPECT_EQ(Field("Customers", "Acme", "Phone"), "0113 000") << "left unticked: as it was";
  EXPECT_EQ(Field("Customers", "Mia", "Email"), "mia@home.example");
}

TEST_F(CustomerImportsWindowTest, AnotherBusinessesCustomerOnFileIsShownAsKeptAndNotCopied) {
  const std::string other = m_business + "_harbour";
  LTestRemoveTree(other);
  // The %20 stands for a blank, so the list shows Harbour Cafe.
  WriteMisc(other, "Company", "Name=Harbour%20Cafe");
  {
    // The scope ends the other business's profile, its tables closed, before the import opens that
    // folder.
    LProfile business;
    ASSERT_TRUE(business.Open(other.c_str()));
    for (const char* name : {"Acme", "Quay Hotel"}) {
      LDataRecord customer;
      customer.Bind(business.m_customers->Folder(), name);
      customer.SetString("Phone", "555");
      // A balance that must not come across: the copied customer is expected to have 0.
      customer.SetString("Balance", "900");
      ASSERT_TRUE(customer.Commit());
    }
    business.CloseTables();
  }
  SetCustomer("Acme", "Phone", "ours");
  ScriptModal<LWindow>([&](LWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Import Customers from Other Business");
    const int cafe = RowOf(w, CustomerImportIds::kBusinesses, "Harbour Cafe");
    ASSERT_GE(cafe, 0);
    // Every other row is deselected, so that only the chosen business's customers are listed.
    for (int row = 0; row < LListViewGetRowCount(w, CustomerImportIds::kBusinesses); ++row)
      LListViewSetRowSelected(w, CustomerImportIds::kBusinesses, row, row == cafe);
    w->SendCommandNow(CustomerImportIds::kCmdBusinessChosen, 0);
    LHeadlessDriver::Settle();
    ASSERT_EQ(LListViewGetRowCount(w, CustomerImportIds::kCustomers), 2);
    EXPECT_TRUE(LListViewIsRowChecked(w, CustomerImportIds::kCustomers, 0));
    ScriptConfirm("Acme", "On file: kept as it is");
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
  });
  EXPECT_TRUE(RunImportCustomersFromBusiness(nullptr, m_profile));
  EXPECT_EQ(Field("Customers", "Acme", "Phone"), "ours");
  EXPECT_EQ(Field("Customers", "Quay Hotel", "Phone"), "555");
  EXPECT_EQ(Field("Customers", "Quay Hotel", "Balance"), "0");
  LTestRemoveTree(other);
}

}  // namespace
