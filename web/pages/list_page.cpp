// List tables and list pages: cells and rows with their order, the table (columns, adding rows,
// sorting, writing), then the list page (navigation, filter controls and their scripts).
#include "web/pages/list_page.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "foundation/text/scanning.h"
#include "web/server/web_request.h"

namespace {

// Comparing instead of subtracting keeps two far-apart 64-bit numbers from overflowing, and the
// result fits the int that Ordered expects.
int Sign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// ---- Cells and rows ----

LWebTableCell::LWebTableCell(const char* sortKey, const char* cellText) : text(cellText ? cellText : ""), hasKey(true) {
  // The limit counts bytes, so two keys that differ only after byte 63 are equal to the sort. A
  // null key becomes an empty key of its own: hasKey is true, so SortKey answers "" and does not
  // fall back to the text.
  key.assign(sortKey ? sortKey : "", strnlen(sortKey ? sortKey : "", LWebTableRowBase::kMaxKeyBytes));
}

const LWebTableCell* LWebTableRowBase::SortCell() const {
  // The column can come straight from the request's "iCol", so it may be negative or beyond the
  // row's cells. The sign is tested first because the cast would turn a negative number into a
  // huge one.
  if (m_sortColumn < 0 || static_cast<uint64_t>(m_sortColumn) >= m_cells.size()) return nullptr;
  return m_cells[static_cast<size_t>(m_sortColumn)].get();
}

// The template's body stands in this file, so it can be instantiated here alone. A row class in
// another source file that needs a comparison of its own cannot call it unless the body moves to
// the header.
template <typename Compare>
bool LWebTableRowBase::Ordered(const LWebTableRowBase& other, Compare compare) const {
  // The group is compared before the direction is looked at, so lower groups lead in a descending
  // list too.
  if (m_group != other.m_group) return m_group < other.m_group;
  const LWebTableCell* mine = SortCell();
  // Each row looks up its own sort column, so the two rows compare sensibly when SetOrder gave
  // both the same column and direction.
  const LWebTableCell* theirs = other.SortCell();
  // Rows without the cell come first, in both directions, and are equal among themselves.
  if (!mine || !theirs) return !mine && theirs;
  int result = compare(mine->SortKey(), theirs->SortKey());
  // Both tests are strict, so equal keys answer false whichever row asks. Writing the descending
  // case as "not ascending" would put equal rows before each other and break the ordering
  // std::stable_sort relies on.
  return m_ascending ? result < 0 : result > 0;
}

bool LWebTableRowBase::IsBeforeText(const LWebTableRowBase& other) const {
  return Ordered(other, [](const char* a, const char* b) { return strcasecmp(a, b); });
}

// There is one buffer per thread, and each call empties it. A builder must therefore have its cell
// made, which copies the text, before anything else on the thread calls this again.
LLongString& LWebTableRowBase::CellScratch() {
  static thread_local LLongString scratch(1024);
  scratch.Clear();
  return scratch;
}

void LWebTableRowBase::AddLinkCell(const char* address, const char* caption) {
  LLongString& text = CellScratch();
  if (!m_linkParameters.IsEmpty())
    text.AppendFormat("<a href=\"%A?%A\">%H</a>", address, m_linkParameters.c_str(), caption);
  else
    text.AppendFormat("<a href=\"%A\">%H</a>", address, caption);
  // The key is the caption as given, without escaping, so the rows order by what the reader sees
  // and not by the "<a href" markup that starts such a cell.
  AddCellWithKey(caption, text.c_str());
}

void LWebTableRowBase::AddImageLinkCell(const char* address, const char* image, const char* toolTip) {
  // The icon is the link's background, named by a class made of the image's name; the tool tip
  // is the link's accessible name. A list of thousands of rows keeps each one short this way.
  std::string stem = image ? image : "";
  // The class name is the part before the first dot: "edit.gif" gives "edit". Without a dot, find
  // answers npos and the whole name is kept.
  stem = stem.substr(0, stem.find('.'));
  LLongString& text = CellScratch();
  text.AppendFormat("<a href=\"%A%s%A\" class=\"i i-%A\" title=\"%A\"></a>", address,
                    m_linkParameters.IsEmpty() ? "" : "?", m_linkParameters.c_str(), stem.c_str(), toolTip);
  AddCell(text.c_str());
}

void LWebTableRowBase::AddRowLinkCell(char letter) {
  // The text has to stay empty: WriteHtml recognises a cell that the browser fills by its empty
  // text and its place at or after the first row link.
  AddCell("");
  m_cells.back()->rowLink = letter;
}

// Characters other than letters and digits are dropped, because WriteHtml puts the letters between
// brackets into an unquoted attribute: "a-b c" is kept as "abc". A row holds one such set, so a
// second call replaces the letters for both menu cells.
void LWebTableRowBase::AddRowMenuCell(const char* letters) {
  m_rowMenu.clear();
  for (const char* p = letters; p && *p; ++p)
    if (isalnum(static_cast<unsigned char>(*p))) m_rowMenu += *p;
  AddRowLinkCell('*');
}

void LWebTableRowBase::AddCellWithIntSortKey(int32_t value, const char* text) {
  // The sum is made in 64 bits because a positive value would overflow 32: -5 becomes 2147483642
  // and 5 becomes 2147483652, which order the same way as text.
  uint32_t shifted = static_cast<uint32_t>(static_cast<int64_t>(value) + 2147483647);
  LLongString& formatted = CellScratch();
  // The width of ten pads short numbers with leading blanks, which sort before digits. Without it
  // "7" would come after "2147483642".
  formatted.AppendFormat("%10u", shifted);
  AddCellWithKey(formatted.c_str(), text);
}

bool LWebTableRow::IsNumericColumn(int64_t column) const {
  return std::find(m_numericColumns.begin(), m_numericColumns.end(), column) != m_numericColumns.end();
}

// The question is put to this row alone, not to the other one. All rows of a table should mark the
// same columns as numeric, or two rows could each compare by a different rule and the sort would
// have no consistent order.
bool LWebTableRow::IsBefore(const LWebTableRowBase& other) const {
  if (!IsNumericColumn(m_sortColumn)) return IsBeforeText(other);
  return Ordered(other, [](const char* a, const char* b) { return Sign(LParseDigitsInText(a), LParseDigitsInText(b)); });
}

// ---- Table ----

LWebTable::LWebTable(const LWebRequest& request, int64_t defaultColumn, bool defaultAscending)
    : m_sortColumn(request.ParamInt("iCol", static_cast<int>(defaultColumn))),
      m_ascending(request.ParamInt("bAsc", defaultAscending ? 1 : 0) == 1),
      m_sorted(true),
      m_page(request.ParamInt("page", 1)) {}

// Replaces the columns set before. These captions are taken as HTML, whereas AddColumn escapes its
// caption; a null table leaves the list without columns.
void LWebTable::SetColumns(const LWebColumnSpec* columns) {
  m_columns.clear();
  for (const LWebColumnSpec* column = columns; column && column->caption; ++column)
    AddColumnText(column->caption, column->width, column->alignment, column->browserSortable, column->title);
}

void LWebTable::AddColumn(const char* caption, int width, int alignment, bool browserSortable, const char* title) {
  LLongString escaped;
  escaped.AppendFormat("%H", caption);
  AddColumnText(escaped.c_str(), width, alignment, browserSortable, title);
}

// The other ways of adding a column end here, so the badge test below covers them all. It compares
// the finished HTML caption exactly, letter case included. A column's position in m_columns is the
// number that "iCol", the cells and the numeric marks refer to.
void LWebTable::AddColumnText(const char* caption, int width, int alignment, bool browserSortable, const char* title) {
  LWebTableColumn column;
  column.caption = caption ? caption : "";
  column.width = width;
  column.alignment = alignment;
  column.browserSortable = browserSortable;
  // A status column shows its text as a badge.
  column.status = strcmp(column.caption.c_str(), "Status") == 0;
  if (title) column.title = title;
  m_columns.push_back(std::move(column));
}

// WriteHeader writes the collected links, so they must be added before the table is written. The
// letter is what AddRowLinkCell names; '*' and '-' are taken, as WriteHtml uses them for the menu
// and for a cell without a link.
void LWebTable::AddRowLink(char letter, const char* address, const char* image, const char* toolTip) {
  std::string stem = image ? image : "";
  stem = stem.substr(0, stem.find('.'));
  m_rowLinks.AppendFormat("<a data-l=%c href=\"%A\" class=\"i i-%A\" title=\"%A\"></a>", letter, address, stem.c_str(),
                          toolTip);
}

// Call this before adding the page's rows, since AddRow chooses its path by the flag. From here on
// IsPaged, PageCount and CurrentPage count totalRows instead of the rows held.
void LWebTable::SetShownPageOf(size_t totalRows) {
  m_shownPageOnly = true;
  m_totalRows = totalRows;
}

void LWebTable::AddRow(std::unique_ptr<LWebTableRowBase> row) {
  if (m_shownPageOnly) {
    // The row was passed by value, so a dropped one is destroyed on return and a pointer the
    // caller kept to it is no longer valid. With a page size of 0 nothing is dropped.
    if (m_pageRows > 0 && m_rows.size() >= m_pageRows) return;
    row->SetOrder(m_sortColumn, m_ascending);
    m_rows.push_back(std::move(row));
    return;
  }
  // Rows of an unsorted table are not given an order and stay as they were added.
  if (!m_sorted) {
    m_rows.push_back(std::move(row));
    return;
  }
  // The order must be set before the search below, because IsBefore reads the column and direction
  // from the row itself. Rows already added do not notice a later SetSortColumn.
  row->SetOrder(m_sortColumn, m_ascending);
  if (m_insertInOrder) {
    // Before the first row it sorts before, so equal rows keep the order they came in.
    auto at = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& r) { return row->IsBefore(*r); });
    m_rows.insert(at, std::move(row));
    return;
  }
  m_rows.push_back(std::move(row));
}

