// The CSV import wizard driven headless over the item import: a file LibreOffice wrote (quoted
// fields, doubled quotes, a line break inside a field, accented letters) imported through the three
// pages; the code column left unassigned refused on the match page with nothing written; rows of
// control bytes, broken UTF-8 and a 10,000-character field each handled as the import's rules say;
// and the item list's Import Items from CSV.
#include "windows/imports/csv_import_wizard_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "imports/contact_csv.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/wizard.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/item_list_window.h"

namespace {

namespace CsvWizardIds = LCsvWizardIds;

// The file LibreOffice Calc saved as CSV (soffice --headless --convert-to csv) from the .tsv of
// the same name beside it.
const std::string kLibreOfficeFile = std::string(QM_SOURCE_DIR) + "/tests/windows/sales/files/items_written_by_libreoffice.csv";

class CsvImportWizardWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("4000", "General Sales", 4);
    AddAccount("5000", "General Products Purchased", 5);
  }
  // Runs the item import's wizard while step works it; its answer.
  bool During(const std::function<void(LWizard*)>& step) {
    ScriptModal<LWizard>(step);
    return RunItemCsvImport(m_profile, nullptr);
  }
  // The match page's header cell of field set to header, as the user chooses it in the cell.
  static void Assign(LWindow* page, int field, const char* header) {
    LCocoaListViewManager* manager = LFindListManager(page, CsvWizardIds::kFields);
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->OpenPullDownCell(field, CsvWizardIds::kColHeader));
    // The cell's items: "Click to assign", then the file's header names in their order.
    static const char* const kHeaders[] = {"Code", "Description", "Selling price", "Purchase price", "Quantity", "Tax"};
    for (int i = 0; i < 6; ++i)
      if (std::string(kHeaders[i]) == header) manager->ChoosePullDownItem(i + 1);
  }
  static std::vector<std::string> Lines(LWindow* page, int id) {
    std::vector<std::string> lines;
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(page, id); ++row)
      lines.push_back(LListViewGetItemText(page, id, row, 0, text));
    return lines;
  }
  // The file page takes path, the match page every header by its field's name. The match page
  // opens with the assignment an earlier import in this process saved for the user, so it is
  // cleared first, as a user who assigns afresh clears it.
  static void MatchEveryColumn(LWizard* w, const std::string& path) {
    LSetControlText(w->PageAt(0), CsvWizardIds::kPath, path.c_str());
    w->OnNext();
    LHeadlessDriver::Settle();
    ASSERT_EQ(w->CurrentIndex(), 1) << w->PageAt(0)->BubbleTipText();
    LWindow* match = w->PageAt(1);
    LHeadlessDriver::ChooseCommand(match, CsvWizardIds::kClearAssigned);
    Assign(match, 0, "Code");
    Assign(match, 1, "Description");
    Assign(match, 2, "Selling price");
    Assign(match, 3, "Purchase price");
    Assign(match, 4, "Quantity");
    Assign(match, 7, "Tax");
  }
};

TEST_F(CsvImportWizardWindowTest, AFileLibreOfficeWroteIsImportedThroughThePages) {
  ASSERT_TRUE(During([&](LWizard* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "CSV Import Wizard");
    MatchEveryColumn(w, kLibreOfficeFile);
    LWindow* match = w->PageAt(1);
    char text[260];
    EXPECT_STREQ(LListViewGetItemText(match, CsvWizardIds::kFields, 0, CsvWizardIds::kColHeader, text), "Code");
    EXPECT_STREQ(LListViewGetItemText(match, CsvWizardIds::kFields, 5, CsvWizardIds::kColHeader, text), "Click to assign");
    w->OnNext();
    LHeadlessDriver::Settle();
    ASSERT_EQ(w->CurrentIndex(), 2) << match->BubbleTipText();
    const std::vector<std::string> results = Lines(w->PageAt(2), CsvWizardIds::kResults);
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[0], "3 successful imports");
    EXPECT_EQ(results[1], "1 failed imports");
    EXPECT_TRUE(LIsControlEnabled(w, kLCmdWizardFinish));
    w->OnFinish();
  }));
  EXPECT_EQ(Field("Items", "OAK-20", "Description"), "Oak board, 20 cm");
  EXPECT_EQ(Field("Items", "OAK-20", "Value"), "1250");
  EXPECT_EQ(Field("Items", "OAK-20", "TaxRate"), "2");
  EXPECT_EQ(Field("Items", "OAK-20", "ManageInventory"), "1");
  EXPECT_EQ(Field("Items", "CAFE", "Description"), "Caf\xc3\xa9 cr\xc3\xa8me \"house\"");
  EXPECT_EQ(Field("Items", "CAFE", "ManageInventory"), "0") << "quantities of 0 manage no stock";
  EXPECT_EQ(Field("Items", "KIT", "Description"), "Fixing kit\nscrews and plugs");
  EXPECT_EQ(Field("Items", "KIT", "Value"), "123450");
  EXPECT_EQ(Field("Items", "KIT", "Quantity"), "3.500000");
  EXPECT_EQ(Field("Items", "KIT", "TaxRate"), "0") << "a tax number past the rates is the default";
}

