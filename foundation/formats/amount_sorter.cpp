#include "foundation/formats/amount_sorter.h"

#include <strings.h>

#include <algorithm>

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
  if (SortKey(column, a, &ka) && SortKey(column, b, &kb))
    c = ka < kb ? -1 : (ka > kb ? 1 : 0);
  else
    c = strcasecmp(a ? a : "", b ? b : "");
  if (c != 0) c = c < 0 ? -1 : 1;
  return IsSortAscending() ? c : -c;
}

bool LAmountListViewSorter::SortKey(int column, const char* text, int64_t* key) const {
  if (IsAmountColumn(column)) {
    *key = m_settings ? m_settings->ParseMoney(text ? text : "") : 0;
    return true;
  }
  if (IsDateColumn(column)) {
    LTime t = 0;
    LParseFreeDateInOrder(&t, text ? text : "", m_dateOrder);
    *key = t;
    return true;
  }
  return false;
}
