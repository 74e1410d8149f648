// The OFX reader: the SGML and XML forms, both message sets, character sets and entities,
// amounts and dates as tables, a table of hostile files, and ofxdump and ofxstatement, real
// programs of the format, agreeing with what we read.
#include "ledger/ofx_statement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "business/ledger/bank_statement.h"
#include "tests/ledger/ofx_files.h"
#include "tests/support/cpu_time.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

namespace {

// A copy of one statement line in plain standard types, so the results can be indexed, compared
// and kept after the LBankStatement they came from has gone out of scope. The amount is in minor
// units: -45.00 read with two digits is -4500.
struct Line {
  std::string date, id, description;
  int64_t amount;
};

// The statement's lines in list order.
std::vector<Line> Lines(const LBankStatement& statement) {
  std::vector<Line> out;
  // The lines form a linked list that ends at a null next, so a statement without lines gives an
  // empty vector. The order is left as the reader built it, because the tests check that order.
  for (const LBankStatementLine* l = statement.lines.First(); l; l = l->next)
    out.push_back({l->date.c_str(), l->id.c_str(), l->description.c_str(), l->amount});
  return out;
}

// Two ways in: Read takes a statement's bytes from memory and ReadFile takes a path, and tests
// that compare the two pass the same bytes through both. Write puts a file in the test's own
// folder and returns its path, ready to hand to ReadFile or to another program.
class OfxStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the running test's name, so tests can use the same file names without
    // meeting each other's files.
    m_folder = LTestHome() + "/ofx-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(m_folder.c_str(), 0700);
  }
  void TearDown() override { LTestRemoveTree(m_folder); }
  std::string Write(const std::string& name, const std::string& bytes) {
    LTestWriteFile(m_folder + "/" + name, bytes);
    return m_folder + "/" + name;
  }
  // Without an error pointer a message from the reader fails the test; with one the message is
  // handed back and the caller must judge it. The account and balance are taken over on both
  // paths, so the two members describe the latest Read.
  std::vector<Line> Read(const std::string& bytes, std::string* error = nullptr, int digits = 2) {
    LBankStatement statement;
    LShortString message;
    ReadOfxStatementBytes(digits, bytes, statement, message);
    if (error) *error = message.c_str();
    else EXPECT_STREQ(message.c_str(), "");
    m_account = statement.accountId.c_str();
    m_balance = statement.ledgerBalance;
    return Lines(statement);
  }
  // The message is handed back without being checked here, and two minor digits are fixed. Unlike
  // Read, this leaves m_account and m_balance as they were, so they can't be used to judge a file
  // read from its path.
  std::vector<Line> ReadFile(const std::string& path, std::string* error) {
    LBankStatement statement;
    LShortString message;
    ReadOfxStatement(2, path.c_str(), statement, message);
    *error = message.c_str();
    return Lines(statement);
  }
  std::string m_folder, m_account;
  int64_t m_balance = 0;
};

// The last transaction of the file comes first in the list. Missing decimals are filled up to two
// digits: "1250.5" gives 125050 and "5" gives 500. A description joins name and memo with "; ",
// and when one of them is absent the other stands alone without the separator.
TEST_F(OfxStatementTest, AnSgmlStatementGivesItsAccountBalanceAndLinesInReverseOrder) {
  const auto lines = Read(Sgml({{"20240302", "-45.00", "A1", "HARDWARE &amp; TOOLS", "Card purchase"},
                                {"20240305", "1250.5", "A2", "", "Transfer in"},
                                {"20240306120000", "5", "A3", "Interest", ""}}));
  EXPECT_EQ(m_account, "123456789");
  EXPECT_EQ(m_balance, 220550);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].id, "A3");
  EXPECT_EQ(lines[0].amount, 500);
  EXPECT_EQ(lines[0].description, "Interest");
  EXPECT_EQ(lines[1].description, "Transfer in");  // the memo alone
  EXPECT_EQ(lines[1].amount, 125050);
  EXPECT_EQ(lines[2].description, "HARDWARE & TOOLS; Card purchase");
  EXPECT_EQ(lines[2].amount, -4500);
  EXPECT_EQ(lines[2].date, "2024-03-02");
}

