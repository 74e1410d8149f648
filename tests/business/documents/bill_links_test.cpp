#include "business/documents/bill_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_record.h"
#include "business/documents/invoice_payment_list.h"
#include "business/ledger/account_jobs.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/scanning.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/business/tax/job_test_support.h"

namespace {

class LBillsTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  void Write(const char* table, const char* key, const std::string& text) {
    mkdir((m_business + "/" + table).c_str(), 0700);
    LTestWriteFile(m_business + "/" + table + "/" + key + ".dat", text);
  }
  bool Exists(const char* table, const char* key) { return LTestExists(m_business + "/" + table + "/" + key + ".dat"); }
  std::string Text(const char* table, const char* key, const char* field) {
    LShortString folder, value;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder, key)) return "<none>";
    record.GetString(field, "", value);
    return value.c_str();
  }
  int64_t Number(const char* table, const char* key, const char* field) {
    return LParseInt64(Text(table, key, field).c_str());
  }

  // A recorded bill with its Purchases posting (expense debited, payables credited).
  void RecordBill(const char* number, const char* date, int64_t total, int64_t paid, const char* extra = "") {
    std::string reference = std::string("PRC") + number;
    Post(date, reference.c_str(), "6110", "2100", total, "Purchases");
    Write("Bills", number,
          std::string("Supplier=Acme&Date=") + date + "&Total=" + std::to_string(total) +
              "&AmountPaid=" + std::to_string(paid) + "&JournalTxnRef=" + reference + extra);
  }

  // What every bill payment applies to each bill.
  std::map<std::string, int64_t> AppliedPerBill() {
    std::map<std::string, int64_t> applied;
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), "BillPayments", "ID"));
    LDataTableScan scan(folder);
    LLongString numbers, amounts;
    for (; scan.Record().IsBound(); scan.Next()) {
      GetBillPaymentLists(m_profile, scan.Record(), numbers, amounts);
      LCsvFieldTokenizer n(numbers), a(amounts);
      for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) applied[n.Field()] += LParseInt64(a.Field());
    }
    return applied;
  }

  std::string DueDateText(const char* bill) {
    LShortString folder, text;
    EXPECT_TRUE(LOpenTable(folder, Data(), "Bills", "ID"));
    LBillRecord record;
    EXPECT_TRUE(record.Load(folder, bill));
    LFormatDate(record.GetDueDate(), text);
    return text.c_str();
  }

  LProfile m_profile;
};

}  // namespace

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
    EXPECT_EQ(Text("Suppliers", "Acme", "OldestDue"), c.bill ? DueDateText(c.bill) : "");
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
  EXPECT_EQ(Text("Suppliers", "Acme", "OldestDue"), DueDateText("B3"));
  UpdateSupplierOldestDue(m_profile, "Nobody");
  EXPECT_FALSE(Exists("Suppliers", "Nobody"));
}

TEST_F(LBillsTest, DeletingABillUndoesEverythingAndReappliesItsPayments) {
  RecordBill("B1", "2024-01-05", 10000, 10000, "&LinkedPONumbers=PO1%2CPO9");
  RecordBill("B2", "2024-02-05", 6000, 0);
  RecordBill("B3", "2024-03-05", 4000, 2000);
  RecordBill("B9", "2024-01-01", 700, 0);
  Write("Bills", "B9", "Supplier=Other&Date=2024-01-01&Total=700&JournalTxnRef=PRCB9");
  Write("BillPayments", "P1", "Supplier=Acme&Amount=7000&BillNumber=B1&BillAmounts=7000");
  Write("BillPayments", "P2", "Supplier=Acme&Amount=5000&BillNumber=B1%2CB3&BillAmounts=3000%2C2000");
  Write("Suppliers", "Acme", "Balance=8000&OldestDue=2024-02-04");
  Write("POrders", "PO1", "Supplier=Acme&Status=1");
  Write("BillsRecurring", "B1", "Supplier=Acme");
  Write("BillsDrafts", "B1", "Supplier=Acme");

  DeleteBillAndReapplyPayments("B1", &m_profile);
  for (const char* table : {"Bills", "BillsRecurring", "BillsDrafts"}) EXPECT_FALSE(Exists(table, "B1")) << table;
  EXPECT_EQ(Number("Suppliers", "Acme", "Balance"), -2000);
  EXPECT_EQ(Text("Suppliers", "Acme", "OldestDue"), "");
  EXPECT_EQ(Text("POrders", "PO1", "Status"), "0");
  EXPECT_FALSE(Exists("POrders", "PO9"));
  EXPECT_EQ(LTestReadFile(m_business + "/Ledger/2024-01-05.csv"), "");
  // Both payments now pay the other bills, oldest due first, and what they apply is what the
  // bills hold; 2000 of them is left unapplied.
  const std::map<std::string, int64_t> applied = AppliedPerBill();
  EXPECT_EQ(applied, (std::map<std::string, int64_t>{{"B2", 6000}, {"B3", 4000}}));
  EXPECT_EQ(Number("Bills", "B2", "AmountPaid"), 6000);
  EXPECT_EQ(Number("Bills", "B3", "AmountPaid"), 4000);
  EXPECT_EQ(Number("Bills", "B9", "AmountPaid"), 0);
  ExpectLedgerInvariants();

  // A number that exists nowhere changes nothing.
  const auto before = LTestSnapshotRecords(m_business);
  DeleteBillAndReapplyPayments("B404", &m_profile);
  EXPECT_FALSE(DeleteBill(&m_profile, "B404"));
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);
}

TEST_F(LBillsTest, DeletingSelectedBillsStopsBetweenBillsWhenCancelled) {
  RecordBill("B1", "2024-01-05", 100, 0);
  RecordBill("B2", "2024-02-05", 200, 0);
  RecordBill("B3", "2024-03-05", 300, 0);
  Write("Suppliers", "Acme", "Balance=600");
  LDeleteBillsArgs args;
  args.business = &m_profile;
  args.billNumbers.Add("B2");
  args.billNumbers.Add("B3");
  LTestJobWaiter cancelling(2);
  EXPECT_EQ(DeleteSelectedBills(cancelling, args.business, args.billNumbers), kAccountJobCancelled);
  EXPECT_FALSE(Exists("Bills", "B2"));
  EXPECT_TRUE(Exists("Bills", "B3"));
  LDeleteBillsTask task(&args);
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, kAccountJobDone);
  EXPECT_FALSE(Exists("Bills", "B3"));
  EXPECT_TRUE(Exists("Bills", "B1"));
  EXPECT_EQ(Number("Suppliers", "Acme", "Balance"), 100);
  ExpectLedgerInvariants();
}