// Each page shows its own heading and captions, the file page the kind's fields in their order,
// and the match page draws a field that has a header in green.
TEST_F(CsvImportWizardWindowTest, ThePagesShowTheirHeadingsCaptionsAndFields) {
  (void)During([&](LWizard* w) {
    LWindow* file = w->PageAt(0);
    const struct {
      int page, id;
      const char* text;
    } kTexts[] = {
        {0, CsvWizardIds::kIntroHeading, "Select the file containing the data you wish to import."},
        {0, CsvWizardIds::kPathLabel, "CSV Import File:"},
        {0, CsvWizardIds::kBrowse, "..."},
        {0, CsvWizardIds::kFieldListText,
         "This import wizard can populate the following fields with data from the CSV file."},
        {1, CsvWizardIds::kMatchHeading,
         "Click to assign the headers from your CSV file to the data fields supported by Quillmere Accounting "
         "Software."},
        {1, CsvWizardIds::kClearAssigned, "Clear Assigned Headers"},
        {1, CsvWizardIds::kFirstRowLabel, "Data begins on row:"},
    };
    const std::vector<std::string> fields = Lines(file, CsvWizardIds::kIntroFields);
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields[0], "(required) Code");
    EXPECT_EQ(fields[1], "Description");
    MatchEveryColumn(w, kLibreOfficeFile);
    for (const auto& t : kTexts) EXPECT_EQ(LTestText(w->PageAt(t.page), t.id), t.text) << t.id;
    LCocoaListViewManager* list = LFindListManager(w->PageAt(1), CsvWizardIds::kFields);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsTextColorSet(0)) << "an assigned field is drawn in green";
    EXPECT_FALSE(list->IsTextColorSet(5)) << "a field without a header in black";
    w->EndDialog(kLCmdCancel);
  });
}

TEST_F(CsvImportWizardWindowTest, TheCodeColumnUnassignedIsRefusedAndNothingIsWritten) {
  const size_t before = Count("Items");
  EXPECT_FALSE(During([&](LWizard* w) {
    LSetControlText(w->PageAt(0), CsvWizardIds::kPath, (LTestHome() + "/no-such.csv").c_str());
    w->OnNext();
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->CurrentIndex(), 0);
    EXPECT_EQ(w->PageAt(0)->BubbleTipText(), "The file could not be found. Please select a different file.");
    MatchEveryColumn(w, kLibreOfficeFile);
    LWindow* match = w->PageAt(1);
    LHeadlessDriver::ChooseCommand(match, CsvWizardIds::kClearAssigned);
    Assign(match, 1, "Description");
    w->OnNext();
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->CurrentIndex(), 1);
    EXPECT_EQ(match->BubbleTipText(), "Field \"(required) Code\" must be assigned a header.");
  }));
  EXPECT_EQ(Count("Items"), before);
}

// A row with a control byte in its code is refused alone; a row that is not UTF-8 is read as
// Windows-1252; a 10,000-character description is cut to the 259 bytes an item's text keeps.
TEST_F(CsvImportWizardWindowTest, OddRowsAreRefusedOrReadAsTheImportsRulesSay) {
  const std::string path = LTestHome() + "/odd-items.csv";
  LTestWriteFile(path, "Code,Description,Selling price,Purchase price,Quantity,Tax\r\n"
                       "\"BAD\x01" "CODE\",Control byte,1,1,0,0\r\n"
                       "LATIN,Caf\xe9,2,1,0,0\r\n"
                       "LONG," + std::string(10000, 'x') + ",3,1,0,0\r\n"
                       "GOOD,Fine,4,1,0,0\r\n");
  ASSERT_TRUE(During([&](LWizard* w) {
    MatchEveryColumn(w, path);
    w->OnNext();
    LHeadlessDriver::Settle();
    ASSERT_EQ(w->CurrentIndex(), 2);
    const std::vector<std::string> results = Lines(w->PageAt(2), CsvWizardIds::kResults);
    ASSERT_GE(results.size(), 3u);
    EXPECT_EQ(results[0], "3 successful imports");
    EXPECT_EQ(results[1], "1 failed imports");
    std::string all;
    for (const std::string& line : results) all += line + "\n";
    EXPECT_NE(all.find("Row #0002: A name cannot hold control characters"), std::string::npos) << all;
    EXPECT_NE(all.find("read as Windows-1252"), std::string::npos) << all;
    w->OnFinish();
  }));
  EXPECT_EQ(Field("Items", "LATIN", "Description"), "Caf\xc3\xa9");
  EXPECT_EQ(Field("Items", "LONG", "Description"), std::string(259, 'x'));
  EXPECT_EQ(Field("Items", "GOOD", "Value"), "400");
  EXPECT_EQ(Count("Items"), 5u) << "the two of the fixture and three of the file";
}

