/*
 * Compares two list cells by the sorted column's kind: amounts and dates as 64-bit keys, others as
 * text ignoring case. Keys of dates shaped like 2024-03-05 are stored per date order, so repeated
 * comparisons skip the parsing.
 */
#include "foundation/formats/amount_sorter.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/formats/date_time.h"

bool LAmountListViewSorter::IsAmountColumn(int column) const {
  return std::find(m_amountColumns.begin(), m_amountColumns.end(), column) != m_amountColumns.end();
}

bool LAmountListViewSorter::IsDateColumn(int column) const {
  return std::find(m_dateColumns.begin(), m_dateColumns.end(), column) != m_dateColumns.end();
}

int LAmountListViewSorter::Compare(const char* a, const char* b) {
  int column = GetSortColumn();
  int c;
  int64_t ka = 0, kb = 0;
  // The column alone decides SortKey's result, so both cells have a key or neither does.
  if (SortKey(column, a, &ka) && SortKey(column, b, &kb))
    c = ka < kb ? -1 : (ka > kb ? 1 : 0);
  else
    c = strcasecmp(a ? a : "", b ? b : "");
  // Kept to -1 or 1 so that the negation below cannot overflow.
  if (c != 0) c = c < 0 ? -1 : 1;
  return IsSortAscending() ? c : -c;
}

bool LAmountListViewSorter::SortKey(int column, const char* text, int64_t* key) const {
  if (IsAmountColumn(column)) {
    *key = m_settings ? m_settings->ParseMoney(text ? text : "") : 0;
    return true;
  }
  if (IsDateColumn(column)) {
    const char* date = text ? text : "";
    int64_t day = -1;
    // One non-digit leaves day at -1: 2024-03-05 gives 20240305, 2024-0x-05 gives -1.
    if (std::strlen(date) == 10 && date[4] == '-' && date[7] == '-') {
      day = 0;
      for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        day = date[i] >= '0' && date[i] <= '9' && day >= 0 ? day * 10 + (date[i] - '0') : -1;
    }
    if (day >= 0) {
      // Orders 0 to 15 fit below the factor and keep their entries apart: 20240305 in order 1
      // gives 323844881.
      const int64_t memo = day * 16 + m_dateOrder;
      if (auto found = m_storedDays.find(memo); found != m_storedDays.end()) {
        *key = found->second;
        return true;
      }
      LTime t = 0;
      LParseFreeDateInOrder(&t, date, m_dateOrder);
      m_storedDays.emplace(memo, t);
      *key = t;
      return true;
    }
    LTime t = 0;
    LParseFreeDateInOrder(&t, date, m_dateOrder);
    *key = t;
    return true;
  }
  return false;
}
