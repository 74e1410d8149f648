/*
 * Checks account balances calculated from a ledger that keeps one amount field per account and
 * month plus one CSV file per day. Most tests post entries or write raw day files and records, run
 * CalculateAccountBalances on a request holding the period, then read amounts from the request's
 * result list and its counters of unusable input. Expected values come from a table of dated
 * amounts, from hand-worked sums, from LLedgerReader's own pass over the same lines, or from
 * hledger where it is installed. Amounts are whole cents, positive for debits and negative for
 * credits, so the two sides of an entry cancel.
 */
#include "business/ledger/account_balances.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/files/csv.h"

#include "foundation/text/format.h"
#include "tests/business/ledger/ledger_fixture.h"

namespace {

// One posting per listed day, each a distinct power-of-ten-ish amount so that any day counted
// twice or missed shows in the sum.
struct DayPosting {
  const char* date;
  int64_t amount;
};
// The dates sit on and around month edges, including 28 and 29 February. The order matters: SetUp
// numbers the postings from GJ1 as it walks the table, and the removal test unposts GJ1 as the
// 2024-01-15 amount of 1. The later amounts exceed 32 bits, so sums need int64_t.
constexpr DayPosting kDays[] = {
    {"2024-01-15", 1},       {"2024-02-01", 10},       {"2024-02-28", 100},      {"2024-02-29", 1000},
    {"2024-03-01", 10000},   {"2024-03-10", 100000},   {"2024-03-15", 1000000},  {"2024-03-20", 10000000},
    {"2024-03-31", 100000000}, {"2024-04-30", 1000000000}, {"2024-05-31", 10000000000LL}, {"2024-06-01", 100000000000LL}};

// Adds the amounts dated from `from` to `to`, both ends included; an empty `from` means no lower
// limit. Comparing the text is enough because year-month-day dates of fixed width sort in time
// order. For 2024-03-10 to 2024-03-20 it gives 100000 + 1000000 + 10000000 = 11100000.
int64_t Expected(const char* from, const char* to) {
  int64_t sum = 0;
  for (const DayPosting& d : kDays)
    if ((!*from || strcmp(d.date, from) >= 0) && strcmp(d.date, to) <= 0) sum += d.amount;
  return sum;
}

}  // namespace

class LAccountBalanceTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    // The opening balances of 777 and -777 cancel, so the books still balance. Neither account
    // gets a posting in these tests, which lets 1300 show the opening balance on its own.
    AddAccount("1300", "Stock", 1, 777);
    AddAccount("3100", "Equity", 3, -777);
    int n = 0;
    for (const DayPosting& d : kDays) {
      LShortString ref;
      LFormatShortText(ref, "GJ%d", ++n);
      // Debits 1110 and credits 4110, so over any period 4110 must be the exact negative of 1110.
      Post(d.date, ref, "1110", "4110", d.amount);
    }
  }
  // Runs a new request for the period and returns one account's amount. It also expects a complete
  // calculation, so it suits only periods without malformed or unlisted lines. A caller that
  // passes `out` receives the result list alone, not the dates or the counters.
  int64_t Balance(const char* from, const char* to, const char* account, LAccountBalanceRequest* out = nullptr) {
    LAccountBalanceRequest request(Data());
    request.m_fromDate = from;
    request.m_toDate = to;
    EXPECT_FALSE(CalculateAccountBalances(nullptr, request));
    EXPECT_TRUE(request.IsComplete()) << from << " " << to;
    // Read the amount before the list is moved out below; afterwards the request no longer holds
    // the entries.
    int64_t value = GetListedAccountBalance(request.m_result, account);
    if (out) {
      out->m_result = std::move(request.m_result);
    }
    return value;
  }
};

