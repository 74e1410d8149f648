#pragma once
// The rows of a document list as its table's figures gave them (LReadListFigures): each row's key
// and record text, read where the figures stand, and its Total, taken as the list is filled. The texts of a row are made when the
// list first reads them (RowTexts, the list's own), so a book of 50,000 documents makes the texts
// of the rows on the screen; the cells that are the key, the amount or a field as stored are read
// alone (sorting reads one column of every row).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/os/fresh_memory.h"
#include "foundation/text/string.h"
#include "platform/views/list_view.h"

class LProfile;

class LFigureRows : public LListRowSource {
 public:
  // A column read alone: the key (field null), the Total as money (field "Total") or a field as
  // stored; ended by a column below 0.
  struct Cell {
    int column;
    const char* field;
  };
  // cells lives as long as the rows (a list's table of constants).
  LFigureRows(LProfile& business, const Cell* cells) : m_business(business), m_cells(cells) {}
  // The figures the rows are taken from, kept while the rows are (a list's figures may be shared
  // with other readers, LReadListFigures).
  void Hold(std::shared_ptr<const LFigureList> figures) { m_held.push_back(std::move(figures)); }
  // The key sorter gives the cells of column is worked out as each row is added, while its figures
  // are at hand, so that a sort by that column reads no text (the sorter outlives the rows, and
  // its keys follow from the text alone).
  void KeepSortKeys(int column, const LListViewSorter* sorter) {
    m_keyColumn = column;
    m_keySorter = sorter;
  }
  void Reserve(size_t rows) { m_rows.reserve(m_rows.size() + rows); }
  // Runs add, which adds at most rows rows, while the memory of as many list rows is made ready
  // on another processor (LCocoaListViewRowModel::PrepareBlock), when there are enough to pay.
  void AddBesideListMemory(size_t rows, const std::function<void()>& add);
  // A row of figures that Hold keeps, its Total read from its text; answers the Total.
  int64_t Add(const LDocumentFigures& figures);
  // The same for a list that shows no Total (its rows' totals are 0): nothing is read.
  void AddWithoutTotal(const LDocumentFigures& figures) { Push(figures, 0); }
  uint64_t Count() const { return m_rows.size(); }
  void CellText(uint64_t row, int column, std::string& text) override;
  bool CellSortKey(uint64_t row, int column, const LListViewSorter& sorter, int64_t* key) override;

 protected:
  struct Row {
    const LDocumentFigures* figures;
    const std::string& Key() const { return figures->key; }
    std::string_view Text() const { return figures->text; }
    int64_t total = 0;
    int64_t sortKey = 0;  // of the key column, when keyed
    bool keyed = false;
  };
  // The row's Total as the list shows it.
  void FormatTotal(const Row& row, std::string& text) const;
  LProfile& m_business;
  std::vector<Row, LHugePageAllocator<Row>> m_rows;

 private:
  // The value of field in a record text, decoded: as it stands when it holds no escapes and fits
  // the buffer, else in m_cell. Valid until the next call.
  const char* FieldText(std::string_view text, const char* field);
  // Adds the row, keyed when a column's keys are kept.
  void Push(const LDocumentFigures& figures, int64_t total);
  // Works out the key of the kept column for the row just added.
  void KeyLastRow();
  char m_field[64];
  const Cell* m_cells;
  int m_keyColumn = -1;
  const LListViewSorter* m_keySorter = nullptr;
  std::string m_keyText;
  std::vector<std::shared_ptr<const LFigureList>> m_held;
  LLongString m_cell;  // the last cell read alone, decoded
};