// The sort is stable, so equal rows keep the order they were added in, the same result that
// inserting in order gives. The page of a longer list is left alone because its caller has ordered
// it already.
void LWebTable::SortRows() {
  if (!m_sorted || m_insertInOrder || m_shownPageOnly) return;
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const auto& a, const auto& b) { return a->IsBefore(*b); });
}

void LWebTable::AppendTitle(LLongString& out, const LWebTableColumn& column) const {
  if (!column.title.IsEmpty()) out.AppendFormat(" title=\"%A\"", column.title.c_str());
}

std::pair<size_t, size_t> LWebTable::ShownPageRows(size_t rows) {
  if (m_pageRows == 0 || rows <= m_pageRows) return {0, rows};
  // This has to come before CurrentPage, which limits the asked page by the number of rows in the
  // list. With 450 rows, 200 to a page and page 9 asked, the page becomes 3 and the answer is rows
  // 400 to 450, the end excluded.
  SetShownPageOf(rows);
  const size_t first = (CurrentPage() - 1) * m_pageRows;
  return {first, std::min(rows, first + m_pageRows)};
}

// Indices are sorted instead of rows, so the caller builds rows for one page alone. For keys "b",
// "A", "c", ascending, with two rows to a page, the whole order is 1, 0, 2 and page 1 answers 1,
// 0. When groups is given it must be as long as sortKeys, as it is indexed unchecked.
std::vector<size_t> LWebTable::ShownPageOrder(const std::vector<std::string>& sortKeys, bool numeric,
                                              const std::vector<int>* groups) {
  std::vector<size_t> order(sortKeys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // On this path the table is not told that it holds a single page, so it still sorts the rows
  // itself when written.
  if (m_pageRows == 0 || sortKeys.size() <= m_pageRows) return order;
  // As LWebTableRow::IsBefore compares the rows, equal ones in the order given.
  std::vector<int64_t> numbers;
  // The numbers are parsed once per key here, as the comparison below runs many times for each.
  if (numeric) {
    numbers.resize(sortKeys.size());
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = LParseDigitsInText(sortKeys[i].c_str());
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (groups && (*groups)[a] != (*groups)[b]) return (*groups)[a] < (*groups)[b];
    const int result = numeric ? Sign(numbers[a], numbers[b]) : strcasecmp(sortKeys[a].c_str(), sortKeys[b].c_str());
    return m_ascending ? result < 0 : result > 0;
  });
  // Besides giving the range, this call puts the table into its shown-page state, so the rows
  // added next are neither sorted nor cut a second time.
  const auto [first, last] = ShownPageRows(order.size());
  return std::vector<size_t>(order.begin() + static_cast<std::ptrdiff_t>(first),
                             order.begin() + static_cast<std::ptrdiff_t>(last));
}

