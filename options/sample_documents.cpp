// The sample documents of the options sheet's previews, built in the business context's memory.
#include "options/sample_documents.h"

#include <ctime>
#include <initializer_list>
#include <memory>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/cheque_records.h"
#include "business/records/document_record.h"
#include "business/tax/document_totals.h"
#include "business/tax/line_amounts.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"

namespace {

// The folder of a table the context keeps open; null while it is closed.
template <typename Handle>
const char* SampleFolderOf(const std::unique_ptr<Handle>& table) {
  return table ? table->Folder() : nullptr;
}

// True when a file of the folders or a record of the store holds key.
bool SampleKeyTaken(std::initializer_list<const char*> folders, const LQZTempRecordStorage& store,
                    const std::string& key) {
  if (store.Find(key.c_str())) return true;
  for (const char* folder : folders)
    if (folder && *folder && LRecordExists(folder, key.c_str())) return true;
  return false;
}

// A sample key no file of the folders and no record of the store holds: base, then base with " 2",
// " 3" and on. Empty when none was found in a thousand tries.
std::string SampleFreeKey(std::initializer_list<const char*> folders, const LQZTempRecordStorage& store,
                          const std::string& base) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string key = n == 1 ? base : base + " " + std::to_string(n);
    if (!SampleKeyTaken(folders, store, key)) return key;
  }
  return "";
}

// The kind's draft number as a new draft would get it: "DFT" and the first number from the kind's
// DraftNumber on that names no document of the kind, read only (the counter stays).
std::string SampleDraftNumber(const LProfile& profile, const char* misc, std::initializer_list<const char*> folders,
                              const LQZTempRecordStorage& store) {
  LDataRecord counter;
  (void)LReadMiscRecord(profile, misc, counter);
  int64_t n = counter.GetInt64("DraftNumber", 1);
  if (n < 1) n = 1;
  for (int tries = 0; tries < 1000 && n < INT64_MAX; ++tries, ++n) {
    const std::string key = "DFT" + std::to_string(n);
    if (!SampleKeyTaken(folders, store, key)) return key;
  }
  return "";
}

// The invoice's custom field captions from the Invoice settings: each comma-separated field of
// list, followed by a colon, into name%d, and their count into count.
void SampleCustomFields(LDataRecord& invoice, const LDataRecord& settings, const char* list, const char* name,
                        const char* count) {
  LLongString text;
  settings.GetLongString(list, "", text);
  int n = 0;
  LShortString field, caption;
  for (LCsvFieldTokenizer t(text); !t.AtEnd(); t.Next()) {
    ++n;
    LFormatShortText(field, name, n);
    LFormatShortText(caption, "%s:", t.Field());
    invoice.SetString(field.c_str(), caption.c_str());
  }
  invoice.SetInt(count, n);
}

// The sample content and totals written into a document bound to its store; false when a tax of
// the sample cannot be computed.
bool SampleFill(const LProfile& profile, LDocumentRecord& document, bool invoice) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  if (FillSampleDocument(profile, options, document) != 0) return false;
  int64_t total = 0;
  if (CalculateDocumentTaxLists(profile, document, true, &total) != 0) return false;
  document.SetInt64("Total", total);
  if (invoice) {
    LDataRecord settings;
    (void)LReadMiscRecord(profile, kMiscInvoice, settings);
    SampleCustomFields(document, settings, "CustomFieldsTop", "CustomFieldsTopName%d", "CustomFieldsTopCount");
    SampleCustomFields(document, settings, "CustomFieldsNotes", "CustomFieldsBottomName%d", "CustomFieldsBottomCount");
  }
  (void)document.Commit();  // into the store in memory, which never reports a save to disk
  return true;
}

template <typename Record>
bool SampleAddDocument(LProfile& profile, LQZTempRecordStorage& store, const char* misc,
                       std::initializer_list<const char*> folders, bool invoice, std::string* number) {
  *number = SampleDraftNumber(profile, misc, folders, store);
  if (number->empty()) return false;
  Record document;
  if (!store.Add(&document, number->c_str())) return false;
  if (SampleFill(profile, document, invoice)) return true;
  document.Reset();
  (void)store.Remove(number->c_str());
  number->clear();
  return false;
}

std::string SampleToday() {
  LShortString today;
  LFormatDate(time(nullptr), today);
  return today.c_str();
}

}  // namespace

