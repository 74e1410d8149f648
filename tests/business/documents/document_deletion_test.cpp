/*
 * Deletes bills and invoices and checks that all they had caused is undone: ledger lines,
 * balances, stock, the Status of linked orders and quotes, and the shares of payments. Tests write
 * the records directly, with balances worked out to match, call a delete function and read the
 * tables again. DeleteBill and DeleteInvoice remove one document, DeleteDocumentAndReapplyPayments
 * also moves the freed payment money to other open documents, and the list functions work through
 * several numbers and can be cancelled between them. The last test blocks the ledger files and
 * expects every record to stay as it was.
 */
#include "business/documents/document_deletion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "business/documents/bill_links.h"
#include "business/documents/client_stock_queue.h"
#include "business/ledger/account_jobs.h"
#include "tests/business/documents/documents_fixture.h"
#include "tests/business/tax/job_test_support.h"

namespace {

class LDeletionTest : public LDocumentsTest {
 protected:
  // Writes only the invoice record. Ledger lines, the customer's Balance and payments have to be
  // set up by the test to match it. The text in extra is appended as it is, so it has to begin
  // with "&".
  void WriteInvoice(const char* number, const char* date, int64_t total, const std::string& extra = "") {
    Write("Invoices", number,
          std::string("Customer=Bob&Date=") + date + "&Total=" + std::to_string(total) +
              "&AmountPaid=0&AmountRefunded=0" + extra);
  }
};

using LBillDeletionTest = LDeletionTest;

}  // namespace

TEST_F(LBillDeletionTest, DeletingABillUndoesEverythingAndReappliesItsPayments) {
  // Fully paid by 7000 from P1 and 3000 from P2 below. PO9 is linked but has no record, and the
  // deletion must not create one when it reopens the linked orders.
  RecordBill("B1", "2024-01-05", 10000, 10000, "&LinkedPONumbers=PO1%2CPO9");
  RecordBill("B2", "2024-02-05", 6000, 0);
  RecordBill("B3", "2024-03-05", 4000, 2000);
  RecordBill("B9", "2024-01-01", 700, 0);
  // B9 now belongs to another supplier. It is unpaid and older than the rest, so it would be the
  // first to receive the freed money if the supplier were not compared.
  Write("Bills", "B9", "Supplier=Other&Date=2024-01-01&Total=700&JournalTxnRef=PRCB9");
  Write("BillPayments", "P1", "Supplier=Acme&Amount=7000&BillNumber=B1&BillAmounts=7000");
  Write("BillPayments", "P2", "Supplier=Acme&Amount=5000&BillNumber=B1%2CB3&BillAmounts=3000%2C2000");
  // What is open before the deletion: 6000 on B2 and 2000 on B3.
  Write("Suppliers", "Acme", "Balance=8000&OldestDue=2024-02-04");
  Write("POrders", "PO1", "Supplier=Acme&Status=1");
  // The recurring and the draft record under the same number have to go together with the bill.
  Write("BillsRecurring", "B1", "Supplier=Acme");
  Write("BillsDrafts", "B1", "Supplier=Acme");

  DeleteDocumentAndReapplyPayments(LDocumentKind::kBill, "B1", &m_profile);
  for (const char* table : {"Bills", "BillsRecurring", "BillsDrafts"}) EXPECT_FALSE(Exists(table, "B1")) << table;
  // 8000 less the 10000 of B1. The payments are kept, 12000 against bills of 10000, so the
  // supplier ends with a credit of 2000.
  EXPECT_EQ(Number("Suppliers", "Acme", "Balance"), -2000);
  // Empty, because the reapplied payments leave no bill of Acme open.
  EXPECT_EQ(Text("Suppliers", "Acme", "OldestDue"), "");
  EXPECT_EQ(Text("POrders", "PO1", "Status"), "0");
  EXPECT_FALSE(Exists("POrders", "PO9"));
  // B1 was the only transaction of that day, so its day file reads as empty.
  EXPECT_EQ(LTestReadFile(m_business + "/Ledger/2024-01-05.csv"), "");
  // Both payments now pay the other bills, oldest due first, and what they apply is what the
  // bills hold; 2000 of them is left unapplied.
  const std::map<std::string, int64_t> applied = AppliedPerDocument("BillPayments", "BillNumber", "BillAmounts");
  EXPECT_EQ(applied, (std::map<std::string, int64_t>{{"B2", 6000}, {"B3", 4000}}));
  EXPECT_EQ(Number("Bills", "B2", "AmountPaid"), 6000);
  EXPECT_EQ(Number("Bills", "B3", "AmountPaid"), 4000);
  EXPECT_EQ(Number("Bills", "B9", "AmountPaid"), 0);
  ExpectLedgerInvariants();

  // A number that exists nowhere changes nothing.
  const auto before = LTestSnapshotRecords(m_business);
  DeleteDocumentAndReapplyPayments(LDocumentKind::kBill, "B404", &m_profile);
  EXPECT_FALSE(DeleteBill(&m_profile, "B404"));
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);
}