// A list of exactly one page's length is not paged. The answer can change as rows are added, so it
// is settled only once they are all in or SetShownPageOf has given the total.
bool LWebTable::IsPaged() const { return m_pageRows > 0 && ListRows() > m_pageRows; }

// A paged list is excluded because the browser holds one page and would order just those rows.
// WriteHeader and WriteHtml both ask here, which keeps the header's attributes and the cells' sort
// keys in step.
bool LWebTable::BrowserSorting() const { return m_sorted && !m_insertInOrder && !IsPaged(); }

size_t LWebTable::PageCount() const {
  if (!IsPaged()) return 1;
  // Rounds up: 450 rows at 200 to a page give 649 / 200 = 3 pages, and 400 rows give 599 / 200 =
  // 2.
  return (ListRows() + m_pageRows - 1) / m_pageRows;
}

// The test for less than 1 comes before the cast, which would turn a negative page into a huge one
// and so show the last page. The result is at least 1, so callers can subtract 1 without wrapping.
size_t LWebTable::CurrentPage() const {
  const size_t pages = PageCount();
  if (m_page < 1) return 1;
  return static_cast<size_t>(m_page) > pages ? pages : static_cast<size_t>(m_page);
}

// For the query "type=all&iCol=2&page=3", column 1, ascending and page 1, the address ends in
// "?type=all&amp;iCol=1&amp;bAsc=1". The other parameters keep their order and their URL encoding.
void LWebTable::AppendListAddress(LLongString& out, const LWebRequest& request, int64_t column, bool ascending,
                                  size_t page) const {
  // The request's own query (not values a page set while writing), without the table's own
  // parameters, which follow with the wanted order and page.
  out.AppendFormat("%A?", request.PageName());
  const char* query = strchr(request.Target(), '?');
  for (const char* p = query ? query + 1 : ""; *p;) {
    const char* end = strchr(p, '&');
    if (!end) end = p + strlen(p);
    const std::string pair(p, static_cast<size_t>(end - p));
    // A parameter without "=" has its whole text as its name, since find then answers npos.
    const std::string name = pair.substr(0, pair.find('='));
    if (!pair.empty() && name != "iCol" && name != "bAsc" && name != "page") out.AppendFormat("%A&amp;", pair.c_str());
    // Steps over the "&" but stays on the closing null character, which ends the loop; going one
    // further would read past the query.
    p = *end ? end + 1 : end;
  }
  out.AppendFormat("iCol=%d&amp;bAsc=%d", static_cast<int>(column), ascending ? 1 : 0);
  // The first page needs no parameter because the table's constructor takes 1 when "page" is
  // absent.
  if (page > 1) out.AppendFormat("&amp;page=%u", static_cast<unsigned>(page));
}

