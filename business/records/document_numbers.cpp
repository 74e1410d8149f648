// Document numbering: the locked counter step, the exclusive creation of the numbered record, and
// the numbering of each document kind of a business.
#include "business/records/document_numbers.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"

namespace {

// A run of numbers that all failed to be created even though no record named them a moment
// before: the table cannot take new files (or cannot create them exclusively); give up.
constexpr int kMaxCreateAttempts = 64;

void FormatNumber(LShortString& key, const char* prefix, int64_t n) {
  LFormatToBuffer(key.Buffer(), LShortString::kSize, "%s%lld", prefix, static_cast<long long>(n));
}

void CounterPrefix(const LNumberCounter& counter, const LDataRecord& record, LShortString& prefix) {
  if (counter.prefixRule == LNumberPrefix::kFixed) {
    prefix = counter.fixedPrefix ? counter.fixedPrefix : "";
    return;
  }
  LShortString stored;
  record.GetString("NumberPrefix", "", stored);
  if (counter.prefixRule == LNumberPrefix::kBudget)
    prefix = stored;
  else
    LRecordedNumberPrefix(stored.c_str(), prefix);
}

// Under the counter record's lock: the first number from the counter on that names no record,
// and the counter set past it.
class LTakeNumberChange : public LRecordChange {
 public:
  LTakeNumberChange(const LNumberCounter& counter, const char* tableFolder, LShortString& key)
      : m_counter(counter), m_tableFolder(tableFolder), m_key(key) {}
  bool Apply(LDataRecord& record) override {
    LShortString prefix;
    CounterPrefix(m_counter, record, prefix);
    int64_t n = 0;
    if (!record.ReadInt64ForChange(m_counter.counterName, m_counter.defaultValue, &n)) return false;
    for (;;) {
      FormatNumber(m_key, prefix.c_str(), n);
      if (!LRecordExists(m_tableFolder, m_key.c_str())) break;
      if (n == INT64_MAX) return false;
      ++n;
    }
    if (n == INT64_MAX) return false;
    record.SetInt64(m_counter.counterName, n + 1);
    return true;
  }

 private:
  const LNumberCounter& m_counter;
  const char* m_tableFolder;
  LShortString& m_key;
};

// Under the counter record's lock: the counter advances by one when typed is the number it holds.
class LAdvancePastTypedChange : public LRecordChange {
 public:
  LAdvancePastTypedChange(const LNumberCounter& counter, const char* typed) : m_counter(counter), m_typed(typed) {}
  bool Apply(LDataRecord& record) override {
    LShortString prefix, current;
    CounterPrefix(m_counter, record, prefix);
    int64_t n = 0;
    if (!record.ReadInt64ForChange(m_counter.counterName, m_counter.defaultValue, &n)) return false;
    FormatNumber(current, prefix.c_str(), n);
    if (!(current == m_typed) || n == INT64_MAX) return false;  // nothing to write
    record.SetInt64(m_counter.counterName, n + 1);
    return true;
  }

 private:
  const LNumberCounter& m_counter;
  const char* m_typed;
};

// A save that only ever creates: it is declined whenever the record's file exists, so the save
// goes through only by the record store's exclusive creation of a new file.
class LCreateOnlyChange : public LRecordChange {
 public:
  LCreateOnlyChange(const char* tableFolder, const char* key) : m_tableFolder(tableFolder), m_key(key) {}
  bool Apply(LDataRecord&) override { return !LRecordExists(m_tableFolder, m_key); }
  bool OnlyCreates() const override { return true; }

 private:
  const char* m_tableFolder;
  const char* m_key;
};

}  // namespace

void LRecordedNumberPrefix(const char* storedPrefix, LShortString& prefix) {
  prefix = storedPrefix ? storedPrefix : "";
  if (strcasecmp(prefix.c_str(), "DFT") == 0 || strcasecmp(prefix.c_str(), "RCR") == 0) prefix.AppendChar('-');
}

