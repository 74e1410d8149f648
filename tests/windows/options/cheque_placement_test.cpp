// Where a cheque's texts land on paper: offsets set through the cheque page's settings, the sample
// cheque and a recorded one written as PDF (the sample as the page previews it, the recorded one as
// the service's download writes it, each from a business context that stays open across
// documents) and rendered by pdftoppm; each text's ink is measured on the rendered page. A change
// made by another context shows at the next cheque, with no restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "layout/check_page.h"
#include "layout/document_composers.h"
#include "ledger/cheque_output.h"
#include "options/settings_pages.h"
#include "output/document_kinds.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "tests/support/temp_folder.h"
#include "windows/options/sample_previews.h"

namespace {

constexpr int kChequeDpi = 100;

// A page rendered in grey by pdftoppm.
struct ChequeRender {
  int width = 0, height = 0;
  std::string pixels;
  bool Dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && static_cast<unsigned char>(pixels[y * width + x]) < 128;
  }
  // The top-left corner of the ink inside the box (inches), or (-1, -1) without any.
  void InkCorner(double left, double top, double right, double bottom, int* x, int* y) const {
    *x = *y = -1;
    for (int py = static_cast<int>(top * kChequeDpi); py < bottom * kChequeDpi; ++py) {
      for (int px = static_cast<int>(left * kChequeDpi); px < right * kChequeDpi; ++px) {
        if (!Dark(px, py)) continue;
        if (*y < 0) *y = py;
        if (*x < 0 || px < *x) *x = px;
      }
    }
  }
};

ChequeRender ChequeRendered(const std::string& pdf, const std::string& base) {
  ChequeRender page;
  EXPECT_EQ(LTestRun({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(kChequeDpi), "-singlefile", pdf, base}), 0);
  const std::string bytes = LTestReadFile(base + ".pgm");
  int maxValue = 0, used = 0;
  if (sscanf(bytes.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &maxValue, &used) != 3) return page;
  page.pixels = bytes.substr(static_cast<size_t>(used) + 1);
  EXPECT_EQ(page.pixels.size(), static_cast<size_t>(page.width) * page.height);
  if (const char* dir = getenv("QM_SCREENSHOT_DIR")) {
    LTestRun({"/usr/bin/pdftoppm", "-png", "-r", "60", "-singlefile", pdf, std::string(dir) + "/" + base.substr(base.rfind('/') + 1)});
  }
  return page;
}

class ChequePlacementTest : public LSalesDocumentsTest {
 protected:
  void SetUp() override {
    LSalesDocumentsTest::SetUp();
    LRegisterDocumentComposers();
    LShortString checks(m_profile.m_checks->Folder());
    LDataRecord cheque;
    cheque.Bind(checks.c_str(), "100");
    cheque.SetString("CheckNumber", "100");
    cheque.SetString("Date", "2026-03-02");
    cheque.SetString("Customer", "Harbour Timber");
    cheque.SetString("Total", "12345");
    cheque.SetString("Notes", "Oak boards");
    ASSERT_TRUE(cheque.Commit());
  }
  void TearDown() override {
    LSetDocumentComposers(nullptr);
    LSalesDocumentsTest::TearDown();
  }
  // Saves fields of the cheque page from what it shows now, in a context of its own (the sheet's).
  void SetChequePage(std::initializer_list<std::pair<const char*, const char*>> fields) {
    LProfile sheet;
    ASSERT_TRUE(sheet.Open(m_business.c_str()));
    const LSettingsPageRow& page = *LFindSettingsPage("checks");
    LSettingValues shown, values;
    LReadSettingsPage(sheet, page, shown);
    for (const auto& [name, value] : fields) values.Set(name, value);
    LSettingsContext context;
    const LOperationOutcome saved = LSaveSettingsPage(sheet, page, shown, values, context);
    ASSERT_TRUE(saved.IsSaved()) << saved.message.c_str();
  }
  // Expects the ink of a text whose top-left corner the page put at (left, top) inches, in a box
  // that holds that text alone.
  static void ExpectTextAt(const ChequeRender& page, const char* what, double left, double top, double width) {
    int x = 0, y = 0;
    page.InkCorner(left - 0.15, top - 0.15, left + width, top + 0.35, &x, &y);
    ASSERT_GE(x, 0) << what << ": no ink near (" << left << ", " << top << ")";
    // A glyph's ink starts at its pen position (within its side bearing) and below the line's top
    // (within the ascent's leading).
    EXPECT_NEAR(x, left * kChequeDpi, 3) << what;
    EXPECT_GE(y, top * kChequeDpi - 1) << what;
    EXPECT_LE(y, top * kChequeDpi + 8) << what;
  }
  static void ExpectBlank(const ChequeRender& page, const char* what, double left, double top) {
    int x = 0, y = 0;
    page.InkCorner(left - 0.05, top - 0.05, left + 1.0, top + 0.2, &x, &y);
    EXPECT_LT(x, 0) << what << ": ink at its old place";
  }
};

TEST_F(ChequePlacementTest, EveryTextLandsWhereThePageSetItOnTheSampleAndOnARecordedCheque) {
  SetChequePage({{"date.top", "3.00"}, {"date.left", "1.00"},
                 {"supplier.top", "2.00"}, {"supplier.left", "4.00"},
                 {"amount.top", "4.00"}, {"amount.left", "5.00"},
                 {"spelled.top", "6.00"}, {"spelled.left", "2.00"},
                 {"notes.top", "5.00"}, {"notes.left", "0.50"},
                 {"address", "0"}});
  // The service's context, opened once and used for every cheque it writes.
  LProfile service;
  ASSERT_TRUE(service.Open(m_business.c_str()));
  struct Source {
    const char* name;
    bool sample;
  };
  for (const Source& source : {Source{"cheque-sample", true}, Source{"cheque-recorded", false}}) {
    SCOPED_TRACE(source.name);
    const std::string pdf = PathOf(std::string(source.name) + ".pdf");
    if (source.sample) {
      ASSERT_TRUE(WriteSamplePreviewPdf(service, LSampleKind::kCheck, pdf.c_str()));
    } else {
      LCheckPdfOutput output;
      ASSERT_TRUE(output.SavePdf(service, "100", pdf.c_str())) << DescribeCheckResult(output.LastResult());
    }
    const ChequeRender page = ChequeRendered(pdf, PathOf(source.name));
    ASSERT_GT(page.width, 0);
    ExpectTextAt(page, "date", 1.0, 3.0, 1.2);
    ExpectTextAt(page, "payee", 4.0, 2.0, 2.0);
    ExpectTextAt(page, "amount", 5.0, 4.0, 1.2);
    ExpectTextAt(page, "notes", 0.5, 5.0, 1.2);
    ExpectTextAt(page, "spelled amount", 2.0, 6.0, 4.0);
    ExpectBlank(page, "date", 6.5, 0.8);
    ExpectBlank(page, "payee", 1.3, 1.0);
  }
  // Another context moves the date; the service's next cheque has it there.
  SetChequePage({{"date.left", "2.50"}, {"date.top", "3.50"}});
  const std::string pdf = PathOf("cheque-moved.pdf");
  LCheckPdfOutput output;
  ASSERT_TRUE(output.SavePdf(service, "100", pdf.c_str()));
  const ChequeRender moved = ChequeRendered(pdf, PathOf("cheque-moved"));
  ExpectTextAt(moved, "date", 2.5, 3.5, 1.2);
  ExpectBlank(moved, "date", 1.0, 3.0);
}

}  // namespace