// The XML form closes every leaf: its end tags close the leaf, not the aggregate around it.
TEST_F(OfxStatementTest, TheXmlFormAndBothMessageSetsInOneFile) {
  // Xml writes a credit card set unless told otherwise, with its account 4111-XXXX and balance
  // -310.00 fixed in the helper; that is where the two expected values come from.
  const auto card = Read(Xml({{"20240310", "-310.00", "C1", "AIRLINE", ""}}));
  EXPECT_EQ(m_account, "4111-XXXX");
  EXPECT_EQ(m_balance, -31000);
  ASSERT_EQ(card.size(), 1u);
  EXPECT_EQ(card[0].description, "AIRLINE");

  // A bank set and a card set: one list, the account and balance of the later set.
  std::string both = Sgml({{"20240302", "-1.00", "B1", "BANK LINE", ""}});
  const std::string cardSet = Xml({{"20240303", "-2.00", "C2", "CARD LINE", ""}});
  // The slice runs from the card set's opening tag up to </OFX>, so it brings its own end tag
  // along. Placed before the </OFX> of the SGML text, it makes one document whose first set has
  // leaves without end tags and whose second has them closed.
  const size_t from = cardSet.find("<CREDITCARDMSGSRSV1>"), to = cardSet.find("</OFX>");
  both.insert(both.find("</OFX>"), cardSet.substr(from, to - from));
  const auto lines = Read(both);
  ASSERT_EQ(lines.size(), 2u);
  // The reverse order runs across both sets: the card line stands later in the file, so it comes
  // first.
  EXPECT_EQ(lines[0].description, "CARD LINE");
  EXPECT_EQ(lines[1].description, "BANK LINE");
  EXPECT_EQ(m_account, "4111-XXXX");
  EXPECT_EQ(m_balance, -31000);
}

// Transactions become lines as they close: only those of the statement's own list count, and a
// handed-over transaction leaves nothing of itself in the tree.
TEST_F(OfxStatementTest, OnlyTheStatementListsTransactionsAreLines) {
  const std::string base = Sgml({{"20240302", "-1.00", "B1", "BANK LINE", ""}});
  const std::string stray = "<STMTTRN>\r\n<DTPOSTED>20240303\r\n<TRNAMT>9\r\n<FITID>X1\r\n</STMTTRN>\r\n";
  // Works on a copy of base, so the cases don't build on each other. The marker has to occur in
  // base: for a text that isn't found, insert would throw on the position find returns.
  auto inserted = [&](const char* before, const std::string& what) {
    std::string s = base;
    s.insert(s.find(before), what);
    return s;
  };
  // Three cases place a complete transaction where it must not count, even inside a second,
  // well-formed response of the same set, and still expect the one line B1. The self-closing
  // element does stand in the right list, so it counts as a transaction with no leaves and is
  // refused for its empty date.
  struct Case {
    const char* what;
    std::string bytes;
    size_t lines;
    const char* error;
  } cases[] = {
      {"beside the list", inserted("<LEDGERBAL>", stray), 1, ""},
      {"in a second response", inserted("</BANKMSGSRSV1>", "<STMTTRNRS>\r\n<STMTRS>\r\n<BANKTRANLIST>\r\n" + stray +
                                                               "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n"), 1, ""},
      {"outside every set", inserted("</OFX>", stray), 1, ""},
      {"self-closing in the list", inserted("</BANKTRANLIST>", "<STMTTRN/>\r\n"), 1,
       "The date '' of a transaction is not a date."},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto lines = Read(c.bytes, &error);
    EXPECT_EQ(error, c.error) << c.what;
    // A case that expects an error has its message compared and nothing more; its line count is
    // not looked at.
    if (!*c.error) {
      ASSERT_EQ(lines.size(), c.lines) << c.what;
      EXPECT_EQ(lines[0].id, "B1") << c.what;
    }
  }

  std::vector<OfxTxn> many;
  for (int i = 0; i < 1000; ++i) many.push_back({"20240302", "-1.00", "T" + std::to_string(i), "NAME", "MEMO"});
  LOfxDocument doc;
  size_t handed = 0;
  // The callback gets each STMTTRN with the chain of elements around it, the nearest one last,
  // which is why back() must be BANKTRANLIST. The variable handed is both the count and the number
  // expected in the next identifier, so a transaction skipped, repeated or out of order fails on
  // its FITID.
  doc.HandOverElements("STMTTRN", [&](const LOfxDocument& d, uint32_t txn, const std::vector<uint32_t>& ancestors) {
    EXPECT_EQ(d.ElementText(d.FindChild(txn, "FITID")), "T" + std::to_string(handed));
    EXPECT_EQ(d.NameOf(ancestors.back()), "BANKTRANLIST");
    ++handed;
  });
  LShortString error;
  doc.Parse(Sgml(many), error);
  EXPECT_STREQ(error.c_str(), "");
  EXPECT_EQ(handed, 1000u);
  const size_t nodesOfMany = doc.NodeCount();
  // The second parse uses the same document and callback, and its one transaction is T0, so the
  // counter has to start again at 0 or the identifier check would expect T1000. Equal node counts
  // also show that the second tree replaced the first instead of being added to it.
  handed = 0;
  doc.Parse(Sgml({many[0]}), error);
  EXPECT_EQ(doc.NodeCount(), nodesOfMany);  // the same tree as a statement of one line
  // Node 0 is the root the search starts from and can't be anyone's child, so a result other than
  // 0 means the element was found. The elements around the handed-over transactions have to stay
  // in the tree.
  EXPECT_NE(doc.FindChild(doc.FindChild(doc.FindChild(0, "OFX"), "BANKMSGSRSV1"), "STMTTRNRS"), 0u);
}