TEST_F(LBillDeletionTest, DeletingSelectedBillsStopsBetweenBillsWhenCancelled) {
  RecordBill("B1", "2024-01-05", 100, 0);
  RecordBill("B2", "2024-02-05", 200, 0);
  RecordBill("B3", "2024-03-05", 300, 0);
  Write("Suppliers", "Acme", "Balance=600");
  LDeleteBillsArgs args;
  args.business = &m_profile;
  args.billNumbers.Add("B2");
  args.billNumbers.Add("B3");
  // With 2 the waiter lets the first bill through and stops the job before the second.
  LTestJobWaiter cancelling(2);
  EXPECT_EQ(DeleteSelectedBills(cancelling, args.business, args.billNumbers), kAccountJobCancelled);
  EXPECT_FALSE(Exists("Bills", "B2"));
  EXPECT_TRUE(Exists("Bills", "B3"));
  // The same list again, although B2 is already gone: a missing bill does not stop the job or
  // change its result.
  LDeleteBillsTask task(&args);
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, kAccountJobDone);
  EXPECT_FALSE(Exists("Bills", "B3"));
  EXPECT_TRUE(Exists("Bills", "B1"));
  // 600 less 200 and 300. B1 was not in the list and is still owed.
  EXPECT_EQ(Number("Suppliers", "Acme", "Balance"), 100);
  ExpectLedgerInvariants();
}

TEST_F(LDeletionTest, DeletingAnInvoiceUndoesEverythingAndReappliesItsPayments) {
  Post("2024-01-05", "SLS1", "1200", "4110", 900, "Sales");
  Post("2024-02-01", "SLS2", "1200", "4110", 500, "Sales");
  // 900, 500 and 700 invoiced, less 900 paid.
  Write("Customers", "Bob", "Balance=1200&OldestDue=2024-02-04&LastInvoice=I1");
  Write("Items", "WIDGET", "ManageInventory=1&Quantity=10");
  Write("Quotes", "Q1", "Status=2");
  // This invoice touches everything a deletion has to undo: two payments, a transaction, stock and
  // the quote it came from.
  WriteInvoice("I1", "2024-01-05", 900,
               "&AmountPaid=900&JournalTxnRef=SLS1&ItemCount=1&Item1Code=WIDGET&Item1Qty=2&QuoteNumber=Q1");
  WriteInvoice("I2", "2024-02-01", 500, "&JournalTxnRef=SLS2");
  WriteInvoice("I3", "2024-03-01", 700);
  Write("InvoicesDrafts", "I1", "Customer=Bob");
  Write("Payments", "P1", "Customer=Bob&Amount=600&InvoiceNumber=I1&InvoiceAmounts=600");
  Write("Payments", "P2", "Customer=Bob&Amount=300&InvoiceNumber=I1&InvoiceAmounts=300");
  LInvoiceRecord inMemory;
  // The invoice is also put into the list kept in memory, which has to lose it just as the tables
  // do.
  ASSERT_TRUE(m_profile.m_tempInvoices->Add(&inMemory, "I1"));
  inMemory.Reset();

  DeleteDocumentAndReapplyPayments(LDocumentKind::kInvoice, "I1", &m_profile);
  for (const char* table : {"Invoices", "InvoicesDrafts"}) EXPECT_FALSE(Exists(table, "I1")) << table;
  EXPECT_EQ(m_profile.m_tempInvoices->Find("I1"), nullptr);
  EXPECT_EQ(Number("Customers", "Bob", "Balance"), 300);
  // 10 plus the 2 sold. Only the leading digits are compared, so decimals in the stored text do
  // not matter.
  EXPECT_EQ(Text("Items", "WIDGET", "Quantity").substr(0, 2), "12");
  // No order stands between this quote and the invoice, so it goes back from 2 to 0 and can be
  // converted again.
  EXPECT_EQ(Text("Quotes", "Q1", "Status"), "0");
  EXPECT_EQ(LTestReadFile(m_business + "/Ledger/2024-01-05.csv"), "");
  // Both payments now pay the other invoices, oldest due first.
  EXPECT_EQ(AppliedPerDocument("Payments", "InvoiceNumber", "InvoiceAmounts"), (std::map<std::string, int64_t>{{"I2", 500}, {"I3", 400}}));
  EXPECT_EQ(Number("Invoices", "I2", "AmountPaid"), 500);
  EXPECT_EQ(Number("Invoices", "I3", "AmountPaid"), 400);
  // I2 is paid in full now, so the oldest due is I3's; the last invoice is I3.
  EXPECT_EQ(Text("Customers", "Bob", "OldestDue"), DueDateText("Invoices", "I3"));
  EXPECT_EQ(Text("Customers", "Bob", "LastInvoice"), "I3");
  ExpectLedgerInvariants();

  const auto before = LTestSnapshotRecords(m_business);
  DeleteDocumentAndReapplyPayments(LDocumentKind::kInvoice, "I404", &m_profile);
  EXPECT_FALSE(DeleteInvoice(&m_profile, "I404"));
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);
}

