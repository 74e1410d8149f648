/*
 * Checks how payments, refunds and credit notes are tied to invoices, by writing small records
 * into a business's tables, calling the linking functions and reading the stored fields back. A
 * link has two sides: parallel lists of invoice numbers and amounts on the payment or credit note,
 * and the running sums AmountPaid and AmountRefunded on the invoice. The tests set up both sides
 * by hand, so the starting figures have to agree with each other before a function is called.
 * Expectations compare stored text, which makes them sensitive to how a list or number is written
 * as well as to its value.
 */
#include "business/documents/payment_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/invoice_payment_list.h"
#include "business/records/document_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/business/context/business_fixture.h"

namespace {

using LFields = std::vector<std::pair<const char*, std::string>>;

class PaymentLinksTest : public LBusinessTest {
 protected:
  // The base part runs first because m_business is inherited from it. A failed ASSERT here keeps
  // GoogleTest from running the test body, so tests can use the profile and both tables without
  // checking them again.
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_items, "Items"));
  }

  // Sets the named fields and leaves the others of an existing record as they were. Tests rely on
  // this to change one field, such as AmountRefunded, without losing AmountPaid. A failed commit
  // is reported but ends just this helper, not the calling test.
  static void Put(const char* table, const char* key, const LFields& fields) {
    LDataRecord record;
    record.Get(table, key);
    for (const auto& [name, value] : fields) record.SetString(name, value.c_str());
    ASSERT_TRUE(record.Commit());
  }
  // Loads a fresh record, so the result is what was committed and not what a test's own record
  // object holds. The two markers keep a missing record and a missing field apart from a field
  // that is present but empty.
  static std::string Text(const char* table, const char* key, const char* name) {
    LDataRecord record;
    if (!record.Load(table, key)) return "(none)";
    if (!record.HasField(name)) return "(no field)";
    LLongString text;
    record.GetLongString(name, "", text);
    return text.c_str();
  }
  const char* Invoices() const { return m_profile.m_invoices->Folder(); }
  const char* CreditNotes() const { return m_profile.m_creditNotes->Folder(); }
  std::string Paid(const char* invoice) { return Text(Invoices(), invoice, "AmountPaid"); }

  // Writes both sums even when they are zero. A test that needs an invoice without AmountPaid has
  // to use Put directly.
  void Invoice(const char* number, int64_t total, int64_t paid, const char* date = "2024-03-01", int64_t refunded = 0) {
    Put(Invoices(), number,
        {{"Customer", "Acme"}, {"Date", date}, {"Total", std::to_string(total)}, {"AmountPaid", std::to_string(paid)},
         {"AmountRefunded", std::to_string(refunded)}});
  }
  // Entries in the two lists pair up by position: "A,B" with "100,50" pays 100 on A and 50 on B.
  // Whatever part of the amount the entries do not cover is still unapplied. The invoices' sums
  // are not touched here.
  void Payment(const char* key, const char* numbers, const char* amounts, int64_t amount, bool refund = false) {
    Put(m_payments.c_str(), key,
        {{"Customer", "Acme"}, {"Amount", std::to_string(amount)}, {"InvoiceNumber", numbers},
         {"InvoiceAmounts", amounts}, {"IsRefund", refund ? "1" : "0"}});
  }
  // The keys of a table in the order a table scan visits them.
  static std::vector<std::string> ScanOrder(const char* table) {
    std::vector<std::string> keys;
    LDataTableScan scan(table);
    for (; scan.Record().IsBound(); scan.Next()) keys.push_back(scan.Record().Key());
    return keys;
  }

  LProfile m_profile;
  // Serves both as the table to load from and as the folder that holds the record files.
  LShortString m_payments;
  LShortString m_items;
};

