// The statement side of the reconciliation model: loading and matching a statement, the links by
// hand, the transactions recorded from statement lines and the remembered fee postings.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/bank_statement.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/csv.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/formats/md5.h"
#include "foundation/os/login_name.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "ledger/bank_import.h"
#include "ledger/reconciliation.h"

namespace {

// An upper-case keyword, since LIsFeeDescription raises the description to upper case before it
// searches; a keyword with a lower-case letter would not be found.
const char* const kFeeKeywords[] = {"FEE"};

// Days since 1970-01-01 of a stored date (the civil calendar, no time zone involved).
int64_t DayNumber(const char* date) {
  // An unreadable date gives a number far below that of a real day. It is half of INT64_MIN so
  // that subtracting it from a real day number, or the reverse, cannot overflow.
  int y = 0, m = 0, d = 0;
  if (sscanf(date, "%d-%d-%d", &y, &m, &d) != 3) return INT64_MIN / 2;
  // January and February count as the end of the year before, so a leap day is the last day of its
  // year. 2024-02-29 becomes year 2023 with doy 365 and gives 19782; 2024-03-01 has year 2024 with
  // doy 0 and gives 19783.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

// A keyword counts wherever it stands, inside a longer word too, so "Service Fees" is a fee. A
// null description is taken as empty and is none.
bool LIsFeeDescription(const char* description) {
  std::string upper(description ? description : "");
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (const char* keyword : kFeeKeywords)
    if (upper.find(keyword) != std::string::npos) return true;
  return false;
}

// The name depends on the account and the description alone, so the file
// AddRecordedStatementTransaction writes for one fee is the one LoadStatement and
// RecordRememberedFee find for the next of the same description.
bool LReconcileModel::RememberedFeePath(const char* description, LShortString& path) const {
  path.Clear();
  LShortString folder, name, escaped;
  if (!IsLoaded() || !LJoinPathIfFits(folder, m_business.DataFolder(), "SavedMatchedTxn")) return false;
  // The result is not looked at, as the folder usually exists already; the directory test at the
  // end decides. A mere lookup therefore creates the folder too.
  mkdir(folder, 0700);
  // Both parts are escaped as record keys are, so no bank text can leave the folder; a long
  // description is named by its digest.
  LAppendEscapedKey(name, m_account);
  name.Append(" - ");
  LAppendEscapedKey(escaped, description);
  // A text that nearly fills its buffer may have been cut, and two long descriptions could then
  // share one name. The digest is taken from the description itself, not from the escaped text.
  if (escaped.Length() > 160 || escaped.Length() + 1 >= LShortString::kSize - 1) {
    char digest[33];
    LMd5String(description, static_cast<int>(strlen(description)), digest);
    escaped.Assign(digest);
  }
  name.Append(escaped.c_str());
  name.Append(".csv");
  return LDirectoryExists(folder) && LJoinPathIfFits(path, folder, name);
}

// Replaces the statement shown before. Each line gets its two keys and its recorded mark, then
// takes the first free ledger row of the same signed amount dated at most a day away; a line left
// without a partner is looked at as a fee.
bool LReconcileModel::LoadStatement(const LBankStatement& statement) {
  if (!IsLoaded()) return false;
  // Links made for the earlier statement, by hand or by matching, point to rows that are about to
  // go, so all ledger rows start unlinked.
  for (LReconcileLedgerRow& row : m_ledger) {
    row.ticked = false;
    row.colour = LReconcileColour::kBlack;
    row.bankMemo.Clear();
  }
  m_statement.clear();
  m_matched = 0;
  // The ledger rows of each amount, in list order, so a line looks only at rows of its amount.
  std::unordered_map<int64_t, std::vector<size_t>> byAmount;
  // Parsed once per ledger row and indexed like m_ledger. These indices and those in byAmount hold
  // because m_ledger does not change its size during the matching.
  std::vector<int64_t> days(m_ledger.size());
  for (size_t i = 0; i < m_ledger.size(); ++i) {
    byAmount[m_ledger[i].amount].push_back(i);
    days[i] = DayNumber(m_ledger[i].date);
  }
  std::map<std::tuple<std::string, int64_t, std::string>, int> seen;
  // A hint: the import and the posting of a line look again under the step lock.
  LRecordedStatementLines recorded(m_business.DataFolder(), m_account.c_str());
  // When the file cannot be read the load goes on, and no line is marked as recorded.
  const bool haveRecorded = recorded.Refresh();
  LShortString statementAccount;
  LStatementAccountOf(statement, statementAccount);
  for (const LBankStatementLine* line = statement.lines.First(); line; line = line->next) {
    LReconcileStatementRow row;
    row.date = line->date;
    row.description.Assign(line->description.View());
    row.amount = line->amount;
    row.id = line->id;
    // The key the import gives the same line, so the two never post it twice.
    LLongString description;
    // The keys are made from this long copy, not from row.description, which is a short string, so
    // that they do not depend on what the row can hold.
    description.AssignText(line->description.View());
    // A new entry starts at 0, so the first line gets ordinal 1. Two lines of the same date,
    // amount -500 and text "ATM" get 1 and 2, which keeps their keys apart when they have no
    // FITID.
    const int ordinal = ++seen[{line->date, line->amount, description.c_str()}];
    LStatementLineKey(statementAccount.c_str(), line->date.c_str(), line->id.c_str(), description.c_str(),
                      line->amount, ordinal, row.lineKey);
    LOlderStatementLineKey(m_account.c_str(), line->date.c_str(), line->id.c_str(), description.c_str(), line->amount,
                           ordinal, row.olderKey);
    row.recorded = haveRecorded && recorded.Has(row.lineKey.c_str(), row.olderKey.c_str());
    const int64_t day = DayNumber(line->date.c_str());
    // Earlier lines take their partners first; a ledger row is matched once.
    static const std::vector<size_t> kNone;
    const auto found = byAmount.find(line->amount);
    for (size_t i : found == byAmount.end() ? kNone : found->second) {
      LReconcileLedgerRow& entry = m_ledger[i];
      if (entry.ticked) continue;
      // Ledger 2024-03-01 (19783) and statement 2024-02-29 (19782) are 1 apart and match; ledger
      // 2024-03-02 would be 2 apart and is passed over. The first row in list order within the
      // window wins, even if a later one has the very same date.
      const int64_t apart = days[i] - day;
      if (apart < -1 || apart > 1) continue;
      entry.ticked = true;
      entry.colour = LReconcileColour::kGreen;
      entry.bankMemo = row.description;
      row.ticked = true;
      row.colour = LReconcileColour::kGreen;
      // The two sides are linked by text, not by index: the line holds the ledger reference and
      // the ledger row the line's description. The unlink methods find the partner through the
      // reference.
      row.ledgerRef = entry.reference;
      ++m_matched;
      break;
    }
    // Only unmatched lines get here. A remembered posting goes before the red mark, so a fee that
    // can be recorded from its file is not coloured red.
    if (!row.ticked) {
      LShortString path;
      if (RememberedFeePath(row.description, path) && LFileExists(path)) row.remembered = true;
      else if (LIsFeeDescription(row.description)) row.colour = LReconcileColour::kRed;
    }
    m_statement.push_back(row);
  }
  // A statement without a balance leaves the earlier value of m_newStatementBalance standing.
  if (statement.hasBalance) m_newStatementBalance = statement.ledgerBalance;
  return true;
}

// The caller must have checked statementRow. It runs once for each line of the transaction on this
// account, so a transaction with two such lines adds two ledger rows of one reference.
void LReconcileModel::AddMatchedLedgerRow(const LLedgerLine& line, const char* date, const char* reference,
                                          size_t statementRow) {
  LReconcileStatementRow& partner = m_statement[statementRow];
  LReconcileLedgerRow row;
  row.ticked = true;
  row.colour = LReconcileColour::kGreen;
  row.date = date;
  row.reference = reference;
  row.description = line.description;
  row.amount = line.amount;
  row.bankMemo = partner.description;
  m_ledger.push_back(row);
  partner.ticked = true;
  partner.colour = LReconcileColour::kGreen;
  partner.ledgerRef = reference;
}

// Builds the transaction from the remembered file, under the statement line's date, and checks it
// before a lock is taken or a reference drawn. The rows of the model change only after the commit,
// so each failure leaves them as they were.
LOperationOutcome LReconcileModel::RecordRememberedFee(size_t index, const char* userName) {
  if (index >= m_statement.size() || !m_statement[index].remembered || m_statement[index].recorded)
    return LOperationOutcome::Refused(118, "Statement", "No remembered transaction is offered for this line.");
  LReconcileStatementRow& row = m_statement[index];
  LShortString path;
  LLongString text;
  if (!RememberedFeePath(row.description, path) || !LReadWholeFile(path, text))
    return LOperationOutcome::Failed("The remembered transaction cannot be read.");
  bool payment = true, first = true;
  struct Posting {
    LShortString account, description;
    int64_t amount;
  };
  std::vector<Posting> postings;
  std::string all(text.View());
  size_t start = 0;
  while (start < all.size()) {
    // Either character ends a line. In a file with CR LF endings the line feed then yields an
    // empty line, which is skipped below.
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    LCsvFieldTokenizer fields(line.c_str());
    LShortString a, b, c, d;
    // In the first line a is the payment flag. In the others a is the date of the earlier posting,
    // which is not used, and b, c and d are account, description and amount.
    fields.TakeFields(&a, &b, &c, &d);
    if (first) {
      payment = atoi(a.c_str()) == 1;
      first = false;
      continue;
    }
    int64_t amount = 0;
    if (!m_business.ParseMoneyChecked(d.c_str(), &amount))
      return LOperationOutcome::Failed("The remembered transaction holds an amount that cannot be read.");
    postings.push_back({b, c, amount});
  }
  LLedgerTransaction txn(row.date, "N", payment ? "Payments" : "Receipts");
  const char* user = userName ? userName : LOsAccountLoginName();
  for (const Posting& p : postings) txn.AddLine(p.account, p.description, p.amount, user, "", "");
  LShortString error;
  if (!LCheckLedgerTransaction(m_business.DataFolder(), txn, error)) {
    std::string message = "The remembered transaction cannot be recorded: ";
    message += error.c_str();
    return LOperationOutcome::Failed(message.c_str());
  }
  {
    // The lock is declared before the step, so on every way out the step ends first and the lock
    // is released after it.
    LBooksLock books;
    if (!books.Acquire(m_business.DataFolder(), LBooksLock::kPosting))
      return LOperationOutcome::Failed("The books are in use by a balance rebuild or an account number change.");
    LRecordStoreStep step;
    LShortString reference;
    if (!NewLedgerReference(m_business.DataFolder(), payment ? LLedgerJournal::kPayments : LLedgerJournal::kReceipts,
                            reference))
      return LOperationOutcome::Failed("The journal's reference counter could not be stored.");
    txn.m_reference = reference;
    // The lines were added with an empty reference, because the number is drawn only inside the
    // step; the transaction and its lines must carry the same one.
    for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) line->reference = reference;
    if (!PostLedgerTransaction(m_business, txn, error)) return LOperationOutcome::Failed(error.c_str());
    if (!step.Commit()) return LOperationOutcome::NotDurable("The remembered transaction could not be recorded.");
  }
  row.recorded = true;
  for (const LLedgerLine* line = txn.m_lines.First(); line; line = line->next)
    if (line->account == m_account) AddMatchedLedgerRow(*line, txn.m_date, txn.m_reference, index);
  return LOperationOutcome::Saved();
}

// The sign chooses the kind and the amount is given without it: -1250 becomes a payment of 1250.
// For an index out of range values holds the defaults.
bool LReconcileModel::StatementTransactionPresets(size_t index, LCashTransactionValues& values) const {
  values = LCashTransactionValues();
  if (index >= m_statement.size()) return false;
  const LReconcileStatementRow& row = m_statement[index];
  values.payment = row.amount < 0;
  values.date = row.date;
  values.account = m_description;
  values.memo.AssignText(row.description.c_str());
  values.reference = values.payment ? "PMT[AUTO]" : "REC[AUTO]";
  m_business.FormatMoney(row.amount < 0 ? -row.amount : row.amount, values.amount);
  return true;
}

// The transaction is in the books already when this is called. False therefore means only that the
// fee could not be remembered (or a bad index); the line is still marked as recorded and linked.
bool LReconcileModel::AddRecordedStatementTransaction(size_t index, const LLedgerTransaction& transaction) {
  if (index >= m_statement.size()) return false;
  LReconcileStatementRow& row = m_statement[index];
  bool ok = true;
  if (LIsFeeDescription(row.description)) {
    // The postings are remembered anew, replacing what an earlier fee of this description left.
    std::string text;
    LCsvRowWriter writer;
    // RecordRememberedFee reads this layout, so both must change together: first the flag and the
    // date, then for each posting its date, account, description and amount.
    writer.AddField(strcmp(transaction.m_journal.c_str(), "Payments") == 0 ? "1" : "0");
    writer.AddField(transaction.m_date);
    (void)writer.EndRow(-1);
    text.append(writer.Row(), writer.Length());
    for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) {
      LShortString amount;
      m_business.FormatMoney(line->amount, amount);
      LCsvRowWriter posting;
      posting.AddField(transaction.m_date);
      posting.AddField(line->account);
      posting.AddField(line->description);
      posting.AddField(amount);
      (void)posting.EndRow(-1);
      text.append(posting.Row(), posting.Length());
    }
    LShortString path;
    ok = RememberedFeePath(row.description, path) && LReplaceFileWith(path, text.data(), text.size(), 0600);
  }
  row.recorded = true;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next)
    if (line->account == m_account) AddMatchedLedgerRow(*line, transaction.m_date, transaction.m_reference, index);
  return ok;
}

