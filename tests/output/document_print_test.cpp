// Every document kind printed through the print panel to a real IPP printer on loopback
// (ippeveprinter): the kept jobs read by pdfinfo, pdftotext and qpdf; the paper size a print keeps;
// a cancelled print.
#include "output/document_print.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "graphics/print.h"
#include "layout/document_composers.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/accepting_print_panel.h"
#include "tests/support/ipp_printer.h"

namespace {

using AcceptingPanel = LTestAcceptingPrintPanel;

// One printer process serves the whole suite through the static pointer, while the records, the
// panel and the job count are made anew for each test. A print goes from PrintDocument through
// m_panel to the printer's URI, and the kept PDF comes back through LastJob.
class DocumentPrintTest : public LLayoutTest {
 protected:
  static void SetUpTestSuite() {
    s_folder = LTestHome() + "/ipp-printer";
    s_printer = LTestIppPrinter::StartForSuite(s_folder);
  }
  static void TearDownTestSuite() {
    delete s_printer;
    s_printer = nullptr;
  }
  void SetUp() override {
    LLayoutTest::SetUp();
    // The skip comes before the null check, so a machine that cannot run the printer reports a
    // skip and not a failure. TearDown still runs after a skip, when no panel or composers have
    // been set.
    if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
    ASSERT_NE(s_printer, nullptr) << "the IPP printer did not start; see " << s_folder;
    LRegisterDocumentComposers();
    LSetPrintPanel(&m_panel);
    m_panel.m_destination = s_printer->Uri();
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
    // The total is the two boards of invoice 1001 at 2500 each. The credit note, sales order and
    // quote reuse the same customer, date and total, and differ in the folder and in the item text
    // that the tests look for.
    const LTestFields sale = {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"}, {"Date", "2026-03-02"},
                              {"Total", "5000"}};
    WriteInvoice("1001", sale, {{"Oak board", 2, 2500, "OAK-2"}});
    WriteInvoice("CN-1", sale, {{"Returned board", 1, 2500, "OAK-2"}}, m_profile.m_creditNotes->Folder());
    WriteInvoice("SO-1", sale, {{"Ordered board", 2, 2500, "OAK-2"}}, m_profile.m_orders->Folder());
    WriteInvoice("Q-1", sale, {{"Quoted board", 2, 2500, "OAK-2"}}, m_profile.m_quotes->Folder());
    WriteInvoice("PO-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-02"}, {"Total", "900"}},
                 {{"Sawn logs", 3, 300, "LOG"}}, m_profile.m_pOrders->Folder());
    SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Address", "3 Mill Road"}, {"City", "Leeds"}});
    SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "5000"}, {"Date", "2026-03-09"},
                                 {"InvoiceNumber", "1001"}, {"InvoiceAmounts", "5000"}});
    SetRecord(m_profile.m_suppliers->Folder(), "S1", {{"Name", "Timber Mills Ltd"}, {"Balance", "900"}});
    WriteInvoice("B-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-03"}, {"Total", "900"}}, {},
                 m_profile.m_bills->Folder());
    // Earlier tests leave their jobs with the shared printer, so each test counts from what is
    // there now.
    m_kept = s_printer->KeptDocuments().size();
  }
  void TearDown() override {
    // The panel is a member of the fixture, so the global pointer to it must go before the fixture
    // is destroyed.
    LSetPrintPanel(nullptr);
    LSetDocumentComposers(nullptr);
    LLayoutTest::TearDown();
  }
  LDocumentJob Job(const char* number, bool landscape = false, bool envelope = false) {
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number;
    job.landscape = landscape;
    job.envelope = envelope;
    job.labelInstructions = "Fragile";
    return job;
  }
  // The one document the printer kept since the last call.
  std::string LastJob() {
    // Expecting exactly one more job catches a print that never arrived as well as one sent twice.
    // The count is then set to the real size, so one wrong job does not make later calls fail too.
    auto all = s_printer->KeptDocuments();
    EXPECT_EQ(m_kept + 1, all.size());
    m_kept = all.size();
    return all.empty() ? "" : all.back();
  }
  int PaperSize() {
    // A missing file or key gives -1, which matches none of the sizes the tests expect.
    LDataRecord options;
    (void)LDataRecord::ReadFile(m_misc, "Options", &options);
    return options.GetInt("PaperSize", -1);
  }

  static LTestIppPrinter* s_printer;
  static std::string s_folder;
  AcceptingPanel m_panel;
  LShortString m_payments;
  size_t m_kept = 0;
};
LTestIppPrinter* DocumentPrintTest::s_printer = nullptr;
std::string DocumentPrintTest::s_folder;

