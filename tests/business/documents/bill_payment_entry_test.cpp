/*
 * Exercises bill payments end to end: a test records bills for a supplier, saves a payment, then
 * reads back what reached the bills, the supplier's Balance and the ledger accounts. Amounts are
 * typed as text such as "150.00" but compared as whole cents, here 15000. A payment is spread over
 * the bills open when it is saved, so the order in which bills and payments are recorded decides
 * the expected figures. Saving the same values object again edits that payment instead of adding a
 * second one. The last test runs two helper processes against one business folder.
 */
#include "business/documents/bill_payment_entry.h"

#include <map>
#include <string>
#include <vector>

#include "tests/contacts/purchases_fixture.h"

namespace {

// Keeps the numbers of the two bills that TwoBills() records, so a test can look up their
// AmountPaid later. A second call overwrites both numbers; the earlier bills stay in the books.
class BillPaymentEntryTest : public LPurchasesTest {
 protected:
  // The supplier owes 200.00 on its first bill (due first) and 400.00 on its second.
  void TwoBills(const char* key = "1", const char* name = "Acme") {
    Write("Suppliers", key, std::string("Name=") + name);
    // The first bill's date lies ten days back, which puts it ahead of the second when a payment
    // is spread oldest first.
    m_first = RecordPlainBill(name, "200.00", DateAfter(-10).c_str());
    m_second = RecordPlainBill(name, "400.00");
    // A fatal assertion in a helper returns only from the helper, so the calling test would still
    // run on after a failure here.
    ASSERT_EQ(Balance(key), 60000);
  }
  // Sums, in cents, what the payments' own lists give to a bill, keyed by bill number. It is an
  // independent view to hold against the AmountPaid stored on the bill.
  std::map<std::string, int64_t> Applied() { return AppliedPerDocument("BillPayments", "BillNumber", "BillAmounts"); }

  std::string m_first, m_second;
};

// Payments worked by hand against two bills: what each bill receives, what stays unapplied, the
// supplier's Balance and the books.
TEST_F(BillPaymentEntryTest, APaymentIsSpreadOldestFirstAndTypedSharesKeepPriority) {
  // The shares column holds what the user typed for particular bills; the remainder is spread
  // oldest first. For "typed share", 400.00 of the 500.00 goes to the second bill as typed and the
  // 100.00 left goes to the first. Without that share the first bill would have got 200.00 and the
  // second 300.00.
  struct Case {
    const char* label;
    const char* amount;
    std::vector<LBillPaymentShare> shares;
    int64_t first, second, unapplied;
  } cases[] = {
      {"partial", "150.00", {}, 15000, 0, 0},
      {"full", "600.00", {}, 20000, 40000, 0},
      {"overpayment", "700.00", {}, 20000, 40000, 10000},
      {"typed share", "500.00", {{LShortString(), LShortString("400.00")}}, 10000, 40000, 0},
  };
  // The cases add to one set of books, so the account balances need running totals, while the
  // supplier figures start afresh in each case.
  int64_t paidOut = 0, owed = 0;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new supplier per case keeps the bills of earlier cases out of the spreading.
    const std::string key = std::to_string(++n), name = "Supplier " + key;
    TwoBills(key.c_str(), name.c_str());
    owed += 60000;
    LBillPaymentValues payment = Payment(name.c_str(), c.amount);
    payment.shares = c.shares;
    // The bill number is known only once TwoBills() has run, so the case table leaves it blank and
    // it is filled in here.
    for (LBillPaymentShare& share : payment.shares) share.bill = m_second.c_str();
    LBillPaymentPreview preview;
    // The preview is taken before the save, while the bills are still unpaid, so it must reach the
    // unapplied amount without relying on saved figures.
    ASSERT_TRUE(PreviewBillPayment(m_profile, payment, preview).IsSaved());
    EXPECT_EQ(preview.unapplied, c.unapplied);
    const LOperationOutcome outcome = SaveBillPayment(m_profile, payment, {});
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    EXPECT_EQ(Number("Bills", m_first.c_str(), "AmountPaid"), c.first);
    EXPECT_EQ(Number("Bills", m_second.c_str(), "AmountPaid"), c.second);
    const int64_t amount = m_profile.ParseMoney(c.amount);
    paidOut += amount;
    // An overpayment takes the Balance below zero: 60000 - 70000 = -10000, a credit with the
    // supplier.
    EXPECT_EQ(Balance(key.c_str()), 60000 - amount);
    // The payable account carries what is owed as a negative figure. After the first case it is
    // -60000 + 15000 = -45000.
    EXPECT_EQ(Field("2100", "TotalBalance"), -owed + paidOut);
    EXPECT_EQ(Field("1110", "TotalBalance"), -paidOut);
    EXPECT_EQ(Text("BillPayments", payment.number.c_str(), "Notes"), "Payments; " + name);
  }
  // The next payment's form offers the account paid from.
  EXPECT_EQ(Text("Misc", "Options", "LastAccountReceipt"), "Bank");
  ExpectBooksAgree();
}

