#include "business/documents/invoice_payment_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "tests/business/context/business_fixture.h"

namespace {

class InvoicePaymentListTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  // An invoice of the customer dated daysAgo days back, due on that day (PaymentTerms 1).
  void Invoice(const char* number, int daysAgo, int64_t total, int64_t paid, const char* customer = "Acme") {
    LShortString date;
    LFormatDate(time(nullptr) - static_cast<LTime>(daysAgo) * 86400, date);
    LDataRecord r;
    r.Get(m_profile.m_invoices->Folder(), number);
    r.SetString("Customer", customer);
    r.SetString("Date", date.c_str());
    r.SetInt("PaymentTerms", 1);
    r.SetInt64("Total", total);
    r.SetInt64("AmountPaid", paid);
    r.SetInt64("AmountRefunded", 0);
    ASSERT_TRUE(r.Commit());
  }
  static std::vector<std::string> Numbers(const LInvoicePaymentList& list) {
    std::vector<std::string> out;
    for (const LInvoicePaymentEntry* e = list.First(); e; e = e->next) out.push_back(e->number.c_str());
    return out;
  }

  LProfile m_profile;
};

TEST_F(InvoicePaymentListTest, OrderAndTheCutOfOldPaidInvoices) {
  for (int i = 0; i < 20; ++i) {
    char number[16];
    snprintf(number, sizeof number, "P%02d", i);
    Invoice(number, 200 + i, 100, 100);  // paid, due 200-219 days ago
  }
  Invoice("U1", 40, 100, 0);
  Invoice("U2", 50, 100, 30);
  Invoice("U3", 50, 100, 0);  // same due date as U2: by number
  Invoice("R1", 10, 100, 100);  // paid recently: never cut
  Invoice("Z0", 5, 0, 0);       // nothing to pay: not listed
  Invoice("X1", 5, 100, 0, "Other");

  // Counting from the first paid entry (R1, recent), the first old one counted 8 or more is cut
  // with everything after it: R1 and the seven latest old paid invoices stay.
  LInvoicePaymentList list(&m_profile);
  list.LoadForCustomer("Acme");
  std::vector<std::string> expected{"U2", "U3", "U1", "R1", "P00", "P01", "P02", "P03", "P04", "P05", "P06"};
  EXPECT_EQ(Numbers(list), expected);

  // Only the unpaid ones for re-applying payments.
  list.RemoveAll();
  list.Load("Acme");
  EXPECT_EQ(Numbers(list), (std::vector<std::string>{"U2", "U3", "U1"}));
}

