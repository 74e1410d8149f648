// The journal entry's checks in their order, the numbering of its reference, then the recording:
// a new entry posted in one store step, a stored one replaced when something changed.
#include "business/ledger/journal_entries.h"

#include <string.h>
#include <strings.h>

#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/bank_statement.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/reconcile_files.h"
#include "business/tax/business_text.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

LOperationOutcome RefuseJournalEntries(int32_t control, const char* field, const char* text) {
  return LOperationOutcome::Refused(control, field, text);
}

// The memo a new entry of each journal starts with.
const char* DefaultMemo(LLedgerJournal journal) {
  switch (journal) {
    case LLedgerJournal::kPayments: return "Payment";
    case LLedgerJournal::kReceipts: return "Receipt";
    case LLedgerJournal::kSales: return "Sales";
    case LLedgerJournal::kPurchases: return "Purchases";
    case LLedgerJournal::kGeneral: return "Journal Entry";
  }
  // Reached only for a value outside the five cases; it gets the same memo as the general journal.
  return "Journal Entry";
}

// True when a line's account is a cash account whose reconciliation file names reference.
bool IsReconciled(const LProfile& profile, const LJournalEntryValues& values, const char* reference) {
  LShortString accounts;
  // When the accounts table cannot be opened the answer is false, so the caller asks no
  // reconciliation question.
  if (!profile.m_dataStore->OpenTable(accounts, kAccountsTable)) return false;
  for (const LJournalEntryLine& line : values.lines) {
    LDataRecord account;
    // A line with no account, an unknown account or one not flagged Cash is passed over here
    // without complaint. Refusing unknown accounts is left to LCheckLedgerTransaction, later in
    // the recording.
    if (line.account.IsEmpty() || !account.Load(accounts, line.account) || !account.GetBool("Cash", false)) continue;
    // A fresh list for each account, so that lines read for one account are not matched again
    // under the next. Only the reference is compared, ignoring case; date and amount play no part.
    std::vector<LReconciledLine> reconciled;
    (void)ReadReconciledLines(profile.DataFolder(), line.account, reconciled);
    for (const LReconciledLine& r : reconciled)
      if (strcasecmp(r.reference.c_str(), reference) == 0) return true;
  }
  return false;
}

// The first non-empty source document among the lines, or "".
const char* SourceOf(const LLedgerTransaction& transaction) {
  // The pointer returned points into the transaction's own line, so it is good only while the
  // transaction keeps its lines.
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next)
    if (!line->source.IsEmpty()) return line->source.c_str();
  return "";
}

// True when the transaction's lines are these accounts and amounts, in this order.
bool SameLines(const LLedgerTransaction& transaction, const std::vector<LJournalEntryLine>& lines) {
  // i counts the ledger lines passed. With three on file and two given, the third stops at i = 2;
  // with one on file and two given, the loop ends at i = 1 and the final size comparison fails.
  size_t i = 0;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next, ++i)
    if (i >= lines.size() || !(line->account == lines[i].account) || line->amount != lines[i].amount) return false;
  return i == lines.size();
}

void SetLastAccount(const LProfile& profile, const char* account) {
  LShortString misc;
  // Remembering the account is a side matter: neither a table that does not open nor a failed save
  // is reported to the caller.
  if (!LOpenMiscTable(profile, misc)) return;
  LDataRecord options;
  options.Get(misc, kMiscOptions);
  options.SetString("LastAccountJournalApplied", account);
  (void)options.Commit();
}

}  // namespace

bool JournalEntryDefaults(const LProfile& profile, const char* journal, LShortString& reference, LShortString& memo) {
  LLedgerJournal kind;
  // On false both outputs are left as the caller had them.
  if (!profile.IsOpen() || !LedgerJournalFromName(journal, &kind)) return false;
  LShortString prefix;
  ReadLedgerJournalPrefix(profile.DataFolder(), kind, prefix);
  // No number is taken here, so showing a new entry does not move the counter. The '[' is what
  // RecordJournalEntry and ExpandLedgerReference later look for; neither examines the word inside
  // the brackets.
  LFormatShortText(reference, "%s[AUTO]", prefix.c_str());
  memo = DefaultMemo(kind);
  return true;
}

