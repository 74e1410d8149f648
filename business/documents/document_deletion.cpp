/*
 * Deletes invoices and bills and undoes their effects on balances, ledger, orders and payments.
 * The core is one stepwise routine per kind: it takes the transaction out of the ledger first,
 * then corrects the balance, unlinks payments, deletes the record and recomputes the party's
 * dates, all within one LRecordStoreStep. The reapplying wrappers note the linked payments before
 * that routine runs, because the links are gone afterwards, and then spread those payments over
 * the party's other open documents. The list job and the single delete both go through the invoice
 * wrapper. A document still on file after the attempt keeps its payments where they are.
 */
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
void DeleteFromTable(const LProfile& profile, const char* table, const char* number) {
  LShortString folder;
  // The result is dropped, so a draft or recurring copy that can't be removed doesn't stop the
  // deletion of the recorded bill.
  if (profile.m_dataStore && profile.m_dataStore->TablePath(folder, table) && LRecordExists(folder, number))
    (void)LDeleteRecord(folder, number);
}

// Re-applies every payment of the comma list of keys that still exists in the table.
void ReapplyListedPayments(LProfile* profile, const char* table, const LLongString& keys,
                           void (*reapply)(LDataRecord*, LProfile*)) {
  LShortString folder;
  if (keys.IsEmpty() || !profile->m_dataStore || !profile->m_dataStore->TablePath(folder, table)) return;
  // Keys are loaded one at a time and a payment that no longer loads is skipped. With "12,15" and
  // 12 gone, only 15 is applied again.
  for (LCsvFieldTokenizer t(keys); !t.AtEnd(); t.Next()) {
    LDataRecord payment;
    if (payment.Load(folder, t.Field())) reapply(&payment, profile);
  }
}

}  // namespace

// After a removal of the document's transaction reported nothing removed: true when the ledger
// surely holds no line of the reference on that day, false when it does or its day file could not
// be read (the removal then failed for a lock or a write, and the document must stay).
bool LedgerHoldsNoLineOf(const LProfile& profile, const char* date, const char* reference) {
  // A document without a reference was never tied to a transaction, so there is nothing that could
  // be left behind.
  if (!reference || !*reference) return true;
  LShortString day;
  if (!LCanonicalLedgerDate(date, day)) return true;  // no day file can hold it
  LLedgerReader reader;
  // The range runs from day to day, so only that one date is read. References are compared
  // ignoring ASCII case, and one match is enough to answer false.
  for (bool more = reader.Open(profile, day, day); more; more = reader.Next())
    if (strcasecmp(reader.Line().reference.c_str(), reference) == 0) return false;
  // Finding no line proves something only if the day was really read. A skipped file leaves the
  // answer unknown, and unknown counts as false so that the caller keeps the document.
  return reader.SkippedFileCount() == 0;
}

// The order matters: the ledger check is the last point at which the recorded bill can still be
// kept, so nothing that changes the balance or the payments may move above it. The result speaks
// for the recorded bill alone; a number found only among drafts or recurring bills gives false
// even though that copy is deleted.
static bool DeleteBillInSteps(LProfile* profile, const char* number) {
  if (!profile || !profile->IsOpen() || !number || !*number) return false;
  DeleteFromTable(*profile, "BillsDrafts", number);
  DeleteFromTable(*profile, "BillsRecurring", number);
  LBillRecord bill;
  if (!profile->m_bills || !bill.Load(profile->m_bills->Folder(), number)) return false;
  // These are copied out now because supplier is still needed after the record has been reset and
  // deleted.
  LShortString supplier, reference, date;
  bill.GetString("Supplier", "", supplier);
  bill.GetString("JournalTxnRef", "", reference);
  bill.GetString("Date", "", date);
  // The transaction goes first: a bill whose transaction could not be taken out of the ledger is
  // kept whole, never deleted with its lines left in the books.
  if (!reference.IsEmpty() && !UnpostLedgerTransaction(*profile, date, reference) &&
      !LedgerHoldsNoLineOf(*profile, date, reference))
    return false;
  // The supplier's balance moves by the negated total: a bill of 500 changes it by -500. A zero
  // total needs no write.
  int64_t total = bill.GetInt64("Total", 0);
  if (total != 0) (void)AddToSupplierBalance(*profile, supplier, -total);
  (void)DetachBillFromBillPayments(profile, &bill);
  bill.Reset();
  bool deleted = LDeleteRecordedDocument(*profile, LDocumentKind::kBill, number);
  // Recomputed after the deletion, so that the deleted bill no longer counts towards the oldest
  // due date.
  UpdateSupplierOldestDue(*profile, supplier);
  return deleted;
}

