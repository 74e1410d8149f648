// What is paid and refunded on an invoice, its payment state, and the applied amounts of a credit
// note: the document operations that read other records of the business.
#include "business/documents/document_amounts.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/payment_links.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// Clamps at the 64-bit limits instead of wrapping. Two addends can only overflow when they have
// the same sign, so the sign of b alone tells which end was passed: INT64_MAX plus 1 stays
// INT64_MAX.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// Both directions are positive sums kept side by side; a refund never lowers paid.
struct LAppliedSums {
  int64_t paid = 0;
  int64_t refunded = 0;
};

// Adds what payment applies to invoice number to sums (to refunded for a refund), when the
// payment is customer's and names the invoice.
void AddAppliedAmount(LProfile* profile, LDataRecord& payment, const char* customer, const char* number,
                      LAppliedSums& sums) {
  // The customer must match exactly, case included, although the invoice number below is compared
  // without regard to case.
  LShortString payer;
  payment.GetString("Customer", "", payer);
  if (strcmp(payer.c_str(), customer) != 0) return;
  LLongString numbers, amounts;
  payment.GetLongString("InvoiceNumber", "", numbers);
  // The stored InvoiceNumber field decides whether the payment matters at all; only then are the
  // paired number and amount lists fetched, and numbers is overwritten with the first of them.
  if (!LCsvListContains(numbers.c_str(), number)) return;
  int64_t& sum = payment.GetBool("IsRefund", false) ? sums.refunded : sums.paid;
  GetPaymentInvoiceNumbers(&payment, numbers, profile);
  GetPaymentInvoiceAmounts(&payment, amounts, profile);
  // The lists are paired by position and the walk ends with the shorter one, so a number without
  // an amount adds nothing. An invoice named twice gets both shares: numbers A,B,A with amounts
  // 100,50,25 add 125 for A.
  LCsvFieldTokenizer n(numbers), a(amounts);
  for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next())
    if (strcasecmp(n.Field(), number) == 0) sum = SaturatingAdd(sum, LParseInt64(a.Field()));
}

// The folder of the business's payments, or false.
bool PaymentsFolder(LProfile* profile, LShortString& payments) {
  return profile && profile->m_dataStore && profile->m_dataStore->OpenTable(payments, "Payments");
}

// What the customer's payments and, apart, its refunds apply to invoice number, in one pass that
// reads only the payments naming the invoice.
LAppliedSums SumAppliedPayments(LProfile* profile, const char* customer, const char* number) {
  // Both sums stay 0 when the payments folder cannot be opened, the same answer as for an invoice
  // no payment names.
  LAppliedSums sums;
  LShortString payments;
  if (!PaymentsFolder(profile, payments)) return sums;
  std::vector<std::string> keys;
  ListInvoicePaymentKeys(payments.c_str(), number, keys);
  for (const std::string& key : keys) {
    LDataRecord payment;
    // A listed key whose record does not load is passed over and the others still count.
    if (payment.Load(payments.c_str(), key.c_str())) AddAppliedAmount(profile, payment, customer, number, sums);
  }
  return sums;
}

constexpr const char* kDocumentAmountsAmountPaid = "AmountPaid";
constexpr const char* kDocumentAmountsAmountRefunded = "AmountRefunded";

// A stored AmountRefunded of -1 counts as missing, as it always has.
bool HasAmountRefunded(const LInvoiceRecord& invoice) { return invoice.GetInt64(kDocumentAmountsAmountRefunded, -1) != -1; }

}  // namespace

void FillMissingPaymentAmounts(LProfile* profile, LInvoiceRecord& invoice) {
  // Both flags are taken before anything is set, and the early return spares reading payments for
  // an invoice that already has both amounts.
  const bool paidMissing = !invoice.HasField(kDocumentAmountsAmountPaid), refundedMissing = !HasAmountRefunded(invoice);
  if (!paidMissing && !refundedMissing) return;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  const LAppliedSums sums = SumAppliedPayments(profile, customer.c_str(), invoice.Key());
  if (paidMissing) invoice.SetInt64(kDocumentAmountsAmountPaid, sums.paid);
  if (refundedMissing) invoice.SetInt64(kDocumentAmountsAmountRefunded, sums.refunded);
}

