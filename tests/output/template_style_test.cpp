// Document styles read from real style records on disk: colours and their fallback to the
// default template (in memory, never saved), placed images with damaged and unsafe files, image
// scaling to the paper, text style readers and the border inset.

#include "output/template_style.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "output/document_job.h"
#include "tests/business/context/business_fixture.h"
#include "tests/support/image_peers.h"

namespace {

class TemplateStyleTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    m_templates = m_shared + "/Templates";
    mkdir(m_templates.c_str(), 0700);
  }
  void TearDown() override {
    LTestRemoveTree(m_templates);
    LBusinessTest::TearDown();
  }
  void WriteTemplate(const std::string& key, const std::string& text) {
    LTestWriteFile(m_templates + "/" + key + ".dat", text);
  }
  std::string m_templates;
};

TEST_F(TemplateStyleTest, ColoursAreCountedAndIndexedFromOne) {
  const struct {
    const char* what;
    const char* fields;
    int count;
  } cases[] = {
      {"consecutive keys without Colors", "Color1Red=255&Color2Red=1&Color3Red=2&Color5Red=9", 3},
      {"Colors beyond the fields held", "Colors=1000000000&Color1Red=255&Color2Green=16", 2},
      {"Colors below the keys", "Colors=1&Color1Red=255&Color2Red=1", 1},
  };
  for (const auto& c : cases) {
    LTemplateRecord style;
    WriteTemplate("t", c.fields);
    ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "t", &style));
    style.LoadColors();
    EXPECT_EQ(c.count, style.ColorCount()) << c.what;
    EXPECT_EQ(0xFF00, style.GetColor(1).red) << c.what;
    EXPECT_EQ(0, style.GetColor(0).red) << c.what;
    EXPECT_EQ(0, style.GetColor(-3).red) << c.what;
    EXPECT_EQ(0, style.GetColor(c.count + 1).red) << c.what;
  }
}

TEST_F(TemplateStyleTest, AStyleWithoutColoursTakesTheDefaultTemplatesInMemory) {
  WriteTemplate("1", "Name=Default&Colors=2&Color1Red=10&Color2Blue=200");
  WriteMisc(m_business, "InvoiceStyle", "BorderStyle=3");
  std::string before = LTestReadFile(m_business + "/Misc/InvoiceStyle.dat");
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  {
    LTemplateRecord style;
    LoadDocumentStyle(profile, nullptr, 0, &style);
    EXPECT_EQ(3, style.GetInt("BorderStyle", 0));
    ASSERT_EQ(2, style.ColorCount());
    EXPECT_EQ(10 << 8, style.GetColor(1).red);
    EXPECT_EQ(200 << 8, style.GetColor(2).blue);
  }
  EXPECT_EQ(before, LTestReadFile(m_business + "/Misc/InvoiceStyle.dat"));
}

TEST_F(TemplateStyleTest, AJobsTemplateIsFoundByNameIgnoringCase) {
  WriteTemplate("7", "Name=Ocean&BorderStyle=5");
  WriteMisc(m_business, "InvoiceStyle", "BorderStyle=2");
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  LTemplateRecord style;
  LoadDocumentStyle(profile, "oCEAN", 0, &style);
  EXPECT_EQ(5, style.GetInt("BorderStyle", 0));
  LoadDocumentStyle(profile, "Missing", 0, &style);
  EXPECT_EQ(2, style.GetInt("BorderStyle", 0));
}

