// Bank statement import: balanced postings against the allocation account, checked whole before
// anything posts, a statement imported twice (or by two processes at once) posting once, and the
// XML transactions file read into presets of the cash operation.
#include "ledger/bank_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/ledger_entries.h"
#include "ledger/reconciliation.h"
#include "tests/ledger/bank_fixture.h"

namespace {

using BankImportTest = LBankTest;

const std::vector<OfxTxn> kMarch = {{"20240302", "-45.00", "A1", "HARDWARE", "Card"},
                                    {"20240305", "1250.00", "A2", "TRANSFER IN", ""},
                                    {"20240306", "-12.50", "A3", "MONTHLY FEE", ""}};

TEST_F(BankImportTest, EachLinePostsABalancedTransactionAgainstItsAllocation) {
  auto rows = RowsOf(Sgml(kMarch));
  ASSERT_EQ(rows.size(), 3u);
  rows[0].allocation = "6200";  // the fee line (listed first) goes to bank fees
  LStatementImportResult result;
  ASSERT_TRUE(Import(rows, result).IsSaved());
  EXPECT_EQ(result.posted, (std::vector<std::string>{"PMT10000", "REC10000", "PMT10001"}));
  EXPECT_EQ(Options("RefNumberPayment"), 10002);
  LLedgerTransaction fee;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, fee, "2024-03-06", "PMT10000"));
  EXPECT_STREQ(fee.m_journal.c_str(), "Payments");
  ASSERT_EQ(fee.LineCount(), 2);
  EXPECT_STREQ(fee.m_lines.First()->account.c_str(), "1110");
  EXPECT_EQ(fee.m_lines.First()->amount, -1250);
  EXPECT_STREQ(fee.m_lines.First()->extras.FindValue("FITID"), "A3");
  EXPECT_STREQ(fee.m_lines.First()->next->account.c_str(), "6200");
  // The first import's other rows go to the default expense and income accounts.
  EXPECT_EQ(Field("6200", "TotalBalance"), 1250);
  EXPECT_EQ(Field("6110", "TotalBalance"), 4500);
  EXPECT_EQ(Field("4910", "TotalBalance"), -125000);
  ExpectBooksAgree();
  // The next import defaults to the allocation used last, for payments and receipts alike.
  LShortString allocation;
  LDefaultImportAllocation(m_profile, false, allocation);
  EXPECT_STREQ(allocation.c_str(), "6110");
}

TEST_F(BankImportTest, AStatementImportedTwiceOrOverlappingPostsEachLineOnce) {
  LStatementImportResult first, again, overlap;
  ASSERT_TRUE(Import(RowsOf(Sgml(kMarch)), first).IsSaved());
  ASSERT_TRUE(Import(RowsOf(Sgml(kMarch)), again).IsSaved());
  EXPECT_TRUE(again.posted.empty());
  ASSERT_EQ(again.skipped.size(), 3u);
  EXPECT_EQ(again.skipped[0], "2024-03-06 MONTHLY FEE -$12.50");
  // The next statement repeats the last line: only the new one posts.
  ASSERT_TRUE(Import(RowsOf(Sgml({kMarch[2], {"20240310", "-8.00", "A4", "COFFEE", ""}})), overlap).IsSaved());
  EXPECT_EQ(overlap.posted.size(), 1u);
  EXPECT_EQ(overlap.skipped.size(), 1u);
  // The same FITID in another account is another line.
  LStatementImportResult savings;
  ASSERT_TRUE(Import(RowsOf(Sgml(kMarch)), savings, "Savings").IsSaved());
  EXPECT_EQ(savings.posted.size(), 3u);
  ExpectBooksAgree();
}

// A statement of one line, FITID 0001, of a bank and account.
std::string StatementOf(const char* bank, const char* account, const char* amount) {
  std::string ofx = Sgml({{"20240302", amount, "0001", "CARD PAYMENT", ""}}, account);
  ofx.replace(ofx.find("121000248"), 9, bank);
  return ofx;
}

struct StatementIdentityCase {
  const char* what;
  const char* bank;
  const char* account;
  const char* amount;
  bool olderBooks;         // the first line was recorded by older books, under the older key
  const char* renumberTo;  // the ledger account takes this number between the two statements
  bool postsAgain;
};