void LWebTable::KeepPhoneColumns(const LWebRequest& request) {
  if (m_phoneColumns.empty() || !LIsMobileBrowser(request)) return;
  // Captions are kept as HTML.
  std::vector<std::string> kept;
  for (const std::string& caption : m_phoneColumns) {
    LLongString html;
    // The names are escaped as AddColumn escapes its captions, so that a caption with "&" still
    // matches. A column added as HTML must have the same escaped form to be found.
    html.AppendFormat("%H", caption.c_str());
    kept.emplace_back(html.c_str());
  }
  for (LWebTableColumn& column : m_columns)
    if (std::find(kept.begin(), kept.end(), column.caption.c_str()) == kept.end()) column.width = 0;
}

// Call this after the rows are in: paging and the numeric marks are worked out from them. The
// phone columns are settled first, because the visible count here and the hidden cells in
// WriteHtml both depend on the widths.
int LWebTable::WriteHeader(LWebRequest& request, int width, int id) {
  KeepPhoneColumns(request);
  LLongString html(4096);
  html.Append("<div class=tablebox>");
  if (!m_rowLinks.IsEmpty()) html.AppendFormat("<template class=rowlinks>%s</template>", m_rowLinks.c_str());
  html.Append("<table class=hltbl");
  if (width > 0 && width < 100) html.AppendFormat(" data-width=%d", width);
  if (BrowserSorting()) html.AppendFormat(" data-sortcolumn=%d data-asc=%d", static_cast<int>(m_sortColumn), m_ascending ? 1 : 0);
  if (id != -1) html.AppendFormat(" id=%d", id);
  html.Append("><thead><tr class=hlhtr>");
  int visible = 0;
  for (size_t c = 0; c < m_columns.size(); ++c) {
    const LWebTableColumn& column = m_columns[c];
    if (column.width <= 0) continue;
    ++visible;
    LLongString title;
    AppendTitle(title, column);
    const char* align = CellClass(column);
    if (column.alignment == 3) {
      html.AppendFormat("<th scope=col class='hlhtd c'%s>%s</th>", title.c_str(), column.caption.c_str());
    } else if (column.browserSortable && BrowserSorting()) {
      // table.js orders a column as numbers when the rows do.
      bool numeric = false;
      // One row marking the column is enough. The index c counts hidden columns too, so it agrees
      // with the cells' positions and with "iCol".
      for (const auto& row : m_rows) {
        if (row->IsNumericColumn(static_cast<int64_t>(c))) numeric = true;
      }
      html.AppendFormat(
          "<th scope=col data-sort='true' data-column=%d%s class='sortable %s' tabindex=0><span class=hlhtd%s>%s</span></th>",
          static_cast<int>(c), numeric ? " data-numeric='true'" : "", align, title.c_str(), column.caption.c_str());
    } else if (column.browserSortable && IsPaged()) {
      // A list of several pages is ordered by the server, over every row: the header asks for it.
      const bool active = m_sortColumn == static_cast<int64_t>(c);
      LLongString address;
      // The header of the current sort column asks for the opposite direction, and another column
      // starts ascending. The link leads to page 1, as a new order puts different rows on each
      // page.
      AppendListAddress(address, request, static_cast<int64_t>(c), active ? !m_ascending : true, 1);
      html.AppendFormat("<th scope=col class='%s'%s%s><a href=\"%s\" class=sortlink>%s%s</a></th>", align,
                        active ? (m_ascending ? " aria-sort=ascending" : " aria-sort=descending") : "", title.c_str(),
                        address.c_str(), column.caption.c_str(),
                        active ? (m_ascending ? "<span class=sortmark> \u25B2</span>" : "<span class=sortmark> \u25BC</span>")
                               : "");
    } else {
      html.AppendFormat("<th scope=col class='hlhtd %s'%s>%s</th>", align, title.c_str(), column.caption.c_str());
    }
  }
  html.Append("</tr></thead>");
  // The markup is passed as an argument and not as the format, so a percent sign in a caption is
  // written as it stands.
  request.Printf("%s", html.c_str());
  return visible;
}

