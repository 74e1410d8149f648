// Journal entries and cheques from two real processes on one business, and a replacement killed at
// each rename or link it makes: the books hold the old or the new transaction, never neither, and
// never both once the business has been opened again.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_entries.h"
#include "foundation/store/step_journal.h"
#include "foundation/threads/wait_handler.h"
#include "tests/business/ledger/journal_entries_fixture.h"

namespace {

class LedgerEntryProcessesTest : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    SetAccountField("1110", "Cash", "1");
  }
  void RebuildBalances() {
    LProfile profile;
    ASSERT_TRUE(profile.Open(Data()));
    LRecalculateAccountsArgs args;
    args.business = &profile;
    LBlockingWaitHandler waiter;
    EXPECT_EQ(RebuildAccountBalances(waiter, args), kAccountJobDone);
  }
};

TEST_F(LedgerEntryProcessesTest, TwoProcessesRecordingAutoEntriesAndChequesGetDistinctReferencesAndNumbers) {
  const int each = 12;
  const std::string helper = LTestHelperPath("ledger_entry_writer");
  const std::vector<int> status = LTestRunAtOnce(
      {{helper, "record", m_business, std::to_string(each)}, {helper, "record", m_business, std::to_string(each)}},
      m_business + "/go");
  ASSERT_EQ(status, (std::vector<int>{0, 0}));
  EXPECT_EQ(Options("RefNumberGenJournal"), 10000 + 2 * each);

  // Every reference names one whole transaction of two lines, each one of the counter's numbers.
  std::map<std::string, int> lines;
  LLedgerReader reader;
  for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next()) ++lines[reader.Line().reference.c_str()];
  std::set<std::string> general, payments;
  for (const auto& [reference, count] : lines) {
    EXPECT_EQ(count, 2) << reference;
    (reference.rfind("GJ", 0) == 0 ? general : payments).insert(reference);
  }
  EXPECT_EQ(general.size(), size_t(2 * each));
  EXPECT_EQ(payments.size(), size_t(2 * each));

  // Every cheque has its own number and names its own payment.
  std::set<std::string> named;
  const std::string checks = m_business + "/Checks";
  LDataTableScan scan(checks.c_str());
  size_t cheques = 0;
  for (LDataRecord& cheque = scan.Record(); cheque.IsBound(); scan.Next()) {
    ++cheques;
    LShortString reference;
    cheque.GetString("JournalTxnRef", "", reference);
    EXPECT_TRUE(payments.count(reference.c_str())) << cheque.Key();
    EXPECT_TRUE(named.insert(reference.c_str()).second) << reference.c_str();
  }
  EXPECT_EQ(cheques, size_t(2 * each));
  ExpectBooksAgree();
}

// The replacement of an entry, killed at its first, second, ... rename or link, on its own day and
// moved to another day.
TEST_F(LedgerEntryProcessesTest, AReplacementKilledAtEachRenameLeavesTheOldOrTheNewTransaction) {
  LJournalEntryResult result;
  ASSERT_TRUE(Record(Entry("GJ[AUTO]", {{"6110", 4000}, {"1110", -4000}}), result).IsSaved());
  Post("2026-03-02", "OTHER1", "6110", "1110", 100);
  Post("2026-03-05", "OTHER2", "6110", "1110", 200);
  const std::string pristine = PathOf("pristine");
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, pristine}), 0);
  for (const char* newDate : {"2026-03-02", "2026-03-05"}) {
    bool finished = false;
    for (int killAt = 1; killAt < 60 && !finished; ++killAt) {
      SCOPED_TRACE(std::string("to ") + newDate + ", killed at rename or link " + std::to_string(killAt));
      LTestRemoveTree(m_business);
      ASSERT_EQ(LTestRun({"cp", "-a", pristine, m_business}), 0);
      const int status = LTestRun({LTestHelperPath("ledger_entry_writer"), "replace", m_business, "2026-03-02",
                                   "GJ10000", newDate, "5000", std::to_string(killAt)});
      finished = status == 0;
      if (!finished) {
        ASSERT_EQ(status, -1);
      }
      // The amounts of GJ10000 on each day: 4000 is the old transaction, 5000 the new one.
      auto amountOn = [&](const char* date) {
        LLedgerTransaction found;
        if (!ReadLedgerTransaction(Data(), found, date, "GJ10000")) return int64_t(0);
        EXPECT_EQ(found.LineCount(), 2);
        return found.m_lines.First()->amount;
      };
      const bool sameDay = strcmp(newDate, "2026-03-02") == 0;
      const int64_t before = amountOn("2026-03-02");
      EXPECT_TRUE(before == 4000 || before == 5000 || (!sameDay && amountOn(newDate) == 5000)) << before;
      {
        // Opening the business completes a move the killed process left.
        LProfile opened;
        ASSERT_TRUE(opened.Open(Data()));
      }
      const int64_t oldDay = amountOn("2026-03-02");
      const int64_t newDay = sameDay ? oldDay : amountOn(newDate);
      if (sameDay) {
        EXPECT_TRUE(oldDay == 4000 || oldDay == 5000) << oldDay;
      } else {
        EXPECT_TRUE((oldDay == 4000 && newDay == 0) || (oldDay == 0 && newDay == 5000)) << oldDay << " " << newDay;
      }
      if (finished) {
        EXPECT_EQ(sameDay ? oldDay : newDay, 5000);
      }
      LLedgerTransaction other;
      EXPECT_TRUE(ReadLedgerTransaction(Data(), other, "2026-03-02", "OTHER1"));
      EXPECT_TRUE(ReadLedgerTransaction(Data(), other, "2026-03-05", "OTHER2"));
      RebuildBalances();
      ExpectLedgerInvariants();
    }
    EXPECT_TRUE(finished);
  }
}

}  // namespace
