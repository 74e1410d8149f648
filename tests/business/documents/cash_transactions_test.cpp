// Cash payments and receipts recorded without a window: the grid's tax figures worked by hand, the
// checks in their order, cheques claimed once, an edited cheque's transaction replaced, and the
// independent journal tool agreeing with the books after each.
#include "business/documents/cash_transactions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "business/ledger/cheque_records.h"
#include "business/ledger/reconcile_files.h"
#include "business/ledger/ledger_entries.h"
#include "foundation/store/data_record.h"
#include "tests/business/ledger/journal_entries_fixture.h"

namespace {

// Sets up a business with five tax rates and offers a valid cheque payment that tests alter one
// field at a time. The date is fixed at 2026-03-02, so ledger transactions can be looked up by
// date and reference.
class CashTransactionTest : public JournalEntryTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first, because the lines below add to the books it sets up.
    JournalEntryTest::SetUp();
    SetAccountField("1110", "Cash", "1");
    // The names of these three accounts must match the TaxAccountPaid entries written below, as
    // that is how a rate finds the account its tax is posted to.
    AddAccount("1320", "GST Paid", 1);
    AddAccount("1330", "PST Paid", 1);
    AddAccount("1340", "QST Paid", 1);
    // Rates 1 GST 10 %, 2 PST 7 %, 3 QST 9.975 %, 4 GST+PST combined, 5 GST then QST compounded.
    WriteMisc(m_business, "Tax",
              "TaxSystem=5&DefaultRate=1&TaxName1=GST&TaxRate1=10.000000%2F0.000000%2F0&TaxAccountPaid1=GST%20Paid"
              "&TaxName2=PST&TaxRate2=7.000000%2F0.000000%2F0&TaxAccountPaid2=PST%20Paid"
              "&TaxName3=QST&TaxRate3=9.975000%2F0.000000%2F0&TaxAccountPaid3=QST%20Paid"
              "&TaxName4=GST%2BPST&TaxCombined4=GST%2BPST&TaxName5=QC&TaxCombined5=%2AGST%2BQST");
    // Without this setting a payment's rows carry no tax, and a payment of 110.00 with a taxed row
    // of 100.00 would be 10.00 out of balance.
    WriteMisc(m_business, "Options", "TrackTaxPaid=1");
  }

  // The amount is the gross figure as text, while the rows hold net cents. With rate 1 at 10 %,
  // "110.00" balances against one "Default" row of 10000.
  LCashTransactionValues Payment(const char* amount, std::initializer_list<LCashRow> rows) {
    LCashTransactionValues values;
    values.payment = true;
    values.date = "2026-03-02";
    values.account = "Bank";
    values.method = "Check";
    values.amount = amount;
    // [AUTO] is replaced by the next number when the payment is recorded; the first one becomes
    // PMT10000.
    values.reference = "PMT[AUTO]";
    values.chequeNumber = "1234";
    values.payee = "Lumber Yard";
    values.memo.AssignText("Shelving");
    values.rows.assign(rows.begin(), rows.end());
    values.userName = "ann";
    return values;
  }

  // Answers the question about old dates in advance, since the tests use fixed dates and have
  // nobody to ask.
  LOperationOutcome RecordCash(const LCashTransactionValues& values, LCashTransactionResult& result) {
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    return RecordCashTransaction(m_profile, values, answers, result);
  }

  LCashTotals Totals(bool payment, int64_t total, std::initializer_list<LCashRow> rows) {
    LCashTotals totals;
    // EXPECT is needed here because the ASSERT macros return without a value and so compile only
    // in functions returning void.
    EXPECT_TRUE(ComputeCashTotals(m_profile, payment, total, rows, totals));
    return totals;
  }

  bool ChequeExists(const char* number) { return LTestExists(m_business + "/Checks/" + number + ".dat"); }
};