TEST_F(DocumentPrintTest, EveryKindPrintsOnThePaperOfItsPageType) {
  SetMisc("Options", {{"PaperSize", "1"}});
  // With PaperSize 1 the pages are Letter: 8.5 by 11 inches at 72 points an inch is 612 x 792. The
  // two landscape rows, the credit note and the quote, expect the sides swapped.
  struct Case {
    LDocumentOutputKind kind;
    const char* number;
    bool landscape;
    const char* size;  // pdfinfo's page size
    const char* text;
  };
  const Case cases[] = {
      {LDocumentOutputKind::kInvoice, "1001", false, "612 x 792", "Oak board"},
      {LDocumentOutputKind::kCreditNote, "CN-1", true, "792 x 612", "Returned board"},
      {LDocumentOutputKind::kSalesOrder, "SO-1", false, "612 x 792", "Ordered board"},
      {LDocumentOutputKind::kPackingSlip, "1001", false, "612 x 792", "Oak board"},
      {LDocumentOutputKind::kReceipt, "R7", false, "612 x 792", "Ann Baker"},
      {LDocumentOutputKind::kPurchaseOrder, "PO-1", false, "612 x 792", "Sawn logs"},
      {LDocumentOutputKind::kQuote, "Q-1", true, "792 x 612", "Quoted board"},
      {LDocumentOutputKind::kShippingLabel, "1001", false, "612 x 792", "Fragile"},
      {LDocumentOutputKind::kCustomerShippingLabel, "Ann Baker", false, "612 x 792", "3 Mill Road"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ASSERT_TRUE(PrintDocument(c.kind, m_profile, nullptr, Job(c.number, c.landscape))) << testing::PrintToString(m_panel.m_failures);
    EXPECT_EQ(c.landscape, m_panel.m_request.landscape);
    const std::string job = LastJob();
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(job, &why)) << why;
    std::string info;
    LTestRun({"/usr/bin/pdfinfo", job}, &info);
    EXPECT_NE(std::string::npos, info.find(c.size)) << info;
    EXPECT_NE(std::string::npos, LTestPdfText(job).find(c.text)) << LTestPdfText(job);
    // The file is named by kind, since number 1001 serves three rows whose files would overwrite
    // each other.
    LTestKeepFile(job, std::string("printed-") + std::to_string(static_cast<int>(c.kind)) + ".pdf");
  }
  // The supplier statement has its own job type and print function, so it stands outside the
  // table. Its period runs to the last second of 31 March and takes in bill B-1 of 3 March.
  LSupplierStatementJob statement;
  statement.business = &m_profile;
  statement.supplier = "S1";
  statement.periodFlag = 1;
  LMakeTime(&statement.periodStart, 2026, 3, 1, 0, 0, 0);
  LMakeTime(&statement.periodEnd, 2026, 3, 31, 23, 59, 59);
  ASSERT_TRUE(PrintSupplierStatement(m_profile, nullptr, statement));
  EXPECT_NE(std::string::npos, LTestPdfText(LastJob()).find("Timber Mills Ltd"));
  // Letter portrait and landscape prints keep PaperSize 1.
  EXPECT_EQ(1, PaperSize());
}

TEST_F(DocumentPrintTest, APrintKeepsThePaperSizeAsItIsRead) {
  // An unknown stored size reads as A4 and is stored so after a portrait print.
  SetMisc("Options", {{"PaperSize", "7"}});
  ASSERT_TRUE(PrintDocument(LDocumentOutputKind::kInvoice, m_profile, nullptr, Job("1001")));
  // A std::string must not be built from a null pointer, hence the test of the name before the
  // search.
  EXPECT_NE(std::string::npos, m_panel.m_request.paperName ? std::string(m_panel.m_request.paperName).find("a4") : 0);
  // Called for its count check and to move m_kept on, so that the next LastJob again expects one
  // new job.
  LastJob();
  EXPECT_EQ(0, PaperSize());
  // An envelope job asks for A7 (the test printer has no A7: the user takes A4) and leaves the
  // stored size alone.
  SetMisc("Options", {{"PaperSize", "7"}});
  m_panel.m_paper = "iso_a4_210x297mm";
  ASSERT_TRUE(PrintDocument(LDocumentOutputKind::kReceipt, m_profile, nullptr, Job("R7", false, true)))
      << testing::PrintToString(m_panel.m_failures);
  // The request holds what the program asked for, while m_paper is what the panel answered with.
  // The A7 name therefore still shows here although the page went out on A4.
  EXPECT_STREQ("iso_a7_74x105mm", m_panel.m_request.paperName);
  LastJob();
  EXPECT_EQ(7, PaperSize());
}