bool ExpandLedgerReference(const LProfile& profile, const char* journal, const char* typed, LShortString& out) {
  out.Clear();
  LLedgerJournal kind;
  if (!profile.IsOpen() || !LedgerJournalFromName(journal, &kind)) return false;
  std::string text(typed ? typed : "");
  // Cut before the search, so a '[' beyond the limit is gone and does not draw a number.
  if (text.size() > kLedgerReferenceMaxBytes) text.resize(kLedgerReferenceMaxBytes);
  const size_t bracket = text.find('[');
  if (bracket != std::string::npos) {
    int64_t number = 0;
    // The counter moves here. When it fails, out is still empty from the Clear above.
    if (!TakeLedgerReferenceNumber(profile.DataFolder(), kind, &number)) return false;
    // With "GJ[AUTO]" and the number 57, the bracket is at 2, the text shrinks to "GJ" and the
    // result is "GJ57". Anything after the closing bracket is dropped as well.
    text.resize(bracket);
    text += std::to_string(number);
  }
  out = text.c_str();
  return true;
}

bool LoadJournalEntry(const LProfile& profile, const char* date, const char* reference, LJournalEntryValues& values) {
  LLedgerTransaction stored;
  // Read before any member is assigned, so values stays untouched when nothing is found.
  if (!ReadLedgerTransaction(profile, stored, date, reference)) return false;
  values.storedReference = reference;
  values.storedDate = stored.m_date;
  values.date = stored.m_date;
  values.reference = reference;
  values.journal = stored.m_journal;
  // Must be emptied before the loop, which takes a description only while the memo is empty; a
  // memo left from an earlier load would otherwise win.
  values.memo.Clear();
  values.lines.clear();
  for (const LLedgerLine* line = stored.m_lines.First(); line; line = line->next) {
    values.lines.push_back({line->account, line->amount});
    if (values.memo.IsEmpty() && !line->description.IsEmpty()) values.memo.AssignText(line->description);
  }
  // A snapshot taken before the user edits lines. RecordJournalEntry compares it with the ledger
  // to notice a change by another process.
  values.opened = values.lines;
  return true;
}

