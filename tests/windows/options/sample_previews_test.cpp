// The previews of sample documents: every kind drawn from its sample with the business's settings
// (its PDF read back by pdftotext and rendered by pdftoppm) and shown in its preview window, with
// not one file of the books added, changed or removed; the question before a preview and its check
// box; the sheet saving its pages before a preview and a refusing page stopping it.
#include "windows/options/sample_previews.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "layout/document_composers.h"
#include "options/settings_pages.h"
#include "output/document_kinds.h"
#include "platform/views/toolbar.h"
#include "platform/views/window.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "windows/options/options_sheet.h"
#include "windows/preview/document_preview.h"

namespace {

class SamplePreviewsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    LRegisterDocumentComposers();
    ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscCompany, [](LDataRecord& r) { r.SetString("Name", "Tidewater Joinery"); }));
    ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscInvoice, [](LDataRecord& r) {
      r.SetString("CustomFieldsTop", "PO, Job Ref");
    }));
  }
  void TearDown() override {
    LSetDocumentComposers(nullptr);
    LSalesWindowTest::TearDown();
  }
  std::string Misc(const char* record, const char* field) {
    LDataRecord r;
    (void)LReadMiscRecord(m_profile, record, r);
    LLongString text;
    r.GetLongString(field, "<none>", text);
    return text.c_str();
  }
  // Nothing of a sample is left in the context's memory.
  void ExpectNoSampleLeft() {
    EXPECT_EQ(m_profile.m_tempInvoices->Count(), 0);
    EXPECT_EQ(m_profile.m_tempCreditNotes->Count(), 0);
    EXPECT_EQ(m_profile.m_tempOrders->Count(), 0);
    EXPECT_EQ(m_profile.m_tempQuotes->Count(), 0);
    for (const char* table : {"POrdersDrafts", "Customers", "Payments", "Checks", "Bills", "BillPayments"}) {
      const LQZTempRecordStorage* store = m_profile.FindSampleTable(table);
      EXPECT_TRUE(!store || store->Count() == 0) << table;
    }
  }
};

// What any read of a table may build or refresh: its look-up tables and the read lock. The records
// themselves, and everything else of the books, must stay as they were.
const std::set<std::string> kReadCaches = {".changes", ".lookup", "Records.lock"};

struct SampleCase {
  LSampleKind kind;
  const char* name;
  const char* shows;  // a text the sample's page carries
};
const SampleCase kSampleCases[] = {
    {LSampleKind::kInvoice, "invoice", "Test Item"},
    {LSampleKind::kCreditNote, "creditnote", "Test Item"},
    {LSampleKind::kPackingSlip, "packingslip", "Test Item"},
    {LSampleKind::kSalesOrder, "salesorder", "Test Item"},
    {LSampleKind::kQuote, "quote", "Test Item"},
    {LSampleKind::kReceipt, "receipt", "[Address]"},
    {LSampleKind::kStatement, "statement", "[Address]"},
    {LSampleKind::kPurchaseOrder, "purchaseorder", "Test Item"},
    {LSampleKind::kCheck, "check", "[Supplier Name]"},
};

