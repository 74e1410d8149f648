#include "business/ledger/ledger_transaction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(LedgerAmount, WrittenForms) {
  struct Case {
    int64_t cents;
    const char* text;
  } cases[] = {{0, "+0.00"},
               {-5, "-0.05"},
               {123456, "+1234.56"},
               {300000000000LL, "+3000000000.00"},
               {INT64_MIN, "-92233720368547758.08"},
               {INT64_MAX, "+92233720368547758.07"}};
  for (const Case& c : cases) {
    LShortString text;
    FormatLedgerAmount(c.cents, text);
    EXPECT_STREQ(text.c_str(), c.text);
  }
}

TEST(LedgerAmount, ReadingIsLenientButReportsOddForms) {
  struct Case {
    const char* text;
    int64_t cents;
    bool wellFormed;
  } cases[] = {{"-12.34", -1234, true},    {"12.34-", -1234, false},        {"- 12.34", -1234, false},
               {"+1,234.56", 123456, false}, {"12.345", 1234, false},       {"+0.00", 0, true},
               {"+12.5", 1250, false},       {"abc", 0, false},             {"", 0, false},
               {"+123456789012345.00", 9999999999900LL, true},
               // The written form's edges: the most digits it takes at once, leading zeros, and the
               // shape of it with a byte that is no digit.
               {"+99999999999.99", 9999999999999LL, true},  {"-00012.30", -1230, true},
               {"+1.0a", 100, false},         {"+-1.00", -100, false},       {"-1 .05", -105, false}};
  for (const Case& c : cases) {
    bool wellFormed = !c.wellFormed;
    EXPECT_EQ(ParseLedgerAmount(c.text, &wellFormed), c.cents) << c.text;
    EXPECT_EQ(wellFormed, c.wellFormed) << c.text;
  }
}

TEST(LedgerLine, RoundTripWithControlBytesQuotesAndExtras) {
  LLedgerTransaction txn("2024-03-07", "SLS10004", "Sales");
  txn.AddLine("1200", "Tab\there\nand \"quoted\"", -5, "clerk&co=1", "VAT 20%", "INV-7");
  LStringLongTemplate<char> text;
  FormatLedgerLine(*txn.m_lines.First(), text);
  EXPECT_EQ(std::string(text.c_str()),
            "\"2024-03-07\",\"SLS10004\",\"Sales\",\"1200\",\"\",\"Tab here and \"\"quoted\"\"\",\"-0.05\","
            "\"Tax=VAT%2020%25&UserName=clerk%26co%3D1\",\"INV-7\"\r\n");
  LLedgerLine back;
  std::string line(text.c_str(), text.Length() - 2);
  EXPECT_TRUE(ParseLedgerLine(back, line.c_str()));
  EXPECT_STREQ(back.description.c_str(), "Tab here and \"quoted\"");
  EXPECT_EQ(back.amount, -5);
  EXPECT_STREQ(back.extras.FindValue("Tax"), "VAT 20%");
  EXPECT_STREQ(back.extras.FindValue("UserName"), "clerk&co=1");
  EXPECT_STREQ(back.source.c_str(), "INV-7");
}

TEST(LedgerLine, LongDescriptionIsCutAndMalformedLinesAreFlagged) {
  LLedgerTransaction txn("2024-03-07", "GJ1", "General");
  txn.AddLine("1110", std::string(300, 'd').c_str(), 1, "", "", "");
  EXPECT_EQ(txn.m_lines.First()->description.Length(), 259u);
  LLedgerLine line;
  // Missing fields read as empty texts and the line is flagged, never thrown away.
  EXPECT_FALSE(ParseLedgerLine(line, "\"2024-03-07\",\"GJ1\",\"General\",\"1110\""));
  EXPECT_STREQ(line.account.c_str(), "1110");
  EXPECT_TRUE(line.source.IsEmpty());
  EXPECT_FALSE(ParseLedgerLine(line, "\"2024-03-07\",\"GJ1\",\"General\",\"1110\",\"\",\"x\",\"12,50\",\"\",\"\""));
  EXPECT_EQ(line.amount, 125000);  // read as far as it can be, and reported
  EXPECT_FALSE(
      ParseLedgerLine(line, "\"2024-03-07\",\"GJ1\",\"General\",\"1110\",\"\",\"x\",\"+1.00\",\"\",\"\",\"extra\""));
}