TEST_F(DocumentPrintTest, AnEnvelopeIsOnePageOnTheBusinessPaper) {
  SetMisc("Company", {{"Name", "Harbour Timber"}});
  SetMisc("Options", {{"PaperSize", "1"}});
  LEnvelopeJob job;
  job.business = &m_profile;
  job.customer = "Ann Baker";
  ASSERT_TRUE(PrintCustomerEnvelope(m_profile, nullptr, job)) << testing::PrintToString(m_panel.m_failures);
  EXPECT_FALSE(m_panel.m_request.landscape);
  const std::string printed = LastJob();
  std::string info;
  LTestRun({"/usr/bin/pdfinfo", printed}, &info);
  EXPECT_NE(std::string::npos, info.find("612 x 792")) << info;
  // The run of spaces is pdfinfo's own column padding and has to stay as it is for the match.
  EXPECT_NE(std::string::npos, info.find("Pages:           1")) << info;
  const std::string text = LTestPdfText(printed);
  EXPECT_NE(std::string::npos, text.find("3 Mill Road")) << text;
  EXPECT_NE(std::string::npos, text.find("Harbour Timber")) << text;
  LTestKeepFile(printed, "printed-envelope.pdf");
  // An unknown stored size prints on A4 and is stored as it is read.
  SetMisc("Options", {{"PaperSize", "9"}});
  ASSERT_TRUE(PrintCustomerEnvelope(m_profile, nullptr, job));
  LTestRun({"/usr/bin/pdfinfo", LastJob()}, &info);
  // A4 is 210 mm wide, which is 210 / 25.4 * 72, or about 595 points.
  EXPECT_NE(std::string::npos, info.find("595")) << info;
  EXPECT_EQ(0, PaperSize());
}

TEST_F(DocumentPrintTest, ACancelledPrintIsFalseAndPrintsNothing) {
  m_panel.m_cancel = true;
  SetMisc("Options", {{"PaperSize", "7"}});
  EXPECT_FALSE(PrintDocument(LDocumentOutputKind::kQuote, m_profile, nullptr, Job("Q-1")));
  EXPECT_EQ(1, m_panel.m_shown);
  // LastJob would demand a new document, so the count is compared directly with the one taken in
  // SetUp.
  EXPECT_EQ(m_kept, s_printer->KeptDocuments().size());
  // The stored 7 is not turned into 0 here, as it is after a portrait print that goes through.
  EXPECT_EQ(7, PaperSize());
  // Without the page layout's table nothing is asked.
  LSetDocumentComposers(nullptr);
  // With the cancel switched off, the false result can no longer come from the panel, and the
  // shown count staying at 1 proves that the print stopped before asking.
  m_panel.m_cancel = false;
  EXPECT_FALSE(PrintDocument(LDocumentOutputKind::kQuote, m_profile, nullptr, Job("Q-1")));
  EXPECT_EQ(1, m_panel.m_shown);
}

// This needs no printer, since it checks the settings derived from a page type alone. Types 12 to
// 14 repeat the papers of types 0 to 2 with the orientation turned: type 1 and type 13 both give
// paper 18, with orientation 0 and 1.
TEST(DocumentPrintSettingsTest, PaperAndOrientationOfEachPageType) {
  struct Case {
    int pageType, paper, orientation;
  } cases[] = {{0, 5, 0}, {1, 18, 0}, {2, 19, 0}, {12, 5, 1}, {13, 18, 1}, {14, 19, 1},
               {15, 8, 0}, {24, 6, 0}, {25, 7, 0}, {7, 5, 0}};
  for (const Case& c : cases) {
    LPrintSettings settings;
    LDocumentPrintSettings(c.pageType, &settings);
    EXPECT_EQ(c.paper, settings.m_paperIndex) << c.pageType;
    EXPECT_EQ(c.orientation, settings.m_orientation) << c.pageType;
    // Of the types listed, 15 alone comes with its printable size already known; its width and
    // height are checked below.
    EXPECT_EQ(c.pageType == 15, settings.m_printableSizeKnown) << c.pageType;
    EXPECT_EQ(1, settings.m_copies);
    EXPECT_EQ(65535, settings.m_lastPage);
  }
  LPrintSettings envelope;
  LDocumentPrintSettings(15, &envelope);
  // The tolerance is tight enough to tell 75 from the 74 in the media name iso_a7_74x105mm.
  EXPECT_NEAR(75, envelope.m_printableWidth, 0.5);  // A7 as the paper table has it
  EXPECT_NEAR(105, envelope.m_printableHeight, 0.5);
}

}  // namespace
