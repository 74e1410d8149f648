#include "business/documents/document_deletion.h"

#include "business/documents/client_stock_queue.h"

#include <strings.h>

#include <cstring>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/payment_links.h"
#include "business/documents/supplier_balance.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/document_numbers.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Deletes the record of number from the named table of the business when it is there.
void DeleteFromTable(const LProfile& business, const char* table, const char* number) {
  LShortString folder;
  if (business.m_dataStore && business.m_dataStore->TablePath(folder, table) && LRecordExists(folder, number))
    (void)LDeleteRecord(folder, number);
}

// Re-applies every payment of the comma list of keys that still exists in the table.
void ReapplyListedPayments(LProfile* business, const char* table, const LLongString& keys,
                           void (*reapply)(LDataRecord*, LProfile*)) {
  LShortString folder;
  if (keys.IsEmpty() || !business->m_dataStore || !business->m_dataStore->TablePath(folder, table)) return;
  for (LCsvFieldTokenizer t(keys); !t.AtEnd(); t.Next()) {
    LDataRecord payment;
    if (payment.Load(folder, t.Field())) reapply(&payment, business);
  }
}

}  // namespace

// After a removal of the document's transaction reported nothing removed: true when the ledger
// surely holds no line of the reference on that day, false when it does or its day file could not
// be read (the removal then failed for a lock or a write, and the document must stay).
bool LedgerHoldsNoLineOf(const LProfile& business, const char* date, const char* reference) {
  if (!reference || !*reference) return true;
  LShortString day;
  if (!LCanonicalLedgerDate(date, day)) return true;  // no day file can hold it
  LLedgerReader reader;
  for (bool more = reader.Open(business, day, day); more; more = reader.Next())
    if (strcasecmp(reader.Line().reference.c_str(), reference) == 0) return false;
  return reader.SkippedFileCount() == 0;
}

static bool DeleteBillInSteps(LProfile* business, const char* number) {
  if (!business || !business->IsOpen() || !number || !*number) return false;
  DeleteFromTable(*business, "BillsDrafts", number);
  DeleteFromTable(*business, "BillsRecurring", number);
  LBillRecord bill;
  if (!business->m_bills || !bill.Load(business->m_bills->Folder(), number)) return false;
  LShortString supplier, reference, date;
  bill.GetString("Supplier", "", supplier);
  bill.GetString("JournalTxnRef", "", reference);
  bill.GetString("Date", "", date);
  // The transaction goes first: a bill whose transaction could not be taken out of the ledger is
  // kept whole, never deleted with its lines left in the books.
  if (!reference.IsEmpty() && !UnpostLedgerTransaction(*business, date, reference) &&
      !LedgerHoldsNoLineOf(*business, date, reference))
    return false;
  int64_t total = bill.GetInt64("Total", 0);
  if (total != 0) (void)AddToSupplierBalance(*business, supplier, -total);
  (void)DetachBillFromBillPayments(business, &bill);
  bill.Reset();
  bool deleted = LDeleteRecordedDocument(*business, kDocumentBill, number);
  UpdateSupplierOldestDue(*business, supplier);
  return deleted;
}

bool DeleteBill(LProfile* business, const char* number) {
  // Every record and ledger line the deletion changes is made durable together.
  LRecordStoreStep step;
  const bool deleted = DeleteBillInSteps(business, number);
  return step.Commit() && deleted;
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
  if (!DeleteBill(business, number) && LRecordExists(business->m_bills->Folder(), number)) return;  // kept
  ReapplyListedPayments(business, "BillPayments", payments, ReapplyBillPaymentToOpenBills);
  // The purchase orders are open again.
  for (LCsvFieldTokenizer t(orders); !t.AtEnd(); t.Next())
    (void)SetExistingRecordText(business->m_pOrders->Folder(), t.Field(), "Status", "0");
}

// ---- Invoices ------------------------------------------------------------------------------------

