/*
 * Checks the Balance and OldestDue stored with customers against what their documents add up to.
 * Some tests write raw records with deliberately wrong figures and expect the recalculation to
 * correct them; another records documents through the recording operations and expects their
 * running figures to match every recomputation. The recalculation puts questions to a waiter while
 * it reads, and the tests use these to cancel it or to move a balance midway. Customer names match
 * by exact case, so records under ACME or acme must not touch the figures of Acme.
 */
#include "contacts/customer_balances.h"

#include <string>

#include "business/documents/customer_balance.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_recording.h"
#include "business/documents/payment_links.h"
#include "business/records/document_record.h"
#include "contacts/customers.h"
#include "tests/contacts/contacts_fixture.h"

namespace {

class CustomerFiguresTest : public LContactsTest {
 protected:
  LStringList Names(std::initializer_list<const char*> names) {
    LStringList list;
    for (const char* name : names) list.Add(name);
    return list;
  }
};

// Moves a customer's Balance the first time the recalculation asks, as a second process recording
// a payment would.
class LMovingWaiter : public LCancellingWaiter {
 public:
  // moveAt is the number of the question, counted from 1, at which the balance moves. The base
  // keeps its default and so does not cancel.
  LMovingWaiter(LProfile& profile, int moveAt) : m_profile(profile), m_moveAt(moveAt) {}
  bool Idle() override {
    // Compared with == so that the move happens once, however many questions follow. The inherited
    // Sleep calls Idle, so a sleep counts as a question too.
    if (++m_asked == m_moveAt) {
      EXPECT_EQ(AddToCustomerBalance(m_profile, "Acme", 7), LBalanceMove::kMoved);
    }
    return false;
  }

