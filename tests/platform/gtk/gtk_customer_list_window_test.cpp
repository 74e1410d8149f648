// The customer list as a real GTK window under Xvfb: Ctrl+N opens the customer window, a customer
// typed with keys and saved with Return shows in the list selected; Ctrl+F finds a customer by its
// phone; a change written by another writer shows without a key pressed; Escape closes it; the
// imports from a vCard file and from another business are worked with keys.
// Screenshots of the list are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include <sys/stat.h>

#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "output/document_job.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/property_sheet.h"
#include "windows/sales/customer_group_list_window.h"
#include "windows/sales/customer_imports_window.h"
#include "windows/sales/customer_list_output.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"

namespace {

namespace CustomerListIds = LCustomerListIds;

class GtkCustomerListWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-customer-list", {{"Misc/Invoice.dat", "FirstTimeUse=0"}, {"CustomerGroups/Wholesale.dat", "Type=0"}});
    for (const auto& [name, balance, phone] : {std::tuple{"Harbour Cafe", "12550", "555-0100"},
                                               std::tuple{"Quay Books", "-2500", "555-0199"}}) {
      LDataRecord customer;
      customer.Get(m_business.m_customers->Folder(), name);
      customer.SetString("Balance", balance);
      customer.SetString("Phone", phone);
      customer.SetString("OldestDue", "2026-11-30");
      customer.SetString("LastInvoice", "10004");
      ASSERT_TRUE(customer.Commit());
    }
  }
  std::string Selected(LWindow* list) {
    char text[260] = {};
    return LListViewGetSelectedCount(list, CustomerListIds::kList) == 1 ? LListViewGetSelectedText(list, CustomerListIds::kList, text) : "";
  }
  int Rows(LWindow* list) { return LListViewGetRowCount(list, CustomerListIds::kList); }
};

TEST_F(GtkCustomerListWindowTest, ACustomerAddedWithKeysAndOneFoundByPhoneShowSelected) {
  LWindow* list = nullptr;
  WhenShown("Customers", [&](LWindow* shown) {
    list = shown;
    EXPECT_EQ(Rows(list), 2);
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-customer-list");
    WhenShown("Customer", [&](LWindow* w) {
      auto* sheet = dynamic_cast<LPropertySheet*>(w);
      ASSERT_TRUE(sheet);
      LFocusControl(sheet->PageAt(0), LCustomerWindowIds::kName);
      Type("Tidewater Books");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
      if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
      WhenShown("Customers", [&](LWindow*) {
        EXPECT_EQ(Rows(list), 3);
        EXPECT_EQ(Selected(list), "Tidewater Books");
        // Another writer changes a customer: the list shows it by itself.
        LDataRecord quay;
        ASSERT_TRUE(quay.Load(m_business.m_customers->Folder(), "Quay Books"));
        quay.SetString("Balance", "99900");
        ASSERT_TRUE(quay.Commit());
        EXPECT_TRUE(WaitFor([&] {
          char text[260];
          for (int row = 0; row < Rows(list); ++row)
            if (std::string(LListViewGetItemText(list, CustomerListIds::kList, row, 0, text)) == "Quay Books")
              return std::string(LListViewGetItemText(list, CustomerListIds::kList, row, CustomerListIds::kColBalance, text)) == "$999.00 ";
          return false;
        }));
        EXPECT_EQ(Selected(list), "Tidewater Books") << "the selection stays";
        WhenShown("Find Customer", [&](LWindow*) {
          Type("0199");
          Key("Return");
          WhenShown("Customers", [&](LWindow*) {
            EXPECT_EQ(Selected(list), "Quay Books");
            Settle();
            ScreenshotOf(XidOf(list->m_platformWindow), "gtk-customer-list-found");
            KeyTo(list, "Escape");
            EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
            if (list->IsOpen()) list->EndDialog(kLCmdCancel);
          });
        });
        Key("ctrl+f");
      });
    });
    Key("ctrl+n");
  });
  ShowCustomerList(nullptr, m_business);
}