TEST_F(InvoicePaymentListTest, PaymentsOwnInvoicesComeFirst) {
  Invoice("A", 30, 100, 100);
  Invoice("B", 20, 100, 0);
  Invoice("C", 10, 100, 0);
  const std::string payments = m_business + "/Payments";
  LDataRecord payment;
  payment.Get(payments.c_str(), "7");
  payment.SetString("Customer", "Acme");
  payment.SetString("InvoiceNumber", "A");
  payment.SetString("InvoiceAmounts", "40");
  LInvoicePaymentList list(&m_profile);
  list.LoadForPayment(&payment);
  EXPECT_EQ(Numbers(list), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(list.First()->preselected, 40);
  EXPECT_EQ(list.First()->applied, 40);

  // Loading numbers adds to the list and sorts it again.
  list.LoadNumbers("C,missing,B");
  EXPECT_EQ(Numbers(list), (std::vector<std::string>{"A", "B", "B", "C", "C"}));
  payment.AttachStorage(nullptr);  // the payment was only a form: never saved
}

TEST_F(InvoicePaymentListTest, InvoicesWithoutAmountsTakeThemFromTheirPaymentsAndStayUnwritten) {
  // As a draft is recorded: no AmountPaid, no AmountRefunded.
  LTestWriteFile(m_business + "/Invoices/N1.dat", "Customer=Acme&Date=2026-01-05&PaymentTerms=1&Total=100");
  LTestWriteFile(m_business + "/Invoices/N2.dat", "Customer=Acme&Date=2026-01-06&PaymentTerms=1&Total=100");
  // Amounts on file are kept, whatever the payments say.
  LTestWriteFile(m_business + "/Invoices/N3.dat",
                 "Customer=Acme&Date=2026-01-07&PaymentTerms=1&Total=100&AmountPaid=1&AmountRefunded=0");
  const std::string payments = m_business + "/Payments/";
  mkdir(payments.c_str(), 0700);
  LTestWriteFile(payments + "1.dat", "Customer=Acme&Amount=70&InvoiceNumber=N1%2Cn2&InvoiceAmounts=30%2C40");
  LTestWriteFile(payments + "2.dat", "Customer=Acme&Amount=5&IsRefund=1&InvoiceNumber=N1&InvoiceAmounts=5");
  LTestWriteFile(payments + "3.dat", "Customer=Other&Amount=9&InvoiceNumber=N1&InvoiceAmounts=9");
  LTestWriteFile(payments + "4.dat", "Customer=Acme&Amount=9&InvoiceNumber=N3&InvoiceAmounts=9");
  const std::string before = LTestReadFile(m_business + "/Invoices/N1.dat");
  LInvoicePaymentList list(&m_profile);
  list.LoadForCustomer("Acme");
  ASSERT_EQ(Numbers(list), (std::vector<std::string>{"N1", "N2", "N3"}));
  EXPECT_EQ(list.First()->paid, 30);
  EXPECT_EQ(list.First()->refunded, 5);
  EXPECT_EQ(list.First()->next->paid, 40);  // the payment names it as n2: numbers match ignoring case
  EXPECT_EQ(list.First()->next->refunded, 0);
  EXPECT_EQ(list.First()->next->next->paid, 1);
  // Looking is not writing: a listing never saves amounts over what a payment changes meanwhile.
  EXPECT_EQ(LTestReadFile(m_business + "/Invoices/N1.dat"), before);
}

// The list reads the customer's invoices from their summaries in the look-up table, which follow
// a new invoice, a payment's move of AmountPaid, an open store step's own saves and another
// process's edit, whether that process keeps the look-up table current or leaves it to be rebuilt.
TEST_F(InvoicePaymentListTest, TheListFollowsEveryChangeOfTheCustomersInvoices) {
  const char* invoices = m_profile.m_invoices->Folder();
  const auto owed = [&] {
    LInvoicePaymentList list(&m_profile);
    list.LoadForCustomer("Acme");
    std::string out;
    for (const LInvoicePaymentEntry* e = list.First(); e; e = e->next)
      out += std::string(e->number.c_str()) + "=" + std::to_string(e->total - e->paid) + " ";
    return out;
  };
  const auto inChild = [](const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const auto setTotal = [&](const char* number, int64_t total) {
    LDataRecord r;
    r.Get(invoices, number);
    r.SetInt64("Total", total);
    return r.Commit();
  };
  Invoice("A1", 40, 100, 0, "Acme");
  Invoice("A2", 30, 200, 50, "Acme");
  Invoice("B1", 50, 300, 0, "Other");
  EXPECT_EQ(owed(), "A1=100 A2=150 ");
  EXPECT_TRUE(LForEachCustomerInvoiceSummary(invoices, "Acme", [](const char*, const LDataRecord&) {}))
      << "the summaries are there to read";

  Invoice("A3", 60, 400, 0, "Acme");
  EXPECT_EQ(owed(), "A3=400 A1=100 A2=150 ");
  ASSERT_EQ(AddToExistingRecordInt64(invoices, "A1", "AmountPaid", 100), LBalanceMove::kMoved);
  EXPECT_EQ(owed(), "A3=400 A2=150 A1=0 ");
  {
    LRecordStoreStep step;
    ASSERT_EQ(AddToExistingRecordInt64(invoices, "A3", "AmountPaid", 400), LBalanceMove::kMoved);
    EXPECT_EQ(owed(), "A2=150 A1=0 A3=0 ") << "the step's own kept save";
    step.Abandon();
  }
  EXPECT_EQ(owed(), "A3=400 A2=150 A1=0 ");

  ASSERT_TRUE(inChild([&] { return setTotal("A2", 70); }));
  EXPECT_EQ(owed(), "A3=400 A2=20 A1=0 ");
  ASSERT_TRUE(inChild([&] {
    LRegisterTableIndex("Invoices", nullptr);  // a process that leaves the look-up table behind
    return setTotal("A3", 500);
  }));
  EXPECT_EQ(owed(), "A3=500 A2=20 A1=0 ");
}

TEST_F(InvoicePaymentListTest, DistributeAndClampInEditOrder) {
  Invoice("A", 30, 100, 0);
  Invoice("B", 20, 100, 0);
  Invoice("C", 10, 100, 150);  // overpaid: owes nothing
  LInvoicePaymentList list(&m_profile);
  list.LoadForCustomer("Acme");
  ASSERT_EQ(Numbers(list), (std::vector<std::string>{"A", "B", "C"}));
  list.Distribute(150, false);
  EXPECT_EQ(list.Find("A")->applied, 100);
  EXPECT_EQ(list.Find("B")->applied, 50);
  EXPECT_EQ(list.Find("C")->applied, 0);
  list.Distribute(0, false);
  for (const LInvoicePaymentEntry* e = list.First(); e; e = e->next) {
    EXPECT_EQ(e->applied, 0);
    EXPECT_EQ(e->refundApplied, 0);
  }

  // The user types 80 on the second row, then 30 on the first: 90 keeps 30 and cuts 80 to 60.
  list.SetAppliedAmount("B", 80);
  list.SetAppliedAmount("A", 30);
  list.SetAppliedAmount("missing", 5);
  std::vector<std::string> order;
  list.ForEachInEditOrder([&](const LInvoicePaymentEntry& e) { order.push_back(e.number.c_str()); });
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
  list.ClampInEditOrder(90, false);
  EXPECT_EQ(list.Find("A")->applied, 30);
  EXPECT_EQ(list.Find("B")->applied, 60);
}

TEST_F(InvoicePaymentListTest, BillTwinListsUnpaidBillsInOrder) {
  auto bill = [&](const char* number, int daysAgo, int64_t total, int64_t paid) {
    LShortString date;
    LFormatDate(time(nullptr) - static_cast<LTime>(daysAgo) * 86400, date);
    LDataRecord r;
    r.Get(m_profile.m_bills->Folder(), number);
    r.SetString("Supplier", "Parts");
    r.SetString("Date", date.c_str());
    r.SetInt("PaymentTerms", 1);
    r.SetInt64("Total", total);
    r.SetInt64("AmountPaid", paid);
    ASSERT_TRUE(r.Commit());
  };
  bill("B1", 5, 100, 0);
  bill("B2", 50, 100, 20);
  bill("B3", 60, 100, 100);
  LBillPaymentList list(&m_profile);
  list.Load("Parts");
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_STREQ(list.First()->number.c_str(), "B2");
  EXPECT_STREQ(list.First()->next->number.c_str(), "B1");
}

TEST_F(InvoicePaymentListTest, ABillWithoutAmountPaidTakesItFromItsSuppliersPayments) {
  // An imported bill without AmountPaid, paid in full by a bill payment; another paid in part.
  auto bill = [&](const char* number, int64_t total) {
    LDataRecord r;
    r.Get(m_profile.m_bills->Folder(), number);
    r.SetString("Supplier", "Parts");
    r.SetString("Date", "2026-01-05");
    r.SetInt64("Total", total);
    ASSERT_TRUE(r.Commit());
  };
  bill("B7", 300);
  bill("B8", 500);
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "BillPayments"));
  LDataRecord payment;
  payment.Get(payments.c_str(), "1");
  payment.SetString("Supplier", "parts");
  payment.SetString("Amount", "500");
  payment.SetString("BillNumber", "B7,B8");
  payment.SetString("BillAmounts", "\"300\",\"200\"");
  ASSERT_TRUE(payment.Commit());
  LBillPaymentList list(&m_profile);
  list.Load("Parts");
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_STREQ(list.First()->number.c_str(), "B8");
  EXPECT_EQ(list.First()->paid, 200);
}

}  // namespace
