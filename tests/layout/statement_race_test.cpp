// A customer statement gathered and drawn while a second real process records payments on the
// same business folder: every statement shows one state of the books, each payment line with the
// invoice it paid marked paid and the balance moved by it, never a payment half seen.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "layout/statement_page.h"
#include "tests/contacts/receipts_fixture.h"
#include "tests/layout/layout_fixture.h"

extern char** environ;

namespace {

class StatementRaceTest : public LReceiptsTest {
 protected:
  LStatementJob Job() {
    LStatementJob job;
    job.business = &m_profile;
    job.customer = "Acme";
    job.periodFlag = 1;
    job.periodStart = static_cast<LTime>(time(nullptr)) - 90 * 86400;
    job.periodEnd = static_cast<LTime>(time(nullptr)) + 90 * 86400;
    return job;
  }
  // The statement's figures agree with one state of the books in which k payments of 10.00 were
  // recorded: k payment lines, k invoices paid, the rest unpaid, and the closing balance.
  static void ExpectOneState(const StatementData& data, int invoices, int* payments) {
    int paidLines = 0, paidInvoices = 0, unpaid = 0;
    for (const StatementLine& line : data.lines) {
      if (line.kind == StatementLine::kPayment) ++paidLines;
      if (line.kind == StatementLine::kInvoice) (line.status == "Paid" ? paidInvoices : unpaid) += 1;
    }
    EXPECT_EQ(paidLines, paidInvoices) << "a payment without its invoice paid, or the other way";
    EXPECT_EQ(invoices, paidInvoices + unpaid);
    EXPECT_EQ(1000 * paidLines, data.paid);
    EXPECT_EQ(1000 * (invoices - paidLines), data.closing);
    *payments = paidLines;
  }
};

TEST_F(StatementRaceTest, AStatementDrawnWhileAnotherProcessRecordsPaymentsIsWhole) {
  constexpr int kInvoices = 16;
  for (int i = 0; i < kInvoices; ++i) RecordInvoiceOf("Acme", "10.00", i);

  const std::string go = m_business + "/go";
  std::vector<std::string> args = {LTestHelperPath("customer_payer"), m_business, "Acme", std::to_string(kInvoices),
                                   "10.00"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t payer = 0;
  ASSERT_EQ(0, posix_spawn(&payer, argv[0], nullptr, nullptr, argv.data(), environ));
  LTestWriteFile(go, "");

  int status = 0;
  bool done = false;
  int states = 0, lastPayments = -1, rounds = 0, pdfs = 0;
  LDataRecord customer;
  // Bounded: the payer records its payments within a few seconds even on a loaded machine.
  for (; rounds < 4000 && !done; ++rounds) {
    done = waitpid(payer, &status, WNOHANG) == payer;
    ASSERT_TRUE(LDataRecord::ReadFile(m_profile.m_customers->Folder(), "Acme", &customer));
    StatementData data;
    GatherStatement(Job(), customer, &data);
    int payments = 0;
    ExpectOneState(data, kInvoices, &payments);
    if (HasFailure()) break;
    EXPECT_GE(payments, lastPayments) << "payments only come";
    if (payments != lastPayments) ++states;
    lastPayments = payments;
    if (rounds % 25 == 0) {
      // The PDF too: as many "Paid" invoices as payment lines.
      const std::string pdf = PathOf("race.pdf");
      ASSERT_TRUE(WriteStatementPdfFile(Job(), pdf.c_str()));
      const std::string text = LTestPdfText(pdf);
      int paidWords = 0, paymentWords = 0;
      for (size_t at = 0; (at = text.find("Paid", at)) != std::string::npos; ++at) ++paidWords;
      for (size_t at = 0; (at = text.find("Payment", at)) != std::string::npos; ++at) ++paymentWords;
      EXPECT_EQ(paidWords, paymentWords) << text;
      ++pdfs;
    }
  }
  if (!done) {
    kill(payer, SIGKILL);
    waitpid(payer, &status, 0);
  }
  ASSERT_TRUE(done) << "the payer did not finish";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(kInvoices, lastPayments) << "the last statement shows every payment";
  RecordProperty("states", states);
  RecordProperty("rounds", rounds);
  RecordProperty("pdfs", pdfs);
}

}  // namespace
