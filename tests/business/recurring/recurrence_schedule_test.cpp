/*
 * Checks how the next run of a recurring document is worked out, then the due checks that apply it
 * to templates on file. The next run is the start date until a latest run is stored, and from then
 * on the latest run plus the interval. A schedule that cannot be read gives kRecurNever, which
 * keeps it from being due. The date cases use records in memory, while the due cases commit
 * templates dated relative to today.
 */
#include "business/recurring/recurrence_schedule.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "business/records/document_record.h"
#include "tests/business/recurring/recurring_fixture.h"

namespace {

// Builds the expected value in local time, so the comparisons hold in whichever zone the tests
// run.
LTime LocalMidnight(int year, int month, int day) {
  LTime t = 0;
  LMakeTime(&t, year, month, day, 0, 0, 0);
  return t;
}

// Turns the result into year-month-day text, so expected dates can be written out and a failure
// shows a readable date.
std::string NextDateText(const LDataRecord& schedule) {
  LShortString text;
  LFormatRecurrenceDate(LNextRecurrenceDate(schedule), text);
  return text.c_str();
}

struct NextDateCase {
  const char* last;
  int interval;
  const char* next;
};

// Months are added with the fixed table (February 28 days in every year); a day past the target
// month's end carries into the following month.
const NextDateCase kNextDates[] = {
    {"2021-01-31", kRecurMonthly, "2021-03-03"},
    {"2020-01-29", kRecurMonthly, "2020-03-01"},  // leap year: not 29 February
    {"2020-02-29", kRecurAnnually, "2021-03-01"},
    {"2023-12-31", kRecurMonthly, "2024-01-31"},  // year end
    {"2024-01-28", kRecurMonthly, "2024-02-28"},
    {"2024-03-31", kRecurMonthly, "2024-05-01"},  // 30-day month
    {"2024-11-30", kRecurMonthly, "2024-12-30"},
    {"2024-12-31", kRecurBimonthly, "2025-03-03"},  // over the year end into February
    {"2024-11-30", kRecurQuarterly, "2025-03-02"},
    {"2024-12-15", kRecurQuarterly, "2025-03-15"},
    {"2024-08-31", kRecurSixMonthly, "2025-03-03"},
    {"2023-12-31", kRecurAnnually, "2024-12-31"},
    {"2022-02-28", kRecurTwoYears, "2024-02-28"},  // never 29 February
    {"2022-01-29", kRecurTwoYears, "2024-01-29"},
    {"2024-12-28", kRecurWeekly, "2025-01-04"},  // calendar days, over the year end
    {"2024-02-26", kRecurWeekly, "2024-03-04"},  // the leap day counts for weeks
    {"2024-02-20", kRecurFortnightly, "2024-03-05"},
    {"2023-02-20", kRecurFortnightly, "2023-03-06"},
};

// For example, 2021-01-31 plus a month is day 31 of February, three past the table's 28, so it
// becomes 3 March. 2020-01-29 is one past 28 and becomes 1 March even in a leap year. Weekly steps
// use the real calendar instead: 2024-02-26 plus seven days passes 29 February and gives 4 March.
TEST(RecurrenceDateTest, NextRunDatesFollowTheFixedMonthTable) {
  for (const NextDateCase& c : kNextDates) {
    LInvoiceRecord invoice;
    // The start date is the same in all cases and has no effect on the result once a latest run is
    // stored.
    invoice.SetString(kRecurStart, "2019-06-01");
    invoice.SetString(kRecurLast, c.last);
    invoice.SetInt(kRecurInterval, c.interval);
    EXPECT_EQ(NextDateText(invoice), c.next) << c.last << " interval " << c.interval;
    // At local midnight, and the same rule for orders.
    int y = 0, m = 0, d = 0;
    ASSERT_EQ(sscanf(c.next, "%d-%d-%d", &y, &m, &d), 3);
    // The text above would hide a wrong time of day, so the time value is compared too.
    EXPECT_EQ(LNextRecurrenceDate(invoice), LocalMidnight(y, m, d)) << c.last;
    LOrderRecord order;
    order.CopyFields(invoice);
    EXPECT_EQ(LNextRecurrenceDate(order), LNextRecurrenceDate(invoice)) << c.last;
  }
}

TEST(RecurrenceDateTest, TheFirstRunIsTheStartAndBrokenSchedulesAreNeverDue) {
  LInvoiceRecord invoice;
  EXPECT_EQ(LNextRecurrenceDate(invoice), kRecurNever);  // no dates at all
  LShortString reason;
  // The check has to agree with the date function: where the next run is kRecurNever it returns
  // false and fills in a reason.
  EXPECT_FALSE(LCheckRecurrenceSchedule(invoice, reason));
  EXPECT_FALSE(reason.IsEmpty());

  invoice.SetString(kRecurStart, "2024-01-31");
  EXPECT_EQ(LNextRecurrenceDate(invoice), LocalMidnight(2024, 1, 31));  // never run yet
  invoice.SetString(kRecurLast, "2024-01-31");                             // interval missing: monthly
  EXPECT_EQ(NextDateText(invoice), "2024-03-03");
  EXPECT_TRUE(LCheckRecurrenceSchedule(invoice, reason));

  struct Broken {
    const char* field;
    const char* value;
  };
  const Broken broken[] = {
      {kRecurInterval, "8"},      {kRecurInterval, "-1"},    {kRecurInterval, "monthly"},  {kRecurInterval, "2x"},
      {kRecurLast, "2024-02-30"}, {kRecurLast, "yesterday"}, {kRecurLast, "2024-01-31 x"}, {kRecurLast, "1969-12-31"},
  };
  // Each case spoils one field of a copy of the valid schedule, so the refusal must come from that
  // field, and the reason must name it. The whole text has to parse, which rules out "2x" and a
  // trailing " x". 2024-02-30 is refused and not carried into March, unlike a date reached by
  // adding months.
  for (const Broken& b : broken) {
    LInvoiceRecord bad;
    bad.CopyFields(invoice);
    bad.SetString(b.field, b.value);
    EXPECT_EQ(LNextRecurrenceDate(bad), kRecurNever) << b.field << "=" << b.value;
    EXPECT_FALSE(LCheckRecurrenceSchedule(bad, reason)) << b.field << "=" << b.value;
    EXPECT_NE(std::string(reason.c_str()).find(b.field), std::string::npos) << reason.c_str();
  }
  // A malformed start date only matters while there is no latest run.
  LInvoiceRecord restarted;
  restarted.SetString(kRecurStart, "31/01/2024");
  EXPECT_EQ(LNextRecurrenceDate(restarted), kRecurNever);
  restarted.SetString(kRecurLast, "2024-01-31");
  EXPECT_EQ(NextDateText(restarted), "2024-03-03");
}

TEST(RecurrenceDateTest, WeeklyRunsStayAtLocalMidnightAcrossDaylightSaving) {
  const char* saved = getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string previous = saved ? saved : "";
  setenv("TZ", "Europe/London", 1);
  // Makes the C library take up the changed zone; localtime_r is not required to do so by itself.
  tzset();
  struct Case {
    const char* last;
    int interval;
    const char* next;
  };
  // Clocks went forward on 31 March 2024 and back on 27 October 2024.
  const Case cases[] = {{"2024-03-30", kRecurWeekly, "2024-04-06"},
                        {"2024-10-26", kRecurWeekly, "2024-11-02"},
                        {"2024-10-19", kRecurFortnightly, "2024-11-02"}};
  for (const Case& c : cases) {
    LOrderRecord order;
    order.SetString(kRecurLast, c.last);
    order.SetInt(kRecurInterval, c.interval);
    LTime next = LNextRecurrenceDate(order);
    struct tm local;
    time_t t = static_cast<time_t>(next);
    localtime_r(&t, &local);
    // Adding seven times 86400 seconds would miss midnight here: from 30 March it would end at
    // 01:00 on 6 April, and from 26 October at 23:00 on 1 November.
    EXPECT_EQ(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 0) << c.last;
    EXPECT_EQ(NextDateText(order), c.next);
  }
  // The zone belongs to the whole process, so it is put back for later tests. A variable that was
  // not set is removed, since an empty TZ is not the same as none.
  if (saved) {
    setenv("TZ", previous.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

class RecurringDueTest : public LRecurringTest {};

TEST_F(RecurringDueTest, DueChecksLookAtEveryTemplateAndTheParentOrder) {
  EXPECT_FALSE(IsRecurringDue(m_profile, LDocumentKind::kInvoice));
  EXPECT_FALSE(IsRecurringDue(m_profile, LDocumentKind::kOrder));

  LInvoiceRecord later;
  later.Bind(m_profile.m_recurringInvoices->Folder(), "RCR1");
  later.SetString(kRecurStart, DaysFromToday(3).c_str());
  ASSERT_TRUE(later.Commit());
  LInvoiceRecord broken;
  broken.Bind(m_profile.m_recurringInvoices->Folder(), "RCR2");
  broken.SetString(kRecurStart, DaysFromToday(-3).c_str());
  // The start has passed, but 9 is not an accepted interval, so this template must count as not
  // due.
  broken.SetString(kRecurInterval, "9");
  ASSERT_TRUE(broken.Commit());
  EXPECT_FALSE(IsRecurringDue(m_profile, LDocumentKind::kInvoice));
  LInvoiceRecord due;
  due.Bind(m_profile.m_recurringInvoices->Folder(), "RCR3");
  due.SetString(kRecurStart, DaysFromToday(0).c_str());
  ASSERT_TRUE(due.Commit());
  // A start date of today is already due, and the future and broken templates beside it do not
  // hide that.
  EXPECT_TRUE(IsRecurringDue(m_profile, LDocumentKind::kInvoice));

  // A template made from order 1234, starting on that order's date, is not due that day.
  const std::string today = DaysFromToday(0);
  LDataRecord parent;
  parent.Bind(m_profile.m_orders->Folder(), "1234");
  parent.SetString("Date", today.c_str());
  ASSERT_TRUE(parent.Commit());
  LOrderRecord recurring;
  recurring.Bind(m_profile.m_recurringOrders->Folder(), "RCR1");
  recurring.SetString(kRecurStart, today.c_str());
  recurring.SetString(kRecurParentOrder, "1234");
  ASSERT_TRUE(recurring.Commit());
  // The parent order carries the date of the template's first run, so it stands for that run and
  // the template is not due today.
  EXPECT_TRUE(IsParentOrderOnNextRun(m_profile, recurring));
  EXPECT_FALSE(IsRecurringDue(m_profile, LDocumentKind::kOrder));
  // Once its first date has passed, or without the parent on file, it is due.
  recurring.SetString(kRecurStart, DaysFromToday(-1).c_str());
  ASSERT_TRUE(recurring.Commit());
  EXPECT_FALSE(IsParentOrderOnNextRun(m_profile, recurring));
  EXPECT_TRUE(IsRecurringDue(m_profile, LDocumentKind::kOrder));
  recurring.SetString(kRecurStart, today.c_str());
  recurring.SetString(kRecurParentOrder, "9999");
  // The last changes are not committed; the function sees them because it reads the record passed
  // in. No order 9999 is on file, so there is no parent to stand for the run.
  EXPECT_FALSE(IsParentOrderOnNextRun(m_profile, recurring));
}

}  // namespace
