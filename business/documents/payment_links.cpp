// Payment and credit-note links of invoices: the list helpers and the locked amount change first,
// then payments (reading, removal, application, trimming), then credit notes, then what a deleted
// invoice undoes, then order and quote status and the conversion of older credit notes.
#include "business/documents/payment_links.h"

#include <strings.h>

#include <cstring>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/item_stock.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

constexpr const char* kPaymentLinksAmountPaid = "AmountPaid";
constexpr const char* kPaymentLinksAmountRefunded = "AmountRefunded";


// Rebuilds both lists without the entries of number (exact match), the other numbers as
// comma-list items and their amounts as quoted CSV fields, in their order. Returns whether an
// entry was removed; *removed is the amount of the last one.
bool RemoveFromLists(LLongString& numbers, LLongString& amounts, const char* number, int64_t* removed) {
  LLongString keptNumbers, keptAmounts;
  bool found = false;
  *removed = 0;
  LCsvFieldTokenizer n(numbers), a(amounts);
  for (; !n.AtEnd(); n.Next()) {
    const bool hasAmount = !a.AtEnd();
    if (strcmp(n.Field(), number) == 0) {
      found = true;
      *removed = hasAmount ? LParseInt64(a.Field()) : 0;
    } else {
      LAppendCommaListItem(keptNumbers, n.Field());
      if (hasAmount) LAppendCsvField(keptAmounts, a.Field());
    }
    if (hasAmount) a.Next();
  }
  numbers = keptNumbers;
  amounts = keptAmounts;
  return found;
}

void AppendEntry(LLongString& numbers, LLongString& amounts, const char* number, int64_t amount) {
  LShortString text;
  LFormatToBuffer(text.Buffer(), LShortString::kSize, "%lld", static_cast<long long>(amount));
  LAppendCommaListItem(numbers, number);
  LAppendCommaListItem(amounts, text.c_str());
}

// Adds delta to AmountPaid or AmountRefunded of the invoice while its file is held.
class LAddInvoiceAmountChange : public LRecordChange {
 public:
  LAddInvoiceAmountChange(LInvoiceRecord& invoice, LProfile& profile, bool refunded, int64_t delta)
      : m_invoice(invoice), m_business(profile), m_refunded(refunded), m_delta(delta) {}
  bool Apply(LDataRecord& record) override {
    if (&record != &m_invoice) return false;
    // A stored amount must be a number; an absent one is computed from the payments.
    const char* field = m_refunded ? kPaymentLinksAmountRefunded : kPaymentLinksAmountPaid;
    int64_t stored = 0;
    if (!record.ReadInt64ForChange(field, 0, &stored)) return false;
    const int64_t current =
        m_refunded ? InvoiceAmountRefunded(&m_business, m_invoice) : InvoiceAmountPaid(&m_business, m_invoice);
    int64_t sum = 0;
    if (__builtin_add_overflow(current, m_delta, &sum)) return false;
    m_invoice.SetInt64(m_refunded ? kPaymentLinksAmountRefunded : kPaymentLinksAmountPaid, sum);
    return true;
  }

 private:
  LInvoiceRecord& m_invoice;
  LProfile& m_business;
  bool m_refunded;
  int64_t m_delta;
};

bool AddToInvoiceAmount(LInvoiceRecord& invoice, LProfile& profile, bool refunded, int64_t delta) {
  if (delta == 0) return true;
  LAddInvoiceAmountChange change(invoice, profile, refunded, delta);
  return invoice.CommitWithChange(change);
}

// An invoice without AmountPaid or AmountRefunded gets them computed from the payments and saved
// before a payment's lists change, so the later locked additions start from the sums before it.
void PrepareInvoiceAmounts(LInvoiceRecord& invoice, LProfile& profile) {
  if (invoice.HasField(kPaymentLinksAmountPaid) && invoice.HasField(kPaymentLinksAmountRefunded)) return;
  (void)InvoiceAmountPaid(&profile, invoice);
  (void)InvoiceAmountRefunded(&profile, invoice);
  (void)invoice.Commit();
}

bool OpenPaymentsPaymentLinks(LProfile& profile, LShortString& table) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(table, "Payments");
}

