// The CSV import wizard as a real GTK window under Xvfb: the file's path typed with keys, the
// columns matched in the header cells, the import run and its results; each page kept as a
// screenshot in QM_SCREENSHOT_DIR (at GDK_SCALE 1 and 2).
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/store/data_record.h"
#include "platform/gtk/gtk_text_views.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/wizard.h"
#include "windows/imports/csv_import_wizard_window.h"

namespace {

namespace CsvWizardIds = LCsvWizardIds;

class GtkCsvImportWizardTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-csv-import", {{"Misc/Options.dat", "DefAccount3Number=4000&DefAccount9Number=5000"},
                                    {"Accounts/4000.dat", "Description=General%20Sales&Type=4"},
                                    {"Accounts/5000.dat", "Description=General%20Products%20Purchased&Type=5"}});
  }
};

TEST_F(GtkCsvImportWizardTest, ItemsImportedFromAFileLibreOfficeWrote) {
  const std::string file = std::string(QM_SOURCE_DIR) + "/tests/windows/sales/files/items_written_by_libreoffice.csv";
  WhenShown("CSV Import Wizard", [&](LWindow* shown) {
    auto* w = dynamic_cast<LWizard*>(shown);
    ASSERT_TRUE(w);
    LFocusControl(w->PageAt(0), CsvWizardIds::kPath);
    Type(file.c_str());
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-csv-file");
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return w->CurrentIndex() == 1; }));
    LWindow* match = w->PageAt(1);
    LCocoaListViewManager* manager = LFindListManager(match, CsvWizardIds::kFields);
    ASSERT_TRUE(manager);
    // Code, Description and Selling price from the first three headers.
    for (int field = 0; field < 3; ++field) {
      ASSERT_TRUE(manager->OpenPullDownCell(field, CsvWizardIds::kColHeader));
      manager->ChoosePullDownItem(field + 1);
    }
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-csv-match");
    w->OnNext();
    ASSERT_TRUE(WaitFor([&] { return w->CurrentIndex() == 2; }));
    Settle();
    // The wizard takes the focus back from the closed progress window (until then GTK draws it
    // in its backdrop colours, Finish as if greyed); Finish is live, in the model and on screen.
    EXPECT_TRUE(WaitFor([&] { return w->m_platformWindow->IsKeyWindow(); })) << "the wizard is not key";
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), "gtk-csv-results");
    EXPECT_TRUE(LIsControlEnabled(w, kLCmdWizardFinish));
    LCocoaView* finish = LFindControl(w->m_view, kLCmdWizardFinish);
    ASSERT_TRUE(finish);
    EXPECT_TRUE(gtk_widget_is_sensitive(LGtkWidgetOfPeer(finish->Peer())));
    char text[260];
    std::string results;
    for (int row = 0; row < LListViewGetRowCount(w->PageAt(2), CsvWizardIds::kResults); ++row)
      results += std::string(LListViewGetItemText(w->PageAt(2), CsvWizardIds::kResults, row, 0, text)) + "\n";
    EXPECT_EQ(results.rfind("3 successful imports\n", 0), 0u) << results;
    // Finishing without a saved row would ask about the missing code: only a good run finishes.
    if (results.rfind("3 successful imports", 0) == 0)
      w->OnFinish();
    else
      w->EndDialog(kLCmdCancel);
  });
  EXPECT_TRUE(RunItemCsvImport(m_business, nullptr));
  LShortString items;
  ASSERT_TRUE(m_business.m_dataStore->OpenTable(items, "Items"));
  LDataRecord kit;
  ASSERT_TRUE(kit.Load(items.c_str(), "KIT"));
  EXPECT_EQ(kit.GetInt64("Value", 0), 123450);
}

}  // namespace
