// The account transfer: the two lines under the general journal's next reference (the journal
// tool reads the same balances), the refusals in the dialog's order with nothing written, and a
// transfer into a closed period refused with no line, balance or counter moved.
#include "business/ledger/account_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/ledger/ledger_fixture.h"

namespace {

// Starts each test with 500.00 in Checking (1100), while Savings (1120) and Credit Card (2110)
// stay at zero. Balances are whole cents, so that reads as 50000 in the checks.
class AccountTransferTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1120", "Savings", 1, 0, true);
    AddAccount("2110", "Credit Card", 2, 0, true);
    ASSERT_TRUE(m_profile.Open(Data()));
    // 500.00 in the bank (cash) from a sale.
    AddAccount("1100", "Checking", 1, 0, true);
    // S1 is a reference of its own and leaves the general journal's counter unset, which is why
    // the first transfer can expect GJ10000.
    Post("2026-01-05", "S1", "1100", "4110", 50000);
    // The clock is read once: the default date, the time handed to the transfer and the future
    // date all derive from it, so a run that crosses midnight still agrees with itself.
    m_now = time(nullptr);
    LFormatDate(m_now, m_today);
  }

  // Accounts are given by description, not by number. A null date means m_today, so SetUp must
  // have run first.
  LAccountTransferValues Values(const char* from, const char* to, const char* amount, const char* date = nullptr) {
    LAccountTransferValues v;
    v.from = from;
    v.to = to;
    v.amount = amount;
    v.date = date ? date : m_today.c_str();
    v.userName = "clerk";
    return v;
  }
  LOperationOutcome Transfer(const LAccountTransferValues& values, LShortString& reference) {
    return RecordAccountTransfer(m_profile, values, LAnswers(), reference, m_now);
  }
  // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on with the setting
  // unwritten, though already marked as failed.
  void SetMisc(const char* name, const char* field, const char* value) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
    LDataRecord record;
    record.Get(misc.c_str(), name);
    record.SetString(field, value);
    ASSERT_TRUE(record.Commit());
  }
  std::string Counter() {
    LShortString misc;
    EXPECT_TRUE(LOpenMiscTable(m_profile, misc));
    LDataRecord options;
    if (!options.Load(misc.c_str(), "Options")) return "<none>";
    LShortString text;
    options.GetString("RefNumberGenJournal", "<absent>", text);
    return text.c_str();
  }

  LProfile m_profile;
  time_t m_now = 0;
  LShortString m_today;
};

TEST_F(AccountTransferTest, TwoTransfersPostTheirLinesUnderTheNextReferencesAndTheJournalToolAgrees) {
  // Sorted before comparing, so the test does not depend on the order in which the accounts are
  // listed.
  std::vector<std::string> offered = LTransferAccountDescriptions(m_profile);
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"Checking", "Credit Card", "Savings"}));
  LShortString first, second;
  ASSERT_TRUE(Transfer(Values("Checking", "Savings", "120.50"), first).IsSaved());
  ASSERT_TRUE(Transfer(Values("Checking", "Savings", "79.50"), second).IsSaved());
  EXPECT_STREQ(first.c_str(), "GJ10000");
  EXPECT_STREQ(second.c_str(), "GJ10001");
  // The counter holds the next number to give out, not the last one used: after 10000 and 10001 it
  // stands at 10002.
  EXPECT_EQ(Counter(), "10002");
  // 500.00 - 120.50 - 79.50 leaves 300.00, and the two amounts add up to 200.00 in Savings.
  EXPECT_EQ(Field("1100", "TotalBalance"), 30000);
  EXPECT_EQ(Field("1120", "TotalBalance"), 20000);
  // The to-account's line first, as a debit.
  LLedgerTransaction posted;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, posted, m_today.c_str(), "GJ10000"));
  ASSERT_EQ(posted.LineCount(), 2);
  EXPECT_STREQ(posted.m_lines.First()->account.c_str(), "1120");
  EXPECT_EQ(posted.m_lines.First()->amount, 12050);
  EXPECT_STREQ(posted.m_lines.First()->description.c_str(), "Transfer");
  EXPECT_STREQ(posted.m_journal.c_str(), "General");
  std::map<std::string, int64_t> oracle;
  ASSERT_TRUE(OracleBalances(oracle));
  // An account missing from the oracle's map leaves its zero here, so the comparisons below fail
  // instead of passing unnoticed.
  int64_t checking = 0, savings = 0;
  for (const auto& [account, amount] : oracle) {
    if (account.find("1100") != std::string::npos) checking = amount;
    if (account.find("1120") != std::string::npos) savings = amount;
  }
  EXPECT_EQ(checking, 30000);
  EXPECT_EQ(savings, 20000);
  ExpectLedgerInvariants();
}

