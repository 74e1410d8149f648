#include "business/documents/bill_links.h"
#include "business/documents/supplier_balance.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "business/documents/document_amounts.h"
#include "business/documents/invoice_payment_list.h"
#include "business/records/document_record.h"
#include "business/ledger/account_jobs.h"
#include "tests/business/documents/documents_fixture.h"
#include "tests/business/tax/job_test_support.h"

using LBillsTest = LDocumentsTest;

TEST_F(LBillsTest, SupplierBalanceMovesUnderLockAndNeverCreatesASupplier) {
  Write("Suppliers", "Acme", "Balance=100");
  EXPECT_EQ(AddToSupplierBalance(m_profile, "Acme", -30), LBalanceMove::kMoved);
  EXPECT_EQ(Number("Suppliers", "Acme", "Balance"), 70);
  EXPECT_EQ(AddToSupplierBalance(m_profile, "Nobody", 5), LBalanceMove::kNoCustomer);
  EXPECT_EQ(AddToSupplierBalance(m_profile, "", 5), LBalanceMove::kNoCustomer);
  EXPECT_FALSE(Exists("Suppliers", "Nobody"));
  EXPECT_EQ(AddToSupplierBalance(m_profile, "Acme", INT64_MAX), LBalanceMove::kOverflow);
  EXPECT_EQ(Number("Suppliers", "Acme", "Balance"), 70);
}

TEST_F(LBillsTest, APaymentIsSpreadInListOrderAndNeverBeyondWhatIsOwedOrLeft) {
  RecordBill("B1", "2024-01-05", 3000, 1000);
  RecordBill("B2", "2024-02-05", 4000, 0);
  RecordBill("B3", "2024-03-05", 500, 500);  // paid: not listed
  // An older payment: one bill in BillNumber, no BillAmounts; 1500 of its 6000 are on B1.
  Write("BillPayments", "P1", "Supplier=Acme&Amount=1500&BillNumber=B1");
  Write("BillPayments", "P2", "Supplier=Acme&Amount=6000");
  LBillPaymentList list(&m_profile);
  list.Load("Acme");
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_STREQ(list.First()->number.c_str(), "B1");
  LShortString payments;
  ASSERT_TRUE(LOpenTable(payments, Data(), "BillPayments", "ID"));
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(payments, "P2"));
  EXPECT_EQ(ApplyBillPaymentToBillList(&payment, &m_profile, list), 6000);
  EXPECT_EQ(Text("BillPayments", "P2", "BillNumber"), "B1,B2");
  EXPECT_EQ(Text("BillPayments", "P2", "BillAmounts"), "2000,4000");
  EXPECT_EQ(Number("Bills", "B1", "AmountPaid"), 3000);
  EXPECT_EQ(Number("Bills", "B2", "AmountPaid"), 4000);
  EXPECT_EQ(GetBillPaymentUnapplied(m_profile, payment), 0);  // the caller's copy was reloaded

  // Nothing left: a second spread applies nothing. The older payment reads as 1500 on B1.
  list.Load("Acme");
  EXPECT_EQ(ApplyBillPaymentToBillList(&payment, &m_profile, list), 0);
  ASSERT_TRUE(payment.Load(payments, "P1"));
  EXPECT_EQ(GetBillPaymentAmountForBill(m_profile, payment, "B1"), 1500);
  EXPECT_EQ(GetBillPaymentUnapplied(m_profile, payment), 0);
  // Replacing an entry moves AmountPaid by the difference only, and never past the payment's Amount.
  EXPECT_EQ(ApplyBillPaymentToBill(m_profile, "P1", "B1", 9999), 1500);
  EXPECT_EQ(Number("Bills", "B1", "AmountPaid"), 3000);
  EXPECT_EQ(Text("BillPayments", "P1", "BillAmounts"), "1500");
}

TEST_F(LBillsTest, DetachingStopsOnceTheBillsTotalIsTakenBack) {
  RecordBill("B1", "2024-01-05", 5000, 5000);
  Write("BillPayments", "P1", "Supplier=Acme&Amount=5000&BillNumber=B1&BillAmounts=5000");
  Write("BillPayments", "P2", "Supplier=Acme&Amount=5000&BillNumber=b1&BillAmounts=5000");
  LShortString bills;
  ASSERT_TRUE(LOpenTable(bills, Data(), "Bills", "ID"));
  LBillRecord bill;
  ASSERT_TRUE(bill.Load(bills, "B1"));
  EXPECT_EQ(DetachBillFromBillPayments(&m_profile, &bill), 5000);
  EXPECT_EQ(Number("Bills", "B1", "AmountPaid"), 0);
  // Whichever the scan found first lost the bill; the other still names it.
  int naming = (Text("BillPayments", "P1", "BillNumber") == "B1") + (Text("BillPayments", "P2", "BillNumber") == "b1");
  EXPECT_EQ(naming, 1);
}

