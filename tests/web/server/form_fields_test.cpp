// The form field readers: one table of values read as texts, integers and flags, from the
// request's parameters and from a form kept in a session value.
#include "web/server/form_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/text/string_map.h"
#include "tests/support/temp_folder.h"
#include "web/server/web_session.h"

namespace {

struct FieldCase {
  const char* encoded;  // the field as a browser sends it
  const char* text;
  int number;           // read with the default 77
  int64_t number64;     // read with the default 77
  bool flag;            // read with the default true
};

const FieldCase kFields[] = {
    {"v=", "", 77, 77, true},  // empty: the defaults
    {"v=1", "1", 1, 1, true},
    {"v=10", "10", 10, 10, true},
    {"v=0", "0", 0, 0, false},
    {"v=-7", "-7", -7, -7, false},
    {"v=%2B12", "+12", 12, 12, false},
    {"v=+12", " 12", 12, 12, false},
    {"v=%20%2042", "  42", 42, 42, false},
    {"v=12ab", "12ab", 12, 12, true},
    {"v=1yes", "1yes", 1, 1, true},
    {"v=ab", "ab", 0, 0, false},
    {"v=true", "true", 0, 0, false},
    {"v=99999999999", "99999999999", INT_MAX, 99999999999, false},
    {"v=-99999999999", "-99999999999", INT_MIN, -99999999999, false},
    {"v=a%0D%0Ab%26c%3Dd+e", "a\r\nb&c=d e", 0, 0, false},
    {"v=%C3%A9%E2%80%A8", "\xC3\xA9\xE2\x80\xA8", 0, 0, false},
    {"v=%09%0A-5", "\t\n-5", -5, -5, false},
    {"v=99999999999999999999", "99999999999999999999", INT_MAX, INT64_MAX, false},
    {"v=-99999999999999999999", "-99999999999999999999", INT_MIN, -INT64_MAX, false},
};

void ExpectFields(const LStringMap& fields, const FieldCase& c) {
  EXPECT_STREQ(LGetMapValue(fields, "v", "absent"), c.text) << c.encoded;
  EXPECT_EQ(LGetMapInt(fields, "v", 77), c.number) << c.encoded;
  EXPECT_EQ(LGetMapInt64(fields, "v", 77), c.number64) << c.encoded;
  EXPECT_EQ(LGetMapFlag(fields, "v", true), c.flag) << c.encoded;
}

TEST(FormFields, ValuesReadAsTextsNumbersAndFlags) {
  for (const auto& c : kFields) {
    LStringMap fields;
    fields.ParseUrlEncoded(c.encoded);
    ExpectFields(fields, c);
  }
  // An absent field, or no name, gives every default.
  LStringMap fields;
  fields.ParseUrlEncoded("w=1");
  EXPECT_STREQ(LGetMapValue(fields, "v", "absent"), "absent");
  EXPECT_EQ(LGetMapValue(fields, nullptr, nullptr), nullptr);
  EXPECT_EQ(LGetMapInt(fields, "v", -3), -3);
  EXPECT_EQ(LGetMapInt64(fields, "v", -3), -3);
  EXPECT_FALSE(LGetMapFlag(fields, "v", false));
  EXPECT_TRUE(LGetMapFlag(fields, "v", true));
}

class FormFieldsSessionTest : public LTempFolderTest {};

// A form a page keeps in the session reads field for field as the request it came from.
TEST_F(FormFieldsSessionTest, AFormKeptInTheSessionReadsAsTheRequestDid) {
  LWebSessionStore store(PathOf("SessionData").c_str(), nullptr);
  LWebSession session(&store);
  ASSERT_TRUE(session.Create(false));
  for (const auto& c : kFields) {
    session.SetValue("kept", c.encoded);
    LStringMap fields;
    LReadSessionForm(session, "kept", &fields);
    ExpectFields(fields, c);
  }
  LStringMap fields;
  LReadSessionForm(session, "none", &fields);
  EXPECT_TRUE(fields.IsEmpty());
}

// A form written into the session reads back field for field, whatever bytes its values hold,
// and replaces the form the value held before.
TEST_F(FormFieldsSessionTest, AFormWrittenIntoTheSessionReadsBackWhole) {
  LWebSessionStore store(PathOf("SessionData").c_str(), nullptr);
  LWebSession session(&store);
  ASSERT_TRUE(session.Create(false));
  session.SetValue("kept", "old=1&v=stale");
  for (const auto& c : kFields) {
    LStringMap written;
    written.Set("v", c.text);
    written.Set("a&b=c", "x");
    LWriteSessionForm(session, "kept", written);
    LStringMap fields;
    LReadSessionForm(session, "kept", &fields);
    ExpectFields(fields, c);
    EXPECT_STREQ(LGetMapValue(fields, "a&b=c", ""), "x") << c.encoded;
    EXPECT_STREQ(LGetMapValue(fields, "old", "absent"), "absent") << c.encoded;
  }
}

}  // namespace