TEST_F(PaymentLinksTest, APaymentsEntriesAreReadAndOneInvoiceTakenOut) {
  Invoice("A", 100, 100);
  Invoice("B", 50, 50);
  Payment("P1", "A,B", "100,50", 150);
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(m_payments, "P1"));
  EXPECT_EQ(GetPaymentAmountForInvoice(payment, "B", m_profile), 50);
  // An invoice that is not on the list yields 0.
  EXPECT_EQ(GetPaymentAmountForInvoice(payment, "C", m_profile), 0);

  LInvoiceRecord a;
  ASSERT_TRUE(a.Load(Invoices(), "A"));
  EXPECT_EQ(RemovePaymentFromInvoice(payment, a, m_profile, false), 100);
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceNumber"), "B");
  // The amount left after a removal is stored in quotes, while the number beside it is not.
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceAmounts"), "\"50\"");
  EXPECT_EQ(Paid("A"), "0");
  EXPECT_EQ(Paid("B"), "50");
  // Taking out an invoice the payment does not name changes nothing.
  EXPECT_EQ(RemovePaymentFromInvoice(payment, a, m_profile, false), 0);
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceNumber"), "B");
}

TEST_F(PaymentLinksTest, APaymentThatCannotBeSavedMovesNoAmount) {
  Invoice("A", 100, 100);
  Payment("P1", "A", "100", 100);
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(m_payments, "P1"));
  // The payment's file is taken by a folder: its save fails.
  const std::string file = std::string(m_payments.c_str()) + "/P1.dat";
  // The record was loaded beforehand, so the object still has its fields while a folder of the
  // same name blocks the file from being written.
  ASSERT_EQ(unlink(file.c_str()), 0);
  ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
  LInvoiceRecord a;
  ASSERT_TRUE(a.Load(Invoices(), "A"));
  // Both calls must report 0 and leave the invoice alone. Had the sums moved despite the failed
  // save, AmountPaid would no longer be 100 and would disagree with the payment on disk.
  EXPECT_EQ(RemovePaymentFromInvoice(payment, a, m_profile, false), 0);
  EXPECT_EQ(ApplyPaymentToInvoice(payment, a, 40, m_profile, false), 0);
  EXPECT_EQ(Paid("A"), "100");
  // What the record would save later is the lists as they were.
  ASSERT_EQ(rmdir(file.c_str()), 0);
  // Commits the same object once the path is free again, which shows whether the failed calls left
  // altered lists in memory.
  ASSERT_TRUE(payment.Commit());
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceNumber"), "A");
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceAmounts"), "100");
}

TEST_F(PaymentLinksTest, ApplyingReplacesAnEarlierEntryAndStartsFromTheComputedSum) {
  // An invoice without AmountPaid: what the payments on file apply is counted once.
  Put(Invoices(), "A", {{"Customer", "Acme"}, {"Date", "2024-03-01"}, {"Total", "1000"}});
  Payment("P1", "A", "300", 300);
  Payment("P2", "", "", 400);
  LDataRecord p2;
  ASSERT_TRUE(p2.Load(m_payments, "P2"));
  LInvoiceRecord a;
  ASSERT_TRUE(a.Load(Invoices(), "A"));
  // With no AmountPaid stored, the starting sum is the 300 from P1, and 300 + 400 gives 700. If
  // P2's new entry were already part of that starting sum, its 400 would count twice and give
  // 1100.
  EXPECT_EQ(ApplyPaymentToInvoice(p2, a, 400, m_profile, false), 400);
  EXPECT_EQ(Paid("A"), "700");
  // The new amount replaces P2's entry instead of adding to it, so the invoice goes from 700 to
  // 700 - 400 + 250 = 550.
  EXPECT_EQ(ApplyPaymentToInvoice(p2, a, 250, m_profile, false), 250);
  EXPECT_EQ(Text(m_payments, "P2", "InvoiceNumber"), "A");
  EXPECT_EQ(Text(m_payments, "P2", "InvoiceAmounts"), "250");
  EXPECT_EQ(Paid("A"), "550");

  // A refund goes to AmountRefunded.
  Payment("R1", "", "", 100, true);
  LDataRecord r1;
  ASSERT_TRUE(r1.Load(m_payments, "R1"));
  EXPECT_EQ(ApplyPaymentToInvoice(r1, a, 100, m_profile, true), 100);
  EXPECT_EQ(Text(Invoices(), "A", "AmountRefunded"), "100");
  EXPECT_EQ(Paid("A"), "550");
}

