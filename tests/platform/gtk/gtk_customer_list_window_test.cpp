// The customer list as a real GTK window under Xvfb: Ctrl+N opens the customer window, a customer
// typed with keys and saved with Return shows in the list selected; Ctrl+F finds a customer by its
// phone; a change written by another writer shows without a key pressed; Escape closes it.
// Screenshots of the list are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "foundation/store/data_record.h"
#include "sales/windows/customer_list_window.h"
#include "sales/windows/customer_window.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/property_sheet.h"

namespace {

namespace L = LCustomerListIds;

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
    return LListViewGetSelectedCount(list, L::kList) == 1 ? LListViewGetSelectedText(list, L::kList, text) : "";
  }
  int Rows(LWindow* list) { return LListViewGetRowCount(list, L::kList); }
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
            if (std::string(LListViewGetItemText(list, L::kList, row, 0, text)) == "Quay Books")
              return std::string(LListViewGetItemText(list, L::kList, row, L::kColBalance, text)) == "$999.00 ";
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
            Key("Escape");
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

}  // namespace