class StatementIdentityTest : public LBankTest, public ::testing::WithParamInterface<StatementIdentityCase> {};

// A bank gives a FITID once per bank account only: a line is the same line only in a statement of
// the same bank and account. A line that older books keyed by the ledger account and FITID stays
// recorded, and so do the lines of an account renumbered since. Each case records the line of a
// first statement, then reads the second's in the reconciliation and imports it.
TEST_P(StatementIdentityTest, AStatementLineIsKnownByItsBankAccountAndFitid) {
  const StatementIdentityCase& c = GetParam();
  const std::string first = StatementOf("900000001", "11111111", "-42.00");
  if (c.olderBooks) {
    LShortString older;
    LOlderStatementLineKey("1110", "2024-03-02", "0001", "CARD PAYMENT", -4200, 1, older);
    ASSERT_EQ(mkdir((m_business + "/StatementLines").c_str(), 0700), 0);
    LTestWriteFile(m_business + "/StatementLines/1110.txt",
                   std::string("Key=") + older.c_str() +
                       "&Account=1110&Date=2024-03-02&Amount=-4200&FITID=0001&Description=CARD%20PAYMENT&Reference=PMT9\n");
  } else {
    LStatementImportResult result;
    ASSERT_TRUE(Import(RowsOf(first), result).IsSaved());
    ASSERT_EQ(result.posted.size(), 1u);
  }
  const char* account = "1110";
  if (c.renumberTo) {
    LAccountPropertiesInput input;
    ASSERT_TRUE(LReadAccountProperties(m_profile, "1110", input));
    input.newNumber = c.renumberTo;
    input.numberChange = LAccountPropertiesInput::kNumberChangeYes;
    ASSERT_TRUE(SaveAccountProperties(m_profile, input).ok);
    account = c.renumberTo;
  }
  const std::string second = StatementOf(c.bank, c.account, c.amount);

  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-31", true, true));
  LTestWriteFile(PathOf("second.ofx"), second);
  LBankStatement statement;
  LShortString error;
  ReadOfxStatement(m_profile.CurrencyDigits(), PathOf("second.ofx").c_str(), statement, error);
  ASSERT_TRUE(model.LoadStatement(statement));
  ASSERT_EQ(model.StatementRows().size(), 1u);
  EXPECT_EQ(model.StatementRows()[0].recorded, !c.postsAgain);

  LStatementImportResult result;
  ASSERT_TRUE(Import(RowsOf(second, "second.ofx"), result).IsSaved());
  EXPECT_EQ(result.posted.size(), c.postsAgain ? 1u : 0u);
  EXPECT_EQ(result.skipped.size(), c.postsAgain ? 0u : 1u);
  const int64_t moved = (c.olderBooks ? 0 : -4200) + (c.postsAgain ? -9999 : 0);  // every second line that posts is -99.99
  EXPECT_EQ(Field(account, "TotalBalance"), moved);
  ExpectBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementIdentityTest,
    ::testing::Values(
        StatementIdentityCase{"OtherBank", "900000002", "22222222", "-99.99", false, nullptr, true},
        StatementIdentityCase{"OtherAccountOfTheBank", "900000001", "22222222", "-99.99", false, nullptr, true},
        StatementIdentityCase{"SameBankAndAccount", "900000001", "11111111", "-42.00", false, nullptr, false},
        StatementIdentityCase{"AccountRenumbered", "900000001", "11111111", "-42.00", false, "1105", false},
        // Older books kept no bank account: their line stands for its FITID in any statement.
        StatementIdentityCase{"OlderKey", "900000002", "22222222", "-42.00", true, nullptr, false},
        StatementIdentityCase{"OlderKeyAccountRenumbered", "900000001", "11111111", "-42.00", true, "1105", false}),
    [](const ::testing::TestParamInfo<StatementIdentityCase>& info) { return std::string(info.param.what); });