// A new cheque takes the first number no cheque has, counting from the stored counter or from
// past the number tried last, whichever is higher, and never below 1.
TEST_F(CashTransactionTest, ANewChequeTakesTheFirstFreeNumberFromTheCounter) {
  mkdir((m_business + "/Checks").c_str(), 0700);
  // Two neighbouring numbers are taken, so the search has to step past more than one: starting
  // from 200 it must arrive at 202.
  for (const char* taken : {"200", "201"}) LTestWriteFile(m_business + "/Checks/" + taken + ".dat", "CheckNumber=PMT1");
  struct Case {
    const char* options;  // Misc Options
    // The number tried last; 0 means none yet. With a counter of 100 and 150 tried last, the
    // search starts at 151. With 150 and 199 it starts at 200, finds 200 and 201 taken and gives
    // 202.
    int64_t after;
    const char* expected;
  } cases[] = {
      {"TrackTaxPaid=1", 0, "1"},          {"RefNumberCheck=100", 0, "100"}, {"RefNumberCheck=100", 150, "151"},
      {"RefNumberCheck=0", 0, "1"},        {"RefNumberCheck=-5", -10, "1"},  {"RefNumberCheck=abc", 0, "1"},
      {"RefNumberCheck=200", 0, "202"},    {"RefNumberCheck=150", 199, "202"},
  };
  for (const Case& c : cases) {
    WriteMisc(m_business, "Options", c.options);
    // A counter that is no number, such as "abc", acts like 0 and gives 1. With -5 stored and -10
    // tried last, both starting points lie below 1, so the result is raised to 1.
    EXPECT_EQ(LNextChequeNumber(m_profile, c.after), c.expected) << c.options << " after " << c.after;
  }
}