TEST_F(OfxStatementTest, CharacterSetsAndEntitiesGiveUtf8) {
  // Each case ends in UTF-8, whatever it began as. Byte E9 is é in Windows-1252 and becomes C3 A9,
  // and byte 80 is the euro sign and becomes E2 82 AC. The reference 128512 is U+1F600, which
  // takes four bytes. Where the header names no character set, bytes that are already UTF-8 must
  // come through unchanged and not be converted a second time.
  struct Case {
    const char* what;
    std::string file;
    const char* description;
  } cases[] = {
      {"CHARSET 1252 bytes", Sgml({{"20240302", "-1", "X", "Caf\xe9 \x80 D\xe9p\xf4t", ""}}), "Caf\xc3\xa9 \xe2\x82\xac D\xc3\xa9p\xc3\xb4t"},
      {"decimal and hex references", Sgml({{"20240302", "-1", "X", "&#233;t&#xE9; &#x20AC;5 &#128512;", ""}}),
       "\xc3\xa9t\xc3\xa9 \xe2\x82\xac" "5 \xf0\x9f\x98\x80"},
      {"named entities", Sgml({{"20240302", "-1", "X", "&lt;A&gt; &quot;B&quot; &apos;C&apos;", ""}}), "<A> \"B\" 'C'"},
      {"XML in ISO-8859-1", Xml({{"20240302", "-1", "X", "Gar\xe7on", ""}}, "CREDITCARDMSGSRSV1", "ISO-8859-1"),
       "Gar\xc3\xa7on"},
      {"XML in UTF-8", Xml({{"20240302", "-1", "X", "Gar\xc3\xa7on", ""}}), "Gar\xc3\xa7on"},
      {"no character set, UTF-8 bytes",
       Sgml({{"20240302", "-1", "X", "Gar\xc3\xa7on", ""}}, "1", "0", "OFXHEADER:100\nCHARSET:NONE\n\n"), "Gar\xc3\xa7on"},
  };
  for (const Case& c : cases) {
    const auto lines = Read(c.file);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0].description, c.description) << c.what;
  }
}

TEST_F(OfxStatementTest, AmountsAreDecimalTextInMinorUnits) {
  // Digits beyond the minor unit round half away from zero: 0.005 gives 1, -0.005 gives -1 and
  // 0.004 gives 0. A single comma or point is the decimal mark, so "12,5" is 1250, while
  // "1,000.00" has two marks and is refused. Spaces around the number are dropped but one inside
  // it is refused. With two digits the largest accepted value here is 99999999999.99, and
  // 4294967296 shows that the result isn't cut to 32 bits.
  struct Case {
    const char* text;
    int digits;
    bool ok;
    int64_t units;
  } cases[] = {
      {"-12.29", 2, true, -1229}, {"5", 2, true, 500},          {"7", 0, true, 7},
      {"12,5", 2, true, 1250},    {"+0.005", 2, true, 1},       {"-0.005", 2, true, -1},
      {"0.004", 2, true, 0},      {"1.2345", 3, true, 1235},    {" 3.10 ", 2, true, 310},
      {"99999999999.99", 2, true, 9999999999999}, {"100000000000.00", 2, false, 0},
      {"4294967296", 2, true, 429496729600}, {"1e5", 2, false, 0},        {"1.2.3", 2, false, 0},
      {"1,000.00", 2, false, 0},  {"", 2, false, 0},            {"-", 2, false, 0},
      {"--1", 2, false, 0},       {"12 34", 2, false, 0},
  };
  for (const Case& c : cases) {
    int64_t units = 0;
    EXPECT_EQ(LParseOfxAmount(c.text, c.digits, &units), c.ok) << c.text;
    // The units are compared for accepted texts alone; for a refused one the return value is all
    // that is checked.
    if (c.ok) {
      EXPECT_EQ(units, c.units) << c.text;
    }
  }
}

