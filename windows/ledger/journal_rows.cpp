// The journal rows: columns, sorter, the row of a ledger line and the account colours.
#include "windows/ledger/journal_rows.h"

#include <climits>
#include <cstring>

#include "business/context/profile.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"

namespace RowColumn = LJournalRowIds;

// Turns ledger lines into list rows and gives those rows their order and colour. LJournalRows
// reads the account descriptions when it is built, and Add joins a line with its description and
// puts the amount's magnitude under debit or credit. The cells in Add must keep the order of this
// table and of the column constants, because the sorter picks its rule by column index.
const LVColDynamicGlobal kLJournalRowColumns[] = {
    {"Date", 12, 0, false, true},          {"Journal", 10, 0, false},         {"Ref", 10, 0, false},
    {"Description", 17, 0, true},    {"Account", 15, 2, false},         {"Account Description", 15, 0, true},
    {"Debit Amount ", 14, 1, false}, {"Credit Amount ", 14, 1, false},  {"User", 17, 0, false},
    {nullptr, 0, 0, false}};

// True means key holds a number to order by; false leaves the column to its text, which suits the
// stored dates.
bool LJournalRowSorter::SortKey(int column, const char* text, int64_t* key) const {
  if (column == RowColumn::kColDebit || column == RowColumn::kColCredit) {
    // An empty cell sorts before every amount.
    if (!text || !*text || !m_profile.ParseMoneyChecked(text, key)) *key = INT64_MIN;
    return true;
  }
  if (column == RowColumn::kColAccount) {
    int64_t value = 0;
    // Characters other than digits are skipped, so 10-200 sorts as 10200. Once value reaches
    // INT64_MAX / 10 further digits are dropped instead of overflowing.
    for (const char* p = text ? text : ""; *p; ++p)
      if (*p >= '0' && *p <= '9' && value < INT64_MAX / 10) value = value * 10 + (*p - '0');
    *key = value;
    return true;
  }
  return false;
}

LJournalRows::LJournalRows(const LProfile& profile) : m_profile(profile) {
  LShortString folder;
  // Without a data store or an Accounts table the map stays empty and the rows show no account
  // description.
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, "Accounts")) return;
  LShortString description;
  for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
    scan.Record().GetString("Description", "", description);
    m_descriptions[scan.Record().Key()] = description.c_str();
  }
}

const std::string& LJournalRows::DescriptionOf(const char* account) const {
  // Static, so that the reference returned for an unknown account stays valid after the call.
  static const std::string kNone;
  const auto found = m_descriptions.find(account ? account : "");
  return found == m_descriptions.end() ? kNone : found->second;
}

int LJournalRows::Add(LWindow* window, int listId, const LJournalRowLine& line) {
  LShortString debit, credit;
  // An amount of -500 is formatted as 500 into credit and leaves debit empty, and an empty cell
  // sorts below the amounts.
  m_profile.FormatMoney(line.amount < 0 ? -line.amount : line.amount, line.amount < 0 ? credit : debit);
  const char* texts[] = {line.date.c_str(),    line.journal.c_str(),
                         line.reference.c_str(), line.description.c_str(),
                         line.account.c_str(), DescriptionOf(line.account.c_str()).c_str(),
                         debit.c_str(),        credit.c_str(),
                         line.user.c_str()};
  return LListViewAddRowTexts(window, listId, texts, 9);
}

LRGBColor LAccountRowColor(const char* account) {
  const size_t length = account ? strlen(account) : 0;
  const char last = length ? account[length - 1] : 0;
  if (last < '0' || last > '9') return {};
  const int digit = last - '0';
  int red = 190, green = 190, blue = 190;
  // Account 1004 gets green 190 + 20 * (4 - 3) = 210 and 1008 gets blue 190 + 15 * 2 = 220. The
  // highest component, 235 * 256 = 60160, still fits 16 bits.
  if (digit <= 2)
    red += 20 * digit;
  else if (digit <= 5)
    green += 20 * (digit - 3);
  else
    blue += 15 * (digit - 6);
  return {static_cast<uint16_t>(red * 256), static_cast<uint16_t>(green * 256), static_cast<uint16_t>(blue * 256)};
}