TEST_F(SamplePreviewsTest, EveryKindIsDrawnFromItsSampleWithoutTouchingTheBooks) {
  const std::string draftCounter = Misc(kMiscInvoice, "DraftNumber");
  for (const SampleCase& c : kSampleCases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = PathOf(std::string("sample-") + c.name + ".pdf");
    const std::string changed =
        LTestFilesChangedBy(m_business, [&] { EXPECT_TRUE(WriteSamplePreviewPdf(m_profile, c.kind, pdf.c_str())); },
                            kReadCaches);
    EXPECT_EQ(changed, "");
    ExpectNoSampleLeft();
    std::string text;
    ASSERT_EQ(LTestRun({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &text), 0);
    EXPECT_NE(text.find(c.shows), std::string::npos) << text;
    if (c.kind != LSampleKind::kCheck) {
      EXPECT_NE(text.find("Tidewater Joinery"), std::string::npos) << text;
    }
    if (c.kind == LSampleKind::kInvoice) {
      EXPECT_NE(text.find("PO:"), std::string::npos) << text;
      EXPECT_NE(text.find("Job Ref:"), std::string::npos) << text;
    }
    // The page rendered by another program, kept beside the GTK screenshots to be looked at.
    const std::string png = PathOf(std::string("sample-") + c.name);
    ASSERT_EQ(LTestRun({"/usr/bin/pdftoppm", "-png", "-r", "60", "-singlefile", pdf, png}), 0);
    if (const char* dir = getenv("QM_SCREENSHOT_DIR"))
      LTestRun({"/bin/cp", png + ".png", std::string(dir) + "/sample-" + c.name + ".png"});
  }
  EXPECT_EQ(Misc(kMiscInvoice, "DraftNumber"), draftCounter);
}

TEST_F(SamplePreviewsTest, EachPreviewWindowShowsItsSampleAndLeavesNothingBehind) {
  // A payment being entered under the sample payment's usual key is neither shown nor touched.
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  LDataRecord draft;
  draft.Bind(payments.c_str(), "[Draft]");
  draft.SetString("Customer", "Acme");
  draft.SetString("Amount", "777");
  ASSERT_TRUE(draft.Commit());
  draft.Reset();
  for (const SampleCase& c : kSampleCases) {
    SCOPED_TRACE(c.name);
    std::string kind;
    int pages = 0;
    bool printItem = true;
    ScriptModal<LDocumentPreviewWindow>([&](LDocumentPreviewWindow* preview) {
      kind = preview->DocumentKind();
      pages = preview->PageCount();
      printItem = false;
      for (const LCocoaToolbarItemImpl& item : preview->m_toolBar.Delegate()->Items())
        printItem = printItem || item.commandId == kLCmdPreviewPrint;
    });
    const std::string changed =
        LTestFilesChangedBy(m_business, [&] { EXPECT_TRUE(ShowSamplePreview(m_profile, nullptr, c.kind)); }, kReadCaches);
    EXPECT_EQ(changed, "");
    EXPECT_GE(pages, 1);
    EXPECT_FALSE(printItem);  // a sample is for looking at
    EXPECT_FALSE(kind.empty());
    ExpectNoSampleLeft();
  }
  LDataRecord kept;
  ASSERT_TRUE(kept.Load(payments.c_str(), "[Draft]"));
  EXPECT_EQ(kept.GetInt64("Amount", 0), 777);
}

TEST_F(SamplePreviewsTest, ARefusingPageBehindTheOneInFrontCancelsThePreviewAndIsShown) {
  ScriptModal<LOptionsSheet>([&](LOptionsSheet* sheet) {
    auto* business = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsBusiness));
    LSetControlText(business, business->ControlOf("name"), "  ");
    LOptionsPage* statements = sheet->PageOfIndex(kOptionsStatements);
    sheet->SelectPageOfTreeItem(statements->TreeItem());
    LHeadlessDriver::Settle();
    // No preview window opens: an unscripted one fails the test.
    sheet->SendCommandNow(kLCmdSamplePreviewStatement, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), business);
    EXPECT_EQ(business->BubbleTipText(), "Please enter your business name.");
  });
  EXPECT_FALSE(ShowOptionsSheet(m_profile, nullptr, kOptionsBusiness));
  EXPECT_EQ(Misc(kMiscCompany, "Name"), "Tidewater Joinery");
  ExpectNoSampleLeft();
}

TEST_F(SamplePreviewsTest, AStatementSettingSavedShowsInTheSampleStatement) {
  const LSettingsPageRow& page = *LFindSettingsPage("statements");
  LSettingValues shown, values;
  LReadSettingsPage(m_profile, page, shown);
  values.Set("title", "Account Summary");
  values.Set("comment", "Thank you for your custom.");
  LSettingsContext context;
  ASSERT_TRUE(LSaveSettingsPage(m_profile, page, shown, values, context).IsSaved());
  const std::string pdf = PathOf("statement.pdf");
  ASSERT_TRUE(WriteSamplePreviewPdf(m_profile, LSampleKind::kStatement, pdf.c_str()));
  std::string text;
  ASSERT_EQ(LTestRun({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &text), 0);
  EXPECT_NE(text.find("Account Summary"), std::string::npos) << text;
  EXPECT_NE(text.find("Thank you for your custom."), std::string::npos) << text;
}

// A preview window can set the logo: after the kinds whose window has Set Logo the Business page
// shows the stored logo, after the others it keeps what it showed.
TEST_F(SamplePreviewsTest, TheBusinessPagesLogoIsReadAgainAfterThePreviewsThatCanSetIt) {
  const std::string logo = PathOf("logo.png");
  LTestWriteFile(logo, "not looked at");
  std::string afterInvoice, afterSlip;
  ScriptModal<LOptionsSheet>([&](LOptionsSheet* sheet) {
    auto* business = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsBusiness));
    ASSERT_TRUE(business);
    const int field = business->ControlOf("logo");
    for (int command : {kLCmdSamplePreviewPackingSlip, kLCmdSamplePreviewInvoice}) {
      ScriptModal<LDocumentPreviewWindow>([&](LDocumentPreviewWindow*) {
        ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscCompany, [&](LDataRecord& r) { r.SetString("LogoJpeg", logo); }));
      });
      sheet->SendCommandNow(command, 0);
      LHeadlessDriver::Settle();
      (command == kLCmdSamplePreviewInvoice ? afterInvoice : afterSlip) = LTestText(business, field);
    }
  });
  EXPECT_FALSE(ShowOptionsSheet(m_profile, nullptr, kOptionsBusiness));
  EXPECT_EQ(afterSlip, "");
  EXPECT_EQ(afterInvoice, logo);
}

