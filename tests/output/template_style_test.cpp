// Document styles read from real style records on disk: colours and their fallback to the
// default template (in memory, never saved), placed images with damaged and unsafe files, image
// scaling to the paper, text style readers and the border inset.

#include "output/template_style.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "output/document_job.h"
#include "tests/business/context/business_fixture.h"
#include "tests/support/image_peers.h"

namespace {

// Adds a templates folder to the business fixture's shared data. Templates are found by their Name
// field and not by their key, which is why the tests can use keys such as "1", "d" or "t" freely.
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

// The count is the smaller of Colors and the unbroken run of colour keys from 1. With keys 1, 2, 3
// and 5 the gap at 4 ends the run, giving 3; Colors=1 with two keys gives 1. A Colors of a
// thousand million must not decide how much is read or allocated.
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
    // A stored byte becomes the high byte of a 16-bit channel and the low byte stays 0, so 255
    // reads as 0xFF00 and not 0xFFFF. An index outside 1 to the count gives 0 and no error.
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
    // Without a template name the business's own style is loaded. It keeps its BorderStyle of 3
    // and takes only what it lacks, the two colours, from the template named Default.
    LoadDocumentStyle(profile, nullptr, 0, &style);
    EXPECT_EQ(3, style.GetInt("BorderStyle", 0));
    ASSERT_EQ(2, style.ColorCount());
    EXPECT_EQ(10 << 8, style.GetColor(1).red);
    EXPECT_EQ(200 << 8, style.GetColor(2).blue);
  }
  // The style has gone out of scope by now, so this also catches a save made when the record is
  // destroyed. The whole file is compared, since even an added Colors field would be a change.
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
  // The same record is loaded again. An unknown name falls back to the business's own style, and
  // the 2 shows that nothing of Ocean's 5 stays behind.
  LoadDocumentStyle(profile, "Missing", 0, &style);
  EXPECT_EQ(2, style.GetInt("BorderStyle", 0));
}

TEST_F(TemplateStyleTest, PlacedImagesAreAllOrNone) {
  ASSERT_TRUE(LTestMagick({"-size", "40x20", "xc:red", m_templates + "/logo.png"}));
  // The file starts with a proper PNG signature but has no valid data after it, so a check of the
  // first bytes alone would let it through.
  LTestWriteFile(m_templates + "/damaged.png", "\x89PNG\r\n\x1a\nnot really");
  // Opening a FIFO for reading normally blocks until somebody opens it for writing, and here
  // nobody does. A loader that simply opened the name would hang the test instead of failing it.
  ASSERT_EQ(0, mkfifo((m_templates + "/pipe.png").c_str(), 0600));
  std::string outside = Folder() + "/outside.png";
  ASSERT_TRUE(LTestMagick({"-size", "4x4", "xc:blue", outside}));
  // The outside picture is a valid PNG, and "../Templates/logo.png" leads back to the good logo.
  // Both are therefore refused for their names and not for what they hold. One bad image drops the
  // good ones too, so a document is never drawn with half its pictures.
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
  // The loop wrote every case to the same key, so the first case has to be written again before
  // its fields can be checked.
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
    // Each axis has its own factor: page type 1 widens x from 2.1 to 2.16 but shortens y from 2.97
    // to 2.79. The expected values are rounded to two decimals, which the tolerance of 0.011
    // allows for; half of 2.97 is 1.485, listed as 1.48.
    double x, y;
  } cases[] = {{0, 2.1, 2.97}, {24, 1.48, 2.10}, {25, 1.05, 1.48}, {1, 2.16, 2.79}};
  for (const auto& c : cases) {
    LTemplateRecord style;
    ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "t", &style));
    style.LoadImages();
    // Scaling changes the loaded images in place, so it comes after LoadImages, and each case
    // reads a fresh record; otherwise the factors would multiply from case to case.
    style.ScaleImagesToPage(c.pageType);
    ASSERT_EQ(1u, style.Images().size());
    EXPECT_NEAR(c.x, style.Images()[0]->x, 0.011) << c.pageType;
    EXPECT_NEAR(c.y, style.Images()[0]->y, 0.011) << c.pageType;
    EXPECT_GT(style.Images()[0]->w, 0) << c.pageType;
  }
}