// Lines without an identifier (a CSV statement) are known by date, amount, memo and their
// ordinal among equal lines: two equal coffees post twice, and again not at all.
TEST_F(BankImportTest, EqualLinesWithoutIdentifiersPostOnceEach) {
  std::vector<LStatementImportRow> rows(3);
  const char* memos[] = {"COFFEE", "COFFEE", "BOOKS"};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].date = "2024-03-02";
    rows[i].description.AssignText(memos[i]);
    rows[i].amount = -350;
  }
  LStatementImportResult first, again;
  ASSERT_TRUE(Import(rows, first).IsSaved());
  EXPECT_EQ(first.posted.size(), 3u);
  ASSERT_TRUE(Import(rows, again).IsSaved());
  EXPECT_TRUE(again.posted.empty());
  EXPECT_EQ(again.skipped.size(), 3u);
  ExpectBooksAgree();
}

TEST_F(BankImportTest, TheRowsAreCheckedWholeBeforeAnythingPosts) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<LStatementImportRow>&);
    const char* message;
  } cases[] = {
      {"a zero amount", [](std::vector<LStatementImportRow>& r) { r[2].amount = 0; },
       "Invalid amount in one or more entries."},
      {"an empty memo", [](std::vector<LStatementImportRow>& r) { r[2].description.Clear(); },
       "Invalid description in one or more entries."},
      {"an unknown allocation", [](std::vector<LStatementImportRow>& r) { r[2].allocation = "9999"; },
       "The line \"HARDWARE; Card\" cannot be posted: "},
      {"an impossible date", [](std::vector<LStatementImportRow>& r) { r[1].date = "2024-02-30"; },
       "Invalid date in one or more entries."},
  };
  for (const Case& c : cases) {
    auto rows = RowsOf(Sgml(kMarch));
    c.spoil(rows);
    LStatementImportResult result;
    const LOperationOutcome outcome = Import(rows, result);
    ASSERT_TRUE(outcome.IsRefused()) << c.what;
    EXPECT_EQ(std::string(outcome.message.c_str()).rfind(c.message, 0), 0u) << c.what << ": " << outcome.message.c_str();
    EXPECT_EQ(LedgerText(), "") << c.what;
  }
  // Unticking the bad row lets the rest post.
  auto rows = RowsOf(Sgml(kMarch));
  rows[2].amount = 0;
  rows[2].ticked = false;
  LStatementImportResult result;
  ASSERT_TRUE(Import(rows, result).IsSaved());
  EXPECT_EQ(result.posted.size(), 2u);
  LStatementImportResult none;
  EXPECT_TRUE(Import(rows, none, "").IsRefused());
  EXPECT_TRUE(Import(rows, none, "Rent").IsRefused());  // not a cash account
}

// The file import reads the statement twice and holds a step at a time: what it posts, and the
// record of each line, are those of the window's rows of the same statement, over several steps,
// an ordinal of equal lines counted in the rows' order as theirs is.
TEST_F(BankImportTest, AFileImportPostsAsTheStatementsRowsWould) {
  LSetBankImportRowsPerStep(2);
  const std::vector<OfxTxn> txns = {{"20240302", "-3.50", "C1", "COFFEE", ""},
                                    {"20240302", "-3.50", "", "COFFEE", ""},
                                    {"20240302", "-3.50", "", "COFFEE", ""},
                                    {"20240305", "1250.00", "A2", "TRANSFER IN", ""},
                                    {"20240306", "-12.50", "A3", "MONTHLY FEE", ""}};
  // The lines without an identifier have no FITID element.
  std::string ofx = Sgml(txns);
  for (size_t at; (at = ofx.find("<FITID>\r\n")) != std::string::npos;) ofx.erase(at, 9);
  const std::string path = PathOf("streamed.ofx");
  LTestWriteFile(path, ofx);
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  LStatementImportResult streamed, again, rows;
  const LOperationOutcome outcome = ImportOfxStatementFile(m_profile, "Bank", path.c_str(), "ann", answers, streamed);
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_EQ(streamed.posted, (std::vector<std::string>{"PMT10000", "PMT10001", "PMT10002", "REC10000", "PMT10003"}));
  EXPECT_EQ(Field("1110", "TotalBalance"), 125000 - 3 * 350 - 1250);
  EXPECT_EQ(Field("6110", "TotalBalance"), 3 * 350 + 1250);
  ExpectBooksAgree();
  ASSERT_TRUE(ImportOfxStatementFile(m_profile, "Bank", path.c_str(), "ann", answers, again).IsSaved());
  EXPECT_TRUE(again.posted.empty());
  EXPECT_EQ(again.skipped.size(), 5u);
  ASSERT_TRUE(Import(RowsOf(ofx), rows).IsSaved());
  EXPECT_TRUE(rows.posted.empty());
  EXPECT_EQ(rows.skipped.size(), 5u);
  LSetBankImportRowsPerStep(0);
}