TEST_F(BillPaymentEntryTest, ChangingTheSupplierMovesTheAmountsOffTheOldSuppliersBillsFirst) {
  TwoBills();
  Write("Suppliers", "2", "Name=Bolt Co");
  const std::string other = RecordPlainBill("Bolt Co", "300.00");
  LBillPaymentValues payment = Payment("Acme", "250.00");
  // 250.00 fills the first bill's 200.00 and leaves 50.00 for the second.
  ASSERT_TRUE(SaveBillPayment(m_profile, payment, {}).IsSaved());
  EXPECT_EQ(Number("Bills", m_first.c_str(), "AmountPaid"), 20000);
  EXPECT_EQ(Number("Bills", m_second.c_str(), "AmountPaid"), 5000);

  // Only the supplier changes; the object still stands for the payment saved above, so the next
  // save has to undo the old shares before spreading the 250.00 again.
  payment.supplier = "Bolt Co";
  ASSERT_TRUE(SaveBillPayment(m_profile, payment, {}).IsSaved());
  EXPECT_EQ(Number("Bills", m_first.c_str(), "AmountPaid"), 0);
  EXPECT_EQ(Number("Bills", m_second.c_str(), "AmountPaid"), 0);
  EXPECT_EQ(Number("Bills", other.c_str(), "AmountPaid"), 25000);
  // Comparing the whole map also proves that no entry for the old supplier's bills stays behind in
  // the payment.
  EXPECT_EQ(Applied(), (std::map<std::string, int64_t>{{other, 25000}}));
  EXPECT_EQ(Balance("1"), 60000);
  EXPECT_EQ(Balance("2"), 5000);
  // One posting under the same reference, now for the new amount only once.
  EXPECT_EQ(Field("1110", "TotalBalance"), -25000);
  // Both suppliers' bills count here: 60000 + 30000 owed, less the one payment of 25000, gives
  // -65000. A posting left over from the first save would show as -40000.
  EXPECT_EQ(Field("2100", "TotalBalance"), -90000 + 25000);
  ExpectBooksAgree();
}

TEST_F(BillPaymentEntryTest, LoweringAPaidBillsTotalMovesTheExcessToTheOtherOpenBills) {
  TwoBills();
  LBillPaymentValues payment = Payment("Acme", "600.00");
  ASSERT_TRUE(SaveBillPayment(m_profile, payment, {}).IsSaved());
  // Recorded after the payment, which had nothing left over, so this bill starts out wholly unpaid
  // and can take the excess.
  const std::string third = RecordPlainBill("Acme", "100.00");
  LBillEntryValues edit = Bill("Acme", "300.00");
  // Giving the number of an existing bill makes this an edit of the second bill, from 400.00 down
  // to 300.00.
  edit.number = m_second.c_str();
  Line(edit, "6110", "300.00");
  // The leading :: selects the free function at global scope, whatever members the fixture has.
  ASSERT_TRUE(::RecordBill(m_profile, edit, {}).IsSaved());
  EXPECT_EQ(Number("Bills", m_second.c_str(), "AmountPaid"), 30000);
  EXPECT_EQ(Number("Bills", third.c_str(), "AmountPaid"), 10000);
  EXPECT_EQ(Applied(), (std::map<std::string, int64_t>{{m_first, 20000}, {m_second, 30000}, {third, 10000}}));
  // The three bills now total 200.00 + 300.00 + 100.00, exactly the 600.00 paid.
  EXPECT_EQ(Balance("1"), 0);
  ExpectBooksAgree();
}