TEST_F(TemplateStyleTest, TextStylesAndTheBorderInset) {
  WriteTemplate("t", "Colors=1&Color1Green=128&HeaderTextFontWeight=50&TableHeadingTextFontWeight=50&"
                     "OtherTextFontSize=0&OtherTextFontFace=&OtherTextAlign=7&OtherTextColor=1&"
                     "TableHeadingTextFontFace=&BorderStyle=8");
  LTemplateRecord style;
  ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "t", &style));
  // Text styles store a colour as an index into the style's list, so the list has to be loaded
  // before a reader can turn OtherTextColor=1 into a colour.
  style.LoadColors();
  LDocumentTextStyle text;
  ReadHeaderTextStyle(&text, style);
  // The same stored weight of 50 reads differently by kind: the header reader replaces it with
  // 400, while the table heading reader below passes it on. The header has no size stored, so 11
  // is its default.
  EXPECT_EQ(400, text.weight);
  EXPECT_EQ(11, text.size);
  ReadTableHeadingTextStyle(&text, style);
  EXPECT_EQ(50, text.weight);
  EXPECT_STREQ("", text.face.c_str());
  ReadBodyTextStyle(&text, &style);
  // The body reader replaces what it cannot use: size 0 becomes 12, an empty face Helvetica, and
  // the unknown alignment 7 becomes 0. The table heading reader above leaves its empty face empty.
  EXPECT_EQ(12, text.size);
  EXPECT_STREQ("Helvetica", text.face.c_str());
  EXPECT_EQ(0, text.align);
  EXPECT_EQ(128 << 8, text.color.green);
  ReadBodyTextStyle(&text, nullptr);
  EXPECT_EQ(14, text.size);
  EXPECT_DOUBLE_EQ(0.43999999999999995, GetBorderStyleWidth(&style));
  // EXPECT_DOUBLE_EQ accepts neighbouring doubles, so the line above would also pass for 0.44.
  // This one pins the exact value: 0.44 times 100 truncates to 44, the double just below it to 43.
  // Reordering the sum behind the width can change that last bit.
  EXPECT_EQ(43, static_cast<int>(GetBorderStyleWidth(&style) * 100));
  EXPECT_DOUBLE_EQ(0, GetBorderStyleWidth(nullptr));
}

TEST_F(TemplateStyleTest, DocumentPageTypes) {
  const struct {
    const char* paper;
    bool envelope, landscape;
    // Landscape turns PaperSize 1 into type 13 but leaves 24 as it is, and 7, which is not a known
    // paper here, falls back to 0. An envelope gives 15 although PaperSize is 2.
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

namespace {

// The colour fields of a record as "n:r,g,b" lines, and its Colors.
std::string StoredColours(const LDataRecord& r) {
  // An absent field prints as -1, which keeps it apart from a stored 0: "1:10,-1,-1" is a colour
  // with only its red written.
  std::string out = "Colors=" + std::to_string(r.GetInt("Colors", -1));
  for (int n = 1; n <= r.LastNumberedField("Color"); ++n) {
    const std::string p = "Color" + std::to_string(n);
    out += " " + std::to_string(n) + ":" + std::to_string(r.GetInt((p + "Red").c_str(), -1)) + "," +
           std::to_string(r.GetInt((p + "Green").c_str(), -1)) + "," + std::to_string(r.GetInt((p + "Blue").c_str(), -1));
  }
  return out;
}

// Builds the colour just as a stored byte is read, with the low byte 0, so that it can equal a
// listed colour in all 16 bits; 200 becomes 0xC800.
LRGBColor Rgb(int r, int g, int b) {
  LRGBColor c;
  c.red = static_cast<uint16_t>(r << 8);
  c.green = static_cast<uint16_t>(g << 8);
  c.blue = static_cast<uint16_t>(b << 8);
  return c;
}

}  // namespace

TEST_F(TemplateStyleTest, ColoursAreWrittenAndFoundOrAdded) {
  struct Case {
    const char* what;
    std::string stored;     // the style record before
    LRGBColor color;
    int index;              // what the key holds after
    std::string colours;    // the colour fields after
  };
  const std::vector<Case> cases = {
      {"a colour in the list reuses its index", "Colors=2&Color1Red=10&Color2Red=200&Color2Green=100",
       Rgb(200, 100, 0), 2, "Colors=2 1:10,-1,-1 2:200,100,-1"},
      {"a new colour becomes count + 1", "Colors=1&Color1Red=10", Rgb(1, 2, 3), 2, "Colors=2 1:10,-1,-1 2:1,2,3"},
      // Equal means all 16 bits; the stored value is the high byte.
      {"a colour that differs below its high byte", "Colors=1&Color1Red=10&Color1Green=0&Color1Blue=0",
       LRGBColor{0x0A7F, 0, 0}, 2, "Colors=2 1:10,0,0 2:10,0,0"},
      {"the first of two equal colours", "Colors=2&Color1Red=7&Color2Red=7", Rgb(7, 0, 0), 1,
       "Colors=2 1:7,-1,-1 2:7,-1,-1"},
      // A style without colours of its own shows the default template's; they are written first.
      {"the default template's colours are kept", "Name=plain", Rgb(9, 9, 9), 3,
       "Colors=3 1:255,0,0 2:0,0,255 3:9,9,9"},
  };
  // Only the style without colours draws on this template. Its two colours are written into the
  // style first, so the new one becomes number 3.
  WriteTemplate("d", "Name=default&Colors=2&Color1Red=255&Color2Blue=255");
  for (const Case& c : cases) {
    LTemplateRecord style;
    LTestWriteFile(m_templates + "/s.dat", c.stored);
    ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "s", &style));
    // FindColorOrAdd searches the loaded list, so the list has to be there first. A channel that
    // is not stored counts as 0, which is how Rgb(200, 100, 0) matches a second colour without a
    // Blue field.
    style.LoadColors();
    style.FindColorOrAdd("OtherTextColor", c.color);
    EXPECT_EQ(c.index, style.GetInt("OtherTextColor", 0)) << c.what;
    EXPECT_EQ(c.colours, StoredColours(style)) << c.what;
    // The list was reloaded: the index names the colour written.
    LRGBColor read;
    EXPECT_TRUE(style.GetColorChecked(c.index, &read)) << c.what;
    // Green is compared because it survives in every case. The red of 0x0A7F would not: it is
    // stored as 10 and comes back as 0x0A00.
    EXPECT_EQ(c.color.green, read.green) << c.what;
    EXPECT_FALSE(style.GetColorChecked(0, &read));
    EXPECT_FALSE(style.GetColorChecked(style.ColorCount() + 1, &read));
  }
  // SetColor below 1 writes nothing.
  LTemplateRecord style;
  style.SetColor(0, Rgb(1, 1, 1));
  style.SetColor(-3, Rgb(1, 1, 1));
  EXPECT_EQ(nullptr, style.FirstField());
}

