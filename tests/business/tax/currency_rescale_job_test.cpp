/*
 * Checks that changing the number of currency digits rescales the amounts a business has stored as
 * whole minor units: 19.99 is 1999 at two digits and 19990 at three. The fixture writes sample
 * records to the store, runs the job with a waiter that can cancel it and collects its status and
 * errors, then reads the records back from the store. The job answers 0 when done, 1 when
 * cancelled and 2 when it failed. After 1 or 2, a snapshot of the records must equal the one taken
 * before the run.
 */
#include "business/tax/currency_rescale_job.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_io.h"
#include "tests/business/context/business_fixture.h"
#include "tests/business/tax/job_test_support.h"
#include "tests/helpers/store_faults.h"

namespace {

class CurrencyRescaleTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  void Put(const char* table, const char* key, std::vector<std::pair<const char*, const char*>> fields) {
    LShortString folder;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(folder, table));
    LDataRecord record;
    record.Bind(folder.c_str(), key);
    for (auto& f : fields) record.SetString(f.first, f.second);
    ASSERT_TRUE(record.Commit());
  }
  std::string Field(const char* table, const char* key, const char* name) {
    LShortString folder, value;
    EXPECT_TRUE(m_profile.m_dataStore->TablePath(folder, table));
    LDataRecord record;
    // The two marker texts keep a record that does not load apart from a field that is not set, so
    // neither can pass for an empty value.
    if (!record.Load(folder.c_str(), key)) return "<missing>";
    record.GetString(name, "<none>", value);
    return value.c_str();
  }
  // One record in each of the eight tables, and two quotes.
  void PutBooks() {
    // An item stores its digit count beside each amount, so both must change together. 1999 and
    // -1234 do not divide evenly by 100, which makes truncation visible for both signs.
    Put("Items", "Widget", {{"Value", "1999"}, {"ValueDigits", "2"}, {"Cost", "-1234"}, {"CostDigits", "2"}});
    Put("Customers", "Acme", {{"Balance", "1999"}, {"Name", "Acme Ltd"}});
    Put("Invoices", "10001", {{"Total", "1999"}, {"AmountPaid", "500"}, {"Item1Amount", "1999"}});
    Put("Invoices", "10002", {{"Total", "50"}});
    Put("Quotes", "Q1", {{"Total", "100"}});
    Put("Quotes", "Q2", {{"Total", "200"}});
    Put("Orders", "O1", {{"Total", "300"}});
    Put("POrders", "P1", {{"Total", "400"}});
    // A list of amounts in one field; each entry has to be rescaled on its own.
    Put("CreditNotes", "C1", {{"Total", "750"}, {"InvoiceAmounts", "500,250"}});
    Put("Payments", "1", {{"Amount", "1999"}});
    Put("InvoicesDrafts", "DFT1", {{"Total", "1999"}});
  }
  int Run(LTestJobWaiter& waiter, int oldDigits, int newDigits, int64_t autoStatementMin = 1000) {
    LCurrencyRescale job;
    job.m_profile = &m_profile;
    job.m_oldDigits = oldDigits;
    job.m_newDigits = newDigits;
    // Given in the old digits; the job rescales it and writes it to the company record.
    job.m_autoStatementMin = autoStatementMin;
    return RescaleCurrencyDigits(waiter, job);
  }
  LProfile m_profile;
};

// Division drops the remainder towards zero at each step: 1999 becomes 199, then 19, and -5
// becomes 0, not -1. The smallest int64 is included because its sign cannot be flipped without
// overflow.
TEST(RescaleAmount, MultipliesOrDividesOneDigitAtATime) {
  struct Case {
    int64_t amount;
    int from, to;
    int64_t expected;
  } cases[] = {
      {1999, 2, 3, 19990}, {1999, 2, 0, 19},  {-1999, 2, 0, -19}, {5, 2, 1, 0},
      {-5, 2, 1, 0},       {1999, 2, 2, 1999}, {0, 0, 3, 0},       {std::numeric_limits<int64_t>::min(), 3, 0, -9223372036854775},
  };
  for (const Case& c : cases) {
    int64_t out = 0;
    ASSERT_TRUE(LRescaleAmount(c.amount, c.from, c.to, &out)) << c.amount;
    EXPECT_EQ(out, c.expected) << c.amount << " " << c.from << "->" << c.to;
  }
  int64_t out = 0;
  // A fifth of the int64 maximum times 10 is about twice the maximum, so the call has to report
  // failure.
  EXPECT_FALSE(LRescaleAmount(std::numeric_limits<int64_t>::max() / 5, 2, 3, &out));
}

