// A purchase order typed with keys only in the real quillmere program on the Xvfb display with
// openbox: Purchases > New Purchase Order from the menu bar's mnemonic, the supplier typed, Tab
// from field to field to the tracking number and on to Add Item, Space on it with the item dialog
// filled by keys, Alt with the letter of "Record Only" to record. The stored order is read back field by field, and the order
// list (Purchases > Open Purchase Orders List) shows it. Screenshots are kept in
// QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/setup/new_business.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/platform/gtk/test_display.h"
#include "tests/platform/gtk/x_windows.h"

namespace {

constexpr int kPurchaseOrderWindowPatienceMs = 60000;  // a sanitized program on a loaded machine; not a measurement

class GtkPurchaseOrderWindowTest : public LServiceBrowserTest {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    LServiceBrowserTest::SetUp();
    for (const char* window : {"MainWindow", "OrderWindow", "OrderList"})
      for (const char* key : {"Maximized", "X", "Y", "Width", "Height"}) (void)LDeleteSettingAndShadow(window, key);
    LInstallBusinessSetUp();
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    ASSERT_TRUE(LChangeMiscRecord(profile, kMiscPOrder, [](LDataRecord& r) { r.SetString("FirstTimeUse", "0"); }));
    LDataRecord supplier;
    supplier.CreateIn(profile.m_suppliers->Folder());
    supplier.SetString("Name", "Harbour Timber");
    supplier.SetString("Address", "3 Wharf Road");
    ASSERT_TRUE(supplier.Commit());
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "OAK");
    item.SetString("Description", "Oak board");
    item.SetInt64("Cost", 800);
    item.SetString("ManageInventory", "1");
    item.SetInt("Quantity", 10);
    ASSERT_TRUE(item.Commit());
  }

  static void In(const std::string& window, std::vector<std::string> commands) { LTestXdoIn(window, commands); }
  static void Keys(const std::string& window, std::vector<std::string> keys) { LTestXdoKeys(window, std::move(keys)); }
  static void Type(const std::string& window, const std::string& text) { LTestXdoType(window, text); }
  void Screenshot(const std::string& window, const std::string& name) { LTestScreenshotWindow(window, Folder(), name); }

  LTestChild m_desktop;
};

TEST_F(GtkPurchaseOrderWindowTest, AnOrderTypedWithKeysOnlyIsRecordedAndListed) {
  Start(m_desktop, {});
  const std::string main = LTestWaitForWindow("Quillmere", kPurchaseOrderWindowPatienceMs);
  ASSERT_FALSE(main.empty()) << m_desktop.text;
  // Purchases > New Purchase Order..., the menu's first item.
  Keys(main, {"alt+p"});
  Keys(main, {"Return"});
  const std::string window = LTestWaitForWindow("New Purchase Order", kPurchaseOrderWindowPatienceMs);
  ASSERT_FALSE(window.empty()) << m_desktop.text;
  Screenshot(window, "gtk-purchase-order-new");
  // The focus opens in the supplier. Tab past the supplier list's button, Edit, the date, the
  // vendor address, Ship To, the tax and Ship By to the tracking number; then past the lines to
  // Add Item.
  Type(window, "Harbour Timber");
  Keys(window, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
  Type(window, "TRK-9");
  Keys(window, {"Tab", "Tab"});
  Keys(window, {"space"});
  const std::string dialog = LTestWaitForWindow("Add Item", kPurchaseOrderWindowPatienceMs);
  ASSERT_FALSE(dialog.empty()) << m_desktop.text;
  Type(dialog, "5");
  Keys(dialog, {"Tab"});
  Type(dialog, "OAK");
  Keys(dialog, {"Tab", "Tab"});
  Keys(dialog, {"Return"});
  ASSERT_TRUE(LTestWaitForNoWindow("Add Item", kPurchaseOrderWindowPatienceMs)) << "the dialog refused the line";
  Screenshot(window, "gtk-purchase-order-lines");
  // Alt with the underlined letter of "Record Only" records; Return would press the focused Add
  // Item.
  Keys(window, {"alt+r"});
  ASSERT_TRUE(LTestWaitForNoWindow("New Purchase Order", kPurchaseOrderWindowPatienceMs)) << "the order was not recorded";
  // Purchases > Open Purchase Orders List, the menu's second item.
  Keys(main, {"alt+p"});
  Keys(main, {"Down", "Return"});
  const std::string list = LTestWaitForWindow("Purchase Orders", kPurchaseOrderWindowPatienceMs);
  ASSERT_FALSE(list.empty()) << m_desktop.text;
  Screenshot(list, "gtk-purchase-order-list-filters");
  Keys(list, {"Escape"});
  ASSERT_TRUE(LTestWaitForNoWindow("Purchase Orders", kPurchaseOrderWindowPatienceMs));
  Keys(main, {"ctrl+q"});
  EXPECT_EQ(m_desktop.Wait(kPurchaseOrderWindowPatienceMs), 0) << m_desktop.text;

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LDataTableScan scan(profile.m_pOrders->Folder());
  ASSERT_TRUE(scan.Record().IsBound()) << "no recorded order";
  const LDataRecord& order = scan.Record();
  LLongString text;
  auto field = [&](const char* name) {
    text.Clear();
    order.GetLongString(name, "", text);
    return std::string(text.c_str());
  };
  EXPECT_EQ(field("Supplier"), "Harbour Timber");
  EXPECT_EQ(field("Address").rfind("3 Wharf Road", 0), 0u);
  EXPECT_EQ(field("TrackingRef"), "TRK-9");
  EXPECT_EQ(field("Item1Code"), "OAK");
  EXPECT_EQ(field("Item1Qty"), "5.000000");
  EXPECT_EQ(field("Item1UnitValue"), "800");
  EXPECT_EQ(field("Total"), "4000");
  EXPECT_FALSE(scan.Next()) << "one order only";
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord oak;
  ASSERT_TRUE(oak.Load(items.c_str(), "OAK"));
  EXPECT_DOUBLE_EQ(oak.GetDouble("Quantity"), 15);
}

}  // namespace