TEST_F(LDeletionTest, DeletingAnInvoiceOfAnOrderReopensItAndLeavesItsStockWithIt) {
  Write("Items", "WIDGET", "ManageInventory=1&Quantity=10");
  Write("Orders", "SO1", "Status=1&QuoteNumber=Q1&ItemCount=1&Item1Code=WIDGET&Item1Qty=2");
  Write("Quotes", "Q1", "Status=2");
  WriteInvoice("I1", "2024-01-05", 0, "&OrderNumber=SO1&QuoteNumber=Q1&ItemCount=1&Item1Code=WIDGET&Item1Qty=2");
  EXPECT_TRUE(DeleteInvoice(&m_profile, "I1"));
  EXPECT_EQ(Text("Orders", "SO1", "Status"), "0");
  // Back to 1 and not to 0, because the quote's order still exists. Without an order it would be
  // 0, as in the test before.
  EXPECT_EQ(Text("Quotes", "Q1", "Status"), "1");
  EXPECT_EQ(Text("Items", "WIDGET", "Quantity").substr(0, 2), "10");  // the reopened order holds it again
}

TEST_F(LDeletionTest, TheListJobQueuesStockOnlyForAClientsInvoicesNotFromARecordedOrder) {
  struct Case {
    bool client;
    bool queued;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    // Clears what an earlier round queued, so that the count below belongs to this round alone.
    LTestRemoveTree(m_business + "/SyncItems");
    Write("Misc", "Options", c.client ? "ClientEnabled=1" : "ClientEnabled=0");
    // The server's items, kept here with their counts: the stock that moves is what is queued.
    Write("Items", "WIDGET", "ManageInventory=1&Quantity=10");
    Write("Items", "GADGET", "ManageInventory=1&Quantity=10");
    // The recorded order the invoice came from takes its lines' stock back when it reopens.
    Write("Orders", "SO1", "Status=1&ItemCount=1&Item1Code=GADGET&Item1Qty=5");
    WriteInvoice("I4", "2024-01-05", 100, "&OrderNumber=SO1&ItemCount=1&Item1Code=GADGET&Item1Qty=5");
    // SO404 has no record, so no order takes the 3 back and they return to stock. That is the one
    // change expected in the queue.
    WriteInvoice("I5", "2024-01-06", 100, "&OrderNumber=SO404&ItemCount=1&Item1Code=WIDGET&Item1Qty=3");
    Write("InvoicesDrafts", "DFT7", "Customer=Bob&ItemCount=1&Item1Code=WIDGET&Item1Qty=9");
    LStringList numbers;
    // A recorded invoice with an order, one without, a draft and a number that exists nowhere, all
    // in one call. The draft's 9 never left stock, so they must not be added to the 3.
    for (const char* n : {"I4", "I5", "DFT7", "I404"}) numbers.Add(n);
    LTestJobWaiter waiter;
    // The result tells whether stock changes were queued, not whether invoices were deleted: the
    // round without a client deletes the same ones and returns false.
    EXPECT_EQ(DeleteSelectedInvoicesFromList(waiter, &m_profile, numbers), c.queued);
    for (const char* n : {"I4", "I5"}) EXPECT_FALSE(Exists("Invoices", n)) << n;
    EXPECT_FALSE(Exists("InvoicesDrafts", "DFT7"));
    // Keyed by item code, so its size counts items and not queued records.
    std::map<std::string, std::string> queue;
    LShortString sync;
    ASSERT_TRUE(LOpenTable(sync, Data(), "SyncItems", "ID"));
    LDataTableScan scan(sync);
    std::vector<std::pair<std::string, double>> changes;
    for (; scan.Record().IsBound(); scan.Next()) {
      LReadClientStockChanges(scan.Record(), changes);
      for (const auto& [code, qty] : changes) queue[code] = std::to_string(qty);
    }
    EXPECT_EQ(queue.size(), c.queued ? 1u : 0u);
    if (c.queued) {
      // std::to_string writes 3.0 as "3.000000", so the first character is enough. It also shows
      // that the change is positive, and the draft's 9 on top would make it "12".
      EXPECT_EQ(queue["WIDGET"].substr(0, 1), "3");
    }
  }
  WriteInvoice("I6", "2024-01-07", 100);
  WriteInvoice("I7", "2024-01-08", 100);
  LStringList numbers;
  numbers.Add("I6");
  numbers.Add("I7");
  // As with bills, the job ends between two documents: I6 is deleted completely and I7 is not
  // touched.
  LTestJobWaiter cancelling(2);
  EXPECT_FALSE(DeleteSelectedInvoicesFromList(cancelling, &m_profile, numbers));
  EXPECT_FALSE(Exists("Invoices", "I6"));
  EXPECT_TRUE(Exists("Invoices", "I7"));
}