// A status column takes its class whatever its alignment. Alignments 1 and 3, and unknown numbers,
// are centred.
const char* LWebTable::CellClass(const LWebTableColumn& column) {
  if (column.status) return "st";
  switch (column.alignment) {
    case 0:
      return "l";
    case 2:
      return "r";
    default:
      return "c";
  }
}

void LWebTable::WritePager(LWebRequest& request) const {
  if (!IsPaged()) return;
  const size_t pages = PageCount(), page = CurrentPage();
  // These are row numbers for the reader, counted from 1: page 3 of 450 rows at 200 to a page
  // shows "Rows 401 to 450".
  const size_t first = (page - 1) * m_pageRows + 1;
  const size_t last = std::min(ListRows(), page * m_pageRows);
  LLongString html(2048);
  html.AppendFormat("<nav class='pager noprint' aria-label='Pages of the list'><span class=pagecount>Rows %u to %u of %u</span>",
                    static_cast<unsigned>(first), static_cast<unsigned>(last), static_cast<unsigned>(ListRows()));
  auto link = [&](size_t to, const char* caption, const char* label) {
    LLongString address;
    AppendListAddress(address, request, m_sortColumn, m_ascending, to);
    if (to == page)
      html.AppendFormat("<span class=current aria-current=page>%s</span>", caption);
    else
      html.AppendFormat("<a href=\"%s\" aria-label=\"%s\">%s</a>", address.c_str(), label, caption);
  };
  if (page > 1) link(page - 1, "&lsaquo; Previous", "Previous page");
  // The first and last pages, and the pages around this one.
  size_t shown = 0;
  for (size_t to = 1; to <= pages; ++to) {
    // Written as to + 2 < page because page - 2 would wrap below zero on the first pages. On page
    // 5 of 10 the links are 1, a gap, 3 to 7, a gap, and 10.
    if (to != 1 && to != pages && (to + 2 < page || to > page + 2)) {
      // True just for the first page left out after a written one, so a run of skipped pages gives
      // a single gap.
      if (to == shown + 1) html.Append("<span class=gap>&hellip;</span>");
      continue;
    }
    const std::string number = std::to_string(to), label = "Page " + number;
    link(to, number.c_str(), label.c_str());
    shown = to;
  }
  if (page < pages) link(page + 1, "Next &rsaquo;", "Next page");
  html.Append("</nav>");
  request.Printf("%s", html.c_str());
}