TEST_F(LAccountBalanceTest, PeriodsCombineMonthFieldsAndPartMonthDayFiles) {
  // Mixes whole months, part-months at either end, a single day, an open start and a period after
  // the last posting, which must give 0. In 2024-03-15 to 2024-05-31, March is a part-month while
  // April and May are whole: 1000000 + 10000000 + 100000000 + 1000000000 + 10000000000 =
  // 11111000000.
  const char* periods[][2] = {{"2024-03-01", "2024-03-31"}, {"2024-03-15", "2024-05-31"}, {"2024-03-10", "2024-03-20"},
                              {"2024-01-01", "2024-02-28"}, {"2024-01-01", "2024-02-29"}, {"2024-02-29", "2024-03-01"},
                              {"2024-03-31", "2024-03-31"}, {"2023-01-01", "2026-12-31"}, {"", "2024-03-15"},
                              {"2024-06-02", "2024-12-31"}};
  for (auto& p : periods) {
    EXPECT_EQ(Balance(p[0], p[1], "1110"), Expected(p[0], p[1])) << p[0] << " " << p[1];
    EXPECT_EQ(Balance(p[0], p[1], "4110"), -Expected(p[0], p[1])) << p[0] << " " << p[1];
  }
  // The opening balance counts only without a from date.
  EXPECT_EQ(Balance("", "2024-12-31", "1300"), 777);
  // 1300 has no postings, so once a from date shuts out the opening balance nothing is left.
  EXPECT_EQ(Balance("2024-01-01", "2024-12-31", "1300"), 0);
  ExpectLedgerInvariants();
}

TEST_F(LAccountBalanceTest, WholeMonthsReadNoDayFile) {
  // A hand-written line in a day file of a whole month is not read: that month comes from its field.
  LTestWriteFile(m_business + "/Ledger/2024-03-05.csv",
                 "\"2024-03-05\",\"X\",\"General\",\"1110\",\"\",\"hand\",\"+5.00\",\"\",\"\"\r\n");
  // The file was written directly rather than posted, so March's month field knows nothing of its
  // 5.00. Seeing the extra 500 here would mean day files were read for a whole month.
  EXPECT_EQ(Balance("2024-03-01", "2024-03-31", "1110"), Expected("2024-03-01", "2024-03-31"));
  // In a part-month it is read.
  EXPECT_EQ(Balance("2024-03-02", "2024-03-31", "1110"), Expected("2024-03-02", "2024-03-31") + 500);
}

TEST_F(LAccountBalanceTest, WhatCannotBeCountedIsReported) {
  // Two kinds of trouble in one file: an amount with a comma, and an account that is not in the
  // chart. The comma is passed over, so "5,00" counts as 500.00, or 50000 cents, and is reported
  // as malformed as well.
  LTestWriteFile(m_business + "/Ledger/2024-07-05.csv",
                 "\"2024-07-05\",\"X\",\"General\",\"1110\",\"\",\"hand\",\"5,00\",\"\",\"\"\r\n"
                 "\"2024-07-05\",\"X\",\"General\",\"8888\",\"\",\"hand\",\"+5.00\",\"\",\"\"\r\n");
  LAccountBalanceRequest request(Data());
  request.m_fromDate = "2024-07-01";
  // Ending on the 20th makes July a part-month, which is what causes the day file to be read.
  request.m_toDate = "2024-07-20";
  EXPECT_FALSE(CalculateAccountBalances(nullptr, request));
  EXPECT_EQ(GetListedAccountBalance(request.m_result, "1110"), 50000);  // still in the balance
  EXPECT_EQ(request.m_malformedLines, 1u);
  EXPECT_EQ(request.m_unlistedLines, 1u);
  EXPECT_FALSE(request.IsComplete());
  // An empty end date is refused although an empty from date is allowed; the others are a day that
  // does not exist and a wrong format. The call returns false here just as it does on success, so
  // callers must look at m_invalidPeriod. Reusing the request also shows that the earlier entries
  // are cleared.
  for (const char* bad : {"", "2024-02-30", "31/12/2024"}) {
    request.m_toDate = bad;
    EXPECT_FALSE(CalculateAccountBalances(nullptr, request));
    EXPECT_TRUE(request.m_invalidPeriod) << bad;
    EXPECT_TRUE(request.m_result.IsEmpty());
  }
}

