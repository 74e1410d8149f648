// A bill that receives a purchase order, and its payment by cheque, run with each store call
// failing in turn (tests/helpers/store_faults.h). After every run a new process's -checkbooks finds
// the books whole and each is wholly there or wholly absent: the bill with its order marked
// received and the supplier's balance, the payment with its cheque and the bill's amount paid.
#include <memory>
#include <string>

#include "business/documents/bill_payment_entry.h"
#include "business/documents/purchase_entry.h"
#include "tests/contacts/purchases_fixture.h"
#include "tests/helpers/store_fault_sweep.h"

namespace {

class PurchaseFaultSweepTest : public LPurchasesTest {
 protected:
  void SetUp() override {
    LPurchasesTest::SetUp();
    Write("Suppliers", "1", "Name=Acme Supplies");
    Write("Items", "BOLT", "Description=Bolts&ManageInventory=1&Quantity=5");
    LPurchaseOrderValues order;
    order.supplier = "Acme Supplies";
    order.date = m_today.c_str();
    LInvoiceLine line;
    line.quantity = "10";
    line.code = "BOLT";
    line.description.AssignText("Bolts");
    line.unitPrice = "10.00";
    line.taxName = "VAT";
    order.lines.push_back(line);
    ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
    m_order = order.number.c_str();
    m_sweeper = std::make_unique<LStoreFaultSweeper>(m_business, PathOf("pristine"));
    m_sweeper->Keep();
  }

  void RecordTheBill() {
    LBillEntryValues bill = Bill("Acme Supplies", "");
    bill.linkedOrders.push_back(LShortString(m_order.c_str()));
    AddLinkedOrderLines(m_profile, bill);
    (void)::RecordBill(m_profile, bill, {});
  }
  bool BillThere() {
    const bool there = Count("Bills") == 1;
    EXPECT_EQ(Text("POrders", m_order.c_str(), "Status"), there ? "1" : "");
    EXPECT_EQ(Balance("1"), there ? 11000 : 0);
    return there;
  }
  void PayByCheque() {
    LBillPaymentValues payment = Payment("Acme Supplies", "110.00");
    payment.method = "Check";
    payment.chequeNumber = "501";
    (void)SaveBillPayment(m_profile, payment, {});
  }
  bool PaymentThere() {
    const bool there = Count("BillPayments") == 1;
    EXPECT_EQ(LTestExists(m_business + "/Checks/501.dat"), there);
    EXPECT_EQ(Number("Bills", "PRC10000", "AmountPaid"), there ? 11000 : 0);
    EXPECT_EQ(Balance("1"), there ? 0 : 11000);
    return there;
  }
  size_t Count(const char* table) { return Snapshot(table).size(); }

  void SweepBillAndPayment() {
    m_sweeper->Sweep("a bill of a purchase order", LEveryStoreFault(), [&] { RecordTheBill(); },
                     [&] { return BillThere(); }, m_most);
    m_sweeper->Restore();
    RecordTheBill();
    ASSERT_TRUE(BillThere());
    m_sweeper->Keep();
    m_sweeper->Sweep("its payment by cheque", LEveryStoreFault(), [&] { PayByCheque(); },
                     [&] { return PaymentThere(); }, m_most);
  }

  std::unique_ptr<LStoreFaultSweeper> m_sweeper;
  std::string m_order;
  long m_most = 3;  // the sweeps of the headless suite; at every call 0
};

TEST_F(PurchaseFaultSweepTest, ABillOfAPurchaseOrderAndItsPaymentByChequeAreWhollyThereOrAbsent) {
  SweepBillAndPayment();
}

TEST_F(PurchaseFaultSweepTest, ABillAndItsPaymentFailedAtEveryCall) {
  if (!LStoreSweepsAtEveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  m_most = 0;
  SweepBillAndPayment();
}

}  // namespace
