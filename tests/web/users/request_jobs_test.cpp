// The job requests through the server: a customer's invoices and drafts as text lines (the drafts
// also as the invoice form's Create From list, neither with working drafts), the
// recurring order run recording every missed date once, and a viewer refused the run.
#include "web/users/request_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/recurring_runs.h"
#include "business/documents/working_drafts.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/table_scan.h"
#include "tests/web/users/users_fixture.h"
#include "web/pages/item_requests.h"

namespace {

// Today's local date moved by a number of days, as the text a record's date field takes. The
// offset is added straight to the day of the month, so the 5th with -21 asks for day -16 and
// relies on LMakeTime to carry that into the month before. Noon keeps the result clear of
// midnight, where a one-hour clock change could move it to a neighbouring day.
std::string DaysFromToday(int days) {
  time_t t = time(nullptr);
  struct tm local;
  localtime_r(&t, &local);
  LTime day = 0;
  LMakeTime(&day, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday + days, 12, 0, 0);
  LShortString out;
  LFormatDate(day, out);
  return out.c_str();
}

// Tests write their records straight into the tables through profile, then look at what the
// requests answer and at what the tables hold afterwards.
class RequestJobsTest : public UsersFixture {
 protected:
  // The order matters: the base fixture finds the shared folder, ClearBooks empties it, and only
  // then is the profile opened on it. The server is left to each test, so that records and further
  // pages are in place before it starts.
  void SetUp() override {
    UsersFixture::SetUp();
    // Each test counts the documents it made: none of another test's are left.
    ClearBooks({});
    ASSERT_TRUE(profile.Open(""));
    MakeAccount("user@example.com", kLPrivUser, {"Main Books"}, "Main Books");
    MakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"}, "Main Books");
  }
  // The ASSERT ends only this helper, not the calling test, though the test still counts as
  // failed.
  void AddDocument(const char* table, const char* key, const char* customer, int64_t total, const char* date) {
    LDataRecord record;
    record.Bind(table, key);
    record.SetString("Customer", customer);
    record.SetInt64("Total", total);
    record.SetString("Date", date);
    record.SetString("SalesPerson", "Sam");
    ASSERT_TRUE(record.Commit());
  }
  LProfile profile;
};

TEST_F(RequestJobsTest, SearchInvoicesListsInvoicesThenDraftsOfTheCustomer) {
  // The customer is spelled three ways (Acme, ACME, acme) and all three must match a search for
  // Acme, so the case of the name may not count.
  AddDocument(profile.m_invoices->Folder(), "INV1", "Acme", 12345, "2026-01-02");
  AddDocument(profile.m_invoices->Folder(), "INV2", "ACME", 100, "2026-02-03");
  AddDocument(profile.m_invoices->Folder(), "INV3", "Other", 100, "2026-02-03");
  AddDocument(profile.m_draftInvoices->Folder(), "DFT1", "acme", 700, "2026-03-04");
  // A form's working draft is no draft to offer, here or in the form's Create From list.
  AddDocument(profile.m_draftInvoices->Folder(), "DFT2", "Acme", 800, "2026-03-05");
  {
    // Loading the stored draft and adding one field keeps its customer, so the mark alone is what
    // leaves DFT2 out of both lists.
    LDataRecord working;
    ASSERT_TRUE(working.Load(profile.m_draftInvoices->Folder(), "DFT2"));
    working.SetString(kLWorkingDraftField, "s1234");
    ASSERT_TRUE(working.Commit());
  }
  LRegisterItemTableRequests(pages);
  StartServer();
  std::string user = LogOn("user@example.com");
  // Each number in this list ends with a comma, the last one too.
  EXPECT_EQ(BodyOf(Get("/cbuseselchange?cust=Acme&type=2&current_draft=DFT9", user)), "DFT1,");
  std::string body = BodyOf(Get("/searchinvoices?cust=Acme", user));
  ASSERT_TRUE(body.starts_with(" date=")) << body;
  EXPECT_EQ(Count(body, "date="), 3) << body;
  EXPECT_EQ(body.find("INV3"), std::string::npos);
  EXPECT_EQ(body.find("DFT2"), std::string::npos);
  // The order of the two invoices is left open; the later one must still come before the draft. If
  // either were missing, find would give npos and the comparison would fail.
  EXPECT_LT(std::max(body.find("invoice=INV1"), body.find("invoice=INV2")), body.find("invoice=DFT1"));
  EXPECT_NE(body.find("date=2026-01-02&invoice=INV1&sp=Sam&amount="), std::string::npos) << body;
  // An empty customer matches nothing, leaving just the space that opens every list here.
  EXPECT_EQ(BodyOf(Get("/searchinvoices?cust=", user)), " ");
  EXPECT_NE(Get("/searchinvoices?cust=Acme").find("Location: logon"), std::string::npos);
}

TEST_F(RequestJobsTest, RecurringOrderRunRecordsEachMissedDateOnceAndViewersAreRefused) {
  LDataRecord customer;
  customer.Bind(profile.m_customers->Folder(), "Acme");
  customer.SetInt64("Balance", 0);
  ASSERT_TRUE(customer.Commit());
  LOrderRecord schedule;
  schedule.Bind(profile.m_recurringOrders->Folder(), "RCR1");
  schedule.SetString("Customer", "Acme");
  // A weekly schedule begun 21 days ago is due at -21, -14, -7 and today: the four orders expected
  // below.
  schedule.SetString(kRecurStart, DaysFromToday(-21).c_str());
  schedule.SetInt(kRecurInterval, kRecurWeekly);
  schedule.SetInt("ItemCount", 1);
  schedule.SetString("Item1Code", "W1");
  schedule.SetDouble("Item1Qty", 2);
  schedule.SetInt64("Item1UnitValue", 1000);
  schedule.SetString("Item1TaxRate", "0.000000/0.000000/0");
  schedule.SetInt64("Total", 2000);
  ASSERT_TRUE(schedule.Commit());
  StartServer();
  // The body stops at the token's name because each session must append its own.
  const std::string body = "reservedpara=0&ref0=RCR1&cust=1&csrftoken=";
  std::string viewer = LogOn("viewer@example.com");
  // The viewer sends a valid token of its own session, so the refusal comes from the account's
  // privilege.
  EXPECT_EQ(StatusOf(Post("/runrecurringorder", body + TokenOf(viewer), viewer)), "HTTP/1.1 403 Forbidden");
  EXPECT_TRUE(IsTableEmpty(profile.m_orders->Folder()));

  std::string user = LogOn("user@example.com");
  std::string token = TokenOf(user);
  EXPECT_EQ(BodyOf(Post("/runrecurringorder", body + token, user)), " Generated 4 recurring Order(s) successfully.");
  EXPECT_EQ(BodyOf(Post("/runrecurringorder", body + token, user)), " Generated 0 recurring Order(s) successfully.");
  EXPECT_EQ(BodyOf(Post("/runrecurringinvoice", "reservedpara=0&ref0=NONE&cust=1&csrftoken=" + token, user)),
            " No recurring invoices are due to be recorded.");
  int orders = 0;
  LDataTableScan scan(profile.m_orders->Folder());
  // The scan already stands on the first record when constructed; an unbound record there means an
  // empty table.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) ++orders;
  EXPECT_EQ(orders, 4);
}

}  // namespace

