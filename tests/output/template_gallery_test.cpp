// The style update on styles and templates worked by hand, and the gallery thread drawing the
// sample invoice with every template: its slots, their order and size, bad templates, and a
// business left exactly as it was.
#include "output/template_gallery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "graphics/image_decode.h"
#include "layout/document_composers.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/folder_snapshot.h"
#include "windows/output/document_output.h"

namespace {

// The templates folder sits under the shared data folder and is emptied before and after each
// test. The update and the gallery go through whatever templates lie there, so a file left over
// would add a slot or compete as the closest match.
class TemplateGalleryTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    m_templates = m_shared + "/Templates";
    LTestRemoveTree(m_templates);
    mkdir(m_templates.c_str(), 0700);
  }
  void TearDown() override {
    LTestRemoveTree(m_templates);
    // Tests that draw register the composers and mostly leave them set. Clearing them here keeps a
    // later test from depending on which one ran before it.
    LSetDocumentComposers(nullptr);
    LLayoutTest::TearDown();
  }
  // The key is the file's name without its ending. The text is the record as stored, "Field=value"
  // pairs joined by "&", with a slash inside a value written as %2F.
  void WriteTemplate(const std::string& key, const std::string& text) {
    LTestWriteFile(m_templates + "/" + key + ".dat", text);
  }
  std::string Style(const char* field) {
    LDataRecord style;
    EXPECT_TRUE(LDataRecord::ReadFile(m_misc, "InvoiceStyle", &style));
    LShortString value;
    style.GetString(field, "<none>", value);
    return value.c_str();
  }
  std::string m_templates;
};

