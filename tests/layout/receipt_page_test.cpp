// Receipts as PDF files and canvas pages: a payment of two invoices with their item lines and
// summed totals, a refund of several invoices, a payment that names no invoice or is not on
// file, and the canvas raster against the PDF's.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "layout/document_pages.h"
#include "layout/receipt_page.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/folder_snapshot.h"

namespace {

// Checks receipts by drawing them and reading the result back as text, word positions or pixels.
// SetUp stores two invoices and their customer, each test adds payment records that name invoices
// by number, and the drawing code resolves those numbers when the receipt is made. Job builds the
// plain job for a receipt number, and Text turns it into a PDF, tests the file and returns its
// words. Settings and records must be stored before the drawing call, which is why each test
// starts with SetRecord and SetMisc. Amounts are in cents, so 6600 prints as $66.00.
class ReceiptPageTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // payments folder.
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
    // The figures agree with each other: 2 boards at 2500 make 5000, and 500 VAT brings the total
    // to 5500. The payment terms of 2 here and 0 on invoice 1052 decide which of the two gets an
    // invoice number caption.
    WriteInvoice("1051", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"PaymentTerms", "2"},
                          {"TaxAmountCount", "1"}, {"TaxAmountName1", "VAT"}, {"TaxAmount1", "500"},
                          {"Total", "5500"}, {"Notes", "First lot."}},
                 {{"Oak board", 2, 2500, "OAK-2"}});
    // 40 pegs at 25 make 1000, and 100 VAT brings the total to 1100, so both invoices together
    // come to 6600.
    WriteInvoice("1052", {{"Customer", "Ann Baker"}, {"Date", "2026-03-05"}, {"PaymentTerms", "0"},
                          {"TaxAmountCount", "1"}, {"TaxAmountName1", "VAT"}, {"TaxAmount1", "100"},
                          {"Total", "1100"}, {"Notes", "Second lot."}},
                 {{"Pegs", 40, 25, "PEG"}});
    SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Address", "3 Mill Road"}, {"City", "Leeds"}});
  }
  // Sets the business and the number only; everything else in the job keeps its default. The
  // compact form needs more than that and takes its job from MakeReceiptJob. The job points to the
  // fixture's profile and must not outlive it.
  DocumentJob Job(const char* number) {
    DocumentJob job;
    job.business = &m_profile;
    job.number = number;
    return job;
  }
  // The checks in here are EXPECT, not ASSERT, because a fatal assertion can only stand in a
  // function that returns void. The false path is for a number without a payment record.
  std::string Text(const char* number, bool expectFound = true) {
    const std::string path = PathOf(std::string("receipt-") + number + ".pdf");
    if (expectFound) {
      EXPECT_TRUE(WriteDocumentPdfFile(LDocumentOutputKind::kReceipt, Job(number), path.c_str()));
    } else {
      // No PDF file is made for a receipt not on file, but its page still draws.
      EXPECT_FALSE(WriteDocumentPdfFile(LDocumentOutputKind::kReceipt, Job(number), path.c_str()));
      // Draws to the same path as the refused file above, so the checks below read this page.
      // DrawReceiptPages returns false although it draws: its result tells whether the receipt was
      // found, not whether there is a page.
      LPdfPaintDevice device(path.c_str(), 18, 0, 72.0f);
      EXPECT_FALSE(DrawReceiptPages(&device, Job(number)));
      EXPECT_TRUE(device.Close());
    }
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
    return LTestPdfText(path);
  }
  // Folder of the Payments table, where the tests store a payment under its receipt number.
  LShortString m_payments;
};

TEST_F(ReceiptPageTest, PaymentOfTwoInvoicesListsTheirLinesAndSumsTheirFigures) {
  // InvoiceNumber and InvoiceAmounts are parallel comma lists: 5500 belongs to 1051 and 1100 to
  // 1052, together the 6600 of Amount.
  SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "6600"}, {"Date", "2026-03-09"},
                               {"PaymentMethod", "Cheque"}, {"PayRefNumber", "CHQ-881"},
                               {"InvoiceNumber", "1051,1052"}, {"InvoiceAmounts", "5500,1100"}});
  SetMisc("Receipt", {{"NotesText", "Thank you"}});
  const std::string text = Text("R7");
  // The sums run over both invoices: subtotal 5000 + 1000 = $60.00, VAT 500 + 100 = $6.00. The two
  // notes are expected back to back, with nothing between them.
  for (const char* expected :
       {"Receipt", "Date:", "03/09/2026", "Payment Amount:", "$66.00", "Payment Method:", "Cheque", "Receipt No.:",
        "R7", "Bill To:", "Ann Baker", "3 Mill Road", "Payment Reference Number:CHQ-881", "Invoice Number: 1051",
        "Oak board", "Pegs", "Subtotal", "$60.00", "VAT", "$6.00", "Total", "Paid Today", "Thank you",
        "First lot.Second lot."}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  // An invoice without payment terms has an empty caption; a one-page receipt has no page label.
  for (const char* absent : {"Invoice Number: 1052", "Page", "Refund"}) {
    EXPECT_EQ(std::string::npos, text.find(absent)) << absent << "\n" << text;
  }
}

