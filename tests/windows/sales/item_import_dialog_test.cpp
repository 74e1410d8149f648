// The import of items from another business driven headless: a second real data folder under
// MultiBus is offered by its company name with its items checked; the unchecked item stays
// behind, the two tax questions are asked and the copy lands with the other business's rate.
#include "windows/sales/item_import_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/data_record.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/list_view.h"

namespace {

namespace ItemImportIds = LItemImportIds;

// Keeps a second business on disk beside the one the base fixture provides. Each test gets it
// freshly written, and TearDown deletes it.
class ItemImportDialogTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    m_other = m_business + "_cafe";
    // Clears anything an aborted earlier run left in this folder, so the item count checked later
    // stays exactly two.
    LTestRemoveTree(m_other);
    WriteMisc(m_other, "Company", "Name=Harbour%20Cafe");
    // Values in a record are percent-encoded: %20 is a space and %2F a slash, so TaxRate1 reads
    // 10.000000/0.000000/0.
    WriteMisc(m_other, "Tax", "TaxSystem=1&DefaultRate=1&TaxName1=Hot%20Food&TaxRate1=10.000000%2F0.000000%2F0");
    LProfile other;
    ASSERT_TRUE(other.Open(m_other.c_str()));
    LShortString items;
    ASSERT_TRUE(other.m_dataStore->OpenTable(items, "Items"));
    for (const char* code : {"SOUP", "BREAD"}) {
      LDataRecord item;
      item.Bind(items.c_str(), code);
      item.SetString("Description", std::string(code) + " of the cafe");
      item.SetString("Value", "450");
      // An item's tax number is one above the tax's own index, so 2 points to TaxName1, "Hot
      // Food".
      item.SetString("TaxRate", "2");
      ASSERT_TRUE(item.Commit());
    }
    other.CloseTables();
  }
  void TearDown() override {
    LTestRemoveTree(m_other);
    LSalesWindowTest::TearDown();
  }
  std::string m_other;
};

TEST_F(ItemImportDialogTest, TheCheckedItemsOfTheChosenBusinessAreCopiedWithItsTaxRate) {
  // Registered before the dialog runs, because RunImportItemsFromBusiness returns only once the
  // dialog has closed; the captured references stay valid until then.
  ScriptModal<LWindow>([&](LWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Import Items from Other Business");
    char text[260];
    int cafe = -1;
    for (int row = 0; row < LListViewGetRowCount(w, ItemImportIds::kBusinesses); ++row)
      if (std::string(LListViewGetItemText(w, ItemImportIds::kBusinesses, row, ItemImportIds::kColName, text)) == "Harbour Cafe") cafe = row;
    // A failed ASSERT here leaves only the lambda, not the test, so OK would then not be clicked.
    ASSERT_GE(cafe, 0);
    // Deselect first, then select: if the cafe is itself row 0, the reverse order would leave
    // nothing selected.
    LListViewSetRowSelected(w, ItemImportIds::kBusinesses, 0, false);
    LListViewSetRowSelected(w, ItemImportIds::kBusinesses, cafe, true);
    w->SendCommandNow(ItemImportIds::kCmdBusinessChosen, 0);
    LHeadlessDriver::Settle();
    ASSERT_EQ(LListViewGetRowCount(w, ItemImportIds::kItems), 2);
    for (int row = 0; row < 2; ++row) {
      EXPECT_TRUE(LListViewIsRowChecked(w, ItemImportIds::kItems, row));
      if (std::string(LListViewGetItemText(w, ItemImportIds::kItems, row, ItemImportIds::kColCode, text)) == "BREAD")
        LListViewSetRowChecked(w, ItemImportIds::kItems, row, false);
    }
    // Both answers are queued before OK is clicked, as the questions come up while the click is
    // handled. They are used in the order asked.
    m_backend->ScriptAlertAnswer(0);  // "Import Taxes"
    m_backend->ScriptAlertAnswer(0);  // "Import Tax Rate"
    EXPECT_TRUE(LHeadlessDriver::ClickControl(w, kLCmdOK));
    LHeadlessDriver::Settle();
  });
  EXPECT_TRUE(RunImportItemsFromBusiness(nullptr, m_profile));
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Import Tax Data");
  EXPECT_EQ(m_backend->ShownAlerts()[1].title, "Default Tax");
  EXPECT_NE(m_backend->ShownAlerts()[1].informativeText.find("from Harbour Cafe?"), std::string::npos);

  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord soup, bread, tax;
  ASSERT_TRUE(soup.Load(items.c_str(), "SOUP"));
  EXPECT_FALSE(bread.Load(items.c_str(), "BREAD")) << "the unchecked item stays behind";
  ASSERT_TRUE(LReadMiscRecord(m_profile, "Tax", tax));
  EXPECT_EQ(FindTaxIndexByName(tax, "Hot Food"), 3);
  // The cafe's 2 meant tax 1; the same tax is number 3 here, so the copied item must hold 3 + 1 =
  // 4. DefaultRate has no such offset and holds 3 itself.
  EXPECT_EQ(soup.GetInt("TaxRate", 0), 4);
  EXPECT_EQ(tax.GetInt("DefaultRate", 0), 3);
}

}  // namespace
