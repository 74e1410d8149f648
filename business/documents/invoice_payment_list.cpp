// The outstanding-invoice list: loading, payment order, the cut of old paid invoices, automatic
// and edit-order spreading; then a payment's per-invoice lists and the bill twin.
#include "business/documents/invoice_payment_list.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/documents/bill_links.h"
#include "business/documents/document_amounts.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// 180 days of 86400 seconds make 15552000; it is subtracted from the current time in seconds.
constexpr LTime kOldPaidAge = 15552000;  // 180 days
constexpr int kPaidKept = 8;

// Subtracts without wrapping round. Overflow with a negative done means that the true result is
// too large, so the most positive value is returned: INT64_MAX - (-1) gives INT64_MAX. Otherwise
// the result is too low and INT64_MIN is returned.
int64_t Owed(int64_t total, int64_t done) {
  int64_t owed = 0;
  if (__builtin_sub_overflow(total, done, &owed)) return done < 0 ? INT64_MAX : INT64_MIN;
  return owed;
}

// Payment order of two entries of either list (preselected, then unpaid before paid, then by due
// date, ascending for unpaid and descending for paid, then by number).
template <typename Entry>
bool PaymentOrder(const Entry& a, const Entry& b) {
  bool aPre = a.preselected != 0, bPre = b.preselected != 0;
  if (aPre != bPre) return aPre;
  bool aPaid = a.IsPaid(), bPaid = b.IsPaid();
  if (aPaid != bPaid) return !aPaid;
  // Numbers are compared as text, so 10 comes before 9. The comparison gives entries with the same
  // due date a fixed order.
  if (a.dueDate == b.dueDate) return strcmp(a.number.c_str(), b.number.c_str()) < 0;
  return aPaid ? a.dueDate > b.dueDate : a.dueDate < b.dueDate;
}

// Cuts old paid entries off a sorted list: from the first entry that the payment leaves alone
// and that is paid in full, the eight latest stay, then the first one due more than 180 days ago
// goes with every entry after it.
template <typename Entry>
void CutOldPaidEntries(LList<Entry>& list) {
  // Trails one entry behind, because the cut removes what follows a given entry.
  Entry* before = nullptr;
  Entry* entry = list.First();
  // Skips the entries that are unpaid or that the payment touches; they stay whatever their age.
  for (; entry && !(entry->applied == 0 && entry->IsPaid()); entry = entry->next) before = entry;
  const LTime oldest = static_cast<LTime>(time(nullptr)) - kOldPaidAge;
  for (int counted = 0; entry; ++counted, before = entry, entry = entry->next) {
    // Positions 0 to 7 stay even when old. With 12 paid entries, the ninth due 100 days ago and
    // the tenth 200 days ago, nine stay and three go. Everything after the cut is at least as old,
    // because the paid entries are sorted by due date, latest first. At least eight entries have
    // been passed here, so before is not null.
    if (counted >= kPaidKept && entry->dueDate < oldest) {
      list.RemoveAllAfter(before);
      return;
    }
  }
}

LTime DateAtMidnight(const LDataRecord& record) {
  LShortString date;
  record.GetString("Date", "", date);
  LTime t = 0;
  LParseDateTime(&t, date.c_str(), "00:00:00");
  return t;
}

// Null when there is no profile or no invoices table; the loaders here then add nothing.
const char* InvoicesFolder(LProfile* profile) {
  return profile && profile->m_invoices ? profile->m_invoices->Folder() : nullptr;
}

}  // namespace

bool LInvoicePaymentEntry::ComesBefore(const LInvoicePaymentEntry& a, const LInvoicePaymentEntry& b) {
  return PaymentOrder(a, b);
}

bool LBillPaymentEntry::ComesBefore(const LBillPaymentEntry& a, const LBillPaymentEntry& b) { return PaymentOrder(a, b); }

LInvoicePaymentList::~LInvoicePaymentList() {
  // The edit order is built over the list's own entries, so it is cleared before they are removed.
  // The loading methods keep the same order.
  ClearEditOrder();
  RemoveAll();
}

void LInvoicePaymentList::RemoveAll() { m_entries.RemoveAll(); }

void LInvoicePaymentList::ClearEditOrder() { m_editOrder.Clear(); }

size_t LInvoicePaymentList::Count() const { return m_entries.Count(); }

// Searches from the front and returns null for an unknown or null number, which the setters below
// treat as nothing to do.
LInvoicePaymentEntry* LInvoicePaymentList::Find(const char* number) const {
  for (LInvoicePaymentEntry* e = m_entries.First(); e; e = e->next)
    if (number && strcmp(e->number.c_str(), number) == 0) return e;
  return nullptr;
}

