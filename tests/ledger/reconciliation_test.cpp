// Bank reconciliation: the rows and totals worked by hand, finishing, postponing and rolling back
// (files and dates together), a second process that reconciled first, transactions added while
// reconciling, and statement matching with its edge cases as one table.
#include "ledger/reconciliation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/documents/cash_transactions.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/reconcile_files.h"
#include "tests/ledger/bank_fixture.h"

namespace {

class ReconciliationTest : public LBankTest {
 protected:
  std::string Reconcile(const char* suffix = "") { return LTestReadFile(m_business + "/Reconcile/1110.csv" + suffix); }
  bool BackupExists() { return LTestExists(m_business + "/Reconcile/1110.csv.bak"); }
  std::string AccountText(const char* field) {
    LShortString out;
    const std::string accounts = m_business + "/Accounts";
    LDataRecord record;
    if (record.Load(accounts.c_str(), "1110")) record.GetString(field, "", out);
    return out.c_str();
  }
  // Records a payment of the cash operation from presets (12.50 to bank fees) and reads it back.
  void RecordPayment(LCashTransactionValues values, const char* date, LLedgerTransaction& txn) {
    values.date = date;
    values.method = "Cash";
    values.amount = "$12.50";
    values.payee = "Bank";
    values.rows = {{"6200", 1250, "None"}};
    values.userName = "ann";
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    LCashTransactionResult recorded;
    ASSERT_TRUE(RecordCashTransaction(m_profile, values, answers, recorded).IsSaved());
    ASSERT_TRUE(ReadLedgerTransaction(m_profile, txn, date, recorded.reference));
  }
  std::vector<std::string> References(const LReconcileModel& model) {
    std::vector<std::string> out;
    for (const LReconcileLedgerRow& row : model.LedgerRows()) out.emplace_back(row.reference.c_str());
    return out;
  }
};

// With OpeningBalance 1000.00, reconciled rows of +250.00 and -50.00 before the statement date and
// one ticked entry of -100.00, the calculated balance is 1100.00.
TEST_F(ReconciliationTest, RowsAndTotalsAreTheHandWorkedFigures) {
  SetAccountField("1110", "OpeningBalance", "100000");
  Post("2024-03-01", "GJ1", "1110", "4110", 25000);
  Post("2024-03-02", "GJ2", "6110", "1110", 5000);
  Post("2024-03-03", "GJ3", "6110", "1110", 10000);
  Post("2024-03-04", "GJ4", "1110", "4110", 700);
  Post("2024-03-20", "GJ5", "1110", "4110", 900);  // after the statement date
  // One transaction with two equal lines on the account: one reconciled row hides both.
  LLedgerTransaction twice("2024-03-05", "GJ6", "General");
  twice.AddLine("1110", "a", 300, "ann", "", "");
  twice.AddLine("1110", "b", 300, "ann", "", "");
  twice.AddLine("4110", "c", -600, "ann", "", "");
  LShortString error;
  ASSERT_TRUE(PostLedgerTransaction(Data(), twice, error)) << error.c_str();
  ASSERT_TRUE(AppendReconciliation(Data(), "1110",
                                   {{"2024-03-01", "GJ1", 25000}, {"2024-03-02", "GJ2", -5000},
                                    {"2024-03-05", "GJ6", 300}, {"2024-03-21", "GJ9", 999}}));

  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-15", false, true));
  EXPECT_EQ(References(model), (std::vector<std::string>{"GJ3", "GJ4"}));
  EXPECT_EQ(model.ReconciledBase(), 100000 + 25000 - 5000 + 300);  // the row after the date does not count
  EXPECT_EQ(model.LedgerBalance(), 100000 + 25000 - 5000 - 10000 + 700 + 600);
  EXPECT_EQ(model.NewStatementBalance(), model.LedgerBalance());
  model.SetLedgerTick(0, true);
  EXPECT_EQ(model.LedgerRows()[0].colour, LReconcileColour::kGrey);
  EXPECT_EQ(model.CalculatedBalance(), 100000 + 25000 - 5000 + 300 - 10000);
  model.SetNewStatementBalance(110300);
  EXPECT_EQ(model.OutOfBalance(), 0);
  EXPECT_FALSE(model.Load("Rent", "2024-03-15", true, true));  // not a cash account
  EXPECT_FALSE(model.Load("Bank", "2024-02-30", true, true));
}

TEST_F(ReconciliationTest, FinishPostponeAndRollbackMoveTheFileAndTheDatesTogether) {
  Post("2024-03-02", "GJ1", "1110", "4110", 5000);
  Post("2024-03-03", "GJ2", "6110", "1110", 2000);
  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-10", true, true));
  EXPECT_FALSE(model.CanRollback());
  EXPECT_EQ(model.ReconciledBase(), 0);
  model.SetLedgerTick(0, true);
  model.SetNewStatementBalance(5000);
  LReconciliation done;
  ASSERT_TRUE(model.Finish(LReconcileFinish::kAsk, done).IsSaved());
  EXPECT_EQ(Reconcile(), "\"2024-03-02\",\"GJ1\",\"+50.00\"\r\n");
  EXPECT_TRUE(BackupExists());
  EXPECT_EQ(Reconcile(".bak"), "");
  EXPECT_EQ(AccountText("LastReconciledDate"), "2024-03-10");
  EXPECT_EQ(References(model), (std::vector<std::string>{"GJ2"}));  // reloaded
  ASSERT_EQ(done.entries.size(), 1u);

  // Unbalanced: the question, then Postpone appends without moving the dates.
  ASSERT_TRUE(model.Load("Bank", "2024-03-12", true, true));
  model.SetAllLedgerTicks(true);
  model.SetNewStatementBalance(0);
  const LOperationOutcome ask = model.Finish(LReconcileFinish::kAsk, done);
  ASSERT_TRUE(ask.IsQuestion());
  EXPECT_EQ(ask.question, LQuestion::kReconcileUnbalanced);
  EXPECT_STREQ(ask.title.c_str(), "Unbalanced");
  ASSERT_TRUE(model.Finish(LReconcileFinish::kPostpone, done).IsSaved());
  EXPECT_TRUE(done.postponed);
  EXPECT_EQ(AccountText("LastReconciledDate"), "2024-03-10");
  EXPECT_EQ(Reconcile(), "\"2024-03-02\",\"GJ1\",\"+50.00\"\r\n\"2024-03-03\",\"GJ2\",\"-20.00\"\r\n");
  EXPECT_TRUE(model.LedgerRows().empty());

  // Rollback removes the postponed rows and keeps the finished reconciliation's date; a second
  // one is refused.
  ASSERT_TRUE(model.Rollback().IsSaved());
  EXPECT_EQ(Reconcile(), "\"2024-03-02\",\"GJ1\",\"+50.00\"\r\n");
  EXPECT_EQ(AccountText("LastReconciledDate"), "2024-03-10");
  EXPECT_FALSE(BackupExists());
  EXPECT_EQ(References(model), (std::vector<std::string>{"GJ2"}));
  const LOperationOutcome again = model.Rollback();
  ASSERT_TRUE(again.IsRefused());
  EXPECT_STREQ(again.message.c_str(), "Cannot rollback further.");

  // A statement date before the last reconciled date is refused; nothing is written.
  ASSERT_TRUE(model.Load("Bank", "2024-03-09", true, true));
  const LOperationOutcome early = model.Finish(LReconcileFinish::kContinue, done);
  ASSERT_TRUE(early.IsRefused());
  EXPECT_STREQ(early.message.c_str(), "Bank statement date can not be earlier than last reconciled date.");
  ExpectLedgerInvariants();
}

TEST_F(ReconciliationTest, TheFirstFinishedRollbackOfANewFileLeavesItEmpty) {
  Post("2024-03-02", "GJ1", "1110", "4110", 5000);
  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-10", true, true));
  model.SetAllLedgerTicks(true);
  model.SetNewStatementBalance(5000);
  LReconciliation done;
  ASSERT_TRUE(model.Finish(LReconcileFinish::kAsk, done).IsSaved());
  ASSERT_TRUE(model.Rollback().IsSaved());
  EXPECT_EQ(Reconcile(), "");
  EXPECT_EQ(AccountText("LastReconciledDate"), "");
  EXPECT_FALSE(BackupExists());
  // A ".bak" that a rollback cut off after its step left behind is not used again.
  LTestWriteFile(m_business + "/Reconcile/1110.csv.bak", "");
  EXPECT_TRUE(model.Rollback().IsRefused());
  EXPECT_FALSE(BackupExists());
}

// Another process reconciled the account after this model listed it: it is told, nothing of its
// own is written, and the list is the account as it is now.
TEST_F(ReconciliationTest, OfTwoProcessesReconcilingOneAccountTheSecondIsTold) {
  Post("2024-03-02", "GJ1", "1110", "4110", 5000);
  Post("2024-03-03", "GJ2", "6110", "1110", 2000);
  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-10", true, true));
  model.SetLedgerTick(1, true);
  model.SetNewStatementBalance(-2000);
  std::string out;
  ASSERT_EQ(LTestRun({LTestHelperPath("account_reconciler"), m_business, "Bank", "2024-03-10"}, &out), 0) << out;
  const std::string after = Reconcile();
  LReconciliation done;
  const LOperationOutcome outcome = model.Finish(LReconcileFinish::kContinue, done);
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_NE(std::string(outcome.message.c_str()).find("reconciled elsewhere"), std::string::npos);
  EXPECT_EQ(Reconcile(), after);
  EXPECT_TRUE(model.LedgerRows().empty());
  EXPECT_STREQ(model.LastReconciledDate(), "2024-03-10");
}

// A payment added while reconciling joins the list ticked and grey; the books agree afterwards.
TEST_F(ReconciliationTest, TransactionsAddedWhileReconcilingJoinTheList) {
  Post("2024-03-02", "GJ1", "1110", "4110", 5000);
  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-10", true, true));
  LCashTransactionValues values;
  model.AddTransactionPresets(true, values);
  EXPECT_STREQ(values.account.c_str(), "Bank");
  values.memo.AssignText("Service charge");
  LLedgerTransaction txn;
  RecordPayment(values, "2024-03-04", txn);
  model.AddRecordedTransaction(txn);
  ASSERT_EQ(model.LedgerRows().size(), 2u);
  EXPECT_TRUE(model.LedgerRows()[1].ticked);
  EXPECT_EQ(model.LedgerRows()[1].colour, LReconcileColour::kGrey);
  EXPECT_EQ(model.LedgerRows()[1].amount, -1250);
  EXPECT_EQ(model.CalculatedBalance(), -1250);
  ExpectBooksAgree();
}

// ---- Statement matching --------------------------------------------------------------------

TEST_F(ReconciliationTest, StatementLinesMatchWithinADay) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int64_t>> ledger;   // date, amount
    std::vector<std::pair<const char*, int64_t>> lines;    // in list order
    std::vector<std::string> partners;                      // each line's Ledger's Ref
  } cases[] = {
      {"a day before", {{"2024-03-01", -4500}}, {{"2024-03-02", -4500}}, {"GJ0"}},
      {"a day after", {{"2024-03-03", -4500}}, {{"2024-03-02", -4500}}, {"GJ0"}},
      {"two days after", {{"2024-03-04", -4500}}, {{"2024-03-02", -4500}}, {""}},
      {"another amount", {{"2024-03-02", -4501}}, {{"2024-03-02", -4500}}, {""}},
      {"pairs in list order", {{"2024-03-02", -100}, {"2024-03-02", -100}}, {{"2024-03-02", -100}, {"2024-03-02", -100}},
       {"GJ0", "GJ1"}},
      {"the first unticked candidate", {{"2024-03-01", -100}, {"2024-03-02", -100}}, {{"2024-03-02", -100}},
       {"GJ0"}},
      {"across a month end", {{"2024-02-29", 700}}, {{"2024-03-01", 700}}, {"GJ0"}},
      {"across daylight saving, two days", {{"2024-03-09", 700}}, {{"2024-03-11", 700}}, {""}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    for (size_t i = 0; i < c.ledger.size(); ++i) {
      const std::string ref = "GJ" + std::to_string(i);
      if (c.ledger[i].second > 0) Post(c.ledger[i].first, ref.c_str(), "1110", "4110", c.ledger[i].second);
      else Post(c.ledger[i].first, ref.c_str(), "6110", "1110", -c.ledger[i].second);
    }
    LReconcileModel model(m_profile);
    ASSERT_TRUE(model.Load("Bank", "2024-03-31", true, true)) << c.what;
    model.SetAllLedgerTicks(true);  // ticks made before the statement loads are undone by it
    LBankStatement statement;
    for (auto it = c.lines.rbegin(); it != c.lines.rend(); ++it) statement.AddLine(it->first, "", "LINE", it->second);
    ASSERT_TRUE(model.LoadStatement(statement));
    std::vector<std::string> partners;
    for (const LReconcileStatementRow& row : model.StatementRows()) partners.emplace_back(row.ledgerRef.c_str());
    EXPECT_EQ(partners, c.partners) << c.what;
    size_t matched = 0;
    for (const std::string& p : c.partners) matched += !p.empty();
    EXPECT_EQ(model.MatchedCount(), matched) << c.what;
    for (const LReconcileLedgerRow& row : model.LedgerRows())
      EXPECT_EQ(row.ticked, row.colour == LReconcileColour::kGreen) << c.what;
  }
}

