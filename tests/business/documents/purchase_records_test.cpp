#include "business/documents/purchase_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "business/documents/invoice_payment_list.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/purchase_posting.h"
#include "business/tax/tax_engine.h"
#include "foundation/settings/settings_store.h"
#include "tests/business/documents/documents_fixture.h"

namespace {

class PurchaseRecordsTest : public LDocumentsTest {
 protected:
  static std::string DaysAgo(int days) {
    LShortString text;
    LFormatDate(static_cast<LTime>(time(nullptr)) - static_cast<LTime>(days) * 86400, text);
    return text.c_str();
  }
  std::vector<std::string> Numbers(const LBillPaymentList& list) {
    std::vector<std::string> out;
    for (const LBillPaymentEntry* e = list.First(); e; e = e->next) out.push_back(e->number.c_str());
    return out;
  }
  std::vector<int64_t> AppliedAmounts(const LBillPaymentList& list) {
    std::vector<int64_t> out;
    for (const LBillPaymentEntry* e = list.First(); e; e = e->next) out.push_back(e->applied);
    return out;
  }
};

TEST_F(PurchaseRecordsTest, BillNumbersAreTakenOnceAndSkipNumbersOnFile) {
  Write("Bills", "PRC10001", "Supplier=Acme&Total=1");
  std::vector<std::string> numbers;
  for (int i = 0; i < 3; ++i) {
    LBillRecord bill;
    bill.SetString("Supplier", "Acme");
    ASSERT_TRUE(NumberNewBill(m_profile, bill));
    numbers.push_back(bill.Key());
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"PRC10000", "PRC10002", "PRC10003"}));
  EXPECT_EQ(Text("Misc", "Options", "RefNumberPurchases"), "10004");
  EXPECT_EQ(Text("Bills", "PRC10002", "Supplier"), "Acme");  // created whole at once

  // A draft is recorded under the Bill counter, with "-" after a prefix that looks like a draft.
  Write("Misc", "Bill", "NumberPrefix=dft&Number=7");
  Write("Suppliers", "1", "Name=Acme&Balance=0");
  Write("BillsDrafts", "DFT1", "Supplier=acme&Total=2500&Date=2026-12-01");
  LShortString number("DFT1");
  ASSERT_TRUE(RecordBillDraft(m_profile, number));
  EXPECT_STREQ(number.c_str(), "dft-7");
  EXPECT_FALSE(Exists("BillsDrafts", "DFT1"));
  EXPECT_EQ(Number("Suppliers", "1", "Balance"), 2500);
  EXPECT_EQ(Text("Suppliers", "1", "LastBill"), "dft-7");
  LShortString missing("DFT9");
  EXPECT_FALSE(RecordBillDraft(m_profile, missing));
}

TEST_F(PurchaseRecordsTest, ABilledOrderIsNotReopenedByItsRetotal) {
  Write("Misc", "Tax", "TaxSystem=1&TaxName1=VAT&TaxRate1=10.000000/0.000000/0&DefaultRate=1");
  const std::string lines = "&ItemCount=1&Item1Qty=2&Item1UnitValue=500&Item1TaxName=VAT&Item1TaxRate=2&UseOldTaxRates=0";
  Write("POrders", "10000", "Supplier=Acme&Status=1&Total=1" + lines);
  Write("POrders", "10001", "Supplier=Acme&Status=1&Total=1" + lines);
  Write("Bills", "PRC1", "Supplier=Acme&LinkedPONumbers=10000");
  for (const char* number : {"10000", "10001"}) {
    LPurchaseOrderRecord order;
    ASSERT_TRUE(order.Load(m_profile.m_pOrders->Folder(), number));
    ASSERT_EQ(RetotalPurchaseOrder(m_profile, order), kTaxOk);
    ASSERT_TRUE(order.Commit());
  }
  EXPECT_EQ(Number("POrders", "10000", "Total"), 1100);
  EXPECT_EQ(Text("POrders", "10000", "Status"), "1");  // a bill lists it
  EXPECT_EQ(Text("POrders", "10001", "Status"), "0");  // none does
}

