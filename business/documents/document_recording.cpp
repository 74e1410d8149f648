#include "business/documents/document_recording.h"

#include <atomic>
#include <cstring>

#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "business/records/customer_renames.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/tax/document_totals.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_table.h"
#include "foundation/text/scanning.h"

namespace {

// A recorded invoice: saved in the Invoices table (not a draft, recurring or in-memory one).
bool IsRecordedInvoice(const LProfile& profile, const LInvoiceRecord& invoice) {
  const char* table = LRecordTableFolder(invoice);
  return profile.m_invoices && table && strcmp(table, profile.m_invoices->Folder()) == 0;
}

}  // namespace

LTaxError CalculateInvoiceTotals(const LProfile& profile, LInvoiceRecord& invoice, bool* saved) {
  if (saved) *saved = true;
  const int64_t oldTotal = invoice.GetInt64("Total", 0);
  LDocumentTotals totals;
  if (LTaxError e = ComputeDocumentTotals(profile, invoice, true, totals); e != kTaxOk) return e;
  if (totals.total == oldTotal) {
    WriteDocumentTaxLists(invoice, totals);
    return kTaxOk;
  }
  // The customer's Balance moves before the invoice is written, so that a move that cannot be made
  // (an overflow, a customer file that cannot be saved) leaves the invoice as it was.
  LShortString customer;
  int64_t difference = 0;
  bool moved = false;
  if (IsRecordedInvoice(profile, invoice)) {
    if (__builtin_sub_overflow(totals.total, oldTotal, &difference)) return kTaxOverflow;
    invoice.GetString("Customer", "", customer);
    switch (AddToCustomerBalance(profile, customer.c_str(), difference)) {
      case LBalanceMove::kMoved: moved = true; break;
      case LBalanceMove::kNoCustomer: break;
      case LBalanceMove::kOverflow: return kTaxOverflow;
      case LBalanceMove::kSaveFailed:
        if (saved) *saved = false;
        return kTaxOk;
    }
  }
  WriteDocumentTaxLists(invoice, totals);
  invoice.SetInt64("Total", totals.total);
  if (!invoice.Commit()) {
    if (saved) *saved = false;
    if (moved) (void)AddToCustomerBalance(profile, customer.c_str(), -difference);  // taken back
  }
  return kTaxOk;
}

namespace {

// Keeps OldestDue, LastInvoice and SalesPerson of an existing customer after an invoice was
// recorded.
class LRecordedInvoiceChange : public LRecordChange {
 public:
  LRecordedInvoiceChange(const char* folder, const char* key, LTime due, const char* number, const char* salesPerson)
      : m_folder(folder), m_key(key), m_due(due), m_number(number), m_salesPerson(salesPerson) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    LShortString oldest;
    record.GetString(kCustomerOldestDue, "", oldest);
    LTime oldestTime = 0;
    if (!oldest.IsEmpty()) LParseDateTime(&oldestTime, oldest.c_str(), "00:00:00");
    if (oldest.IsEmpty() || oldestTime > m_due) {
      LShortString due;
      LFormatDate(m_due, due);
      record.SetString(kCustomerOldestDue, due.c_str());
    }
    record.SetString(kCustomerLastInvoice, m_number);
    record.SetString(kCustomerSalesPerson, m_salesPerson);
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
  LTime m_due;
  const char* m_number;
  const char* m_salesPerson;
};

}  // namespace

