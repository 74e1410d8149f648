// The Page Styles settings without a window: a change makes the style the custom one and reaches
// the shared "Custom" template too, a template chosen is copied in at once and a later change keeps
// it, a text colour that is not in the palette joins it, the default puts back two black colours
// and leaves the others, the modes of borders and accents clear what they leave out, and every bad
// value (a font that does not exist among them) is refused with the old setting kept.
#include "options/page_styles.h"

#include <gtest/gtest.h>

#include <string>

#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "output/template_style.h"
#include "tests/business/documents/documents_fixture.h"

namespace {

class PageStylesTest : public LDocumentsTest {
 protected:
  // The shared templates are the process's: each test starts and ends without them.
  void SetUp() override {
    LDocumentsTest::SetUp();
    LTestRemoveTree(TemplatesFolder());
  }
  void TearDown() override {
    LTestRemoveTree(TemplatesFolder());
    LDocumentsTest::TearDown();
  }
  LOperationOutcome Set(std::initializer_list<std::pair<const char*, const char*>> fields) {
    const LSettingsPageRow& page = LPageStylesSettingsPage();
    LSettingValues shown, values;
    LReadSettingsPage(m_profile, page, shown);
    for (const auto& [name, typed] : fields) {
      const LSettingsField* field = LFindSettingsField(page, name);
      EXPECT_NE(field, nullptr) << name;
      if (!field) continue;
      std::string value, message;
      if (!LNormalizeSettingValue(*field, typed, &value, &message)) value = typed;
      values.Set(field->name, value);
    }
    LSettingsContext context;
    return LSaveSettingsPage(m_profile, page, shown, values, context);
  }
  static testing::AssertionResult Saved(const LOperationOutcome& outcome) {
    if (outcome.IsSaved()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << outcome.field << ": " << outcome.message.c_str();
  }
  std::string Shown(const char* field) {
    LSettingValues values;
    LReadSettingsPage(m_profile, LPageStylesSettingsPage(), values);
    return values.Get(field);
  }
  std::string Style(const char* key) {
    LDataRecord r;
    (void)LReadMiscRecord(m_profile, "InvoiceStyle", r);
    LShortString text;
    r.GetString(key, "<none>", text);
    return text.c_str();
  }
  std::string TemplatesFolder() { return std::string(LGetSharedFolderCached()) + "/Templates"; }
  // A shared template of name with fields.
  void WriteTemplate(const char* key, const char* name, std::initializer_list<std::pair<const char*, const char*>> fields) {
    const std::string folder = TemplatesFolder();
    (void)LCreateFolderPath(folder.c_str());
    LDataRecord r;
    r.Get(folder.c_str(), key);
    r.SetString("Name", name);
    for (const auto& [field, value] : fields) r.SetString(field, value);
    ASSERT_TRUE(r.Commit());
  }
  std::string Custom(const char* key) {
    LTemplateRecord custom;
    const std::string folder = TemplatesFolder();
    if (!FindTemplateByName(folder.c_str(), &custom, "Custom")) return "<no custom template>";
    LShortString text;
    custom.GetString(key, "<none>", text);
    return text.c_str();
  }
};

TEST_F(PageStylesTest, AChangeMakesTheStyleCustomAndReachesTheCustomTemplate) {
  WriteTemplate("default", "Default", {{"Colors", "2"}, {"Color1Red", "0"}, {"Color2Red", "0"}, {"Images", "0"}});
  EXPECT_EQ(Shown("template"), "Default");
  ASSERT_TRUE(Saved(Set({{"border", "2"}, {"header", "3"}, {"grid.middle.right", "Company Info"},
                         {"grid.middle.left", "Invoice Info"}, {"title.face", "Times New Roman"}})));
  EXPECT_EQ(Style("Name"), "custom");
  for (const auto& [key, value] : {std::pair{"HeaderBorderStyle", "3"}, std::pair{"TextBlockMiddleRight", "2"},
                                   std::pair{"TextBlockMiddleLeft", "3"}, std::pair{"InvoiceTitleFontFace", "Times New Roman"}}) {
    EXPECT_EQ(Style(key), value) << key;
    EXPECT_EQ(Custom(key), value) << key;
  }
  EXPECT_EQ(Custom("Name"), "Custom");
  EXPECT_EQ(Shown("border"), "2");
  EXPECT_EQ(Shown("title.face"), "Times New Roman");
  // A later change goes to both again.
  ASSERT_TRUE(Saved(Set({{"shade", "yes"}})));
  EXPECT_EQ(Custom("ShadeAlternateLines"), "1");
}

TEST_F(PageStylesTest, ATemplateIsCopiedInAtOnceAndALaterChangeKeepsItAsTheCustomStyle) {
  WriteTemplate("winter", "Winter Sky", {{"BorderStyle", "4"}, {"Colors", "2"}, {"Color1Blue", "200"}, {"Color2Red", "90"},
                                         {"GlobalHeaderStyle", "1"}, {"TextBlockRightHeader", "4"}});
  const std::vector<std::string> names = LPageStyleTemplateNames();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], "Winter Sky");
  ASSERT_TRUE(Saved(LApplyPageStyleTemplate(m_profile, "winter sky")));
  EXPECT_EQ(Style("Name"), "Winter Sky");
  EXPECT_EQ(Shown("border"), "1");
  EXPECT_EQ(Shown("frame"), "4");
  EXPECT_EQ(Shown("color1"), "#0000C8");
  // A change: the custom template is the chosen one plus the change.
  ASSERT_TRUE(Saved(Set({{"accent", "2"}})));
  EXPECT_EQ(Style("Name"), "custom");
  EXPECT_EQ(Custom("BorderStyle"), "4");
  EXPECT_EQ(Custom("TextBlockRightHeader"), "4");
  EXPECT_EQ(Custom("GlobalHeaderStyle"), "2");
  // The terminal chooses a template by name, and only one that exists.
  const LOperationOutcome none = Set({{"template", "Autumn Leaves"}});
  EXPECT_TRUE(none.IsRefused());
  EXPECT_EQ(none.control, 10002);
  ASSERT_TRUE(Saved(Set({{"template", "Winter Sky"}})));
  EXPECT_EQ(Style("GlobalHeaderStyle"), "1");
}