TEST_F(RequestJobsTest, TwoRunsAtOnceMakeEachDueDateOnceAndARequestMakesAtMostItsCap) {
  LDataRecord customer;
  customer.Bind(profile.m_customers->Folder(), "Acme");
  customer.SetInt64("Balance", 0);
  ASSERT_TRUE(customer.Commit());
  // Seven weekly dates are due, more than one request makes.
  LSetRecurringRunsPerRequest(5);
  LOrderRecord schedule;
  schedule.Bind(profile.m_recurringOrders->Folder(), "RCR7");
  schedule.SetString("Customer", "Acme");
  // 42 days back in weekly steps gives 42 / 7 + 1 = 7 due dates, today included.
  schedule.SetString(kRecurStart, DaysFromToday(-7 * 6).c_str());
  schedule.SetInt(kRecurInterval, kRecurWeekly);
  schedule.SetInt("ItemCount", 1);
  schedule.SetString("Item1Description", "Service");
  schedule.SetDouble("Item1Qty", 1);
  schedule.SetInt64("Item1UnitValue", 1000);
  schedule.SetString("Item1TaxRate", "0.000000/0.000000/0");
  schedule.SetInt64("Total", 1000);
  ASSERT_TRUE(schedule.Commit());
  schedule.Reset();
  StartServer();
  // One account logged on twice gives two sessions, each with its own cookie and token.
  const std::string first = LogOn("user@example.com"), second = LogOn("user@example.com");
  auto run = [&](const std::string& cookie) {
    return BodyOf(Post("/runrecurringorder", "reservedpara=0&ref0=RCR7&cust=1&csrftoken=" + TokenOf(cookie), cookie));
  };
  auto made = [](const std::string& reply) {
    // Reads the count that follows the opening words: " Generated 5 recurring..." gives 5.
    return atoi(reply.c_str() + strlen(" Generated "));
  };
  std::string a, b;
  std::thread other([&] { b = run(second); });
  a = run(first);
  // b is written by the other thread and may be read only after this join.
  other.join();
  EXPECT_LE(made(a), 5) << a;
  EXPECT_LE(made(b), 5) << b;
  // How the two runs share the dates is left open: 5 and 2 leave nothing for the next run, while 3
  // and 2 leave it 2. Only the sum of 7 is fixed.
  EXPECT_GE(made(a) + made(b), 5) << a << " / " << b;
  const int rest = made(run(first));
  EXPECT_EQ(made(a) + made(b) + rest, 7) << a << " / " << b;
  EXPECT_EQ(made(run(second)), 0);
  std::set<std::string> dates;
  int orders = 0;
  LDataTableScan scan(profile.m_orders->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next(), ++orders) {
    LShortString date;
    scan.Record().GetString("Date", "", date);
    dates.insert(date.c_str());
  }
  // Seven orders on seven different dates: none made twice, none left out.
  EXPECT_EQ(orders, 7);
  EXPECT_EQ(dates.size(), 7u);
  // The cap is not part of the fixture, so the test resets it itself.
  LSetRecurringRunsPerRequest(0);
}