// The index is not checked, so it must be in range. An empty ledgerRef is passed over, or a row
// without a reference would match each unlinked line.
void LReconcileModel::UnlinkLedgerRow(size_t index) {
  LReconcileLedgerRow& row = m_ledger[index];
  for (LReconcileStatementRow& partner : m_statement) {
    if (partner.ledgerRef.IsEmpty() || partner.ledgerRef != row.reference) continue;
    partner.ledgerRef.Clear();
    partner.ticked = false;
    partner.colour = LReconcileColour::kBlack;
    break;
  }
  row.ticked = false;
  row.bankMemo.Clear();
  row.colour = LReconcileColour::kBlack;
}

void LReconcileModel::UnlinkStatementRow(size_t index) {
  LReconcileStatementRow& row = m_statement[index];
  if (!row.ledgerRef.IsEmpty()) {
    // The partner is sought by row.ledgerRef, so this has to come before the link is cleared.
    for (LReconcileLedgerRow& partner : m_ledger) {
      if (partner.reference != row.ledgerRef) continue;
      partner.bankMemo.Clear();
      partner.ticked = false;
      partner.colour = LReconcileColour::kBlack;
      break;
    }
  }
  row.ledgerRef.Clear();
  row.ticked = false;
  row.colour = LReconcileColour::kBlack;
}

