// The journal CSV import (rows checked and gathered, transactions posted whole after the last row)
// and the journal CSV export.
#include "imports/journal_csv.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "imports/contact_csv.h"

// Turns CSV rows into ledger transactions and ledger lines back into CSV rows. For an import,
// BeginRow empties the cells, SetField fills them by their position in this table, SaveRow checks
// the row and adds it to the group of its date and reference, and EndImport balances and posts the
// groups once the last row is in. The table's order is therefore fixed: SetField and SaveRow use
// its positions as plain numbers, so moving an entry means changing them too. The export reads the
// ledger directly and shares none of the import's state.
const LCsvImportField kLJournalCsvFields[] = {
    {"Date", 0},       {"(required) Journal", 1},   {"(required) Reference", 1},
    {"(required) Description", 1}, {"(required) Account", 1}, {"Account Description", 0},
    {"(required) Debit Amount", 1}, {"(required) Credit Amount", 1}, {"User", 0}, {nullptr, 0}};

namespace {

constexpr const char* kNoAmountText =
    "One or more of the transactions have neither a credit amount nor a debit amount. A credit or debit is required "
    "for each transaction in the journal.";

std::string Upper(const char* text) {
  std::string out(text);
  // The cast matters: toupper is undefined for the negative values a plain char can hold.
  for (char& c : out) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void LJournalFromCsvText(const char* text, LShortString& out) {
  // The order of the words decides when a cell holds several: "Sales Receipt" gives "Receipts",
  // because "receipt" is tried before "sale".
  static const char* const kWords[][2] = {{"payment", "Payments"}, {"receipt", "Receipts"}, {"sale", "Sales"},
                                          {"purchase", "Purchases"}, {"general", "General"}};
  std::string lower(text ? text : "");
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  out.Clear();
  for (const auto& word : kWords) {
    if (lower.find(word[0]) != std::string::npos) {
      out.Assign(word[1]);
      return;
    }
  }
}

LJournalCsvImportTarget::LJournalCsvImportTarget(LProfile& profile, const char* today, const char* user)
    : LCsvImportTarget("TransactionCSVImport", kLJournalCsvFields), m_profile(profile), m_today(today), m_user(user) {}

int LJournalCsvImportTarget::BeginRow(LWaitHandler&) {
  // A field that is not set for this row must read as empty, not as the value the row before left
  // behind.
  for (LShortString& cell : m_cells) cell.Clear();
  m_debit = m_credit = 0;
  m_badAmount = false;
  return kCsvRowGoOn;
}

int LJournalCsvImportTarget::SetField(LWaitHandler&, int field, const char* text) {
  if (field < 0 || field >= 9) return kCsvRowGoOn;
  LShortString& cell = m_cells[field];
  cell.Assign(text);
  if (field != 0) LTrimSpaces(cell.Buffer());
  // The cell is replaced by the ledger's own journal name. Text without a known word leaves it
  // empty, and SaveRow then refuses the row for a missing field.
  if (field == 1) {
    LShortString journal;
    LJournalFromCsvText(cell.c_str(), journal);
    cell = journal;
  } else if (field == 2 && strchr(cell.c_str(), '[')) {
    // An automatic reference ("GJ[AUTO]") names no transaction of the file.
    cell.Clear();
  } else if (field == 6 || field == 7) {
    // Debits are kept positive and credits negative, so a transaction balances when its plain sum
    // is zero.
    int64_t amount = 0;
    if (!LCsvLedgerAmount(m_profile, cell.c_str(), &amount, m_rowError)) {
      m_badAmount = true;
      return kCsvRowFailed;
    }
    (field == 6 ? m_debit : m_credit) = field == 6 ? amount : -amount;
  }
  return kCsvRowGoOn;
}

int LJournalCsvImportTarget::SaveRow(LWaitHandler&) {
  // An amount of zero counts as none. This test comes before the required fields, so a row lacking
  // both gets the message about amounts.
  if (m_debit == 0 && m_credit == 0) return RefuseRow(kNoAmountText);
  if (m_cells[2].IsEmpty() || m_cells[4].IsEmpty() || m_cells[3].IsEmpty() || m_cells[1].IsEmpty())
    return RefuseRow(kJournalCsvRequired);
  LShortString date;
  if (m_cells[0].IsEmpty()) {
    date = m_today;
  } else if (!LCanonicalLedgerDate(m_cells[0].c_str(), date)) {
    LShortString text;
    LFormatShortText(text, "The date, %s, is not in a valid date format. Dates need to be in YYYY-MM-DD format.",
                     m_cells[0].c_str());
    return RefuseRow(text.c_str());
  }
  // The upper-case reference makes "gj1" and "GJ1" of one date the same transaction; the group
  // itself keeps the spelling and the journal of its first row.
  const std::pair<std::string, std::string> key(date.c_str(), Upper(m_cells[2].c_str()));
  auto found = m_groupIndex.find(key);
  if (found == m_groupIndex.end()) {
    // The index stores a position and not a pointer, because a later push_back may move the groups
    // in memory.
    found = m_groupIndex.emplace(key, m_groups.size()).first;
    Group group;
    group.date = date.c_str();
    group.reference = m_cells[2].c_str();
    group.journal = m_cells[1].c_str();
    m_groups.push_back(std::move(group));
  }
  Group& group = m_groups[found->second];
  // The row numbers are kept since the outcome of a row is only known in EndImport, where
  // FailGroup has to mark all of them.
  group.rows.push_back(CurrentRow());
  group.lines.push_back({m_cells[4].c_str(), m_cells[3].c_str(),
                         m_cells[8].IsEmpty() ? m_user.c_str() : m_cells[8].c_str(),
                         m_debit != 0 ? m_debit : m_credit});
  return kCsvRowGoOn;
}

void LJournalCsvImportTarget::FailGroup(const Group& group, const char* reason) {
  for (int row : group.rows) FailRow(row, reason);
}

void LJournalCsvImportTarget::EndImport(LWaitHandler& waiter) {
  // First the balance of each transaction; whether its reference is new on its date is checked as
  // it is posted, inside the store step, so a posting of another process cannot come between.
  std::vector<const Group*> ready;
  for (const Group& group : m_groups) {
    int64_t sum = 0;
    bool overflow = false;
    // The addition stands before the || so that it runs for every line, and an overflow once seen
    // stays set: a wrapped sum that came back to zero must not pass as balanced. Lines of 100, -60
    // and -40 sum to 0 and pass.
    for (const Group::Line& line : group.lines) overflow = __builtin_add_overflow(sum, line.amount, &sum) || overflow;
    LShortString reason;
    if (overflow || sum != 0) {
      m_unbalanced.push_back(group.reference);
      LFormatShortText(reason, "The transaction %s of %s is not balanced and was not saved.", group.reference.c_str(),
                       group.date.c_str());
      FailGroup(group, reason.c_str());
      continue;
    }
    // These pointers stay valid because m_groups is not changed until it is cleared at the end.
    ready.push_back(&group);
  }
  // Then the postings, a few dozen to a store step: their lines and balance moves reach the disk
  // together, and a crash keeps every transaction of a step or none.
  for (size_t first = 0; first < ready.size(); first += kTransactionsPerStep) {
    // With 150 ready transactions the steps cover 0 to 63, 64 to 127 and 128 to 149.
    const size_t end = std::min(ready.size(), first + kTransactionsPerStep);
    std::vector<const Group*> posted;
    bool durable = true;
    {
      LRecordStoreStep step;
      for (size_t i = first; i < end; ++i) {
        const Group& group = *ready[i];
        // After a cancel the loop goes on instead of breaking, so that the transactions left over
        // have their rows marked as well. Those already posted in this step are still committed
        // below.
        if (waiter.Idle()) {
          FailGroup(group, "User cancelled import process");
          continue;
        }
        LLedgerTransaction transaction(group.date.c_str(), group.reference.c_str(), group.journal.c_str());
        for (const Group::Line& line : group.lines) {
          (void)transaction.AddLine(line.account.c_str(), line.description.c_str(), line.amount, line.user.c_str(),
                                    "", "");
        }
        LShortString error;
        // A refused transaction fails alone; the others of the step are still tried.
        if (!PostNewLedgerTransaction(m_profile, transaction, error)) {
          FailGroup(group, error.IsEmpty() ? "The transaction could not be posted." : error.c_str());
          continue;
        }
        // Not yet a success: the rows' fate hangs on the commit of the whole step.
        posted.push_back(&group);
      }
      durable = step.Commit();
    }
    // Only a committed step counts as posted. If the commit failed, the rows of each transaction
    // in it fail with the same reason.
    for (const Group* group : posted) {
      if (durable) {
        m_posted.emplace_back(group->date, group->reference);
      } else {
        FailGroup(*group, kRowNotDurable);
      }
    }
  }
  // The gathered rows are dropped, while m_unbalanced and m_posted stay for the caller to read
  // after the run.
  m_groups.clear();
  m_groupIndex.clear();
}

std::string LJournalCsvImportTarget::UnbalancedMessage() const {
  if (m_unbalanced.empty()) return "";
  std::string text = "The following accounts are not balanced and were not saved:\n";
  for (const std::string& reference : m_unbalanced) text += "\n   -" + reference;
  return text;
}

bool ExportJournalToCsv(const LProfile& profile, const LJournalCsvFilter& filter, const char* path,
                        LShortString& error) {
  error.Clear();
  LCsvFileWriter writer;
  if (!profile.IsOpen() || !writer.Open(path, LCsvByteOrderMarkIncluded(profile))) {
    error.Assign(kCsvExportOpenError);
    return false;
  }
  bool written = writer.WriteRow({"Date", "Journal", "Ref", "Description", "Account", "Account Description",
                                  "Debit Amount", "Credit Amount", "User"});
  const bool anyJournal = filter.journal.empty() || strcasecmp(filter.journal.c_str(), "all") == 0;
  LShortString accounts;
  // Without the accounts table the export still runs, with the account descriptions left blank.
  const bool haveAccounts = LOpenTable(accounts, profile.DataFolder(), "Accounts", "ID");
  std::map<std::string, std::string> descriptions;
  LLedgerReader reader;
  for (bool more = reader.Open(profile, filter.start.c_str(), filter.end.c_str()); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    if (!anyJournal && strcasecmp(filter.journal.c_str(), line.journal.c_str()) != 0) continue;
    if (!filter.account.empty() && strcasecmp(filter.account.c_str(), line.account.c_str()) != 0) continue;
    if (!filter.reference.empty() && strcasecmp(filter.reference.c_str(), line.reference.c_str()) != 0) continue;
    // Each account is looked up once. A failed lookup is remembered too, as an empty description.
    auto found = descriptions.find(line.account.c_str());
    if (found == descriptions.end()) {
      LShortString description;
      LDataRecord account;
      if (haveAccounts && account.Load(accounts.c_str(), line.account.c_str())) {
        account.GetString("Description", "", description);
      }
      found = descriptions.emplace(line.account.c_str(), description.c_str()).first;
    }
    LShortString debit, credit;
    // The sign picks the column and is then dropped: -250 is written as a credit of 250.
    if (line.amount > 0) profile.FormatAmount(line.amount, debit);
    if (line.amount < 0) profile.FormatAmount(-line.amount, credit);
    const char* user = line.extras.FindValue("UserName");
    // WriteRow stands first so that it is called for every line, while written keeps an earlier
    // failure.
    written = writer.WriteRow({line.date.c_str(), line.journal.c_str(), line.reference.c_str(),
                               line.description.c_str(), line.account.c_str(), found->second.c_str(), debit.c_str(),
                               credit.c_str(), user ? user : ""}) &&
              written;
  }
  // This has to come before Commit, which is what puts the finished file in the target's place.
  if (reader.SkippedFileCount() > 0) {
    error.Assign("Some ledger day files could not be read; nothing was exported.");
    return false;
  }
  if (!written || !writer.Commit()) {
    error.Assign(kCsvExportOpenError);
    return false;
  }
  return true;
}
