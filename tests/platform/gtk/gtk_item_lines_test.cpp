// The item-lines editor as a real GTK window: ten lines under two taxes with a percentage
// discount line and a line in the stock colour, the line dialog and the discount dialog over it, and
// a refusal in the line dialog. Screenshots kept in QM_SCREENSHOT_DIR (the test command also runs
// these at GDK_SCALE 2).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/discount_dialog.h"
#include "ui/item_lines/invoice_item_dialog.h"
#include "ui/item_lines/item_lines_editor.h"

namespace {

class GtkItemLinesTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string shared = LGetSharedFolderCached();
    mkdir((shared + "/MultiBus").c_str(), 0700);
    m_folder = shared + "/MultiBus/GtkItemLines";
    LTestRemoveTree(m_folder);
    mkdir(m_folder.c_str(), 0700);
    mkdir((m_folder + "/Misc").c_str(), 0700);
    LTestWriteFile(m_folder + "/Misc/Tax.dat",
                   "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
                   "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0");
    ASSERT_TRUE(m_profile.Open(m_folder.c_str()));
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "BOLT");
    item.SetString("Description", "Bolt M8 x 40, zinc plated");
    item.SetString("Value", "45");
    item.SetString("ManageInventory", "1");
    item.SetString("Quantity", "12");
    item.SetString("WarnQuantity", "10");
    ASSERT_TRUE(item.Commit());
  }
  void TearDown() override {
    if (m_editor) m_editor->Destroy();
    m_editor.reset();
    m_profile.CloseTables();
    if (!m_folder.empty()) LTestRemoveTree(m_folder);
    GtkTest::TearDown();
  }
  // The window with the editor filling it, ten lines and a 10 % discount.
  void OpenEditor() {
    OpenAndWaitForFocus();
    window.SetClientSize(int(620 * backend->Screen(0).scale), int(330 * backend->Screen(0).scale));
    // The business's default: no discount column (the screen at scale 2 is 640 points wide).
    m_editor = std::make_unique<LItemLinesEditor>(&m_profile, "invoice", true, true, 1, false);
    int w = 0, h = 0;
    window.GetClientSize(&w, &h);
    m_editor->CreateAt(&window, w, h);
    m_editor->SetRect(0, 0, w, h);
    const char* names[] = {"Pine board 2400 x 150 x 22", "Oak dowel 8 mm", "Wood glue 750 ml", "Sanding sheet P120",
                           "Hinge, brass 50 mm", "Cabinet handle", "Varnish, satin 1 l", "Brush set",
                           "Delivery"};
    for (int i = 0; i < 9; ++i) {
      char price[32];
      snprintf(price, sizeof price, "%d.%02d", 3 + i * 7, (i * 37) % 100);
      m_editor->AddLine(i == 8 ? "SHIP" : "WOOD", names[i], i % 3 == 2 ? "Reduced" : "Default", price, 1 + i % 4, 0);
    }
    m_editor->AddLine("BOLT", "Bolt M8 x 40, zinc plated", "Default", "0.45", 3, 0);
    m_editor->UpdateStockWarning(9);
    ASSERT_TRUE(m_editor->ApplyDiscountChoice(1, 0, 10));
    LListViewSelectRow(m_editor.get(), kItemLinesList, 1);
    m_editor->UpdateCommandStates();
    ASSERT_TRUE(WaitFor([&] { return LListViewGetRowCount(m_editor.get(), kItemLinesList) == 11; }));
    Settle();
  }
  // The dialog that runs modally now, once it is shown.
  LWindow* ShownDialog() {
    LWindow* found = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
      found = modal ? LWindowOfView(modal->ContentView()) : nullptr;
      return found && modal->Peer()->ShownFrame().width > 0;
    }));
    return found;
  }

  std::string m_folder;
  LProfile m_profile;
  std::unique_ptr<LItemLinesEditor> m_editor;
};

TEST_F(GtkItemLinesTest, TenLinesWithTaxesAndADiscountAndTheirDialogs) {
  OpenEditor();
  EXPECT_TRUE(LFindListManager(m_editor.get(), kItemLinesList)->IsTextColorSet(9));
  // Ten per cent off as the totals take it: each taxed line's cut truncated (not 68.99 of the sum).
  EXPECT_EQ(m_editor->CellText(10, kLineTotal), "-$68.95 ");
  Screenshot("gtk-item-lines");

  // The line dialog over it, then its refusal of an empty quantity.
  LRunLater(nullptr, [&] {
    LWindow* d = ShownDialog();
    ASSERT_NE(d, nullptr);
    Settle();
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-item-line-dialog");
    LSetControlText(d, LInvoiceItemDlg::kQuantityInput, "2x");
    d->OnCommand(kLCmdOK, 0);
    EXPECT_EQ(d->BubbleTipText(), "Must be positive number.");
    Settle();
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-item-line-refusal");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  EXPECT_FALSE(m_editor->EditLine(1, false));

  LRunLater(nullptr, [&] {
    LWindow* d = ShownDialog();
    ASSERT_NE(d, nullptr);
    Settle();
    ScreenshotOf(XidOf(d->m_platformWindow), "gtk-apply-discount");
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  m_editor->AddDiscount();
  EXPECT_EQ(m_editor->GetLineCount(), 11);
}

}  // namespace
