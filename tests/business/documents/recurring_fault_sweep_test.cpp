// A recurring run that records the invoices of four missed weeks, run with each store call failing
// in turn (tests/helpers/store_faults.h). Each invoice is a step of its own with the template's
// last run date: after every run a new process's -checkbooks finds the books whole, the invoices
// on file are a whole prefix of the four, and the template, the stock and the customer's balance
// say exactly as many.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "business/documents/recurring_runs.h"
#include "business/recurring/recurrence_schedule.h"
#include "foundation/store/table_scan.h"
#include "tests/business/recurring/recurring_fixture.h"
#include "tests/business/tax/job_test_support.h"
#include "tests/helpers/store_fault_sweep.h"

namespace {

class RecurringFaultSweepTest : public LRecurringTest {
 protected:
  void SetUp() override {
    LRecurringTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddCustomer("Acme");
    AddItem("W1", 1000, true, 20);
    LInvoiceRecord recurring;
    recurring.Bind(m_profile.m_recurringInvoices->Folder(), "RCR1");
    FillTemplate(recurring, "Acme", DaysFromToday(-21).c_str(), kRecurWeekly, "W1", 2, 1000);
    ASSERT_TRUE(recurring.Commit());
    m_sweeper = std::make_unique<LStoreFaultSweeper>(m_business, PathOf("pristine"));
    m_sweeper->Keep();
  }

  void SweepRun() {
    m_sweeper->Sweep(
        "a recurring run", LEveryStoreFault(),
        [&] {
          LTestJobWaiter waiter;
          (void)RunRecurringInvoices(waiter, m_profile);
        },
        [&] {
          int recorded = 0;
          LDataTableScan scan(m_profile.m_invoices->Folder());
          for (LDataRecord& invoice = scan.Record(); invoice.IsBound(); scan.Next()) ++recorded;
          LInvoiceRecord recurring;
          EXPECT_TRUE(recurring.Load(m_profile.m_recurringInvoices->Folder(), "RCR1"));
          const std::string last = Text(recurring, kRecurLast);
          EXPECT_EQ(last, recorded == 0 ? "<none>" : DaysFromToday(-21 + 7 * (recorded - 1))) << recorded;
          EXPECT_DOUBLE_EQ(ItemQuantity("W1"), 20 - 2 * recorded);
          EXPECT_EQ(Balance("Acme"), 2000 * recorded);
          return recorded == 4;
        },
        m_most);
  }

  std::unique_ptr<LStoreFaultSweeper> m_sweeper;
  long m_most = 3;  // the sweeps of the headless suite; at every call 0
};

TEST_F(RecurringFaultSweepTest, ARecurringRunLeavesAWholePrefixOfItsInvoices) { SweepRun(); }

TEST_F(RecurringFaultSweepTest, ARecurringRunFailedAtEveryCall) {
  if (!LStoreSweepsAtEveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  m_most = 0;
  SweepRun();
}

}  // namespace