namespace {

// Visits every recorded invoice of the customer (Customer equal ignoring ASCII case).
template <typename Visit>
void ForEachCustomerInvoice(LProfile* business, const char* customer, Visit visit) {
  if (!business || !business->m_invoices || !customer || !*customer) return;
  std::vector<std::string> keys;
  ListCustomerDocumentKeys(business->m_invoices->Folder(), customer, keys);
  LShortString name;
  for (const std::string& key : keys) {
    LInvoiceRecord invoice;
    if (!invoice.ReadForLookup(business->m_invoices->Folder(), key.c_str())) continue;
    invoice.GetString("Customer", "", name);
    if (strcasecmp(name.c_str(), customer) == 0) visit(invoice);
  }
}

}  // namespace

void CalculateCustomerOldestDue(LProfile* business, const char* customer, LShortString& out) {
  out.Clear();
  bool any = false;
  LTime oldest = 0;
  ForEachCustomerInvoice(business, customer, [&](LInvoiceRecord& invoice) {
    int status = InvoicePaymentStatus(business, invoice);
    if (status != 0 && status != 2) return;
    LTime due = invoice.GetDueDate();
    if (!any || due < oldest) oldest = due;
    any = true;
  });
  if (any) LFormatDate(oldest, out);
}

void FindCustomerLastInvoice(LProfile* business, const char* customer, LShortString& out) {
  out.Clear();
  LShortString lastDate, date;
  ForEachCustomerInvoice(business, customer, [&](LInvoiceRecord& invoice) {
    invoice.GetString("Date", "", date);
    int order = strcmp(date.c_str(), lastDate.c_str());
    if (out.IsEmpty() || order > 0 || (order == 0 && strcmp(invoice.Key(), out.c_str()) > 0)) {
      out = invoice.Key();
      lastDate = date;
    }
  });
}

void UpdateCustomerOldestDue(LProfile* business, const char* customer) {
  if (!business || !business->m_customers || !customer || !LRecordExists(business->m_customers->Folder(), customer))
    return;
  LShortString text;
  CalculateCustomerOldestDue(business, customer, text);
  (void)SetExistingRecordText(business->m_customers->Folder(), customer, kCustomerOldestDue, text);
}

void UpdateCustomerLastInvoice(LProfile* business, const char* customer) {
  if (!business || !business->m_customers || !customer || !LRecordExists(business->m_customers->Folder(), customer))
    return;
  LShortString last;
  FindCustomerLastInvoice(business, customer, last);
  (void)SetExistingRecordText(business->m_customers->Folder(), customer, kCustomerLastInvoice, last);
}

static bool DeleteInvoiceInSteps(LProfile* business, const char* number) {
  if (!business || !business->IsOpen() || !number || !*number) return false;
  {
    LInvoiceRecord draft;
    if (business->m_draftInvoices && draft.Load(business->m_draftInvoices->Folder(), number)) {
      ReleaseInvoiceOrderAndQuote(*business, draft, false);
      draft.Reset();
      (void)LDeleteRecord(business->m_draftInvoices->Folder(), number);
    }
  }
  if (business->m_recurringInvoices && LRecordExists(business->m_recurringInvoices->Folder(), number))
    (void)LDeleteRecord(business->m_recurringInvoices->Folder(), number);
  bool deleted = false;
  LInvoiceRecord invoice;
  if (business->m_invoices && invoice.Load(business->m_invoices->Folder(), number)) {
    LShortString customer, reference, date;
    invoice.GetString("Customer", "", customer);
    invoice.GetString("JournalTxnRef", "", reference);
    invoice.GetString("Date", "", date);
    // As for bills: an invoice whose transaction is still in the ledger is kept whole.
    if (!UnpostInvoiceTransaction(*business, invoice) && !LedgerHoldsNoLineOf(*business, date, reference))
      return false;
    (void)AddToCustomerBalance(*business, customer, -invoice.GetInt64("Total", 0));
    ReleaseInvoiceOrderAndQuote(*business, invoice, true);
    (void)DetachInvoiceFromCreditNotes(*business, invoice);
    (void)DetachInvoiceFromPayments(*business, invoice);
    (void)DetachInvoiceFromRefunds(*business, invoice);
    (void)invoice.Commit();
    invoice.Reset();
    deleted = LDeleteRecordedDocument(*business, kDocumentInvoice, number);
    UpdateCustomerOldestDue(business, customer);
    UpdateCustomerLastInvoice(business, customer);
  }
  if (business->m_tempInvoices) (void)business->m_tempInvoices->Remove(number);
  return deleted;
}

