// The rows of a document list over its figures: the cells read alone.
#include "ui/controls/figure_rows.h"

#include <cstring>

#include "business/context/profile.h"
#include "foundation/store/record_file.h"
#include "foundation/text/string.h"

void LFigureRows::FormatTotal(const Row& row, std::string& text) const {
  LShortString amount;
  m_business.FormatMoney(row.total, amount, " ");
  text = amount.c_str();
}

void LFigureRows::Add(const LDocumentFigures& figures, int64_t total) {
  m_rows.push_back({figures.key, figures.text, total});
  if (!m_keySorter) return;
  Row& added = m_rows.back();
  CellText(m_rows.size() - 1, m_keyColumn, m_keyText);
  added.keyed = m_keySorter->SortKey(m_keyColumn, m_keyText.c_str(), &added.sortKey);
}

bool LFigureRows::CellSortKey(uint64_t row, int column, const LListViewSorter& sorter, int64_t* key) {
  if (row >= m_rows.size() || column != m_keyColumn || &sorter != m_keySorter || !m_rows[row].keyed) return false;
  *key = m_rows[row].sortKey;
  return true;
}

void LFigureRows::CellText(uint64_t row, int column, std::string& text) {
  const Cell* cell = m_cells;
  while (cell->column >= 0 && cell->column != column) ++cell;
  if (row >= m_rows.size() || cell->column < 0) {
    LListRowSource::CellText(row, column, text);
  } else if (!cell->field) {
    text = m_rows[row].key;
  } else if (strcmp(cell->field, "Total") == 0) {
    FormatTotal(m_rows[row], text);
  } else {
    // A sort reads the cell of every row: one text is decoded into, not one made a cell.
    (void)LRecordTextField(m_rows[row].text, cell->field, m_cell);
    text = m_cell.c_str();
  }
}