void LInvoicePaymentList::Sort() { (void)m_entries.SortBy(LInvoicePaymentEntry::ComesBefore); }

// Puts the new entry at the front, so the list is in reverse order of loading until it is sorted.
// The applied amount starts at the preselected one, and the refund at what was already refunded.
LInvoicePaymentEntry* LInvoicePaymentList::Push(LInvoiceRecord& invoice, int64_t preselected) {
  auto* entry = new LInvoicePaymentEntry;
  entry->number = invoice.Key();
  entry->date = DateAtMidnight(invoice);
  entry->dueDate = invoice.GetDueDate();
  entry->total = invoice.GetInt64("Total", 0);
  entry->paid = InvoiceAmountPaid(m_profile, invoice);
  entry->refunded = InvoiceAmountRefunded(m_profile, invoice);
  entry->refundApplied = entry->refunded;
  entry->preselected = preselected;
  entry->applied = preselected;
  m_entries.PushFront(entry);
  return entry;
}

// Works in three passes: gather the customer's invoices, drop those with total 0 or another
// customer's name, then offer the rest to keep and push the accepted ones. It neither clears nor
// sorts the list; the callers do.
template <typename Keep>
void LInvoicePaymentList::PushCustomerInvoices(const char* customer, Keep keep) {
  const char* folder = InvoicesFolder(m_profile);
  if (!folder || !customer) return;
  // The look-up table's summaries hold what the list reads of each invoice; the files are read
  // only without it. Those recorded without their amounts get them from one reading of the
  // customer's payments.
  std::deque<LInvoiceRecord> invoices;
  const bool summarised = LForEachCustomerInvoiceSummary(folder, customer, [&](const char* key, const LDataRecord& fields) {
    LInvoiceRecord& invoice = invoices.emplace_back();
    invoice.CopyFields(fields);
    // The copied fields don't set the key, and Push takes the entry's number from it.
    invoice.SetKeys(key, key);
  });
  if (!summarised) {
    // Drops what an unfinished scan of the summaries may have gathered, so that no invoice is
    // listed twice.
    invoices.clear();
    std::vector<std::string> keys;
    ListCustomerDocumentKeys(folder, customer, keys);
    for (const std::string& key : keys)
      if (!invoices.emplace_back().ReadForLookup(folder, key.c_str())) invoices.pop_back();
  }
  std::vector<LInvoiceRecord*> listed;
  LShortString name;
  for (LInvoiceRecord& invoice : invoices) {
    if (invoice.GetInt64("Total", 0) == 0) continue;
    invoice.GetString("Customer", "", name);
    // The name must match exactly, upper and lower case included.
    if (strcmp(name.c_str(), customer) == 0) listed.push_back(&invoice);
  }
  // Must run before keep and Push, which both work with the amounts paid. Doing it for the whole
  // group saves reading the payments again for each invoice.
  FillMissingPaymentAmounts(m_profile, customer, listed);
  for (LInvoiceRecord* invoice : listed)
    if (keep(*invoice)) Push(*invoice, 0);
}

// The exclude list holds numbers already in the list, so they are not added a second time. The
// sort has to come before the cut, which relies on the paid entries standing last.
void LInvoicePaymentList::AddCustomerInvoices(const char* customer, const char* exclude) {
  PushCustomerInvoices(customer, [&](LInvoiceRecord& invoice) {
    return !(exclude && *exclude && LCsvListContains(exclude, invoice.Key()));
  });
  Sort();
  CutOldPaid();
}

void LInvoicePaymentList::CutOldPaid() { CutOldPaidEntries(m_entries); }

void LInvoicePaymentList::LoadForCustomer(const char* customer) {
  ClearEditOrder();
  RemoveAll();
  AddCustomerInvoices(customer, "");
  BuildEditOrder();
}

