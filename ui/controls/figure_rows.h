#pragma once
// The rows of a document list as its table's figures gave them (LReadListFigures): each row's key,
// its record text and its Total, taken as the list is filled. The texts of a row are made when the
// list first reads them (RowTexts, the list's own), so a book of 50,000 documents makes the texts
// of the rows on the screen; the cells that are the key, the amount or a field as stored are read
// alone (sorting reads one column of every row).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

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
  void Add(std::string key, std::string text, int64_t total) {
    m_rows.push_back({std::move(key), std::move(text), total});
  }
  uint64_t Count() const { return m_rows.size(); }
  void CellText(uint64_t row, int column, std::string& text) override;

 protected:
  struct Row {
    std::string key, text;
    int64_t total = 0;
  };
  // The row's Total as the list shows it.
  void FormatTotal(const Row& row, std::string& text) const;
  LProfile& m_business;
  std::vector<Row> m_rows;

 private:
  const Cell* m_cells;
};
