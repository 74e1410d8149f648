// The envelope: the return address and the recipient placed by the worked figures of a 72-unit
// page, the logo beside or above the text, the canvas pages at scale 1 and 2 against the PDF's
// raster, and bad input (no customer, a logo 20,000 pixels wide).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout/envelope_page.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/image_peers.h"

namespace {

class EnvelopeTest : public LLayoutTest {
 protected:
  LEnvelopeJob Job(const char* customer) {
    LEnvelopeJob job;
    job.business = &m_profile;
    job.customer = customer;
    return job;
  }
  std::vector<LTestWord> Words(const LEnvelopeJob& job, const char* name = "envelope.pdf") {
    std::string pdf = PathOf(name);
    EXPECT_TRUE(WriteEnvelopePdfFile(job, 1, pdf.c_str()));  // Letter
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    EXPECT_EQ(1, LTestPdfPages(pdf));
    return LTestPdfWords(pdf);
  }
  static const LTestWord* Find(const std::vector<LTestWord>& words, const std::string& text) {
    for (const LTestWord& w : words) {
      if (w.text == text) return &w;
    }
    return nullptr;
  }
};

TEST_F(EnvelopeTest, WorkedPlacesOnALetterPage) {
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker",
            {{"Contact", "Jo Baker"}, {"Address", "3 Mill Road"}, {"City", "Leeds"}, {"ZIPCode", "LS1 4AB"}});
  SetRecord(m_profile.m_customers->Folder(), "Bay Traders", {{"ContactFirst", "Sam"}, {"Address", "Pier 2"}});
  SetRecord(m_profile.m_customers->Folder(), "Cole Ltd", {{"FullAddress", "Old Street"}});
  // The margin is 9 units, the recipient starts at x 306 and y 99.
  std::vector<LTestWord> words = Words(Job("Ann Baker"));
  const LTestWord* company = Find(words, "Harbour");
  ASSERT_TRUE(company);
  EXPECT_NEAR(9, company->xMin, 1);
  EXPECT_NEAR(9, company->yMin, 2);
  const LTestWord* contact = Find(words, "Jo");
  ASSERT_TRUE(contact);
  EXPECT_NEAR(306, contact->xMin, 1);
  EXPECT_NEAR(99, contact->yMin, 2);
  const LTestWord* name = Find(words, "Ann");
  const LTestWord* city = Find(words, "Leeds,");
  ASSERT_TRUE(name && city);
  EXPECT_GT(name->yMin, contact->yMax - 1);
  EXPECT_GT(city->yMin, name->yMax - 1);
  for (const LTestWord& w : words) EXPECT_LE(w.xMax, 612 - 36 + 1) << w.text;

  // An empty Contact takes ContactFirst; with neither the name is the first line, at 99.
  words = Words(Job("Bay Traders"), "bay.pdf");
  ASSERT_TRUE(Find(words, "Sam"));
  EXPECT_NEAR(99, Find(words, "Sam")->yMin, 2);
  words = Words(Job("Cole Ltd"), "cole.pdf");
  ASSERT_TRUE(Find(words, "Cole"));
  EXPECT_NEAR(99, Find(words, "Cole")->yMin, 2);

  // Drawing stores no full address.
  LDataRecord ann;
  ASSERT_TRUE(LDataRecord::ReadFile(m_profile.m_customers->Folder(), "Ann Baker", &ann));
  EXPECT_FALSE(ann.HasField("FullAddress"));
}

TEST_F(EnvelopeTest, TheLogoGoesBesideOrAboveTheText) {
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Address", "3 Mill Road"}});
  struct Case {
    int width, height;
    bool above;
  } cases[] = {{40, 20, false}, {41, 20, true}, {20000, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::string logo = PathOf("logo-" + std::to_string(c.width) + ".png");
    // Python writes the black PNG: ImageMagick's limits refuse one 20,000 pixels wide.
    const char* script =
        "import sys,zlib,struct\n"
        "w,h=int(sys.argv[1]),int(sys.argv[2])\n"
        "def c(t,d):return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
        "raw=b''.join(b'\\0'+b'\\0'*w for _ in range(h))\n"
        "open(sys.argv[3],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',w,h,8,0,0,0,0))"
        "+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\n";
    ASSERT_EQ(0, LTestRun({kLTestPython, "-c", script, std::to_string(c.width), std::to_string(c.height), logo}));
    SetMisc("Company", {{"LogoJpeg", logo}});
    std::vector<LTestWord> words = Words(Job("Ann Baker"), "logo.pdf");
    const LTestWord* company = Find(words, "Harbour");
    ASSERT_TRUE(company);
    if (c.above) {
      // Under the 0.75-inch logo, a tenth of an inch below it: y = 9 + 61.
      EXPECT_NEAR(9, company->xMin, 1);
      EXPECT_NEAR(9 + 61, company->yMin, 2);
    } else {
      // Beside it: 1.5 inches wide (108 units) and a fifth of an inch away.
      EXPECT_NEAR(9 + 108 + 14, company->xMin, 2);
      EXPECT_NEAR(9, company->yMin, 2);
    }
    ASSERT_TRUE(Find(words, "Ann")) << "the recipient is drawn whatever the logo";
  }
}

TEST_F(EnvelopeTest, CanvasPagesMatchThePdfsRaster) {
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Contact", "Jo Baker"}, {"Address", "3 Mill Road"}});
  LEnvelopeJob job = Job("Ann Baker");
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::string pdf = PathOf("envelope-" + std::to_string(scale) + "x.pdf");
    {
      LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
      ASSERT_TRUE(device.IsOpen());
      DrawEnvelopePages(&device, job);
      ASSERT_TRUE(device.Close());
    }
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    DrawEnvelopePage(&canvas, job);
    ASSERT_EQ(1, canvas.PageCount());
    double ink = 0;
    EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), pdf, 1, scale, PathOf("raster"), &ink), 0.02);
    EXPECT_GT(ink, 0.002);
    WritePgm(GrayOf(*canvas.Page(0)), PathOf("envelope.pgm"));
    LTestKeepFile(PathOf("envelope.pgm"), "envelope-canvas-" + std::to_string(scale) + "x.pgm");
  }
  // An unknown customer: the return address alone.
  std::vector<LTestWord> words = Words(Job("Nobody Such"), "unknown.pdf");
  EXPECT_TRUE(Find(words, "Harbour"));
  EXPECT_FALSE(Find(words, "Nobody"));
}

}  // namespace