// The grid's figures worked by hand: the tax each rate takes out of a gross amount and what is
// left to allocate.
TEST_F(CashTransactionTest, TheGridsTaxAndRemainingAmountAreTheHandWorkedFigures) {
  // The remaining amount is the total less the rows less their taxes. For "compound GST then QST"
  // that is 12097 - 10000 - 1000 - 1097 = 0. A negative result means more was allocated than paid:
  // 5000 - 6000 = -1000.
  struct Case {
    const char* name;
    int64_t total;
    std::vector<LCashRow> rows;
    // A combined or compound rate is booked under its component rates, so the places of rates 4
    // and 5 stay 0 even where a row names one of them.
    std::vector<int64_t> taxes;  // rates 1..5
    int64_t remaining;
  } cases[] = {
      {"10 % on 100.00 of 110.00", 11000, {{"6110", 10000, "Default"}}, {1000, 0, 0, 0, 0}, 0},
      {"None: the row carries all 110.00", 11000, {{"6110", 11000, "None"}}, {0, 0, 0, 0, 0}, 0},
      {"an empty tax choice adds no tax", 11000, {{"6110", 10000, ""}}, {0, 0, 0, 0, 0}, 1000},
      {"9.975 % on 100.00 rounds to 9.98", 10998, {{"6110", 10000, "QST"}}, {0, 0, 998, 0, 0}, 0},
      // 10 % and 7 % of 100.00, booked under their own rates.
      {"combined GST+PST split by component", 11700, {{"6110", 10000, "GST+PST"}}, {1000, 700, 0, 0, 0}, 0},
      // 10 % of 100.00, then 9.975 % of 110.00 = 10.9725.
      {"compound GST then QST", 12097, {{"6110", 10000, "QC"}}, {1000, 0, 1097, 0, 0}, 0},
      {"two rows of one rate share its sum", 22000, {{"6110", 10000, "GST"}, {"6110", 10000, "Default"}},
       {2000, 0, 0, 0, 0}, 0},
      {"a credit row takes its tax back", 5500, {{"6110", 10000, "GST"}, {"6110", -5000, "GST"}},
       {500, 0, 0, 0, 0}, 0},
      {"no rows leave the whole total", 11000, {}, {0, 0, 0, 0, 0}, 11000},
      {"more allocated than paid", 5000, {{"6110", 6000, "None"}}, {0, 0, 0, 0, 0}, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LCashTotals totals;
    ASSERT_TRUE(ComputeCashTotals(m_profile, true, c.total, c.rows, totals));
    // The count is asserted before the loop, which reads five entries.
    ASSERT_EQ(totals.rateCount, 5);
    // The computed taxes are indexed by rate number from 1, the expected ones from 0.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(totals.taxes[k], c.taxes[k - 1]) << "rate " << k;
    EXPECT_EQ(totals.remaining, c.remaining);
  }
  // A receipt has no tax: its credit rows balance the deposit.
  const LCashTotals receipt = Totals(false, 5000, {{"4110", -5000, "GST"}});
  EXPECT_EQ(receipt.rateCount, 0);
  EXPECT_EQ(receipt.remaining, 0);
  // Without tax-paid tracking a payment's rows carry no tax either.
  WriteMisc(m_business, "Options", "TrackTaxPaid=0");
  // The same row left 0 in the first case of the table; without its 10.00 of tax, 1000 remains to
  // be allocated.
  EXPECT_EQ(Totals(true, 11000, {{"6110", 10000, "Default"}}).remaining, 1000);
}

TEST_F(CashTransactionTest, ATaxedPaymentByChequeWritesItsChequePayeeAndOneBalancedTransaction) {
  // The stored counter is set far above the cheque number 1234 to show that the recorded number,
  // not the higher one, decides the next value.
  WriteMisc(m_business, "Options", "TrackTaxPaid=1&RefNumberCheck=9000");
  LCashTransactionResult result;
  ASSERT_TRUE(RecordCash(Payment("110.00", {{"6110", 10000, "Default"}}), result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "PMT10000");
  EXPECT_STREQ(result.cheque.c_str(), "1234");
  // No supplier named "Lumber Yard" exists yet, so recording the payment has to create it.
  EXPECT_TRUE(result.payeeCreated);
  EXPECT_EQ(Options("RefNumberCheck"), 1235);  // the recorded number plus one, even below the stored one
  EXPECT_EQ(Options("RefNumberPayment"), 10001);
  EXPECT_EQ(Options("PaymentEntered"), 1);

  LDataRecord cheque;
  // The record's key is the cheque number; its CheckNumber field holds the payment's reference,
  // which is what ties it to the ledger transaction.
  ASSERT_TRUE(cheque.Load((m_business + "/Checks").c_str(), "1234"));
  LShortString text;
  cheque.GetString("CheckNumber", "", text);
  EXPECT_STREQ(text.c_str(), "PMT10000");
  cheque.GetString("Customer", "", text);
  EXPECT_STREQ(text.c_str(), "Lumber Yard");
  cheque.GetString("Account", "", text);
  // The form names the account "Bank", but the cheque stores its number.
  EXPECT_STREQ(text.c_str(), "1110");
  // Total is the gross 110.00, while the allocation below keeps the net 100.00 and the name of its
  // tax choice.
  EXPECT_EQ(cheque.GetInt64("Total", 0), 11000);
  EXPECT_EQ(cheque.GetInt("AccountAllocCount", 0), 1);
  EXPECT_EQ(cheque.GetInt64("AccountAlloc1UnitValue", 0), 10000);
  cheque.GetString("AccountAlloc1Tax", "", text);
  EXPECT_STREQ(text.c_str(), "Default");

  LLedgerTransaction posted;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, posted, "2026-03-02", "PMT10000"));
  EXPECT_STREQ(posted.m_journal.c_str(), "Payments");
  // One line takes 110.00 from the bank, one books 100.00 of expense and one 10.00 of tax paid:
  // -11000 + 10000 + 1000 = 0. The assertion also guards the step to the second line further down.
  ASSERT_EQ(posted.LineCount(), 3);
  EXPECT_EQ(Field("1110", "TotalBalance"), -11000);
  EXPECT_EQ(Field("6110", "TotalBalance"), 10000);
  EXPECT_EQ(Field("1320", "TotalBalance"), 1000);
  EXPECT_STREQ(posted.m_lines.First()->next->extras.FindValue("Tax"), "Default");
  LShortString last;
  OptionsText("LastAccountPayment", last);
  EXPECT_STREQ(last.c_str(), "Bank");
  ExpectBooksAgree();

  // The same number again is refused before anything is written.
  const LOperationOutcome again = RecordCash(Payment("10.00", {{"6110", 1000, "None"}}), result);
  ASSERT_TRUE(again.IsRefused());
  EXPECT_EQ(again.control, kCashChequeControl);
  EXPECT_STREQ(again.message.c_str(), "A check with this number already exists. Please enter a different number.");
}