TEST_F(ReceiptPageTest, RefundShowsTheRefundedAmountOnceOnTheLastListedInvoice) {
  // A refund is marked by IsRefund and carries negative amounts, here -5500 and -1100 for the
  // -6600 in total.
  SetRecord(m_payments, "R8", {{"Customer", "Ann Baker"}, {"Amount", "-6600"}, {"IsRefund", "1"},
                               {"InvoiceNumber", "1051,1052"}, {"InvoiceAmounts", "-5500,-1100"}});
  const std::string text = Text("R8");
  for (const char* expected : {"Refunding:", "Refund Amount:", "Refund Method:", "Refund Number: R8", "Amount",
                               "Invoice Number: 1051", "$55.00", "$11.00", "Refunded Today", "-$66.00"}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  // A refund lists invoices, not their items, so item names and tax sums must be absent. "$6.00"
  // does not match inside "$66.00", so the refunded total cannot trip this check.
  for (const char* absent : {"Subtotal", "Paid Today", "Oak board", "$6.00"}) {
    EXPECT_EQ(std::string::npos, text.find(absent)) << absent << "\n" << text;
  }
}

TEST_F(ReceiptPageTest, MissingPaymentOrInvoicesDrawTheCaptionsAndStoreNothing) {
  // R9 is on file but names an invoice that this test never writes; NOPE has no payment at all.
  // Both must still give a page with captions.
  SetRecord(m_payments, "R9", {{"Customer", "Walk-in"}, {"Amount", "100"}, {"InvoiceNumber", "9999"}});
  std::map<std::string, std::string> before, after;
  // Taken after R9 is stored, so that only changes made by drawing can show up as a difference.
  LTestSnapshotFiles(m_business, &before);
  for (const char* number : {"R9", "NOPE"}) {
    SCOPED_TRACE(number);
    const std::string text = Text(number, std::string(number) == "R9");
    EXPECT_NE(std::string::npos, text.find("Receipt No.:"));
    EXPECT_EQ(std::string::npos, text.find("Paid Today")) << text;
  }
  LTestSnapshotFiles(m_business, &after);
  EXPECT_TRUE(before == after);
}

TEST_F(ReceiptPageTest, SmallReceiptIsTheCompactFormOnNarrowPaper) {
  // One item at 1000 less 10 percent gives the total of 900, which puts a discount on the receipt.
  WriteInvoice("1053", {{"Customer", "Ann Baker"}, {"PaymentTerms", "2"}, {"Item1Discount", "10"},
                        {"Total", "900"}},
               {{"Glue", 1, 1000, "GLU"}});
  // The amount of 7500 differs on purpose from the invoice totals, 5500 + 900 = 6400, so the
  // "$75.00" expected below can only come from the payment itself.
  SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "7500"}, {"Date", "2026-03-09"},
                               {"PaymentMethod", "Cheque"}, {"PayRefNumber", "CHQ-881"},
                               {"InvoiceNumber", "1051,1053"}});
  SetRecord(m_payments, "R8", {{"Customer", "Ann Baker"}, {"Amount", "-5500"}, {"IsRefund", "1"},
                               {"InvoiceNumber", "1051"}});
  SetMisc("Receipt", {{"SmallReceipt", "1"}});
  for (const char* number : {"R7", "R8"}) {
    SCOPED_TRACE(number);
    const DocumentJob job = MakeReceiptJob(m_profile, number);
    ASSERT_TRUE(job.envelope);
    const std::string path = PathOf(std::string("small-") + number + ".pdf");
    ASSERT_TRUE(WriteDocumentPdfFile(LDocumentOutputKind::kReceipt, job, path.c_str()));
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
    // The paper of page type 15, not the business's Letter paper.
    std::string info;
    // pdfinfo gives the page size in points, and Letter paper of 8.5 by 11 inches is 612 x 792 of
    // them.
    LTestRun({"/usr/bin/pdfinfo", path}, &info);
    EXPECT_EQ(std::string::npos, info.find("612 x 792")) << info;
    const std::string text = LTestPdfText(path);
    LTestKeepFile(path, std::string("receipt-small-") + number + ".pdf");
    const bool refund = std::string(number) == "R8";
    for (const char* expected : {"Receipt", "Amount:", "Receipt No.:", number, "Ann Baker", "Harbour", "Description"}) {
      EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
    }
    for (const char* absent : {"Payment Method:", "Refund Method:", "Unit Price", "Paid Today", "Refunded Today",
                               "Bill To:", "OAK-2"}) {
      EXPECT_EQ(std::string::npos, text.find(absent)) << absent << "\n" << text;
    }
    // The canvas on the same narrow paper draws what the PDF shows.
    LBitmapPageDevice canvas(15, 2);
    ASSERT_TRUE(DrawReceiptPage(&canvas, job));
    // Only the first page is compared below, so the page counts have to agree first.
    ASSERT_EQ(LTestPdfPages(path), canvas.PageCount());
    double ink = 0;
    // Canvas pages count from 0 and PDF pages from 1, so both arguments mean the first page. The
    // ink check that follows keeps two blank pages from passing as a match.
    EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), path, 1, 2, PathOf("small-raster"), &ink), 0.08);
    EXPECT_GT(ink, 0.02);
    if (refund) {
      EXPECT_NE(std::string::npos, text.find("Refunded")) << text;
      // The small refund has no column of invoice totals.
      EXPECT_EQ(std::string::npos, text.find("$55.00 ")) << text;
    } else {
      for (const char* expected : {"Number:CHQ", "Qty", "Oak board", "Glue", "Discount", "Paid",
                                   "$75.00"}) {
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
      }
    }
  }
}

