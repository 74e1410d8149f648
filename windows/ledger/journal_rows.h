#pragma once
// What the journal list and the general-ledger view share: their columns ("Date" ... "User"), the
// sorter that orders the account and the two amounts as numbers, and the rows made from ledger
// lines (date, journal, reference, description, account, the account's description, the amount's
// magnitude as money under Debit (zero or more) or Credit, the line's user).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/text/list_sorter.h"
#include "graphics/color.h"
#include "ledger/journal_lines.h"
#include "ui/controls/list_view.h"

class LProfile;

// The columns of both lists.
namespace LJournalRowIds {
enum : int { kColDate = 0, kColJournal, kColRef, kColDescription, kColAccount, kColAccountDescription, kColDebit,
             kColCredit, kColUser };
}  // namespace LJournalRowIds
extern const LVColDynamicGlobal kLJournalRowColumns[];

// Dates as stored (YYYY-MM-DD) order as text; the account by its number, Debit and Credit as money.
class LJournalRowSorter : public LListViewSorter {
 public:
  explicit LJournalRowSorter(const LProfile& profile) : LListViewSorter(-1), m_profile(profile) {}
  bool SortKey(int column, const char* text, int64_t* key) const override;

 private:
  const LProfile& m_profile;
};

// The rows of ledger lines, the account descriptions read once.
class LJournalRows {
 public:
  explicit LJournalRows(const LProfile& profile);
  // Appends the line's row to the list; its index.
  int Add(LWindow* window, int listId, const LJournalRowLine& line);
  const std::string& DescriptionOf(const char* account) const;

 private:
  const LProfile& m_profile;
  std::unordered_map<std::string, std::string> m_descriptions;
};

// The general-ledger view's row colour by the last character of the account number (16-bit
// components): from a grey of 190, red rises by 20 a step over the digits 0 to 2, green over 3 to
// 5, blue by 15 over 6 to 9; black for any other character.
LRGBColor LAccountRowColor(const char* account);