TEST_F(OfxStatementTest, DatesAreRealDatesAndZonesMoveThemToLocalTime) {
  const char* zone = getenv("TZ");
  // The zone is copied before setenv, since changing the environment may invalidate what getenv
  // returned. Afterwards the pointer serves only to tell a variable that was unset from one that
  // was empty.
  const std::string saved = zone ? zone : "";
  setenv("TZ", "America/New_York", 1);
  tzset();
  // New York is five hours behind UTC on these days. 01:30 with [0:GMT] is therefore 20:30 on 2
  // March, and 01:30 with [+1] is 00:30 UTC, or 19:30 on 2 March. Noon with [-5:EST] stays noon. A
  // time without a zone is taken as local, so 23:59:59 keeps its day.
  struct Case {
    const char* text;
    bool ok;
    const char* localDate;  // the local date of the result
  } cases[] = {
      {"20240302", true, "2024-03-02"},
      {"20240302235959", true, "2024-03-02"},                 // local time, no zone
      {"20240303013000.000[0:GMT]", true, "2024-03-02"},      // 01:30 UTC is the evening before in New York
      {"20240303013000[0:GMT]", true, "2024-03-02"},          // the zone counts without milliseconds too
      {"20240303013000[+1]", true, "2024-03-02"},
      {"20240302120000.000[-5:EST]", true, "2024-03-02"},
      {"20240229", true, "2024-02-29"},
      {"20230229", false, ""},
      {"20241301", false, ""},
      {"20240132", false, ""},
      {"20240302250000", false, ""},
      {"2024030", false, ""},
      {"19691231", false, ""},
      {"2024-03-02", false, ""},
      {"20240302[99:XX]", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    time_t when = 0;
    EXPECT_EQ(ParseOfxDateTime(c.text, &when), c.ok) << c.text;
    if (!c.ok) continue;
    // The result is turned back into a local calendar date, because that is what a statement line
    // shows. struct tm counts years from 1900 and months from 0, hence the two additions.
    struct tm local = {};
    localtime_r(&when, &local);
    char date[48];
    snprintf(date, sizeof date, "%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    EXPECT_STREQ(date, c.localDate) << c.text;
  }
  // The zone belongs to the whole process, so later tests would inherit New York. The checks above
  // are EXPECTs for that reason too: an ASSERT would return from the test before this point and
  // leave the zone changed.
  if (zone) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// Outside input: every hostile file gives a clear message and no crash, fast.
constexpr char kNoTransactions[] = "The file holds no bank transactions that can be read.";

// CDATA sections of the XML form hold text as it stands, markup characters included; ofxdump reads
// the same lines.
TEST_F(OfxStatementTest, CdataSectionsKeepTheirText) {
  // In the third transaction the entity outside the section is decoded and the section's text is
  // joined to it, giving "Tea & cake". Its memo ends at the first "]]>", so of "x]]]]>" the text
  // "x]]" remains. The empty section in the second counts as no memo, so no "; " follows the name.
  const auto lines = Read(Xml({{"20240310", "-54.20", "C1", "<![CDATA[EFTPOS WDL HANDYWAY ALDI STORE]]>", ""},
                               {"20240311", "-3.00", "C2", "<![CDATA[A <B> & C]]>", "<![CDATA[]]>"},
                               {"20240312", "-1.00", "C3", "Tea &amp; <![CDATA[cake]]>", "<![CDATA[x]]]]>"}}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].description, "EFTPOS WDL HANDYWAY ALDI STORE");
  EXPECT_EQ(lines[1].description, "A <B> & C");
  EXPECT_EQ(lines[0].description, "Tea & cake; x]]");
  std::string error;
  (void)Read(Xml({{"20240310", "-1.00", "C1", "<![CDATA[never closed", ""}}), &error);
  EXPECT_NE(error.find("A CDATA section does not end with ']]>'"), std::string::npos) << error;
}

TEST_F(OfxStatementTest, HostileFilesGiveAMessage) {
  const std::string good = Sgml({{"20240302", "-45.00", "A1", "SHOP", ""}});
  // The limit of 64 levels includes OFX itself, so the 64th <A> is one too many. <OFX> takes 5
  // columns and 64 times <A> takes 192, which makes 197; the message names the column after that,
  // 198.
  std::string deep = "<OFX>";
  for (int i = 0; i < 1000000; ++i) deep += "<A>";
  std::string wide = Sgml({{"20240302", "-1", "A1", std::string(20u << 20, 'N'), ""}});
  std::string binary(4096, '\0');
  // 7919 is odd, so the low byte runs through all 256 values in a scrambled order and repeats
  // every 256 bytes. The file looks random but is the same on each run.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) & 0xFF);
  std::string nested = "<OFX><OFX><OFX>";
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // the start of the message
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), ""},
      {"truncated in a tag", good.substr(0, good.find("<NAME>") + 3), "Ln "},
      {"unclosed tag", "<OFX><BANKMSGSRSV1 attr=\"x", "Ln 1, Col 27: Tag <BANKMSGSRSV1> does not have a closing '>'"},
      {"bare ampersand", Sgml({{"20240302", "-1", "A1", "A & B", ""}}), "Ln 34, Col 10: Strings starting with an ampersand"},
      {"unknown entity", Sgml({{"20240302", "-1", "A1", "A &nbsp; B", ""}}), "Ln 34, Col 15: Invalid escaped ampersand"},
      {"reference to no character", Sgml({{"20240302", "-1", "A1", "&#xD800;&#0;", ""}}), "Ln 34, Col 15: Invalid"},
      {"reference beyond Unicode", Sgml({{"20240302", "-1", "A1", "&#99999999999;", ""}}), "Ln 34, Col 21: Invalid"},
      {"10^6 nested elements", deep, "Ln 1, Col 198: The elements are nested deeper than 64 levels."},
      {"a 20 MB field", wide, ""},
      {"binary", binary, "Error reading the OFX file."},
      {"nothing after the header", kSgmlHeader, "Error reading the OFX file."},
      {"no OFX element", "<HTML><BODY>not a statement</BODY></HTML>", "Error reading the OFX file."},
      {"five bytes", "<OFX>", "Error reading the OFX file."},
      {"TRNAMT beyond range", Sgml({{"20240302", "-123456789012345.00", "A1", "X", ""}}), "The amount '-123456789012345.00'"},
      {"TRNAMT not a number", Sgml({{"20240302", "1e9", "A1", "X", ""}}), "The amount '1e9'"},
      {"impossible date", Sgml({{"20240230", "-1", "A1", "X", ""}}), "The date '20240230' of a transaction is not a date."},
      {"repeated FITID", Sgml({{"20240302", "-1", "A1", "X", ""}, {"20240303", "-2", "A1", "Y", ""}}),
       "The transaction identifier A1 appears twice in the statement."},
      {"bad balance", Sgml({{"20240302", "-1", "A1", "X", ""}}, "1", "lots"), "The statement's ledger balance lots"},
      {"unknown character set", Sgml({}, "1", "0", "OFXHEADER:100\nENCODING:EBCDIC\n\n"),
       "The OFX file is written in the character set EBCDIC, which cannot be read."},
      {"unknown XML encoding", Xml({}, "CREDITCARDMSGSRSV1", "UTF-16"),
       "The OFX file is written in the character set UTF-16"},
      {"UTF-8 that is not", Xml({{"20240302", "-1", "A1", "\xff\xfe", ""}}), "The OFX file says it is UTF-8"},
      {"nested OFX", nested, kNoTransactions},
      {"stray end tags", "<OFX></A></B></C></OFX>", kNoTransactions},
      {"a statement without lines", Sgml({}), kNoTransactions},
      {"sign-on only", good.substr(0, good.find("<BANKMSGSRSV1>")) + "</OFX>\r\n", kNoTransactions},
      {"no transaction list", good.substr(0, good.find("<BANKTRANLIST>")) + "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>",
       kNoTransactions},
      {"an investment statement", Sgml({{"20240302", "-1", "A1", "X", ""}}).replace(
                                      good.find("BANKMSGSRSV1"), 12, "INVSTMTMSGSRSV1"), kNoTransactions},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto lines = Read(c.bytes, &error);
    EXPECT_EQ(error.compare(0, strlen(c.message), c.message), 0) << c.what << ": " << error;
    // The file, read in pieces, gives the same message and lines as its bytes in memory.
    std::string fileError;
    // The same file name is written again for each case, so the path read must see the new
    // content. Comparing the line counts as well catches a reader that gives the same message but
    // keeps different lines.
    const auto fileLines = ReadFile(Write("hostile.ofx", c.bytes), &fileError);
    EXPECT_EQ(fileError, error) << c.what;
    EXPECT_EQ(fileLines.size(), lines.size()) << c.what;
    // The truncated file has an empty message too, so the case is picked out by its name.
    if (*c.message == 0 && std::string(c.what) == "a 20 MB field") {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].description.size(), 259u);  // the cell keeps 259 bytes
    }
  }
}