TEST_F(PurchaseRecordsTest, CopyingAnOrderKeepsTermsAndRatesAndTotalVatPaidSumsEveryRate) {
  Write("POrders", "10000",
        "Supplier=Acme&PaymentTerms=5&ItemCount=1&Item1Code=BOLT&Item1Qty=3&Item1UnitValue=250&"
        "Item1TaxRate=10.000000/2.000000/1");
  Write("POrders", "10001", "Supplier=Acme&PaymentTerms=1&ItemCount=0");
  LBillRecord bill;
  ASSERT_TRUE(CopyPurchaseOrderToBill(bill, m_profile, "10000"));
  EXPECT_EQ(bill.GetInt("BillPaymentTerms", -1), 2);
  LShortString rate;
  bill.GetString("Item1TaxRate", "", rate);
  EXPECT_STREQ(rate.c_str(), "10.000000/2.000000/1");
  EXPECT_STREQ(bill.Key(), "");  // not saved
  ASSERT_TRUE(CopyPurchaseOrderToBill(bill, m_profile, "10001"));
  EXPECT_EQ(bill.GetInt("BillPaymentTerms", -1), 1);
  EXPECT_FALSE(CopyPurchaseOrderToBill(bill, m_profile, "404"));

  // Every rate counts, a zero first rate included.
  Write("Bills", "B1", "TaxAmount1=0&TaxAmount2=500&TaxAmount3=25");
  Write("BillsDrafts", "DFT1", "TaxAmount1=100");
  EXPECT_EQ(FixTotalVatPaid(m_profile), 0);
  EXPECT_EQ(Text("Bills", "B1", "TotalVatPaid"), "525");
  EXPECT_EQ(Text("BillsDrafts", "DFT1", "TotalVatPaid"), "100");
}

TEST_F(PurchaseRecordsTest, TheStartUpRepairRunsOnceAndOnlyInTheUnitedKingdom) {
  Write("Bills", "B1", "TaxAmount1=300&TaxAmount2=20&TotalVatPaid=0");
  setenv("LC_ALL", "en_US.UTF-8", 1);
  LProfile profile;
  EXPECT_TRUE(RunTaxPaidRepairAtStartup(profile));
  EXPECT_EQ(Text("Bills", "B1", "TotalVatPaid"), "0");
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  EXPECT_TRUE(RunTaxPaidRepairAtStartup(profile));
  unsetenv("LC_ALL");
  LShortString done;
  LGetSetting("UpdateFunctions", "VATPaidFix", "", &done);
  EXPECT_STREQ(done.c_str(), "1");
  // The test business is the default one (the Shared data folder) or one under MultiBus.
  EXPECT_EQ(Text("Bills", "B1", "TotalVatPaid"), "320");
  Write("Bills", "B1", "TaxAmount1=999&TotalVatPaid=320");
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  EXPECT_TRUE(RunTaxPaidRepairAtStartup(profile));
  unsetenv("LC_ALL");
  EXPECT_EQ(Text("Bills", "B1", "TotalVatPaid"), "320");  // done once
}