void LWebTable::WriteHtml(LWebRequest& request, int width, int id, bool topAlign) {
  m_topAlign = topAlign;
  // Sorting comes before the page is cut out below; the other way round, the page would hold rows
  // chosen by the order they were added in.
  SortRows();
  WritePager(request);
  const int visible = WriteHeader(request, width, id);
  request.Printf(m_topAlign ? "<tbody class=top>" : "<tbody>");
  size_t begin = 0, end = m_rows.size();
  // A table that holds the shown page alone has it from index 0, so the offset applies just to a
  // table holding the whole list.
  if (IsPaged() && !m_shownPageOnly) {
    begin = (CurrentPage() - 1) * m_pageRows;
    end = std::min(end, begin + m_pageRows);
  }
  const bool browserSorting = BrowserSorting();
  const bool phone = LIsMobileBrowser(request);
  LLongString html(65536 + 8192);
  for (size_t r = begin; r < end; ++r) {
    const LWebTableRowBase& row = *m_rows[r];
    const auto& cells = row.Cells();
    // Cells beyond the last column are not written. A row with too few cells is completed by the
    // column span of its last one.
    size_t count = std::min(cells.size(), m_columns.size());
    html.Append("<tr");
    // The group goes with the row, so that table.js keeps lower groups first as the server does.
    if (row.Group() != 0 && browserSorting) html.AppendFormat(" data-group=%d", row.Group());
    // The row links of the cells from the first one on ('-' for a cell without one).
    size_t firstLink = count;
    for (size_t c = 0; c < count && firstLink == count; ++c)
      if (cells[c]->rowLink) firstLink = c;
    if (firstLink < count) {
      html.AppendFormat(" data-p=\"%A\" data-l=", row.RowLinkPart().c_str());
      // One mark for each cell from the first link on, so that a mark's position tells its cell. A
      // link 'e', an empty cell and a link 'd' give "e-d"; with a menu of "ab" in the middle it is
      // "e[ab]d".
      for (size_t c = firstLink; c < count; ++c) {
        const char letter = cells[c]->rowLink;
        if (letter == '*')
          html.AppendFormat("[%s]", row.RowMenu().c_str());
        else
          html.Append(std::string_view(letter ? &letter : "-", 1));
      }
    }
    html.Append(">");
    // Cells and rows are left unclosed, as HTML allows: a long list is that much lighter.
    for (size_t c = 0; c < count; ++c) {
      const LWebTableColumn& column = m_columns[c];
      const LWebTableCell& cell = *cells[c];
      // With five columns and three cells, the third cell spans 5 - 3 + 1 = 3 columns. Such a cell
      // needs its attribute, so the short form below passes it by.
      const bool spans = c + 1 == count && cells.size() < m_columns.size();
      if (c >= firstLink && column.width != 0 && cell.text.empty() && !spans) {
        html.Append("<td>");  // table.js centres the link it puts here
        continue;
      }
      html.Append("<td");
      // table.js reads a cell's text when it has no key of its own: the key is written only when
      // it differs from what the browser reads as the cell's text (markup or entities differ).
      const bool plain = cell.text.find_first_of("<&") == std::string::npos;
      if (column.browserSortable && browserSorting && (!plain || cell.text != cell.SortKey()))
        html.AppendFormat(" data-order=\"%A\"", cell.SortKey());
      // On a phone, a column the rows order as numbers (a date, a number, an amount) is marked
      // "n", so that its narrow column does not break it as it wraps the texts.
      const bool unbroken = phone && row.IsNumericColumn(static_cast<int64_t>(c));
      if (column.width == 0)
        html.Append(" hidden");
      else if (column.alignment != 0 || column.status)
        html.AppendFormat(unbroken ? " class='%s n'" : " class=%s", CellClass(column));
      else if (unbroken)
        html.Append(" class=n");
      if (spans)
        html.AppendFormat(" colspan=%u", static_cast<unsigned>(m_columns.size() - cells.size() + 1));
      // An empty status gets no badge. StatusWord answers letters and digits alone, which lets the
      // class go unquoted.
      if (column.status && !cell.text.empty())
        html.AppendFormat("><b class=s-%s>%s</b>", StatusWord(cell.text).c_str(), cell.text.c_str());
      else
        html.AppendFormat(">%s", cell.text.c_str());
    }
    html.Append("\n");
    ++m_rowsWritten;
    // Sent in pieces of about 64 KB, so a long list neither waits for its end nor costs a send per row.
    if (html.Length() > 64000) {
      request.Send(html.c_str(), html.Length(), LWebRequest::SendTimeout(LWebRequest::kLongSendMs, html.Length()));
      html.Clear();
    }
  }
  // A list without rows still gets one line, which spans the visible columns counted by
  // WriteHeader.
  if (m_rowsWritten == 0)
    html.AppendFormat("<tr class=empty><td colspan=%d>%s</td>", visible, kEmptyListText);
  html.Append("</tbody></table></div>");
  request.Send(html.c_str(), html.Length(), LWebRequest::SendTimeout(LWebRequest::kLongSendMs, html.Length()));
  WritePager(request);
}