LSampleDocument::LSampleDocument(LProfile& profile, LSampleKind kind) : m_business(profile), m_kind(kind) {
  if (!profile.IsOpen()) return;
  std::string number;
  bool ok = false;
  switch (kind) {
    case LSampleKind::kReceipt: ok = BuildReceipt(); break;
    case LSampleKind::kStatement:
      ok = BuildCustomer();
      if (ok) number = kLSampleCustomer;
      break;
    case LSampleKind::kCheck: ok = BuildCheck(); break;
    default: ok = BuildDocument(kind, &number); break;
  }
  if (!ok) {
    m_number.clear();
    return;
  }
  if (!number.empty()) m_number = number;
}

LSampleDocument::~LSampleDocument() {
  // Later samples first: a payment before the invoice it pays.
  for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) (void)it->first->Remove(it->second.c_str());
}

bool LSampleDocument::BuildDocument(LSampleKind kind, std::string* number) {
  LProfile& p = m_business;
  bool ok = false;
  LQZTempRecordStorage* store = nullptr;
  switch (kind) {
    case LSampleKind::kInvoice:
    case LSampleKind::kPackingSlip:
    case LSampleKind::kReceipt:
      store = p.m_tempInvoices.get();
      ok = store && SampleAddDocument<LInvoiceRecord>(
                        p, *store, kMiscInvoice,
                        {SampleFolderOf(p.m_invoices), SampleFolderOf(p.m_recurringInvoices), SampleFolderOf(p.m_draftInvoices)}, true, number);
      break;
    case LSampleKind::kCreditNote:
      store = p.m_tempCreditNotes.get();
      ok = store && SampleAddDocument<LCreditNoteRecord>(p, *store, kMiscCreditNote,
                                                         {SampleFolderOf(p.m_creditNotes), SampleFolderOf(p.m_draftCreditNotes)}, false,
                                                         number);
      break;
    case LSampleKind::kSalesOrder:
      store = p.m_tempOrders.get();
      ok = store && SampleAddDocument<LOrderRecord>(
                        p, *store, kMiscOrder, {SampleFolderOf(p.m_orders), SampleFolderOf(p.m_recurringOrders), SampleFolderOf(p.m_draftOrders)},
                        false, number);
      break;
    case LSampleKind::kQuote:
      store = p.m_tempQuotes.get();
      ok = store && SampleAddDocument<LQuoteRecord>(p, *store, kMiscQuote, {SampleFolderOf(p.m_quotes), SampleFolderOf(p.m_draftQuotes)},
                                                    false, number);
      break;
    case LSampleKind::kPurchaseOrder:
      store = &p.SampleTable(LDraftPOrderList::kTableName);
      ok = SampleAddDocument<LPurchaseOrderRecord>(p, *store, kMiscPOrder, {SampleFolderOf(p.m_pOrders), SampleFolderOf(p.m_draftPOrders)},
                                                   false, number);
      break;
    default: break;
  }
  if (ok) Made(*store, *number);
  return ok;
}

bool LSampleDocument::BuildCustomer() {
  LProfile& p = m_business;
  // A customer on file under the sample's name is shown as it is.
  if (p.m_customers && LRecordExists(p.m_customers->Folder(), kLSampleCustomer)) return true;
  LQZTempRecordStorage& store = p.SampleTable(LCustomerList::kTableName);
  if (store.Find(kLSampleCustomer)) return true;
  LDataRecord customer;
  if (!store.Add(&customer, kLSampleCustomer)) return false;
  customer.SetString("Name", kLSampleCustomer);
  customer.SetString("FullAddress", "[Address]");
  (void)customer.Commit();
  Made(store, kLSampleCustomer);
  return true;
}

bool LSampleDocument::BuildReceipt() {
  LProfile& p = m_business;
  std::string invoice;
  if (!BuildCustomer() || !BuildDocument(LSampleKind::kInvoice, &invoice)) return false;
  const LDataRecord* sample = p.m_tempInvoices->Find(invoice.c_str());
  if (!sample) return false;
  const int64_t total = sample->GetInt64("Total", 0);
  LShortString payments;
  if (!p.m_dataStore->TablePath(payments, "Payments")) return false;
  LQZTempRecordStorage& store = p.SampleTable("Payments");
  // A payment on file under "[Draft]" (one being entered) is never shown nor touched.
  const std::string key = SampleFreeKey({payments.c_str()}, store, "[Draft]");
  if (key.empty()) return false;
  LDataRecord payment;
  if (!store.Add(&payment, key.c_str())) return false;
  LShortString money;
  p.FormatMoney(total, money);
  payment.SetString("Date", SampleToday().c_str());
  payment.SetString("PaymentMethod", "Cash");
  payment.SetString("Customer", kLSampleCustomer);
  payment.SetString("InvoiceAmounts", money.c_str());
  payment.SetInt64("Amount", total);
  payment.SetString("InvoiceNumber", invoice.c_str());
  (void)payment.Commit();
  Made(store, key);
  m_number = key;
  m_related = invoice;
  return true;
}

