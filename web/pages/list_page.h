#pragma once
// List pages and their tables.
//
// LWebTable is one HTML list table: columns, rows of cells, and the order of the rows. A sorted
// table orders its rows by one column (as text without letter case, or as numbers for the columns a
// row marks numeric), rows of a lower group always first; the order is either kept while rows are
// added (insert in order) or made once when the table is written. A table sorted at writing time
// also carries the attributes that let table.js re-sort it in the browser with the same comparison
// (data-sortcolumn, data-asc on the table; data-sort and the column's index data-column on
// sortable headers, data-numeric on numeric ones; data-group on rows of a group other than 0;
// data-order with each cell's sort key).
//
// Cell texts are HTML and written unchanged: a page puts stored texts into a cell through %H of
// AddCellFormat, or through the link builders, which escape for the place they write to.
//
// LWebListPage is the page base of lists: navigation tabs and sub-links above the list, filter
// drop-downs, date filters and buttons, and the scripts that enable them.
//
// Thread safety: a table and a list page belong to the connection thread of their request.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/string.h"
#include "web/pages/web_page.h"

class LWebRequest;

struct LWebTableColumn {
  LShortString caption;  // HTML
  int width = 0;         // percent; 0 hides the column
  int alignment = 0;     // 0 left, 1 centre, 2 right, 3 centred and not sortable in the browser
  bool browserSortable = false;
  bool status = false;   // the column "Status": its cells are badges
  LShortString title;    // plain text; empty for none
};

// An entry of a column table for LWebTable::SetColumns; the table ends with a null caption.
struct LWebColumnSpec {
  const char* caption;
  int width;
  int alignment;
  bool browserSortable;
  const char* title;
};

struct LWebTableCell {
  explicit LWebTableCell(const char* cellText) : text(cellText ? cellText : "") {}
  LWebTableCell(const char* key, const char* text);
  // The sort key: the text itself unless the cell has a key of its own.
  const char* SortKey() const { return hasKey ? key.c_str() : text.c_str(); }

  // Plain strings: a long list holds thousands of cells, most of them short.
  std::string text;  // HTML
  std::string key;   // at most 63 bytes
  bool hasKey = false;
  char rowLink = 0;  // the letter of the table's row link the cell shows (AddRowLinkCell), '*' for the
                     // row's menu (AddRowMenuCell); 0 for none
};

// A row whose cells order as text.
class LWebTableRowBase {
 public:
  static constexpr size_t kMaxKeyBytes = 63;

  LWebTableRowBase() = default;
  virtual ~LWebTableRowBase() = default;
  LWebTableRowBase(const LWebTableRowBase&) = delete;
  LWebTableRowBase& operator=(const LWebTableRowBase&) = delete;

  // Whether this row comes before other in the order of the row's sort column and direction. A
  // strict weak ordering: rows of a lower group first; a row without a cell at the sort column
  // before one that has it; equal keys are equal.
  virtual bool IsBefore(const LWebTableRowBase& other) const { return IsBeforeText(other); }
  // Whether the row orders the column as numbers.
  virtual bool IsNumericColumn(int64_t column) const { return false; }
  bool IsBeforeText(const LWebTableRowBase& other) const;