TEST_F(PaymentLinksTest, AnOverpaymentIsTrimmedFromThePaymentsInTableOrder) {
  Invoice("A", 100, 160, "2024-03-01", 30);
  Payment("P1", "A", "80", 80);
  Payment("P2", "A", "80", 80);
  // A refund is not a payment of the invoice, but what it paid back is owed again: the payments
  // may keep the Total plus the 30 refunded.
  Payment("R1", "A", "30", 30, true);
  LInvoiceRecord a;
  ASSERT_TRUE(a.Load(Invoices(), "A"));
  // The payments may keep 100 + 30 = 130 of the 160 paid. The excess of 30 comes off the first
  // payment in the scan, 80 to 50, and the second is left whole.
  EXPECT_TRUE(TrimInvoiceOverpayment(&m_profile, a));
  std::vector<std::string> order;
  // The order is taken from a real scan because nothing here guarantees that P1 is visited before
  // P2.
  for (const std::string& key : ScanOrder(m_payments)) {
    if (key != "R1") order.push_back(key);
  }
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(Text(m_payments, order[0].c_str(), "InvoiceAmounts"), "50");
  EXPECT_EQ(Text(m_payments, order[1].c_str(), "InvoiceAmounts"), "80");
  EXPECT_EQ(Text(m_payments, "R1", "InvoiceAmounts"), "30");
  EXPECT_EQ(Paid("A"), "130");
  // Paid its Total plus what was refunded: nothing to trim.
  EXPECT_FALSE(TrimInvoiceOverpayment(&m_profile, a));
}

TEST_F(PaymentLinksTest, TwoProcessesApplyingToOneInvoiceLoseNothing) {
  // The total lies far above the 500 that will be applied, so it cannot limit the result.
  Invoice("A", 1000000, 0);
  constexpr int kEach = 25;
  const auto applier = [&](const char* prefix) {
    return std::vector<std::string>{LTestHelperPath("payment_applier"), m_business, "A", prefix, std::to_string(kEach), "10"};
  };
  ASSERT_EQ(LTestRunAtOnce({applier("X"), applier("Y")}, m_business + "/go"), (std::vector<int>{0, 0}));
  // Two processes times 25 payments of 10 make 500. If one process wrote back a sum it had read
  // before the other's update, the result would be lower.
  EXPECT_EQ(Paid("A"), std::to_string(2 * kEach * 10));
}

TEST_F(PaymentLinksTest, APaymentIsSpreadOverTheListInOrder) {
  Invoice("A", 100, 0, "2024-01-01");
  Invoice("B", 100, 30, "2024-02-01");
  Invoice("C", 100, 0, "2024-03-01");
  Payment("P1", "", "", 150);
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(m_payments, "P1"));
  LInvoicePaymentList list(&m_profile);
  list.LoadNumbers("A,B,C");
  // A owes 100 and takes 100 of the 150. B owes 70 and gets the remaining 50, which brings it to
  // 80. C gets nothing and no entry in the lists.
  ApplyPaymentToInvoiceList(payment, m_profile, list);
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceNumber"), "A,B");
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceAmounts"), "100,50");
  EXPECT_EQ(Paid("A"), "100");
  EXPECT_EQ(Paid("B"), "80");
  EXPECT_EQ(Paid("C"), "0");
  // Nothing is left to apply a second time.
  ApplyPaymentToInvoiceList(payment, m_profile, list);
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceAmounts"), "100,50");
}