// Reading stops at the first tag, so markup after the status does not enter the class name. A text
// without letters or digits before that point, such as "-", gives "none". The casts are needed
// because isalnum and tolower are undefined for negative char values.
std::string LWebTable::StatusWord(const std::string& text) {
  // The letters and digits of the status, lower case: "Partially Paid" is "partiallypaid".
  std::string word;
  for (char c : text) {
    if (c == '<') break;
    if (isalnum(static_cast<unsigned char>(c))) word += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  return word.empty() ? "none" : word;
}

// ---- List page ----

void LWebListPage::Serve() {
  // Both early returns come before WritePage, so neither leaves a half-written page. The short-cut
  // stands behind Authenticate and is not reached by a request that fails it.
  if (!Authenticate()) return;
  if (LHandleAjaxShortcut(*this)) return;
  WritePage();
  WriteNavigationTable();
  WriteContent();
  m_request.EndHtmlPage();
}

// Without tabs nothing is written, the sub-links included. The entries are read through the
// pointers given to SetTabs and SetSubLinks, so those tables must still exist when the page is
// served.
void LWebListPage::WriteNavigationTable() {
  if (!m_tabs) return;
  LLongString html(2048);
  html.Append("<nav class='tabs noprint' aria-label='Views of the list'><ul id=navtable>");
  for (const LWebNavEntry* tab = m_tabs; tab->address; ++tab) {
    html.AppendFormat(tab->active ? "<li class=activetab><a href=\"%A\" class=active aria-current=page>%H</a></li>"
                                  : "<li class=inactivetab><a href=\"%A\" class=inactive>%H</a></li>",
                      tab->address, tab->caption);
  }
  html.Append("</ul>");
  // The first entry is checked as well, so a sub-link table holding just its end mark leaves no
  // empty row on the page.
  if (m_subLinks && m_subLinks->address) {
    html.Append("<div id=sublinktable class=subnavrow>");
    for (const LWebNavEntry* link = m_subLinks; link->address; ++link)
      html.AppendFormat("<a href='%A' class=subnavlink>%H</a>", link->address, link->caption);
    html.Append("</div>");
  }
  html.Append("</nav>");
  m_request.Printf("%s", html.c_str());
}

void LWebListPage::WriteScripts() {
  IncludeScriptFile("popup.js");
  IncludeScriptFile("datetime.js");
  AddDatePickerScripts();
  // A page may call this for several groups of filters; the flag keeps the hidden field to one per
  // page, so the form sends a single value.
  if (m_wroteTimeZone) return;
  m_wroteTimeZone = true;
  // datetime.js fills it in.
  m_request.Printf("<input name=gmtzone type=hidden value=\"\">");
}

// The option "All" at index 0 has the value "0$All". The text is URL-encoded first and then
// escaped for the attribute, while the visible text is escaped from the original. A selected index
// outside the list marks no option, and attributes are written unchanged, so they must be finished
// markup.
void LWebListPage::WriteFilterSelect(int id, const char* label, const char* const* options, const char* attributes,
                                     int selected) {
  LLongString html(1024);
  html.AppendFormat("<span class=filter><label for=%d>%H</label><select id=%d name=%d %s>", id, label, id, id,
                    attributes ? attributes : "");
  for (int i = 0; options && options[i]; ++i) {
    LShortString option(options[i]);
    LLongString encoded;
    encoded.AppendFormat("%U", option.c_str());
    html.AppendFormat("<option value=\"%d$%A\"%s>%H</option>", i, encoded.c_str(), i == selected ? " selected" : "",
                      options[i]);
  }
  html.Append("</select></span>");
  m_request.Printf("%s", html.c_str());
}

// The id serves as the request parameter's name, so after the form is sent the field shows what
// was entered. The disabled mark goes to both the input and its picker button, which keeps the two
// in the same state.
void LWebListPage::WriteDateFilter(int id, const char* label, const char* attributes, bool enabled, int size) {
  std::string key = std::to_string(id);
  const char* disabled = enabled ? "" : " disabled=\"disabled\"";
  m_request.Printf(
      "<span class=filter><label for=%d>%H</label><span class=datefield><input type=text %s%s name=%d id=%d "
      "value=\"%A\" maxlength=15 size=%d>",
      id, label, attributes ? attributes : "", disabled, id, id, m_request.Param(key.c_str()), size);
  LLongString button;
  LAppendDatePickerButton(button, id, disabled);
  m_request.Printf("%s</span></span>", button.c_str());
}

// With type=button a click does not submit the form by itself; what it does is left to the
// attributes, which are written unchanged.
void LWebListPage::WriteFilterButton(int id, const char* caption, const char* attributes) {
  std::string key = std::to_string(id);
  m_request.Printf("<button id=\"%d\" name=\"%d\" value=\"%A\" type=button %s>%H</button>", id, id,
                   m_request.Param(key.c_str()), attributes ? attributes : "", caption);
}

// Call this before writing the control, as WriteDateFilter and WriteFilterButton read the
// parameter while they write. WriteFilterSelect goes by its selected argument instead, and the
// table's page and sort links use the original query, so neither follows a value set here.
void LWebListPage::SetFilterValue(int id, const char* text) {
  m_request.Params().Set(std::to_string(id).c_str(), text);
}

void LDocumentViewTabs::Set(const char* page, const std::string& type, std::span<const char* const> captions) {
  static const char* const kTypes[] = {"recorded", "draft", "all", "recurring"};
  // Captions past the fourth are ignored, which leaves the fifth entry free for the end mark.
  // Three captions fill entries 0 to 2 and put the mark at 3, so there is no "recurring" tab.
  const size_t count = std::min(captions.size(), std::size(kTypes));
  for (size_t i = 0; i < count; ++i) {
    m_addresses[i] = std::string(page) + "?type=" + kTypes[i];
    // The entry points into this object's own string and at the caller's caption, so both must
    // stay in place while a page uses the tabs. A type that matches none of the views leaves every
    // tab inactive.
    m_entries[i] = {m_addresses[i].c_str(), captions[i], type == kTypes[i]};
  }
  m_entries[count] = {nullptr, nullptr, false};
}
