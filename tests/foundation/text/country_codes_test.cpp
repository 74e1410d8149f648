/*
 * Checks that country names and two-letter codes lead to each other, and that the table behind
 * them has the expected size and shape.
 */
#include "foundation/text/country_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(CountryCodes, LookupsAreExact) {
  struct Case {
    const char* name;
    const char* code;
  } cases[] = {
      {"United Kingdom", "GB"}, {"Haiti", "HI"},      {"Chad", "TD"},      {"Tonga", "TO"},
      {"East Timor", "TL"},     {"Yugoslavia", "YU"}, {"Germany", "DE"},   {"Switzerland", "CH"},
      {"United States (USA)", "US"}, {"Vatican City State", "VA"}, {"Netherlands Antilles", "AN"},
      {"Congo, The Democratic Republic of The", "CD"}, {"Cote d'Ivoire", "CI"}, {"Zimbabwe", "ZW"},
      {"Afghanistan", "AF"},
  };
  // Each pair is looked up in both directions, so a name and its code must both match byte for
  // byte.
  for (const auto& c : cases) {
    EXPECT_STREQ(LCountryNameToCode(c.name), c.code) << c.name;
    EXPECT_STREQ(LCountryCodeToName(c.code), c.name) << c.code;
  }
  // A miss gives an empty text, not null: other case, a trailing blank, an unknown code and a null
  // argument all end there.
  EXPECT_STREQ(LCountryNameToCode("united kingdom"), "");
  EXPECT_STREQ(LCountryNameToCode("United Kingdom "), "");
  EXPECT_STREQ(LCountryCodeToName("gb"), "");
  EXPECT_STREQ(LCountryCodeToName("HT"), "");
  EXPECT_STREQ(LCountryNameToCode(nullptr), "");
  EXPECT_STREQ(LCountryCodeToName(nullptr), "");
}

TEST(CountryCodes, TableShape) {
  size_t count = 0;
  const LCountryEntry* table = LCountryTable(&count);
  ASSERT_EQ(count, 239u);
  EXPECT_STREQ(table[0].name, "Afghanistan");
  EXPECT_STREQ(table[238].name, "Zimbabwe");
  std::set<std::string> codes, names;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(strlen(table[i].code), 2u) << table[i].name;
    for (const char* p = table[i].code; *p; ++p) EXPECT_TRUE(*p >= 'A' && *p <= 'Z') << table[i].name;
    // A set drops duplicates, so its size equals the count only if no code and no name occurs
    // twice.
    codes.insert(table[i].code);
    names.insert(table[i].name);
  }
  EXPECT_EQ(codes.size(), count);  // every code leads back to its own entry
  EXPECT_EQ(names.size(), count);
}

}  // namespace