TEST_F(LAccountBalanceTest, SumsByTypeWithHeadersAndProfit) {
  AddAccount("4000", "Income header", 4);
  {
    LShortString table;
    ASSERT_TRUE(LOpenTable(table, Data(), "Accounts", "ID"));
    LDataRecord header;
    ASSERT_TRUE(header.Load(table, "4000"));
    header.SetString("Header", "1");
    ASSERT_TRUE(header.Commit());
  }
  // The number begins with 4000 but the account does not belong to that header. Its 20 must still
  // reach the type total, once: 300 + 20 = 320.
  AddAccount("40001", "Not under the header", 4);
  Post("2024-08-10", "GJ100", "1110", "4910", 300);
  Post("2024-08-11", "GJ101", "1110", "40001", 20);
  Post("2024-08-12", "GJ102", "6110", "1110", 50);
  LAccountBalanceRequest request(Data());
  request.m_fromDate = "2024-08-01";
  request.m_toDate = "2024-08-31";
  EXPECT_FALSE(CalculateAccountBalances(nullptr, request));
  int64_t total = 0;
  // The header gathers 4110 and 4910 under sub-class 0 only when they share it; 4910 is sub-class 1.
  SumAccountBalancesByType(request, nullptr, &total, 4, 0, -1, false);
  // Income is held as credits, -300 and -20, but the total for the type comes out positive.
  EXPECT_EQ(total, 320);
  EXPECT_EQ(GetListedAccountBalance(request.m_result, "4910"), 0);  // removed once counted
  int64_t income = 0, expenses = 0, profit = 0;
  LTime from = 0, to = 0;
  LMakeTime(&from, 2024, 8, 1, 12, 0, 0);
  LMakeTime(&to, 2024, 8, 31, 12, 0, 0);
  // Starts again from the stored data, so the entries removed from the request above do not affect
  // it. Profit is 320 - 50 = 270.
  ASSERT_TRUE(CalculateIncomeExpensesAndProfit(Data(), from, to, &income, &expenses, &profit));
  EXPECT_EQ(income, 320);
  EXPECT_EQ(expenses, 50);
  EXPECT_EQ(profit, 270);
  ExpectLedgerInvariants();
}

TEST_F(LAccountBalanceTest, RemovalTakesBalancesBackAndKeepsFirstMonth) {
  ASSERT_TRUE(UnpostLedgerTransaction(Data(), "2024-01-15", "GJ1"));
  // Month fields are numbered year * 12 + month, with January as 0: 2024 * 12 + 0 = 24288.
  // Unposting the month's only entry brings the field back to 0.
  EXPECT_EQ(Field("1110", "Balance24288"), 0);
  // The first-month mark stays at January even though that month's balance is now 0.
  EXPECT_EQ(Field("1110", "BalanceFirst"), 24288);
  EXPECT_EQ(Balance("", "2024-12-31", "1110"), Expected("", "2024-12-31") - 1);
  ExpectLedgerInvariants();
}

// Entries are kept in order of account number, and amounts merge only when number and description
// both match. The two "Sales" amounts become 5 + 7 = 12, while "Ventes" stays a separate entry for
// 4110 after it.
TEST(AccountBalanceEntries, InsertionKeepsByteOrderAndMergesSameDescription) {
  LList<LAccountBalanceEntry> list;
  AddAccountBalanceEntry(list, "4110", "Sales", 5, 4, 0, 0, false);
  AddAccountBalanceEntry(list, "1110", "Bank", 1, 1, 0, 0, false);
  AddAccountBalanceEntry(list, "4110", "Sales", 7, 4, 0, 0, false);
  AddAccountBalanceEntry(list, "4110", "Ventes", 3, 4, 0, 0, false);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_STREQ(list.First()->number.c_str(), "1110");
  EXPECT_EQ(list.First()->next->amount, 12);
  EXPECT_STREQ(list.First()->next->next->description.c_str(), "Ventes");
  // Adding to a number that is not in the list is refused, and the caller learns of it from the
  // false return.
  EXPECT_FALSE(AddLedgerAmountToListedAccount(list, "9999", 1));
}