TEST_F(BillPaymentEntryTest, WhatAnOverpaymentLeftPaysTheNextBill) {
  TwoBills();
  LBillPaymentValues payment = Payment("Acme", "700.00");
  ASSERT_TRUE(SaveBillPayment(m_profile, payment, {}).IsSaved());
  EXPECT_EQ(Balance("1"), -10000);
  const std::string next = RecordPlainBill("Acme", "250.00");
  // Only the 100.00 left over can be applied to the 250.00 bill, so the Balance ends at -10000 +
  // 25000 = 15000.
  EXPECT_EQ(Number("Bills", next.c_str(), "AmountPaid"), 10000);
  EXPECT_EQ(Applied()[next], 10000);
  EXPECT_EQ(Balance("1"), 15000);
  ExpectBooksAgree();
}

TEST_F(BillPaymentEntryTest, AChequePaymentWritesItsChequeAndVoidsItWhenPaidOtherwise) {
  TwoBills();
  // The cheque counter starts at the number used below, so recording cheque 101 must move it on to
  // 102.
  Write("Misc", "Options", "DefAccount7Number=2100&TrackTaxPaid=1&RefNumberCheck=101");
  LBillPaymentValues payment = Payment("Acme", "100.00");
  payment.method = "Cheque";
  payment.chequeNumber = "101";
  ASSERT_TRUE(SaveBillPayment(m_profile, payment, {}).IsSaved());
  // The record is keyed by the cheque number, while its CheckNumber field holds the payment's
  // reference.
  EXPECT_EQ(Text("Checks", "101", "CheckNumber"), "PMT10000");
  EXPECT_EQ(Text("Checks", "101", "Total"), "10000");
  // The cheque is allocated to the payable account, because the expense was already booked with
  // the bill.
  EXPECT_EQ(Text("Checks", "101", "AccountAlloc1Code"), "2100");
  EXPECT_EQ(Text("Misc", "Options", "RefNumberCheck"), "102");
  // A second new payment with that cheque number is refused.
  LBillPaymentValues again = Payment("Acme", "10.00");
  // "check" in lower case has to count as a cheque just as "Cheque" does, otherwise the number
  // clash would go unnoticed.
  again.method = "check";
  again.chequeNumber = "101";
  const LOperationOutcome refused = SaveBillPayment(m_profile, again, {});
  EXPECT_EQ(refused.control, 120);
  // Paid in cash after all: the cheque is void.
  payment.method = "Cash";
  ASSERT_TRUE(SaveBillPayment(m_profile, payment, {}).IsSaved());
  // The cheque record stays in place with a changed Status, so its number remains accounted for.
  EXPECT_EQ(Text("Checks", "101", "Status"), "2");
  ExpectBooksAgree();
}