// The payment's own invoices come in with their shares preselected, then the customer's other
// invoices with 0. Since preselected entries sort first, the payment's invoices head the list.
void LInvoicePaymentList::LoadForPayment(LDataRecord* payment) {
  ClearEditOrder();
  RemoveAll();
  if (!payment) return;
  LLongString numbers, amounts;
  GetPaymentInvoiceNumbers(payment, numbers, m_profile);
  GetPaymentInvoiceAmounts(payment, amounts, m_profile);
  const char* folder = InvoicesFolder(m_profile);
  LCsvFieldTokenizer n(numbers), a(amounts);
  // The two lists are walked in step: numbers 12,15 with amounts 5000,2500 give invoice 15 a share
  // of 2500. The walk ends with the shorter list.
  for (; folder && !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) {
    LInvoiceRecord invoice;
    if (invoice.ReadForLookup(folder, n.Field())) Push(invoice, LParseInt64(a.Field()));
  }
  LShortString customer;
  payment->GetString("Customer", "", customer);
  // AddCustomerInvoices sorts and cuts by itself. Without a customer the list is just sorted, and
  // no old paid invoice is cut.
  if (!customer.IsEmpty())
    AddCustomerInvoices(customer.c_str(), numbers.c_str());
  else
    Sort();
  BuildEditOrder();
}

// Adds to what the list already holds, leaving out invoices whose payment status is 1. Unlike
// LoadForCustomer it does not build the edit order.
void LInvoicePaymentList::Load(const char* customer) {
  PushCustomerInvoices(customer, [&](LInvoiceRecord& invoice) { return InvoicePaymentStatus(m_profile, invoice) != 1; });
  Sort();
}

void LInvoicePaymentList::LoadNumbers(const char* numbers) {
  const char* folder = InvoicesFolder(m_profile);
  for (LCsvFieldTokenizer t(numbers ? numbers : ""); folder && !t.AtEnd(); t.Next()) {
    LInvoiceRecord invoice;
    if (invoice.ReadForLookup(folder, t.Field())) Push(invoice, 0);
  }
  Sort();
}

// Spreads the amount from the top of the list, each invoice taking no more than it owes. With
// 10000 to spread over debts of 6000, 3000 and 5000, the shares are 6000, 3000 and 1000. A refund
// is measured against what was already refunded and fills the refund field.
void LInvoicePaymentList::Distribute(int64_t amount, bool refund) {
  int64_t left = amount;
  for (LInvoicePaymentEntry* e = m_entries.First(); e; e = e->next) {
    // Once the amount is used up, the remaining entries are set to 0 so that no earlier share
    // survives.
    if (left <= 0) {
      e->applied = 0;
      e->refundApplied = 0;
      continue;
    }
    // An overpaid invoice owes nothing; it never takes a negative share that would grow the rest.
    int64_t owed = std::max<int64_t>(0, Owed(e->total, refund ? e->refunded : e->paid));
    int64_t take = std::min(left, owed);
    (refund ? e->refundApplied : e->applied) = take;
    left -= take;
  }
}

// Lowers the typed shares until they fit the amount, and never raises one. With 10000 and shares
// of 7000 and 5000, visited in that order, the second drops to 3000.
void LInvoicePaymentList::ClampInEditOrder(int64_t amount, bool refund) {
  int64_t left = amount;
  m_editOrder.ForEach([&](LInvoicePaymentEntry& e) {
    if (left <= 0) {
      e.applied = 0;
      e.refundApplied = 0;
      return;
    }
    int64_t& value = refund ? e.refundApplied : e.applied;
    value = std::min(value, left);
    left -= value;
  });
}

// Starts from the first entry, so it is called after sorting, once the list is complete.
void LInvoicePaymentList::BuildEditOrder() { m_editOrder.Build(m_entries.First()); }

// Takes the amount as given, without a limit. Marking the entry as edited tells the edit order
// about it, which ClampInEditOrder later follows. An unknown number changes nothing.
void LInvoicePaymentList::SetAppliedAmount(const char* number, int64_t amount) {
  LInvoicePaymentEntry* e = Find(number);
  if (!e) return;
  e->applied = amount;
  m_editOrder.MarkEdited(e);
}

void LInvoicePaymentList::SetRefundAmount(const char* number, int64_t amount) {
  LInvoicePaymentEntry* e = Find(number);
  if (!e) return;
  e->refundApplied = amount;
  m_editOrder.MarkEdited(e);
}

// ---- A payment's per-invoice lists -------------------------------------------------------------