namespace {

// Under the counter record's lock: number joins the list of gone numbers.
class LNoteGoneChange : public LRecordChange {
 public:
  explicit LNoteGoneChange(int64_t number) : m_number(std::to_string(number)) {}
  bool Apply(LDataRecord& record) override {
    const LDataField* field = record.FindField(kNumbersGoneField);
    std::string list = field ? field->m_value.c_str() : "";
    if (("," + list + ",").find("," + m_number + ",") != std::string::npos) return false;  // listed already
    record.SetString(kNumbersGoneField, list.empty() ? m_number : list + "," + m_number);
    return true;
  }

 private:
  std::string m_number;
};

bool NoteNumberGone(const char* miscFolder, const char* recordKey, const char* key) {
  int64_t number = 0;
  if (!LRecordedNumberOf(key, &number)) return true;
  LNoteGoneChange change(number);
  LStoreStepEarlyScope early;  // with the counter, which a dropped step still commits
  if (LChangeRecordLocked(miscFolder, recordKey, change)) return true;
  // Declined because it is listed already, or not saved.
  LDataRecord counter;
  if (!counter.Load(miscFolder, recordKey)) return false;
  const LDataField* field = counter.FindField(kNumbersGoneField);
  // Built by appending: GCC 12 at -O3 reads a concatenation onto a literal as overlapping copies.
  std::string list = ",", wanted = ",";
  list += field ? field->m_value.c_str() : "";
  list += ',';
  wanted += std::to_string(number);
  wanted += ',';
  return list.find(wanted) != std::string::npos;
}

// A number the open store step took: listed as gone when the step is dropped, forgotten when it
// commits.
struct LTakenNumber {
  std::string miscFolder, recordKey, key;
};

void ForgetTakenNumber(void* data) { delete static_cast<LTakenNumber*>(data); }

void NoteDroppedNumber(void* data) {
  const LTakenNumber* taken = static_cast<LTakenNumber*>(data);
  if (!NoteNumberGone(taken->miscFolder.c_str(), taken->recordKey.c_str(), taken->key.c_str()))
    LLogErrorFormat("The number %s of a dropped store step could not be listed as used up", taken->key.c_str());
  delete taken;
}

}  // namespace

bool LTakeDocumentNumber(const LNumberCounter& counter, const char* tableFolder, LShortString& key) {
  LShortString taken;
  LTakeNumberChange change(counter, tableFolder, taken);
  // Every number handed out is on disk before the document that carries it.
  LStoreStepEarlyScope early;
  if (!LChangeRecordLocked(counter.miscFolder, counter.recordKey, change)) return false;
  key = taken;
  // A step dropped after this keeps the counter advanced: the number is then listed as gone.
  auto* kept = new LTakenNumber{counter.miscFolder, counter.recordKey, taken.c_str()};
  if (!LRunBeforeStoreStepCommit(ForgetTakenNumber, kept, NoteDroppedNumber)) delete kept;
  return true;
}

bool LRecordedNumberOf(const char* key, int64_t* number) {
  if (!key) return false;
  const char* end = key + strlen(key);
  const char* digits = end;
  while (digits > key && digits[-1] >= '0' && digits[-1] <= '9') --digits;
  if (digits == end || end - digits > 18) return false;
  *number = strtoll(digits, nullptr, 10);
  return true;
}

bool LCreateDocumentFile(const char* tableFolder, const char* key, LDataRecord* record) {
  if (!tableFolder || !key || !*key || !record || strchr(key, ',')) return false;
  if (strlen(key) > LShortString::kMaxLength) return false;
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  // The new file is written from a copy, so that a refused or failed creation leaves the caller's
  // record, and the binding it may have elsewhere, as they were.
  LDataRecord copy;
  copy.Bind(tableFolder, key);
  copy.CopyFields(*record);
  LCreateOnlyChange createOnly(tableFolder, key);
  if (!copy.CommitWithChange(createOnly)) {
    // Unbound, so that destroying the copy can never save it into the existing file.
    copy.AttachStorage(nullptr);
    return false;
  }
  record->AttachStorage(new LFileRecordStorage(tableFolder));
  record->SetKeys(key, key);
  return true;
}