  // Appends a cell; the text is HTML, written unchanged.
  void AddCell(const char* text) { m_cells.push_back(std::make_unique<LWebTableCell>(text)); }
  void AddCellWithKey(const char* key, const char* text) {
    m_cells.push_back(std::make_unique<LWebTableCell>(key, text));
  }
  template <typename... Args>
  void AddCellFormat(const char* format, const Args&... args) {
    LLongString& text = CellScratch();
    text.AppendFormat(format, args...);
    AddCell(text.c_str());
  }
  template <typename... Args>
  void AddCellFormatWithSortKey(const char* key, const char* format, const Args&... args) {
    LLongString& text = CellScratch();
    text.AppendFormat(format, args...);
    AddCellWithKey(key, text.c_str());
  }
  // A link to address (with "?" and the row's link parameters when it has them) showing caption;
  // the caption is the sort key.
  void AddLinkCell(const char* address, const char* caption);
  void AddImageLinkCell(const char* address, const char* image, const char* toolTip);
  // The key is value + 2,147,483,647 as ten digits, so that text order is number order.
  void AddCellWithIntSortKey(int32_t value, const char* text);
  // A cell showing the table's row link of letter (LWebTable::AddRowLink) for this row. Row link
  // cells, and empty cells between them, come after the row's other cells.
  void AddRowLinkCell(char letter);
  // A cell holding the row's menu of the table's row links of letters, in their order: one button
  // that opens them as a list, each named by its tool tip. It stands among the row link cells.
  void AddRowMenuCell(const char* letters);
  const std::string& RowMenu() const { return m_rowMenu; }
  // The row's part of its row links' addresses, URL-encoded.
  void SetRowLinkPart(const char* part) { m_rowLinkPart = part ? part : ""; }
  const std::string& RowLinkPart() const { return m_rowLinkPart; }

  // The query appended to the links of the row's link cells (already URL-encoded).
  void SetLinkParameters(const char* query) { m_linkParameters = query ? query : ""; }
  void SetGroup(int group) { m_group = group; }
  int Group() const { return m_group; }

  const std::vector<std::unique_ptr<LWebTableCell>>& Cells() const { return m_cells; }
  // Set by the table when the row is added.
  void SetOrder(int64_t sortColumn, bool ascending) {
    m_sortColumn = sortColumn;
    m_ascending = ascending;
  }

 protected:
  // An empty text of the calling thread that the cell builders format into before the cell copies
  // it, so that a list of thousands of cells does not make a buffer for each. The arguments of a
  // builder never point into it: only the builders themselves reach it.
  static LLongString& CellScratch();
  // The cell of the sort column, or null.
  const LWebTableCell* SortCell() const;
  // Applies group, missing cells and direction around a comparison of the two sort keys (<0, 0, >0).
  template <typename Compare>
  bool Ordered(const LWebTableRowBase& other, Compare compare) const;

  LLongString m_linkParameters;
  std::string m_rowLinkPart;
  std::string m_rowMenu;  // the letters of the row menu cell (rowLink '*')
  std::vector<std::unique_ptr<LWebTableCell>> m_cells;
  int64_t m_sortColumn = 0;
  bool m_ascending = true;
  int m_group = 0;
};

// A row that may order some columns as numbers: the digits of the keys (LParseDigitsInText).
class LWebTableRow : public LWebTableRowBase {
 public:
  bool IsBefore(const LWebTableRowBase& other) const override;
  void AddNumericSortColumn(int column) { m_numericColumns.push_back(column); }
  bool IsNumericColumn(int64_t column) const override;

 private:
  std::vector<int> m_numericColumns;
};

class LWebTable {
 public:
  static constexpr const char* kEmptyListText = "There are no items in this list";

  // Unsorted, no columns, no rows.
  LWebTable() = default;
  // Sorted by the request's "iCol" and "bAsc" (defaults given).
  LWebTable(const LWebRequest& request, int64_t defaultColumn, bool defaultAscending);
  LWebTable(const LWebTable&) = delete;
  LWebTable& operator=(const LWebTable&) = delete;