TEST_F(ReceiptPageTest, PlacedCustomerBlockStandsAtItsPositionWithoutCaption) {
  SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "6600"}, {"PayRefNumber", "CHQ-881"},
                               {"InvoiceNumber", "1051,1052"}});
  // The margins are in inches, stored as text: 1.0 is 72 points from the left and 6.0 is 432
  // points from the top.
  SetMisc("Options", {{"AddressPositioningEnabled", "1"}, {"CustomerAddressMarginLeft", "1.0"},
                      {"CustomerAddressMarginTop", "6.0"}});
  const std::string pdf = PathOf("placed.pdf");
  {
    LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f);
    ASSERT_TRUE(DrawReceiptPages(&device, Job("R7")));
    ASSERT_TRUE(device.Close());
  }
  const std::string text = LTestPdfText(pdf);
  EXPECT_EQ(std::string::npos, text.find("Bill To:")) << text;
  const std::vector<LTestWord> words = LTestPdfWords(pdf);
  // At 72 per inch: the block's left edge an inch in, its top six inches down; the reference line
  // under the customer, the item lines under both.
  const LTestWord ann = LTestFindWord(words, "Ann");
  // The tolerance of 12 points is a sixth of an inch. Word positions count down from the top of
  // the page, so a larger yMin is lower on the paper.
  EXPECT_NEAR(72, ann.xMin, 12);
  EXPECT_GT(ann.yMin, 432);
  const LTestWord reference = LTestFindWord(words, "Reference");
  EXPECT_GT(reference.yMin, ann.yMax);
  EXPECT_GT(LTestFindWord(words, "Oak").yMin, reference.yMax);
}

TEST_F(ReceiptPageTest, CanvasMatchesThePdfRaster) {
  SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "6600"}, {"InvoiceNumber", "1051,1052"}});
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::string pdf = PathOf("receipt-" + std::to_string(scale) + ".pdf");
    {
      // The device is used directly because WriteDocumentPdfFile takes no resolution, and this
      // test needs one for each scale.
      LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
      ASSERT_TRUE(DrawReceiptPages(&device, Job("R7")));
      ASSERT_TRUE(device.Close());
    }
    // Pixels and resolution grow together, so the paper stays Letter: scale 2 gives 1224 x 1584
    // pixels at 144 per inch.
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    ASSERT_TRUE(DrawReceiptPage(&canvas, Job("R7")));
    ASSERT_EQ(1, canvas.PageCount());
    double ink = 0;
    EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), pdf, 1, scale, PathOf("raster"), &ink), 0.08);
    EXPECT_GT(ink, 0.02);
    LTestKeepFile(pdf, "receipt-" + std::to_string(scale) + "x.pdf");
  }
}

}  // namespace