// A step of many lines posts them in parts: each part moves the balances the part before left.
TEST_F(BankImportTest, AFileOfManyLinesPostsEachOfThem) {
  std::vector<OfxTxn> txns;
  int64_t paid = 0;
  for (int i = 0; i < 600; ++i) {
    txns.push_back({"202403" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1), "-" + std::to_string(i % 50 + 1) + ".25",
                    "L" + std::to_string(i), "LINE " + std::to_string(i), ""});
    paid += (i % 50 + 1) * 100 + 25;
  }
  const std::string path = PathOf("long.ofx");
  LTestWriteFile(path, Sgml(txns));
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  LStatementImportResult result;
  ASSERT_TRUE(ImportOfxStatementFile(m_profile, "Bank", path.c_str(), "ann", answers, result).IsSaved());
  EXPECT_EQ(result.posted.size(), 600u);
  EXPECT_EQ(Field("1110", "TotalBalance"), -paid);
  EXPECT_EQ(Field("6110", "TotalBalance"), paid);
  ExpectBooksAgree();
}

TEST_F(BankImportTest, AFileImportIsCheckedWholeBeforeAnythingPosts) {
  LSetBankImportRowsPerStep(2);
  std::vector<OfxTxn> zeroLast = kMarch;
  zeroLast.push_back({"20240307", "0.00", "A4", "NOTHING", ""});
  std::vector<OfxTxn> twice = kMarch;
  twice.push_back(kMarch[0]);
  const struct {
    const char* what;
    std::string ofx;
    const char* message;
  } cases[] = {
      {"a zero amount in the last step", Sgml(zeroLast), "Invalid amount in one or more entries."},
      {"a FITID twice", Sgml(twice), "The bank statement cannot be read: The transaction identifier A1"},
      {"a file cut off in its statement", Sgml(kMarch).substr(0, Sgml(kMarch).find("</BANKTRANLIST>")),
       "The bank statement cannot be read: "},
  };
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  for (const auto& c : cases) {
    const std::string path = PathOf("refused.ofx");
    LTestWriteFile(path, c.ofx);
    LStatementImportResult result;
    const LOperationOutcome outcome = ImportOfxStatementFile(m_profile, "Bank", path.c_str(), "ann", answers, result);
    ASSERT_TRUE(outcome.IsRefused()) << c.what;
    EXPECT_EQ(std::string(outcome.message.c_str()).rfind(c.message, 0), 0u) << c.what << ": " << outcome.message.c_str();
    EXPECT_EQ(LedgerText(), "") << c.what;
  }
  LStatementImportResult none;
  EXPECT_TRUE(ImportOfxStatementFile(m_profile, "Bank", PathOf("missing.ofx").c_str(), "ann", answers, none).IsRefused());
  LSetBankImportRowsPerStep(0);
}

// Two processes import the same statement at the same moment: every line posts exactly once.
TEST_F(BankImportTest, TwoProcessesImportingOneStatementPostItOnce) {
  std::vector<OfxTxn> txns;
  for (int i = 0; i < 40; ++i)
    txns.push_back({"20240302", "-" + std::to_string(i + 1) + ".00", "T" + std::to_string(i), "LINE " + std::to_string(i), ""});
  const std::string path = PathOf("both.ofx");
  LTestWriteFile(path, Sgml(txns));
  const std::vector<std::string> argv = {LTestHelperPath("statement_importer"), m_business, path, "Bank"};
  const auto statuses = LTestRunAtOnce({argv, argv}, m_business + "/go");
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  size_t lines = 0;
  for (const std::string& l : {LedgerText()}) lines = std::count(l.begin(), l.end(), '\n');
  EXPECT_EQ(lines, 1u + 80u);  // the day file's name line and two lines per transaction
  EXPECT_EQ(Field("1110", "TotalBalance"), -(40 * 41 / 2) * 100);
  ExpectBooksAgree();
}