  void SetColumns(const LWebColumnSpec* columns);
  // The caption is plain text, HTML-escaped.
  void AddColumn(const char* caption, int width, int alignment, bool browserSortable, const char* title = nullptr);
  template <typename... Args>
  void AddColumnFormat(int width, int alignment, bool browserSortable, const char* format, const Args&... args) {
    LLongString caption;
    caption.AppendFormat(format, args...);
    AddColumnText(caption.c_str(), width, alignment, browserSortable, nullptr);
  }
  // The caption is HTML, copied unchanged.
  void AddColumnText(const char* caption, int width, int alignment, bool browserSortable, const char* title = nullptr);
  // The columns a phone shows, by caption: the list's key columns (what each row is: its date,
  // number, who and amount, as far as the list has them) and the row links a phone keeps. On a
  // phone (LIsMobileBrowser) the table leaves the other columns out of its header and writes their
  // cells hidden, so that the rows, their order and their links stay those of the wide screen.
  // With none named every column shows.
  void SetPhoneColumns(std::vector<std::string> captions) { m_phoneColumns = std::move(captions); }

  // A row link: an image link whose address differs from row to row only in the row's part
  // (SetRowLinkPart), which stands for "{}" in address. The table writes each row link once, in a
  // template before its rows; a row names the row links of its cells by letter, and table.js puts
  // them into the cells. A list of hundreds of rows with several such links each is that much
  // lighter to make, send and read.
  void AddRowLink(char letter, const char* address, const char* image, const char* toolTip);

  // Takes the row; see the file comment for where it goes.
  void AddRow(std::unique_ptr<LWebTableRowBase> row);
  size_t GetRowCount() const { return m_rows.size(); }
  const LWebTableRowBase& Row(size_t index) const { return *m_rows[index]; }

  void SetSorted(bool sorted) { m_sorted = sorted; }
  void SetInsertInOrder(bool inOrder) { m_insertInOrder = inOrder; }
  void SetSortColumn(int64_t column, bool ascending) {
    m_sortColumn = column;
    m_ascending = ascending;
  }
  int64_t SortColumn() const { return m_sortColumn; }
  bool Ascending() const { return m_ascending; }
  void SetScrollHeight(int pixels) { m_scrollHeight = pixels; }
  int ScrollHeight() const { return m_scrollHeight; }
  // At most this many rows are written, with links to the other pages of the list (0: all).
  // A table made from a request shows the page its "page" parameter names.
  static constexpr size_t kDefaultPageRows = 200;
  void SetPageRows(size_t rows) { m_pageRows = rows; }
  size_t PageRows() const { return m_pageRows; }
  void SetPage(int page) { m_page = page; }
  // For a page that orders and cuts a long list itself: the rows added from now on are those of
  // the page CurrentPage() names, in their order, of a list of totalRows rows; the table neither
  // sorts nor cuts them, and its pager counts totalRows. Rows beyond a page are dropped.
  void SetShownPageOf(size_t totalRows);
  // For such a page: the rows [first, last) of the page shown of a list of rows rows in their
  // order. A list of several pages tells the table that it holds only that page's rows
  // (SetShownPageOf); a shorter one is left to the table, which orders it as usual.
  std::pair<size_t, size_t> ShownPageRows(size_t rows);
  // For a page that builds the rows of the page shown alone: sortKeys holds, for each row of the
  // list in the order it would be added, the sort key its cell at the sort column would have
  // (LWebTableCell::SortKey), and numeric whether its rows order that column as numbers; every row
  // has that cell, and its group is groups[i] (none given: 0). Answers the rows to add, in order,
  // as indices into sortKeys:
  // those of the page shown in the order SortRows would give the whole list (the table then holds
  // that page alone, as after ShownPageRows), or, for a list of one page, every row in the order
  // given, which the table orders as usual.
  std::vector<size_t> ShownPageOrder(const std::vector<std::string>& sortKeys, bool numeric,
                                     const std::vector<int>* groups = nullptr);
  // Whether the rows are more than one page; the sort is then the server's, over all of them.
  bool IsPaged() const;
  size_t PageCount() const;
  // The page shown: the asked one within 1 and PageCount.
  size_t CurrentPage() const;