TEST_F(LBillsTest, RetotalSetsTheDueDateOfTheOldestBillTheBalanceCovers) {
  RecordBill("B1", "2024-01-05", 3000, 0);
  RecordBill("B2", "2024-02-05", 4000, 0);
  RecordBill("B3", "2024-03-05", 2000, 0);
  Write("Bills", "B4", "Supplier=Other&Date=2023-01-01&Total=9000");
  struct Case {
    int64_t balance;
    const char* bill;  // whose due date is expected; null for empty
  } cases[] = {{9000, "B1"}, {5000, "B2"}, {6000, "B2"}, {2000, "B3"}, {1, "B3"}, {0, nullptr}, {-50, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    Write("Suppliers", "Acme", "OldestDue=1999-01-01&Balance=" + std::to_string(c.balance));
    LTestJobWaiter waiter;
    EXPECT_FALSE(RetotalSupplier(waiter, &m_profile, "Acme"));
    EXPECT_EQ(Text("Suppliers", "Acme", "OldestDue"), c.bill ? DueDateText("Bills", c.bill) : "");
  }
  Write("Suppliers", "Acme", "OldestDue=1999-01-01&Balance=100");
  LRetotalSupplierArgs args;
  args.business = &m_profile;
  args.supplier = "Acme";
  LRetotalSupplierTask task(&args);
  LTestJobWaiter cancelling(1);
  EXPECT_TRUE(RetotalSupplier(cancelling, &m_profile, "Acme"));
  EXPECT_EQ(Text("Suppliers", "Acme", "OldestDue"), "1999-01-01");
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, kAccountJobDone);
  EXPECT_EQ(Text("Suppliers", "Acme", "OldestDue"), DueDateText("Bills", "B3"));
  UpdateSupplierOldestDue(m_profile, "Nobody");
  EXPECT_FALSE(Exists("Suppliers", "Nobody"));
}


// What is owed on a bill and on an invoice, from AmountPaid when the record holds it, else from the
// payments that name it; an overpayment owes less than nothing; the difference never wraps.
TEST_F(LBillsTest, WhatIsOwedOnABillOrAnInvoiceIsTheTotalLessWhatItReceived) {
  Write("Bills", "B1", "Supplier=Acme&Total=3000&AmountPaid=1000");
  Write("Bills", "B2", "Supplier=Acme&Total=3000");  // an older bill: paid as its payments say
  Write("Bills", "B3", "Supplier=Acme&Total=500&AmountPaid=800");
  Write("Bills", "B4", "Supplier=Acme&Total=-9223372036854775807&AmountPaid=9223372036854775807");
  Write("BillPayments", "P1", "Supplier=Acme&Amount=2500&BillNumber=B2&BillAmounts=2500");
  Write("Invoices", "I1", "Customer=Bob&Total=900&AmountPaid=600&AmountRefunded=0");
  Write("Invoices", "I2", "Customer=Bob&Total=900");
  Write("Payments", "R1", "Customer=Bob&Amount=400&InvoiceNumber=I2&InvoiceAmounts=400");
  LShortString bills, invoices;
  ASSERT_TRUE(LOpenTable(bills, Data(), "Bills", "ID"));
  ASSERT_TRUE(LOpenTable(invoices, Data(), "Invoices", "ID"));
  for (const auto& [key, due] : std::map<std::string, int64_t>{{"B1", 2000}, {"B2", 500}, {"B3", -300}, {"B4", INT64_MIN}}) {
    LDataRecord bill;
    ASSERT_TRUE(bill.Load(bills.c_str(), key.c_str())) << key;
    EXPECT_EQ(BillAmountDue(m_profile, bill), due) << key;
  }
  for (const auto& [key, due] : std::map<std::string, int64_t>{{"I1", 300}, {"I2", 500}}) {
    LInvoiceRecord invoice;
    ASSERT_TRUE(invoice.ReadForLookup(invoices.c_str(), key.c_str())) << key;
    EXPECT_EQ(InvoiceAmountDue(m_profile, invoice), due) << key;
  }
  // Looking does not store what it worked out.
  EXPECT_EQ(Text("Invoices", "I2", "AmountPaid"), "");
}
