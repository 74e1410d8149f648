// The supplier list and the supplier window as real GTK windows under Xvfb: Ctrl+N in the list
// opens the supplier window, a supplier typed with keys and saved with Return shows in the list
// selected; the two pages of an existing supplier; screenshots of each kept in QM_SCREENSHOT_DIR
// (at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "contacts/suppliers.h"
#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/property_sheet.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/purchases/supplier_window.h"

namespace {

namespace SupplierWindowIds = LSupplierWindowIds;
namespace SupplierListIds = LSupplierListIds;

// One supplier is stored before each test, and the tests then drive the modal windows from
// callbacks set up before the call that opens them. The first test chains its callbacks: the
// list's callback registers the one for the supplier window and presses Ctrl+N, and that one, once
// its sheet has closed, registers a last one for the list. The second walks the pages of the
// stored supplier in a single script. Both windows must be closed by the callbacks, or the outer
// calls would not return.
class GtkSupplierWindowsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-suppliers", {{"Suppliers/1.dat", "Name=Harbour%20Timber&Phone=555-0140&Balance=125050&"
                                                       "OldestDue=2026-11-30&LastOrder=PO1004"}});
  }
};

TEST_F(GtkSupplierWindowsTest, ASupplierAddedWithKeysShowsInTheList) {
  // Declared outside the callbacks because the innermost one still uses it after the callback that
  // set it may have returned.
  LWindow* list = nullptr;
  WhenShown("Suppliers", [&](LWindow* shown) {
    list = shown;
    EXPECT_EQ(LListViewGetRowCount(list, SupplierListIds::kList), 1);
    ScreenshotOf(XidOf(list->m_platformWindow), "gtk-supplier-list");
    // Registered before Ctrl+N is sent, so the callback is already waiting when the supplier
    // window opens.
    WhenShown("Supplier", [&](LWindow* w) {
      auto* sheet = dynamic_cast<LPropertySheet*>(w);
      ASSERT_TRUE(sheet);
      LFocusControl(sheet->PageAt(0), SupplierWindowIds::kName);
      Type("Quarry Stone Ltd");
      // The text after each Tab goes to whichever field is next, so this typing depends on the
      // page's tab order.
      Key("Tab");
      Type("Ola Berg");
      Key("Tab");
      Type("Ola");
      ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-supplier-new");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
      if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
      WhenShown("Suppliers", [&](LWindow*) {
        // The stored supplier plus the new one make 2 rows.
        EXPECT_EQ(LListViewGetRowCount(list, SupplierListIds::kList), 2);
        char text[260] = {};
        EXPECT_STREQ(LListViewGetSelectedText(list, SupplierListIds::kList, text), "Quarry Stone Ltd");
        Settle();
        ScreenshotOf(XidOf(list->m_platformWindow), "gtk-supplier-list-added");
        KeyTo(list, "Escape");
        EXPECT_TRUE(WaitFor([&] { return !list->IsOpen(); }));
        if (list->IsOpen()) list->EndDialog(kLCmdCancel);
      });
    });
    Key("ctrl+n");
  });
  ShowSupplierList(nullptr, m_business);
  bool found = false;
  // Naming the result in the loop's initializer keeps it alive while its summaries are read.
  for (const auto kept = ListSupplierSummaries(m_business); const LSupplierSummary& s : *kept) found = found || s.name == "Quarry Stone Ltd";
  EXPECT_TRUE(found);
}

TEST_F(GtkSupplierWindowsTest, TheTwoPagesOfAnExistingSupplier) {
  LShortString key("1");
  LRunLater(nullptr, [&] {
    auto* sheet = dynamic_cast<LPropertySheet*>(ShownModal());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->PageCount(), 2);
    const char* shots[] = {"gtk-supplier-page", "gtk-supplier-info"};
    for (int tab = 0; tab < 2; ++tab) {
      sheet->SelectTab(tab);
      Settle();
      // A control belonging to the selected page is looked up, Terms on tab 0 and Orders on tab 1,
      // and its shown frame must match the model before the screenshot.
      LCocoaView* v = LFindControl(sheet->PageAt(tab)->m_view, tab == 0 ? SupplierWindowIds::kTerms : SupplierWindowIds::kOrders);
      ASSERT_NE(v, nullptr);
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); })) << tab;
      ScreenshotOf(XidOf(sheet->m_platformWindow), shots[tab]);
    }
    KeyTo(sheet, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(ShowSupplierSheet(nullptr, m_business, key));
}

}  // namespace