// The customer groups window: Ctrl+N asks for the name, typed with keys and taken with Return; the
// new group shows selected; Escape closes the window.
TEST_F(GtkCustomerListWindowTest, AGroupAddedWithKeysShowsSelected) {
  LWindow* groups = nullptr;
  WhenShown("Customer Groups", [&](LWindow* shown) {
    groups = shown;
    EXPECT_EQ(LListViewGetRowCount(groups, LCustomerGroupListIds::kList), 1);
    WhenShown("Enter New Group Name", [&](LWindow*) {
      Type("  Trade  ");
      Key("Return");
      WhenShown("Customer Groups", [&](LWindow*) {
        char text[260] = {};
        EXPECT_STREQ(LListViewGetSelectedText(groups, LCustomerGroupListIds::kList, text), "Trade");
        Settle();
        ScreenshotOf(XidOf(groups->m_platformWindow), "gtk-customer-groups");
        KeyTo(groups, "Escape");
        EXPECT_TRUE(WaitFor([&] { return !groups->IsOpen(); }));
        if (groups->IsOpen()) groups->EndDialog(kLCmdCancel);
      });
    });
    Key("ctrl+n");
  });
  (void)RunCustomerGroupList(nullptr, m_business, false);
  LDataRecord group;
  LShortString folder;
  ASSERT_TRUE(m_business.m_dataStore->OpenTable(folder, "CustomerGroups"));
  EXPECT_TRUE(group.Load(folder.c_str(), "Trade"));
}

// The Statement Period dialog as it first shows: the automatic period chosen, the dates disabled.
TEST_F(GtkCustomerListWindowTest, TheStatementPeriodDialogOpensOnTheAutomaticPeriod) {
  LStatementJob job;
  job.business = &m_business;
  job.customer = "Harbour Cafe";
  WhenShown("Statement Period", [&](LWindow* w) {
    EXPECT_TRUE(LRadioButtonGetState(w, LStatementPeriodIds::kAutomatic));
    EXPECT_FALSE(LIsControlEnabled(w, LStatementPeriodIds::kStart));
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-statement-period");
    Key("Return");
  });
  EXPECT_TRUE(AskStatementPeriod(nullptr, job));
  EXPECT_EQ(job.periodFlag, 0);
}

// "Import Customers from Contacts" over a vCard file: Select All with the space bar, Return imports;
// the customer on file is shown in "Confirm Customer Import" first, and Return confirms it.
TEST_F(GtkCustomerListWindowTest, AnAddressBookImportIsConfirmedWithKeys) {
  const std::string book = LTestHome() + "/gtk-book.vcf";
  LTestWriteFile(book,
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lund;Mia;;;\r\nORG:Harbour Cafe\r\nTEL;TYPE=WORK:555-0111\r\n"
                 "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Ola;;;\r\nEMAIL;TYPE=HOME:ola@home.example\r\n"
                 "END:VCARD\r\n");
  ASSERT_TRUE(LSetCurrentUserSetting("Contacts", "AddressBook", book.c_str()));
  WhenShown("Select Accounts", [&](LWindow* w) {
    EXPECT_EQ(LListViewGetRowCount(w, LCustomerImportIds::kPeople), 2);
    LFocusControl(w, LCustomerImportIds::kSelectAll);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return LListViewIsRowChecked(w, LCustomerImportIds::kPeople, 1); }));
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-contacts-import");
    WhenShown("Confirm Customer Import", [&](LWindow* confirm) {
      EXPECT_EQ(LListViewGetRowCount(confirm, LCustomerImportIds::kChanges), 2);
      Settle();
      ScreenshotOf(XidOf(confirm->m_platformWindow), "gtk-confirm-import");
      Key("Return");
    });
    Key("Return");
  });
  EXPECT_TRUE(RunCustomerContactsImport(nullptr, m_business));
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Contacts", "AddressBook");
  LDataRecord cafe;
  ASSERT_TRUE(cafe.Load(m_business.m_customers->Folder(), "Harbour Cafe"));
  LShortString phone;
  cafe.GetString("Phone", "", phone);
  EXPECT_STREQ(phone.c_str(), "555-0111");
  LDataRecord ola;
  EXPECT_TRUE(ola.Load(m_business.m_customers->Folder(), "Ola"));
}