void FillMissingPaymentAmounts(LProfile* profile, const char* customer, const std::vector<LInvoiceRecord*>& invoices) {
  std::vector<LInvoiceRecord*> missing;
  // An invoice qualifies when either amount is missing, so each field is tested again before it is
  // set further down.
  for (LInvoiceRecord* invoice : invoices)
    if (*invoice->Key() && !invoice->IsDraft() && (!invoice->HasField(kDocumentAmountsAmountPaid) || !HasAmountRefunded(*invoice)))
      missing.push_back(invoice);
  LShortString payments;
  if (missing.empty() || !customer || !PaymentsFolder(profile, payments)) return;
  // For a single invoice, looking up just the payments that name it replaces loading all of the
  // customer's payments.
  if (missing.size() == 1) {
    FillMissingPaymentAmounts(profile, *missing[0]);
    return;
  }
  std::vector<std::string> keys;
  ListCustomerPaymentKeys(payments.c_str(), customer, keys);
  // One slot per key. A failed load does not advance count, so its slot is used for the next key
  // and the first count records are the loaded ones: with three keys of which the second fails,
  // slots 0 and 1 hold the first and third.
  std::vector<LDataRecord> read(keys.size());
  size_t count = 0;
  for (const std::string& key : keys)
    if (read[count].Load(payments.c_str(), key.c_str())) ++count;
  for (LInvoiceRecord* invoice : missing) {
    LAppliedSums sums;
    for (size_t i = 0; i < count; ++i) AddAppliedAmount(profile, read[i], customer, invoice->Key(), sums);
    if (!invoice->HasField(kDocumentAmountsAmountPaid)) invoice->SetInt64(kDocumentAmountsAmountPaid, sums.paid);
    if (!HasAmountRefunded(*invoice)) invoice->SetInt64(kDocumentAmountsAmountRefunded, sums.refunded);
  }
}

namespace {

// Stores the recomputed sum of AmountPaid or AmountRefunded and commits the invoice, all while no
// store step commits; returns the sum.
int64_t StoreRecomputedSum(LInvoiceRecord& invoice, LProfile& profile, bool refunded) {
  if (!*invoice.Key() || invoice.IsDraft()) return 0;
  LStoreQuietScope quiet(profile.DataFolder());
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  const LAppliedSums sums = SumAppliedPayments(&profile, customer.c_str(), invoice.Key());
  const int64_t sum = refunded ? sums.refunded : sums.paid;
  // Unlike FillMissingPaymentAmounts, this replaces a value that is already there.
  invoice.SetInt64(refunded ? kDocumentAmountsAmountRefunded : kDocumentAmountsAmountPaid, sum);
  (void)invoice.Commit();
  return sum;
}

}  // namespace

int64_t RecalculateAmountPaid(LInvoiceRecord& invoice, LProfile& profile) {
  const int64_t sum = StoreRecomputedSum(invoice, profile, false);
  // The sum alone cannot tell a draft from an invoice without payments, since both give 0, so the
  // test is made again to keep drafts and records without a key away from the trimming.
  if (!*invoice.Key() || invoice.IsDraft()) return sum;
  return TrimInvoiceOverpayment(&profile, invoice) ? invoice.GetInt64("Total", 0) : sum;
}

int64_t RecalculateAmountRefunded(LInvoiceRecord& invoice, LProfile& profile) {
  return StoreRecomputedSum(invoice, profile, true);
}

int64_t InvoiceAmountPaid(LProfile* profile, LInvoiceRecord& invoice) {
  if (!*invoice.Key() || invoice.IsDraft()) return 0;
  // The filled value stays in the record, so a later call on the same object reads the field
  // without going to the payments again.
  if (!invoice.HasField(kDocumentAmountsAmountPaid)) FillMissingPaymentAmounts(profile, invoice);
  return invoice.GetInt64(kDocumentAmountsAmountPaid, 0);
}

int64_t InvoiceAmountRefunded(LProfile* profile, LInvoiceRecord& invoice) {
  if (!*invoice.Key() || invoice.IsDraft()) return 0;
  if (!HasAmountRefunded(invoice)) FillMissingPaymentAmounts(profile, invoice);
  return invoice.GetInt64(kDocumentAmountsAmountRefunded, 0);
}

