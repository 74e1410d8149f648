// Whole invoices drawn into PDF files and onto canvas pages, read back by real PDF readers
// (poppler's pdftotext and pdfinfo, qpdf, mutool) and compared with pdftoppm's raster.

#include "layout/invoice_page.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/layout/layout_fixture.h"

namespace {

class InvoicePageTest : public LLayoutTest {};

TEST_F(InvoicePageTest, ASimpleInvoiceReads) {
  WriteInvoice("1001", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds LS1 4AA"}, {"Date", "2026-01-05"},
                        {"Total", "12345"}, {"PaymentTerms", "0"}},
               {{"Oak shelf", 2, 4500}, {"Brackets", 4, 836}});
  std::string pdf = DrawPdf("1001");
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  EXPECT_EQ(1, LTestPdfPages(pdf));
  LTestKeepFile(pdf, "invoice-simple.pdf");
}

}  // namespace