// The supplier's bill list: payment order, the cut of old paid bills, and typed amounts keeping
// priority when the payment is too small.
TEST_F(PurchaseRecordsTest, TheBillListOrdersCutsAndKeepsTypedAmounts) {
  // Ten bills paid in full, due (30 days after their date) from 1 to 400 days ago.
  const int dueAgo[] = {1, 20, 40, 60, 80, 100, 120, 140, 190, 400};
  for (int i = 0; i < 10; ++i)
    Write("Bills", ("P" + std::to_string(i)).c_str(),
          "Supplier=Acme&Total=100&AmountPaid=100&Date=" + DaysAgo(dueAgo[i] + 30));
  Write("Bills", "B-9", "Supplier=Acme&Total=100&AmountPaid=0&Date=" + DaysAgo(5));
  Write("Bills", "B-10", "Supplier=Acme&Total=50&AmountPaid=0&Date=" + DaysAgo(5));
  Write("Bills", "C1", "Supplier=Acme&Total=400&AmountPaid=0&Date=" + DaysAgo(1));
  Write("Bills", "X1", "Supplier=acme&Total=999&Date=" + DaysAgo(1));  // another supplier by case
  LBillPaymentList list(&m_profile);
  list.LoadSupplier("Acme");
  // Unpaid first, oldest due first, equal dues by number; then the eight latest paid ones (P8 due
  // 190 days ago is the first one past the eight and older than 180 days: it goes with P9).
  EXPECT_EQ(Numbers(list), (std::vector<std::string>{"B-10", "B-9", "C1", "P0", "P1", "P2", "P3", "P4", "P5", "P6",
                                                     "P7"}));
  list.AllocateInOrder(300);
  EXPECT_EQ(AppliedAmounts(list), (std::vector<int64_t>{50, 100, 150, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 400 typed on C1, then the payment cut to 420: C1 keeps it, the others give way in list order.
  list.SetApplied("C1", 400);
  list.SetApplied("c1", 1);  // another letter case names no bill
  list.LimitToAmount(420);
  EXPECT_EQ(AppliedAmounts(list), (std::vector<int64_t>{20, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0}));

  // A stored payment's own bills stand first with its amounts, even when paid in full.
  Write("BillPayments", "1", "Supplier=Acme&Amount=100&BillNumber=P9,GONE&BillAmounts=\"60\",\"40\"");
  LShortString payments;
  ASSERT_TRUE(LOpenTable(payments, Data(), "BillPayments", "ID"));
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(payments, "1"));
  list.LoadPayment(payment);
  ASSERT_NE(list.First(), nullptr);
  EXPECT_STREQ(list.First()->number.c_str(), "P9");
  EXPECT_EQ(list.First()->applied, 60);
  EXPECT_EQ(list.Find("GONE"), nullptr);  // a deleted bill is skipped
}

TEST_F(PurchaseRecordsTest, BillAndPaymentPostingsCarryTheUserWhoRecorded) {
  Write("Misc", "Options", "DefAccount7Number=2100");
  Write("Misc", "Bill", "AccountsPayable=Payables");
  AddAccount("1120", "Checking Account", 1, 0, true);
  Write("Bills", "PRC10000",
        "Supplier=Acme&Date=2026-12-01&Total=5000&Notes=Rent&ItemCount=1&Item1Account=6110&Item1UnitValue=5000");
  LBillRecord bill;
  ASSERT_TRUE(bill.Load(m_profile.m_bills->Folder(), "PRC10000"));
  LShortString error;
  ASSERT_TRUE(PostBill(m_profile, bill, "webclerk", error)) << error.c_str();
  ASSERT_TRUE(bill.Commit());
  Write("BillPayments", "1", "Supplier=Acme&Date=2026-12-02&Amount=5000");
  LShortString payments;
  ASSERT_TRUE(LOpenTable(payments, Data(), "BillPayments", "ID"));
  LDataRecord payment;
  ASSERT_TRUE(payment.Load(payments, "1"));
  ASSERT_TRUE(PostBillPaymentTransaction(m_profile, payment, "webclerk", error)) << error.c_str();
  LShortString reference;
  payment.GetString("JournalTxnRef", "", reference);
  EXPECT_STREQ(reference.c_str(), "PMT10000");
  int lines = 0;
  LLedgerReader reader;
  for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next(), ++lines) {
    const char* user = reader.Line().extras.FindValue("UserName");
    EXPECT_STREQ(user ? user : "", "webclerk");
  }
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(Field("2100", "TotalBalance"), 0);
  EXPECT_EQ(Field("1120", "TotalBalance"), -5000);
  // A payment from an account that does not exist posts nothing.
  payment.SetString("JournalTxnRef", "");
  payment.SetString("DepositAccount", "Nowhere");
  EXPECT_FALSE(PostBillPaymentTransaction(m_profile, payment, "webclerk", error));
  ExpectLedgerInvariants();
}

}  // namespace