bool DeleteInvoice(LProfile* business, const char* number) {
  // Every record and ledger line the deletion changes is made durable together.
  LRecordStoreStep step;
  const bool deleted = DeleteInvoiceInSteps(business, number);
  return step.Commit() && deleted;
}

void ReapplyPaymentToOpenInvoices(LDataRecord* payment, LProfile* business) {
  if (!payment || !business) return;
  LShortString customer;
  payment->GetString("Customer", "", customer);
  LInvoicePaymentList list(business);
  list.Load(customer);
  ApplyPaymentToInvoiceList(*payment, *business, list);
}

void DeleteInvoiceAndReapplyPayments(const char* number, LProfile* business) {
  if (!business || !business->IsOpen() || !number || !*number) return;
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(business, &invoice, number)) return;
  LLongString payments;
  ListPaymentsForInvoice(business, &invoice, payments);
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  invoice.Reset();
  if (!DeleteInvoice(business, number) && business->m_invoices && LRecordExists(business->m_invoices->Folder(), number))
    return;  // kept
  if (payments.IsEmpty()) return;
  ReapplyListedPayments(business, "Payments", payments, ReapplyPaymentToOpenInvoices);
  // The payments now settle other invoices: the oldest one still due may have changed.
  UpdateCustomerOldestDue(business, customer);
}

bool DeleteSelectedInvoicesFromList(LWaitHandler& waiter, LProfile* business, const LStringList& numbers) {
  if (!business || !business->IsOpen()) return false;
  // The stock an invoice gives back is queued for a stock server by the stock move itself.
  const uint64_t queuedBefore = LClientStockRecordsWritten();
  for (uint64_t i = 0; i < numbers.Count(); ++i) {
    if (waiter.Idle()) break;
    LWaitHandler::FormatStatusText(&waiter, 0, "Deleting invoice %s", numbers[i]);
    waiter.SetProgress(static_cast<double>(i) / static_cast<double>(numbers.Count()));
    LInvoiceRecord invoice;
    if (!FindInvoiceByNumber(business, &invoice, numbers[i])) continue;
    invoice.Reset();
    DeleteInvoiceAndReapplyPayments(numbers[i], business);
  }
  const bool queued = LClientStockRecordsWritten() != queuedBefore;
  waiter.SetProgress(1.0);
  return queued;
}

bool IsInvoicePaidInPart(LProfile& business, const char* number) {
  LInvoiceRecord invoice;
  return FindInvoiceByNumber(&business, &invoice, number) && InvoiceAmountPaid(&business, invoice) >= 1;
}

LOperationOutcome DeleteOneInvoice(LProfile& business, const char* number) {
  LStringList numbers;
  numbers.Add(number);
  LBlockingWaitHandler waiter;
  LOperationOutcome outcome = LOperationOutcome::Saved();
  outcome.stockQueued = DeleteSelectedInvoicesFromList(waiter, &business, numbers);
  LInvoiceRecord left;
  if (number && *number && FindInvoiceByNumber(&business, &left, number)) {
    LShortString message;
    LFormatShortText(message, "The invoice %s could not be deleted.", number);
    outcome = LOperationOutcome::Failed(message.c_str());
  }
  return outcome;
}