bool LNumberNewDocument(const LNumberCounter& counter, const char* tableFolder, LDataRecord* record) {
  if (!record) return false;
  for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
    LShortString key;
    if (!LTakeDocumentNumber(counter, tableFolder, key)) return false;
    if (LCreateDocumentFile(tableFolder, key.c_str(), record)) return true;
    // A number whose file could not be written is used up.
    if (!LRecordExists(tableFolder, key.c_str())) (void)NoteNumberGone(counter.miscFolder, counter.recordKey, key.c_str());
    // A file of that number appeared after the counter step (a typed number, or a writer that
    // does not use the counter), or the file could not be written: try the next number.
  }
  return false;
}

bool LNumberTypedDocument(const LNumberCounter& counter, const char* tableFolder, const char* typed,
                          LDataRecord* record) {
  if (!typed || !*typed) return false;
  if (!LCreateDocumentFile(tableFolder, typed, record)) return false;
  LAdvancePastTypedChange advance(counter, typed);
  LStoreStepEarlyScope early;
  (void)LChangeRecordLocked(counter.miscFolder, counter.recordKey, advance);  // declined when not equal
  return true;
}

// ---- The kinds of a business -------------------------------------------------------------------


namespace {

// The Misc record of the kind's counters; null for a kind not numbered by them.
const char* MiscRecordOfKind(LDocumentKind kind) {
  const LDocumentKindRow& row = LDocumentKindOf(kind);
  return row.numbering == LDocumentNumbering::kCounters ? row.miscRecord : nullptr;
}

const LTableHandle* DraftTable(const LProfile& p, LDocumentKind kind) {
  switch (kind) {
    case LDocumentKind::kInvoice: return p.m_draftInvoices.get();
    case LDocumentKind::kOrder: return p.m_draftOrders.get();
    case LDocumentKind::kQuote: return p.m_draftQuotes.get();
    case LDocumentKind::kCreditNote: return p.m_draftCreditNotes.get();
    case LDocumentKind::kPurchaseOrder: return p.m_draftPOrders.get();
    case LDocumentKind::kBill: return p.m_draftBills.get();
    default: return nullptr;
  }
}

const LTableHandle* RecurringTable(const LProfile& p, LDocumentKind kind) {
  switch (kind) {
    case LDocumentKind::kInvoice: return p.m_recurringInvoices.get();
    case LDocumentKind::kOrder: return p.m_recurringOrders.get();
    default: return nullptr;
  }
}

const LTableHandle* RecordedTable(const LProfile& p, LDocumentKind kind) {
  switch (kind) {
    case LDocumentKind::kInvoice: return p.m_invoices.get();
    case LDocumentKind::kOrder: return p.m_orders.get();
    case LDocumentKind::kQuote: return p.m_quotes.get();
    case LDocumentKind::kCreditNote: return p.m_creditNotes.get();
    case LDocumentKind::kPurchaseOrder: return p.m_pOrders.get();
    case LDocumentKind::kBill: return p.m_bills.get();
    default: return nullptr;
  }
}

// Where one sort of document numbers comes from: the table the documents of a kind go to, and
// the counter of the kind's Misc record that numbers them.
struct NumberSeries {
  const LTableHandle* (*tableOf)(const LProfile&, LDocumentKind kind);
  const char* counterName;
  int64_t defaultValue;
  LNumberPrefix prefixRule;
  const char* fixedPrefix;
};

constexpr NumberSeries kDraftSeries{DraftTable, "DraftNumber", 1, LNumberPrefix::kFixed, "DFT"};
constexpr NumberSeries kRecurringSeries{RecurringTable, "RecurringNumber", 1, LNumberPrefix::kFixed, "RCR"};
constexpr NumberSeries kRecordedSeries{RecordedTable, "Number", 10000, LNumberPrefix::kRecorded, nullptr};

// Numbers record from the series of kind: the typed number when there is one, else the next.
// False when the kind has no Misc record or table of the series, or the Misc table cannot be
// opened.
bool AssignSeriesNumber(LProfile* profile, LDocumentKind kind, const NumberSeries& series, LDataRecord* record,
                        const char* typed) {
  const char* misc = MiscRecordOfKind(kind);
  const LTableHandle* table = profile ? series.tableOf(*profile, kind) : nullptr;
  LShortString miscFolder;
  if (!misc || !table || !LOpenMiscTable(*profile, miscFolder)) return false;
  LNumberCounter counter{miscFolder.c_str(), misc, series.counterName, series.defaultValue, series.prefixRule,
                         series.fixedPrefix};
  if (typed && *typed) return LNumberTypedDocument(counter, table->Folder(), typed, record);
  return LNumberNewDocument(counter, table->Folder(), record);
}

}  // namespace