TEST_F(CashTransactionTest, AReceiptAndAPaymentWithoutAChequePostWithoutAChequeRecord) {
  LCashTransactionValues receipt = Payment("50.00", {{"4110", -5000, "Default"}});
  // The values still carry the method "Check" and number 1234 from Payment(), yet a receipt must
  // not write a cheque.
  receipt.payment = false;
  receipt.reference = "REC[AUTO]";
  // A receipt can be recorded without a payee, unlike a cheque payment.
  receipt.payee.Clear();
  LCashTransactionResult result;
  ASSERT_TRUE(RecordCash(receipt, result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "REC10000");
  EXPECT_TRUE(result.cheque.IsEmpty());
  LLedgerTransaction posted;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, posted, "2026-03-02", "REC10000"));
  // The row asked for "Default" tax, but a receipt's posted lines must carry no tax choice.
  for (const LLedgerLine* line = posted.m_lines.First(); line; line = line->next) EXPECT_STREQ(line->extras.FindValue("Tax"), "");
  EXPECT_EQ(Field("1110", "TotalBalance"), 5000);

  LCashTransactionValues card = Payment("20.00", {{"6110", 2000, "None"}});
  card.method = "Credit Card";
  card.chequeNumber = "not a number";  // ignored without a cheque
  ASSERT_TRUE(RecordCash(card, result).IsSaved());
  EXPECT_TRUE(result.cheque.IsEmpty());
  // The receipt was the one holding the number 1234, so this check covers it after both
  // recordings.
  EXPECT_FALSE(ChequeExists("1234"));
  ExpectBooksAgree();
}

