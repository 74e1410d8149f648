// The item list as a real GTK window under Xvfb: Ctrl+N opens the item window, an item typed with
// keys and saved with Return shows in the list selected, and Escape closes it; screenshots of the
// list are kept in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/property_sheet.h"
#include "windows/sales/item_list_window.h"
#include "windows/sales/item_window.h"

namespace {

namespace ItemListIds = LItemListIds;

class GtkItemListWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-item-list",
                 {{"Misc/Tax.dat", "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"},
                  {"Accounts/4000.dat", "Description=General%20Sales&Type=4"},
                  {"Accounts/5000.dat", "Description=General%20Products%20Purchased&Type=5"},
                  {"Items/OAK.dat", "Description=Oak%20board&Value=1250&Cost=800&Quantity=14.000000"},
                  {"Items/PINE.dat", "Description=Pine%20board%2C%20rough&Value=475&TaxRate=1&LastUsed=2026-12-01"}});
  }
};

TEST_F(GtkItemListWindowTest, AnItemAddedWithKeysShowsInTheList) {
  LWindow* list = nullptr;
  WhenShown("Items", [&](LWindow* shown) {
    list = shown;
    EXPECT_EQ(LListViewGetRowCount(list, ItemListIds::kList), 2);
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-item-list");
    WhenShown("Item", [&](LWindow* w) {
      auto* sheet = dynamic_cast<LPropertySheet*>(w);
      ASSERT_TRUE(sheet);
      LFocusControl(sheet->PageAt(0), LItemWindowIds::kCode);
      Type("MAPLE");
      LFocusControl(sheet->PageAt(0), LItemWindowIds::kDescription);
      Type("Maple board");
      LFocusControl(sheet->PageAt(0), LItemWindowIds::kPrice);
      Type("21");
      Key("Tab");
      Type("11");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
      if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
      // Back in the list, which shows the new item selected.
      WhenShown("Items", [&](LWindow*) {
        EXPECT_EQ(LListViewGetRowCount(list, ItemListIds::kList), 3);
        char text[260] = {};
        EXPECT_STREQ(LListViewGetSelectedText(list, ItemListIds::kList, text), "MAPLE");
        Settle();
        ScreenshotOf(XidOf(list->m_platformWindow), "gtk-item-list-added");
        KeyTo(list, "Escape");
        EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
        if (list->IsOpen()) list->EndDialog(kLCmdCancel);
      });
    });
    Key("ctrl+n");
  });
  ShowItemList(nullptr, m_business);
}

}  // namespace