TEST_F(BillPaymentEntryTest, BadInputIsRefusedWithItsTextAndWritesNothing) {
  TwoBills();
  struct Case {
    const char* label;
    // A lambda without captures converts to this plain function pointer; that is why the bill
    // number comes in as a parameter.
    void (*change)(LBillPaymentValues&, const std::string& bill);
    int control;
    const char* message;
  } cases[] = {
      {"no supplier", [](LBillPaymentValues& v, const std::string&) { v.supplier = " "; }, 106, "Please enter the supplier."},
      {"unknown supplier", [](LBillPaymentValues& v, const std::string&) { v.supplier = "Nobody"; }, 106,
       "The supplier was not found. Use the select button next to the supplier to find one."},
      {"zero", [](LBillPaymentValues& v, const std::string&) { v.amount = "0.00"; }, 115,
       "Please enter the amount being paid."},
      {"no amount", [](LBillPaymentValues& v, const std::string&) { v.amount = "12x"; }, 115,
       "Please enter the amount being paid."},
      {"blank cheque", [](LBillPaymentValues& v, const std::string&) { v.method = "Check"; }, 120,
       "The check number cannot be blank."},
      {"account", [](LBillPaymentValues& v, const std::string&) { v.account = "Nowhere"; }, 111,
       "Please select the account for the payment"},
      {"negative share",
       [](LBillPaymentValues& v, const std::string& bill) { v.shares.push_back({LShortString(bill.c_str()), LShortString("-1.00")}); },
       128, "You cannot apply a negative bill payment to a bill."},
      {"beyond the bill",
       [](LBillPaymentValues& v, const std::string& bill) { v.shares.push_back({LShortString(bill.c_str()), LShortString("250.00")}); },
       128, "You cannot apply an amount to a bill which is greater than its original amount."},
      {"beyond the payment",
       [](LBillPaymentValues& v, const std::string& bill) {
         // With the payment lowered to 50.00, a share of 60.00 exceeds the payment but not the
         // 200.00 bill, so only the payment limit can refuse it.
         v.amount = "50.00";
         v.shares.push_back({LShortString(bill.c_str()), LShortString("60.00")});
       },
       128, "You cannot apply an amount to a bill which is greater than the total billpayment received."},
      {"unknown bill",
       [](LBillPaymentValues& v, const std::string&) { v.shares.push_back({LShortString("PRC999"), LShortString("1.00")}); }, 128,
       "The bill is not one of the supplier's bills."},
  };
  // The expected texts are compared word for word, so the locale is set first, replacing any
  // inherited value. It stays set for the rest of this process.
  setenv("LC_ALL", "en_US.UTF-8", 1);
  const auto before = Everything();
  for (const Case& c : cases) {
    LBillPaymentValues payment = Payment("Acme", "100.00");
    c.change(payment, m_first);
    const LOperationOutcome outcome = SaveBillPayment(m_profile, payment, {});
    EXPECT_TRUE(outcome.IsRefused()) << c.label;
    EXPECT_EQ(outcome.control, c.control) << c.label;
    EXPECT_STREQ(outcome.message.c_str(), c.message) << c.label;
    // Checked inside the loop so that a refusal which still wrote something is reported under its
    // own label.
    EXPECT_EQ(Everything(), before) << c.label;
  }
  // What another payment has already paid on a bill is not open to this one.
  LBillPaymentValues first = Payment("Acme", "150.00");
  ASSERT_TRUE(SaveBillPayment(m_profile, first, {}).IsSaved());
  LBillPaymentValues second = Payment("Acme", "100.00");
  // 150.00 of the first bill's 200.00 is paid, leaving 50.00 due. A share of 60.00 is within both
  // the bill's total and this payment, so only the check on what is still due can refuse it.
  second.shares.push_back({LShortString(m_first.c_str()), LShortString("60.00")});
  const LOperationOutcome outcome = SaveBillPayment(m_profile, second, {});
  EXPECT_STREQ(outcome.message.c_str(), "You cannot apply an amount to a bill which is greater than what is due on it.");
}

// Two processes paying bills of one supplier at once: the Balance is exact and no bill is paid
// beyond its Total, and every bill's AmountPaid is what the payments' lists apply to it.
TEST_F(BillPaymentEntryTest, TwoProcessesPayingOneSupplierLoseNothingAndOverpayNothing) {
  Write("Suppliers", "1", "Name=Acme");
  constexpr int kBills = 6;
  for (int i = 0; i < kBills; ++i) RecordPlainBill("Acme", "100.00");
  ASSERT_EQ(Balance("1"), kBills * 10000);
  constexpr int kEach = 5;
  // Both processes get the same arguments: five payments of 70.00 to the same supplier, which
  // makes them compete for the same bills.
  const auto payer = [&] {
    return std::vector<std::string>{LTestHelperPath("bill_payer"), m_business, "Acme", m_today, std::to_string(kEach),
                                    "70.00"};
  };
  ASSERT_EQ(LTestRunAtOnce({payer(), payer()}, m_business + "/go"), (std::vector<int>{0, 0}));
  // 60000 - 2 * 5 * 7000 = -10000. A lost update would leave the Balance higher.
  EXPECT_EQ(Balance("1"), kBills * 10000 - 2 * kEach * 7000);
  const auto applied = Applied();
  int64_t paidTotal = 0;
  for (const auto& [number, text] : Snapshot("Bills")) {
    const int64_t paid = Number("Bills", number.c_str(), "AmountPaid");
    EXPECT_LE(paid, 10000) << number;
    // A bill that appears in no payment's list counts as 0, so its stored AmountPaid has to be 0
    // as well.
    EXPECT_EQ(paid, applied.count(number) ? applied.at(number) : 0) << number;
    paidTotal += paid;
  }
  // 700.00 paid against 600.00 owed: every bill is paid, 100.00 stays unapplied.
  EXPECT_EQ(paidTotal, kBills * 10000);
  ExpectBooksAgree();
}

}  // namespace