TEST_F(PageStylesTest, AColourOutsideThePaletteJoinsItAndTheDefaultKeepsTheOtherColours) {
  ASSERT_TRUE(Saved(Set({{"color1", "#000000"}, {"color2", "#1F4E79"}})));
  ASSERT_TRUE(Saved(Set({{"company.color", "#C00000"}})));
  EXPECT_EQ(Style("Colors"), "3");
  EXPECT_EQ(Style("CompanyNameColor"), "3");
  EXPECT_EQ(Shown("color3"), "#C00000");
  EXPECT_EQ(Shown("company.color"), "#C00000");
  // A colour already there is named by its number.
  ASSERT_TRUE(Saved(Set({{"title.color", "#1F4E79"}})));
  EXPECT_EQ(Style("InvoiceTitleColor"), "2");
  EXPECT_EQ(Style("Colors"), "3");
  ASSERT_TRUE(Saved(LApplyPageStyleTemplate(m_profile, "default")));
  EXPECT_EQ(Shown("color1"), "#000000");
  EXPECT_EQ(Shown("color2"), "#000000");
  EXPECT_EQ(Shown("color3"), "#C00000");
  EXPECT_EQ(Shown("title.face"), "Helvetica");
  EXPECT_EQ(Shown("grid.header.right"), "1");
  EXPECT_EQ(Style("Name"), "default");
}

TEST_F(PageStylesTest, TheModesClearWhatTheyLeaveOut) {
  ASSERT_TRUE(Saved(Set({{"border", "2"}, {"header", "5"}, {"footer", "8"}, {"headerabove", "no"}})));
  EXPECT_EQ(Style("HeaderBorderStyleInline"), "1");
  // A frame chosen makes the page framed.
  ASSERT_TRUE(Saved(Set({{"frame", "9"}})));
  EXPECT_EQ(Shown("border"), "1");
  EXPECT_EQ(Style("BorderStyle"), "9");
  EXPECT_EQ(Style("HeaderBorderStyle"), "0");
  EXPECT_EQ(Style("FooterBorderStyle"), "0");
  EXPECT_EQ(Style("HeaderBorderStyleInline"), "0");
  ASSERT_TRUE(Saved(Set({{"accent", "4"}})));
  // A block's own accent switches the global one off.
  ASSERT_TRUE(Saved(Set({{"accent.company", "3"}, {"accent.title", "9"}})));
  EXPECT_EQ(Shown("globalaccents"), "0");
  EXPECT_EQ(Style("GlobalHeaderStyle"), "0");
  EXPECT_EQ(Style("CompanyInfoHeaderStyle"), "3");
  ASSERT_TRUE(Saved(Set({{"globalaccents", "yes"}, {"accent", "5"}})));
  EXPECT_EQ(Style("CompanyInfoHeaderStyle"), "0");
  EXPECT_EQ(Style("InvoiceTitleHeaderStyle"), "0");
  EXPECT_EQ(Style("GlobalHeaderStyle"), "5");
}

TEST_F(PageStylesTest, BadValuesAreRefusedAtTheirControlAndTheOldSettingKept) {
  ASSERT_TRUE(Saved(Set({{"title.face", "Times New Roman"}, {"color1", "#000000"}})));
  struct Case {
    const char* field;
    const char* value;
    int control;
    const char* says;
  } cases[] = {
      {"title.face", "Comic Nonsense", 10028, "There is no font named \"Comic Nonsense\""},
      {"company.face", "", 10029, "Please choose a font."},
      {"text.face", "Arial\x07", 10031, "control characters"},
      {"grid.top.left", "1", 10060, "This row holds"},
      {"grid.bottom.left", "3", 10068, "bill-to or ship-to"},
      {"grid.header.left", "5", 10056, "The header row holds"},
      {"accent.title", "7", 10038, "no heading"},
      {"accent.remittance", "1", 10048, "border or lines"},
      {"heading.color", "red", 10030, "#RRGGBB"},
      {"color1", "", 10071, "cannot be removed"},
      {"color4", "#101010", 10074, "The style has 1 colours: set colour 2 first."},
      {"frame", "11", 10015, "listed choices"},
  };
  for (const Case& c : cases) {
    const std::string before = Shown(c.field);
    const LOperationOutcome outcome = Set({{"shade", "yes"}, {c.field, c.value}});
    EXPECT_TRUE(outcome.IsRefused()) << c.field;
    EXPECT_EQ(outcome.control, c.control) << c.field;
    EXPECT_NE(std::string(outcome.message.c_str()).find(c.says), std::string::npos) << outcome.message.c_str();
    EXPECT_EQ(Shown(c.field), before) << c.field;
    EXPECT_EQ(Shown("shade"), "0") << "a refusal wrote another field: " << c.field;
  }
  EXPECT_EQ(Shown("title.face"), "Times New Roman");
}

}  // namespace
