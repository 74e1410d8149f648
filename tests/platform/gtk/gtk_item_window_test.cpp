// The item window as a real GTK window under Xvfb: a new item typed with keys and saved with
// Return, then both pages of a stored item, each kept as a screenshot in QM_SCREENSHOT_DIR (the
// test command runs this at GDK_SCALE 1 and 2).
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/window/property_sheet.h"
#include "windows/sales/item_window.h"

namespace {

namespace ItemWindowIds = LItemWindowIds;

// Each test queues its keystrokes with LRunLater and then calls ShowItemDialog, which returns only
// once the sheet has closed; the queued steps therefore run while the dialog is up, and have to
// close it. What was saved is checked after that call, from the Items table and not from the
// window.
class GtkItemWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself
    // before it opens a business.
    if (IsSkipped()) return;
    OpenBusiness("gtk-item", {{"Misc/Tax.dat",
                               "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
                               "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0"},
                              {"Accounts/4000.dat", "Description=General%20Sales&Type=4"},
                              {"Accounts/5000.dat", "Description=General%20Products%20Purchased&Type=5"},
                              {"Items/OAK.dat",
                               "Description=Oak%20board%2C%20planed&Value=1250&Cost=800&TaxRate=3"
                               "&PLAccount=General%20Sales&ManageInventory=1&Quantity=14.000000"
                               "&IdealQuantity=20.000000&WarnQuantity=5.000000"}});
  }
  // Null when the window shown is not a property sheet, so callers assert on the result before
  // using it.
  LPropertySheet* ShownSheet() { return dynamic_cast<LPropertySheet*>(ShownModal("Item")); }
  std::string Stored(const char* code, const char* field) {
    LShortString items, value;
    LDataRecord record;
    if (!m_business.m_dataStore->OpenTable(items, "Items") || !record.Load(items.c_str(), code)) return "<none>";
    record.GetString(field, "<absent>", value);
    return value.c_str();
  }
};

TEST_F(GtkItemWindowTest, ANewItemTypedWithKeysIsSaved) {
  LShortString code;
  LRunLater(nullptr, [&] {
    LPropertySheet* sheet = ShownSheet();
    ASSERT_TRUE(sheet);
    LWindow* page = sheet->PageAt(0);
    LFocusControl(page, ItemWindowIds::kCode);
    Type("WALNUT");
    LFocusControl(page, ItemWindowIds::kDescription);
    Type("Walnut board");
    LFocusControl(page, ItemWindowIds::kPrice);
    Type("18.125");
    // The cost is reached by Tab from the price, so this also checks the tab order: the 9 has to
    // end up in Cost.
    Key("Tab");
    Type("9");
    ScreenshotOf(XidOf(sheet->m_platformWindow), "gtk-item-new");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    // If Return did not close the sheet, this ends it, so the test reports a failure instead of
    // staying in ShowItemDialog.
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(ShowItemDialog(nullptr, m_business, code));
  EXPECT_STREQ(code.c_str(), "WALNUT");
  EXPECT_EQ(Stored("WALNUT", "Description"), "Walnut board");
  // The price is kept as an integer beside its count of decimals: 18.125 becomes 18125 with
  // ValueDigits 3, while the cost of 9 becomes 900, in hundredths.
  EXPECT_EQ(Stored("WALNUT", "Value"), "18125");
  EXPECT_EQ(Stored("WALNUT", "ValueDigits"), "3");
  EXPECT_EQ(Stored("WALNUT", "Cost"), "900");
}

TEST_F(GtkItemWindowTest, TheTwoPagesOfAStoredItem) {
  LShortString code("OAK");
  LRunLater(nullptr, [&] {
    LPropertySheet* sheet = ShownSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->PageCount(), 2);
    const char* shots[] = {"gtk-item-page", "gtk-item-inventory"};
    for (int tab = 0; tab < 2; ++tab) {
      sheet->SelectTab(tab);
      Settle();
      // One control from each page stands for its layout; the picture is taken after waiting for
      // its shown frame to agree with the model's.
      LCocoaView* v = LFindControl(sheet->PageAt(tab)->m_view, tab == 0 ? ItemWindowIds::kExpense : ItemWindowIds::kWarning);
      ASSERT_NE(v, nullptr);
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); }))
          << tab << " shown " << v->Peer()->ShownFrame().x << "," << v->Peer()->ShownFrame().y << " "
          << v->Peer()->ShownFrame().width << "x" << v->Peer()->ShownFrame().height << " model " << v->Frame().x << ","
          << v->Frame().y << " " << v->Frame().width << "x" << v->Frame().height;
      ScreenshotOf(XidOf(sheet->m_platformWindow), shots[tab]);
    }
    KeyTo(sheet, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !sheet->IsOpen(); }));
    if (sheet->IsOpen()) sheet->EndDialog(kLCmdCancel);
  });
  // Leaving with Escape makes the call return false, where saving returned true.
  EXPECT_FALSE(ShowItemDialog(nullptr, m_business, code));
}

}  // namespace
