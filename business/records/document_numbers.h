#pragma once
// Document numbers. A document's number is its record key; the table tells its state: drafts
// "DFT%d" (counter DraftNumber), recurring templates "RCR%d" (RecurringNumber), recorded documents
// a prefix and Number ("%s%d") or a number the user typed. The counters live in the Misc record of
// the document kind and always hold the next number to try.
//
// Two processes (the desktop application and the service) number documents of one business at
// the same time, so a number is handed out in two locked steps: the counter is read, moved past
// every number already on file and advanced in one read-modify-write under the Misc record's
// exclusive lock; then the document's record file is created exclusively under the number, with
// the document's fields as they are. A number whose file appeared meanwhile is never merged into:
// the next one is taken. A document numbered here is therefore on file at once; a creator that
// abandons it deletes it again (LDeleteRecord).
//
// Thread safety: any thread may number documents of a business it has its own context for.

#include <cstdint>

#include "business/records/document_kinds.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

class LProfile;
class LInvoiceRecord;
class LOrderRecord;

// How the text in front of a counter is found.
enum class LNumberPrefix {
  kFixed,     // the given text ("DFT", "RCR")
  kRecorded,  // NumberPrefix of the counter's record, with '-' appended to "DFT" or "RCR" (any case)
  kBudget,    // NumberPrefix of the counter's record, unchanged
};

// Where a counter lives and what its numbers look like.
struct LNumberCounter {
  const char* miscFolder;   // the business's Misc table
  const char* recordKey;    // "Invoice", "Order", ...
  const char* counterName;  // "DraftNumber", "RecurringNumber" or "Number"
  int64_t defaultValue;     // 1 for drafts and templates, 10000 for recorded numbers
  LNumberPrefix prefixRule;
  const char* fixedPrefix;  // for LNumberPrefix::kFixed
};

// Forms the prefix of a recorded number from a stored NumberPrefix: "DFT" and "RCR" in any case
// get a '-' so that a recorded number never looks like a draft or a template.
void LRecordedNumberPrefix(const char* storedPrefix, LShortString& prefix);

// Takes the next number of counter that names no record of tableFolder: under the counter
// record's exclusive lock, reads n, moves it past every number whose record exists, stores n + 1
// and writes the number (prefix + n) to key. False, with nothing written, when the counter record
// cannot be changed or the counter would overflow.
[[nodiscard]] bool LTakeDocumentNumber(const LNumberCounter& counter, const char* tableFolder, LShortString& key);

// Creates key's record file in tableFolder exclusively with record's live fields, then binds
// record there under key (a binding it had elsewhere is dropped without saving: its fields are now
// in the new file). False when a record of key exists, the key contains a comma (it would break
// the comma lists that name documents) or cannot name a file, or the write failed; record is then
// left exactly as it was.
[[nodiscard]] bool LCreateDocumentFile(const char* tableFolder, const char* key, LDataRecord* record);

// Numbers record from counter and creates it in tableFolder (LTakeDocumentNumber, then
// LCreateDocumentFile, again with the next number when a file of the taken number appeared in
// between). False when no number could be had; record is then untouched.
[[nodiscard]] bool LNumberNewDocument(const LNumberCounter& counter, const char* tableFolder, LDataRecord* record);

// Records record under the number the user typed: the record is created under it exclusively (a
// number that exists or holds a comma is refused: false, record untouched), then the counter
// advances by one when typed equals the prefix followed by its current value.
[[nodiscard]] bool LNumberTypedDocument(const LNumberCounter& counter, const char* tableFolder, const char* typed,
                                        LDataRecord* record);

// ---- Numbers that no document carries.
//
// A number a counter handed out is used up whether or not its document stays: a deleted
// document's number, and one taken by a store step that was dropped (the counter stays advanced),
// are listed in the counter's record (field NumbersGone: the numbers, comma-separated), so that the
// books check can tell such a gap from a document that went missing.

// The counter field whose gone numbers are listed.
inline constexpr const char* kNumbersGoneField = "NumbersGone";
// The number in a recorded document's key: its trailing digits. False when it ends in none.
bool LRecordedNumberOf(const char* key, int64_t* number);
// The Misc record of the kind's counters ("Invoice", "Order" ...); null for another kind.
const char* LDocumentCounterRecord(LDocumentKind kind);
// Lists the number of key (a recorded document of the kind) as gone, in the open store step when
// there is one. False when it could not be saved (the books check then names the gap).
bool LNoteRecordedNumberGone(const LProfile& profile, LDocumentKind kind, const char* key);
// Deletes key's record from the kind's recorded table and lists its number as gone, in the open
// store step when there is one. True when the record was deleted.
bool LDeleteRecordedDocument(const LProfile& profile, LDocumentKind kind, const char* key);

// ---- The numbering of each kind within a business.

// A new draft of the kind ("DFT%d" from DraftNumber) in its drafts table. The record file is
// created at once with the document's fields, under the counter's lock, so two processes never
// draft under one number. False, the document untouched, when no number could be had.
[[nodiscard]] bool AssignDraftNumber(LProfile* profile, LDocumentKind kind, LDataRecord* record);
// A new recurring template ("RCR%d" from RecurringNumber) of invoices or sales orders.
[[nodiscard]] bool AssignRecurringNumber(LProfile* profile, LDocumentKind kind, LDataRecord* record);
// A document being recorded, in the kind's recorded table: under typed when it is not empty,
// else prefix and Number.
[[nodiscard]] bool AssignRecordedNumber(LProfile* profile, LDocumentKind kind, LDataRecord* record, const char* typed);
// The invoice's: AssignRecordedNumber, with its AmountPaid and AmountRefunded started at 0 unless
// payments name the number already.
[[nodiscard]] bool AssignRecordedInvoiceNumber(LProfile* profile, LInvoiceRecord* invoice, const char* typed);
// The next number of a payment kind (the customer payment: NumberPrefix and Number of Misc record
// Receipt; the bill payment: Number of Misc record BillPayment, from 1) that names no payment of
// the kind; the counter is advanced under its lock, so two callers never get the same number, and
// within a store step the new payment is kept with the rest of the step rather than written at
// once. False for a kind not numbered so.
[[nodiscard]] bool GetNextPaymentNumber(LProfile* profile, LDocumentKind kind, LShortString& number);
// After a draft of the kind was deleted: DraftNumber (default 1) goes one down, under its lock.
// The invoice, sales order, quote, credit note and purchase order; other kinds do nothing.
void ReleaseDraftNumber(LProfile* profile, LDocumentKind kind);
