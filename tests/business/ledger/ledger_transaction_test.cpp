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
               {"+123456789012345.00", 9999999999900LL, true}};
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
  FormatLedgerLine(*txn.m_lines, text);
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
  EXPECT_EQ(txn.m_lines->description.Length(), 259u);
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