// One statement and one error text go through all the calls. The last call has to clear the
// message left by the refused files and give its single line, so a reader that only wrote the
// message on failure would fail here. An empty path has its own message, while a missing file and
// a folder share one.
TEST_F(OfxStatementTest, TheFileIsReadFromItsPathWithinLimits) {
  LBankStatement statement;
  LShortString error;
  ReadOfxStatement(2, "", statement, error);
  EXPECT_STREQ(error.c_str(), "Unable to open the OFX file.");
  ReadOfxStatement(2, (m_folder + "/missing.ofx").c_str(), statement, error);
  EXPECT_STREQ(error.c_str(), "The file is empty or it is wrong OFX file");
  ReadOfxStatement(2, m_folder.c_str(), statement, error);  // a folder
  EXPECT_STREQ(error.c_str(), "The file is empty or it is wrong OFX file");
  // A 1 GB file is refused by its size, before it is read (the file is sparse).
  const std::string huge = m_folder + "/huge.ofx";
  const int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Extending an empty file this way sets its size to 1,073,741,824 bytes without writing them,
  // four times the 256 MB limit, so the test needs hardly any disk space.
  ASSERT_EQ(ftruncate(fd, 1LL << 30), 0);
  close(fd);
  ReadOfxStatement(2, huge.c_str(), statement, error);
  EXPECT_STREQ(error.c_str(), "The file is larger than 256 MB and is not read as a bank statement.");
  ReadOfxStatement(2, Write("a.ofx", Sgml({{"20240302", "-45.00", "A1", "SHOP", ""}})).c_str(), statement, error);
  EXPECT_STREQ(error.c_str(), "");
  EXPECT_EQ(statement.LineCount(), 1u);
}

