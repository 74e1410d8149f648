// Damaged and hostile input drawn into PDF files: every case ends with a sound PDF of a bounded
// number of pages, reads no further than the fields held, and never waits on a FIFO.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/layout/layout_fixture.h"

namespace {

class BadInputTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    m_templates = m_shared + "/Templates";
    mkdir(m_templates.c_str(), 0700);
  }
  void TearDown() override {
    LTestRemoveTree(m_templates);
    LLayoutTest::TearDown();
  }
  std::string m_templates;
};

TEST_F(BadInputTest, DamagedRecordsStillGiveASoundPdf) {
  LTestWriteFile(m_templates + "/broken.png", "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDRbroken");
  LTestWriteFile(PathOf("logo.jpg"), "\xFF\xD8\xFF\xE0 not a jpeg at all");
  ASSERT_EQ(0, mkfifo(PathOf("logo-fifo.jpg").c_str(), 0600));
  std::string invalid = "Caf\xC3\xA9 \xFF\xFE\xC3 bad \xE2\x82 bytes \xF0\x9F\x98";
  // A description of 128 KB (90 pages); the benchmark draws one of 1 MB, which takes minutes
  // under the sanitizers.
  std::string long_;
  while (long_.size() < (128 << 10)) long_ += "Carefully seasoned oak, kiln dried and planed on four sides. ";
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
    LTestRemoveTree(m_business + "/Misc/InvoiceStyle.dat");
    SetMisc("InvoiceStyle", c.style);
    SetMisc("Company", c.company);
    SetMisc("Options", c.options);
    WriteInvoice("6001", c.invoice, c.lines);
    // A count beyond the lines written (WriteInvoice stores the true count first).
    for (const auto& f : c.invoice) {
      if (f.first == "ItemCount") SetRecord(m_profile.m_invoices->Folder(), "6001", {f});
    }
    std::string pdf = DrawPdf("6001", 72, "bad.pdf");
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    int pages = LTestPdfPages(pdf);
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, 2000);
    SetMisc("Company", {{"LogoJpeg", ""}, {"Name", "Harbour Lane Supplies"}});
    SetMisc("Options", {{"MarginTopBottom", "0.75"}, {"MarginSides", "0.75"}});
  }
}

}  // namespace