bool DeleteBill(LProfile* profile, const char* number) {
  // Every record and ledger line the deletion changes is made durable together.
  LRecordStoreStep step;
  const bool deleted = DeleteBillInSteps(profile, number);
  // Commit stands first so that it runs even when deleted is false: a removed draft or recurring
  // copy must be made durable too. True needs both a successful commit and a deleted recorded
  // bill.
  return step.Commit() && deleted;
}

void ReapplyBillPaymentToOpenBills(LDataRecord* payment, LProfile* profile) {
  if (!payment || !profile) return;
  LShortString supplier;
  payment->GetString("Supplier", "", supplier);
  // The list is loaded anew for each payment rather than shared by the loop in
  // ReapplyListedPayments, so a later payment starts from the bills as the earlier one left them.
  LBillPaymentList list(profile);
  list.Load(supplier);
  (void)ApplyBillPaymentToBillList(payment, profile, list);
}

static void DeleteBillReapplyingPayments(const char* number, LProfile* profile) {
  if (!profile || !profile->IsOpen() || !profile->m_bills || !number || !*number) return;
  LBillRecord bill;
  if (!bill.Load(profile->m_bills->Folder(), number)) return;
  // Both lists must be taken while the bill still exists: DeleteBill detaches the payments and
  // removes the record that names the purchase orders.
  LLongString payments, orders;
  ListBillPaymentsForBill(profile, &bill, payments);
  ListLinkedPurchaseOrders(profile, &bill, orders);
  bill.Reset();
  // A false result alone doesn't mean the bill was kept, so the record itself is looked for before
  // giving up. Going on with a kept bill would reopen orders that it still covers.
  if (!DeleteBill(profile, number) && LRecordExists(profile->m_bills->Folder(), number)) return;  // kept
  ReapplyListedPayments(profile, "BillPayments", payments, ReapplyBillPaymentToOpenBills);
  // The purchase orders are open again.
  for (LCsvFieldTokenizer t(orders); !t.AtEnd(); t.Next())
    (void)SetExistingRecordText(profile->m_pOrders->Folder(), t.Field(), "Status", "0");
}

// ---- Invoices ------------------------------------------------------------------------------------

namespace {

// Visits every recorded invoice of the customer (Customer equal ignoring ASCII case).
template <typename Visit>
void ForEachCustomerInvoice(LProfile* profile, const char* customer, Visit visit) {
  if (!profile || !profile->m_invoices || !customer || !*customer) return;
  std::vector<std::string> keys;
  // The keys are gathered before the first visit, and the customer is compared again on the record
  // as read, so an invoice that went to another customer in between isn't visited. One that can't
  // be read is passed over.
  ListCustomerDocumentKeys(profile->m_invoices->Folder(), customer, keys);
  LShortString name;
  for (const std::string& key : keys) {
    LInvoiceRecord invoice;
    if (!invoice.ReadForLookup(profile->m_invoices->Folder(), key.c_str())) continue;
    invoice.GetString("Customer", "", name);
    if (strcasecmp(name.c_str(), customer) == 0) visit(invoice);
  }
}

}  // namespace

void CalculateCustomerOldestDue(LProfile* profile, const char* customer, LShortString& out) {
  out.Clear();
  // A separate flag marks the first hit, because the initial 0 in oldest is no real date and would
  // otherwise win against later ones.
  bool any = false;
  LTime oldest = 0;
  ForEachCustomerInvoice(profile, customer, [&](LInvoiceRecord& invoice) {
    int status = InvoicePaymentStatus(profile, invoice);
    // Only unpaid (0) and partly paid (2) invoices can be due.
    if (status != 0 && status != 2) return;
    LTime due = invoice.GetDueDate();
    if (!any || due < oldest) oldest = due;
    any = true;
  });
  if (any) LFormatDate(oldest, out);
}

