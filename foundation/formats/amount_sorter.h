#pragma once
// LAmountListViewSorter: the sorter of list windows whose columns hold money amounts and dates.
// Cells of an amount column are ordered by their amount in the business's regional settings,
// cells of a date column by the date they name in the date order given, and every other column
// by its text ignoring letter case. Amounts and dates are sort keys, read once per row.
//
// The sorter keeps a pointer to the settings; they must outlive it. Thread of its list only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/formats/money.h"
#include "foundation/text/list_sorter.h"

class LAmountListViewSorter : public LListViewSorter {
 public:
  // dateOrder: one of LDateOrder, used for the date columns.
  LAmountListViewSorter(const LRegionalSettings* settings, int dateOrder, int sortColumn = 0)
      : LListViewSorter(sortColumn), m_settings(settings), m_dateOrder(dateOrder) {}

  void AddAmountColumn(int column) { m_amountColumns.insert(m_amountColumns.begin(), column); }
  void AddDateColumn(int column) { m_dateColumns.push_back(column); }
  bool IsAmountColumn(int column) const;
  bool IsDateColumn(int column) const;

  // Text columns: strcasecmp order, negated for a descending sort; ties are equal (0).
  int Compare(const char* a, const char* b) override;
  // Amount columns: the amount in minor units (text that is no amount counts as 0); date
  // columns: the time value of the date (0 when the text names none, so those go first).
  bool SortKey(int column, const char* text, int64_t* key) const override;

 private:
  const LRegionalSettings* m_settings;
  int m_dateOrder;
  std::vector<int> m_amountColumns;  // newest first; only membership matters
  std::vector<int> m_dateColumns;
  // The time values of the stored dates ("YYYY-MM-DD") read so far: a list of thousands of rows
  // holds a few hundred days, and reading a date into a time is the dear part of its key.
  mutable std::unordered_map<int64_t, int64_t> m_storedDays;
};