// Books from before kept one record per imported line in the table BankLines: those lines stay
// recorded for the import, for the posting of one line and for the statement matching, while the
// lines posted now go to the account's file.
TEST_F(BankImportTest, LinesRecordedAsRecordsByOlderBooksStayRecorded) {
  LShortString fee;
  LOlderStatementLineKey("1110", "2024-03-06", "A3", "MONTHLY FEE", -1250, 1, fee);
  ASSERT_EQ(mkdir((m_business + "/BankLines").c_str(), 0700), 0);
  LTestWriteFile(m_business + "/BankLines/" + fee.c_str() + ".dat",
                 "Account=1110&Date=2024-03-06&Amount=-1250&FITID=A3&Description=MONTHLY%20FEE&Reference=PMT9");
  LStatementImportResult result;
  ASSERT_TRUE(Import(RowsOf(Sgml(kMarch)), result).IsSaved());
  EXPECT_EQ(result.posted, (std::vector<std::string>{"REC10000", "PMT10000"}));
  EXPECT_EQ(result.skipped, (std::vector<std::string>{"2024-03-06 MONTHLY FEE -$12.50"}));

  LStatementLineIdentity line;
  line.key = "";
  line.olderKey = fee.c_str();
  line.account = "1110";
  line.date = "2024-03-06";
  line.id = "A3";
  line.description = "MONTHLY FEE";
  line.amount = -1250;
  bool posted = false;
  EXPECT_EQ(LPostStatementLineOnce(m_profile, line,
                                   [&](LShortString&) {
                                     posted = true;
                                     return true;
                                   }),
            LStatementLinePosting::kRecorded);
  EXPECT_FALSE(posted);

  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-31", true, true));
  LBankStatement statement;
  LShortString error;
  ReadOfxStatement(m_profile.CurrencyDigits(), PathOf("statement.ofx").c_str(), statement, error);
  ASSERT_TRUE(model.LoadStatement(statement));
  ASSERT_EQ(model.StatementRows().size(), 3u);
  for (const LReconcileStatementRow& row : model.StatementRows()) EXPECT_TRUE(row.recorded) << row.description.c_str();

  std::vector<LRecordedStatementLine> lines;
  ASSERT_TRUE(LListRecordedStatementLines(m_business.c_str(), "1110", lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].reference, "PMT9");
  EXPECT_EQ(lines[1].reference, "REC10000");
  EXPECT_EQ(lines[1].id, "A2");
  EXPECT_EQ(lines[1].amount, 125000);
  EXPECT_EQ(lines[2].reference, "PMT10000");
  EXPECT_STREQ(lines[2].description.c_str(), "HARDWARE; Card");
  EXPECT_TRUE(LTestExists(m_business + "/StatementLines/1110.txt"));
  EXPECT_FALSE(LTestExists(m_business + "/BankLines/" + lines[1].key.c_str() + ".dat")) << "nothing new in BankLines";
  ExpectBooksAgree();
}