// The two lists of a payment (InvoiceNumber) and of a credit note (InvoiceNumbers), read with the
// conversion of older records that lack InvoiceAmounts.
const char* NumbersField(const LDataRecord&) { return "InvoiceNumber"; }
const char* NumbersField(const LCreditNoteRecord&) { return "InvoiceNumbers"; }
void ReadLists(LDataRecord& payment, LLongString& numbers, LLongString& amounts, LProfile& profile) {
  GetPaymentInvoiceNumbers(&payment, numbers, &profile);
  GetPaymentInvoiceAmounts(&payment, amounts, &profile);
}
void ReadLists(LCreditNoteRecord& note, LLongString& numbers, LLongString& amounts, LProfile& profile) {
  note.GetInvoiceNumbers(numbers);
  CreditNoteInvoiceAmounts(&profile, note, amounts);
}

// Stores both lists and commits the record. When the save fails the lists read before are put
// back, so a later save of the record cannot write a change whose amounts were never moved.
template <typename Record>
bool StoreLists(Record& record, const LLongString& numbers, const LLongString& amounts, const LLongString& oldNumbers,
                const LLongString& oldAmounts) {
  record.SetString(NumbersField(record), numbers.View());
  record.SetString("InvoiceAmounts", amounts.View());
  if (record.Commit()) return true;
  record.SetString(NumbersField(record), oldNumbers.View());
  record.SetString("InvoiceAmounts", oldAmounts.View());
  return false;
}

// Takes the invoice's entries out of the record's lists and saves it; the amount of the last one
// taken out in *removed. False when the record did not name the invoice or could not be saved.
template <typename Record>
bool TakeEntryOut(Record& record, LInvoiceRecord& invoice, LProfile& profile, int64_t* removed) {
  *removed = 0;
  PrepareInvoiceAmounts(invoice, profile);
  LLongString numbers, amounts;
  ReadLists(record, numbers, amounts, profile);
  const LLongString oldNumbers = numbers, oldAmounts = amounts;
  return RemoveFromLists(numbers, amounts, invoice.Key(), removed) &&
         StoreLists(record, numbers, amounts, oldNumbers, oldAmounts);
}

// Appends the invoice and amount to the record's lists and saves it.
template <typename Record>
bool PutEntryIn(Record& record, LInvoiceRecord& invoice, int64_t amount, LProfile& profile) {
  PrepareInvoiceAmounts(invoice, profile);
  LLongString numbers, amounts;
  ReadLists(record, numbers, amounts, profile);
  const LLongString oldNumbers = numbers, oldAmounts = amounts;
  AppendEntry(numbers, amounts, invoice.Key(), amount);
  return StoreLists(record, numbers, amounts, oldNumbers, oldAmounts);
}

// An application of applied to an invoice paid excess too much: reduced to what it may keep when
// that is more than nothing, else taken out whole; excess goes down by what was taken off.
template <typename Reduce, typename TakeOut>
void TrimApplication(int64_t& excess, int64_t applied, Reduce reduce, TakeOut takeOut) {
  if (excess < applied) {
    reduce(applied - excess);
    excess = 0;
  } else {
    excess -= takeOut();
  }
}

// Walks the records of a table in order while more() holds, handing each to visit. A record whose
// key is that of the caller's own copy is visited as that copy, so the caller's record stays
// current.
template <typename Record, typename More, typename Visit>
void WalkTable(const char* table, Record* own, More more, Visit visit) {
  Record record;
  LDataRecordIterator scan(table, &record);
  for (; record.IsBound() && more(); scan.Next(&record)) {
    if (own && strcmp(record.Key(), own->Key()) == 0) {
      record.Reset();  // unchanged: the caller's copy is used
      visit(*own);
      continue;
    }
    visit(record);
  }
}

}  // namespace

// ---- Payments ------------------------------------------------------------------------------------

int64_t GetPaymentAmountForInvoice(LDataRecord& payment, const char* invoiceNumber, LProfile& profile) {
  if (!invoiceNumber) return 0;
  LLongString numbers, amounts;
  ReadLists(payment, numbers, amounts, profile);
  return AmountInLists(numbers, amounts, invoiceNumber);
}

int64_t RemovePaymentFromInvoice(LDataRecord& payment, LInvoiceRecord& invoice, LProfile& profile, bool isRefund) {
  int64_t removed = 0;
  if (!TakeEntryOut(payment, invoice, profile, &removed)) return 0;
  if (removed != 0) (void)AddToInvoiceAmount(invoice, profile, isRefund, -removed);
  return removed;
}

int64_t ApplyPaymentToInvoice(LDataRecord& payment, LInvoiceRecord& invoice, int64_t amount, LProfile& profile,
                              bool refund) {
  (void)RemovePaymentFromInvoice(payment, invoice, profile, refund);
  // A share whose invoice total could not follow is reported as none, and the caller's store step
  // drops the lists it changed.
  if (!PutEntryIn(payment, invoice, amount, profile) || !AddToInvoiceAmount(invoice, profile, refund, amount))
    return 0;
  (void)TrimInvoiceOverpayment(&profile, invoice);
  return amount;
}

