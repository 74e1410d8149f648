// Journal entries deleted from the journal list: a plain entry at once, a document's entry only
// with its document and after the question, and the books agreeing with the journal tool after.
#include "ledger/journal_deletion.h"

#include <gtest/gtest.h>

#include "business/documents/purchase_records.h"
#include "business/ledger/ledger_entries.h"
#include "tests/contacts/purchases_fixture.h"
#include "tests/contacts/receipts_fixture.h"

namespace {

// Adds to the purchases fixture a way from a bill to the journal entry posted for it, which the
// deletion tests need because an entry is looked up by date and reference together.
class JournalDeletionTest : public LPurchasesTest {
 protected:
  // Returns the bill's stored journal reference and writes its date through the pointer, which
  // must not be null. A bill that isn't found fails the test without stopping it, since a fatal
  // assertion can't be used in a function that returns a value; the caller therefore asserts that
  // the reference isn't empty.
  std::string BillReference(const std::string& number, std::string* date) {
    LBillRecord bill;
    EXPECT_TRUE(FindBill(m_profile, bill, number.c_str()));
    LShortString reference, day;
    bill.GetString("JournalTxnRef", "", reference);
    bill.GetString("Date", "", day);
    *date = day.c_str();
    return reference.c_str();
  }
};

TEST_F(JournalDeletionTest, APlainEntryGoesAtOnceAndASecondDeleteFindsNothing) {
  Post(m_today.c_str(), "GJ7", "6110", "1110", 2500);
  LAnswers answers;
  // The entry was posted as GJ7 and is asked for as gj7, so this also holds the reference match to
  // ignoring case.
  ASSERT_TRUE(DeleteJournalEntry(m_profile, m_today.c_str(), "gj7", answers).IsSaved());
  LLedgerTransaction gone;
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, gone, m_today.c_str(), "GJ7"));
  // Deleting an entry that is already gone still counts as saved, so repeating a delete is
  // harmless.
  EXPECT_TRUE(DeleteJournalEntry(m_profile, m_today.c_str(), "GJ7", answers).IsSaved());
  ExpectBooksAgree();
}

TEST_F(JournalDeletionTest, ADocumentsEntryGoesOnlyWithItsDocumentAfterTheQuestion) {
  const std::string number = RecordPlainBill("Acme Supplies", "80.00");
  std::string date;
  const std::string reference = BillReference(number, &date);
  ASSERT_FALSE(reference.empty());
  LAnswers answers;
  // No answer is set yet, so the call comes back with the question instead of deleting.
  LOperationOutcome outcome = DeleteJournalEntry(m_profile, date.c_str(), reference.c_str(), answers);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kDeleteWithDocument);
  EXPECT_STREQ(outcome.title.c_str(), "Delete Journal Entry");
  EXPECT_NE(std::string(outcome.message.c_str()).find(("bill " + number).c_str()), std::string::npos);
  // An explicit no gives a cancelled outcome, distinct from the question an unset answer gives,
  // and both the entry and the bill must survive it.
  answers.Set(LQuestion::kDeleteWithDocument, false);
  EXPECT_EQ(DeleteJournalEntry(m_profile, date.c_str(), reference.c_str(), answers).kind, LOutcomeKind::kCancelled);
  LLedgerTransaction kept;
  EXPECT_TRUE(ReadLedgerTransaction(m_profile, kept, date.c_str(), reference.c_str()));
  LBillRecord bill;
  EXPECT_TRUE(FindBill(m_profile, bill, number.c_str()));

  answers.Set(LQuestion::kDeleteWithDocument, true);
  ASSERT_TRUE(DeleteJournalEntry(m_profile, date.c_str(), reference.c_str(), answers).IsSaved());
  EXPECT_FALSE(FindBill(m_profile, bill, number.c_str()));
  EXPECT_FALSE(ReadLedgerTransaction(m_profile, kept, date.c_str(), reference.c_str()));
  ExpectBooksAgree();
}

TEST_F(JournalDeletionTest, ABillPaymentsEntryDeletesThePaymentAndGivesTheBillItsAmountBack) {
  const std::string number = RecordPlainBill("Acme Supplies", "80.00");
  LBillPaymentValues payment = Payment("Acme Supplies", "80.00");
  ASSERT_TRUE(SaveBillPayment(m_profile, payment, {}).IsSaved());
  LDataRecord stored;
  ASSERT_TRUE(stored.Load((m_business + "/BillPayments").c_str(), payment.number.c_str()));
  LShortString reference, date;
  stored.GetString("JournalTxnRef", "", reference);
  stored.GetString("Date", "", date);
  // The reference and date are already copied out, so the record is let go before the deletion
  // removes the payment's file.
  stored.Reset();
  LAnswers answers;
  answers.Set(LQuestion::kDeleteWithDocument, true);
  ASSERT_TRUE(DeleteJournalEntry(m_profile, date.c_str(), reference.c_str(), answers).IsSaved());
  EXPECT_FALSE(LTestExists(m_business + "/BillPayments/" + payment.number.c_str() + ".dat"));
  LBillRecord bill;
  ASSERT_TRUE(FindBill(m_profile, bill, number.c_str()));
  // The payment covered the whole 80.00, so taking it back leaves nothing paid; a missing field
  // reads as 0 too.
  EXPECT_EQ(bill.GetInt64("AmountPaid", 0), 0);
  ExpectBooksAgree();
}

class RefundJournalDeletionTest : public LReceiptsTest {};

// A refund's entry found in the journal goes with the refund: the invoices take back what it
// refunded, the customer's balance follows, and the receipt's own payment stays.
TEST_F(RefundJournalDeletionTest, ARefundsEntryGoesWithTheRefundAndTheInvoicesTakeItBack) {
  const std::string invoice = RecordInvoiceOf("Acme", "100.00");
  Record(Pay("Acme", "100.00"));
  const std::string refund = Record(Pay("Acme", "30.00", true));
  // Amounts are in cents: 30.00 refunded of the 100.00 paid reads as 3000.
  ASSERT_EQ(Refunded(invoice), 3000);
  const std::string reference = Text("Payments", refund.c_str(), "JournalTxnRef");
  // Proves the entry exists beforehand, so that finding it empty after the deletion means
  // something.
  ASSERT_FALSE(Posted(reference).empty());
  LAnswers answers;
  answers.Set(LQuestion::kDeleteWithDocument, true);
  ASSERT_TRUE(DeleteJournalEntry(m_profile, m_today.c_str(), reference.c_str(), answers).IsSaved());
  EXPECT_FALSE(Exists("Payments", refund.c_str()));
  EXPECT_TRUE(Posted(reference).empty());
  EXPECT_EQ(Refunded(invoice), 0);
  // Only the refund is undone: the 100.00 receipt still covers the 100.00 invoice, which leaves
  // the customer owing 0.
  EXPECT_EQ(Paid(invoice), 10000);
  EXPECT_EQ(Balance("Acme"), 0);
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

}  // namespace