namespace {

std::atomic<LRecurringRunRecorder> g_recurringInvoiceRecorder{nullptr};
std::atomic<LRecurringRunRecorder> g_recurringOrderRecorder{nullptr};

enum class LDraftRecording { kNotADraft, kRecorded, kFailed };

// Records the draft of number in drafts as recorded (whose fields are the draft's once numbered):
// assign numbers and creates it; then accept(recorded) decides whether it stays: when it declines,
// the recorded document is deleted again and nothing else changes. On success number holds the
// recorded number and, unless keepDraft, the draft is deleted and the kind's draft counter stepped
// back.
// Numbers and creates recorded (holding the document's fields) through assign; then
// accept(recorded) decides whether it stays: when it declines, the recorded document is deleted
// again. True when it stays.
template <typename Assign, typename Accept>
bool RecordCopiedFields(LDataRecord& recorded, Assign assign, Accept accept) {
  if (!assign()) return false;
  {
    // The new file holds the document now. The copy in memory still counts every field as
    // changed, so saving it later would write its fields over what another process (a customer
    // rename) changed in the file meanwhile: it is dropped and read back instead.
    const LShortString key(recorded.Key());
    const char* folder = LRecordTableFolder(recorded);  // the context's table text
    recorded.AttachStorage(nullptr);
    if (!folder || !recorded.Load(folder, key.c_str())) {
      if (folder) (void)LDeleteRecord(folder, key.c_str());
      return false;
    }
  }
  if (accept(recorded)) return true;
  const LShortString key(recorded.Key());
  const char* table = LRecordTableFolder(recorded);
  const LShortString folder(table ? table : "");
  recorded.Reset();
  if (!folder.IsEmpty()) (void)LDeleteRecord(folder.c_str(), key.c_str());
  return false;
}

template <typename Assign, typename Accept>
LDraftRecording RecordDraft(LProfile& profile, LDocumentKind kind, const char* drafts, LShortString& number, bool keepDraft,
                            LDataRecord& recorded, Assign assign, Accept accept) {
  LDataRecord draft;
  if (!draft.Load(drafts, number.c_str())) return LDraftRecording::kNotADraft;
  recorded.CopyFields(draft);
  draft.Reset();  // clean: nothing is saved
  if (!RecordCopiedFields(recorded, assign, accept)) return LDraftRecording::kFailed;
  const LShortString draftKey = number;
  number = recorded.Key();
  if (!keepDraft && LDeleteRecord(drafts, draftKey.c_str())) ReleaseDraftNumber(&profile, kind);
  return LDraftRecording::kRecorded;
}

// Hands a number of the recurring table to the installed recorder.
bool RecordRecurringRun(LProfile& profile, const LTableHandle* recurring, const std::atomic<LRecurringRunRecorder>& hook,
                        LShortString& number, bool skipRecurring) {
  if (skipRecurring || !recurring || !LRecordExists(recurring->Folder(), number.c_str())) return false;
  LRecurringRunRecorder recorder = hook.load();
  return recorder && recorder(profile, number);
}

}  // namespace

void SetRecurringRunRecorders(LRecurringRunRecorder invoice, LRecurringRunRecorder order) {
  g_recurringInvoiceRecorder = invoice;
  g_recurringOrderRecorder = order;
}

namespace {

// A recorded invoice stays only when its Total reached the customer's Balance (or it has none).
bool AcceptRecordedInvoice(LProfile& profile, LDataRecord& invoice) {
  LBalanceMove moved = AddInvoiceToCustomerBalance(profile, invoice);
  // A customer renamed while the invoice was being recorded: the invoice follows it, again when
  // the new name is itself renamed before the Balance could move.
  for (int step = 0; moved == LBalanceMove::kNoCustomer && step < 16 && FollowCustomerRename(profile, invoice); ++step)
    moved = AddInvoiceToCustomerBalance(profile, invoice);
  return moved == LBalanceMove::kMoved || moved == LBalanceMove::kNoCustomer;
}

// The customer's OldestDue, LastInvoice and SalesPerson after a recorded invoice.
void NoteRecordedInvoice(LProfile& profile, const LInvoiceRecord& recorded, const LShortString& number) {
  LShortString customer, salesPerson;
  recorded.GetString("Customer", "", customer);
  recorded.GetString("SalesPerson", "", salesPerson);
  if (!customer.IsEmpty() && LRecordExists(profile.m_customers->Folder(), customer.c_str())) {
    LRecordedInvoiceChange change(profile.m_customers->Folder(), customer.c_str(), recorded.GetDueDate(),
                                  number.c_str(), salesPerson.c_str());
    (void)LChangeRecordLocked(profile.m_customers->Folder(), customer.c_str(), change);
  }
}

}  // namespace