void ApplyPaymentToInvoiceList(LDataRecord& payment, LProfile& profile, const LInvoicePaymentList& list) {
  if (!profile.m_invoices) return;
  const bool refund = payment.GetBool("IsRefund", false);
  LLongString amounts;
  GetPaymentInvoiceAmounts(&payment, amounts, &profile);
  int64_t left = payment.GetInt64("Amount", 0);
  for (LCsvFieldTokenizer a(amounts); !a.AtEnd(); a.Next()) {
    if (__builtin_sub_overflow(left, LParseInt64(a.Field()), &left)) return;
  }
  for (const LInvoicePaymentEntry* entry = list.First(); entry && left > 0; entry = entry->next) {
    int64_t owed = 0;
    if (__builtin_sub_overflow(entry->total, refund ? entry->refunded : entry->paid, &owed) || owed <= 0) continue;
    LInvoiceRecord invoice;
    if (!invoice.Load(profile.m_invoices->Folder(), entry->number.c_str())) continue;
    const int64_t share = owed < left ? owed : left;
    // An invoice the payment already pays part of keeps that part: its entry grows by the share
    // (applying replaces an entry, so the new entry carries both).
    const int64_t already = GetPaymentAmountForInvoice(payment, entry->number.c_str(), profile);
    int64_t entryAmount = 0;
    if (__builtin_add_overflow(already, share, &entryAmount)) continue;
    const int64_t applied = ApplyPaymentToInvoice(payment, invoice, entryAmount, profile, refund);
    if (applied == 0) continue;
    left -= applied - already;
  }
}

bool TrimInvoiceOverpayment(LProfile* profile, LInvoiceRecord& invoice) {
  if (!profile) return false;
  // What was refunded is owed again: payments may cover the Total plus the refunds.
  int64_t excess = 0, refunded = InvoiceAmountRefunded(profile, invoice);
  if (refunded < 0) refunded = 0;
  if (__builtin_sub_overflow(InvoiceAmountPaid(profile, invoice), invoice.GetInt64("Total", 0), &excess) ||
      __builtin_sub_overflow(excess, refunded, &excess) || excess <= 0)
    return false;
  LShortString payments;
  if (!OpenPaymentsPaymentLinks(*profile, payments)) return false;
  bool changed = false;
  WalkTable<LDataRecord>(payments.c_str(), nullptr, [&] { return excess > 0; }, [&](LDataRecord& payment) {
    if (payment.GetBool("IsRefund", false)) return;
    const int64_t applied = GetPaymentAmountForInvoice(payment, invoice.Key(), *profile);
    if (applied == 0) return;
    TrimApplication(
        excess, applied, [&](int64_t kept) { (void)ApplyPaymentToInvoice(payment, invoice, kept, *profile, false); },
        [&] { return RemovePaymentFromInvoice(payment, invoice, *profile, false); });
    changed = true;
  });
  return changed;
}

// ---- Credit notes --------------------------------------------------------------------------------

int64_t RemoveCreditNoteFromInvoice(LCreditNoteRecord& creditNote, LInvoiceRecord& invoice, LProfile& profile) {
  int64_t removed = 0;
  if (!TakeEntryOut(creditNote, invoice, profile, &removed)) return 0;
  if (removed != 0) (void)AddToInvoiceAmount(invoice, profile, removed <= 0, -removed);
  return removed;
}

int64_t ApplyCreditNoteToInvoice(LCreditNoteRecord& creditNote, LInvoiceRecord& invoice, int64_t amount,
                                 LProfile& profile) {
  (void)RemoveCreditNoteFromInvoice(creditNote, invoice, profile);
  if (!PutEntryIn(creditNote, invoice, amount, profile) ||
      !AddToInvoiceAmount(invoice, profile, InvoiceAmountRefunded(&profile, invoice) != 0, amount))
    return 0;

  int64_t excess = 0;
  if (__builtin_sub_overflow(InvoiceAmountPaid(&profile, invoice), invoice.GetInt64("Total", 0), &excess) || excess <= 0)
    return amount;
  if (!profile.m_creditNotes) return amount;
  WalkTable<LCreditNoteRecord>(profile.m_creditNotes->Folder(), &creditNote, [&] { return excess > 0; },
                               [&](LCreditNoteRecord& note) {
                                 LLongString numbers, amounts;
                                 ReadLists(note, numbers, amounts, profile);
                                 const int64_t applied = AmountInLists(numbers, amounts, invoice.Key());
                                 if (applied <= 0) return;
                                 TrimApplication(
                                     excess, applied,
                                     [&](int64_t kept) { (void)ApplyCreditNoteToInvoice(note, invoice, kept, profile); },
                                     [&] { return RemoveCreditNoteFromInvoice(note, invoice, profile); });
                               });
  return amount;
}