TEST_F(TemplateGalleryTest, TheStyleUpdateByHandWorkedRecords) {
  WriteTemplate("1", "Name=default&Colors=1&Color1Red=1&BorderStyle=1");
  WriteTemplate("2", "Name=Classic&Colors=1&Color1Red=2&BorderStyle=2&HeaderTextColor=1");
  WriteTemplate("3", "Name=custom&Colors=1&Color1Red=9&BorderStyle=3&FontA=x&FontB=y");
  // Blue shares two values with the shared custom template (FontA, FontB), Red and Green one.
  WriteTemplate("4", "Name=Red&FontA=x&TableHeadingTextColor=5");
  // Red, Blue and Green each carry a different TableHeadingTextColor (5, 7, 8), so the value that
  // ends up in the style tells which of them was picked.
  WriteTemplate("5", "Name=Blue&FontA=x&FontB=y&TableHeadingTextColor=7&Extra=1");
  WriteTemplate("6", "Name=Green&FontB=y&FontA=z&TableHeadingTextColor=8");
  struct Case {
    const char* what;
    LTestFields style;
    std::vector<std::pair<const char*, const char*>> after;  // field, value ("<none>": absent)
  };
  // The template is looked up by Name ignoring case: "CLASSIC" finds "Classic", and the style then
  // has the template's spelling and loses its field Own. The templates are written once for all
  // cases, so the custom case, which also changes template 3 on disk, comes last.
  const std::vector<Case> cases = {
      {"a named template replaces every field", {{"Name", "CLASSIC"}, {"Colors", "1"}, {"Color1Red", "7"}, {"Own", "1"}},
       {{"Name", "Classic"}, {"Color1Red", "2"}, {"BorderStyle", "2"}, {"Own", "<none>"}}},
      {"a template that is gone leaves the style", {{"Name", "Gone"}, {"Colors", "1"}, {"Color1Red", "7"}},
       {{"Name", "Gone"}, {"Color1Red", "7"}, {"BorderStyle", "<none>"}}},
      {"a style without colours takes the default template", {{"BorderStyle", "9"}},
       {{"Name", "default"}, {"Color1Red", "1"}, {"BorderStyle", "1"}}},
      {"custom gains what it lacks from the closest template",
       {{"Name", "custom"}, {"Colors", "1"}, {"Color1Red", "4"}, {"FontA", "mine"}},
       {{"Name", "custom"}, {"Color1Red", "4"}, {"FontA", "mine"}, {"TableHeadingTextColor", "7"}, {"Extra", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink((std::string(m_misc.c_str()) + "/InvoiceStyle.dat").c_str());
    SetMisc("InvoiceStyle", c.style);
    // True does not mean that the style changed: the case whose template is gone expects true as
    // well, with its fields left alone.
    ASSERT_TRUE(UpdateBusinessStyleFromTemplate(m_profile));
    for (const auto& [field, value] : c.after) EXPECT_EQ(value, Style(field)) << field;
  }
  // The shared custom template gained the same field.
  LDataRecord custom;
  // Template 3 had neither field when it was written; 7 and 1 are Blue's values. Its own
  // Color1Red=9 did not reach the style, which kept 4, because custom only gains fields it lacks.
  ASSERT_TRUE(LDataRecord::ReadFile(m_templates.c_str(), "3", &custom));
  EXPECT_EQ(7, custom.GetInt("TableHeadingTextColor", 0));
  EXPECT_EQ(1, custom.GetInt("Extra", 0));
}

TEST_F(TemplateGalleryTest, ACustomStyleWithNoCloseTemplateGainsNothing) {
  WriteTemplate("3", "Name=custom&Only=1");
  // Red has no value in common with the shared custom template, whose one field besides Name is
  // Only. With no match there is no closest template, so Other is not copied, and the update still
  // returns true.
  WriteTemplate("4", "Name=Red&Other=2");
  SetMisc("InvoiceStyle", {{"Name", "custom"}, {"Colors", "1"}, {"Color1Red", "4"}});
  ASSERT_TRUE(UpdateBusinessStyleFromTemplate(m_profile));
  EXPECT_EQ("<none>", Style("Other"));
  EXPECT_EQ("4", Style("Color1Red"));
}

TEST_F(TemplateGalleryTest, TheGalleryDrawsEveryTemplateOnceAndLeavesTheBusinessAsItWas) {
  LRegisterDocumentComposers();
  WriteTemplate("1", "Name=default&Colors=2&Color1Red=255&Color2Blue=255&CompanyNameColor=1&BorderStyle=2");
  WriteTemplate("2", "Name=custom&Colors=1&Color1Green=160&CompanyNameColor=1");
  WriteTemplate("3", "Name=zeta&Colors=1&Color1Blue=200&CompanyNameColor=1&HeaderStyle=3");
  WriteTemplate("4", "Name=Alpha&Colors=1&Color1Red=120&CompanyNameColor=1&BorderStyle=8");
  // The keys are out of name order on purpose: zeta is 3, Alpha 4 and beta 5. The expected list
  // puts default and custom first and sorts the others by name, so neither key order nor file
  // order would pass.
  WriteTemplate("5", "Name=beta&Colors=1&Color1Green=90&CompanyNameColor=1");
  WriteTemplate("6", "Name=Custom Two&Colors=1&Color1Red=1");
  // A second default, differing only in case, gets no slot of its own, and neither does "Custom
  // Two" above. That is why eight templates give six slots.
  WriteTemplate("7", "Name=DEFAULT");
  // A damaged template: thousands of colours and images that are missing or name other folders.
  std::string damaged = "Name=broken&Colors=5000&Images=3&Image1=..%2F..%2FMisc%2FCompany.dat&Image2=missing.png";
  for (int i = 1; i <= 5000; ++i) damaged += "&Color" + std::to_string(i) + "Red=" + std::to_string(i % 256);
  WriteTemplate("8", damaged);
  // A stored draft number gives the drawing a counter it could step. If composing the sample
  // invoice took a number, this record would show up among the changed files.
  SetMisc("Invoice", {{"DraftNumber", "41"}});
  LTemplateThumbnailThread gallery(m_business.c_str());
  // Nothing of the business changes: no invoice, draft or counter step.
  // (The look-up tables that reading builds are caches, not records.)
  EXPECT_EQ("", LTestFilesChangedBy(m_business, [&] {
              gallery.Start(0);
              ASSERT_TRUE(gallery.Done().Wait(120000));
              // The thread has to be finished before the lambda returns, since the folder is
              // compared right after it; a thread still running could write after the comparison.
              gallery.StopAndWait();
            }, {".lookup", ".changes"}));

  EXPECT_EQ(10, gallery.Capacity());  // eight templates and two
  const std::vector<std::string> names = {"default", "custom", "Alpha", "beta", "broken", "zeta"};
  ASSERT_EQ(static_cast<int>(names.size()), gallery.Count());
  const char* shots = getenv("QM_SCREENSHOT_DIR");
  // An unset and an empty variable both lead to the default folder. The result of mkdir is not
  // looked at, because the folder usually exists from an earlier run.
  const std::string dir = shots && *shots ? shots : std::string(QM_HELPER_DIR) + "/../screenshots";
  mkdir(dir.c_str(), 0700);
  for (int i = 0; i < gallery.Count(); ++i) {
    const auto& slot = gallery.SlotAt(i);
    EXPECT_EQ(names[static_cast<size_t>(i)], slot.name.c_str());
    // The size is exact for every slot, the one named broken included: damaged colours and images
    // must not cost a template its picture.
    EXPECT_EQ(99, slot.bitmap.width) << slot.name.c_str();
    EXPECT_EQ(140, slot.bitmap.height) << slot.name.c_str();
    ASSERT_TRUE(slot.image);
    EXPECT_FALSE(slot.image->IsEmpty());
    EXPECT_TRUE(LWritePngFile(slot.bitmap, (dir + "/gallery-" + std::to_string(i) + "-" + slot.name.c_str() + ".png").c_str()));
  }
  // Each style draws its own picture: the default's and Alpha's borders and colours differ.
  EXPECT_NE(0, memcmp(gallery.SlotAt(0).bitmap.GetPixels(), gallery.SlotAt(2).bitmap.GetPixels(),
                      static_cast<size_t>(gallery.SlotAt(0).bitmap.rowBytes) * 140));
}

// The sample in the business's own style follows the style as stored, and writes nothing.
TEST_F(TemplateGalleryTest, TheStyleSampleIsDrawnInTheStoredStyle) {
  LRegisterDocumentComposers();
  SetMisc("InvoiceStyle", {{"Colors", "1"}, {"Color1Red", "0"}});
  LBitmap plain, framed;
  EXPECT_EQ("", LTestFilesChangedBy(m_business, [&] { ASSERT_TRUE(LDrawStyleSample(m_profile, 210, 280, plain)); },
                                    {".lookup", ".changes"}));
  // The second sample goes through the same profile object as the first. A picture that differs
  // shows that the style is read again for each drawing and not kept from the one before.
  SetMisc("InvoiceStyle", {{"BorderStyle", "3"}});
  ASSERT_TRUE(LDrawStyleSample(m_profile, 210, 280, framed));
  // This has to stop the test when it fails, because the memcmp below reads plain's row size times
  // plain's height from both bitmaps.
  ASSERT_EQ(plain.height, framed.height);
  EXPECT_LE(framed.width, 210);
  EXPECT_NE(0, memcmp(plain.GetPixels(), framed.GetPixels(), static_cast<size_t>(plain.rowBytes) * plain.height))
      << "the frame is drawn";
  LSetDocumentComposers(nullptr);
  EXPECT_FALSE(LDrawStyleSample(m_profile, 210, 280, plain)) << "nothing to draw with";
}

TEST_F(TemplateGalleryTest, TheSlotArrayIsRemadeAndAFullOneIgnoresMore) {
  LTemplateThumbnailThread gallery(m_business.c_str());
  gallery.ResizeSlots(1);
  // Capacity counts the slots there is room for and Count those that were drawn, so a resize
  // changes the first and leaves the second at 0.
  EXPECT_EQ(1, gallery.Capacity());
  EXPECT_EQ(0, gallery.Count());
  gallery.ResizeSlots(0);
  EXPECT_EQ(0, gallery.Capacity());
  // Without a drawing context nothing is drawn.
  gallery.ResizeSlots(2);
  gallery.DrawThumbnail("1", "default", "default");
  EXPECT_EQ(0, gallery.Count());
}

}  // namespace

namespace {

TEST_F(TemplateGalleryTest, TheStartUpUpdatesEveryBusinessOncePerUser) {
  WriteTemplate("2", "Name=Classic&Colors=1&Color1Red=2&BorderStyle=2");
  SetMisc("InvoiceStyle", {{"Name", "Classic"}, {"Colors", "1"}, {"Color1Red", "9"}});
  // The call is given no business, so it has to find the fixture's one by itself. BorderStyle was
  // not in the stored style, so reading "2" proves that the template was copied.
  LRunStyleUpdateOncePerUser();
  EXPECT_EQ("2", Style("BorderStyle"));
  LShortString done;
  EXPECT_TRUE(LGetSetting("UpdateFunctions", "TemplateUpdate", "", &done));
  EXPECT_STREQ("1", done.c_str());
  // Once done, a changed template reaches the style no more at start-up.
  WriteTemplate("2", "Name=Classic&Colors=1&Color1Red=2&BorderStyle=5");
  LRunStyleUpdateOncePerUser();
  EXPECT_EQ("2", Style("BorderStyle"));
  // A stored "0" counts as not done, just like a missing setting, so the next run applies the
  // template again and the style goes from 2 to 5.
  ASSERT_TRUE(LSetCurrentUserSetting("UpdateFunctions", "TemplateUpdate", "0"));
  LRunStyleUpdateOncePerUser();
  EXPECT_EQ("5", Style("BorderStyle"));
  (void)LDeleteSettingAndShadow("UpdateFunctions", "TemplateUpdate");
}

}  // namespace
