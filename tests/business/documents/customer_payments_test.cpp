/*
 * Runs customer payments, refunds and credit notes against records on disk, then reads back what
 * the invoices, the customer's Balance, the receipts and the ledger hold. Money goes in as text
 * such as "60.00" and is compared in hundredths, 6000. Most tests start from TwoInvoices, change
 * the data through RecordPayment or the fixture's Record, and compare each figure with a sum
 * worked by hand. Tests of refused values and failed postings take a snapshot with Everything()
 * first and expect the same one afterwards. The last test starts two helper processes to show that
 * payments made at the same moment share one invoice correctly.
 */
#include "business/documents/customer_payments.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "foundation/store/record_file.h"
#include "tests/contacts/receipts_fixture.h"

namespace {

class CustomerPaymentsTest : public LReceiptsTest {
 protected:
  // The customer owes 100.00 on its first invoice (due first) and 50.00 on its second.
  void TwoInvoices(const char* customer) {
    // After these three calls the customer's Balance is 15000, the figure from which the tests
    // below subtract payments and to which they add refunds.
    AddCustomer(customer);
    m_first = RecordInvoiceOf(customer, "100.00", 10);
    m_second = RecordInvoiceOf(customer, "50.00", 20);
  }
  // The numbers of the invoices recorded last. Another call of TwoInvoices overwrites them, so a
  // test that loops has to check one customer's invoices before it sets up the next.
  std::string m_first, m_second;
};

// Payments worked by hand against two invoices: what each receives, what stays unapplied, the
// customer's Balance, the receipt's lines and, after all of them, the books and every figure.
TEST_F(CustomerPaymentsTest, APaymentIsSpreadOldestDueFirstAndTypedSharesKeepPriority) {
  // Expected results are in hundredths. In the typed case 80.00 comes in and 50.00 is typed for
  // the second invoice: that share is taken first and only the other 30.00 goes to the first
  // invoice, although it is due earlier. Without the typed share the first would have received all
  // 80.00.
  struct Case {
    const char* label;
    const char* amount;
    const char* typedForSecond;  // "" none
    int64_t first, second, unapplied;
  } cases[] = {
      {"partial", "60.00", "", 6000, 0, 0},
      {"full", "150.00", "", 10000, 5000, 0},
      {"over", "200.00", "", 10000, 5000, 5000},
      {"typed share", "80.00", "50.00", 3000, 5000, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new customer for each case, so that every Balance starts again at 15000 and no earlier
    // payment or unapplied rest mixes in.
    const std::string name = "Customer " + std::to_string(++n);
    TwoInvoices(name.c_str());
    LCustomerPaymentValues payment = Pay(name.c_str(), c.amount);
    // With no share pushed, the whole amount is left to the automatic spread.
    if (*c.typedForSecond) payment.shares.push_back({LShortString(m_second.c_str()), LShortString(c.typedForSecond)});
    LCustomerPaymentPreview preview;
    // The preview is taken from the same values before they are recorded, since recording changes
    // what the invoices still owe.
    ASSERT_TRUE(PreviewPayment(m_profile, payment, preview).IsSaved());
    EXPECT_EQ(preview.unapplied, c.unapplied);
    const std::string receipt = Record(payment);
    EXPECT_EQ(Paid(m_first), c.first);
    EXPECT_EQ(Paid(m_second), c.second);
    const int64_t amount = m_profile.ParseMoney(c.amount);
    // The whole amount lowers the Balance, applied or not: 200.00 against 150.00 of invoices ends
    // at -5000, a credit.
    EXPECT_EQ(Balance(name.c_str()), 15000 - amount);
    // The posting also carries the full amount, with the unapplied part included, as one pair of
    // lines that adds up to zero.
    EXPECT_EQ(Posted(Text("Payments", receipt.c_str(), "JournalTxnRef")),
              (std::map<std::string, int64_t>{{"1110", amount}, {"1210", -amount}}));
    EXPECT_EQ(Text("Payments", receipt.c_str(), "IsRefund"), "0");
  }
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CustomerPaymentsTest, RecordingAgainReappliesOnlyWhatChanged) {
  TwoInvoices("Acme");
  LCustomerPaymentValues payment = Pay("Acme", "100.00");
  // A split the automatic spread would not choose: that would put all 100.00 on the first invoice.
  // If the next recording spread the money anew, the first would read 10000 instead of 6000 and
  // the change would show.
  payment.shares = {{LShortString(m_first.c_str()), LShortString("60.00")},
                    {LShortString(m_second.c_str()), LShortString("40.00")}};
  // With the number filled in, the next RecordPayment changes this receipt instead of adding
  // another.
  payment.number = Record(payment).c_str();
  const std::string reference = Text("Payments", payment.number.c_str(), "JournalTxnRef");
  ASSERT_EQ(Balance("Acme"), 5000);

  // Only the reference number changes: no invoice and no balance moves, the same reference.
  payment.shares.clear();
  payment.reference = "CHQ 7";
  ASSERT_TRUE(RecordPayment(m_profile, payment, {}).IsSaved());
  EXPECT_EQ(Paid(m_first), 6000);
  EXPECT_EQ(Paid(m_second), 4000);
  EXPECT_EQ(Balance("Acme"), 5000);
  EXPECT_EQ(Text("Payments", payment.number.c_str(), "JournalTxnRef"), reference);
  EXPECT_EQ(Text("Payments", payment.number.c_str(), "PayRefNumber"), "CHQ 7");

  // 150.00 now: spread anew, and the Balance ends 50.00 lower.
  payment.amount = "150.00";
  ASSERT_TRUE(RecordPayment(m_profile, payment, {}).IsSaved());
  EXPECT_EQ(Paid(m_first), 10000);
  EXPECT_EQ(Paid(m_second), 5000);
  EXPECT_EQ(Balance("Acme"), 0);
  // The old reference now holds a single pair for 150.00. Had the new posting been added to the
  // old one, it would read 25000.
  EXPECT_EQ(Posted(reference), (std::map<std::string, int64_t>{{"1110", 15000}, {"1210", -15000}}));
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CustomerPaymentsTest, ARefundTakesBackOnlyWhatWasPaidAndPostsTheMirrorImage) {
  TwoInvoices("Acme");
  Record(Pay("Acme", "120.00"));  // 100.00 on the first, 20.00 on the second
  ASSERT_EQ(Paid(m_second), 2000);

  // 30.00 back, in payment order: the second invoice (not paid in full) gives the 20.00 paid on it,
  // the first the other 10.00.
  const std::string refund = Record(Pay("Acme", "30.00", true));
  EXPECT_EQ(Refunded(m_second), 2000);
  EXPECT_EQ(Refunded(m_first), 1000);
  EXPECT_EQ(Text("Payments", refund.c_str(), "InvoiceNumber"), m_second + "," + m_first);
  EXPECT_EQ(Text("Payments", refund.c_str(), "InvoiceAmounts"), "\"2000\",\"1000\"");
  // 150.00 invoiced, 120.00 paid and 30.00 given back leave 60.00 owed.
  EXPECT_EQ(Balance("Acme"), 15000 - 12000 + 3000);
  EXPECT_EQ(Posted(Text("Payments", refund.c_str(), "JournalTxnRef")),
            (std::map<std::string, int64_t>{{"1110", -3000}, {"1210", 3000}}));

  // 100.00 back: nothing is left to give on the second, 90.00 on the first; 10.00 stays unapplied.
  const std::string second = Record(Pay("Acme", "100.00", true));
  // The first invoice had 100.00 paid and 10.00 refunded, so 90.00 more brings its refunds to the
  // 100.00 once paid on it, which is the limit.
  EXPECT_EQ(Refunded(m_first), 10000);
  EXPECT_EQ(Refunded(m_second), 2000);
  // One amount only: an invoice with nothing left to give back is left out of the list and not
  // entered with a zero.
  EXPECT_EQ(Text("Payments", second.c_str(), "InvoiceAmounts"), "\"9000\"");
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CustomerPaymentsTest, ARefundBeyondTheCustomersCreditIsRefused) {
  // A negative Balance is credit, here 50.00, and it is the limit for a refund to a customer who
  // has no payments.
  AddCustomer("Acme", -5000);
  LCustomerPaymentValues tooMuch = Pay("Acme", "60.00", true);
  const LOperationOutcome outcome = RecordPayment(m_profile, tooMuch, {});
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_EQ(outcome.control, 112);
  EXPECT_STREQ(outcome.message.c_str(), "Please enter the refund amount not greater than the customer's balance ($50.00).");
  // This refund fits and leaves 30.00 of credit. Giving it its number makes the next attempt a
  // change of the same refund, which is measured against the credit before it, 50.00, and gets a
  // message of its own.
  LCustomerPaymentValues refund = Pay("Acme", "20.00", true);
  refund.number = Record(refund).c_str();
  // Recorded before, the refund's own amount counts: 20.00 + 30.00 of credit left.
  refund.amount = "60.00";
  const LOperationOutcome again = RecordPayment(m_profile, refund, {});
  ASSERT_TRUE(again.IsRefused());
  EXPECT_STREQ(again.message.c_str(),
               "Please enter the refund amount not greater than the customer's original balance ($50.00).");
}

TEST_F(CustomerPaymentsTest, BadValuesAreRefusedWithNothingWritten) {
  TwoInvoices("Acme");
  AddCustomer("Other");
  const std::string others = RecordInvoiceOf("Other", "10.00");
  // Each row breaks one rule and leaves the others intact, so the message shows which check
  // answered. The share over the Total puts 60.00 on an invoice of 50.00 but pays 500.00, which
  // keeps the limit of the payment out of play. The share over the amount puts 6.00 on an invoice
  // of 100.00 and pays only 5.00.
  struct Case {
    const char* label;
    const char* customer;
    const char* amount;
    const char* invoice;
    const char* share;
    const char* account;
    int32_t control;
    const char* message;
  } cases[] = {
      {"no customer", "", "1.00", "", "", "Bank", 107, "Please enter the customer who made the payment."},
      {"unknown customer", "Nobody", "1.00", "", "", "Bank", 107,
       "Cannot find this customer. Please use the select option to find the customer."},
      {"not an amount", "Acme", "12x", "", "", "Bank", 112, "Please enter a valid amount."},
      {"too large", "Acme", "99999999999999999999", "", "", "Bank", 112, "Please enter a valid amount."},
      {"zero", "Acme", "0", "", "", "Bank", 112, "Please enter the amount being paid."},
      {"negative", "Acme", "-5.00", "", "", "Bank", 112, "Please enter a non-negative amount."},
      {"no account", "Acme", "5.00", "", "", "-- Create a new account --", 121,
       "Please select the account to receive the payment"},
      {"unknown invoice", "Acme", "5.00", "INV-404", "5.00", "Bank", 129,
       "This invoice is not one of the customer's invoices."},
      {"another customer's invoice", "Acme", "5.00", others.c_str(), "5.00", "Bank", 129,
       "This invoice is not one of the customer's invoices."},
      {"negative share", "Acme", "5.00", m_first.c_str(), "-1.00", "Bank", 129,
       "You cannot apply a negative payment to an invoice."},
      {"share over the Total", "Acme", "500.00", m_second.c_str(), "60.00", "Bank", 129,
       "You cannot apply an amount to an invoice which is greater than its original amount."},
      {"share over the amount", "Acme", "5.00", m_first.c_str(), "6.00", "Bank", 129,
       "You cannot apply an amount to an invoice which is greater than the total payment received."},
  };
  // One snapshot serves all the rows and the preset below, so a write by any of them makes the
  // last comparison fail.
  const auto before = Everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LCustomerPaymentValues payment = Pay(c.customer, c.amount);
    payment.depositAccount = c.account;
    if (*c.invoice) payment.shares.push_back({LShortString(c.invoice), LShortString(c.share)});
    const LOperationOutcome outcome = RecordPayment(m_profile, payment, {});
    ASSERT_TRUE(outcome.IsRefused()) << outcome.message.c_str();
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  LCustomerPaymentValues preset = Pay("Acme", "5.00");
  // Invoices can also be named through presetInvoices, without a share. Another customer's invoice
  // has to be refused on that way too.
  preset.presetInvoices = others.c_str();
  EXPECT_TRUE(RecordPayment(m_profile, preset, {}).IsRefused());
  EXPECT_EQ(Everything(), before);
}

TEST_F(CustomerPaymentsTest, APaymentTheLedgerRefusesLeavesNothing) {
  TwoInvoices("Acme");
  // No receivable account is left: the receipt cannot be posted.
  Write("Misc", "Invoice", "AccountsReceivable=Nowhere");
  for (const char* account : {"1200", "1210"}) ASSERT_TRUE(LDeleteRecord((m_business + "/Accounts").c_str(), account));
  // Taken after the accounts are gone, so that the test's own deletions do not count as a
  // difference.
  const auto before = Everything();
  LCustomerPaymentValues payment = Pay("Acme", "60.00");
  const LOperationOutcome outcome = RecordPayment(m_profile, payment, {});
  // kFailed and not a refusal: the values are acceptable and it is the posting that cannot be
  // done. Anything written for the receipt or the invoices before that point has to be undone.
  EXPECT_EQ(outcome.kind, LOutcomeKind::kFailed) << outcome.message.c_str();
  EXPECT_EQ(Everything(), before);
}

TEST_F(CustomerPaymentsTest, ReversingAndDeletingGivesEverythingBackAndReappliesOtherPayments) {
  TwoInvoices("Acme");
  LCustomerPaymentValues payment = Pay("Acme", "100.00");
  payment.shares = {{LShortString(m_first.c_str()), LShortString("60.00")},
                    {LShortString(m_second.c_str()), LShortString("40.00")}};
  const std::string receipt = Record(payment);
  const std::string reference = Text("Payments", receipt.c_str(), "JournalTxnRef");
  // Another payment of 50.00 paid what was left on both.
  const std::string other = Record(Pay("Acme", "50.00"));
  ASSERT_EQ(Paid(m_first), 10000);
  ASSERT_EQ(Paid(m_second), 5000);
  Save("Payments", "OLD1", "Customer=Acme&Date=" + m_today + "&Amount=2500&InvoiceNumber=&InvoiceAmounts=");
  // OLD1 is saved as a bare record, which leaves the Balance alone, so the Balance is written by
  // hand to include its 25.00.
  Write("Customers", "Acme", "Active=1&Balance=-2500&OpeningBalance=0");  // 150 - 150 - 25

  // The last argument has to match the kind of the receipt. This call must change nothing, because
  // the next one deletes the same receipt.
  EXPECT_TRUE(ReverseAndDeletePayment(m_profile, receipt.c_str(), true).IsRefused());  // not a refund
  ASSERT_TRUE(ReverseAndDeletePayment(m_profile, receipt.c_str(), false).IsSaved());
  EXPECT_FALSE(Exists("Payments", receipt.c_str()));
  EXPECT_TRUE(Posted(reference).empty());
  // -25.00 plus the 100.00 of the deleted payment.
  EXPECT_EQ(Balance("Acme"), 7500);
  // The unapplied 25.00 of the older payment went to the invoices the deleted one paid.
  EXPECT_EQ(Paid(m_first) + Paid(m_second), 5000 + 2500);
  EXPECT_TRUE(ReverseAndDeletePayment(m_profile, receipt.c_str(), false).IsRefused());
  ExpectFiguresAgree();
  ExpectBooksAgree();
  (void)other;
}

TEST_F(CustomerPaymentsTest, AfterARefundTheCustomersCreditNotesAreOfferedWhenPaymentMoneyIsUnapplied) {
  TwoInvoices("Acme");
  Save("CreditNotes", "CN1", "Customer=Acme&Date=" + m_today + "&Total=2000&InvoiceNumbers=&InvoiceAmounts=");
  // The credit note is written directly as well, so its 20.00 is taken off the 150.00 here.
  Write("Customers", "Acme", "Active=1&Balance=13000&OpeningBalance=0");
  int64_t applied = 0;
  // No unapplied payment money: applied without a question, oldest due first.
  ASSERT_TRUE(OfferCreditNotes(m_profile, "Acme", {}, &applied).IsSaved());
  EXPECT_EQ(applied, 2000);
  EXPECT_EQ(Paid(m_first), 2000);

  Save("CreditNotes", "CN2", "Customer=Acme&Date=" + m_today + "&Total=1000&InvoiceNumbers=&InvoiceAmounts=");
  // After the credit note 80.00 and 50.00 are open, so 130.00 of this payment is applied. The rest
  // is what turns the next offer into a question.
  Record(Pay("Acme", "200.00"));  // 70.00 unapplied
  const LOperationOutcome asked = OfferCreditNotes(m_profile, "Acme", {}, &applied);
  // The question names only the 10.00 of CN2, because CN1 has been used up.
  ASSERT_TRUE(asked.IsQuestion());
  EXPECT_STREQ(asked.message.c_str(),
               "Customer has extra credit note(s) totaling amount $10.00. Do you want to apply the credit note(s)?");
  LAnswers no;
  no.Set(LQuestion::kInvoiceApplyCredit, false);
  // A no is not an error, but it saves nothing and CN2 stays unapplied.
  EXPECT_FALSE(OfferCreditNotes(m_profile, "Acme", no, &applied).IsSaved());
  EXPECT_EQ(Text("CreditNotes", "CN2", "InvoiceAmounts"), "");
}

}  // namespace

namespace {

// Two real processes pay one invoice at once, more than it owes between them: the invoice takes
// exactly its Total, every share is named by exactly one payment, and the rest stays unapplied.
TEST_F(CustomerPaymentsTest, TwoProcessesPayingOneInvoiceNeverPayItTwice) {
  const std::string invoice = RecordInvoiceOf("Acme", "10.00");
  // Two processes with 8 payments of 1.00 each bring 16.00 to an invoice of 10.00, so they have to
  // compete for its last part.
  constexpr int kEach = 8;
  const auto payer = [&] {
    return std::vector<std::string>{LTestHelperPath("customer_payer"), m_business, "Acme", std::to_string(kEach), "1.00"};
  };
  ASSERT_EQ(LTestRunAtOnce({payer(), payer()}, m_business + "/go"), (std::vector<int>{0, 0}));
  EXPECT_EQ(Paid(invoice), 1000);
  // Adds up the shares named by the payments. Comparing Paid alone would miss a share that two
  // payments both claim while the invoice counted it once.
  EXPECT_EQ(AppliedPerDocument("Payments", "InvoiceNumber", "InvoiceAmounts"),
            (std::map<std::string, int64_t>{{invoice, 1000}}));
  // 10.00 less 16.00: the 6.00 left unapplied still counts as credit, and no update of the Balance
  // by either process may be lost.
  EXPECT_EQ(Balance("Acme"), 1000 - 2 * kEach * 100);
  EXPECT_EQ(Snapshot("Payments").size(), size_t{2 * kEach});
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

}  // namespace