// ---- A deleted invoice ---------------------------------------------------------------------------

namespace {

int64_t DetachFromPayments(LProfile& profile, LInvoiceRecord& invoice, bool refunds, int64_t bound) {
  LShortString payments;
  if (!OpenPaymentsPaymentLinks(profile, payments)) return 0;
  int64_t taken = 0;
  WalkTable<LDataRecord>(payments.c_str(), nullptr, [&] { return taken < bound; }, [&](LDataRecord& payment) {
    if (payment.GetBool("IsRefund", false) != refunds) return;
    LLongString numbers;
    GetPaymentInvoiceNumbers(&payment, numbers, &profile);
    if (!LCsvListContains(numbers.c_str(), invoice.Key())) return;
    taken += RemovePaymentFromInvoice(payment, invoice, profile, refunds);
  });
  return taken;
}

}  // namespace

int64_t DetachInvoiceFromPayments(LProfile& profile, LInvoiceRecord& invoice) {
  return DetachFromPayments(profile, invoice, false, invoice.GetInt64("Total", 0));
}

int64_t DetachInvoiceFromRefunds(LProfile& profile, LInvoiceRecord& invoice) {
  return DetachFromPayments(profile, invoice, true, InvoiceAmountRefunded(&profile, invoice));
}

int64_t DetachInvoiceFromCreditNotes(LProfile& profile, LInvoiceRecord& invoice) {
  if (!profile.m_creditNotes) return 0;
  const int64_t total = invoice.GetInt64("Total", 0);
  int64_t taken = 0;
  WalkTable<LCreditNoteRecord>(profile.m_creditNotes->Folder(), nullptr, [&] { return taken < total; },
                               [&](LCreditNoteRecord& note) {
                                 LLongString numbers;
                                 note.GetInvoiceNumbers(numbers);
                                 if (!LCsvListContains(numbers.c_str(), invoice.Key())) return;
                                 taken += RemoveCreditNoteFromInvoice(note, invoice, profile);
                               });
  return taken;
}

void ReleaseInvoiceOrderAndQuote(LProfile& profile, LInvoiceRecord& invoice, bool restoreStock) {
  if (restoreStock) AdjustItemStock(profile, invoice, +1);
  LShortString orderNumber, quoteNumber;
  invoice.GetString("OrderNumber", "", orderNumber);
  invoice.GetString("QuoteNumber", "", quoteNumber);
  if (!orderNumber.IsEmpty()) {
    LOrderRecord order;
    if (FindOrderByNumber(&profile, &order, orderNumber.c_str())) {
      if (restoreStock) AdjustOrderStock(profile, order, -1);
      order.Reset();
      (void)SetDocumentsStatus(profile, LDocumentKind::kOrder, orderNumber.c_str(), 0);
    }
  }
  if (!quoteNumber.IsEmpty()) {
    LQuoteRecord quote;
    if (FindQuoteByNumber(&profile, &quote, quoteNumber.c_str())) {
      quote.Reset();
      (void)SetDocumentsStatus(profile, LDocumentKind::kQuote, quoteNumber.c_str(), orderNumber.IsEmpty() ? 0 : 1);
    }
  }
}

// ---- Status and older credit notes --------------------------------------------------------------

namespace {

template <typename Record, typename Find>
bool SetStatus(LProfile& profile, const char* numbers, int status, Find find) {
  bool saved = true;
  for (LCsvFieldTokenizer t(numbers ? numbers : ""); !t.AtEnd(); t.Next()) {
    Record record;
    if (!find(&profile, &record, t.Field())) continue;
    record.SetInt("Status", status);
    saved = record.Commit() && saved;
  }
  return saved;
}

}  // namespace