// The amount-only reading that the balance engine and the rebuild use must see every line as
// the whole reading does: the same date, account, amount and verdict, whatever the line's form.
TEST(LedgerLine, AmountReadingAgreesWithTheWholeReading) {
  const std::string longAccount(300, 'a');
  // 130 two-byte characters: cut at 259 bytes, the last whole character ends at 258.
  std::string wideAccount;
  for (int i = 0; i < 130; ++i) wideAccount += "\xC3\xA9";
  const std::string wideKept = wideAccount.substr(0, 258);
  struct Case {
    std::string text;
    const char* date;
    const char* account;  // null: the long account cut to 259 bytes
    int64_t amount;
    bool wellFormed;
  } cases[] = {
      {"\"2024-03-07\",\"GJ1\",\"General\",\"1110\",\"\",\"d\",\"+12.50\",\"UserName=a&Tax=\",\"\"", "2024-03-07",
       "1110", 1250, true},
      {" 2024-03-08 , GJ2,General, 1210 ,,desc, -0.05 ,,src", "2024-03-08", "1210", -5, true},
      {"\"2024-03-09\",\"R\",\"J\",\"4110\",\"\",\"a, \"\"b\"\", c\",\"-1.00\",\"\",\"\"", "2024-03-09", "4110", -100,
       true},
      {"\"2024-03-10\"x,\"R\",\"J\",\"4,110\",\"\",\"\",\"+1.00\",\"\",\"\"", "2024-03-10", "4,110", 100, true},
      {"\"2024-03-07\",\"GJ1\",\"General\",\"1110\"", "2024-03-07", "1110", 0, false},
      {"\"2024-03-07\",\"GJ1\",\"General\",\"1110\",\"\",\"x\",\"+1.00\",\"\",\"\",\"extra\"", "2024-03-07", "1110",
       100, false},
      {"\"2024-03-07\",\"GJ1\",\"General\",\"1110\",\"\",\"x\",\"12,50\",\"\",\"\"", "2024-03-07", "1110", 125000,
       false},
      {"\"2024-03-07\",\"GJ1\",\"General\",\"1110\",\"\",\"x\",\"1.00\",\"\",\"\"", "2024-03-07", "1110", 100, false},
      {"\"2024-03-07\",\"GJ1\",\"General\",\"" + longAccount + "\",\"\",\"x\",\"+2.00\",\"\",\"\"", "2024-03-07",
       nullptr, 200, true},
      {"\"2024-03-07\",\"GJ1\",\"General\",\"" + wideAccount + "\",\"\",\"x\",\"+2.00\",\"\",\"\"", "2024-03-07",
       wideKept.c_str(), 200, true},
      {"\"2024-03-07\",\"GJ1", "2024-03-07", "", 0, false},
      {"", "", "", 0, false},
  };
  for (const Case& c : cases) {
    LLedgerLine whole, amounts;
    amounts.description = "kept";
    const bool wholeResult = ParseLedgerLine(whole, c.text.c_str());
    EXPECT_EQ(ParseLedgerLineAmount(amounts, c.text.c_str()), wholeResult) << c.text;
    EXPECT_EQ(wholeResult, c.wellFormed) << c.text;
    EXPECT_STREQ(amounts.date.c_str(), whole.date.c_str()) << c.text;
    EXPECT_STREQ(amounts.account.c_str(), whole.account.c_str()) << c.text;
    EXPECT_EQ(amounts.amount, whole.amount) << c.text;
    EXPECT_STREQ(whole.date.c_str(), c.date) << c.text;
    EXPECT_EQ(std::string(whole.account.c_str()), c.account ? c.account : longAccount.substr(0, 259)) << c.text;
    EXPECT_EQ(whole.amount, c.amount) << c.text;
    EXPECT_STREQ(amounts.description.c_str(), "kept") << c.text;  // the other fields are left alone
    // In place: the same date, account and amount, as views of the line or of the line's texts.
    LLedgerLine inPlace;
    std::string_view date, account;
    EXPECT_EQ(ParseLedgerLineInPlace(inPlace, c.text.c_str(), date, account), wholeResult) << c.text;
    EXPECT_EQ(date, std::string_view(whole.date.c_str())) << c.text;
    EXPECT_EQ(account, std::string_view(whole.account.c_str())) << c.text;
    EXPECT_EQ(inPlace.amount, whole.amount) << c.text;
  }
}