namespace {

bool HaveOracle() { return access("/usr/bin/hledger", X_OK) == 0; }

// The day after a stored date (the oracle's end dates are exclusive).
std::string NextDay(const char* date) {
  int y = 0, m = 0, d = 0;
  LShortString canonical, next;
  EXPECT_TRUE(LCanonicalLedgerDate(date, canonical, &y, &m, &d));
  LTime t = 0;
  // The day may run past the end of the month: 2024-03-31 asks for 32 March and needs LMakeTime to
  // carry it over to 1 April. Midday keeps a clock change from shifting the date.
  LMakeTime(&t, y, m, d + 1, 12, 0, 0);
  LFormatDate(t, next);
  return next.c_str();
}

}  // namespace

TEST_F(LAccountBalanceTest, IndependentJournalToolAgreesToTheCent) {
  if (!HaveOracle()) GTEST_SKIP() << "hledger is not installed";
  // More accounts and days than the fixture: credits, three-line entries, a year boundary.
  Post("2023-12-31", "GJ900", "6110", "1110", 4321);
  Post("2024-03-15", "GJ901", "6110", "2100", 99);
  Post("2024-05-01", "GJ902", "1200", "4910", 123457);
  {
    // A three-line entry must also sum to zero: 11900 - 10000 - 1900 = 0.
    LLedgerTransaction txn("2024-03-31", "SLS10000", "Sales");
    txn.AddLine("1200", "invoice", 11900, "clerk", "", "INV-1");
    txn.AddLine("4110", "invoice", -10000, "clerk", "", "INV-1");
    txn.AddLine("2100", "tax", -1900, "clerk", "VAT", "INV-1");
    LShortString error;
    ASSERT_TRUE(PostLedgerTransaction(Data(), txn, error)) << error.c_str();
  }
  std::map<std::string, int64_t> all;
  ASSERT_TRUE(OracleBalances(all));
  std::string out;
  ASSERT_EQ(LTestRun({"/usr/bin/hledger", "-f", PathOf("books.journal"), "check"}, &out), 0) << out;

  const char* periods[][2] = {{"2024-03-01", "2024-03-31"}, {"2024-03-15", "2024-05-31"}, {"2024-03-10", "2024-03-20"},
                              {"2024-01-01", "2024-02-29"}, {"2023-12-31", "2024-12-31"}, {"2024-02-29", "2024-05-01"}};
  for (auto& p : periods) {
    std::map<std::string, int64_t> oracle;
    // Our periods include their last day, so the tool is given the day after it.
    ASSERT_TRUE(OracleBalances(oracle, p[0], NextDay(p[1]).c_str()));
    LAccountBalanceRequest request(Data());
    Balance(p[0], p[1], "1110", &request);
    ASSERT_FALSE(request.m_result.IsEmpty());
    // Looking up an account the tool did not list yields 0 from the map, so an entry with no
    // movement in the period still compares correctly.
    for (const LAccountBalanceEntry* e = request.m_result.First(); e; e = e->next)
      EXPECT_EQ(e->amount, oracle[e->number.c_str()]) << p[0] << ".." << p[1] << " account " << e->number.c_str();
  }
}