void FindCustomerLastInvoice(LProfile* profile, const char* customer, LShortString& out) {
  out.Clear();
  LShortString lastDate, date;
  ForEachCustomerInvoice(profile, customer, [&](LInvoiceRecord& invoice) {
    invoice.GetString("Date", "", date);
    // Stored dates compare correctly as text when written year first: "2024-03-01" comes after
    // "2024-02-28". On equal dates the keys are compared by bytes, so "99" beats "100".
    int order = strcmp(date.c_str(), lastDate.c_str());
    if (out.IsEmpty() || order > 0 || (order == 0 && strcmp(invoice.Key(), out.c_str()) > 0)) {
      out = invoice.Key();
      lastDate = date;
    }
  });
}

void UpdateCustomerOldestDue(LProfile* profile, const char* customer) {
  if (!profile || !profile->m_customers || !customer || !LRecordExists(profile->m_customers->Folder(), customer))
    return;
  LShortString text;
  // With nothing outstanding the text is empty, and storing it clears the earlier date.
  CalculateCustomerOldestDue(profile, customer, text);
  (void)SetExistingRecordText(profile->m_customers->Folder(), customer, kCustomerOldestDue, text);
}

void UpdateCustomerLastInvoice(LProfile* profile, const char* customer) {
  if (!profile || !profile->m_customers || !customer || !LRecordExists(profile->m_customers->Folder(), customer))
    return;
  LShortString last;
  FindCustomerLastInvoice(profile, customer, last);
  (void)SetExistingRecordText(profile->m_customers->Folder(), customer, kCustomerLastInvoice, last);
}

static bool DeleteInvoiceInSteps(LProfile* profile, const char* number) {
  if (!profile || !profile->IsOpen() || !number || !*number) return false;
  {
    LInvoiceRecord draft;
    if (profile->m_draftInvoices && draft.Load(profile->m_draftInvoices->Folder(), number)) {
      // A draft releases its order and quote with false, the recorded invoice below with true; the
      // flag decides whether stock is given back as well.
      ReleaseInvoiceOrderAndQuote(*profile, draft, false);
      draft.Reset();
      (void)LDeleteRecord(profile->m_draftInvoices->Folder(), number);
    }
  }
  if (profile->m_recurringInvoices && LRecordExists(profile->m_recurringInvoices->Folder(), number))
    (void)LDeleteRecord(profile->m_recurringInvoices->Folder(), number);
  // Stays false unless a recorded invoice is deleted, so removing just a draft, recurring or
  // in-memory copy reports false.
  bool deleted = false;
  LInvoiceRecord invoice;
  if (profile->m_invoices && invoice.Load(profile->m_invoices->Folder(), number)) {
    LShortString customer, reference, date;
    invoice.GetString("Customer", "", customer);
    invoice.GetString("JournalTxnRef", "", reference);
    invoice.GetString("Date", "", date);
    // As for bills: an invoice whose transaction is still in the ledger is kept whole.
    if (!UnpostInvoiceTransaction(*profile, invoice) && !LedgerHoldsNoLineOf(*profile, date, reference))
      return false;
    (void)AddToCustomerBalance(*profile, customer, -invoice.GetInt64("Total", 0));
    // Releasing and detaching work from the loaded invoice, so they have to come before its reset
    // and deletion.
    ReleaseInvoiceOrderAndQuote(*profile, invoice, true);
    (void)DetachInvoiceFromCreditNotes(*profile, invoice);
    (void)DetachInvoiceFromPayments(*profile, invoice);
    (void)DetachInvoiceFromRefunds(*profile, invoice);
    (void)invoice.Commit();
    invoice.Reset();
    deleted = LDeleteRecordedDocument(*profile, LDocumentKind::kInvoice, number);
    // Both figures are computed from the invoices on file and therefore wait until this one is
    // gone.
    UpdateCustomerOldestDue(profile, customer);
    UpdateCustomerLastInvoice(profile, customer);
  }
  if (profile->m_tempInvoices) (void)profile->m_tempInvoices->Remove(number);
  return deleted;
}

