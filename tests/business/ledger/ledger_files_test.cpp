/*
 * Posts, removes and reads ledger transactions in a scratch business, then compares the day files
 * byte for byte and the stored account balances number for number with hand-worked results.
 * Posting a transaction appends its lines to the day file of its date and moves the month and
 * total balances of its accounts, so most scenarios check both sides. Refusals are checked by
 * showing that neither side moved. Many scenarios end by recomputing the balances from the day
 * files, which catches a disagreement that the single checks miss. The later tests add competing
 * processes, books held by another lock, and damaged stored numbers.
 */
#include "business/ledger/ledger_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/reconcile_files.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/business/tax/job_test_support.h"

namespace {

// Joins the path by hand rather than through GetLedgerDayFilePath, so that function can be tested
// against it. The date is not normalised: callers pass the stored form with leading zeros, as
// 2024-03-07.
std::string DayFile(const std::string& business, const char* date) { return business + "/Ledger/" + date + ".csv"; }

}  // namespace

// The number in a month field counts months as year * 12 + month - 1: March 2024 is 2024 * 12 + 2
// = 24290, and April is 24291.
TEST_F(LLedgerTest, PostAppendsLinesAndMovesMonthAndTotalBalances) {
  Post("2024-03-07", "GJ10000", "1110", "4110", 12345);
  Post("2024-03-20", "GJ10001", "1110", "4110", 100);
  Post("2024-04-01", "GJ10002", "6110", "1110", 5000);
  std::string text = LTestReadFile(DayFile(m_business, "2024-03-07"));
  EXPECT_EQ(text,
            "\"2024-03-07\",\"GJ10000\",\"General\",\"1110\",\"\",\"debit\",\"+123.45\",\"Tax=&UserName=clerk\",\"\"\r\n"
            "\"2024-03-07\",\"GJ10000\",\"General\",\"4110\",\"\",\"credit\",\"-123.45\",\"Tax=&UserName=clerk\",\"\"\r\n");
  // Both March postings land in one month field although they lie in different day files: 12345 +
  // 100 = 12445.
  EXPECT_EQ(Field("1110", "Balance24290"), 12445);
  EXPECT_EQ(Field("1110", "Balance24291"), -5000);
  // BalanceFirst stays at the earliest month with lines; the later April posting must not move it.
  EXPECT_EQ(Field("1110", "BalanceFirst"), 24290);
  // The total runs over all months: 12445 - 5000 = 7445.
  EXPECT_EQ(Field("1110", "TotalBalance"), 7445);
  EXPECT_EQ(Field("4110", "IsAccountUsed"), 1);
  struct stat st;
  ASSERT_EQ(stat(DayFile(m_business, "2024-03-07").c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type; the books may be read and written
  // by their owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Three transactions of two lines each.
  EXPECT_EQ(ExpectLedgerInvariants(), 6u);
}

// Transactions posted together in a step leave the day files and balances that posting each in
// turn leaves; a refusal of one of them, or no open step, posts none of them.
TEST_F(LLedgerTest, TransactionsPostedTogetherLeaveWhatPostingEachLeaves) {
  // The rows are picked to overlap: three fall on one day, 1110 is in every one of them, February
  // comes after April so the first month has to move back, and the last has a negative amount,
  // which turns its debit line into a credit.
  struct Row {
    const char* date;
    const char* reference;
    const char* debit;
    const char* credit;
    int64_t amount;
  } rows[] = {{"2024-03-07", "GJ1", "1110", "4110", 12345}, {"2024-03-07", "GJ2", "6110", "1110", 45},
              {"2024-04-01", "GJ3", "1110", "4910", 700},   {"2024-02-29", "GJ4", "1110", "4110", 1},
              {"2024-03-07", "GJ5", "1110", "4110", -345}};
  // The returned pointers refer to transactions owned by kept, so kept must outlive their use.
  // Each call adds five new transactions to kept but returns pointers to just those five. An empty
  // unknownAt matches no reference and leaves every row valid.
  const auto make = [&](std::vector<std::unique_ptr<LLedgerTransaction>>& kept, const char* unknownAt) {
    std::vector<const LLedgerTransaction*> out;
    for (const Row& row : rows) {
      kept.push_back(std::make_unique<LLedgerTransaction>(row.date, row.reference, "General"));
      kept.back()->AddLine(row.debit, "debit", row.amount, "clerk", "", "");
      // Swaps in an account that the chart lacks, so exactly one transaction of the batch has to
      // be refused.
      kept.back()->AddLine(strcmp(row.reference, unknownAt) == 0 ? "9999" : row.credit, "credit", -row.amount, "clerk",
                           "", "");
      out.push_back(kept.back().get());
    }
    return out;
  };
  std::vector<std::unique_ptr<LLedgerTransaction>> kept;
  LShortString error;
  EXPECT_FALSE(PostLedgerTransactionsInStep(Data(), make(kept, ""), error)) << "no step is open";
  {
    LRecordStoreStep step;
    // The bad transaction is third, with two good ones ahead of it and two behind; a posting that
    // checked and wrote one by one would already have written GJ1 and GJ2.
    EXPECT_FALSE(PostLedgerTransactionsInStep(Data(), make(kept, "GJ3"), error));
    EXPECT_NE(std::string(error.c_str()).find("9999 of transaction GJ3"), std::string::npos) << error.c_str();
  }
  // GJ1 and GJ2 belong in this file, so its absence shows that the good transactions of the
  // refused batch were not written either.
  EXPECT_FALSE(LTestExists(DayFile(m_business, "2024-03-07")));
  EXPECT_EQ(Field("1110", "TotalBalance"), 0);
  {
    LRecordStoreStep step;
    ASSERT_TRUE(PostLedgerTransactionsInStep(Data(), make(kept, ""), error)) << error.c_str();
    // The step has to be committed before the files are compared, and it must be closed before the
    // single postings below.
    ASSERT_TRUE(step.Commit());
  }
  // The same postings one by one into a second business.
  const std::string other = m_business + "-each";
  // This folder is a sibling of the test's business, not inside it, so the test removes it itself
  // at the end.
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  for (const char* account : {"1110", "4110", "4910", "6110"}) LTestAddAccount(other.c_str(), account, account, 1);
  // The rows are posted in the same order as in the batch, because the day files are compared byte
  // for byte and hold lines in the order of posting.
  for (const LLedgerTransaction* txn : make(kept, "")) ASSERT_TRUE(PostLedgerTransaction(other.c_str(), *txn, error));
  for (const char* day : {"2024-02-29", "2024-03-07", "2024-04-01"})
    EXPECT_EQ(LTestReadFile(DayFile(m_business, day)), LTestReadFile(DayFile(other, day))) << day;
  for (const char* account : {"1110", "4110", "4910", "6110"}) {
    LDataRecord together, each;
    ASSERT_TRUE(together.Load((m_business + "/Accounts").c_str(), account));
    ASSERT_TRUE(each.Load((other + "/Accounts").c_str(), account));
    // The default of -1 tells a missing field from a stored zero, so a field that one way of
    // posting writes and the other leaves out shows up as a difference.
    for (const char* name : {"Balance24289", "Balance24290", "Balance24291", "BalanceFirst", "TotalBalance",
                             "IsAccountUsed"})
      EXPECT_EQ(together.GetInt64(name, -1), each.GetInt64(name, -1)) << account << " " << name;
  }
  // The three March rows that touch 1110 give 12345 - 45 - 345 = 11955; the row of 2024-03-07 with
  // the negative amount lowers the balance.
  EXPECT_EQ(Field("1110", "Balance24290"), 12345 - 45 - 345);
  // The February row is fourth in the batch, after March and April, and still becomes the first
  // month.
  EXPECT_EQ(Field("1110", "BalanceFirst"), 24289);
  EXPECT_EQ(ExpectLedgerInvariants(), 10u);
  LTestRemoveTree(other);
}

TEST_F(LLedgerTest, RefusedPostingsWriteNothing) {
  // Each case breaks one thing, and messagePart ties the refusal to that cause, so a case cannot
  // pass by being refused for another reason. The large amount is one cent above 99999999999.99.
  // The dates include a day that February lacks and texts that would lead a path out of the ledger
  // folder.
  struct Case {
    const char* date;
    const char* account;
    int64_t amount;
    const char* messagePart;
  } cases[] = {
      {"2024-03-07", "", 100, "has no account"},
      {"2024-03-07", "9999", 100, "9999 of transaction"},
      {"2024-03-07", "1110", 10000000000000LL, "too large"},
      {"", "1110", 100, "no valid date"},
      {"2024-02-30", "1110", 100, "no valid date"},
      {"../../etc/x", "1110", 100, "no valid date"},
      {"2024-03-07/../../x", "1110", 100, "no valid date"},
  };
  for (const Case& c : cases) {
    LLedgerTransaction txn(c.date, "GJ1", "General");
    // This line comes first and names a known account, so in the account cases the fault shows up
    // on the second line. Anything written before all lines were checked would leave a trace in
    // 4110.
    txn.AddLine("4110", "Sales", -c.amount, "clerk", "", "");
    txn.AddLine(c.account, "Freight collected", c.amount, "clerk", "", "");
    LShortString error;
    EXPECT_FALSE(PostLedgerTransaction(Data(), txn, error)) << c.date << " " << c.account;
    EXPECT_NE(std::string(error.c_str()).find(c.messagePart), std::string::npos) << error.c_str();
    // Without an account number the message has to point to the line in another way, by its
    // description.
    if (!*c.account) {
      EXPECT_NE(std::string(error.c_str()).find("Freight collected"), std::string::npos);
    }
  }
  EXPECT_FALSE(LTestExists(DayFile(m_business, "2024-03-07")));
  EXPECT_EQ(Field("4110", "TotalBalance"), 0);
  // A transaction without lines posts nothing and makes no file.
  LLedgerTransaction empty("2024-03-08", "GJ2", "General");
  LShortString error;
  // Having nothing to post counts as success, not as a refusal.
  EXPECT_TRUE(PostLedgerTransaction(Data(), empty, error));
  EXPECT_FALSE(LTestExists(DayFile(m_business, "2024-03-08")));
  ExpectLedgerInvariants();
}

TEST_F(LLedgerTest, DayFileNamesComeOnlyFromCanonicalDates) {
  LShortString path;
  // A date without leading zeros is accepted, but the file is named by the padded form, so one day
  // cannot end up in two files.
  ASSERT_TRUE(GetLedgerDayFilePath(Data(), path, "2024-3-7"));
  EXPECT_EQ(std::string(path.c_str()), DayFile(m_business, "2024-03-07"));
  // Trailing characters, a folder step, a month 13 and a five-digit year are refused rather than
  // trimmed or corrected, and so is a real date before 1970.
  for (const char* bad : {"", "2024-03-07 ", "2024-03-07.csv", "../2024-03-07", "2024-13-01", "1969-12-31",
                          "2024-03-07\n", "20240-03-07"}) {
    EXPECT_FALSE(GetLedgerDayFilePath(Data(), path, bad)) << bad;
    // The path still held the good name from above when the loop began; a refusal has to empty it,
    // so a caller that ignores the result does not write to the earlier file.
    EXPECT_TRUE(path.IsEmpty());
  }
}

TEST_F(LLedgerTest, UnpostRemovesOnlyItsReferenceFromThatDayWithReconciliation) {
  Post("2024-03-07", "SLS10004", "1200", "4110", 2500, "Sales");
  Post("2024-03-07", "SLS10005", "1200", "4110", 700, "Sales");
  Post("2024-03-08", "SLS10006", "1200", "4110", 900, "Sales");
  // Two marks share the date and reference and differ by one cent. Just the first equals a ledger
  // line, which lets the checks below tell removal by amount from removal by reference.
  ASSERT_TRUE(AppendReconciliation(Data(), "1200",
                                   {{"2024-03-07", "SLS10004", 2500}, {"2024-03-07", "SLS10004", 2499},
                                    {"2024-03-07", "SLS10005", 700}}));
  // Another day's reference is not looked for in this day's file.
  EXPECT_FALSE(UnpostLedgerTransaction(Data(), "2024-03-07", "SLS10006"));
  // The refused removal changed nothing: 2500 + 700 + 900 = 4100.
  EXPECT_EQ(Field("1200", "TotalBalance"), 4100);

  // The reference is given in lower case, so this also shows that removal compares references
  // without regard to case.
  EXPECT_TRUE(UnpostLedgerTransaction(Data(), "2024-03-07", "sls10004"));
  std::string text = LTestReadFile(DayFile(m_business, "2024-03-07"));
  EXPECT_EQ(text.find("SLS10004"), std::string::npos);
  EXPECT_EQ(text,
            "\"2024-03-07\",\"SLS10005\",\"Sales\",\"1200\",\"\",\"debit\",\"+7.00\",\"Tax=&UserName=clerk\",\"\"\r\n"
            "\"2024-03-07\",\"SLS10005\",\"Sales\",\"4110\",\"\",\"credit\",\"-7.00\",\"Tax=&UserName=clerk\",\"\"\r\n");
  // 4100 - 2500 = 1600, the two sales that remain.
  EXPECT_EQ(Field("1200", "TotalBalance"), 1600);
  EXPECT_EQ(Field("1200", "Balance24290"), 1600);
  EXPECT_EQ(Field("4110", "Balance24290"), -1600);
  EXPECT_FALSE(IsLedgerLineReconciled(Data(), "1200", "2024-03-07", "SLS10004", 2500));
  // The mark for 2499 stays, because no removed line had that amount.
  EXPECT_TRUE(IsLedgerLineReconciled(Data(), "1200", "2024-03-07", "SLS10004", 2499));
  EXPECT_TRUE(IsLedgerLineReconciled(Data(), "1200", "2024-03-07", "sls10005", 700));
  EXPECT_EQ(ExpectLedgerInvariants(), 4u);
}

TEST_F(LLedgerTest, ReconcileBackupStandsBesideItsFileOrThePathsAreRefused) {
  // Account numbers whose file's path ends from eight bytes short of the path limit up to it: the
  // ".bak" is the file's name and four bytes more, never a cut name (at the limit, the file itself).
  const std::string folder = std::string(Data()) + "/Reconcile/";
  // The account length below is an unsigned difference; a long folder path would make it wrap
  // around to a huge count.
  ASSERT_LT(folder.size(), 200u);
  for (size_t room = 0; room <= 8; ++room) {
    SCOPED_TRACE(room);
    // Solves for an account that makes the path, with its ".csv", exactly room bytes shorter than
    // the longest text an LShortString holds.
    const std::string account(LShortString::kSize - 1 - room - folder.size() - 4, '7');
    LShortString path, backup;
    const bool named = GetReconcileFilePaths(Data(), path, backup, account.c_str());
    // The backup name needs four bytes more than the path. With room 4 it fills the text exactly
    // and is accepted; with room 3 it would lack one byte and both names are refused.
    EXPECT_EQ(room >= 4, named);
    if (named) {
      EXPECT_EQ(folder + account + ".csv", path.c_str());
      EXPECT_EQ(folder + account + ".csv.bak", backup.c_str());
    } else {
      // Both are emptied, even though the path alone would have fitted.
      EXPECT_TRUE(path.IsEmpty() && backup.IsEmpty());
      // A reconciliation whose backup cannot be named is not written at all.
      EXPECT_FALSE(AppendReconciliation(Data(), account.c_str(), {{"2024-03-07", "SLS1", 100}}));
    }
  }
}

TEST_F(LLedgerTest, ReaderVisitsFilesByNameRangeAndReportsWhatItCannotUse) {
  Post("2024-02-29", "GJ1", "1110", "4110", 1);
  Post("2024-03-01", "GJ2", "1110", "4110", 10);
  Post("2024-03-31", "GJ3", "1110", "4110", 100);
  Post("2024-04-01", "GJ4", "1110", "4110", 1000);
  // The file name is no date and the amount has a comma for its decimal point. The comma is passed
  // over, so 12,50 reads as 1250.00, or 125000 cents.
  LTestWriteFile(m_business + "/Ledger/notes.csv",
                 "\"2024-09-09\",\"X\",\"General\",\"1110\",\"\",\"hand\",\"12,50\",\"\",\"\"\r\n");
  // Open already stands on the first line when it returns true, so the line is used before Next is
  // called. The malformed count is taken after the loop, when every file in range has been read.
  auto sum = [&](const char* from, const char* to, uint64_t* malformed = nullptr) {
    LLedgerReader reader;
    int64_t total = 0;
    for (bool more = reader.Open(Data(), from, to); more; more = reader.Next())
      if (reader.Line().account == "1110") total += reader.Line().amount;
    if (malformed) *malformed = reader.MalformedLineCount();
    return total;
  };
  // Both ends of the range belong to it: 10 from the first of March and 100 from the last.
  EXPECT_EQ(sum("2024-03-01", "2024-03-31"), 110);
  // An empty start leaves the range open below: 1 + 10 + 100 = 111.
  EXPECT_EQ(sum("", "2024-03-31"), 111);
  uint64_t malformed = 0;
  EXPECT_EQ(sum("2024-03-02", "", &malformed), 1100 + 125000);  // notes.csv sorts after the dates
  // The odd line is counted as malformed and yet its amount is in the sum; the count is how a
  // caller learns that the sum is doubtful.
  EXPECT_EQ(malformed, 1u);
}

// Day files many times the reader's buffer, of lines of every length (some with a doubled quote,
// some cut short): read in place, every line's date, account and amount, and what is malformed,
// are those the whole reading gives, also for the lines that a buffer's end cuts in two.
TEST_F(LLedgerTest, TheReadingInPlaceGivesEveryLineAsTheWholeReadingDoes) {
  LShortString folder;
  ASSERT_TRUE(GetLedgerFolder(Data(), folder));
  for (const char* date : {"2024-05-01", "2024-05-02"}) {
    std::string text;
    for (int i = 0; i < 900; ++i) {
      // The text lengths repeat every 23 lines here and every 97 in the description, so the line
      // lengths keep shifting and buffer ends fall at many different places within a line.
      const std::string account = std::to_string(1000 + i * 7) + std::string(static_cast<size_t>(i % 23), 'x');
      const std::string description = std::string(static_cast<size_t>(i * 13 % 97), 'd') + (i % 50 == 0 ? "\"\"q" : "");
      // Every 61st line gets a tenth field, which makes it malformed, and every third ends in a
      // bare line feed instead of a carriage return and line feed.
      text += std::string("\"") + date + "\",\"R" + std::to_string(i) + "\",\"General\",\"" + account + "\",\"\",\"" +
              description + "\",\"" + (i % 2 ? "-" : "+") + std::to_string(i) + ".0" + std::to_string(i % 10) +
              "\",\"\",\"\"" + (i % 61 == 0 ? ",\"extra\"" : "") + (i % 3 ? "\r\n" : "\n");
    }
    LTestWriteFile(DayFile(m_business, date), text);
  }
  LLedgerReader whole, inPlace(LLedgerLineParts::kAmountWithDateAccountInPlace);
  size_t lines = 0;
  bool more = whole.Open(Data(), "", ""), moreInPlace = inPlace.Open(Data(), "", "");
  // Both readers step in every pass, so they stay on the same line. The loop stops as soon as
  // either ends, and the check after it catches one that still has lines.
  for (; more && moreInPlace; more = whole.Next(), moreInPlace = inPlace.Next(), ++lines) {
    ASSERT_EQ(inPlace.DateInPlace(), std::string_view(whole.Line().date.c_str())) << lines;
    ASSERT_EQ(inPlace.AccountInPlace(), std::string_view(whole.Line().account.c_str())) << lines;
    ASSERT_EQ(inPlace.Line().amount, whole.Line().amount) << lines;
    ASSERT_STREQ(inPlace.FileName(), whole.FileName()) << lines;
  }
  EXPECT_FALSE(more || moreInPlace);
  EXPECT_EQ(lines, 1800u);
  EXPECT_EQ(inPlace.MalformedLineCount(), whole.MalformedLineCount());
  // The lines with an extra field are 0, 61, 122 and so on up to 854, which makes 15 in each of
  // the two files.
  EXPECT_EQ(whole.MalformedLineCount(), 2u * 15);
}

TEST_F(LLedgerTest, ReferencesCountUpPerJournal) {
  LShortString a, b, c;
  // Each journal has its own prefix and its own counter: the two sales references do not move the
  // general one, which still starts at 10000.
  ASSERT_TRUE(NewLedgerReference(Data(), LLedgerJournal::kSales, a));
  ASSERT_TRUE(NewLedgerReference(Data(), LLedgerJournal::kSales, b));
  ASSERT_TRUE(NewLedgerReference(Data(), LLedgerJournal::kGeneral, c));
  EXPECT_STREQ(a.c_str(), "SLS10000");
  EXPECT_STREQ(b.c_str(), "SLS10001");
  EXPECT_STREQ(c.c_str(), "GJ10000");
  // A block follows on, and the next one after it.
  std::vector<LShortString> block;
  // The block takes 10002 to 10004 in one call, so the next single reference has to be 10005.
  ASSERT_TRUE(NewLedgerReferences(Data(), LLedgerJournal::kSales, 3, block));
  ASSERT_EQ(block.size(), 3u);
  EXPECT_STREQ(block[0].c_str(), "SLS10002");
  EXPECT_STREQ(block[2].c_str(), "SLS10004");
  ASSERT_TRUE(NewLedgerReference(Data(), LLedgerJournal::kSales, a));
  EXPECT_STREQ(a.c_str(), "SLS10005");
  EXPECT_STREQ(LedgerJournalName(LLedgerJournal::kPayments), "Payments");
}

TEST_F(LLedgerTest, TwoProcessesPostingToOneDayLoseAndDoubleNothing) {
  constexpr int kEach = 40;
  std::vector<std::thread> runs;
  // Each thread writes its own element and the array is read after the joins, so no lock is
  // needed. The start value of -1 makes a run that never reported count as failed.
  int status[2] = {-1, -1};
  for (int i = 0; i < 2; ++i)
    runs.emplace_back([&, i] {
      // The threads merely start a helper process and wait for it; the postings compete between
      // two processes, not between threads of this one.
      status[i] = LTestRun({LTestHelperPath("ledger_poster"), m_business, std::to_string(kEach), std::to_string(i + 1)});
    });
  for (std::thread& t : runs) t.join();
  EXPECT_EQ(status[0], 0);
  EXPECT_EQ(status[1], 0);
  std::set<std::string> references;
  LLedgerReader reader;
  size_t lines = 0;
  for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next()) {
    ++lines;
    references.insert(reader.Line().reference.c_str());
  }
  // That is 320 lines for 80 references, four to a transaction. A lost append would give fewer and
  // a doubled one more.
  EXPECT_EQ(lines, 8u * kEach);
  EXPECT_EQ(references.size(), 2u * kEach);  // no reference handed out twice
  EXPECT_EQ(ExpectLedgerInvariants(), 8u * kEach);
  // With 40 postings from each process this is 3 * (40 * 41 / 2) = 2460; a balance read and
  // written back without a lock would come out different.
  EXPECT_EQ(Field("1110", "TotalBalance"), 3 * (kEach * (kEach + 1) / 2));
  EXPECT_EQ(Field("2100", "TotalBalance"), -3 * kEach);
}

TEST_F(LLedgerTest, AFailedAppendIsReportedAndMovesNoBalance) {
  // The day file's name is taken by a folder, so the append cannot happen.
  ASSERT_EQ(mkdir((m_business + "/Ledger").c_str(), 0700), 0);
  // A folder cannot be opened for appending, which makes the write fail even for a user whom file
  // permissions would not stop.
  ASSERT_EQ(mkdir(DayFile(m_business, "2024-03-07").c_str(), 0700), 0);
  LLedgerTransaction txn("2024-03-07", "GJ5", "General");
  txn.AddLine("1110", "debit", 100, "clerk", "", "");
  txn.AddLine("4110", "credit", -100, "clerk", "", "");
  LShortString error;
  EXPECT_FALSE(PostLedgerTransaction(Data(), txn, error));
  EXPECT_NE(std::string(error.c_str()).find("was not posted"), std::string::npos) << error.c_str();
  // A balance moved ahead of the failed append would show here, with no ledger line to account for
  // it.
  EXPECT_EQ(Field("1110", "TotalBalance"), 0);
  EXPECT_EQ(Field("1110", "Balance24290"), 0);
  // The folder has to go first, because the invariant check expects the reader to skip no file.
  rmdir(DayFile(m_business, "2024-03-07").c_str());
  ExpectLedgerInvariants();
}

TEST_F(LLedgerTest, UnbalancedTransactionsAreRefusedAndTypedDatesAreStoredCanonically) {
  // The sums cover a lone line, a pair that is one cent off, and three lines short by a whole
  // unit: -300 + 100 + 100 = -100, written as -1.00.
  struct Case {
    std::vector<int64_t> amounts;
    const char* sumText;
  } cases[] = {{{1}, "+0.01"}, {{500, -499}, "+0.01"}, {{-300, 100, 100}, "-1.00"}};
  for (const Case& c : cases) {
    LLedgerTransaction txn("2025-03-07", "GJ1", "General");
    for (int64_t amount : c.amounts) txn.AddLine(amount > 0 ? "1110" : "4110", "line", amount, "clerk", "", "");
    LShortString error;
    EXPECT_FALSE(PostLedgerTransaction(Data(), txn, error));
    EXPECT_NE(std::string(error.c_str()).find(std::string("does not balance: its lines sum to ") + c.sumText),
              std::string::npos)
        << error.c_str();
  }
  EXPECT_FALSE(LTestExists(DayFile(m_business, "2025-03-07")));
  EXPECT_EQ(Field("1110", "TotalBalance"), 0);

  // A date typed without leading zeros files the lines under the stored form, and they carry it.
  Post("2025-3-7", "GJ2", "1110", "4110", 250);
  const std::string text = LTestReadFile(DayFile(m_business, "2025-03-07"));
  EXPECT_EQ(text.find("2025-3-7"), std::string::npos) << text;
  // Searching backwards from position 0 can match at the very start alone, so this checks how the
  // file begins.
  EXPECT_EQ(text.rfind("\"2025-03-07\",\"GJ2\"", 0), 0u) << text;
  // Removal accepts the typed form of the date as posting does, and finds the lines stored under
  // the padded one.
  EXPECT_TRUE(UnpostLedgerTransaction(Data(), "2025-3-7", "GJ2"));
  EXPECT_EQ(Field("1110", "TotalBalance"), 0);
  ExpectLedgerInvariants();
}

TEST_F(LLedgerTest, WhileTheBooksAreHeldWholePostingAndRemovalFailWritingNothing) {
  Post("2024-03-07", "GJ1", "1110", "4110", 100);
  const std::string before = LTestReadFile(DayFile(m_business, "2024-03-07"));
  // The refused calls below wait for the lock until this time runs out, so a short one keeps the
  // test quick. It is set to 10000 again before the last posting.
  LSetBooksLockTimeout(100);
  {
    // The lock is held to the end of this block, so every call inside it meets books that are
    // taken.
    LBooksLock job;
    ASSERT_TRUE(job.Acquire(Data(), LBooksLock::kWholeBooks));
    LLedgerTransaction txn("2024-03-07", "GJ2", "General");
    txn.AddLine("1110", "debit", 5, "clerk", "", "");
    txn.AddLine("4110", "credit", -5, "clerk", "", "");
    LShortString error;
    EXPECT_FALSE(PostLedgerTransaction(Data(), txn, error));
    EXPECT_NE(std::string(error.c_str()).find("The books are in use"), std::string::npos) << error.c_str();
    EXPECT_FALSE(UnpostLedgerTransaction(Data(), "2024-03-07", "GJ1"));
    EXPECT_EQ(LTestReadFile(DayFile(m_business, "2024-03-07")), before);
    EXPECT_EQ(Field("1110", "TotalBalance"), 100);
    // Postings share the books with each other, not with a whole-books job.
    LBooksLock other;
    EXPECT_FALSE(other.Acquire(Data(), LBooksLock::kPosting));
  }
  // Two postings may hold the books at once, but a whole-books job has to wait until both have let
  // go.
  LBooksLock a, b;
  EXPECT_TRUE(a.Acquire(Data(), LBooksLock::kPosting));
  EXPECT_TRUE(b.Acquire(Data(), LBooksLock::kPosting));
  LBooksLock job;
  EXPECT_FALSE(job.Acquire(Data(), LBooksLock::kWholeBooks));
  a.Release();
  b.Release();
  LSetBooksLockTimeout(10000);
  // The same kind of posting that was refused above now succeeds, so the failed attempts left no
  // lock behind.
  Post("2024-03-07", "GJ2", "1110", "4110", 5);
  EXPECT_EQ(Field("1110", "TotalBalance"), 105);
  ExpectLedgerInvariants();
}

TEST_F(LLedgerTest, APostingGetsInBetweenWholeBooksJobsThatFollowOneAnother) {
  // A report shown over and over takes the books whole again the moment it lets them go; the
  // posting that waits meanwhile is let in between two of its runs, long before its time-out.
  std::atomic<bool> posted{false};
  std::atomic<int> runs{0};
  std::thread reports([&] {
    while (!posted) {
      LBooksLock job;
      // A failed attempt is simply tried again, so the thread keeps competing until the posting is
      // through. The lock belongs to one pass of the loop and is let go at its end.
      if (!job.Acquire(Data(), LBooksLock::kWholeBooks)) continue;
      // The main thread waits for this count before it posts, so the posting cannot slip in before
      // the reports have started.
      ++runs;
      // The report's reading, while the books are held: far longer than the moment between runs.
      for (int i = 0; i < 2000 && !posted; ++i) std::this_thread::yield();
    }
  });
  while (runs == 0) std::this_thread::yield();
  Post("2024-03-07", "GJ1", "1110", "4110", 5);
  // Post reports a failure without leaving the test, so this line is reached either way; otherwise
  // the reports would run forever and the join would hang.
  posted = true;
  reports.join();
  EXPECT_EQ(Field("1110", "TotalBalance"), 5);
  ExpectLedgerInvariants();
}

// Every change that reads a stored number and writes it back refuses one that is not a number,
// leaving every file as it was.
TEST_F(LLedgerTest, DamagedNumbersAreRefusedByEveryLockedChangeWritingNothing) {
  LProfile profile;
  ASSERT_TRUE(profile.Open(Data()));
  // This transaction is valid in itself, so with each damaged account file the stored number is
  // the one cause left for a refusal.
  auto post = [&] {
    LLedgerTransaction txn("2024-03-07", "GJ1", "General");
    txn.AddLine("1110", "debit", 100, "clerk", "", "");
    txn.AddLine("4110", "credit", -100, "clerk", "", "");
    LShortString error;
    return PostLedgerTransaction(Data(), txn, error);
  };
  // The damage includes numbers that start well, such as 12abc and 10000x: a reading that stopped
  // at the first odd byte would take them for 12 and 10000 and write a wrong result back.
  struct Case {
    const char* file;  // under the business folder
    const char* text;
    std::function<bool()> change;
  } cases[] = {
      {"Accounts/1110.dat", "Description=Bank&Type=1&TotalBalance=abc", post},
      {"Accounts/1110.dat", "Description=Bank&Type=1&Balance24290=12abc", post},
      {"Accounts/4110.dat", "Description=Sales&Type=4&BalanceFirst=x", post},
      {"Accounts/1110.dat", "Description=Bank&Type=1&OpeningBalance=1x",
       [&] {
         LTestJobWaiter waiter;
         LRecalculateAccountsArgs args;
         // The change functions refer to this profile instead of holding their own, so it has to
         // stay open until the last case has run.
         args.business = &profile;
         return RebuildAccountBalances(waiter, args) == kAccountJobDone;
       }},
      {"Misc/Options.dat", "RefNumberGenJournal=ten",
       [&] {
         LShortString reference;
         return NewLedgerReference(Data(), LLedgerJournal::kGeneral, reference);
       }},
      {"Misc/Invoice.dat", "Number=10000x",
       [&] {
         LInvoiceRecord invoice;
         return AssignRecordedInvoiceNumber(&profile, &invoice, "");
       }},
      {"Customers/Acme.dat", "Balance=5%2C00",
       [&] { return AddToCustomerBalance(profile, "Acme", 100) == LBalanceMove::kMoved; }},
      {"Items/W1.dat", "Quantity=three",
       [&] {
         LDataRecord item;
         return item.Load((m_business + "/Items").c_str(), "W1") && AdjustItemQuantity(&item, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" ") + c.text);
    const std::string path = m_business + "/" + c.file;
    // The result is ignored because the folder may already be there, as Accounts is.
    mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
    // An empty text stands for a file that was not there, which decides below between deleting the
    // file and restoring it.
    const std::string saved = LTestExists(path) ? LTestReadFile(path) : std::string();
    LTestWriteFile(path, c.text);
    // Taken after the damage is written, so the comparison asks that the damaged text itself is
    // left as found, neither repaired nor replaced by a zero.
    const auto before = LTestSnapshotRecords(m_business);
    EXPECT_FALSE(c.change());
    EXPECT_EQ(LTestSnapshotRecords(m_business), before);
    // Each case puts its file back, so the next one meets its own damage and no other.
    if (saved.empty()) {
      unlink(path.c_str());
    } else {
      LTestWriteFile(path, saved);
    }
  }
  EXPECT_FALSE(LTestExists(DayFile(m_business, "2024-03-07")));
}

// A posting of a new reference is refused when its day holds the reference in any case, and
// writes nothing then; on another day it is posted, in a store step of its own.
TEST_F(LLedgerTest, APostingOfANewReferenceIsRefusedWhereItsDayHasIt) {
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  Post("2024-03-07", "GJ1", "1110", "4110", 100);
  const std::string before = LTestReadFile(DayFile(m_business, "2024-03-07"));
  // The reference is gj1 while the ledger holds GJ1, so a comparison that minds case would let the
  // posting through on the same day.
  auto post = [&](const char* date, bool* taken, LShortString& error) {
    LLedgerTransaction txn(date, "gj1", "General");
    txn.AddLine("6110", "debit", 250, "clerk", "", "");
    txn.AddLine("1110", "credit", -250, "clerk", "", "");
    const bool posted = PostNewLedgerTransaction(profile, txn, error, taken);
    txn.FreeLines();
    return posted;
  };
  bool taken = false;
  LShortString error;
  EXPECT_FALSE(post("2024-03-07", &taken, error));
  EXPECT_TRUE(taken);
  // The message gives the reference as the caller wrote it, not as the ledger has it.
  EXPECT_STREQ(error.c_str(), "The ledger already has a transaction gj1 on 2024-03-07; it was not changed.");
  EXPECT_EQ(LTestReadFile(DayFile(m_business, "2024-03-07")), before);
  EXPECT_EQ(Field("6110", "TotalBalance"), 0);

  EXPECT_TRUE(post("2024-03-08", &taken, error)) << error.c_str();
  // The flag was still true from the refused call, so a successful posting has to clear it and not
  // just leave it alone.
  EXPECT_FALSE(taken);
  EXPECT_NE(LTestReadFile(DayFile(m_business, "2024-03-08")).find("\"gj1\""), std::string::npos);
  EXPECT_EQ(Field("6110", "TotalBalance"), 250);
  // The second posting credits 1110, which takes it from 100 to -150.
  EXPECT_EQ(Field("1110", "TotalBalance"), 100 - 250);
  ExpectLedgerInvariants();
}