TEST_F(TemplateStyleTest, PlacedImagesAreAllOrNone) {
  ASSERT_TRUE(LTestMagick({"-size", "40x20", "xc:red", m_templates + "/logo.png"}));
  LTestWriteFile(m_templates + "/damaged.png", "\x89PNG\r\n\x1a\nnot really");
  ASSERT_EQ(0, mkfifo((m_templates + "/pipe.png").c_str(), 0600));
  std::string outside = Folder() + "/outside.png";
  ASSERT_TRUE(LTestMagick({"-size", "4x4", "xc:blue", outside}));
  const struct {
    const char* what;
    std::string fields;
    size_t images;
  } cases[] = {
      {"one image", "Images=1&Image1=logo.png&Image1x=1&Image1y=2&Image1w=3&Image1h=4&Image1z=3", 1},
      {"a count far beyond the fields", "Images=2000000000&Image1=logo.png&Image2=logo.png", 2},
      {"the second is damaged", "Images=2&Image1=logo.png&Image2=damaged.png", 0},
      {"a FIFO is never waited on", "Images=1&Image1=pipe.png", 0},
      {"a path outside the templates folder", "Images=1&Image1=" + outside, 0},
      {"a parent-folder name", "Images=1&Image1=../Templates/logo.png", 0},
      {"a missing file", "Images=2&Image1=logo.png&Image2=gone.png", 0},
  };
  for (const auto& c : cases) {
    WriteTemplate("t", c.fields);
    LTemplateRecord style;
    ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "t", &style));
    style.LoadImages();
    ASSERT_EQ(c.images, style.Images().size()) << c.what;
  }
  WriteTemplate("t", cases[0].fields);
  LTemplateRecord style;
  ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "t", &style));
  style.LoadImages();
  const LTemplateImage& image = *style.Images()[0];
  EXPECT_EQ(40, image.bitmap.width);
  EXPECT_EQ(3, image.z);
  EXPECT_DOUBLE_EQ(3, image.w);
}

TEST_F(TemplateStyleTest, ImagesFollowThePaper) {
  ASSERT_TRUE(LTestMagick({"-size", "4x4", "xc:red", m_templates + "/logo.png"}));
  WriteTemplate("t", "Images=1&Image1=logo.png&Image1x=2.1&Image1y=2.97&Image1w=2.1&Image1h=2.97");
  const struct {
    int pageType;
    double x, y;
  } cases[] = {{0, 2.1, 2.97}, {24, 1.48, 2.10}, {25, 1.05, 1.48}, {1, 2.16, 2.79}};
  for (const auto& c : cases) {
    LTemplateRecord style;
    ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "t", &style));
    style.LoadImages();
    style.ScaleImagesToPage(c.pageType);
    ASSERT_EQ(1u, style.Images().size());
    EXPECT_NEAR(c.x, style.Images()[0]->x, 0.011) << c.pageType;
    EXPECT_NEAR(c.y, style.Images()[0]->y, 0.011) << c.pageType;
    EXPECT_GT(style.Images()[0]->w, 0) << c.pageType;
  }
}

TEST_F(TemplateStyleTest, TextStylesAndTheBorderInset) {
  WriteTemplate("t", "Colors=1&Color1Green=128&HeaderTextFontWeight=50&TableHeadingTextFontWeight=50&"
                     "OtherTextFontSize=0&OtherTextFontFace=&OtherTextTextAlign=7&OtherTextColor=1&"
                     "TableHeadingTextFontFace=&BorderStyle=8");
  LTemplateRecord style;
  ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "t", &style));
  style.LoadColors();
  LDocumentTextStyle text;
  ReadHeaderTextStyle(&text, style);
  EXPECT_EQ(400, text.weight);
  EXPECT_EQ(11, text.size);
  ReadTableHeadingTextStyle(&text, style);
  EXPECT_EQ(50, text.weight);
  EXPECT_STREQ("", text.face.c_str());
  ReadBodyTextStyle(&text, &style);
  EXPECT_EQ(12, text.size);
  EXPECT_STREQ("Helvetica", text.face.c_str());
  EXPECT_EQ(0, text.align);
  EXPECT_EQ(128 << 8, text.color.green);
  ReadBodyTextStyle(&text, nullptr);
  EXPECT_EQ(14, text.size);
  EXPECT_DOUBLE_EQ(0.43999999999999995, GetBorderStyleWidth(&style));
  EXPECT_EQ(43, static_cast<int>(GetBorderStyleWidth(&style) * 100));
  EXPECT_DOUBLE_EQ(0, GetBorderStyleWidth(nullptr));
}

TEST_F(TemplateStyleTest, DocumentPageTypes) {
  const struct {
    const char* paper;
    bool envelope, landscape;
    int type;
  } cases[] = {{"", false, false, 0},  {"PaperSize=1", false, true, 13}, {"PaperSize=24", false, true, 24},
               {"PaperSize=7", false, false, 0}, {"PaperSize=2", true, false, 15}};
  for (const auto& c : cases) {
    WriteMisc(m_business, "Options", c.paper);
    LProfile profile;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
    LDocumentJob job;
    job.business = &profile;
    job.envelope = c.envelope;
    job.landscape = c.landscape;
    EXPECT_EQ(c.type, GetDocumentPageType(job)) << c.paper;
  }
}

}  // namespace