// A document whose transaction cannot be taken out of the ledger stays whole, so the books never
// hold lines of a document that no longer exists.
TEST_F(LDeletionTest, ADocumentWhoseTransactionCannotBeRemovedIsKept) {
  RecordBill("B1", "2024-01-05", 1000, 400);
  Write("Suppliers", "Acme", "Balance=600");
  Write("BillPayments", "P1", "Supplier=Acme&Amount=400&BillNumber=B1&BillAmounts=400");
  Post("2024-02-01", "SLS1", "1200", "4110", 900, "Sales");
  Write("Customers", "Bob", "Balance=900");
  WriteInvoice("I1", "2024-02-01", 900, "&JournalTxnRef=SLS1");
  // Neither day file can be rewritten, as when another writer holds it past the lock's time-out:
  // each is moved aside and a folder takes its name.
  for (const char* day : {"2024-01-05", "2024-02-01"}) {
    const std::string file = m_business + "/Ledger/" + day + ".csv";
    ASSERT_EQ(rename(file.c_str(), (file + ".held").c_str()), 0);
    // With a folder under the file's name, opening that path for writing fails, whatever rights
    // the test runs with.
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
  }
  // Taken with the files already blocked. The attempts below must leave balances, payments and
  // documents exactly so.
  const auto before = LTestSnapshotRecords(m_business);
  EXPECT_FALSE(DeleteBill(&m_profile, "B1"));
  // No share may move here either: P1 has to go on paying B1, because B1 is still there.
  DeleteDocumentAndReapplyPayments(LDocumentKind::kBill, "B1", &m_profile);
  EXPECT_FALSE(DeleteInvoice(&m_profile, "I1"));
  DeleteDocumentAndReapplyPayments(LDocumentKind::kInvoice, "I1", &m_profile);
  // The delete a page asks for says that the invoice stayed.
  const LOperationOutcome kept = DeleteOneInvoice(m_profile, "I1");
  EXPECT_EQ(kept.kind, LOutcomeKind::kFailed);
  EXPECT_STREQ(kept.message.c_str(), "The invoice I1 could not be deleted.");
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);
  for (const char* day : {"2024-01-05", "2024-02-01"}) {
    const std::string file = m_business + "/Ledger/" + day + ".csv";
    // rmdir removes only an empty folder, so this also shows that nothing was written inside. It
    // has to come before the rename, which cannot put a file in place of a folder.
    ASSERT_EQ(rmdir(file.c_str()), 0);
    ASSERT_EQ(rename((file + ".held").c_str(), file.c_str()), 0);
  }
  ExpectLedgerInvariants();
  // The same calls succeed once the day files are back, so the blocked ledger was the only reason
  // for the failures.
  EXPECT_TRUE(DeleteBill(&m_profile, "B1"));
  EXPECT_TRUE(DeleteInvoice(&m_profile, "I1"));
  // DeleteInvoice returns false for a number that does not exist, but this function counts an
  // invoice that is already gone as done.
  EXPECT_EQ(DeleteOneInvoice(m_profile, "I1").kind, LOutcomeKind::kSaved);  // gone already: no error
  // 600 less the bill's 1000. The 400 paid stays recorded and becomes a credit.
  EXPECT_EQ(Number("Suppliers", "Acme", "Balance"), -400);
  EXPECT_EQ(Number("Customers", "Bob", "Balance"), 0);
  ExpectLedgerInvariants();
}