// Crafted statements of about 300 KB cost the reader less than 60 times what a statement of one line
// with a long name of the same size does, in either form: 2,000 lines (each made, checked and its
// identifier compared: 4 to 6 times under the sanitizers) and as many lines each with leaves the reader does not know;
// every line of the first is read. A reader that walked the lines to add one, or compared each identifier with every
// earlier one, would take thousands of times as long. Reading either holds less than three times
// the file's size at once (about once).
TEST_F(OfxStatementTest, CraftedStatementsCostAboutWhatAPlainOneOfTheSameSizeDoes) {
  const int count = 2000;
  for (const bool xml : {false, true}) {
    auto form = [&](const std::vector<OfxTxn>& txns) { return xml ? Xml(txns) : Sgml(txns); };
    std::vector<OfxTxn> many, unknown;
    for (int i = 0; i < count; ++i) {
      many.push_back({"20240302", "-1.00", "ID" + std::to_string(i), "N", ""});
      // The unknown leaves are smuggled in through the name, since the helpers offer no place for
      // them. In XML the text closes NAME, adds three elements and opens NAME again, so that the
      // helper's own end tag fits. In SGML a line break is enough to end the leaf.
      unknown.push_back({"20240302", "-1.00", "U" + std::to_string(i),
                         xml ? "N</NAME><X1>a</X1><X2>b</X2><X3>c</X3><NAME>N" : "N\r\n<X1>a\r\n<X2>b\r\n<X3>c", ""});
    }
    struct Case {
      const char* what;
      std::string bytes;
    } cases[] = {{"many lines", form(many)}, {"unknown leaves", form(unknown)}};
    for (Case& c : cases) {
      // A one-line statement is measured first and its name then padded by the difference, so both
      // texts have the same number of bytes and the times can be compared. The condition keeps the
      // unsigned subtraction from wrapping around; if the crafted text were the shorter one, the
      // ASSERT on the sizes would stop the test.
      const std::string one = form({{"20240302", "-1.00", "P1", "N", ""}});
      const std::string plain =
          form({{"20240302", "-1.00", "P1", std::string(c.bytes.size() > one.size() ? c.bytes.size() - one.size() : 0, 'N') + "N", ""}});
      ASSERT_EQ(plain.size(), c.bytes.size()) << c.what;
      auto read = [](const std::string& bytes) {
        LBankStatement statement;
        LShortString error;
        ReadOfxStatementBytes(2, bytes, statement, error);
        return statement.LineCount();
      };
      EXPECT_EQ(read(plain), 1u) << c.what;
      // Comparing addresses tells the first case from the second, which works because the loop
      // takes its cases by reference.
      if (&c == &cases[0]) {
        EXPECT_EQ(read(c.bytes), size_t(count));
      }
      // The bound is a ratio of two CPU times taken in the same build, not a number of seconds, so
      // a slow machine or a sanitizer slows both sides and doesn't by itself break the test.
      const double plainSeconds = LTestLeastCpuSeconds([&] { read(plain); });
      const double seconds = LTestLeastCpuSeconds([&] { read(c.bytes); });
      EXPECT_LT(seconds, 60 * plainSeconds) << (xml ? "XML " : "SGML ") << c.what << ": " << seconds << " s against "
                                            << plainSeconds << " s";
      const size_t held = LTestPeakHeapBytes([&] { read(c.bytes); });
      EXPECT_LT(held, 3 * c.bytes.size()) << (xml ? "XML " : "SGML ") << c.what;
    }
  }
}

// A file of many pieces: UTF-8 characters, a comment and an element cut by the ends of pieces, a
// header that ends beyond the first piece, and an error far into the file, each read from the
// path as from its bytes.
TEST_F(OfxStatementTest, AFileReadInPiecesReadsAsItsBytes) {
  std::vector<OfxTxn> txns;
  std::string name;
  // The name is 200 bytes long, which makes each transaction about 300 bytes and the whole
  // statement about 1.2 MB.
  for (int i = 0; i < 100; ++i) name += "\xC3\xA9";  // é: two bytes, no character set named
  for (int i = 0; i < 4000; ++i) txns.push_back({"20240302", "-1." + std::to_string(i % 100), "T" + std::to_string(i), name, ""});
  const std::string header = "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n";
  std::string plain = Sgml(txns, "1", "0", header);
  std::string commented = plain;
  commented.insert(commented.find("<BANKTRANLIST>"), "<!-- " + std::string(600u << 10, '-') + " -->");
  // T3000 is a transaction whose amount is "-1.0", because 3000 % 100 is 0, and the search depends
  // on that text. The 12 bytes replaced are the tag and the amount. Changing how the amounts are
  // made means changing this search too.
  std::string late = plain;
  late.replace(late.find("<TRNAMT>-1.0\r\n<FITID>T3000"), 12, "<TRNAMT>1e9\r\n");
  // The new header holds one line of 300 KB and replaces the one plain starts with, which substr
  // cuts off; with both left in, the old header would stand in the markup.
  const std::string longHeader = "OFXHEADER:100\r\n" + std::string(300u << 10, 'X') + ":1\r\n\r\n" + plain.substr(header.size());
  // The leading space of the second case moves all later bytes by one, so a two-byte é that lay
  // whole beside the end of a piece in the first case can be cut by it in the second. A line count
  // of 0 marks the case that must fail.
  struct Case {
    const char* what;
    std::string bytes;
    size_t lines;
  } cases[] = {{"at each shift", plain, 4000}, {"shifted one byte", " " + plain, 4000},
               {"a comment", commented, 4000}, {"an error far in", late, 0}, {"a long header", longHeader, 4000}};
  for (const Case& c : cases) {
    std::string bytesError, fileError;
    const auto bytesLines = Read(c.bytes, &bytesError);
    const auto fileLines = ReadFile(Write("pieces.ofx", c.bytes), &fileError);
    EXPECT_EQ(fileError, bytesError) << c.what;
    if (c.lines == 0) {
      EXPECT_EQ(fileError.compare(0, 11, "The amount "), 0) << fileError;
      continue;
    }
    EXPECT_EQ(bytesError, "") << c.what;
    ASSERT_EQ(fileLines.size(), c.lines) << c.what;
    ASSERT_EQ(bytesLines.size(), c.lines) << c.what;
    // ASSERT rather than EXPECT, so the first difference ends the test instead of filling the
    // output with thousands of them.
    for (size_t i = 0; i < c.lines; ++i) {
      ASSERT_EQ(fileLines[i].description, bytesLines[i].description) << c.what << " line " << i;
      ASSERT_EQ(fileLines[i].amount, bytesLines[i].amount) << c.what << " line " << i;
    }
    EXPECT_EQ(fileLines[0].description.substr(0, 2), "\xC3\xA9") << c.what;  // read as UTF-8, not converted
  }
  // A markup error beyond the first piece is placed by line and column of the whole file.
  std::string broken = plain;
  // An ampersand with no semicolon after it is put into the identifier of transaction 3500, about
  // 1 MB into the file. The place itself isn't written into the test; what matters is that both
  // ways of reading report the same one.
  broken.replace(broken.find("<FITID>T3500"), 12, "<FITID>T&x");
  std::string bytesError, fileError;
  Read(broken, &bytesError);
  ReadFile(Write("broken.ofx", broken), &fileError);
  EXPECT_EQ(bytesError.compare(0, 3, "Ln "), 0) << bytesError;
  EXPECT_EQ(fileError, bytesError);
}