TEST_F(ReconciliationTest, LinksByHandAndUnticking) {
  Post("2024-03-02", "GJ0", "6110", "1110", 4500);
  Post("2024-03-02", "GJ1", "6110", "1110", 999);
  LReconcileModel model(m_profile);
  EXPECT_FALSE(model.LoadStatement(LBankStatement()));  // no account yet
  ASSERT_TRUE(model.Load("Bank", "2024-03-31", true, true));
  LBankStatement statement;
  statement.AddLine("2024-03-02", "F2", "CHEQUE 12", -1000);
  statement.AddLine("2024-03-02", "F1", "SHOP", -4500);
  statement.ledgerBalance = -5500;
  statement.hasBalance = true;
  ASSERT_TRUE(model.LoadStatement(statement));
  EXPECT_EQ(model.NewStatementBalance(), -5500);
  auto& lines = model.StatementRows();
  auto& ledger = model.LedgerRows();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_STREQ(lines[0].ledgerRef.c_str(), "GJ0");
  EXPECT_FALSE(lines[1].ticked);
  // The unmatched cheque is linked by hand to GJ1: both rows ticked, the ledger row blue.
  EXPECT_TRUE(model.LinkLedgerRow(1, "CHEQUE 12"));
  EXPECT_TRUE(ledger[1].ticked);
  EXPECT_EQ(ledger[1].colour, LReconcileColour::kBlue);
  EXPECT_STREQ(lines[1].ledgerRef.c_str(), "GJ1");
  // Linking GJ0's row to the cheque line is refused: that line is linked already.
  EXPECT_FALSE(model.LinkLedgerRow(0, "CHEQUE 12"));
  EXPECT_FALSE(ledger[0].ticked);
  // Ticking a statement row by hand does nothing; unticking a matched one unticks its partner.
  model.SetStatementTick(0, true);
  model.SetStatementTick(1, false);
  EXPECT_FALSE(lines[1].ticked);
  EXPECT_TRUE(lines[1].ledgerRef.IsEmpty());
  EXPECT_FALSE(ledger[1].ticked);
  EXPECT_TRUE(ledger[1].bankMemo.IsEmpty());
  // The other way round, and unlinking by an empty choice.
  EXPECT_TRUE(model.LinkStatementRow(1, "GJ1"));
  EXPECT_TRUE(ledger[1].ticked);
  EXPECT_STREQ(ledger[1].bankMemo.c_str(), "CHEQUE 12");
  EXPECT_TRUE(model.LinkStatementRow(1, ""));
  EXPECT_FALSE(ledger[1].ticked);
  // Uncheck All unlinks every ledger row from its statement line.
  model.SetAllLedgerTicks(false);
  for (const LReconcileStatementRow& row : lines) EXPECT_FALSE(row.ticked);
}