TEST_F(PaymentLinksTest, SpreadingKeepsWhatThePaymentAlreadyPaysOnAListedInvoice) {
  Invoice("A", 500, 100, "2024-01-01");
  Invoice("B", 500, 0, "2024-02-01");
  Payment("P1", "A", "100", 400);
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(m_payments, "P1"));
  LInvoicePaymentList list(&m_profile);
  list.LoadNumbers("A,B");
  // Applying replaces an existing entry, so the amount written for A has to be the old 100 plus
  // the new 300. Writing 300 alone would lose what the payment already paid. A owed 400, so it
  // absorbs the whole remainder before B is reached.
  ApplyPaymentToInvoiceList(payment, m_profile, list);
  // 300 was unapplied: all of it goes to A on top of the 100 already there.
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceNumber"), "A");
  EXPECT_EQ(Text(m_payments, "P1", "InvoiceAmounts"), "400");
  EXPECT_EQ(Paid("A"), "400");
  EXPECT_EQ(Paid("B"), "0");
}

TEST_F(PaymentLinksTest, ACreditNoteThatOverpaysIsReducedAndCanBeTakenOff) {
  Invoice("A", 100, 50);
  // Credit notes name their list InvoiceNumbers, while payments use InvoiceNumber.
  Put(CreditNotes(), "CN1", {{"Customer", "Acme"}, {"Total", "60"}, {"InvoiceNumbers", ""}, {"InvoiceAmounts", ""}});
  LCreditNoteRecord note;
  ASSERT_TRUE(note.Load(CreditNotes(), "CN1"));
  LInvoiceRecord a;
  ASSERT_TRUE(a.Load(Invoices(), "A"));
  // The return value is the 60 asked for, not what finally stays: 50 + 60 exceeds the total by 10,
  // so the note's entry is cut to 50 and AmountPaid ends at 100.
  EXPECT_EQ(ApplyCreditNoteToInvoice(note, a, 60, m_profile), 60);
  EXPECT_EQ(Text(CreditNotes(), "CN1", "InvoiceNumbers"), "A");
  EXPECT_EQ(Text(CreditNotes(), "CN1", "InvoiceAmounts"), "50");
  EXPECT_EQ(Paid("A"), "100");
  // Returns the reduced entry of 50, which takes the invoice back to where it started.
  EXPECT_EQ(RemoveCreditNoteFromInvoice(note, a, m_profile), 50);
  EXPECT_EQ(Text(CreditNotes(), "CN1", "InvoiceNumbers"), "");
  EXPECT_EQ(Paid("A"), "50");

  // An invoice with refunds takes the credit in AmountRefunded.
  Put(Invoices(), "B", {{"Customer", "Acme"}, {"Total", "100"}, {"AmountPaid", "100"}, {"AmountRefunded", "20"}});
  LInvoiceRecord b;
  ASSERT_TRUE(b.Load(Invoices(), "B"));
  // The 15 is added to the 20 already refunded, and AmountPaid stays at 100.
  EXPECT_EQ(ApplyCreditNoteToInvoice(note, b, 15, m_profile), 15);
  EXPECT_EQ(Text(Invoices(), "B", "AmountRefunded"), "35");
  EXPECT_EQ(Paid("B"), "100");
}