LOperationOutcome RecordJournalEntry(LProfile& profile, const LJournalEntryValues& values, const LAnswers& answers,
                                     LJournalEntryResult& result) {
  // Reset first, so a refusal, question or failure returns an empty reference and written = false.
  result = LJournalEntryResult();
  if (!profile.IsOpen()) return LOperationOutcome::Failed("The business is not open.");
  (void)FinishLedgerReplacements(profile.DataFolder());
  // The settings, accounts and tax records the checks and the posting look up, each read once.
  LDocumentReadScope reads(profile);
  // Trimmed at full length before the cut, so leading blanks do not use up the byte limit.
  LLongString trimmedReference(values.reference.c_str());
  LTrim(trimmedReference);
  // Cut to the longest reference the ledger records (never inside a UTF-8 character).
  LShortString reference;
  reference = trimmedReference.View();
  reference.Truncate(kLedgerReferenceMaxBytes);
  const bool editing = !values.storedReference.IsEmpty();
  LOperationOutcome outcome;
  // The question is put only when there are lines and a reference; an incomplete entry goes on to
  // the refusal that names what is missing.
  if (!values.lines.empty() && !reference.IsEmpty() && IsReconciled(profile, values, reference) &&
      LAskUnlessAnswered(answers, LQuestion::kRecordReconciled, outcome,
                         "This transaction record was reconciled. Are you sure you want to record it ?", "", "Record",
                         "No"))
    return outcome;
  // The operation sums the lines itself: no caller's out-of-balance text decides.
  int64_t sum = 0;
  bool overflow = false;
  // Amounts 5000, -3000 and -2000 give 0 and pass; without the last, 2000 remains and is refused.
  // After an overflow nothing more is added, and the flag is tested as well because a wrapped sum
  // could happen to be 0. An empty list also sums to 0 and is refused further down.
  for (const LJournalEntryLine& line : values.lines) overflow = overflow || __builtin_add_overflow(sum, line.amount, &sum);
  if (overflow || sum != 0)
    return RefuseJournalEntries(kJournalBalanceControl, "Balance",
                  "You can only record a balanced transaction. Please add an account to apply the amount to.");
  // The canonical form is what the later comparisons with the stored date rely on.
  LShortString date;
  if (!LCanonicalLedgerDate(values.date.c_str(), date))
    return RefuseJournalEntries(kJournalDateControl, "Date", "Please enter a valid date.");
  // On false, outcome already holds what to return.
  if (!LCheckRecordDate(profile, date.c_str(), kJournalDateControl, "Date", answers, outcome)) return outcome;
  LLedgerJournal journal;
  if (!LedgerJournalFromName(values.journal.c_str(), &journal))
    return RefuseJournalEntries(kJournalJournalControl, "Journal", "Please select a journal.");
  if (reference.IsEmpty())
    return RefuseJournalEntries(kJournalReferenceControl, "Reference", "You must enter a transaction reference number.");
  // The cast matters where char is signed: bytes of 0x80 and up in UTF-8 text would be negative
  // and count as control characters.
  for (const char* p = reference.c_str(); *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f)
      return RefuseJournalEntries(kJournalReferenceControl, "Reference", "The reference may not contain control characters.");
  if (values.memo.IsEmpty()) return RefuseJournalEntries(kJournalMemoControl, "Memo", "Please enter a transaction description.");
  if (values.lines.empty())
    return RefuseJournalEntries(kJournalGridControl, "Lines", "No accounts have been applied. Please click here to add an account.");

  // The lines as they will be recorded, checked before a number is taken. An edited entry keeps
  // the source document its lines name.
  LLedgerTransaction stored;
  const bool haveStored = editing && ReadLedgerTransaction(profile, stored, values.storedDate.c_str(),
                                                           values.storedReference.c_str());
  // Without opened lines this comparison is skipped; the replacement below still compares the
  // ledger with stored.
  if (haveStored && !values.opened.empty() && !SameLines(stored, values.opened))
    return RefuseJournalEntries(kJournalReferenceControl, "Reference",
                  "The transaction was changed or removed meanwhile by someone else. Open it again.");
  const char* source = haveStored ? SourceOf(stored) : "";
  const bool automatic = strchr(reference.c_str(), '[') != nullptr;
  LLedgerTransaction entry(date.c_str(), reference.c_str(), values.journal.c_str());
  if (automatic) entry.m_reference = "N";  // a stand-in while the lines are checked
  LShortString memo;
  memo = values.memo.View();
  for (const LJournalEntryLine& line : values.lines) {
    LLedgerLine* added = entry.AddLine(line.account.c_str(), memo.c_str(), line.amount, values.userName.c_str(), "", source);
    // The address is compared, not the content, so a later row with the same account and amount
    // does not receive the key as well.
    if (&line == &values.lines.front() && !values.statementLine.IsEmpty())
      added->extras.Set(kLedgerStatementLineExtra, values.statementLine.c_str());
  }
  LShortString error;
  if (!LCheckLedgerTransaction(profile.DataFolder(), entry, error))
    return RefuseJournalEntries(kJournalGridControl, "Lines", error.c_str());
  // An automatic reference counts as a move because its number is not known yet. Case does not: a
  // stored "INV5" retyped as "inv5" on the same date is no move, so a document's transaction can
  // still be edited that way.
  const bool moves = automatic || !(date == stored.m_date) ||
                     strcasecmp(entry.m_reference.c_str(), values.storedReference.c_str()) != 0;
  if (*source && moves)
    return RefuseJournalEntries(kJournalReferenceControl, "Reference",
                  "This transaction was posted by a document, which finds it by its reference and date. Change the "
                  "document instead.");
  // A typed reference already on the date would merge two transactions into one.
  const bool sameAsStored = haveStored && date == stored.m_date &&
                            strcasecmp(entry.m_reference.c_str(), values.storedReference.c_str()) == 0;
  LLedgerTransaction onDate;
  // An entry keeping its own reference and date would find itself here, hence sameAsStored. An
  // automatic one has no number to look up yet.
  if (!automatic && !sameAsStored && ReadLedgerTransaction(profile, onDate, date.c_str(), entry.m_reference.c_str()))
    return RefuseJournalEntries(kJournalReferenceControl, "Reference",
                  "A transaction with this reference is already recorded on this date. Please enter a different "
                  "reference.");
  onDate.FreeLines();

  if (haveStored && !automatic) {
    // Nothing is written for an entry recorded again unchanged.
    for (LLedgerLine* line = entry.m_lines.First(); line; line = line->next) line->date = date;
    // The comparison includes each line's date, which is why the loop above sets it. The order of
    // the lines does not count.
    if (LedgerTransactionsEqual(entry, stored)) {
      result.reference = entry.m_reference;
      return LOperationOutcome::Saved();
    }
  }
  // ---- Everything is checked; from here on the books change.
  LRecordStoreStep step;
  LShortString recorded;
  if (!ExpandLedgerReference(profile, values.journal.c_str(), reference.c_str(), recorded))
    return LOperationOutcome::Failed("The journal's reference counter could not be stored. Nothing was recorded.");
  entry.m_reference = recorded;
  for (LLedgerLine* line = entry.m_lines.First(); line; line = line->next) line->reference = recorded;
  if (haveStored) {
    // The old date and reference locate the lines to take out. Passing stored makes the
    // replacement refuse if the ledger changed after it was read above.
    if (!ReplaceLedgerTransaction(profile.DataFolder(), stored.m_date, values.storedReference.c_str(), entry, &stored,
                                  error))
      return automatic ? LOperationOutcome::Failed(error.c_str())
                       : RefuseJournalEntries(kJournalReferenceControl, "Reference", error.c_str());
  } else {
    // The earlier duplicate check skipped automatic references, so the number is looked up now
    // that it is known. An edited entry gets the same check inside ReplaceLedgerTransaction.
    if (automatic && ReadLedgerTransaction(profile, onDate, date.c_str(), recorded.c_str()))
      return LOperationOutcome::Failed(
          "The journal's next reference is already used on this date; change the journal's counter. Nothing was "
          "recorded.");
    if (!PostLedgerTransaction(profile, entry, error)) return LOperationOutcome::Failed(error.c_str());
  }
  // back() needs at least one line, which the checks above guarantee.
  SetLastAccount(profile, values.lines.back().account.c_str());
  if (!step.Commit()) return LOperationOutcome::Failed("The entry could not be made durable.");
  // Filled only after the commit, so a failed one does not report a reference as recorded.
  result.reference = recorded;
  result.written = true;
  return LOperationOutcome::Saved();
}