namespace {

constexpr const char* kAmountsKeptMark = "InvoiceAmountsKept";

// Sets whichever of the two amounts the invoice on disk still lacks.
class LMissingAmountsChange : public LRecordChange {
 public:
  LMissingAmountsChange(int64_t paid, int64_t refunded) : m_paid(paid), m_refunded(refunded) {}
  bool Apply(LDataRecord& record) override {
    // Tested again on the record as it is under the lock: if another writer set a field after the
    // scan found it missing, that value stays and the sum computed here is dropped.
    if (!record.HasField(kDocumentAmountsAmountPaid)) record.SetInt64(kDocumentAmountsAmountPaid, m_paid);
    if (record.GetInt64(kDocumentAmountsAmountRefunded, -1) == -1) record.SetInt64(kDocumentAmountsAmountRefunded, m_refunded);
    // True even when both fields were already present, so the change counts as done and not as
    // declined.
    return true;
  }

 private:
  int64_t m_paid, m_refunded;
};

class LSetMarkChange : public LRecordChange {
 public:
  bool Apply(LDataRecord& record) override {
    // Written as text and read back with GetInt, which must give 1 for the business to count as
    // done.
    record.SetString(kAmountsKeptMark, "1");
    return true;
  }
};

// The businesses this process found marked (folder and its inode, so that a folder made anew
// under the same name is looked at again): the mark is never taken back.
std::mutex g_keptMutex;
// Callers hold g_keptMutex while they use the set. It is allocated once and never freed, so it
// stays usable while static objects are destroyed at exit.
std::set<std::string>& KeptBusinesses() {
  static auto* kept = new std::set<std::string>;
  return *kept;
}

struct LMissingAmounts {
  std::string key, customer;
};

}  // namespace

bool KeepInvoicePaymentAmounts(LProfile& profile) {
  if (!profile.IsOpen() || !profile.m_invoices) return false;
  struct stat folder {};
  if (stat(profile.DataFolder(), &folder) != 0) return false;
  const std::string business = std::string(profile.DataFolder()) + '\n' + std::to_string(folder.st_ino);
  {
    std::lock_guard<std::mutex> guard(g_keptMutex);
    // The usual way out once the business is known: one stat call and a look in the set, with no
    // record read.
    if (KeptBusinesses().count(business)) return true;
  }
  // One thread of the process does the work; the others' requests wait for it rather than
  // summing the same invoices again.
  static std::mutex working;
  // This lock is taken before g_keptMutex and never while holding it; keep that order, or two
  // threads could block each other. It is shared by all businesses of the process.
  std::lock_guard<std::mutex> one(working);
  {
    std::lock_guard<std::mutex> guard(g_keptMutex);
    // A thread that waited for the lock looks again, because the one before it may have finished
    // this same business.
    if (KeptBusinesses().count(business)) return true;
  }
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  // The mark may come from an earlier run or another process; remembering it here spares later
  // calls the read.
  if (LReadMiscRecord(profile, kMiscOptions, options) && options.GetInt(kAmountsKeptMark, 0) == 1) {
    std::lock_guard<std::mutex> guard(g_keptMutex);
    KeptBusinesses().insert(business);
    return true;
  }
  std::vector<LMissingAmounts> missing;
  {
    // Only keys and customers are collected, and the scan ends with this block, so no invoice is
    // changed while the table is being walked.
    LDataTableScan scan(profile.m_invoices->Folder());
    for (LDataRecord& invoice = scan.Record(); invoice.IsBound(); scan.Iterator().Next(&invoice)) {
      if (invoice.HasField(kDocumentAmountsAmountPaid) && invoice.GetInt64(kDocumentAmountsAmountRefunded, -1) != -1) continue;
      LShortString customer;
      invoice.GetString("Customer", "", customer);
      missing.push_back({invoice.Key(), customer.c_str()});
    }
  }
  LSetMarkChange mark;
  // The test for from == 0 makes the loop run once even with nothing missing, since the mark still
  // has to be written. With 2500 invoices the steps cover 0 to 999, 1000 to 1999 and 2000 to 2499,
  // and the last one also sets the mark.
  for (size_t from = 0; from == 0 || from < missing.size(); from += kInvoiceAmountsPerStep) {
    LRecordStoreStep step;
    bool saved = true;
    const size_t to = std::min(missing.size(), from + kInvoiceAmountsPerStep);
    for (size_t i = from; i < to && saved; ++i) {
      const LAppliedSums sums = SumAppliedPayments(&profile, missing[i].customer.c_str(), missing[i].key.c_str());
      LMissingAmountsChange change(sums.paid, sums.refunded);
      // An invoice deleted meanwhile needs nothing.
      saved = !LRecordExists(profile.m_invoices->Folder(), missing[i].key.c_str()) ||
              LChangeRecordLocked(profile.m_invoices->Folder(), missing[i].key.c_str(), change);
    }
    if (saved && to == missing.size()) saved = LChangeRecordLocked(misc.c_str(), kMiscOptions, mark);
    // Commit stands first in the condition so that it is called even after a failed save. Either
    // failure leaves before the business is remembered, so the next call tries again.
    if (!step.Commit() || !saved) return false;
  }
  std::lock_guard<std::mutex> guard(g_keptMutex);
  KeptBusinesses().insert(business);
  return true;
}