// "Import Customers from Other Business" from the list's command: the other business chosen with
// the arrow keys, one of its customers unticked with Space, Return imports the others. The one on
// file is shown in "Confirm Customer Import" as kept, and Return confirms: it is not written over.
TEST_F(GtkCustomerListWindowTest, AnotherBusinessesCustomersAreImportedWithKeysButTheOneUnticked) {
  namespace I = LCustomerImportIds;
  const std::string other = m_folder + "-quay";
  LTestRemoveTree(other);
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((other + "/Misc").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((other + "/Customers").c_str(), 0700), 0);
  LTestWriteFile(other + "/Misc/Company.dat", "Name=Quay%20Traders");
  for (const char* name : {"Harbour Cafe", "Lighthouse Inn", "Pier Bakery"})
    LTestWriteFile(other + "/Customers/" + std::string(name).replace(std::string(name).find(' '), 1, "%20") + ".dat",
                   "Phone=555-0300&Balance=4400&SalesPerson=Jo");
  std::string unticked;
  WhenShown("Customers", [&](LWindow* list) {
    WhenShown("Import Customers from Other Business", [&](LWindow* w) {
      char text[260];
      int quay = -1;
      for (int row = 0; row < LListViewGetRowCount(w, I::kBusinesses); ++row)
        if (std::string(LListViewGetItemText(w, I::kBusinesses, row, 0, text)) == "Quay Traders") quay = row;
      ASSERT_GE(quay, 0);
      FocusForTyping(w, I::kBusinesses);
      Key("Home");
      for (int i = 0; i < quay; ++i) Key("Down");
      ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(w, I::kCustomers) == 3; }));
      // The cursor to Pier Bakery with keys; Space clears its tick.
      int pier = -1;
      for (int row = 0; row < 3; ++row)
        if (std::string(LListViewGetItemText(w, I::kCustomers, row, 0, text)) == "Pier Bakery") pier = row;
      ASSERT_GE(pier, 0);
      FocusForTyping(w, I::kCustomers);
      Key("Home");
      for (int i = 0; i < pier; ++i) Key("Down");
      Key("space");
      EXPECT_TRUE(WaitFor([&] { return !LListViewIsRowChecked(w, I::kCustomers, pier); }));
      for (int row = 0; row < 3; ++row) EXPECT_EQ(LListViewIsRowChecked(w, I::kCustomers, row), row != pier) << row;
      unticked = "Pier Bakery";
      Settle();
      ScreenshotOf(XidOf(w->m_platformWindow), "gtk-customer-import-business");
      WhenShown("Confirm Customer Import", [&](LWindow* confirm) {
        EXPECT_EQ(LListViewGetRowCount(confirm, I::kChanges), 2);
        Settle();
        ScreenshotOf(XidOf(confirm->m_platformWindow), "gtk-customer-import-business-confirm");
        Key("Return");
      });
      Key("Return");
    });
    list->SendCommandNow(CustomerListIds::kCmdImportBusiness, 0);
    FocusForTyping(list, CustomerListIds::kList);
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowCustomerList(nullptr, m_business);
  LTestRemoveTree(other);
  EXPECT_EQ(unticked, "Pier Bakery");
  for (const char* name : {"Lighthouse Inn", "Pier Bakery"}) {
    LDataRecord customer;
    EXPECT_EQ(customer.Load(m_business.m_customers->Folder(), name), unticked != name) << name;
    if (unticked == name) continue;
    LShortString phone;
    customer.GetString("Phone", "", phone);
    EXPECT_STREQ(phone.c_str(), "555-0300") << name;
    EXPECT_EQ(customer.GetInt64("Balance", -1), 0) << name;  // a copied customer owes nothing here
  }
  // The customer on file keeps its own phone.
  LDataRecord cafe;
  ASSERT_TRUE(cafe.Load(m_business.m_customers->Folder(), "Harbour Cafe"));
  LShortString phone;
  cafe.GetString("Phone", "", phone);
  EXPECT_STREQ(phone.c_str(), "555-0100");
}

}  // namespace