TEST_F(PaymentLinksTest, ADeletedInvoiceIsDetachedUntilItsTotalIsCovered) {
  // AmountPaid of 200 is the sum of the entries for A below: 100 from P1 and 50 each from P2 and
  // P3.
  Invoice("A", 100, 200);
  Payment("P1", "A", "100", 100);
  Payment("P2", "B,A", "5,50", 55);
  Payment("P3", "A", "50", 50);
  Payment("R1", "A", "20", 20, true);
  Put(Invoices(), "A", {{"AmountRefunded", "20"}});
  Put(CreditNotes(), "CN1", {{"Total", "30"}, {"InvoiceNumbers", "a"}, {"InvoiceAmounts", "30"}});
  Put(CreditNotes(), "CN2", {{"Total", "30"}, {"InvoiceNumbers", "A"}, {"InvoiceAmounts", "30"}});

  // What the walk in table order must take: payments until 100 is reached.
  const std::map<std::string, int64_t> applied = {{"P1", 100}, {"P2", 50}, {"P3", 50}};
  int64_t expected = 0;
  std::vector<std::string> taken, untouched;
  for (const std::string& key : ScanOrder(m_payments)) {
    if (key == "R1") continue;
    // The check comes before the payment is taken, so the last one may overshoot. In the order P2,
    // P1, P3 the sum runs 50, 150 and then stops, leaving P3 alone; with P1 first it stops at 100.
    if (expected >= 100) {
      untouched.push_back(key);
    } else {
      expected += applied.at(key);
      taken.push_back(key);
    }
  }
  LInvoiceRecord a;
  ASSERT_TRUE(a.Load(Invoices(), "A"));
  EXPECT_EQ(DetachInvoiceFromPayments(m_profile, a), expected);
  // Holds for any scan order, since P1 alone or any two of the payments reach 100. It guards the
  // loop over untouched payments from passing without checking anything.
  ASSERT_FALSE(untouched.empty());
  // Searches for A instead of expecting an empty list, because P2 also names B.
  for (const std::string& key : taken) EXPECT_EQ(Text(m_payments, key.c_str(), "InvoiceNumber").find('A'), std::string::npos) << key;
  for (const std::string& key : untouched) EXPECT_NE(Text(m_payments, key.c_str(), "InvoiceNumber").find('A'), std::string::npos) << key;
  EXPECT_EQ(Paid("A"), std::to_string(200 - expected));

  EXPECT_EQ(DetachInvoiceFromRefunds(m_profile, a), 20);
  EXPECT_EQ(Text(m_payments, "R1", "InvoiceNumber"), "");
  EXPECT_EQ(Text(Invoices(), "A", "AmountRefunded"), "0");
  // Credit notes are found without regard to case but taken out only where the number is exact.
  EXPECT_EQ(DetachInvoiceFromCreditNotes(m_profile, a), 30);
  EXPECT_EQ(Text(CreditNotes(), "CN2", "InvoiceNumbers"), "");
  EXPECT_EQ(Text(CreditNotes(), "CN1", "InvoiceNumbers"), "a");
}

TEST_F(PaymentLinksTest, AnOlderCreditNoteIsAppliedOnceToTheInvoiceItNamed) {
  Put(m_profile.m_customers->Folder(), "Acme", {{"Balance", "100"}});
  Invoice("A", 100, 0);
  Put(CreditNotes(), "CN1", {{"Customer", "Acme"}, {"Total", "40"}, {"Invoice", "A"}});
  Put(CreditNotes(), "CN2", {{"Customer", "Acme"}, {"Total", "10"}, {"Invoice", ""}});
  Put(CreditNotes(), "CN3", {{"Customer", "Acme"}, {"Total", "10"}, {"Invoice", "GONE"}});
  // The second pass must change nothing. Counting CN1's credit again would bring the customer's
  // balance from 60 down to 20.
  for (int run = 0; run < 2; ++run) {
    MigrateCreditNoteInvoiceLinks(m_profile);
    EXPECT_EQ(Text(CreditNotes(), "CN1", "InvoiceNumbers"), "A");
    EXPECT_EQ(Text(CreditNotes(), "CN1", "InvoiceAmounts"), "40");
    EXPECT_EQ(Paid("A"), "40");
    EXPECT_EQ(Text(m_profile.m_customers->Folder(), "Acme", "Balance"), "60");
    // The old field has to be gone, not just empty, also where it was blank or named an invoice
    // that does not exist.
    for (const char* key : {"CN1", "CN2", "CN3"}) EXPECT_EQ(Text(CreditNotes(), key, "Invoice"), "(no field)") << key;
  }
}