// ---- Real programs of the format -----------------------------------------------------------

// What ofxdump prints of each transaction: FITID -> (date as "Mon D YYYY" parts, amount, name).
std::map<std::string, std::vector<std::string>> Dump(const std::string& path, std::string& account) {
  std::string out;
  // Its diagnostics go to standard error, which the shell drops; the path is an argument.
  LTestRun({"/bin/sh", "-c", "/usr/bin/ofxdump \"$1\" 2>/dev/null", "sh", path}, &out);
  std::map<std::string, std::vector<std::string>> byId;
  std::vector<std::string> current(3);
  size_t start = 0;
  // Cuts at the first ": ", so a value that contains the same two characters is kept whole.
  auto value = [](const std::string& line) { return line.substr(line.find(": ") + 2); };
  // Walks the output line by line, and a last line without a line break is still read. Comparing
  // find with 0 asks whether the line starts with the label. The account is overwritten whenever
  // it is printed, so the last one stays.
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    if (line.find("    Account ID: ") == 0) account = value(line);
    if (line.find("    Date posted: ") == 0) current[0] = value(line);
    if (line.find("    Total money amount: ") == 0) current[1] = value(line);
    if (line.find("    Name of payee or transaction description: ") == 0) current[2] = value(line);
    // A transaction is stored when its identifier line comes, with the fields gathered since its
    // block began.
    if (line.find("    Financial institution's ID for this transaction: ") == 0) byId[value(line)] = current;
    // This line opens a new transaction. The fields are emptied so that one the program doesn't
    // print stays empty and doesn't keep the value of the transaction before.
    if (line.find("ofx_proc_transaction") == 0) current.assign(3, "");
  }
  return byId;
}

// Reads one file with both programs and matches the transactions by identifier, so their order
// doesn't matter. The ASSERTs leave this helper only and not the test that called it, so a caller
// that changed the time zone still gets to restore it.
void ExpectOfxdumpAgrees(const std::string& path, int64_t expectedLines) {
  std::string account;
  const auto dumped = Dump(path, account);
  LBankStatement statement;
  LShortString error;
  ReadOfxStatement(2, path.c_str(), statement, error);
  ASSERT_STREQ(error.c_str(), "") << path;
  const auto ours = Lines(statement);
  ASSERT_EQ(static_cast<int64_t>(ours.size()), expectedLines);
  ASSERT_EQ(dumped.size(), ours.size()) << path;
  // ofxdump names the account as its bank id and account id.
  EXPECT_EQ(account.substr(account.size() - statement.accountId.Length()), statement.accountId.c_str());
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (const Line& line : ours) {
    // Checked before at(), which would throw for an identifier that ofxdump didn't report.
    ASSERT_TRUE(dumped.count(line.id)) << line.id;
    const auto& theirs = dumped.at(line.id);
    // "Sat Mar  2 10:59:00 2024 UTC": month, day and year.
    const int month = std::stoi(line.date.substr(5, 2)), day = std::stoi(line.date.substr(8, 2));
    // The day is padded with a space to two places, as in "Mar  2". The year is looked for
    // separately because the time of day stands between them.
    char expected[32];
    snprintf(expected, sizeof expected, "%s %2d", kMonths[month - 1], day);
    EXPECT_NE(theirs[0].find(expected), std::string::npos) << line.id << " " << theirs[0];
    EXPECT_NE(theirs[0].find(line.date.substr(0, 4)), std::string::npos) << theirs[0];
    char amount[32];
    // The sign is written on its own because whole-number division would lose it for small
    // amounts: -50 / 100 is 0, yet the text must be "-0.50". In the same way 7 gives "0.07" and
    // -1229 gives "-12.29".
    snprintf(amount, sizeof amount, "%s%lld.%02lld", line.amount < 0 ? "-" : "",
             static_cast<long long>(llabs(line.amount) / 100), static_cast<long long>(llabs(line.amount) % 100));
    EXPECT_EQ(theirs[1], amount) << line.id;
    // A prefix test: our description may go on with "; " and the memo after the name.
    EXPECT_EQ(line.description.rfind(theirs[2], 0), 0u) << line.id << ": " << theirs[2];
  }
}