TEST_F(CsvImportWizardWindowTest, TheItemListsImportCommandRunsTheWizardAndRefills) {
  ScriptModal<LItemListWindow>(
      [&](LItemListWindow* list) {
        EXPECT_TRUE(list->IsCommandEnabled(LItemListIds::kCmdImportCsv));
        ScriptModal<LWizard>([&](LWizard* w) {
          MatchEveryColumn(w, kLibreOfficeFile);
          w->OnNext();
          LHeadlessDriver::Settle();
          w->OnFinish();
        });
        LHeadlessDriver::ChooseCommand(list, LItemListIds::kCmdImportCsv);
        EXPECT_EQ(LListViewGetRowCount(list, LItemListIds::kList), 5);
      },
      [](LItemListWindow* list) { list->EndDialog(kLCmdCancel); });
  ShowItemList(nullptr, m_profile);
}

// The invoice list's Import Invoices from CSV through the same wizard: two rows of one code make
// one invoice; the invoice that asks for more widgets than there are is offered for deletion and
// deleted, taking its stock back; a second run of the same file records nothing twice.
TEST_F(CsvImportWizardWindowTest, TheInvoiceListImportsInvoicesAndDeletesThoseBeyondTheStock) {
  SetMisc("Options", "WarnAboutQty", "1");
  const std::string path = LTestHome() + "/invoices.csv";
  LTestWriteFile(path,
                 "Code,Customer,Qty,Item,Description,Price\n"
                 "7001,Acme,2,WIDGET,Widget,10.00\n"
                 "7001,Acme,1,GADGET,Gadget,4.00\n"
                 "7002,Bolt,50,WIDGET,Widget,10.00\n");
  // The fields of the invoice table and the file's column of each.
  const std::vector<std::pair<int, int>> columns = {{0, 0}, {2, 1}, {15, 2}, {16, 3}, {17, 4}, {18, 5}};
  auto import = [&](bool expectWarning) {
    ScriptModal<LInvoiceListWindow>(
        [&](LInvoiceListWindow* list) {
          ScriptModal<LWizard>([&](LWizard* w) {
            LSetControlText(w->PageAt(0), CsvWizardIds::kPath, path.c_str());
            w->OnNext();
            LHeadlessDriver::Settle();
            LWindow* match = w->PageAt(1);
            // A second run finds the assignment kept from the first.
            LHeadlessDriver::ChooseCommand(match, CsvWizardIds::kClearAssigned);
            LCocoaListViewManager* manager = LFindListManager(match, CsvWizardIds::kFields);
            ASSERT_TRUE(manager);
            for (const auto& [field, column] : columns) {
              ASSERT_TRUE(manager->OpenPullDownCell(field, CsvWizardIds::kColHeader));
              manager->ChoosePullDownItem(column + 1);
            }
            w->OnNext();
            LHeadlessDriver::Settle();
            ASSERT_EQ(w->CurrentIndex(), 2) << match->BubbleTipText();
            w->OnFinish();
          });
          if (expectWarning) m_backend->ScriptAlertAnswer(0);  // "Delete"
          const size_t before = m_backend->ShownAlerts().size();
          LHeadlessDriver::ChooseCommand(list, LInvoiceListIds::kCmdImportCsv);
          if (expectWarning) {
            ASSERT_EQ(m_backend->ShownAlerts().size(), before + 1);
            EXPECT_NE(m_backend->ShownAlerts().back().informativeText.find("7002"), std::string::npos);
          }
        },
        [](LInvoiceListWindow* list) { list->EndDialog(kLCmdCancel); });
    ShowInvoiceList(nullptr, m_profile);
  };
  import(true);
  EXPECT_EQ(Field("Invoices", "7001", "ItemCount"), "2");
  EXPECT_EQ(Field("Invoices", "7002", "Total"), "<none>") << "deleted at the warning";
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 8);
  EXPECT_DOUBLE_EQ(Stock("GADGET"), 3);
  // Again: 7001 is on file and refused; 7002, deleted, is beyond the stock again.
  import(true);
  EXPECT_EQ(Count("Invoices"), 1u) << "a second import records nothing again";
  EXPECT_EQ(Field("Invoices", "7001", "ItemCount"), "2");
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 8);
}

}  // namespace
