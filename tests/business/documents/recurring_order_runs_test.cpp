/*
 * Runs recurring order templates as a batch, one at a time, by number and through progress tasks,
 * and checks which orders are made and how far each template's RecurLast moves. RecurLast is the
 * state that ties the tests together: a run advances it with the order it makes, and the next due
 * date follows from it. Other tests hold a template's lock, use an outdated copy or make a
 * template's save fail, to show that a date is neither made twice nor lost. The last test edits
 * stored schedules under the same lock.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "business/documents/recurring_runs.h"
#include "business/documents/recurring_schedules.h"
#include "business/documents/recurring_tasks.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_step.h"
#include "foundation/log/program_log.h"
#include "foundation/store/table_scan.h"
#include "tests/business/recurring/recurring_fixture.h"
#include "tests/business/tax/job_test_support.h"
#include "tests/helpers/store_faults.h"

namespace {

class RecurringOrderTest : public LRecurringTest {
 protected:
  void AddTemplate(const char* key, const std::string& start, int interval) {
    LOrderRecord recurring;
    recurring.Bind(m_profile.m_recurringOrders->Folder(), key);
    FillTemplate(recurring, "Acme", start.c_str(), interval, "W1", 2, 1000);
    ASSERT_TRUE(recurring.Commit());
  }
  // Date of every recorded order, sorted.
  std::vector<std::string> OrderDates() {
    std::vector<std::string> dates;
    LDataTableScan scan(m_profile.m_orders->Folder());
    for (LDataRecord& r = scan.Record(); r.IsBound(); scan.Next()) dates.push_back(Text(r, "Date"));
    // Sorting makes the result independent of the table's order. Two orders of the same date both
    // stay in the list, so a date made twice is noticed.
    std::sort(dates.begin(), dates.end());
    return dates;
  }
  std::string TemplateField(const char* key, const char* field) {
    LOrderRecord recurring;
    EXPECT_TRUE(recurring.Load(m_profile.m_recurringOrders->Folder(), key));
    return Text(recurring, field);
  }
  // Returns the whole current log file, which can hold other messages too, so tests search it for
  // a sentence instead of comparing it.
  std::string LogText() {
    LShortString path;
    EXPECT_TRUE(LProgramLog().CurrentFilePath(path));
    return LTestReadFile(path.c_str());
  }
};

TEST_F(RecurringOrderTest, ABatchMakesOneOrderPerMissedDateOldestFirstAndThenNothing) {
  AddCustomer("Acme");
  AddItem("W1", 1000, true, 20);
  AddTemplate("RCR1", DaysFromToday(-21), kRecurWeekly);
  // This template starts five days ahead. The batch has to leave its RecurLast unset, otherwise
  // its first date would be skipped later.
  AddTemplate("RCR2", DaysFromToday(5), kRecurWeekly);  // not due yet

  LTestJobWaiter waiter;
  EXPECT_EQ(RunRecurringOrders(waiter, m_profile), 0);
  const std::vector<std::string> expected = {DaysFromToday(-21), DaysFromToday(-14), DaysFromToday(-7),
                                             DaysFromToday(0)};
  EXPECT_EQ(OrderDates(), expected);
  EXPECT_EQ(TemplateField("RCR1", kRecurLast), DaysFromToday(0));
  EXPECT_EQ(TemplateField("RCR2", kRecurLast), "<none>");
  // Four orders of two pieces each take 8 from the 20 in stock and leave 12.
  EXPECT_DOUBLE_EQ(ItemQuantity("W1"), 20 - 4 * 2);
  ASSERT_FALSE(waiter.m_errors.empty());
  EXPECT_EQ(waiter.m_errors.back(), "Generated 4 recurring Order(s) successfully.");
  EXPECT_EQ(waiter.m_status.front(), "0:Run Recurring Order(s)");

  // Each order is a totalled copy dated at its run date; the template keeps its own fields.
  LDataTableScan scan(m_profile.m_orders->Folder());
  for (LDataRecord& order = scan.Record(); order.IsBound(); scan.Next()) {
    EXPECT_EQ(Text(order, "Customer"), "Acme");
    EXPECT_EQ(order.GetInt64("Total", 0), 2000);
    EXPECT_EQ(Text(order, "IsDraft"), "0");
  }

  LTestJobWaiter again;
  // With RecurLast at today nothing is due: 2 means that no order was made, and the summary is
  // still written.
  EXPECT_EQ(RunRecurringOrders(again, m_profile), 2);
  EXPECT_EQ(again.m_errors.back(), "Generated 0 recurring Order(s) successfully.");
  EXPECT_EQ(OrderDates().size(), 4u);

  // A cancelled batch returns 1 and adds no summary, which keeps it apart from a batch that ran
  // and found nothing to do.
  LTestJobWaiter cancelled(1);
  EXPECT_EQ(RunRecurringOrders(cancelled, m_profile), 1);
  EXPECT_TRUE(cancelled.m_errors.empty());
}

TEST_F(RecurringOrderTest, TheParentOrdersOwnDateIsPassedOverByBatchAndRunNow) {
  const std::string today = DaysFromToday(0);
  // Two parents and two templates are needed because passing over a date advances the template:
  // RCR2 is used up by the single run, and RCR1 is left for the batch.
  for (const char* parentKey : {"1234", "1235"}) {
    LDataRecord parent;
    parent.Bind(m_profile.m_orders->Folder(), parentKey);
    parent.SetString("Date", today.c_str());
    ASSERT_TRUE(parent.Commit());
  }
  AddTemplate("RCR1", today, kRecurMonthly);
  AddTemplate("RCR2", today, kRecurMonthly);
  for (const auto& [key, parentKey] : {std::pair{"RCR1", "1234"}, std::pair{"RCR2", "1235"}}) {
    LOrderRecord recurring;
    ASSERT_TRUE(recurring.Load(m_profile.m_recurringOrders->Folder(), key));
    // The link to the parent is what makes the run compare dates. Without it, both templates would
    // make an order for today.
    recurring.SetString(kRecurParentOrder, parentKey);
    ASSERT_TRUE(recurring.Commit());
  }

  LTestJobWaiter waiter;
  // Run now keeps the check: the parent's date is passed over without an order.
  LOrderRecord recurring;
  ASSERT_TRUE(recurring.Load(m_profile.m_recurringOrders->Folder(), "RCR2"));
  RecurringJob job;
  job.profile = &m_profile;
  job.order = &recurring;
  EXPECT_EQ(RunRecurringOrderOnce(waiter, job), 2);
  EXPECT_TRUE(job.newNumber.IsEmpty());
  // The date counts as done although no order was made. If RecurLast stayed behind, the template
  // would be due again at each batch.
  EXPECT_EQ(TemplateField("RCR2", kRecurLast), today);

  EXPECT_EQ(RunRecurringOrders(waiter, m_profile), 2);
  EXPECT_EQ(waiter.m_errors.back(), "Generated 0 recurring Order(s) successfully.");
  EXPECT_EQ(TemplateField("RCR1", kRecurLast), today);
  EXPECT_EQ(OrderDates().size(), 2u);  // only the parents
  EXPECT_FALSE(IsRecurringDue(m_profile, LDocumentKind::kOrder));
}

// Each template has one defect, an interval that is a word and a start that is empty, so each
// reason appears under its own key. The first bad template does not keep the batch from reaching
// the second.
TEST_F(RecurringOrderTest, TemplatesWithBrokenSchedulesAreSkippedWithTheReasonLogged) {
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  LOrderRecord broken;
  ASSERT_TRUE(broken.Load(m_profile.m_recurringOrders->Folder(), "RCR1"));
  broken.SetString(kRecurInterval, "monthly");
  ASSERT_TRUE(broken.Commit());
  AddTemplate("RCR2", "", kRecurMonthly);

  LTestJobWaiter waiter;
  EXPECT_EQ(RunRecurringOrders(waiter, m_profile), 2);
  EXPECT_TRUE(OrderDates().empty());
  const std::string log = LogText();
  EXPECT_NE(log.find("Recurring template RCR1 skipped: RecurInterval is not a number"), std::string::npos) << log;
  EXPECT_NE(log.find("Recurring template RCR2 skipped: RecurStart is missing"), std::string::npos) << log;
}

TEST_F(RecurringOrderTest, ATemplateLockedByAnotherRunOrAlreadyRunMakesNothing) {
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  // Both copies are read before a run has taken place. One makes the order, and the other then
  // plays a second program that still believes the date is open.
  LOrderRecord first, stale;
  ASSERT_TRUE(first.Load(m_profile.m_recurringOrders->Folder(), "RCR1"));
  ASSERT_TRUE(stale.Load(m_profile.m_recurringOrders->Folder(), "RCR1"));
  const LTime due = LNextRecurrenceDate(first);

  {
    // The shorter timeout lets the refused run give up soon. The setting reaches beyond this test,
    // so the old value is put back before the block ends.
    const int timeout = LGetRecordLockTimeout();
    LSetRecordLockTimeout(200);
    // The lock lasts until the end of the block, and the run after it succeeds because the lock is
    // free again.
    LRecurringTemplateLock other;
    ASSERT_TRUE(other.Acquire(m_profile.m_recurringOrders->Folder(), "RCR1", 0));
    LShortString number;
    EXPECT_FALSE(CreateOrderFromRecurringOrder(m_profile, first, number));
    LSetRecordLockTimeout(timeout);
  }
  EXPECT_TRUE(OrderDates().empty());
  EXPECT_EQ(TemplateField("RCR1", kRecurLast), "<none>");

  LShortString number;
  ASSERT_TRUE(CreateOrderFromRecurringOrder(m_profile, first, number));
  EXPECT_TRUE(LRecordExists(m_profile.m_orders->Folder(), number.c_str()));
  // The run advances the caller's copy as well as the stored template, so the same record can be
  // used for the following run.
  EXPECT_EQ(Text(first, kRecurLast), DaysFromToday(0));

  // A copy read before that run would make the same date again: it is refused and re-read.
  LTestJobWaiter waiter;
  RecurringJob job;
  job.profile = &m_profile;
  job.order = &stale;
  // The date was worked out before the first run, so it equals the RecurLast now on file. The step
  // notices this from the stored template, refuses, and brings the outdated copy up to date.
  EXPECT_EQ(RunRecurringOrderStep(waiter, job, due, false, nullptr), LRecurringRun::kAlreadyRun);
  EXPECT_EQ(Text(stale, kRecurLast), DaysFromToday(0));
  EXPECT_EQ(OrderDates().size(), 1u);

  // The service names the date it runs; a date already made, or no date at all, makes nothing.
  LShortString made;
  EXPECT_EQ(RunRecurringByNumber(LDocumentKind::kOrder, m_profile, "RCR1", DaysFromToday(0).c_str(), made), LRecurringRun::kAlreadyRun);
  // Text that is not a date and a number without a template are failures. They are kept apart from
  // kAlreadyRun, which tells the caller that the work is done.
  EXPECT_EQ(RunRecurringByNumber(LDocumentKind::kOrder, m_profile, "RCR1", "soon", made), LRecurringRun::kFailed);
  EXPECT_EQ(RunRecurringByNumber(LDocumentKind::kOrder, m_profile, "RCR9", "", made), LRecurringRun::kFailed);
  EXPECT_EQ(OrderDates().size(), 1u);
}

TEST_F(RecurringOrderTest, ProgressTasksStoreTheResultOfTheirRun) {
  AddTemplate("RCR1", DaysFromToday(0), kRecurMonthly);
  LRunRecurringOrdersTask batch("Run Recurring Orders", &m_profile);
  // Run fails without doing the work, so the result keeps its starting value of 2. Work is then
  // called directly to do what the window layer would have started.
  EXPECT_FALSE(LProgressTask::Run(&batch, nullptr));  // no window layer in this process
  EXPECT_EQ(batch.result, 2);
  ASSERT_TRUE(batch.Work());
  EXPECT_EQ(batch.result, 0);
  EXPECT_EQ(OrderDates().size(), 1u);

  LOrderRecord recurring;
  // The template is loaded after the batch, so its RecurLast is today and its next date lies a
  // month ahead.
  ASSERT_TRUE(recurring.Load(m_profile.m_recurringOrders->Folder(), "RCR1"));
  RecurringJob job;
  job.profile = &m_profile;
  job.order = &recurring;
  LRecurringOrderRunTask once("Running Recurring Order", &job);
  ASSERT_TRUE(once.Work());
  EXPECT_EQ(once.result, 0);  // run now makes the next date's order at once
  EXPECT_EQ(OrderDates().size(), 2u);
  EXPECT_FALSE(job.newNumber.IsEmpty());
}

// The order of a run date and its template's RecurLast are one store step: when the template
// cannot be saved, neither is on file, the run fails, and the date is made at the next run.
TEST_F(RecurringOrderTest, ARunWhoseTemplateCannotBeAdvancedMakesNothing) {
  // Four dates are due here, which shows that a failed save of the first one keeps the later ones
  // from being made ahead of it.
  AddTemplate("RCR1", DaysFromToday(-21), kRecurWeekly);
  LTestJobWaiter waiter;
  // The result is kept outside the block so that the fault covers the run alone. The checks and
  // the second run work with a store that writes normally again.
  int result = 0;
  {
    // A save of a recurring order template fails; every other file is written.
    LStoreFaultScope fail(LStoreFault::kError, store_faults::kEveryCall, {"/OrdersRecurring/", store_faults::IsRename});
    result = RunRecurringOrders(waiter, m_profile);
  }
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(OrderDates().empty());
  EXPECT_EQ(waiter.m_errors.back(), "Generated 0 recurring Order(s) successfully.");
  EXPECT_EQ(TemplateField("RCR1", kRecurLast), "<none>");
  EXPECT_NE(
      LogText().find("Recurring template RCR1: the run of " + DaysFromToday(-21) + " could not be written to disk"),
      std::string::npos);
  LTestJobWaiter again;
  EXPECT_EQ(RunRecurringOrders(again, m_profile), 0);
  EXPECT_FALSE(OrderDates().empty());
  // The second run starts with the date that failed, so the date was postponed and not lost.
  EXPECT_EQ(OrderDates().front(), DaysFromToday(-21));
}

}  // namespace

// ---- The schedule form's edit of a stored template.

TEST_F(RecurringOrderTest, AScheduleEditWaitsForARunAndRestartsOnlyAnInvoiceFromANewStart) {
  LOrderRecord order;
  order.Bind(m_profile.m_recurringOrders->Folder(), "RCR1");
  LInvoiceRecord invoice;
  invoice.Bind(m_profile.m_recurringInvoices->Folder(), "RCR2");
  // Both records start out the same, so different results below come from the kind of document.
  // The casts give the list one element type, a pointer to the shared base.
  for (LDocumentRecord* stored : {static_cast<LDocumentRecord*>(&order), static_cast<LDocumentRecord*>(&invoice)}) {
    FillTemplate(*stored, "Acme", "2024-01-01", kRecurWeekly, "W1", 2, 1000);
    // The last run is one weekly step after the start and lies before the new start of 2024-02-05,
    // so it is easy to see whether an edit kept it.
    stored->SetString(kRecurLast, "2024-01-08");
    ASSERT_TRUE(stored->Commit());
  }
  order.Reset();
  invoice.Reset();
  LRecurringScheduleValues schedule;
  schedule.start = "2024-02-05";
  schedule.interval = kRecurMonthly;
  schedule.replaceText = true;

  // A run holds the template: nothing is written.
  {
    LRecurringTemplateLock run;
    ASSERT_TRUE(run.Acquire(m_profile.m_recurringOrders->Folder(), "RCR1", 1000));
    // A wait of 0 makes the edit give up at once while the run holds the lock. The form gets a
    // message to show, and the interval stays weekly.
    const LOperationOutcome busy = EditRecurringSchedule(m_profile, LDocumentKind::kOrder, "RCR1", schedule, 0);
    EXPECT_EQ(busy.kind, LOutcomeKind::kFailed);
    EXPECT_STREQ(busy.message.c_str(), kScheduleBeingRun);
    EXPECT_EQ(TemplateField("RCR1", kRecurInterval), std::to_string(kRecurWeekly));
  }
  // The same edit goes through once the lock is free, which shows that the lock alone had stopped
  // it.
  EXPECT_TRUE(EditRecurringSchedule(m_profile, LDocumentKind::kOrder, "RCR1", schedule, 1000).IsSaved());
  EXPECT_EQ(TemplateField("RCR1", kRecurStart), "2024-02-05");
  EXPECT_EQ(TemplateField("RCR1", kRecurLast), "2024-01-08");  // an order keeps its last run
  EXPECT_EQ(TemplateField("RCR1", kRecurInterval), std::to_string(kRecurMonthly));
  EXPECT_EQ(TemplateField("RCR1", kRecurReplaceText), "1");
  // The edit writes the options that were not chosen too: update prices was left unset in the
  // values and is stored as 0.
  EXPECT_EQ(TemplateField("RCR1", kRecurUpdatePrices), "0");

  EXPECT_TRUE(EditRecurringSchedule(m_profile, LDocumentKind::kInvoice, "RCR2", schedule, 1000).IsSaved());
  // The invoice's RecurLast comes back empty, so its next run counts from the new start, while the
  // order above still has 2024-01-08.
  ASSERT_TRUE(invoice.Load(m_profile.m_recurringInvoices->Folder(), "RCR2"));
  EXPECT_EQ(Text(invoice, kRecurStart), "2024-02-05");
  EXPECT_EQ(Text(invoice, kRecurLast), "");
  invoice.Reset();  // a new start starts an invoice's schedule again

  // A number that names no template writes nothing and succeeds, as the form expects.
  EXPECT_TRUE(EditRecurringSchedule(m_profile, LDocumentKind::kInvoice, "RCR9", schedule, 0).IsSaved());
  EXPECT_FALSE(LRecordExists(m_profile.m_recurringInvoices->Folder(), "RCR9"));
}
