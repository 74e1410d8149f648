#include "foundation/settings/split_test.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/settings_store.h"
#include "foundation/os/preferences.h"
#include "tests/support/temp_folder.h"

namespace {

int g_draws = 0;
int32_t g_number = 0;
int32_t FixedSource() {
  ++g_draws;
  return g_number;
}

class SplitTestFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LTestRemoveTree(LPrefsFolder());
    g_draws = 0;
    g_number = 0;
    LSetSplitTestRandomSource(FixedSource);
  }
  void TearDown() override { LSetSplitTestRandomSource(nullptr); }
  std::string Stored() {
    LLongString text;
    LGetSplitTestValues(&text);
    return text.c_str();
  }
};

TEST_F(SplitTestFlagsTest, LookupTable) {
  struct Case {
    const char* text;
    const char* name;
    bool found;
    bool on;
  } cases[] = {
      {"AbcdXyzwLongnameoff", "Abcd", true, true},
      {"AbcdXyzwLongnameoff", "Xyzw", true, true},
      {"AbcdXyzwLongnameoff", "Longname", true, false},
      {"AbcdXyzwLongnameoff", "LongnameX", true, false},  // the stem is the name's first eight bytes
      {"AbcdXyzwLongnameoff", "Longnam", false, false},
      {"AbcdXyzwLongnameoff", "Other", false, false},
      {"Abcp", "Abcd", true, false},
      {"Abcp", "Abce", false, false},
      {"", "Abcd", false, false},
      {"ABCWideon", "ABCWide", true, true},  // a leading run of capitals is one token
      {"XyAbcdon", "Abcd", true, true},  // "Xy" is too short to decide anything
      {"XyAbcdon", "Abcdx", true, true},  // a longer name matches the stem too
      {"Abcdon", "Abc", false, false},
      {"Shorton", "Short", true, true},
  };
  for (const auto& c : cases) {
    bool on = !c.on;
    EXPECT_EQ(LFindSplitTestFlag(c.name, c.text, &on), c.found) << c.text << " " << c.name;
    if (c.found) {
      EXPECT_EQ(on, c.on) << c.text << " " << c.name;
    }
  }
}

TEST_F(SplitTestFlagsTest, DrawnOnceAndKept) {
  LLongString none;
  EXPECT_FALSE(LGetSplitTestValues(&none));
  EXPECT_TRUE(none.IsEmpty());
  g_number = 0b01;  // Abcd on, then Longname off
  EXPECT_TRUE(LGetSplitTestFlag("Abcd"));
  EXPECT_EQ(Stored(), "Abcd");
  EXPECT_FALSE(LGetSplitTestFlag("Longname"));
  EXPECT_EQ(Stored(), "AbcdLongnameoff");
  // Later draws would give other states; the stored ones stay.
  g_number = 0b10;
  LSetSplitTestRandomSource(FixedSource);
  EXPECT_TRUE(LGetSplitTestFlag("Abcd"));
  EXPECT_FALSE(LGetSplitTestFlag("Longname"));
  EXPECT_FALSE(LGetSplitTestFlag("Wxya"));
  EXPECT_EQ(Stored(), "AbcdLongnameoffWxym");
  EXPECT_FALSE(LGetSplitTestFlag("Wxya"));
  // Removing the setting makes every flag be drawn again.
  ASSERT_TRUE(LDeleteSettingForUser(LSettingsUser::kCurrent, kLSplitTestSection, kLSplitTestKey));
  EXPECT_TRUE(LGetSplitTestFlag("Wxya"));
  EXPECT_EQ(Stored(), "Wxya");
}

TEST_F(SplitTestFlagsTest, ThirtyOneFlagsTakeOneNumber) {
  g_number = 0x55555555 & 0x7FFFFFFF;  // alternating bits, lowest first: on, off, on, ...
  for (int i = 0; i < 31; ++i) {
    // Names of one length, so none is the stem of another.
    std::string name = std::string("Fx") + char('a' + i / 26) + char('a' + i % 26) + "zz";
    EXPECT_EQ(LGetSplitTestFlag(name.c_str()), i % 2 == 0) << name;
  }
  EXPECT_EQ(g_draws, 1);
  g_number = 0;
  EXPECT_FALSE(LGetSplitTestFlag("Lastflag"));
  EXPECT_EQ(g_draws, 2);
}

}  // namespace