// Four runs of one schedule at once, each asking for every date it sees due: each of the forty
// dates is made once, whichever run gets it.
TEST_F(RequestJobsTest, RunsOfOneScheduleAtOnceNeverMakeADateTwice) {
  constexpr int kDates = 40;
  LOrderRecord schedule;
  schedule.Bind(profile.m_recurringOrders->Folder(), "RCR40");
  schedule.SetString("Customer", "Acme");
  // 39 weeks back plus today makes the 40 dates.
  schedule.SetString(kRecurStart, DaysFromToday(-7 * (kDates - 1)).c_str());
  schedule.SetInt(kRecurInterval, kRecurWeekly);
  schedule.SetInt("ItemCount", 0);
  schedule.SetInt64("Total", 0);
  ASSERT_TRUE(schedule.Commit());
  std::atomic<int> made{0};
  auto runner = [&] {
    // Each thread opens its own profile, so the runs meet only in the stored tables and the atomic
    // counter.
    LProfile own;
    if (!own.Open("")) return;
    // A round is lost when another run makes the date first, so 80 rounds are allowed for 40
    // dates; the bound also stops a run that makes no progress.
    for (int round = 0; round < kDates * 2; ++round) {
      LOrderRecord onFile;
      // The schedule is read again each round, since the other runs move its next date on.
      if (!onFile.Load(own.m_recurringOrders->Folder(), "RCR40")) return;
      const LTime next = LNextRecurrenceDate(onFile);
      if (next > static_cast<LTime>(time(nullptr))) return;
      LShortString date, number;
      LFormatDate(next, date);
      // Between reading the date and this call another run may have made it; such a round is not
      // counted.
      if (LRecurringRunMadeDocument(RunRecurringByNumber(LDocumentKind::kOrder, own, "RCR40", date.c_str(), number))) ++made;
    }
  };
  std::vector<std::thread> runs;
  for (int i = 0; i < 4; ++i) runs.emplace_back(runner);
  for (std::thread& run : runs) run.join();
  // The multiset keeps duplicates, so its size counts orders while the set built from it counts
  // different dates. A date made twice would give 41 against 40.
  std::multiset<std::string> dates;
  LDataTableScan scan(profile.m_orders->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LShortString date;
    scan.Record().GetString("Date", "", date);
    dates.insert(date.c_str());
  }
  EXPECT_EQ(made.load(), kDates);
  EXPECT_EQ(dates.size(), static_cast<size_t>(kDates));
  EXPECT_EQ(std::set<std::string>(dates.begin(), dates.end()).size(), static_cast<size_t>(kDates));
}
