#pragma once
// Sorting the rows of a list by the texts of one column: the natural text comparison, the sort
// state a list answers (which column, which direction), and LListViewSorter, the sort object a
// list window hands its list. A sorter either compares two cell texts, or turns each text into a
// number once (a sort key), so a list of many rows parses every cell only once.
//
// A sorter belongs to the thread of its list; nothing here takes a lock.

#include <cstdint>

// Compares two UTF-8 texts ignoring letter case, with runs of decimal digits compared by value
// (any length: by the run's length without leading zeros, then digit by digit). Two runs of the
// same value continue the comparison after them, except that when both end their texts, the run
// with more leading zeros is greater. A text is less than a longer text that begins with it.
// Returns -1, 0 or 1. Null counts as an empty text.
int LCompareNatural(const char* a, const char* b);

// What a list answers about its current sort.
class LListSortState {
 public:
  // The data column of the current sort (0 when none was set).
  virtual int GetSortColumn() const = 0;
  virtual bool IsSortAscending() const = 0;

 protected:
  ~LListSortState() = default;
};

class LListViewSorter {
 public:
  LListViewSorter() = default;
  // sortColumn -1: the list is not sorted when the sorter is attached.
  explicit LListViewSorter(int sortColumn) : m_sortColumn(sortColumn) {}
  virtual ~LListViewSorter() = default;

  // The order of two cell texts of the sort column, already turned for the direction: negative
  // when a goes first, 0 when the two are equal, positive when b goes first. It must be a strict
  // weak order. The default is LCompareNatural, negated for a descending sort.
  virtual int Compare(const char* a, const char* b);
  // Runs before each sort; empty by default.
  virtual void BeforeSort(int column, bool ascending) {}
  // When the sorter orders the cells of column by a number, writes that number for text and
  // returns true; the list then computes each row's key once and orders the keys (ascending or
  // descending as its sort says) instead of calling Compare. False (the default) means Compare.
  virtual bool SortKey(int column, const char* text, int64_t* key) const { return false; }
  // The key of one row when SortKey said the column sorts by keys, given the row's data word of
  // that column too (a sorter that knows its rows by their data words); SortKey of the text by
  // default.
  virtual bool RowSortKey(int column, const char* text, uint64_t data, int64_t* key) const {
    (void)data;
    return SortKey(column, text, key);
  }

  // The list the sorter is attached to (its sort state), or null.
  void SetList(const LListSortState* list) { m_list = list; }
  const LListSortState* List() const { return m_list; }
  // The column the list is sorted by when the sorter is attached (-1: none).
  int InitialSortColumn() const { return m_sortColumn; }
  void InitWithColumn(int column) { m_sortColumn = column; }
  int GetSortColumn() const { return m_list ? m_list->GetSortColumn() : m_sortColumn; }
  bool IsSortAscending() const { return m_list ? m_list->IsSortAscending() : true; }

  // The data words of the two rows being compared, set by the list before each Compare.
  uint64_t m_data1 = 0;
  uint64_t m_data2 = 0;

 private:
  const LListSortState* m_list = nullptr;
  int m_sortColumn = 0;
};