  void Write(LWebRequest& request, int width, bool topAlign) { WriteHtml(request, width, -1, topAlign); }
  void WriteWithId(LWebRequest& request, int width, int id) { WriteHtml(request, width, id, false); }
  void WriteHtml(LWebRequest& request, int width, int id, bool topAlign);
  // The scrolling box, the table start and header row; returns the number of visible columns.
  int WriteHeader(LWebRequest& request, int width, int id);
  // Of a list of several pages: which rows are shown and links to the other pages; nothing
  // otherwise.
  void WritePager(LWebRequest& request) const;
  // Puts the rows in order (a sorted table that does not insert in order); WriteHtml calls it.
  void SortRows();

 private:
  bool BrowserSorting() const;
  void AppendTitle(LLongString& out, const LWebTableColumn& column) const;
  // The class of a column's cells: l, r or c by alignment, st for a status.
  static const char* CellClass(const LWebTableColumn& column);
  static std::string StatusWord(const std::string& text);
  // This list page ordered by column and direction, at the page (HTML-escaped for an attribute).
  void AppendListAddress(LLongString& out, const LWebRequest& request, int64_t column, bool ascending,
                         size_t page) const;

  // On a phone, hides (width 0) each column SetPhoneColumns does not name.
  void KeepPhoneColumns(const LWebRequest& request);

  std::vector<LWebTableColumn> m_columns;
  std::vector<std::string> m_phoneColumns;
  LLongString m_rowLinks;  // the template's links
  std::vector<std::unique_ptr<LWebTableRowBase>> m_rows;
  int64_t m_sortColumn = 0;
  bool m_ascending = true;
  bool m_sorted = false;
  bool m_insertInOrder = false;
  uint32_t m_rowsWritten = 0;
  bool m_topAlign = false;
  int m_scrollHeight = 0;
  size_t m_pageRows = kDefaultPageRows;
  int m_page = 1;
  bool m_shownPageOnly = false;
  size_t m_totalRows = 0;  // of a table that holds the shown page only
  // The rows of the list: all held, or those SetShownPageOf counts.
  size_t ListRows() const { return m_shownPageOnly ? m_totalRows : m_rows.size(); }
};

// An entry of a tab table (ends with a null address) or a sub-link table.
struct LWebNavEntry {
  const char* address;
  const char* caption;
  bool active;
};

// The tabs of a document list's views, each the list page with its "type": "recorded", "draft",
// "all" and, with a fourth caption, "recurring"; the tab of the shown type is active. It keeps the
// addresses its entries point to.
class LDocumentViewTabs {
 public:
  // captions: one for each view, in that order (three or four).
  void Set(const char* page, const std::string& type, std::span<const char* const> captions);
  const LWebNavEntry* Entries() const { return m_entries; }

 private:
  std::string m_addresses[4];
  LWebNavEntry m_entries[5]{};
};

class LWebListPage : public LWebPage {
 public:
  LWebListPage(LWebRequest& request, const char* title) : LWebPage(request, title) {}

  // Authenticate, the short-cut, WritePage, the navigation table, WriteContent, end of page.
  void Serve() override;
  // The scripts and hidden time-zone field of date filters; call before writing date filters.
  void WriteScripts() override;

  void WriteNavigationTable();
  // A drop-down whose options have the values "index$URL-encoded text".
  void WriteFilterSelect(int id, const char* label, const char* const* options, const char* attributes, int selected);
  void WriteDateFilter(int id, const char* label, const char* attributes, bool enabled, int size);
  void WriteFilterButton(int id, const char* caption, const char* attributes);
  // Sets the request parameter of the control, so that the filter controls show the text.
  void SetFilterValue(int id, const char* text);

  void SetTabs(const LWebNavEntry* tabs) { m_tabs = tabs; }
  void SetSubLinks(const LWebNavEntry* links) { m_subLinks = links; }

 protected:
  const LWebNavEntry* m_tabs = nullptr;
  const LWebNavEntry* m_subLinks = nullptr;
  bool m_wroteTimeZone = false;
};