namespace {

// LinkRowByDropDown over either list: own's row takes choice (the key of a row of other) as its
// link; the first unticked row of other with that key is linked back; the row linked before
// loses its link. Refused, unticking the own row, when the chosen row is linked elsewhere.
template <typename Own, typename Other>
bool LinkByDropDown(std::vector<Own>& own, size_t index, LShortString Own::*ownKey, LShortString Own::*ownLink,
                    std::vector<Other>& other, LShortString Other::*otherKey, LShortString Other::*otherLink,
                    const char* choice) {
  if (index >= own.size()) return false;
  Own& row = own[index];
  const std::string chosen = choice ? choice : "";
  // The row of other that links back to this one, noted before links change. An empty own key is
  // left out because it would equal the empty link of each unlinked row.
  long former = -1;
  if (row.ticked && !(row.*ownKey).IsEmpty())
    for (size_t i = 0; i < other.size(); ++i)
      if (other[i].*otherLink == row.*ownKey) former = static_cast<long>(i);
  if (!chosen.empty()) {
    for (const Other& candidate : other) {
      if (candidate.*otherKey == chosen.c_str() && !(candidate.*otherLink).IsEmpty() &&
          !(candidate.*otherLink == row.*ownKey)) {
        row.ticked = false;
        row.*ownLink = " ";
        return false;
      }
    }
    row.ticked = true;
    row.colour = LReconcileColour::kBlue;
    (row.*ownLink).Assign(chosen.c_str());
    for (size_t i = 0; i < other.size(); ++i) {
      Other& partner = other[i];
      // Several rows may share a key, such as equal bank descriptions; the choice then takes the
      // first that is still free.
      if (partner.ticked || !(partner.*otherKey == chosen.c_str())) continue;
      partner.*otherLink = row.*ownKey;
      partner.ticked = true;
      if (static_cast<long>(i) == former) former = -1;
      break;
    }
  } else {
    (row.*ownLink).Clear();
    row.colour = LReconcileColour::kBlack;
    row.ticked = false;
  }
  // With a row linked to "A", choosing "B" frees A's row here. Choosing "A" again passes over its
  // ticked row above, and the key test here keeps that link.
  if (former >= 0 && !(other[former].*otherKey == chosen.c_str())) {
    (other[former].*otherLink).Clear();
    other[former].colour = LReconcileColour::kBlack;
    other[former].ticked = false;
  }
  return true;
}

}  // namespace

// The choice is a statement line's description, and it is kept in bankMemo.
bool LReconcileModel::LinkLedgerRow(size_t index, const char* choice) {
  return LinkByDropDown(m_ledger, index, &LReconcileLedgerRow::reference, &LReconcileLedgerRow::bankMemo, m_statement,
                        &LReconcileStatementRow::description, &LReconcileStatementRow::ledgerRef, choice);
}

// The mirror of LinkLedgerRow: the choice is a ledger reference, and it is kept in ledgerRef.
bool LReconcileModel::LinkStatementRow(size_t index, const char* choice) {
  return LinkByDropDown(m_statement, index, &LReconcileStatementRow::description, &LReconcileStatementRow::ledgerRef,
                        m_ledger, &LReconcileLedgerRow::reference, &LReconcileLedgerRow::bankMemo, choice);
}