TEST_F(OfxStatementTest, OfxdumpReadsWhatWeRead) {
  const char* zone = getenv("TZ");
  const std::string saved = zone ? zone : "";
  // With UTC set for this process and for programs that inherit its environment, a date can't fall
  // on different days just because the two sides use different zones.
  setenv("TZ", "UTC", 1);
  tzset();
  ExpectOfxdumpAgrees(Write("sgml.ofx", Sgml({{"20240302", "-45.00", "A1", "HARDWARE &amp; TOOLS", "Card"},
                                              {"20240305120000", "1250.5", "A2", "Caf\xe9 D\xe9p\xf4t", ""},
                                              {"20240306", "0.07", "A3", "Interest", ""}})),
                      3);
  ExpectOfxdumpAgrees(Write("xml.ofx", Xml({{"20240310", "-310.00", "C1", "AIRLINE", ""},
                                            {"20240311", "12.00", "C2", "REFUND &amp; CREDIT", ""}},
                                           "BANKMSGSRSV1")),
                      2);
  ExpectOfxdumpAgrees(Write("cdata.ofx", Xml({{"20240312", "-54.20", "C3", "<![CDATA[EFTPOS WDL HANDYWAY ALDI STORE]]>", ""}},
                                             "BANKMSGSRSV1")),
                      1);
  if (zone) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// ofxstatement turns a CSV statement into OFX (header in a comment, one line of markup,
// self-closing empty elements); we read what it wrote.
TEST_F(OfxStatementTest, WeReadWhatOfxstatementWrites) {
  // The script takes the CSV columns as date, memo, amount and payee, and numbers the rows from
  // T0. The balance 100.25 is set in the script, which is where the expected 10025 comes from. The
  // test needs Python with the ofxstatement package.
  const std::string script = Write("write.py",
                                   "import sys, csv, datetime\n"
                                   "from decimal import Decimal\n"
                                   "from ofxstatement.statement import Statement, StatementLine\n"
                                   "from ofxstatement.ofx import OfxWriter\n"
                                   "st = Statement(bank_id='BANK1', account_id='ACC-77', currency='EUR')\n"
                                   "st.end_balance = Decimal('100.25')\n"
                                   "for i, row in enumerate(csv.reader(open(sys.argv[1], encoding='utf-8'))):\n"
                                   "    line = StatementLine(id='T%d' % i, date=datetime.datetime.strptime(row[0], "
                                   "'%Y-%m-%d'), memo=row[1], amount=Decimal(row[2]))\n"
                                   "    line.payee = row[3]\n"
                                   "    st.lines.append(line)\n"
                                   "sys.stdout.write(OfxWriter(st).toxml())\n");
  // The "&" and "<" are there so that the writer has to escape them and our reader has to turn
  // them back. The amount 2500 has no decimals and must still come out as 250000.
  const std::string csv = Write("statement.csv",
                                "2024-03-02,SHOP & CO caf\xc3\xa9,-12.29,SHOP\n2024-03-04,March salary,2500,ACME <Ltd>\n");
  std::string ofx;
  ASSERT_EQ(LTestRun({"/usr/bin/python3", script, csv}, &ofx), 0);
  const auto lines = Read(ofx);
  EXPECT_EQ(m_account, "ACC-77");
  EXPECT_EQ(m_balance, 10025);
  ASSERT_EQ(lines.size(), 2u);
  // The payee arrives as the name and the CSV text as the memo, so the payee leads. The second row
  // comes first because of the reversed order, which leaves T0 at index 1.
  EXPECT_EQ(lines[0].description, "ACME <Ltd>; March salary");
  EXPECT_EQ(lines[0].amount, 250000);
  EXPECT_EQ(lines[1].description, "SHOP; SHOP & CO caf\xc3\xa9");
  EXPECT_EQ(lines[1].amount, -1229);
  EXPECT_EQ(lines[1].id, "T0");
  EXPECT_EQ(lines[1].date, "2024-03-02");
  ExpectOfxdumpAgrees(Write("written.ofx", ofx), 2);
}

}  // namespace