TEST_F(CashTransactionTest, RefusalsComeInTheirOrderAndWriteNothing) {
  // Occupies the reference on the date the payments use. The last case types it as "Taken", so the
  // comparison has to ignore upper and lower case.
  Post("2026-03-02", "TAKEN", "6110", "1110", 100);
  AddAccount("6900", "Old", 5);
  SetAccountField("6900", "Deleted", "1");
  // Taken after the seeding above, so that only what the refused payments write could make a
  // difference.
  const std::string before = LedgerText();
  // Several cases break two things at once to fix the order of the checks. "out of balance" also
  // clears the memo and must still report 116, not 114; "invalid date" also clears the reference,
  // "empty reference" the account, "empty memo" the payee and "no payee" the cheque number. Moving
  // a check ahead of another changes which message these cases get.
  struct Case {
    const char* name;
    void (*change)(LCashTransactionValues&);
    int32_t control;
    const char* message;
  } cases[] = {
      {"out of balance", [](LCashTransactionValues& v) { v.amount = "120.00"; v.memo.Clear(); }, 116,
       "You can only record a balanced transaction. Please add an account to apply the amount to."},
      {"amount that is no amount", [](LCashTransactionValues& v) { v.amount = "12x"; }, 116,
       "You can only record a balanced transaction. Please add an account to apply the amount to."},
      {"invalid date", [](LCashTransactionValues& v) { v.date = "2026-02-30"; v.reference.Clear(); }, 106,
       "Please enter a valid date."},
      {"empty reference", [](LCashTransactionValues& v) { v.reference = " "; v.account.Clear(); }, 112,
       "You must enter a transaction reference number."},
      {"no account", [](LCashTransactionValues& v) { v.account = "-- Create a new account --"; }, 108,
       "Select account."},
      {"unknown account", [](LCashTransactionValues& v) { v.account = "Vault"; }, 108, "Select account."},
      {"zero amount", [](LCashTransactionValues& v) { v.amount = ""; v.rows.clear(); }, 110,
       "Please enter an amount."},
      {"negative amount", [](LCashTransactionValues& v) {
         v.amount = "-110.00";
         // The row turns negative along with the amount so that the payment still balances, -11000
         // + 10000 + 1000 = 0, and gets past the balance check to the one on the sign.
         v.rows = {{"6110", -10000, "Default"}};
       }, 110, "Please enter a non-negative amount."},
      {"empty memo", [](LCashTransactionValues& v) { v.memo.Clear(); v.payee.Clear(); }, 114,
       "Please enter a transaction description."},
      {"row without account", [](LCashTransactionValues& v) { v.rows[0].account.Clear(); }, 116, "Select account."},
      {"no payee", [](LCashTransactionValues& v) { v.payee = " "; v.chequeNumber.Clear(); }, 125,
       "Select a supplier."},
      {"blank cheque", [](LCashTransactionValues& v) { v.chequeNumber.Clear(); }, 136,
       "The check number cannot be blank."},
      {"cheque not a number", [](LCashTransactionValues& v) { v.chequeNumber = "12a"; }, 136,
       "The check number must be a number."},
      {"deleted account in a row", [](LCashTransactionValues& v) { v.rows[0].account = "6900"; }, 116,
       "The account 6900 is deleted. Please choose another account."},
      {"reference on its date", [](LCashTransactionValues& v) { v.reference = "Taken"; }, 112,
       "A transaction with this reference is already recorded on this date. Please enter a different reference."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh valid payment per case keeps one change from leaking into the next.
    LCashTransactionValues values = Payment("110.00", {{"6110", 10000, "Default"}});
    c.change(values);
    LCashTransactionResult result;
    const LOperationOutcome outcome = RecordCash(values, result);
    ASSERT_TRUE(outcome.IsRefused());
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  EXPECT_EQ(LedgerText(), before);
  EXPECT_FALSE(ChequeExists("1234"));
  // A refused payment must not leave its payee behind as a new supplier.
  EXPECT_FALSE(LTestExists(m_business + "/Suppliers/1.dat"));
  // The counter is untouched as well, so refusals use up no reference numbers.
  EXPECT_EQ(Options("RefNumberPayment"), 0);
  ExpectBooksAgree();
}

TEST_F(CashTransactionTest, AnEditedChequeReplacesItsTransaction) {
  LCashTransactionResult result;
  ASSERT_TRUE(RecordCash(Payment("110.00", {{"6110", 10000, "Default"}}), result).IsSaved());
  // Marks the bank line of the first version as reconciled, so the edit has a mark to clear.
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{"2026-03-02", "PMT10000", -11000}}));
  LCashTransactionValues edit;
  // The cheque is looked up by its payment reference, not by its own number, and lower case must
  // find it too.
  ASSERT_TRUE(LoadChequeForEdit(m_profile, "pmt10000", edit));
  EXPECT_STREQ(edit.chequeNumber.c_str(), "1234");
  // The account comes back under its name, the form RecordCash() takes, though the cheque stores
  // 1110.
  EXPECT_STREQ(edit.account.c_str(), "Bank");
  ASSERT_EQ(edit.rows.size(), 1u);
  EXPECT_STREQ(edit.rows[0].tax.c_str(), "Default");
  edit.amount = "220.00";
  // The rows have to follow the amount: 200.00 plus 20.00 of tax makes the new 220.00.
  edit.rows = {{"6110", 20000, "Default"}};
  // With a new date the transaction must leave one day and appear on another, so both days are
  // looked at below.
  edit.date = "2026-03-05";
  edit.userName = "bob";
  ASSERT_TRUE(RecordCash(edit, result).IsSaved());
  EXPECT_STREQ(result.reference.c_str(), "PMT10000");
  LLedgerTransaction old, now;
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, old, "2026-03-02", "PMT10000"));
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, now, "2026-03-05", "PMT10000"));
  EXPECT_EQ(now.LineCount(), 3);
  // The mark belonged to a line that no longer exists and must go with it.
  EXPECT_FALSE(IsLedgerLineReconciled(Data(), "1110", "2026-03-02", "PMT10000", -11000));
  LDataRecord cheque;
  ASSERT_TRUE(FindCheckByNumber(m_profile, "PMT10000", cheque));
  EXPECT_STREQ(cheque.Key(), "1234");
  EXPECT_EQ(cheque.GetInt64("Total", 0), 22000);
  LShortString date;
  cheque.GetString("Date", "", date);
  EXPECT_STREQ(date.c_str(), "2026-03-05");
  // 2000 is the new tax alone; had the old transaction stayed, the account would show 3000.
  EXPECT_EQ(Field("1320", "TotalBalance"), 2000);
  // The edit keeps PMT10000, so the counter stays where the first recording left it.
  EXPECT_EQ(Options("RefNumberPayment"), 10001);
  ExpectBooksAgree();
}

