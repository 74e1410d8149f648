// Damaged and hostile input drawn into PDF files: every case ends with a sound PDF of a bounded
// number of pages, reads no further than the fields held, and never waits on a FIFO; an invoice
// that another process keeps rewriting is drawn as one whole version.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>

#include "layout/check_page.h"
#include "output/print_data.h"
#include "layout/document_pages.h"
#include "layout/receipt_page.h"
#include "layout/report_pages.h"
#include "layout/statement_page.h"
#include "layout/supplier_statement_page.h"
#include "tests/layout/layout_fixture.h"

namespace {

// Adds to the layout fixture a Templates folder inside the shared folder, where a style's image
// names are looked up, and a place for the payments table.
class BadInputTest : public LLayoutTest {
 protected:
  // The base SetUp goes first, since the path is built from its shared folder. The folder has to
  // exist before a test can write a damaged image into it.
  void SetUp() override {
    LLayoutTest::SetUp();
    m_templates = m_shared + "/Templates";
    mkdir(m_templates.c_str(), 0700);
  }
  // Undone in reverse order, while the base fixture's folders are still there. It also runs after
  // a failed assertion, so one test's templates do not reach the next.
  void TearDown() override {
    LTestRemoveTree(m_templates);
    LLayoutTest::TearDown();
  }
  std::string m_templates;
  // Empty until a test opens the Payments table into it; only OtherDocumentsStayWhole does so.
  LShortString m_payments;
};

TEST_F(BadInputTest, DamagedRecordsStillGiveASoundPdf) {
  LTestWriteFile(m_templates + "/broken.png", "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDRbroken");
  LTestWriteFile(PathOf("logo.jpg"), "\xFF\xD8\xFF\xE0 not a jpeg at all");
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait forever and
  // hang the test instead of failing it.
  ASSERT_EQ(0, mkfifo(PathOf("logo-fifo.jpg").c_str(), 0600));
  std::string invalid = "Caf\xC3\xA9 \xFF\xFE\xC3 bad \xE2\x82 bytes \xF0\x9F\x98";
  // A description of 128 KB (90 pages); the benchmark draws one of 1 MB, which takes minutes
  // under the sanitizers.
  std::string long_;
  while (long_.size() < (128 << 10)) long_ += "Carefully seasoned oak, kiln dried and planed on four sides. ";
  // One case is the settings and invoice fields laid over an otherwise ordinary invoice. An empty
  // list means that the case sets nothing there, so each case strains one part of the drawing.
  const struct {
    const char* what;
    LTestFields style;
    LTestFields company;
    LTestFields options;
    LTestFields invoice;
    std::vector<Line> lines;
  } cases[] = {
      {"a damaged logo", {}, {{"LogoJpeg", PathOf("logo.jpg")}}, {}, {}, {{"Chair", 1, 100}}},
      {"a logo path naming a FIFO", {}, {{"LogoJpeg", PathOf("logo-fifo.jpg")}}, {}, {}, {{"Chair", 1, 100}}},
      {"a logo path naming a folder", {}, {{"LogoJpeg", Folder()}}, {}, {}, {{"Chair", 1, 100}}},
      {"a damaged template image", {{"Images", "1"}, {"Image1", "broken.png"}, {"Image1w", "2"}, {"Image1h", "2"}}, {},
       {}, {}, {{"Chair", 1, 100}}},
      {"colour indexes out of range",
       {{"Colors", "2"}, {"Color1Red", "900"}, {"OtherTextColor", "99999"}, {"GlobalColor", "-5"},
        {"TableHorizontalColor", "77"}, {"ItemTableHeaderColor", "2147483647"}, {"GlobalHeaderStyle", "4"}},
       {}, {}, {}, {{"Chair", 1, 100}}},
      {"margins larger than the page", {}, {}, {{"MarginTopBottom", "20"}, {"MarginSides", "99"}}, {},
       {{"Chair", 1, 100}, {"Table", 1, 100}}},
      {"margins that are not numbers", {{"FooterPadding", "nan"}, {"HeaderPadding", "1e308"}}, {},
       {{"MarginTopBottom", "-1e300"}, {"MarginSides", "inf"}}, {}, {{"Chair", 1, 100}}},
      {"font sizes of 0 and 10,000",
       {{"OtherTextFontSize", "10000"}, {"InvoiceTitleFontSize", "0"}, {"HeaderTextFontSize", "10000"},
        {"TableHeadingTextFontSize", "0"}},
       {}, {}, {{"Notes", "Some notes"}, {"CommonFootNotes", "A footer"}}, {{"Chair", 1, 100}, {"Desk", 2, 250}}},
      {"invalid UTF-8", {}, {{"Name", invalid}}, {}, {{"Customer", invalid}, {"Notes", invalid}},
       {{invalid, 1, 100}}},
      {"counts far beyond the fields held", {{"Images", "2000000000"}, {"Colors", "2000000000"}}, {}, {},
       {{"ItemCount", "2000000000"}, {"CustomFieldsTopCount", "2000000000"}, {"CustomFieldsBottomCount", "2000000000"},
        {"TaxAmountCount", "2000000000"}, {"CustomFieldsTopName1", "Job:"}},
       {{"Chair", 1, 100}}},
      {"a 128 KB description", {}, {}, {}, {}, {{long_, 1, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Style keys of the previous case, such as Image1 or Colors, would otherwise still be in the
    // file when this case adds its own.
    LTestRemoveTree(m_business + "/Misc/InvoiceStyle.dat");
    SetMisc("InvoiceStyle", c.style);
    SetMisc("Company", c.company);
    SetMisc("Options", c.options);
    WriteInvoice("6001", c.invoice, c.lines);
    // A count beyond the lines written (WriteInvoice stores the true count first).
    for (const auto& f : c.invoice) {
      // The one line written is then said to be 2000000000, so drawing has to end at the fields
      // that exist and not at the count.
      if (f.first == "ItemCount") SetRecord(m_profile.m_invoices->Folder(), "6001", {f});
    }
    std::string pdf = DrawPdf("6001", 72, "bad.pdf");
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    int pages = LTestPdfPages(pdf);
    // At least one page even when the content is unusable. The upper bound leaves ample room for
    // the long description's 90 pages, yet catches a count in the billions that is turned into
    // pages.
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, 2000);
    // Puts harmless values over the ones a case may have set, so that a FIFO as logo or a margin
    // of 99 does not carry over into the next case.
    SetMisc("Company", {{"LogoJpeg", ""}, {"Name", "Harbour Lane Supplies"}});
    SetMisc("Options", {{"MarginTopBottom", "0.75"}, {"MarginSides", "0.75"}});
  }
}

// The other composers under the same hostile settings: long titles and names, amounts at the
// 64-bit limits, a damaged logo, margins beyond the page; each gives a sound PDF of bounded pages
// or a plain refusal.
TEST_F(BadInputTest, OtherDocumentsStayWhole) {
  LTestWriteFile(PathOf("logo.jpg"), "\xFF\xD8\xFF\xE0 not a jpeg at all");
  // Neither text contains a space, so wrapping finds no word break and has to cut or split inside
  // the word.
  const std::string title(259, 'T');
  const std::string name(1024, 'n');
  // The payments table must be open before the records R1 to R3 can be stored in it.
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
  for (const char* key : {"Quote", "POrder", "Receipt", "Statement"}) SetMisc(key, {{"Title", title}});
  // The positions are texts that parse as numbers but lie far off any page, or are not a number at
  // all. They must not keep the cheque from being drawn.
  SetMisc("Check", {{"CompanyLogoEnabled", "1"}, {"CompanyInfoEnabled", "1"}, {"VoucherPrintingEnabled", "1"},
                    {"CheckNumberLeft", "1e308"}, {"DateTop", "-1e308"}, {"SpelledAmountLeft", "nan"}});
  // The two ends of the 64-bit range. Negating the lowest one does not fit in 64 bits, so even
  // dropping a minus sign for display needs care.
  const std::string max = std::to_string(INT64_MAX), min = std::to_string(INT64_MIN);
  // Total and tax sit at opposite limits, so the total less the tax does not fit in 64 bits, nor
  // does the quantity of 1e300 times the unit value.
  WriteInvoice("Q1", {{"Customer", name}, {"Total", max}, {"TaxAmountCount", "1"}, {"TaxAmount1", min}},
               {{name, 1e300, INT64_MAX}}, m_profile.m_quotes->Folder());
  WriteInvoice("P1", {{"Supplier", name}, {"Total", min}}, {{"Nails", -1e300, INT64_MIN}},
               m_profile.m_pOrders->Folder());
  WriteInvoice("9001", {{"Customer", name}, {"Total", max}, {"PaymentTerms", "2"}}, {{name, 1, INT64_MAX}});
  // Names the stored invoice 9001 twice and then one that does not exist, so the receipt has to
  // cope with a repeated and with a missing invoice.
  SetRecord(m_payments, "R1", {{"Customer", name}, {"Amount", min}, {"InvoiceNumber", "9001,9001,nope"}});
  SetRecord(m_payments, "R2", {{"Customer", "Big Spender"}, {"Amount", max}, {"Date", "2026-01-02"}});
  SetRecord(m_payments, "R3", {{"Customer", "Big Spender"}, {"Amount", min}, {"Date", "2026-01-03"}});
  // With the payments R2 and R3 a running balance leaves the 64-bit range whichever sign they
  // take. Adding gives min + max = -1, and then -1 + min does not fit; subtracting already fails
  // at min - max.
  SetRecord(m_profile.m_customers->Folder(), "Big Spender", {{"OpeningBalance", min}, {"AdditionalInfo", name}});
  // The record is chosen by its key S1, while the bill below refers to the supplier by the long
  // name, so both have to carry the same text.
  SetRecord(m_profile.m_suppliers->Folder(), "S1", {{"Name", name}, {"OpeningBalance", max}, {"Balance", min}});
  SetRecord(m_profile.m_bills->Folder(), "B1", {{"Supplier", name}, {"Total", max}, {"Date", "2026-03-02"}});
  // The cheques are asked for by CheckNumber, C1 or C2, not by the record keys 1 and 2. C1 has an
  // amount too large to draw, C2 an ordinary one.
  SetRecord(m_profile.m_checks->Folder(), "1", {{"CheckNumber", "C1"}, {"Total", max}, {"Customer", name}});
  SetRecord(m_profile.m_checks->Folder(), "2", {{"CheckNumber", "C2"}, {"Total", "12345"}, {"Customer", name},
                                                {"ReferenceNumber", name}});
  // Everything is drawn twice: with a usable margin, then with margins larger than the page.
  for (const auto& margins : {LTestFields{{"MarginTopBottom", "0.75"}}, LTestFields{{"MarginTopBottom", "20"},
                                                                                     {"MarginSides", "99"}}}) {
    SetMisc("Options", margins);
    SetMisc("Company", {{"LogoJpeg", PathOf("logo.jpg")}, {"Name", name}});
    LDocumentJob job;
    job.business = &m_profile;
    LSupplierStatementJob statement;
    statement.business = &m_profile;
    statement.supplier = "S1";
    LCheckJob check;
    check.business = &m_profile;
    LReportTable report(&m_profile, TotalsColumns(false), true, true);
    report.Title = title.c_str();
    report.Subtitle = name.c_str();
    report.SubtitleLabel = title.c_str();
    for (int i = 0; i < 20; ++i) report.AddRow(kReportRowData, 0, 0, false, {name.c_str(), max.c_str()});
    LReportPrintJob reportJob;
    reportJob.business = &m_profile;
    reportJob.report = &report;
    // The functions hold references to the jobs above, so they can only run within this round.
    // Those that share a job set its number just before writing.
    const struct {
      const char* what;
      std::function<bool(const char*)> write;
    } cases[] = {
        {"quote", [&](const char* p) { job.number = "Q1"; return WriteDocumentPdfFile(LDocumentOutputKind::kQuote, job, p); }},
        {"purchase order", [&](const char* p) { job.number = "P1"; return WriteDocumentPdfFile(LDocumentOutputKind::kPurchaseOrder, job, p); }},
        {"receipt", [&](const char* p) { job.number = "R1"; return WriteDocumentPdfFile(LDocumentOutputKind::kReceipt, job, p); }},
        {"small receipt",
         [&](const char* p) {
           // Works on a copy, so that the envelope setting stays out of the job shared with the
           // other cases.
           LDocumentJob small = job;
           small.number = "R1";
           small.envelope = true;
           return WriteDocumentPdfFile(LDocumentOutputKind::kReceipt, small, p);
         }},
        {"supplier statement", [&](const char* p) { return WriteSupplierStatementPdfFile(statement, p); }},
        {"customer statement",
         [&](const char* p) {
           LStatementJob customer;
           customer.business = &m_profile;
           customer.customer = "Big Spender";
           return WriteStatementPdfFile(customer, p);
         }},
        {"report", [&](const char* p) { return WriteReportPdfFile(reportJob, p); }},
        {"cheque with a reference",
         [&](const char* p) { check.number = "C2"; return WriteCheckPdfFile(check, p) == LCheckResult::kDrawn; }},
    };
    for (const auto& c : cases) {
      // The first margin value is added to the label, so a failure reads "quote 0.75" or "quote
      // 20".
      SCOPED_TRACE(std::string(c.what) + " " + margins.front().second);
      const std::string pdf = PathOf("other.pdf");
      // All cases write to the same file. Going on after a refused write would check the PDF left
      // by the case before.
      ASSERT_TRUE(c.write(pdf.c_str()));
      std::string why;
      EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
      EXPECT_GE(LTestPdfPages(pdf), 1);
      EXPECT_LE(LTestPdfPages(pdf), 200);
    }
    check.number = "C1";
    // The one plain refusal in this test: an amount at the 64-bit limit gives kTooLarge and not a
    // drawn cheque.
    EXPECT_EQ(LCheckResult::kTooLarge, WriteCheckPdfFile(check, PathOf("refused.pdf").c_str()));
  }
}

// A second process saves the invoice over and over, in turn as version A (40 lines "Alpha n",
// total $400.00, several pages) and version B (3 lines "Beta n", total $30.00, one page), while this one
// draws it again and again: each PDF is one version whole, never a mixture, a crash or a hang.
TEST_F(BadInputTest, AnInvoiceRewrittenMeanwhileIsDrawnAsOneVersion) {
  // Builds all fields of one version. The totals agree with the lines, 40 x 1000 = 40000 and 3 x
  // 1000 = 3000, so a total beside the wrong lines gives away a mixture.
  auto version = [&](bool alpha) {
    const int count = alpha ? 40 : 3;
    LTestFields fields = {{"Customer", alpha ? "Ann Alpha" : "Bob Beta"}, {"Date", "2099-01-05"},
                          {"Total", alpha ? "40000" : "3000"}, {"ItemCount", std::to_string(count)}};
    for (int i = 1; i <= count; ++i) {
      std::string n = std::to_string(i);
      fields.push_back({"Item" + n + "Description", (alpha ? "Alpha" : "Beta") + n});
      fields.push_back({"Item" + n + "Qty", "1"});
      fields.push_back({"Item" + n + "UnitValue", "1000"});
      fields.push_back({"Item" + n + "Code", "W"});
    }
    return fields;
  };
  const LTestFields a = version(true);
  const LTestFields b = version(false);
  // The page counts of each version drawn alone.
  SetRecord(m_profile.m_invoices->Folder(), "7001", a);
  // Drawn while nobody else writes, so these counts are a firm measure for the rounds below.
  const int pagesA = LTestPdfPages(DrawPdf("7001", 72, "a.pdf"));
  SetRecord(m_profile.m_invoices->Folder(), "7001", b);
  const int pagesB = LTestPdfPages(DrawPdf("7001", 72, "b.pdf"));
  // The versions must differ in length, or the page count could not tell one from the other.
  ASSERT_GT(pagesA, pagesB);
  // The two processes share only the invoice and this file: the writer runs until the file
  // appears.
  const std::string stop = PathOf("stop");
  const std::string folder = m_profile.m_invoices->Folder();
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  // The child leaves by _exit on both paths. Returning from here would let it run on as a second
  // copy of the test program and remove folders the parent still uses.
  if (writer == 0) {
    // Bounded, so that a parent that failed early never leaves it running for long.
    for (int i = 0; i < 20000 && access(stop.c_str(), F_OK) != 0; ++i) {
      // A new record each time, read, changed and committed as a whole. Even passes write A and
      // odd ones B, and a failed commit ends the child with 2, which the parent reports.
      LDataRecord record;
      record.Get(folder.c_str(), "7001");
      for (const auto& f : (i % 2) ? b : a) record.SetString(f.first.c_str(), f.second.c_str());
      if (!record.Commit()) _exit(2);
    }
    _exit(0);
  }
  int seenA = 0, seenB = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::string pdf = DrawPdf("7001", 72, "rewritten.pdf");
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    std::string text = LTestPdfText(pdf);
    // Also matches Alpha10 to Alpha19, so lines of A that slip into a drawing of B beyond its
    // third line are noticed as well.
    bool alpha = text.find("Alpha1") != std::string::npos;
    bool beta = text.find("Beta1") != std::string::npos;
    // Exactly one of the two must be found: both would be a mixture, neither a drawing without its
    // lines.
    EXPECT_NE(alpha, beta) << text;
    if (alpha) {
      ++seenA;
      // The last line, the total, the customer and the page count come from different parts of the
      // record and the document, so together they show that one version was used from start to
      // end.
      EXPECT_NE(text.find("Alpha40"), std::string::npos);
      EXPECT_NE(text.find("$400.00"), std::string::npos);
      EXPECT_NE(text.find("Ann Alpha"), std::string::npos);
      EXPECT_EQ(pagesA, LTestPdfPages(pdf));
    } else {
      ++seenB;
      // B ends at its third line, so a fourth would mean that more lines were drawn than the
      // version has.
      EXPECT_EQ(text.find("Beta4"), std::string::npos);
      EXPECT_NE(text.find("$30.00"), std::string::npos);
      EXPECT_NE(text.find("Bob Beta"), std::string::npos);
      EXPECT_EQ(pagesB, LTestPdfPages(pdf));
    }
  }
  // Must come before the wait, which would otherwise last until the writer has used up its 20000
  // passes.
  LTestWriteFile(stop, "");
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  // A writer killed by a signal fails the first half, a failed commit the second.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
  // Recorded but not checked, since timing decides which version a round meets. The two add up to
  // the 8 rounds.
  RecordProperty("versionA", seenA);
  RecordProperty("versionB", seenB);
}

}  // namespace