// What a reader outside a store step may find in an account's file: a line cut off at its end (a
// step being committed) counts once it is whole; a file put in its place is read from its start.
TEST_F(BankImportTest, TheRecordedLinesAreReadAsTheFileGrows) {
  ASSERT_EQ(mkdir((m_business + "/StatementLines").c_str(), 0700), 0);
  const std::string path = m_business + "/StatementLines/1110.txt";
  LTestWriteFile(path, "Key=k1&Account=1110\nKey=k2&Acc");
  LRecordedStatementLines lines(m_business.c_str(), "1110");
  ASSERT_TRUE(lines.Refresh());
  EXPECT_TRUE(lines.Has("k1", nullptr));
  EXPECT_FALSE(lines.Has("k2", nullptr));
  std::ofstream(path, std::ios::app) << "ount=1110\n";
  ASSERT_TRUE(lines.Refresh());
  EXPECT_TRUE(lines.Has("k2", nullptr));
  const std::string replaced = path + ".new";
  LTestWriteFile(replaced, "Key=k3&Account=1110\n");
  ASSERT_EQ(rename(replaced.c_str(), path.c_str()), 0);
  ASSERT_TRUE(lines.Refresh());
  EXPECT_TRUE(lines.Has("k3", nullptr));
  EXPECT_FALSE(lines.Has("k1", nullptr));
  unlink(path.c_str());
  ASSERT_TRUE(lines.Refresh());
  EXPECT_FALSE(lines.Has("k3", nullptr));
}

TEST_F(BankImportTest, TheTransactionsFileBecomesPresetsOrAClearError) {
  const std::string good = PathOf("good.xml");
  LTestWriteFile(good,
                 "<?xml version=\"1.0\"?><root><transactions>"
                 "<transaction><date>2024-3-2</date><type>1</type><reference>R1</reference>"
                 "<accountname>Bank</accountname><memo>Deposit</memo><amount>1250.5</amount></transaction>"
                 "<transaction><amount>-0.07</amount></transaction>"
                 "<transaction><date>2024-03-04 10:30:00</date><type>0</type><amount>99999999999.99</amount></transaction>"
                 "</transactions></root>");
  std::vector<LCashTransactionValues> presets;
  LLongString error;
  ASSERT_TRUE(ReadTransactionsXmlFile(m_profile, good.c_str(), "2026-12-16", presets, error)) << error.c_str();
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_FALSE(presets[0].payment);
  EXPECT_STREQ(presets[0].date.c_str(), "2024-03-02");
  EXPECT_STREQ(presets[0].amount.c_str(), "$1,250.50");
  EXPECT_STREQ(presets[0].account.c_str(), "Bank");
  EXPECT_STREQ(presets[0].memo.c_str(), "Deposit");
  EXPECT_TRUE(presets[1].payment);
  EXPECT_STREQ(presets[1].date.c_str(), "2026-12-16");
  EXPECT_STREQ(presets[2].date.c_str(), "2024-03-04");

  const char* prefix = "You tried to import transactions, but there are errors in the file:\n\r";
  struct Case {
    const char* what;
    std::string body;
    std::string message;
  } cases[] = {
      {"a date before 1970", "<transactions><transaction><date>1969-12-31</date><amount>1</amount></transaction></transactions>",
       std::string(prefix) + "wrong 'date' value"},
      {"an impossible date", "<transactions><transaction><date>2024-02-30</date><amount>1</amount></transaction></transactions>",
       std::string(prefix) + "wrong 'date' value"},
      {"an amount that is no number",
       "<transactions><transaction><amount>1</amount></transaction><transaction><amount>ten</amount></transaction></transactions>",
       std::string(prefix) + "'amount' should be numeric"},
      {"an amount beyond the ledger", "<transactions><transaction><amount>1e300</amount></transaction></transactions>",
       std::string(prefix) + "'amount' should be numeric"},
      {"a missing amount", "<transactions><transaction><memo>x</memo></transaction></transactions>",
       std::string(prefix) + "'amount' should be numeric"},
      {"no transactions element", "<other/>", prefix},
  };
  for (const Case& c : cases) {
    const std::string path = PathOf("bad.xml");
    LTestWriteFile(path, "<?xml version=\"1.0\"?><root>" + c.body + "</root>");
    EXPECT_FALSE(ReadTransactionsXmlFile(m_profile, path.c_str(), "2026-12-16", presets, error)) << c.what;
    EXPECT_TRUE(presets.empty()) << c.what;  // nothing is offered from a file with an error
    EXPECT_EQ(std::string(error.c_str()), c.message) << c.what;
  }
  EXPECT_FALSE(ReadTransactionsXmlFile(m_profile, PathOf("missing.xml").c_str(), "2026-12-16", presets, error));
  EXPECT_NE(std::string(error.c_str()).find("missing.xml"), std::string::npos);
}

}  // namespace