// The cash accounts count in the order of their numbers, whatever order their files are listed in:
// the chart's bank account (the first number) is always the first, as the home summary shows it.
TEST_F(LLedgerTest, CashAccountsCountInTheOrderOfTheirNumbers) {
  std::string folder = m_multiBus + "/" + m_name + "_cash";
  // An earlier run that stopped at a failed assertion may have left the folder behind, and mkdir
  // fails if it exists.
  LTestRemoveTree(folder);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const char* const accounts[][2] = {{"2110", "Credit Card"}, {"1190", "Till"}, {"1120", "Savings Account"},
                                     {"1115", "Gone"},        {"1110", "Cheque Account"}, {"1160", "Petty Cash"}};
  for (const auto& account : accounts)
    ASSERT_TRUE(CreateOrRestoreAccount(folder.c_str(), account[0], account[1], 1, true, 0, 0));
  LShortString table;
  ASSERT_TRUE(LJoinPathIfFits(table, folder.c_str(), "Accounts"));
  LDataRecord gone;
  // Marks 1115 as deleted. It must not take up an index, so 1120 comes directly after 1110.
  gone.Bind(table.c_str(), "1115");
  gone.SetString("Deleted", "1");
  ASSERT_TRUE(gone.Commit());
  // Descriptions in order of number: 1110, 1120, 1160, 1190, 2110. Index 5 is past the last
  // account and must leave the description empty.
  const char* const expected[] = {"Cheque Account", "Savings Account", "Petty Cash", "Till", "Credit Card", ""};
  for (int index = 0; index < 6; ++index) {
    LShortString description;
    (void)GetCashAccountBalance(folder.c_str(), index, description);
    EXPECT_STREQ(description.c_str(), expected[index]) << index;
  }
  LTestRemoveTree(folder);
}

TEST_F(LLedgerTest, ConsolidationAddsBusinessesAtTheirRates) {
  std::string second = m_multiBus + "/" + m_name + "_2";
  LTestRemoveTree(second);
  ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
  ASSERT_TRUE(CreateOrRestoreAccount(second.c_str(), "4110", "Sales", 4, false, 0, 0));
  ASSERT_TRUE(CreateOrRestoreAccount(second.c_str(), "1110", "Cash box", 1, true, 0, 0));
  Post("2024-03-10", "GJ1", "1110", "4110", 1000);
  LLedgerTransaction txn("2024-03-10", "GJ1", "General");
  txn.AddLine("1110", "", 3, "", "", "");
  txn.AddLine("4110", "", -3, "", "", "");
  LShortString error;
  ASSERT_TRUE(PostLedgerTransaction(second.c_str(), txn, error)) << error.c_str();

  LAccountBalanceRequest request(Data());
  request.m_fromDate = "2024-03-01";
  request.m_toDate = "2024-03-31";
  request.m_businesses = new LBusinessRate{nullptr, Data(), {}};
  // The rate {5, 1} is 5 with one decimal place, or 0.5. The first business has an empty rate and
  // its amounts are taken as they are, so 4110 comes to -1000 - 1 = -1001.
  request.m_businesses->next = new LBusinessRate{nullptr, second.c_str(), {5, 1}};
  request.m_businesses->next->next = new LBusinessRate{nullptr, "/etc", {}};  // not a business: refused
  EXPECT_FALSE(CalculateAccountBalances(nullptr, request));
  EXPECT_EQ(request.m_skippedBusinesses, 1u);
  EXPECT_EQ(GetListedAccountBalance(request.m_result, "4110"), -1001);  // -3 at 0.5 truncates to -1
  // 1110 has two descriptions: two entries, in business order.
  int entries = 0;
  for (const LAccountBalanceEntry* e = request.m_result.First(); e; e = e->next)
    if (e->number == "1110") ++entries;
  // The descriptions differ, so the amounts for 1110 are not merged across the businesses.
  EXPECT_EQ(entries, 2);
  LShortString description;
  // Asked of the second business alone, the balance is in its own units, 3, with no rate applied.
  EXPECT_EQ(GetCashAccountBalance(second.c_str(), 0, description), 3);
  EXPECT_STREQ(description.c_str(), "Cash box");
  LTestRemoveTree(second);
  ExpectLedgerInvariants();
}

