/*
 * Checks three helpers of the business context: which texts count as a number, how typed amounts
 * are normalised under a business's decimal symbol, and when the MultiBus folder holds another
 * business. The first needs no business; the other two write Misc records as raw text and then ask
 * the helper.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "business/context/profile.h"
#include "tests/business/context/business_fixture.h"

TEST(BusinessHelpers, LooksLikeNumber) {
  struct Case {
    const char* text;
    // One digit is enough after blanks, a single sign and points: "+..9" and "7x" count, "--1" and
    // "$5" do not.
    bool expected;
  } cases[] = {{" -.5", true}, {".", false},  {"-", false},  {"abc", false}, {"7x", true}, {"", false},
               {"   ", false}, {"+..9", true}, {"--1", false}, {"\t12", true}, {"$5", false}};
  for (const Case& c : cases) EXPECT_EQ(LooksLikeNumber(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_FALSE(LooksLikeNumber(nullptr));
}

class NormalizeAmountTest : public LBusinessTest {};

TEST_F(NormalizeAmountTest, CommaDecimalAndPointDefault) {
  // Record text is percent-encoded, so %2C stores a comma as the decimal symbol.
  WriteMisc(m_business, "Options", "DecimalSymbol=%2C&ThousandsSymbol=.");
  LProfile comma;
  ASSERT_TRUE(comma.Open(m_business.c_str()));
  LProfile point;
  ASSERT_TRUE(point.Open(""));
  struct Case {
    const LProfile* profile;
    const char* text;
    bool ok;
    // Accepted text loses its thousands commas, "1,234.50" becoming "1234.50"; refused text comes
    // back unchanged.
    const char* result;
  } cases[] = {
      {&comma, "1234,50", true, "1234,50"},  {&comma, "1.234,50", false, "1.234,50"},
      {&comma, "12a", false, "12a"},         {&comma, "", true, ""},
      {&comma, "12.5", true, "12.5"},        {&point, "1,234.50", true, "1234.50"},
      {&point, "1.2.3", false, "1.2.3"},     {&point, "-5", false, "-5"},
      {&point, ",,7", true, "7"},            {nullptr, "3,000.25", true, "3000.25"},
  };
  for (const Case& c : cases) {
    LShortString text(c.text);
    EXPECT_EQ(NormalizeAmountText(c.profile, text), c.ok) << c.text;
    EXPECT_STREQ(text, c.result) << c.text;
  }
}

class OtherBusinessesTest : public LBusinessTest {};

TEST_F(OtherBusinessesTest, OnlyNamedBusinessesCountAndNothingIsCreated) {
  // This test owns the MultiBus folder for its duration: other businesses would change the answer.
  std::string saved = m_shared + "/MultiBus.saved";
  // A non-empty folder left under this name would make the rename fail.
  LTestRemoveTree(saved);
  ASSERT_EQ(rename(m_multiBus.c_str(), saved.c_str()), 0);
  EXPECT_FALSE(HasOtherBusinesses());  // no MultiBus folder
  ASSERT_EQ(mkdir(m_multiBus.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(m_business.c_str(), 0700), 0);
  EXPECT_FALSE(HasOtherBusinesses());  // a business without a Company record
  EXPECT_FALSE(LTestExists(m_business + "/Misc"));
  WriteMisc(m_business, "Company", "Name=");
  EXPECT_FALSE(HasOtherBusinesses());
  // These three carry real names, so only their folder names or the symbolic link can keep them
  // from counting.
  WriteMisc(m_multiBus + "/.trash", "Company", "Name=Old");
  WriteMisc(m_multiBus + "/__MACOSX", "Company", "Name=Old");
  std::string outside = Folder() + "/elsewhere";
  WriteMisc(outside, "Company", "Name=Outside");
  ASSERT_EQ(symlink(outside.c_str(), (m_multiBus + "/link").c_str()), 0);
  EXPECT_FALSE(HasOtherBusinesses());
  WriteMisc(m_business, "Company", "Name=Acme%20Ltd");
  EXPECT_TRUE(HasOtherBusinesses());

  // The saved folder can't be renamed over one that still has entries.
  LTestRemoveTree(m_multiBus);
  ASSERT_EQ(rename(saved.c_str(), m_multiBus.c_str()), 0);
}