TEST_F(SamplePreviewsTest, TheQuestionIsAskedUntilItsBoxIsTickedAndCancelStoresNothing) {
  // Cancel with the box ticked: no preview, the setting as it was.
  m_backend->ScriptAlertAnswer(1, true);
  EXPECT_FALSE(ConfirmSaveBeforePreview(m_profile, nullptr));
  EXPECT_EQ(Misc(kMiscOptions, "PromptSaveOnPreview"), "<none>");
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().messageText,
            "Confirm Save");
  EXPECT_EQ(m_backend->ShownAlerts().back().informativeText,
            "In order to preview, the settings must be saved first.  Do you want to continue?");
  // Continue without the box, then with it.
  m_backend->ScriptAlertAnswer(0, false);
  EXPECT_TRUE(ConfirmSaveBeforePreview(m_profile, nullptr));
  EXPECT_EQ(Misc(kMiscOptions, "PromptSaveOnPreview"), "1");
  m_backend->ScriptAlertAnswer(0, true);
  EXPECT_TRUE(ConfirmSaveBeforePreview(m_profile, nullptr));
  EXPECT_EQ(Misc(kMiscOptions, "PromptSaveOnPreview"), "0");
  const size_t asked = m_backend->ShownAlerts().size();
  EXPECT_TRUE(ConfirmSaveBeforePreview(m_profile, nullptr));
  EXPECT_EQ(m_backend->ShownAlerts().size(), asked);
}

TEST_F(SamplePreviewsTest, TheStatementPreviewSavesTheSheetsPagesFirstAndARefusalStopsIt) {
  ASSERT_TRUE(LSetAsksBeforePreview(m_profile, false));
  constexpr int kHeadingText = 10011, kMinimum = 10004, kPreview = 10020;
  std::string titleDuringPreview;
  ScriptModal<LOptionsSheet>([&](LOptionsSheet* sheet) {
    auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsStatements));
    ASSERT_TRUE(page);
    // The business page was built too: it is saved with the statements page.
    sheet->SetStartIndex(kOptionsStatements);
    LSetControlText(page, kHeadingText, "Account Summary");
    LSetControlText(page, kMinimum, "-5.00");
    // The page refuses its amount: no preview window opens (an unscripted one fails the test).
    page->SendCommandNow(kPreview, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(page->BubbleTipText(), "Amount couldn't be negative.");
    EXPECT_EQ(Misc("Statement", "Title"), "<none>");
    LSetControlText(page, kMinimum, "7.50");
    ScriptModal<LDocumentPreviewWindow>([&](LDocumentPreviewWindow* preview) {
      titleDuringPreview = Misc("Statement", "Title");
      EXPECT_STREQ(preview->DocumentKind(), "Customer Statement");
    });
    page->SendCommandNow(kPreview, 0);
    LHeadlessDriver::Settle();
  });
  EXPECT_FALSE(ShowOptionsSheet(m_profile, nullptr, kOptionsStatements));
  EXPECT_EQ(titleDuringPreview, "Account Summary");
  EXPECT_EQ(Misc(kMiscCompany, "AutoStatementMin"), "750");
  ExpectNoSampleLeft();
}

}  // namespace