bool AssignDraftNumber(LProfile* profile, LDocumentKind kind, LDataRecord* record) {
  return AssignSeriesNumber(profile, kind, kDraftSeries, record, nullptr);
}

bool AssignRecurringNumber(LProfile* profile, LDocumentKind kind, LDataRecord* record) {
  return AssignSeriesNumber(profile, kind, kRecurringSeries, record, nullptr);
}

bool AssignRecordedNumber(LProfile* profile, LDocumentKind kind, LDataRecord* record, const char* typed) {
  return AssignSeriesNumber(profile, kind, kRecordedSeries, record, typed);
}

bool AssignRecordedInvoiceNumber(LProfile* profile, LInvoiceRecord* invoice, const char* typed) {
  // A new invoice has received nothing: its first file says so, and lists read the amounts from
  // it rather than from the payments.
  if (invoice) {
    invoice->SetInt64("AmountPaid", 0);
    invoice->SetInt64("AmountRefunded", 0);
  }
  if (!AssignRecordedNumber(profile, LDocumentKind::kInvoice, invoice, typed)) return false;
  // Unless payments name the number already (they named a deleted invoice of that number): the
  // amounts are then left to be summed from them.
  LShortString payments;
  std::vector<std::string> naming;
  if (profile->m_dataStore && profile->m_dataStore->TablePath(payments, "Payments"))
    ListInvoicePaymentKeys(payments.c_str(), invoice->Key(), naming);
  if (naming.empty()) return true;
  invoice->DeleteField("AmountPaid");
  invoice->DeleteField("AmountRefunded");
  return invoice->Commit();
}

bool GetNextPaymentNumber(LProfile* profile, LDocumentKind kind, LShortString& number) {
  const LDocumentKindRow& row = LDocumentKindOf(kind);
  LShortString miscFolder, payments;
  if (row.numbering != LDocumentNumbering::kPayment || !profile || !profile->m_dataStore ||
      !LOpenMiscTable(*profile, miscFolder) || !profile->m_dataStore->OpenTable(payments, row.table))
    return false;
  // Receipt numbers keep their stored prefix as it is: they never share a table with drafts.
  // Bill payments are numbered 1, 2, 3 ...: the counter's first use moves past the ones on file.
  const bool receipt = kind == LDocumentKind::kCustomerPayment;
  LNumberCounter counter{miscFolder.c_str(), row.miscRecord, "Number", receipt ? 10000 : 1,
                         receipt ? LNumberPrefix::kBudget : LNumberPrefix::kFixed, receipt ? nullptr : ""};
  return LTakeDocumentNumber(counter, payments.c_str(), number);
}

const char* LDocumentCounterRecord(LDocumentKind kind) { return MiscRecordOfKind(kind); }

bool LNoteRecordedNumberGone(const LProfile& profile, LDocumentKind kind, const char* key) {
  const char* misc = MiscRecordOfKind(kind);
  LShortString miscFolder;
  if (!misc || !LOpenMiscTable(profile, miscFolder)) return false;
  return NoteNumberGone(miscFolder.c_str(), misc, key);
}

bool LDeleteRecordedDocument(const LProfile& profile, LDocumentKind kind, const char* key) {
  const LTableHandle* table = RecordedTable(profile, kind);
  if (!table || !LDeleteRecord(table->Folder(), key)) return false;
  (void)LNoteRecordedNumberGone(profile, kind, key);
  return true;
}

void ReleaseDraftNumber(LProfile* profile, LDocumentKind kind) {
  if (kind < LDocumentKind::kInvoice || kind > LDocumentKind::kPurchaseOrder || !profile) return;
  LShortString miscFolder;
  if (!LOpenMiscTable(*profile, miscFolder)) return;
  int64_t ignored = 0;
  (void)LAddToRecordInt64(miscFolder.c_str(), MiscRecordOfKind(kind), "DraftNumber", -1, 1, &ignored);
}
