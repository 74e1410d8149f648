// "Import Items from Other Business" as a real GTK window under Xvfb, opened from the item list's
// command: the other business chosen with keys, its items all ticked and one unticked with Space,
// the tax questions answered with Return, and the ticked items land in this business's Items table
// with the other business's tax; screenshots of
// the dialog are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/sales/item_import_dialog.h"
#include "windows/sales/item_list_window.h"

namespace {

namespace ItemImportIds = LItemImportIds;

class GtkItemImportDialogTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-item-import", {{"Accounts/4000.dat", "Description=General%20Sales&Type=4"},
                                     {"Accounts/5000.dat", "Description=General%20Products%20Purchased&Type=5"},
                                     {"Items/OAK.dat", "Description=Oak%20board&Value=1250"}});
    // The other business, a real data folder beside this one.
    m_other = m_folder + "-cafe";
    LTestRemoveTree(m_other);
    ASSERT_EQ(mkdir(m_other.c_str(), 0700), 0);
    (void)mkdir((m_other + "/Misc").c_str(), 0700);
    (void)mkdir((m_other + "/Items").c_str(), 0700);
    LTestWriteFile(m_other + "/Misc/Company.dat", "Name=Harbour%20Cafe");
    LTestWriteFile(m_other + "/Misc/Tax.dat",
                   "TaxSystem=1&DefaultRate=1&TaxName1=Hot%20Food&TaxRate1=10.000000%2F0.000000%2F0");
    for (const char* code : {"BREAD", "SOUP", "TEA"})
      LTestWriteFile(m_other + "/Items/" + code + ".dat",
                     std::string("Description=") + code + "%20of%20the%20cafe&Value=450&TaxRate=2");
  }
  void TearDown() override {
    m_boxes.stopped = true;
    if (!m_other.empty()) LTestRemoveTree(m_other);
    GtkWindowTest::TearDown();
  }
  // The row of the list whose column shows text; -1 when none does.
  static int RowShowing(LWindow* w, int list, int column, const std::string& text) {
    char cell[260];
    for (int row = 0; row < LListViewGetRowCount(w, list); ++row)
      if (text == LListViewGetItemText(w, list, row, column, cell)) return row;
    return -1;
  }
  // Moves the list's cursor to the row with keys, from its first row.
  void KeysToRow(LWindow* w, int list, int row) {
    FocusForTyping(w, list);
    Key("Home");
    for (int i = 0; i < row; ++i) Key("Down");
  }

  std::string m_other;
  LReturnOnMessageBoxes m_boxes;
};

TEST_F(GtkItemImportDialogTest, TheTickedItemsOfTheChosenBusinessAreCopiedWithKeys) {
  bool imported = false;
  std::string left;  // the item unticked with Space
  WhenShown("Items", [&](LWindow* list) {
    EXPECT_EQ(LListViewGetRowCount(list, LItemListIds::kList), 1);
    WhenShown("Import Items from Other Business", [&](LWindow* w) {
      const int cafe = RowShowing(w, ItemImportIds::kBusinesses, ItemImportIds::kColName, "Harbour Cafe");
      ASSERT_GE(cafe, 0);
      KeysToRow(w, ItemImportIds::kBusinesses, cafe);
      ASSERT_TRUE(WaitFor([&] {
        return LListViewGetSelectedRow(w, ItemImportIds::kBusinesses) == cafe && LListViewGetRowCount(w, ItemImportIds::kItems) == 3;
      }));
      for (int row = 0; row < 3; ++row) EXPECT_TRUE(LListViewIsRowChecked(w, ItemImportIds::kItems, row)) << row;
      // Every item comes ticked; the cursor is put on one of them with keys.
      KeysToRow(w, ItemImportIds::kItems, 2);
      EXPECT_EQ(LListViewGetSelectedRow(w, ItemImportIds::kItems), 2);
      // Space clears the tick of the row under the cursor: that item stays behind.
      Key("space");
      EXPECT_TRUE(WaitFor([&] { return !LListViewIsRowChecked(w, ItemImportIds::kItems, 2); }));
      char cell[260];
      left = LListViewGetItemText(w, ItemImportIds::kItems, 2, ItemImportIds::kColCode, cell);
      Settle();
      ScreenshotOf(XidOf(w->m_platformWindow), "gtk-item-import");
      // Import, then Return to each tax question ("Import Taxes", "Import Tax Rate").
      m_boxes.Start(this);
      FocusForTyping(w, kLCmdOK);
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
      if (w->IsOpen()) w->EndDialog(kLCmdCancel);
    });
    list->SendCommandNow(LItemListIds::kCmdImportBusiness, 0);
    m_boxes.stopped = true;
    // The list shows the copied items beside its own.
    imported = LListViewGetRowCount(list, LItemListIds::kList) == 3;
    // The copied items show the other business's tax, which came with them.
    const int copied = RowShowing(list, LItemListIds::kList, LItemListIds::kColCode, left == "BREAD" ? "SOUP" : "BREAD");
    char tax[260];
    EXPECT_STREQ(copied < 0 ? "" : LListViewGetItemText(list, LItemListIds::kList, copied, LItemListIds::kColTax, tax),
                 "Hot Food");
    Settle();
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-item-import-list");
    // The list is the key window again once the dialog and its questions have gone.
    FocusForTyping(list, LItemListIds::kList);
    KeyTo(list, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
    if (list->IsOpen()) list->EndDialog(kLCmdCancel);
  });
  ShowItemList(nullptr, m_business);
  EXPECT_TRUE(imported) << "the list shows OAK and two of BREAD, SOUP and TEA";
  EXPECT_EQ(m_boxes.titles, (std::vector<std::string>{"Import Tax Data", "Default Tax"}));

  LShortString items;
  ASSERT_TRUE(m_business.m_dataStore->OpenTable(items, "Items"));
  LDataRecord oak;
  EXPECT_TRUE(oak.Load(items.c_str(), "OAK"));
  ASSERT_FALSE(left.empty());
  for (const char* code : {"BREAD", "SOUP", "TEA"}) {
    LDataRecord item;
    EXPECT_EQ(item.Load(items.c_str(), code), left != code) << code;
    if (left == code) continue;
    LShortString description;
    item.GetString("Description", "", description);
    EXPECT_EQ(std::string(description.c_str()), std::string(code) + " of the cafe");
    // The cafe's rate was added to this business's rates, and the item points at it.
    EXPECT_EQ(item.GetInt("TaxRate", 0), 2) << code;
  }
}

}  // namespace