// Sales Tax Paid is a needed default account only where tax paid is tracked: by TrackTaxPaid, or
// when that is unset, everywhere but in the US and Hong Kong.
TEST_F(LLedgerTest, TheTaxPaidAccountIsNeededOnlyWhereTaxPaidIsTracked) {
  struct Case {
    const char* locale;
    const char* trackTaxPaid;  // "" when unset
    bool missing;
  };
  const Case cases[] = {{"en_US.UTF-8", "", false}, {"zh_HK.UTF-8", "", false}, {"en_GB.UTF-8", "", true},
                        {"en_GB.UTF-8", "0", false}, {"en_US.UTF-8", "1", true}};
  const char* saved = getenv("LC_ALL");
  // Copied now because the setenv calls below may invalidate the pointer from getenv. After that
  // `saved` serves only to tell whether the variable was set.
  const std::string savedLocale = saved ? saved : "";
  // Every kind has an account but Sales Tax Paid (kind 6), which names none.
  const std::string options =
      "DefAccount1Number=1110&DefAccount2Number=1200&DefAccount3Number=4110&DefAccount4Number=4910"
      "&DefAccount5Number=2100&DefAccount6Number=2999&DefAccount7Number=2100&DefAccount8Number=6110"
      "&DefAccount9Number=6110";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " TrackTaxPaid=" + c.trackTaxPaid);
    setenv("LC_ALL", c.locale, 1);
    // The locale and the options must both be in place before the profile is opened. Each case
    // rewrites the options in full, so a TrackTaxPaid from the case before does not linger.
    WriteMisc(m_business, "Options", options + (*c.trackTaxPaid ? std::string("&TrackTaxPaid=") + c.trackTaxPaid : ""));
    LProfile profile;
    ASSERT_TRUE(profile.Open(Data()));
    EXPECT_EQ(AreDefaultAccountsMissing(profile), c.missing);
  }
  if (saved) setenv("LC_ALL", savedLocale.c_str(), 1);
  else unsetenv("LC_ALL");
}

TEST_F(LLedgerTest, AnAccountIsFoundByItsExactDescriptionEvenWhenDeleted) {
  AddAccount("7000", "Closed branch", 5);
  LShortString table, number;
  ASSERT_TRUE(LOpenTable(table, Data(), "Accounts", "ID"));
  LDataRecord closed;
  ASSERT_TRUE(closed.Load(table, "7000"));
  closed.SetString("Deleted", "1");
  ASSERT_TRUE(closed.Commit());
  EXPECT_TRUE(FindAccountInTable(table, "Closed branch", number));
  EXPECT_STREQ(number, "7000");
  EXPECT_TRUE(FindAccountInTable(table, "Rent", number));
  EXPECT_STREQ(number, "6110");
  EXPECT_FALSE(FindAccountInTable(table, "rent", number));  // exact bytes only
  // A failed search empties the number left by the search before it, so no stale account remains.
  EXPECT_STREQ(number, "");
}

// The engine reads each account record's fields in one walk: the first field of a name counts,
// as the record's getters find it, and only month fields named as the engine writes them.
TEST_F(LLedgerTest, MonthFieldsCountAsTheRecordGettersReadThem) {
  AddAccount("1110", "Bank", 1);
  // Written by hand to hold fields the engine would not write: repeated names, a month number with
  // a leading zero and one with a trailing letter. March (24290) must give 100, not 5000; April
  // (24291) gives 20; January 2025 (24300) gives 300000. The odd names add nothing.
  LTestWriteFile(m_business + "/Accounts/1500.dat",
                 "Description=Odd%20one&Type=1&Header=0&OpeningBalance=7&Balance24290=100&Balance24290=5000&"
                 "Balance024291=9000&Balance24291=20&Balance24300=300000&Balance24289x=4&BalanceFirst=24290&"
                 "BalanceFirst=1&Type=4");
  struct Period {
    const char* from;
    // The first period adds the opening 7 to March and April: 127. The last one ends before March,
    // so only the 7 remains, which also shows that Balance24289x is not taken for February.
    const char* to;
    int64_t expected;
  } periods[] = {{"", "2024-12-31", 7 + 100 + 20},
                 {"2024-04-01", "2025-01-31", 20 + 300000},
                 {"2024-03-01", "2024-03-31", 100},
                 {"", "2024-02-29", 7}};
  for (const Period& p : periods) {
    LAccountBalanceRequest request(Data());
    request.m_fromDate = p.from;
    request.m_toDate = p.to;
    EXPECT_FALSE(CalculateAccountBalances(nullptr, request));
    EXPECT_EQ(GetListedAccountBalance(request.m_result, "1500"), p.expected) << p.from << " " << p.to;
    const LAccountBalanceEntry* entry = request.m_result.First();
    while (entry && !(entry->number == "1500")) entry = entry->next;
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->description.c_str(), "Odd one");
    // Type appears twice in the record, as 1 and then 4; the first one counts.
    EXPECT_EQ(entry->type, 1);
  }
}