bool SplitPaymentOverInvoices(LDataRecord* payment, LLongString& numbers, LLongString& amounts, LProfile* profile) {
  // Works out the shares in the order the invoices are listed, each limited to the invoice's total
  // and to what is left. A payment of 10000 over totals of 7000 and 5000 becomes 7000,3000. The
  // lists are then written into the payment and committed, so the split is done once.
  numbers.Clear();
  amounts.Clear();
  if (!payment) return false;
  LLongString list;
  payment->GetLongString("InvoiceNumber", "", list);
  int64_t left = payment->GetInt64("Amount", 0);
  const char* folder = InvoicesFolder(profile);
  LShortString amountText;
  for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) {
    int64_t share = 0;
    LInvoiceRecord invoice;
    // An invoice that can't be loaded gets a share of 0 but stays listed, which keeps numbers and
    // amounts paired by position.
    if (folder && invoice.Load(folder, t.Field())) share = std::max<int64_t>(0, std::min(invoice.GetInt64("Total", 0), left));
    left -= share;
    LAppendCommaListItem(numbers, t.Field());
    LFormatToBuffer(amountText.Buffer(), LShortString::kSize, "%lld", static_cast<long long>(share));
    LAppendCommaListItem(amounts, amountText.c_str());
  }
  payment->SetString("InvoiceNumber", numbers.View());
  payment->SetString("InvoiceAmounts", amounts.View());
  return payment->Commit();
}

// Can write as well as read: a payment without InvoiceAmounts is split here and saved.
void GetPaymentInvoiceNumbers(LDataRecord* payment, LLongString& out, LProfile* profile) {
  out.Clear();
  if (!payment) return;
  // The presence of this field marks a payment that already has its shares.
  if (payment->HasField("InvoiceAmounts")) {
    payment->GetLongString("InvoiceNumber", "", out);
    return;
  }
  LLongString amounts;
  (void)SplitPaymentOverInvoices(payment, out, amounts, profile);
}

// The twin of GetPaymentInvoiceNumbers, with the same possible save. Whichever is called first
// does the split; the other then finds the stored field.
void GetPaymentInvoiceAmounts(LDataRecord* payment, LLongString& out, LProfile* profile) {
  out.Clear();
  if (!payment) return;
  if (payment->HasField("InvoiceAmounts")) {
    payment->GetLongString("InvoiceAmounts", "", out);
    return;
  }
  LLongString numbers;
  (void)SplitPaymentOverInvoices(payment, numbers, out, profile);
}

// ---- Bills -------------------------------------------------------------------------------------

void LBillPaymentList::RemoveAll() { m_entries.RemoveAll(); }

size_t LBillPaymentList::Count() const { return m_entries.Count(); }

void LBillPaymentList::Sort() { (void)m_entries.SortBy(LBillPaymentEntry::ComesBefore); }

void LBillPaymentList::Load(const char* supplier) {
  RemoveAll();
  PushSupplierBills(supplier, [this](const LDataRecord& bill) {
    const int64_t total = bill.GetInt64("Total", 0);
    // Only bills that still owe something are kept. The profile can be used here without a test,
    // because PushSupplierBills returns before calling this when there is none.
    return total != 0 && GetBillAmountPaid(*m_profile, bill) < total;
  });
  Sort();
}

LBillPaymentEntry* LBillPaymentList::Find(const char* number) const {
  for (LBillPaymentEntry* e = m_entries.First(); e; e = e->next)
    if (number && strcmp(e->number.c_str(), number) == 0) return e;
  return nullptr;
}

void LBillPaymentList::Push(const LDataRecord& bill, int64_t preselected) {
  auto* entry = new LBillPaymentEntry;
  entry->number = bill.Key();
  entry->date = DateAtMidnight(bill);
  LBillRecord typed;  // the due date of the record's fields
  typed.CopyFields(bill);
  entry->dueDate = typed.GetDueDate();
  entry->total = bill.GetInt64("Total", 0);
  // Without a profile the amount paid comes from the bill's own field.
  entry->paid = m_profile ? GetBillAmountPaid(*m_profile, bill) : bill.GetInt64("AmountPaid", 0);
  entry->preselected = preselected;
  entry->applied = preselected;
  m_entries.PushFront(entry);
}

// Adds the supplier's bills that keep accepts, straight from the summaries or, failing those, from
// the files. The supplier's name is compared exactly in both cases. Clearing and sorting are left
// to the callers.
template <typename Keep>
void LBillPaymentList::PushSupplierBills(const char* supplier, Keep keep) {
  if (!m_profile || !m_profile->m_bills || !supplier) return;
  const char* folder = m_profile->m_bills->Folder();
  LShortString name;
  // The look-up table holds what the list reads of each bill; the files are read only without it.
  if (LForEachSupplierBillSummary(folder, supplier, [&](const char*, const LDataRecord& bill) {
        bill.GetString("Supplier", "", name);
        if (strcmp(name.c_str(), supplier) == 0 && keep(bill)) Push(bill, 0);
      }))
    return;
  std::vector<std::string> keys;
  ListSupplierBillKeys(folder, supplier, keys);
  for (const std::string& key : keys) {
    LDataRecord bill;
    if (!bill.Load(folder, key.c_str())) continue;
    bill.GetString("Supplier", "", name);
    if (strcmp(name.c_str(), supplier) == 0 && keep(bill)) Push(bill, 0);
    bill.Reset();
  }
}