bool RecordDocumentFromFields(LProfile& profile, LDocumentKind kind, const LDataRecord& fields, LShortString& number,
                              const char* typed) {
  number.Clear();
  if (kind == LDocumentKind::kInvoice) {
    if (!profile.m_customers) return false;
    LInvoiceRecord recorded;
    recorded.CopyFields(fields);
    if (!RecordCopiedFields(
            recorded, [&] { return AssignRecordedInvoiceNumber(&profile, &recorded, typed ? typed : ""); },
            [&](LDataRecord& invoice) { return AcceptRecordedInvoice(profile, invoice); }))
      return false;
    number = recorded.Key();
    NoteRecordedInvoice(profile, recorded, number);
    return true;
  }
  if (kind != LDocumentKind::kOrder) return false;
  LOrderRecord recorded;
  recorded.CopyFields(fields);
  if (!RecordCopiedFields(
          recorded, [&] { return AssignRecordedNumber(&profile, LDocumentKind::kOrder, &recorded, typed ? typed : ""); },
          [](LDataRecord&) { return true; }))
    return false;
  number = recorded.Key();
  return true;
}

bool RecordInvoiceFromDraft(LProfile& profile, LShortString& number, LDraftAfterRecording draft, const char* typed,
                            LRecurringNumber recurring) {
  const bool keepDraft = draft == LDraftAfterRecording::kKeep, skipRecurring = recurring == LRecurringNumber::kSkip;
  if (!profile.m_draftInvoices || !profile.m_customers || number.IsEmpty()) return false;
  LInvoiceRecord recorded;
  const LDraftRecording result = RecordDraft(
      profile, LDocumentKind::kInvoice, profile.m_draftInvoices->Folder(), number, keepDraft, recorded,
      [&] { return AssignRecordedInvoiceNumber(&profile, &recorded, typed ? typed : ""); },
      [&](LDataRecord& invoice) { return AcceptRecordedInvoice(profile, invoice); });
  if (result == LDraftRecording::kNotADraft) {
    // The template's salesperson made the customer's latest recorded invoice.
    LDataRecord templ;
    LShortString customer, salesPerson;
    if (profile.m_recurringInvoices && templ.Load(profile.m_recurringInvoices->Folder(), number.c_str())) {
      templ.GetString("Customer", "", customer);
      templ.GetString("SalesPerson", "", salesPerson);
    }
    templ.Reset();
    if (!RecordRecurringRun(profile, profile.m_recurringInvoices.get(), g_recurringInvoiceRecorder, number,
                            skipRecurring))
      return false;
    (void)SetExistingRecordText(profile.m_customers->Folder(), customer.c_str(), kCustomerSalesPerson,
                                salesPerson.c_str());
    return true;
  }
  if (result == LDraftRecording::kFailed) return false;
  NoteRecordedInvoice(profile, recorded, number);
  return true;
}

bool RecordOrderFromDraft(LProfile& profile, LShortString& number, LDraftAfterRecording draft,
                          LRecurringNumber recurring) {
  const bool keepDraft = draft == LDraftAfterRecording::kKeep, skipRecurring = recurring == LRecurringNumber::kSkip;
  if (!profile.m_draftOrders || number.IsEmpty()) return false;
  LOrderRecord recorded;
  const LDraftRecording result = RecordDraft(
      profile, LDocumentKind::kOrder, profile.m_draftOrders->Folder(), number, keepDraft, recorded,
      [&] { return AssignRecordedNumber(&profile, LDocumentKind::kOrder, &recorded, nullptr); }, [](LDataRecord&) { return true; });
  if (result == LDraftRecording::kNotADraft)
    return RecordRecurringRun(profile, profile.m_recurringOrders.get(), g_recurringOrderRecorder, number,
                              skipRecurring);
  return result == LDraftRecording::kRecorded;
}

void LWriteSalesPartyFields(LDataRecord& document, const char* salesPerson, bool taxExempt, const char* address) {
  LShortString trimmed;
  LTrimmedCopy(salesPerson, trimmed);
  document.SetString("SalesPerson", trimmed.c_str());
  document.SetInt("TaxRate", taxExempt ? 1 : 0);
  document.SetString("Address", address);
}