const std::vector<LFormField<LJournalEntryValues>>& JournalEntryFormFields() {
  using V = LJournalEntryValues;
  using B = LFormBinding;
  // Built at the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Date", {LFormBind(B::kDate, kJournalDateControl, &V::date).OnPage(1001)}),
      LFormBound<V>("Journal", {LFormBind(B::kChoice, kJournalJournalControl, &V::journal).OnPage(1002)}),
      LFormBound<V>("Reference", {LFormBind(B::kTrimmedText, kJournalReferenceControl, &V::reference).OnPage(1003)}),
      LFormBound<V>("Memo", {LFormBind(B::kMultiLine, kJournalMemoControl, &V::memo).OnPage(1004)}),
      // The allocation grid is shown and read by each form itself.
      LFormListField<V, LJournalEntryLine>("Lines", &V::lines, [](const LJournalEntryLine& line, std::string& out) {
        // The separator keeps account and amount apart: account "10" with 125 and account "101"
        // with 25 would otherwise both give "10125".
        out += std::string(line.account.c_str()) + '\x1f' + std::to_string(line.amount);
      }),
  };
  return fields;
}

LFormTableLayout JournalEntryFormLayout() {
  using V = LJournalEntryValues;
  // The spans name the members that no form field covers. A member added to LJournalEntryValues
  // belongs either in the fields above or in this list.
  return LFormLayoutOf<V>("LJournalEntryValues", JournalEntryFormFields(),
                          {LFormSpanOf(&V::storedReference), LFormSpanOf(&V::storedDate), LFormSpanOf(&V::userName),
                           LFormSpanOf(&V::statementLine), LFormSpanOf(&V::opened)});
}