bool LSampleDocument::BuildCheck() {
  LProfile& p = m_business;
  if (!p.m_checks) return false;
  LQZTempRecordStorage& orders = p.SampleTable(LDraftPOrderList::kTableName);
  LQZTempRecordStorage& bills = p.SampleTable(LRecordedBillList::kTableName);
  LQZTempRecordStorage& billPayments = p.SampleTable("BillPayments");
  LQZTempRecordStorage& checks = p.SampleTable(LCheckList::kTableName);
  LShortString billPaymentFolder;
  if (!p.m_dataStore->TablePath(billPaymentFolder, "BillPayments")) return false;

  const std::string orderKey = SampleFreeKey({SampleFolderOf(p.m_pOrders), SampleFolderOf(p.m_draftPOrders)}, orders, "[Sample]");
  LPurchaseOrderRecord order;
  if (orderKey.empty() || !orders.Add(&order, orderKey.c_str())) return false;
  order.SetInt64("Total", 1000);
  (void)order.Commit();
  Made(orders, orderKey);

  const std::string billKey = SampleFreeKey({SampleFolderOf(p.m_bills), SampleFolderOf(p.m_draftBills)}, bills, "[Sample]");
  LBillRecord bill;
  if (billKey.empty() || !bills.Add(&bill, billKey.c_str())) return false;
  bill.SetString("LinkedPONumbers", orderKey.c_str());
  (void)bill.Commit();
  Made(bills, billKey);

  const std::string paymentKey = SampleFreeKey({billPaymentFolder.c_str()}, billPayments, "[Sample]");
  LDataRecord payment;
  if (paymentKey.empty() || !billPayments.Add(&payment, paymentKey.c_str())) return false;
  payment.SetString("BillNumber", billKey.c_str());
  payment.SetString("BillAmounts", "1000");
  (void)payment.Commit();
  Made(billPayments, paymentKey);

  // The cheque number the next cheque would get, so that its place on the stationery shows; its
  // CheckNumber names no cheque on file.
  const std::string checkKey = SampleFreeKey({SampleFolderOf(p.m_checks)}, checks, LNextChequeNumber(p, 0));
  std::string number;
  LDataRecord found;
  for (int n = 1; n <= 1000 && number.empty(); ++n) {
    const std::string tried = n == 1 ? std::string(kLSampleCheckNumber) : kLSampleCheckNumber + std::to_string(n);
    if (!FindCheckByNumber(p, tried.c_str(), found)) number = tried;
    found.Reset();
  }
  LDataRecord check;
  if (checkKey.empty() || number.empty() || !checks.Add(&check, checkKey.c_str())) return false;
  check.SetString("Date", SampleToday().c_str());
  check.SetString("CheckNumber", number.c_str());
  check.SetString("Customer", "[Supplier Name]");
  check.SetString("Address", "[Billing Address]");
  check.SetInt("AccountAllocCount", 1);
  check.SetString("AccountAlloc1Code", "0000");
  check.SetString("AccountAlloc1Description", "Test Item");
  check.SetInt64("AccountAlloc1UnitValue", 1000);
  check.SetInt64("Total", 1000);
  check.SetString("Notes", "[Notes]");
  check.SetString("BillPaymentRef", paymentKey.c_str());
  (void)check.Commit();
  Made(checks, checkKey);
  m_number = number;
  m_related = checkKey;
  return true;
}

bool LAsksBeforePreview(const LProfile& profile) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  return options.GetInt("PromptSaveOnPreview", 1) != 0;
}

bool LSetAsksBeforePreview(const LProfile& profile, bool ask) {
  return LChangeMiscRecord(profile, kMiscOptions,
                           [&](LDataRecord& options) { options.SetString("PromptSaveOnPreview", ask ? "1" : "0"); });
}