// A fee recorded from a statement line is remembered; the next statement offers its postings, and
// they post once, when confirmed, under a new reference.
TEST_F(ReconciliationTest, RememberedFeesAreOfferedAndPostedOnceWhenConfirmed) {
  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-31", true, true));
  LBankStatement march;
  march.AddLine("2024-03-28", "", "MONTHLY FEE", -1250);
  ASSERT_TRUE(model.LoadStatement(march));
  EXPECT_EQ(model.StatementRows()[0].colour, LReconcileColour::kRed);
  LCashTransactionValues values;
  ASSERT_TRUE(model.StatementTransactionPresets(0, values));
  EXPECT_TRUE(values.payment);
  EXPECT_STREQ(values.amount.c_str(), "$12.50");
  LLedgerTransaction txn;
  RecordPayment(values, "2024-03-28", txn);
  ASSERT_TRUE(model.AddRecordedStatementTransaction(0, txn));
  EXPECT_TRUE(model.StatementRows()[0].ticked);
  LShortString path;
  ASSERT_TRUE(model.RememberedFeePath("MONTHLY FEE", path));
  EXPECT_EQ(std::string(path.c_str()), m_business + "/SavedMatchedTxn/1110 - MONTHLY%20FEE.csv");
  EXPECT_EQ(LTestReadFile(path.c_str()),
            "\"1\",\"2024-03-28\"\r\n\"2024-03-28\",\"1110\",\"MONTHLY FEE\",\"-$12.50\"\r\n"
            "\"2024-03-28\",\"6200\",\"MONTHLY FEE\",\"$12.50\"\r\n");

  ASSERT_TRUE(model.Load("Bank", "2024-04-30", true, true));
  LBankStatement april;
  april.AddLine("2024-04-28", "", "MONTHLY FEE", -1250);
  ASSERT_TRUE(model.LoadStatement(april));
  // The recorded March fee is on the ledger side, but a month apart: the April line stays open.
  ASSERT_TRUE(model.StatementRows()[0].remembered);
  const size_t before = model.LedgerRows().size();
  ASSERT_TRUE(model.RecordRememberedFee(0).IsSaved());
  EXPECT_EQ(model.LedgerRows().size(), before + 1);
  EXPECT_STREQ(model.StatementRows()[0].ledgerRef.c_str(), "PMT10001");
  EXPECT_TRUE(model.RecordRememberedFee(0).IsRefused());  // once per statement line
  LLedgerTransaction replayed;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, replayed, "2024-04-28", "PMT10001"));
  EXPECT_EQ(replayed.LineCount(), 2);
  // Bank text never leaves the folder.
  ASSERT_TRUE(model.RememberedFeePath("../../x/FEE", path));
  EXPECT_EQ(std::string(path.c_str()), m_business + "/SavedMatchedTxn/1110 - ..%2F..%2Fx%2FFEE.csv");
  ExpectBooksAgree();
}

}  // namespace