TEST_F(CurrencyRescaleTest, AddingADigitRescalesEveryListedAmountAndNothingElse) {
  PutBooks();
  LTestJobWaiter waiter;
  ASSERT_EQ(Run(waiter, 2, 3), 0);
  EXPECT_EQ(Field("Items", "Widget", "Value"), "19990");
  EXPECT_EQ(Field("Items", "Widget", "ValueDigits"), "3");
  EXPECT_EQ(Field("Items", "Widget", "Cost"), "-12340");
  EXPECT_EQ(Field("Items", "Widget", "CostDigits"), "3");
  EXPECT_EQ(Field("Customers", "Acme", "Balance"), "19990");
  EXPECT_EQ(Field("Customers", "Acme", "Name"), "Acme Ltd");
  EXPECT_EQ(Field("Invoices", "10001", "Total"), "19990");
  EXPECT_EQ(Field("Invoices", "10001", "AmountPaid"), "5000");
  // Line amounts within an invoice keep their old value, unlike the totals.
  EXPECT_EQ(Field("Invoices", "10001", "Item1Amount"), "1999");
  EXPECT_EQ(Field("Invoices", "10002", "AmountPaid"), "<none>");  // still recomputed from payments
  EXPECT_EQ(Field("Quotes", "Q2", "Total"), "2000");
  EXPECT_EQ(Field("Orders", "O1", "Total"), "3000");
  EXPECT_EQ(Field("POrders", "P1", "Total"), "4000");
  EXPECT_EQ(Field("CreditNotes", "C1", "InvoiceAmounts"), "5000,2500");
  EXPECT_EQ(Field("Payments", "1", "Amount"), "19990");
  // Drafts are not among the rescaled tables.
  EXPECT_EQ(Field("InvoicesDrafts", "DFT1", "Total"), "1999");
  // The sample records include no company record, so this value comes from the job's 1000.
  EXPECT_EQ(Field("Misc", "Company", "AutoStatementMin"), "10000");
  ASSERT_FALSE(waiter.m_status.empty());
  EXPECT_EQ(waiter.m_status.front(), "0:Changing currency format in...");
}

TEST_F(CurrencyRescaleTest, RemovingTwoDigitsTruncatesAtEachDivision) {
  PutBooks();
  LTestJobWaiter waiter;
  ASSERT_EQ(Run(waiter, 2, 0, 1999), 0);
  EXPECT_EQ(Field("Items", "Widget", "Value"), "19");
  EXPECT_EQ(Field("Items", "Widget", "Cost"), "-12");
  // 500 goes to 50 and 5, 250 to 25 and 2.
  EXPECT_EQ(Field("CreditNotes", "C1", "InvoiceAmounts"), "5,2");
  EXPECT_EQ(Field("Misc", "Company", "AutoStatementMin"), "19");
}

TEST_F(CurrencyRescaleTest, ACancelledOrFailedRescaleLeavesEveryRecordUnchanged) {
  PutBooks();
  // Stored beforehand so that the snapshot also covers this setting and would show a change to it.
  Put("Misc", "Company", {{"AutoStatementMin", "1000"}});
  const auto before = LTestSnapshotRecords(m_business);
  // Cancelled at each record in turn: items, customers, invoices, the first and second quote, ...
  for (int cancelAt = 1; cancelAt <= 10; ++cancelAt) {
    LTestJobWaiter waiter(cancelAt);
    EXPECT_EQ(Run(waiter, 2, 3), 1) << cancelAt;
    EXPECT_EQ(LTestSnapshotRecords(m_business), before) << cancelAt;
  }
  // An amount that would overflow with the new digits fails the job before anything is written.
  Put("Payments", "2", {{"Amount", "922337203685477581"}});
  // That amount is the smallest that overflows: 922337203685477580 x 10 still fits, while one more
  // gives 9223372036854775810, 3 past the int64 maximum.
  const auto withBig = LTestSnapshotRecords(m_business);
  LTestJobWaiter waiter;
  EXPECT_EQ(Run(waiter, 2, 3), 2);
  EXPECT_FALSE(waiter.m_errors.empty());
  EXPECT_EQ(LTestSnapshotRecords(m_business), withBig);
}

TEST_F(CurrencyRescaleTest, ARecordThatCannotBeSavedUndoesTheRecordsWrittenBeforeIt) {
  PutBooks();
  Put("Misc", "Company", {{"AutoStatementMin", "1000"}});
  const auto before = LTestSnapshotRecords(m_business);
  // Saves into Payments fail: the payment's save fails after items, customers, invoices, quotes,
  // orders and credit notes were written.
  LTestJobWaiter waiter;
  int result = 0;
  {
    // The undo happens inside Run, while the fault is still active, so it has to succeed without
    // saving into Payments. The scope ends before the snapshot is taken.
    LStoreFaultScope fault(LStoreFault::kReadOnly, 1, {"/Payments/", store_faults::IsRename});
    result = Run(waiter, 2, 3);
  }
  EXPECT_EQ(result, 2);
  // One failed save gives one message, however many records had to be put back.
  EXPECT_EQ(waiter.m_errors.size(), 1u);
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);
}

TEST_F(CurrencyRescaleTest, TheProgressTaskStoresTheJobsAnswer) {
  PutBooks();
  LCurrencyRescale job;
  job.m_profile = &m_profile;
  job.m_oldDigits = 2;
  job.m_newDigits = 3;
  LCurrencyDigitsTask task(job);
  // Work returning true is separate from the job's answer, which is read from result afterwards.
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, 0);
  EXPECT_EQ(Field("Quotes", "Q1", "Total"), "1000");
}

}  // namespace