TEST_F(TemplateStyleTest, TextStylesAreWrittenUnderEachKindsKeysAndReadBack) {
  WriteTemplate("d", "Name=default&Colors=1&Color1Red=1");
  using Writer = void (*)(const LDocumentTextStyle&, LTemplateRecord*);
  using Reader = void (*)(LDocumentTextStyle*, const LTemplateRecord&);
  struct Case {
    Writer write;
    Reader read;
    const char* prefix;
    // The key is spelled out because it does not follow from the prefix in one way: CompanyName
    // adds "TextAlign", while HeaderText adds only "Align".
    const char* alignKey;
  };
  const Case cases[] = {
      {WriteGlobalTextStyle, ReadGlobalTextStyle, "Global", "GlobalTextAlign"},
      {WriteCompanyNameTextStyle, ReadCompanyNameTextStyle, "CompanyName", "CompanyNameTextAlign"},
      {WriteInvoiceTitleTextStyle, ReadInvoiceTitleTextStyle, "InvoiceTitle", "InvoiceTitleTextAlign"},
      {WriteHeaderTextStyle, ReadHeaderTextStyle, "HeaderText", "HeaderTextAlign"},
      {WriteOtherTextStyle, ReadOtherTextStyle, "OtherText", "OtherTextAlign"},
  };
  for (const Case& c : cases) {
    LTemplateRecord style;
    // The record is empty, so the list holds the default template's single colour. The text colour
    // is not in it and is added as number 2, the index expected below.
    style.LoadColors();
    LDocumentTextStyle text;
    text.size = 17;
    text.weight = 600;
    text.face = "Times";
    text.italic = true;
    text.align = 2;
    text.color = Rgb(0, 128, 255);
    c.write(text, &style);
    const std::string p = c.prefix;
    EXPECT_EQ(17, style.GetInt((p + "FontSize").c_str(), 0)) << p;
    EXPECT_EQ(600, style.GetInt((p + "FontWeight").c_str(), 0)) << p;
    EXPECT_EQ(1, style.GetInt((p + "Italic").c_str(), 0)) << p;
    EXPECT_EQ(2, style.GetInt(c.alignKey, 0)) << p;
    EXPECT_EQ(2, style.GetInt((p + "Color").c_str(), 0)) << p;
    LDocumentTextStyle back;
    c.read(&back, style);
    EXPECT_STREQ("Times", back.face.c_str()) << p;
    EXPECT_TRUE(back.italic) << p;
    EXPECT_EQ(2, back.align) << p;
    EXPECT_EQ(128 << 8, back.color.green) << p;
    // An alignment the readers do not know is written as left.
    text.align = 9;
    c.write(text, &style);
    // The fallback of -1 makes sure that a 0 was really written; an alignment key left out would
    // fail here.
    EXPECT_EQ(0, style.GetInt(c.alignKey, -1)) << p;
  }
}

TEST_F(TemplateStyleTest, CopyDefaultTemplateReplacesEveryField) {
  LTemplateRecord style;
  // No template has been written yet, so there is no default to copy and the call reports false.
  EXPECT_FALSE(LTemplateRecord::CopyDefaultTemplate(&style));
  WriteTemplate("d", "Name=DEFAULT&Colors=1&Color1Red=4&BorderStyle=3");
  LTestWriteFile(m_templates + "/s.dat", "Name=mine&Logo=x");
  ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "s", &style));
  ASSERT_TRUE(LTemplateRecord::CopyDefaultTemplate(&style));
  // The copy is made in memory only. The dirty mark is what tells that the record now differs from
  // its file, and the name keeps the template's own spelling although it was found ignoring case.
  EXPECT_TRUE(style.IsDirty());
  EXPECT_FALSE(style.HasField("Logo"));
  EXPECT_EQ(3, style.GetInt("BorderStyle", 0));
  LShortString name;
  style.GetString("Name", "", name);
  EXPECT_STREQ("DEFAULT", name.c_str());
}