bool SetDocumentsStatus(LProfile& profile, LDocumentKind kind, const char* numbers, int status) {
  if (kind == LDocumentKind::kOrder) return SetStatus<LOrderRecord>(profile, numbers, status, FindOrderByNumber);
  if (kind == LDocumentKind::kQuote) return SetStatus<LQuoteRecord>(profile, numbers, status, FindQuoteByNumber);
  if (kind != LDocumentKind::kPurchaseOrder || !profile.m_pOrders) return false;
  // A purchase order's status is kept on its recorded file only.
  bool ok = true;
  for (LCsvFieldTokenizer t(numbers ? numbers : ""); !t.AtEnd(); t.Next()) {
    if (!LRecordExists(profile.m_pOrders->Folder(), t.Field())) continue;
    LShortString text;
    LFormatShortText(text, "%d", status);
    ok = SetExistingRecordText(profile.m_pOrders->Folder(), t.Field(), "Status", text.c_str()) && ok;
  }
  return ok;
}

void MigrateCreditNoteInvoiceLinks(LProfile& profile) {
  if (!profile.m_creditNotes || !profile.m_invoices) return;
  WalkTable<LCreditNoteRecord>(profile.m_creditNotes->Folder(), nullptr, [] { return true; },
                               [&](LCreditNoteRecord& note) {
                                 if (!note.HasField("Invoice")) return;
                                 LShortString number;
                                 note.GetString("Invoice", "", number);
                                 // Saved with the application, so a second run never applies it again.
                                 note.DeleteField("Invoice");
                                 LInvoiceRecord invoice;
                                 if (number.IsEmpty() || !invoice.Load(profile.m_invoices->Folder(), number.c_str()))
                                   return;
                                 if (ApplyCreditNoteToInvoice(note, invoice, note.GetInt64("Total", 0), profile) != 0)
                                   (void)PostDocumentToCustomerBalance(profile, note, 1);
                               });
}

// The amount of the first entry of number with an amount other than 0; 0 when none.
int64_t AmountInLists(const LLongString& numbers, const LLongString& amounts, const char* number) {
  LCsvFieldTokenizer n(numbers), a(amounts);
  for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) {
    if (strcmp(n.Field(), number) != 0) continue;
    const int64_t amount = LParseInt64(a.Field());
    if (amount != 0) return amount;
  }
  return 0;
}

// ---- Unapplied amounts ----------------------------------------------------------------------------

int64_t SumAmountList(const char* list) {
  int64_t sum = 0;
  for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) sum += LParseInt64(t.Field());
  return sum;
}

void ForEachCustomerPayment(LProfile& profile, const char* customer, const std::function<void(LDataRecord&)>& visit) {
  LShortString payments, name;
  if (!customer || !*customer || !profile.m_dataStore || !profile.m_dataStore->TablePath(payments, "Payments")) return;
  std::vector<std::string> keys;
  ListCustomerPaymentKeys(payments.c_str(), customer, keys);
  for (const std::string& key : keys) {
    LDataRecord payment;
    if (!payment.Load(payments.c_str(), key.c_str())) continue;
    payment.GetString("Customer", "", name);
    if (name == customer) visit(payment);
  }
}

void ForEachCustomerCreditNote(LProfile& profile, const char* customer,
                               const std::function<void(LCreditNoteRecord&)>& visit) {
  if (!customer || !*customer || !profile.m_creditNotes) return;
  const char* folder = profile.m_creditNotes->Folder();
  std::vector<std::string> keys;
  ListCustomerDocumentKeys(folder, customer, keys);
  LShortString name;
  for (const std::string& key : keys) {
    LCreditNoteRecord note;
    if (!note.Load(folder, key.c_str())) continue;
    note.GetString("Customer", "", name);
    if (name == customer) visit(note);
  }
}

int64_t GetPaymentUnappliedAmount(LDataRecord& payment, LProfile& profile) {
  LLongString amounts;
  GetPaymentInvoiceAmounts(&payment, amounts, &profile);
  return payment.GetInt64("Amount", 0) - SumAmountList(amounts.c_str());
}

void SumCustomerUnappliedPayments(LProfile& profile, const char* customer, int64_t* total) {
  if (!total) return;
  ForEachCustomerPayment(profile, customer, [&](LDataRecord& payment) {
    if (!payment.GetBool("IsRefund", false)) *total += GetPaymentUnappliedAmount(payment, profile);
  });
}

void SumCustomerUnappliedCredits(LProfile& profile, const char* customer, int64_t* total) {
  if (!total) return;
  LLongString amounts;
  ForEachCustomerCreditNote(profile, customer, [&](LCreditNoteRecord& note) {
    CreditNoteInvoiceAmounts(&profile, note, amounts);
    *total += note.GetInt64("Total", 0) - SumAmountList(amounts.c_str());
  });
}
