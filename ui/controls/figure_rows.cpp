// The rows of a document list over its figures: the cells read alone.
#include "ui/controls/figure_rows.h"

#include <cstring>

#include "business/context/profile.h"
#include "foundation/store/record_file.h"
#include "foundation/text/string.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/parallel_parts.h"

void LFigureRows::FormatTotal(const Row& row, std::string& text) const {
  LShortString amount;
  m_business.FormatMoney(row.total, amount, " ");
  text = amount.c_str();
}

const char* LFigureRows::FieldText(std::string_view text, const char* field) {
  std::string_view written;
  (void)LRecordTextWrittenField(text, field, &written);
  if (written.size() < sizeof m_field && !LHasUrlEscapes(written)) {
    // A field the text lacks is an empty view without data.
    if (!written.empty()) memcpy(m_field, written.data(), written.size());
    m_field[written.size()] = 0;
    return m_field;
  }
  LDecodeRecordTextValue(written, m_cell);
  return m_cell.c_str();
}

void LFigureRows::KeyLastRow() {
  Row& added = m_rows.back();
  const Cell* cell = m_cells;
  while (cell->column >= 0 && cell->column != m_keyColumn) ++cell;
  // A field as stored is read in place, while the row's text is in cache.
  if (cell->column >= 0 && cell->field && strcmp(cell->field, "Total") != 0) {
    added.keyed = m_keySorter->SortKey(m_keyColumn, FieldText(added.Text(), cell->field), &added.sortKey);
    return;
  }
  CellText(m_rows.size() - 1, m_keyColumn, m_keyText);
  added.keyed = m_keySorter->SortKey(m_keyColumn, m_keyText.c_str(), &added.sortKey);
}

void LFigureRows::AddBesideListMemory(size_t rows, const std::function<void()>& add) {
  Reserve(rows);
  // Below some thousands of rows the list's memory costs less than a thread.
  constexpr size_t kRowsWorthAThread = 4096;
  if (LParallelPartCount(rows, kRowsWorthAThread, 2) < 2) {
    add();
    return;
  }
  LRunParallelParts(2, [&](size_t part) {
    if (part == 0)
      add();
    else
      LCocoaListViewRowModel::PrepareBlock(rows);
  });
}

int64_t LFigureRows::Add(const LDocumentFigures& figures) {
  const int64_t total = LParseInt64(FieldText(figures.text, "Total"));
  Push(figures, total);
  return total;
}

void LFigureRows::Push(const LDocumentFigures& figures, int64_t total) {
  m_rows.push_back({&figures, total});
  if (m_keySorter) KeyLastRow();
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
    text = m_rows[row].Key();
  } else if (strcmp(cell->field, "Total") == 0) {
    FormatTotal(m_rows[row], text);
  } else {
    // A sort reads the cell of every row: one text is decoded into, not one made a cell.
    (void)LRecordTextField(m_rows[row].Text(), cell->field, m_cell);
    text = m_cell.c_str();
  }
}