 private:
  LProfile& m_profile;
  int m_moveAt;
};

TEST_F(CustomerFiguresTest, TheRecalculationRebuildsBalanceAndOldestDueFromTheDocuments) {
  // The stored Balance and OldestDue are wrong on purpose, so the right figures at the end can
  // only come from the documents.
  Write("Customers", "Acme", "OpeningBalance=5000&Balance=1&OldestDue=1999-01-01");
  Write("Customers", "Paid", "Balance=9&OldestDue=2000-01-01");
  Write("Customers", "Untouched", "Balance=42");
  Write("Invoices", "1", "Customer=Acme&Total=15000&AmountPaid=12000&Date=2026-02-01");
  Write("Invoices", "2", "Customer=Acme&Total=5000&AmountPaid=0&Date=2026-01-10");
  // Without a Date it still adds its 100 to the balance.
  Write("Invoices", "3", "Customer=Acme&Total=100&AmountPaid=0");  // no Date: not an oldest due
  Write("Invoices", "4", "Customer=ACME&Total=999");                 // other case: another name
  Write("Invoices", "5", "Customer=Paid&Total=300&AmountPaid=300&Date=2026-01-01");
  Write("Payments", "1", "Customer=Acme&Amount=12000");
  Write("Payments", "2", "Customer=Acme&Amount=1000&IsRefund=1");
  Write("Payments", "3", "Customer=Paid&Amount=300");
  Write("CreditNotes", "1", "Customer=Acme&Total=3100");

  // A cancel during the invoice scan leaves every figure as it was.
  const auto before = Snapshot("Customers");
  LCancellingWaiter cancel(3);
  // A cancelled run returns 1 and a finished one 0.
  EXPECT_EQ(RecalculateCustomerBalances(cancel, m_profile, Names({"Acme", "Paid", "Nobody"})), 1);
  EXPECT_EQ(Snapshot("Customers"), before);

  LCancellingWaiter waiter;
  // Starts at -1, so that the 0 expected below shows the count was really written.
  int failed = -1;
  EXPECT_EQ(RecalculateCustomerBalances(waiter, m_profile, Names({"Acme", "Paid", "Nobody"}), &failed), 0);
  EXPECT_EQ(failed, 0);
  // Opening 5000, invoices 15000 + 5000 + 100, less the payment of 12000, plus the refund of 1000,
  // less the credit note of 3100, gives 11000; the closing -100 + 100 cancels out. The invoices'
  // AmountPaid plays no part, since the payments already lower the balance.
  EXPECT_EQ(Number("Customers", "Acme", "Balance"), 5000 + 15100 + 5000 - 12000 + 1000 - 3100 - 100 + 100);
  // Invoice 1 is open too, with 3000 left, but its later date makes it due after invoice 2.
  EXPECT_EQ(Text("Customers", "Acme", "OldestDue"), "2026-02-09");  // invoice 2, 30 days on
  EXPECT_EQ(Number("Customers", "Paid", "Balance"), 0);
  // The only invoice of this customer is settled, so the old date has to be cleared, not kept.
  EXPECT_EQ(Text("Customers", "Paid", "OldestDue"), "");
  EXPECT_EQ(Number("Customers", "Untouched", "Balance"), 42);
  // A name without a record is passed over: it is not counted as failed, and no customer is
  // created for it.
  EXPECT_FALSE(Exists("Customers", "Nobody"));

  // A Balance moved while the documents were being read is kept on top of the recomputation.
  LMovingWaiter moving(m_profile, 4);
  EXPECT_EQ(RecalculateCustomerBalances(moving, m_profile, Names({"Acme"})), 0);
  // Writing the bare sum would give 11000 and lose the 7 added during the run.
  EXPECT_EQ(Number("Customers", "Acme", "Balance"), 11000 + 7);
}

TEST_F(CustomerFiguresTest, UnappliedPaymentsAndCreditsOfOneCustomer) {
  Write("Customers", "Acme", "Balance=0");
  // Leaves 10000 - 2500 - 2500 = 5000 unapplied. The refund and the payment under acme add nothing
  // to it.
  Write("Payments", "1", "Customer=Acme&Amount=10000&InvoiceNumber=1,2&InvoiceAmounts=2500,2500");
  Write("Payments", "2", "Customer=Acme&Amount=700&IsRefund=1");
  Write("Payments", "3", "Customer=acme&Amount=800");
  Write("CreditNotes", "1", "Customer=Acme&Total=3000&InvoiceNumbers=1&InvoiceAmounts=1000");
  Write("CreditNotes", "2", "Customer=ACME&Total=50&InvoiceNumbers=&InvoiceAmounts=");
  // Both start at 1 to show that the functions add to the value passed in and do not replace it,
  // so a caller has to set it first.
  int64_t payments = 1, credits = 1;
  GetCustomerUnappliedPayments(m_profile, "Acme", &payments);
  GetCustomerUnappliedCredits(m_profile, "Acme", &credits);
  EXPECT_EQ(payments, 1 + 5000);
  EXPECT_EQ(credits, 1 + 2000);
  int64_t none = 0;
  GetCustomerUnappliedPayments(m_profile, "Nobody", &none);
  EXPECT_EQ(none, 0);
}

// A small book recorded through the recording operations: the figures they keep agree with every
// recomputation.
TEST_F(CustomerFiguresTest, FiguresKeptByRecordingAgreeWithTheRecomputations) {
  Write("Customers", "Acme", "OpeningBalance=250&Balance=250");
  Write("Customers", "Bee", "Balance=0");
  LStringList recorded;
  for (int i = 0; i < 12; ++i) {
    LInvoiceRecord draft;
    const std::string key = "DFT" + std::to_string(i + 1);
    draft.Bind(m_profile.m_draftInvoices->Folder(), key.c_str());
    // Every third draft, starting with the first, goes to Bee: four with Totals of 4180 together,
    // against eight with 8480 for Acme.
    draft.SetString("Customer", i % 3 ? "Acme" : "Bee");
    draft.SetString("Date", i % 2 ? "2026-03-01" : "2026-02-01");
    draft.SetInt64("Total", 1000 + i * 10);
    ASSERT_TRUE(draft.Commit());
    draft.Reset();
    // Goes in as the draft's key and comes back as the number of the recorded invoice, which is
    // why it is added to the list only after the call.
    LShortString number(key.c_str());
    ASSERT_TRUE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
    recorded.Add(number.c_str());
  }
  // Two payments of Acme applied to its first invoices, one credit note.
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  for (int p = 0; p < 2; ++p) {
    LDataRecord payment;
    payment.CreateIn(payments.c_str());
    payment.SetString("Customer", "Acme");
    payment.SetInt64("Amount", 1500);
    ASSERT_TRUE(ApplyPaymentToCustomerBalance(m_profile, payment, true));
    LInvoiceRecord invoice;
    // Entry 0 belongs to Bee, so 1 and 2 are Acme's first invoices. Their Totals of 1010 and 1020
    // are exactly the amounts applied, so both end up paid in full.
    ASSERT_TRUE(invoice.Load(m_profile.m_invoices->Folder(), recorded[1 + p]));
    EXPECT_EQ(ApplyPaymentToInvoice(payment, invoice, 1010 + 10 * p, m_profile, false), 1010 + 10 * p);
  }
  LCreditNoteRecord note;
  note.Bind(m_profile.m_creditNotes->Folder(), "CN1");
  note.SetString("Customer", "Bee");
  note.SetInt64("Total", 400);
  ASSERT_TRUE(note.Commit());
  ASSERT_EQ(PostDocumentToCustomerBalance(m_profile, note, 1), LBalanceMove::kMoved);

  const int64_t acme = Number("Customers", "Acme", "Balance");
  const int64_t bee = Number("Customers", "Bee", "Balance");
  LShortString acmeDue;
  CalculateCustomerOldestDue(&m_profile, "Acme", acmeDue);
  // CalculateCustomerBalance leaves the opening balance out, so Acme's 250 is added here; Bee has
  // none.
  EXPECT_EQ(250 + CalculateCustomerBalance(m_profile, "Acme", true), acme);
  EXPECT_EQ(CalculateCustomerBalance(m_profile, "Bee", true), bee);
  LCancellingWaiter waiter;
  // Run on figures that are already right, the recalculation must leave them as they are.
  ASSERT_EQ(RecalculateCustomerBalances(waiter, m_profile, Names({"Acme", "Bee"})), 0);
  EXPECT_EQ(Number("Customers", "Acme", "Balance"), acme);
  EXPECT_EQ(Number("Customers", "Bee", "Balance"), bee);
  EXPECT_EQ(Text("Customers", "Acme", "OldestDue"), acmeDue.c_str());
  int64_t unapplied = 0;
  GetCustomerUnappliedPayments(m_profile, "Acme", &unapplied);
  // Each payment of 1500 is larger than the invoice it settles, so 490 + 480 = 970 stays
  // unapplied.
  EXPECT_EQ(unapplied, 3000 - 1010 - 1020);
}

TEST_F(CustomerFiguresTest, TheTasksCarryTheirTitles) {
  LStringList none;
  LRecalculateBalancesTask recalculate(m_profile, none);
  EXPECT_STREQ(recalculate.Title(), "Calculating Balance and Due Date");
  // An empty list is no error: the task reports success with result 0, as the one below does for a
  // customer without a record.
  EXPECT_TRUE(recalculate.Work());
  EXPECT_EQ(recalculate.result, 0);
  LRetotalCustomerTask retotal(m_profile, "Nobody");
  EXPECT_STREQ(retotal.Title(), "Calculating Totals");
  EXPECT_TRUE(retotal.Work());
  EXPECT_EQ(retotal.result, 0);
}

}  // namespace
