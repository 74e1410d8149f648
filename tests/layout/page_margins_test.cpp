// Every sales and purchase document keeps its text within the page margins on A4 and on Letter:
// an item table of many columns narrows its columns rather than running off the page, and a long
// comment wraps onto the next page rather than past the bottom margin or under the page caption,
// which sits in the bottom margin clear of the page's last quarter inch.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout/document_pages.h"
#include "layout/invoice_page.h"
#include "tests/layout/layout_fixture.h"

namespace {

class PageMarginsTest : public LLayoutTest {};

TEST_F(PageMarginsTest, EveryDocumentKeepsItsMarginsOnA4AndLetter) {
  std::string comment;
  while (comment.size() < 300) comment += "Goods remain ours until paid in full and returns need our note. ";
  comment += "Thankyou.";
  SetMisc("Tax", {{"TaxSystem", "2"}, {"DefaultRate", "1"}, {"TaxName1", "VAT"}, {"TaxRate1", "23.000000/0.000000/0"},
                  {"TaxName2", "Reduced"}, {"TaxRate2", "13.500000/0.000000/0"}});
  const LTestFields fields = {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"},
                              {"ShippingAddress", "Unit 4\r\nHull"}, {"Date", "2026-03-02"},
                              {"Total", "123456789012"}, {"Notes", comment}, {"Supplier", "Timber Mills Ltd"},
                              {"TaxAmountCount", "2"}, {"TaxAmountCountCombined", "2"}, {"TaxAmount1", "5279"},
                              {"TaxAmount2", "1519"}, {"TaxName1", "VAT"}, {"TaxName2", "Reduced"},
                              {"Item1TaxName", "VAT"}, {"Item1VATAmount", "5279"}, {"Item1Discount", "10"},
                              {"Item2TaxName", "Reduced"}, {"Item2VATAmount", "1519"}};
  struct Kind {
    const char* name;
    const char* folder;
    LDocumentOutputKind kind;
  };
  const Kind kinds[] = {{"invoice", m_profile.m_invoices->Folder(), LDocumentOutputKind::kInvoice},
                        {"credit note", m_profile.m_creditNotes->Folder(), LDocumentOutputKind::kCreditNote},
                        {"quote", m_profile.m_quotes->Folder(), LDocumentOutputKind::kQuote},
                        {"sales order", m_profile.m_orders->Folder(), LDocumentOutputKind::kSalesOrder},
                        {"purchase order", m_profile.m_pOrders->Folder(), LDocumentOutputKind::kPurchaseOrder}};
  // Three extra lines end the table near the foot of the first page, with the comment still to
  // come; fourteen run it onto a second page.
  for (int extra : {3, 14}) {
    std::vector<Line> lines = {{"Oak board", 3, 8500, "OAK"}, {"Brass screws of the long kind", 10, 1250, "SCR"}};
    for (int i = 0; i < extra; ++i) lines.push_back({"Walnut veneer sheet, book-matched", 1234, 99999999, "VENEER"});
    const std::string number = "D-" + std::to_string(extra);
    for (const Kind& kind : kinds) WriteInvoice(number.c_str(), fields, lines, kind.folder);
    const struct {
      const char* name;
      const char* size;
      double width, height;  // points
    } papers[] = {{"A4", "0", 595.28, 841.89}, {"Letter", "1", 612, 792}};
    for (const auto& paper : papers) {
      SetMisc("Options", {{"PaperSize", paper.size}, {"DisplayTaxRateColumn", "1"}, {"DisplayRowTaxAmount", "1"},
                          {"DisplayRowTaxPercentage", "1"}, {"DisplayRowTaxName", "1"}, {"ShowItemCode", "1"}});
      for (const Kind& kind : kinds) {
        SCOPED_TRACE(std::string(kind.name) + " on " + paper.name + " with " + std::to_string(extra) + " more lines");
        LDocumentJob job;
        job.business = &m_profile;
        job.number = number.c_str();
        const std::string path = PathOf("margins.pdf");
        ASSERT_TRUE(WriteDocumentPdfFile(kind.kind, job, path.c_str()));
        const double margin = 0.75 * 72 - 1, quarter = 0.25 * 72;
        std::map<int, std::string> captions;
        std::string text;
        for (const LTestWord& w : LTestPdfWords(path)) {
          text += w.text + " ";
          EXPECT_GE(w.xMin, margin) << w.text;
          EXPECT_LE(w.xMax, paper.width - margin) << w.text;
          EXPECT_GE(w.yMin, margin) << w.text;
          if (w.yMax > paper.height - margin) {
            // Only the caption in the bottom margin, and clear of the last quarter inch.
            EXPECT_LE(w.yMax, paper.height - quarter) << w.text;
            captions[w.page] += w.text + " ";
          }
        }
        for (const auto& [page, caption] : captions) {
          EXPECT_NE(caption.find("Page " + std::to_string(page) + " "), std::string::npos) << caption;
        }
        EXPECT_NE(text.find("need our note. Thankyou."), std::string::npos) << "the comment's last words";
        LTestKeepFile(path, std::string("margins-") + kind.name + "-" + paper.name + "-" + std::to_string(extra) + ".pdf");
      }
    }
  }
}

}  // namespace

// With a bottom margin narrower than the caption's line, a comment that flows down the page still
// ends above the caption: the gap is measured in the caption's font, not in the comment's.
TEST_F(PageMarginsTest, ACommentFlowingDownThePageEndsAboveTheCaptionInANarrowMargin) {
  std::string comment;
  while (comment.size() < 3000) comment += "Goods remain ours until paid in full and returns need our note. ";
  comment += "Thankyou.";
  SetMisc("Options", {{"PaperSize", "0"}, {"MarginTopBottom", "0.3"}});
  std::vector<Line> lines;
  for (int i = 0; i < 12; ++i) lines.push_back({"Walnut veneer sheet, book-matched", 1, 1000, "VENEER"});
  WriteInvoice("N-1", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Notes", comment}}, lines,
               m_profile.m_invoices->Folder());
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "N-1";
  const std::string path = PathOf("narrow.pdf");
  ASSERT_TRUE(WriteDocumentPdfFile(LDocumentOutputKind::kInvoice, job, path.c_str()));
  const std::vector<LTestWord> words = LTestPdfWords(path);
  std::map<int, double> captionTop;  // page -> the top of its "Page" word
  for (const LTestWord& w : words)
    if (w.text == "Page" && w.yMin > captionTop[w.page]) captionTop[w.page] = w.yMin;
  ASSERT_GE(captionTop.size(), 2u) << "the comment runs onto a second page";
  std::string text;
  for (const LTestWord& w : words) {
    text += w.text + " ";
    const double top = captionTop[w.page];
    if (w.yMin >= top - 1) continue;  // the caption's own line
    EXPECT_LE(w.yMax, top) << "\"" << w.text << "\" on page " << w.page << " runs into the caption";
  }
  EXPECT_NE(text.find("need our note. Thankyou."), std::string::npos);
  LTestKeepFile(path, "margins-narrow-bottom.pdf");
}
