#include "business/documents/document_deletion.h"

#include "business/context/profile.h"
#include "business/documents/bill_links.h"
#include "business/documents/document_lookup.h"
#include "business/documents/document_record.h"
#include "business/documents/invoice_payment_list.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/csv.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

// Deletes the record of number from the named table of the business when it is there.
void DeleteFromTable(const LProfile& business, const char* table, const char* number) {
  LShortString folder;
  if (business.m_dataStore && business.m_dataStore->TablePath(folder, table) && LRecordExists(folder, number))
    (void)LDeleteRecord(folder, number);
}

}  // namespace

bool DeleteBill(LProfile* business, const char* number) {
  if (!business || !business->IsOpen() || !number || !*number) return false;
  DeleteFromTable(*business, "BillsDrafts", number);
  DeleteFromTable(*business, "BillsRecurring", number);
  LBillRecord bill;
  if (!business->m_bills || !bill.Load(business->m_bills->Folder(), number)) return false;
  LShortString supplier, reference, date;
  bill.GetString("Supplier", "", supplier);
  bill.GetString("JournalTxnRef", "", reference);
  bill.GetString("Date", "", date);
  int64_t total = bill.GetInt64("Total", 0);
  if (total != 0) (void)AddToSupplierBalance(*business, supplier, -total);
  if (!reference.IsEmpty()) (void)UnpostLedgerTransaction(*business, date, reference);
  (void)DetachBillFromBillPayments(business, &bill);
  bill.Reset();
  bool deleted = LDeleteRecord(business->m_bills->Folder(), number);
  UpdateSupplierOldestDue(*business, supplier);
  return deleted;
}

void ReapplyBillPaymentToOpenBills(LDataRecord* payment, LProfile* business) {
  if (!payment || !business) return;
  LShortString supplier;
  payment->GetString("Supplier", "", supplier);
  LBillPaymentList list(business);
  list.Load(supplier);
  (void)ApplyBillPaymentToBillList(payment, business, list);
}

void DeleteBillAndReapplyPayments(const char* number, LProfile* business) {
  if (!business || !business->IsOpen() || !business->m_bills || !number || !*number) return;
  LBillRecord bill;
  if (!bill.Load(business->m_bills->Folder(), number)) return;
  LLongString payments, orders;
  ListBillPaymentsForBill(business, &bill, payments);
  ListLinkedPurchaseOrders(business, &bill, orders);
  bill.Reset();
  (void)DeleteBill(business, number);
  LShortString paymentsFolder;
  if (business->m_dataStore && business->m_dataStore->TablePath(paymentsFolder, "BillPayments")) {
    for (LCsvFieldTokenizer t(payments); !t.AtEnd(); t.Next()) {
      LDataRecord payment;
      if (payment.Load(paymentsFolder, t.Field())) ReapplyBillPaymentToOpenBills(&payment, business);
    }
  }
  for (LCsvFieldTokenizer t(orders); !t.AtEnd(); t.Next()) {
    LDataRecord order;
    if (!order.Load(business->m_pOrders->Folder(), t.Field())) continue;
    order.SetInt("Status", 0);
    (void)order.Commit();
  }
}