// Two forms open on one cheque: what one saves stays when the other saves a different field, and
// a field both changed is refused by name, nothing written. A form whose base is of another
// cheque is refused too.
TEST_F(CashTransactionTest, AnEditedChequeChangedElsewhereSinceItOpenedKeepsTheirChangeOrIsRefusedByName) {
  LCashTransactionResult result;
  ASSERT_TRUE(RecordCash(Payment("110.00", {{"6110", 10000, "Default"}}), result).IsSaved());
  LCashTransactionValues first, second, third;
  // The three forms are loaded before any of them is saved, so they share the same base to compare
  // with.
  ASSERT_TRUE(LoadChequeForEdit(m_profile, "PMT10000", first));
  ASSERT_TRUE(LoadChequeForEdit(m_profile, "PMT10000", second));
  ASSERT_TRUE(LoadChequeForEdit(m_profile, "PMT10000", third));
  first.memo.AssignText("Shelving and brackets");
  ASSERT_TRUE(RecordCash(first, result).IsSaved());
  // This form still holds the old memo "Shelving". As it did not change that field, its save must
  // keep the memo stored by the first form.
  second.amount = "220.00";
  second.rows = {{"6110", 20000, "Default"}};
  ASSERT_TRUE(RecordCash(second, result).IsSaved());
  LDataRecord cheque;
  ASSERT_TRUE(FindCheckByNumber(m_profile, "PMT10000", cheque));
  EXPECT_EQ(cheque.GetInt64("Total", 0), 22000);
  LLongString notes;
  cheque.GetLongString("Notes", "", notes);
  EXPECT_STREQ(notes.c_str(), "Shelving and brackets");
  // The memo was changed by the first form, the amount and allocations by the second, so the
  // refusal has to name these three fields.
  third.memo.AssignText("Brackets");
  third.amount = "330.00";
  third.rows = {{"6110", 30000, "Default"}};
  const LOperationOutcome refused = RecordCash(third, result);
  ASSERT_FALSE(refused.IsSaved());
  EXPECT_NE(std::string(refused.message.c_str()).find("Another user changed the Amount, Memo and Allocations of this "),
            std::string::npos)
      << refused.message;
  // Read again after the refusal: the total is still the second form's 220.00, not the 330.00 just
  // refused.
  ASSERT_TRUE(FindCheckByNumber(m_profile, "PMT10000", cheque));
  EXPECT_EQ(cheque.GetInt64("Total", 0), 22000);
  LCashTransactionValues other = third;
  other.opened.SetKey("9999");
  EXPECT_FALSE(RecordCash(other, result).IsSaved());
  ExpectBooksAgree();
}

// A posting that cannot be written leaves no cheque: the cheque is claimed in the same step.
TEST_F(CashTransactionTest, APostingThatCannotBeWrittenLeavesNoCheque) {
  // A folder where the day file belongs: the day file can be neither made nor appended to.
  mkdir((m_business + "/Ledger").c_str(), 0700);
  // Asserted because the test proves nothing unless this folder stands in the day file's place.
  ASSERT_EQ(mkdir((m_business + "/Ledger/2026-03-02.csv").c_str(), 0700), 0);
  LCashTransactionResult result;
  const LOperationOutcome outcome = RecordCash(Payment("110.00", {{"6110", 10000, "Default"}}), result);
  // Removed before the checks, so that the books are examined without the obstacle.
  rmdir((m_business + "/Ledger/2026-03-02.csv").c_str());
  EXPECT_EQ(outcome.kind, LOutcomeKind::kFailed) << outcome.message.c_str();
  EXPECT_FALSE(ChequeExists("1234"));
  // The payee that would have been created with the payment must not be left behind either.
  EXPECT_FALSE(LTestExists(m_business + "/Suppliers/1.dat"));
  ExpectBooksAgree();
}

}  // namespace