int64_t InvoiceAmountDue(LProfile& profile, LInvoiceRecord& invoice) {
  const int64_t paid = InvoiceAmountPaid(&profile, invoice);
  int64_t due = 0;
  // The subtraction can only overflow when Total and paid have opposite signs. A positive paid
  // then means the result lies below the range, a negative one that it lies above.
  if (__builtin_sub_overflow(invoice.GetInt64("Total", 0), paid, &due)) return paid > 0 ? INT64_MIN : INT64_MAX;
  return due;
}

int InvoicePaymentStatus(LProfile* profile, LInvoiceRecord& invoice) {
  int64_t total = invoice.GetInt64("Total", 0);
  // Decided before the payments are looked at, so an invoice with nothing to pay costs no reading.
  // With a Total of 1000, 0 paid gives 0, 400 gives 2, and both 1000 and 1200 give 1.
  if (total == 0) return 3;
  int64_t paid = InvoiceAmountPaid(profile, invoice);
  if (paid == 0) return 0;
  return paid < total ? 2 : 1;
}

// ---- Credit notes ------------------------------------------------------------------------------

bool SplitCreditNoteOverInvoices(LCreditNoteRecord* creditNote, LLongString& numbers, LLongString& amounts,
                                 LProfile* profile) {
  // Emptied before the null test, so the caller never sees old contents, even when there is no
  // credit note.
  numbers.Clear();
  amounts.Clear();
  if (!creditNote) return false;
  LLongString list;
  creditNote->GetLongString("InvoiceNumbers", "", list);
  // The credit not yet handed out. A Total of 500 over invoices of 300, 400 and 100 gives 300, 200
  // and 0.
  int64_t left = creditNote->GetInt64("Total", 0);
  LShortString amountText;
  for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) {
    int64_t share = 0;
    LInvoiceRecord invoice;
    if (profile && profile->m_invoices && invoice.Load(profile->m_invoices->Folder(), t.Field())) {
      share = invoice.GetInt64("Total", 0);
      if (share > left) share = left;
      // An invoice with a negative Total takes 0; a negative share would raise left and give later
      // invoices more than the credit note holds.
      if (share < 0) share = 0;
    }
    left -= share;
    // Appended for every invoice, also with a share of 0, because readers pair the two lists by
    // position.
    LAppendCommaListItem(numbers, t.Field());
    LFormatToBuffer(amountText.Buffer(), LShortString::kSize, "%lld", static_cast<long long>(share));
    LAppendCommaListItem(amounts, amountText.c_str());
  }
  // The numbers are written back as they were split here, so that both stored lists have the same
  // length and order.
  creditNote->SetString("InvoiceNumbers", numbers.View());
  creditNote->SetString("InvoiceAmounts", amounts.View());
  return creditNote->Commit();
}

void CreditNoteInvoiceAmounts(LProfile* profile, LCreditNoteRecord& creditNote, LLongString& out) {
  // The presence of the field decides, not its content: an empty InvoiceAmounts is given as it is
  // and starts no conversion.
  if (creditNote.HasField("InvoiceAmounts")) {
    creditNote.GetLongString("InvoiceAmounts", "", out);
    return;
  }
  // Needed only for the call. The result can be ignored because out is filled before the commit is
  // tried.
  LLongString numbers;
  (void)SplitCreditNoteOverInvoices(&creditNote, numbers, out, profile);
}