// Part-months are read from the day files: every line, however it is written, counts in the
// balance and in the reports of what could not be used exactly as the whole reading of the line
// sees it.
TEST_F(LLedgerTest, PartMonthLinesCountAsTheWholeReadingSeesThem) {
  AddAccount("1110", "Bank", 1);
  AddAccount("4110", "Sales", 4);
  LShortString ledger;
  ASSERT_TRUE(GetLedgerFolder(Data(), ledger));
  // The lines vary in quoting, doubled quotes, spaces around fields, number of fields and line
  // endings: CR LF, LF alone and CR alone. The date range used below is a part of July, so the
  // balances must come from this file.
  LTestWriteFile(std::string(ledger.c_str()) + "/2024-07-05.csv",
                 "\"2024-07-05\",\"GJ1\",\"General\",\"1110\",\"\",\"a, \"\"b\"\"\",\"+12.50\",\"Tax=x\",\"\"\r\n"
                 " 2024-07-05 , GJ2,General, 4110 ,,desc, -0.05 ,,src\r\n"
                 "\"2024-07-05\",\"GJ3\",\"General\",\"1110\",\"\",\"x\",\"12,50\",\"\",\"\"\r\n"
                 "\"2024-07-05\",\"GJ4\",\"General\",\"4110\",\"\",\"x\",\"+1.00\",\"\",\"\",\"extra\"\n"
                 "\"2024-07-05\",\"GJ5\",\"General\",\"8888\",\"\",\"x\",\"+3.00\",\"\",\"\"\r"
                 "\"2024-07-05\",\"GJ6\",\"General\",\"1110\"\r\n");
  std::map<std::string, int64_t> sums;
  uint64_t malformed = 0;
  {
    LLedgerReader whole;
    // Open already stands on the first line when it returns true, so the body runs before Next is
    // called. The malformed count is taken after the loop, when every line has been seen.
    for (bool more = whole.Open(Data(), "2024-07-02", "2024-07-20"); more; more = whole.Next())
      sums[whole.Line().account.c_str()] += whole.Line().amount;
    malformed = whole.MalformedLineCount();
  }
  EXPECT_EQ(malformed, 3u);
  LAccountBalanceRequest request(Data());
  request.m_fromDate = "2024-07-02";
  request.m_toDate = "2024-07-20";
  EXPECT_FALSE(CalculateAccountBalances(nullptr, request));
  EXPECT_EQ(GetListedAccountBalance(request.m_result, "1110"), sums["1110"]);
  EXPECT_EQ(GetListedAccountBalance(request.m_result, "4110"), sums["4110"]);
  // Fixes the shared result to real numbers, so the two readings cannot agree on a wrong one.
  // "+12.50" is 1250, and "12,50" without its comma is 1250.00, or 125000.
  EXPECT_EQ(sums["1110"], 1250 + 125000);
  EXPECT_EQ(request.m_malformedLines, malformed);
  EXPECT_EQ(request.m_unlistedLines, 1u);
}
