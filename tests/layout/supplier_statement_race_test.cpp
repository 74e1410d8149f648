// A supplier statement gathered while a second real process records bill payments to the same
// supplier on the same business folder: every statement shows whole payments, its payment rows
// and their total moved by the same payments, and payments only come. (The stored balance is
// printed as stored: the writer moves it after the payment's record is on disk.)

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "layout/supplier_statement_page.h"
#include "tests/contacts/purchases_fixture.h"

extern char** environ;

namespace {

class SupplierStatementRaceTest : public LPurchasesTest {};

TEST_F(SupplierStatementRaceTest, AStatementGatheredWhileAnotherProcessPaysIsWhole) {
  Write("Suppliers", "1", "Name=Acme");
  constexpr int kBills = 6;
  constexpr int kPayments = 12;
  for (int i = 0; i < kBills; ++i) RecordPlainBill("Acme", "100.00");
  ASSERT_EQ(Balance("1"), kBills * 10000);

  std::vector<std::string> args = {LTestHelperPath("bill_payer"), m_business, "Acme", m_today,
                                   std::to_string(kPayments), "10.00"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t payer = 0;
  ASSERT_EQ(0, posix_spawn(&payer, argv[0], nullptr, nullptr, argv.data(), environ));
  LTestWriteFile(m_business + "/go", "");

  LSupplierStatementJob job;
  job.business = &m_profile;
  job.supplier = "1";
  job.periodFlag = 1;
  job.periodStart = static_cast<LTime>(time(nullptr)) - 90 * 86400;
  job.periodEnd = static_cast<LTime>(time(nullptr)) + 90 * 86400;
  int status = 0;
  bool done = false;
  int last = -1, states = 0, rounds = 0;
  // Bounded: the payer records its payments within a few seconds even on a loaded machine.
  for (; rounds < 4000 && !done; ++rounds) {
    done = waitpid(payer, &status, WNOHANG) == payer;
    LDataRecord supplier;
    ASSERT_TRUE(LDataRecord::ReadFile(m_profile.m_suppliers->Folder(), "1", &supplier));
    LReportTable rows(&m_profile, SupplierStatementColumns(), true, true);
    SupplierStatementData data;
    GatherSupplierStatement(job, supplier, rows, &data);
    int payments = 0;
    for (const auto& row : rows.Rows()) payments += std::string(row->CellText(1)) == "Payment";
    EXPECT_EQ(1000 * payments, data.paid);
    EXPECT_EQ(kBills * 10000, data.billed);
    if (HasFailure()) break;
    EXPECT_GE(payments, last) << "payments only come";
    if (payments != last) ++states;
    last = payments;
  }
  if (!done) {
    kill(payer, SIGKILL);
    waitpid(payer, &status, 0);
  }
  ASSERT_TRUE(done) << "the payer did not finish";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(kPayments, last) << "the last statement shows every payment";
  RecordProperty("states", states);
  RecordProperty("rounds", rounds);
}

}  // namespace