// Takes the supplier's bills whether paid or not, and leaves it to the cut to drop old paid ones.
void LBillPaymentList::LoadSupplier(const char* supplier) {
  ClearEditOrder();
  RemoveAll();
  PushSupplierBills(supplier, [](const LDataRecord&) { return true; });
  Sort();
  CutOldPaidEntries(m_entries);
  BuildEditOrder();
}

void LBillPaymentList::LoadPayment(const LDataRecord& payment) {
  ClearEditOrder();
  RemoveAll();
  if (!m_profile || !m_profile->m_bills) return;
  LLongString numbers, amounts;
  GetBillPaymentLists(*m_profile, payment, numbers, amounts);
  LCsvFieldTokenizer n(numbers), a(amounts);
  // Numbers and amounts are paired by position, and each share becomes the bill's preselected
  // amount.
  for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) {
    LDataRecord bill;
    if (bill.Load(m_profile->m_bills->Folder(), n.Field())) Push(bill, LParseInt64(a.Field()));
  }
  LShortString supplier;
  payment.GetString("Supplier", "", supplier);
  if (!supplier.IsEmpty()) {
    PushSupplierBills(supplier.c_str(), [&](const LDataRecord& bill) {
      // The payment's bills are in the list already, so they are left out of the supplier's.
      return !LCsvListContains(numbers.c_str(), bill.Key());
    });
    Sort();
    CutOldPaidEntries(m_entries);
  } else {
    Sort();
  }
  BuildEditOrder();
}

// Skips numbers already in the list, so it can be called again with overlapping numbers. New
// entries go to the front unsorted; LoadNumbers sorts after it.
void LBillPaymentList::AddNumbers(const char* numbers) {
  if (!m_profile || !m_profile->m_bills) return;
  for (LCsvFieldTokenizer t(numbers ? numbers : ""); !t.AtEnd(); t.Next()) {
    LDataRecord bill;
    if (!Find(t.Field()) && bill.Load(m_profile->m_bills->Folder(), t.Field())) Push(bill, 0);
  }
}

void LBillPaymentList::LoadNumbers(const char* numbers) {
  ClearEditOrder();
  RemoveAll();
  AddNumbers(numbers);
  Sort();
}

void LBillPaymentList::AllocateInOrder(int64_t amount) {
  int64_t left = amount;
  for (LBillPaymentEntry* e = m_entries.First(); e; e = e->next) {
    // An overpaid bill counts as owing 0. With 5000 over debts of 3000 and 4000 the shares are
    // 3000 and 2000, and later bills get 0.
    e->applied = left <= 0 ? 0 : std::min(left, std::max<int64_t>(0, Owed(e->total, e->paid)));
    left -= e->applied;
  }
}

void LBillPaymentList::SetApplied(const char* number, int64_t amount) {
  LBillPaymentEntry* e = Find(number);
  if (!e) return;
  e->applied = amount;
  m_editOrder.MarkEdited(e);
}

// The counterpart of ClampInEditOrder: shares are cut to what is left, in edit order, and never
// raised.
void LBillPaymentList::LimitToAmount(int64_t amount) {
  int64_t left = amount;
  m_editOrder.ForEach([&](LBillPaymentEntry& e) {
    e.applied = left <= 0 ? 0 : std::min(e.applied, left);
    left -= e.applied;
  });
}

void ListPaymentsForInvoice(LProfile* profile, LInvoiceRecord* invoice, LLongString& out) {
  out.Clear();
  LShortString payments;
  if (!profile || !invoice || !*invoice->Key() || !profile->m_dataStore ||
      !profile->m_dataStore->OpenTable(payments, "Payments"))
    return;
  // A copy of the number, used for the key search and for each comparison in the loop.
  const LShortString number(invoice->Key());
  std::vector<std::string> keys;
  ListInvoicePaymentKeys(payments.c_str(), number.c_str(), keys);
  LLongString numbers;
  for (const std::string& key : keys) {
    LDataRecord payment;
    if (!payment.Load(payments.c_str(), key.c_str())) continue;
    // The payment's own list decides whether it counts, not the key search alone. For a payment
    // without stored shares this call also splits and saves it.
    GetPaymentInvoiceNumbers(&payment, numbers, profile);
    if (LCsvListContains(numbers.c_str(), number.c_str())) LAppendCommaListItem(out, payment.Key());
  }
}