TEST_F(AccountTransferTest, EachRefusalNamesItsControlAndWritesNothing) {
  LShortString tomorrow;
  LFormatDate(m_now + 86400, tomorrow);
  // Each row breaks one condition and keeps its other values acceptable, so the control and
  // message can come only from that check. 500.01 is one cent more than Checking holds.
  const struct {
    LAccountTransferValues values;
    int control;
    const char* text;
  } cases[] = {
      {Values("", "Savings", "1"), kTransferFromControl, "You must select an account to transfer from."},
      {Values("Checking", "", "1"), kTransferToControl, "You must select an account to transfer to."},
      {Values("Checking", "Checking", "1"), kTransferFromControl, "The from account and to account cannot be the same."},
      {Values("Checking", "Savings", "0"), kTransferAmountControl, "You must transfer a positive amount."},
      {Values("Checking", "Savings", "-5"), kTransferAmountControl, "You must transfer a positive amount."},
      {Values("Checking", "Savings", "1", tomorrow.c_str()), kTransferDateControl,
       "You cannot schedule a transfer with a future date"},
      {Values("Checking", "Savings", "500.01"), kTransferFromControl, "This account does not have an adequate balance."},
      // A credit card's balance is stored as a credit: nothing can leave it.
      {Values("Credit Card", "Savings", "0.01"), kTransferFromControl, "This account does not have an adequate balance."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LShortString reference;
    const LOperationOutcome outcome = Transfer(c.values, reference);
    ASSERT_TRUE(outcome.IsRefused());
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_STREQ(outcome.message.c_str(), c.text);
  }
  // Checked once after all the rows: a refusal that used up a reference or moved money in any of
  // them would show here.
  EXPECT_TRUE(Counter() == "<none>" || Counter() == "<absent>") << Counter();
  EXPECT_EQ(Field("1100", "TotalBalance"), 50000);
  // Exactly the balance may go.
  LShortString reference;
  EXPECT_TRUE(Transfer(Values("Checking", "Savings", "500.00"), reference).IsSaved());
  EXPECT_EQ(Field("1100", "TotalBalance"), 0);
}

// The amount of 10 is well within the 500.00 available, so a lack of funds cannot be what refuses
// it.
TEST_F(AccountTransferTest, ATransferIntoAClosedPeriodIsRefusedWithNothingHalfPosted) {
  // Written to the Company record, not Options, so closing the period does not disturb what
  // Counter reads.
  SetMisc("Company", "ClosedToDateEnabled", "1");
  SetMisc("Company", "ClosedToDate", "2026-03-31");
  LShortString reference;
  const LOperationOutcome outcome = Transfer(Values("Checking", "Savings", "10", "2026-02-10"), reference);
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_EQ(outcome.control, kTransferDateControl);
  EXPECT_TRUE(reference.IsEmpty());
  LLedgerTransaction none;
  // GJ10000 is the reference a first transfer would have received, so a half-made posting would be
  // found under it.
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, none, "2026-02-10", "GJ10000"));
  EXPECT_TRUE(Counter() == "<none>" || Counter() == "<absent>") << Counter();
  EXPECT_EQ(Field("1100", "TotalBalance"), 50000);
  EXPECT_EQ(Field("1120", "TotalBalance"), 0);
  ExpectLedgerInvariants();
}

}  // namespace