TEST_F(PaymentLinksTest, StatusIsSetOnEveryListedDocumentThatExists) {
  Put(m_profile.m_orders->Folder(), "O1", {{"Status", "2"}});
  Put(m_profile.m_orders->Folder(), "O2", {{"Status", "2"}});
  Put(m_profile.m_quotes->Folder(), "Q1", {{"Status", "0"}});
  // The missing document sits in the middle of the list, so O2 shows that the walk continues past
  // it, and the call still returns true.
  EXPECT_TRUE(SetDocumentsStatus(m_profile, LDocumentKind::kOrder, "O1,NONE,O2", 1));
  EXPECT_TRUE(SetDocumentsStatus(m_profile, LDocumentKind::kQuote, "Q1", 3));
  EXPECT_EQ(Text(m_profile.m_orders->Folder(), "O1", "Status"), "1");
  EXPECT_EQ(Text(m_profile.m_orders->Folder(), "O2", "Status"), "1");
  EXPECT_EQ(Text(m_profile.m_quotes->Folder(), "Q1", "Status"), "3");
  EXPECT_EQ(Text(m_profile.m_orders->Folder(), "NONE", "Status"), "(none)");
}

TEST_F(PaymentLinksTest, ReleasingAnInvoiceReopensItsOrderAndQuote) {
  Put(m_profile.m_orders->Folder(), "O1", {{"Status", "2"}, {"QuoteNumber", "Q1"}});
  Put(m_profile.m_quotes->Folder(), "Q1", {{"Status", "2"}});
  Put(m_profile.m_quotes->Folder(), "Q2", {{"Status", "2"}});
  Put(m_items, "I1", {{"ManageInventory", "1"}, {"Quantity", "10"}});
  struct Case {
    const char* order;
    const char* quote;
    // The quote goes to 1 when the invoice also names an order, and to 0 when it names none.
    const char* quoteStatus;
  } cases[] = {{"O1", "Q1", "1"}, {"", "Q2", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quote);
    Put(Invoices(), "A",
        {{"OrderNumber", c.order}, {"QuoteNumber", c.quote}, {"ItemCount", "1"}, {"Item1Code", "I1"}, {"Item1Qty", "3"}});
    LInvoiceRecord a;
    ASSERT_TRUE(a.Load(Invoices(), "A"));
    ReleaseInvoiceOrderAndQuote(m_profile, a, false);
    if (*c.order) {
      EXPECT_EQ(Text(m_profile.m_orders->Folder(), c.order, "Status"), "0");
    }
    EXPECT_EQ(Text(m_profile.m_quotes->Folder(), c.quote, "Status"), c.quoteStatus);
  }
  // The last argument was false in both cases, so stock did not move.
  EXPECT_EQ(Text(m_items, "I1", "Quantity"), "10");
  // With stock restored, the invoice's quantities come back and its order's are taken out again.
  Put(m_profile.m_orders->Folder(), "O1", {{"ItemCount", "1"}, {"Item1Code", "I1"}, {"Item1Qty", "2"}});
  // The item fields written in the loop stay on the invoice, so it still carries 3 of I1.
  Put(Invoices(), "A", {{"OrderNumber", "O1"}, {"QuoteNumber", ""}});
  LInvoiceRecord a;
  ASSERT_TRUE(a.Load(Invoices(), "A"));
  ReleaseInvoiceOrderAndQuote(m_profile, a, true);
  // 10 + 3 from the invoice - 2 for the order = 11.
  EXPECT_EQ(Text(m_items, "I1", "Quantity"), "11.000000");
  // Puts stock back to 10 so the next case does not build on the 11.
  Put(m_items, "I1", {{"Quantity", "10"}});
  // A missing order or quote is passed over; the invoice's quantities go back into stock.
  Put(Invoices(), "B",
      {{"OrderNumber", "NONE"}, {"QuoteNumber", "NONE"}, {"ItemCount", "1"}, {"Item1Code", "I1"}, {"Item1Qty", "3"}});
  LInvoiceRecord b;
  ASSERT_TRUE(b.Load(Invoices(), "B"));
  ReleaseInvoiceOrderAndQuote(m_profile, b, true);
  // No order exists to take anything out again, so the result is 10 + 3 = 13.
  EXPECT_EQ(Text(m_items, "I1", "Quantity"), "13.000000");
  EXPECT_EQ(Text(m_profile.m_orders->Folder(), "NONE", "Status"), "(none)");
}

}  // namespace