bool DeleteInvoice(LProfile* profile, const char* number) {
  // Every record and ledger line the deletion changes is made durable together.
  LRecordStoreStep step;
  const bool deleted = DeleteInvoiceInSteps(profile, number);
  return step.Commit() && deleted;
}

void ReapplyPaymentToOpenInvoices(LDataRecord* payment, LProfile* profile) {
  if (!payment || !profile) return;
  LShortString customer;
  payment->GetString("Customer", "", customer);
  LInvoicePaymentList list(profile);
  list.Load(customer);
  ApplyPaymentToInvoiceList(*payment, *profile, list);
}

static void DeleteInvoiceReapplyingPayments(const char* number, LProfile* profile) {
  if (!profile || !profile->IsOpen() || !number || !*number) return;
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(profile, &invoice, number)) return;
  LLongString payments;
  // Listed before the deletion, which takes the invoice out of its payments and so loses the link.
  ListPaymentsForInvoice(profile, &invoice, payments);
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  invoice.Reset();
  if (!DeleteInvoice(profile, number) && profile->m_invoices && LRecordExists(profile->m_invoices->Folder(), number))
    return;  // kept
  // Without payments nothing else was settled, and the oldest due date stored by the deletion
  // still holds.
  if (payments.IsEmpty()) return;
  ReapplyListedPayments(profile, "Payments", payments, ReapplyPaymentToOpenInvoices);
  // The payments now settle other invoices: the oldest one still due may have changed.
  UpdateCustomerOldestDue(profile, customer);
}

bool DeleteSelectedInvoicesFromList(LWaitHandler& waiter, LProfile* profile, const LStringList& numbers) {
  if (!profile || !profile->IsOpen()) return false;
  // The stock an invoice gives back is queued for a stock server by the stock move itself.
  const uint64_t queuedBefore = LClientStockRecordsWritten();
  for (uint64_t i = 0; i < numbers.Count(); ++i) {
    // Cancelling takes effect between invoices: those already deleted stay deleted, and the one in
    // hand is never left half done.
    if (waiter.Idle()) break;
    LWaitHandler::FormatStatusText(&waiter, 0, "Deleting invoice %s", numbers[i]);
    // Progress counts finished invoices: at the third of four it shows 2/4, or 0.5. An empty
    // selection never gets here, so there is no division by zero.
    waiter.SetProgress(static_cast<double>(i) / static_cast<double>(numbers.Count()));
    LInvoiceRecord invoice;
    if (!FindInvoiceByNumber(profile, &invoice, numbers[i])) continue;
    invoice.Reset();
    DeleteInvoiceReapplyingPayments(numbers[i], profile);
  }
  // Comparing the counter before and after tells whether this run queued stock, without the
  // deletion routines having to pass that up.
  const bool queued = LClientStockRecordsWritten() != queuedBefore;
  waiter.SetProgress(1.0);
  return queued;
}

bool IsInvoicePaidInPart(LProfile& profile, const char* number) {
  LInvoiceRecord invoice;
  // There is no upper limit, so a fully paid invoice also gives true; an unknown number gives
  // false.
  return FindInvoiceByNumber(&profile, &invoice, number) && InvoiceAmountPaid(&profile, invoice) >= 1;
}

LOperationOutcome DeleteOneInvoice(LProfile& profile, const char* number) {
  LStringList numbers;
  numbers.Add(number);
  LBlockingWaitHandler waiter;
  LOperationOutcome outcome = LOperationOutcome::Saved();
  outcome.stockQueued = DeleteSelectedInvoicesFromList(waiter, &profile, numbers);
  LInvoiceRecord left;
  // The list job's result tells only about queued stock, so success is judged by looking for the
  // number again.
  if (number && *number && FindInvoiceByNumber(&profile, &left, number)) {
    LShortString message;
    LFormatShortText(message, "The invoice %s could not be deleted.", number);
    outcome = LOperationOutcome::Failed(message.c_str());
  }
  return outcome;
}

void DeleteDocumentAndReapplyPayments(LDocumentKind kind, const char* number, LProfile* profile) {
  if (kind == LDocumentKind::kInvoice) DeleteInvoiceReapplyingPayments(number, profile);
  if (kind == LDocumentKind::kBill) DeleteBillReapplyingPayments(number, profile);
}
