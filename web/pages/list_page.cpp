// List tables and list pages: cells and rows with their order, the table (columns, adding rows,
// sorting, writing), then the list page (navigation, filter controls and their scripts).
#include "web/pages/list_page.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/text/scanning.h"
#include "web/server/web_request.h"

namespace {

const char* AlignmentWord(int alignment) {
  switch (alignment) {
    case 0:
      return "left";
    case 2:
      return "right";
    default:
      return "center";
  }
}

int Sign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// ---- Cells and rows ----

LWebTableCell::LWebTableCell(const char* sortKey, const char* cellText) : text(cellText ? cellText : ""), hasKey(true) {
  key.assign(sortKey ? sortKey : "", strnlen(sortKey ? sortKey : "", LWebTableRowBase::kMaxKeyBytes));
}

const LWebTableCell* LWebTableRowBase::SortCell() const {
  if (m_sortColumn < 0 || static_cast<uint64_t>(m_sortColumn) >= m_cells.size()) return nullptr;
  return m_cells[static_cast<size_t>(m_sortColumn)].get();
}

template <typename Compare>
bool LWebTableRowBase::Ordered(const LWebTableRowBase& other, Compare compare) const {
  if (m_group != other.m_group) return m_group < other.m_group;
  const LWebTableCell* mine = SortCell();
  const LWebTableCell* theirs = other.SortCell();
  // Rows without the cell come first, in both directions, and are equal among themselves.
  if (!mine || !theirs) return !mine && theirs;
  int result = compare(mine->SortKey(), theirs->SortKey());
  return m_ascending ? result < 0 : result > 0;
}

bool LWebTableRowBase::IsBeforeText(const LWebTableRowBase& other) const {
  return Ordered(other, [](const char* a, const char* b) { return strcasecmp(a, b); });
}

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
  AddCellWithKey(caption, text.c_str());
}

void LWebTableRowBase::AddImageLinkCell(const char* address, const char* image, const char* toolTip) {
  LLongString& text = CellScratch();
  text.AppendFormat("<a href=\"%A%s%A\"><img src=\"%A\" height=16 width=16 title=\"%A\" alt=\"%A\" border=0></a>",
                    address, m_linkParameters.IsEmpty() ? "" : "?", m_linkParameters.c_str(), image, toolTip, toolTip);
  AddCell(text.c_str());
}

void LWebTableRowBase::AddCellWithIntSortKey(int32_t value, const char* text) {
  uint32_t shifted = static_cast<uint32_t>(static_cast<int64_t>(value) + 2147483647);
  LLongString& formatted = CellScratch();
  formatted.AppendFormat("%10u", shifted);
  AddCellWithKey(formatted.c_str(), text);
}

bool LWebTableRow::IsNumericColumn(int64_t column) const {
  return std::find(m_numericColumns.begin(), m_numericColumns.end(), column) != m_numericColumns.end();
}

bool LWebTableRow::IsBefore(const LWebTableRowBase& other) const {
  if (!IsNumericColumn(m_sortColumn)) return IsBeforeText(other);
  return Ordered(other, [](const char* a, const char* b) { return Sign(LParseDigitsInText(a), LParseDigitsInText(b)); });
}

// ---- Table ----

LWebTable::LWebTable(const LWebRequest& request, int64_t defaultColumn, bool defaultAscending)
    : m_sortColumn(request.ParamInt("iCol", static_cast<int>(defaultColumn))),
      m_ascending(request.ParamInt("bAsc", defaultAscending ? 1 : 0) == 1),
      m_sorted(true) {}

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

void LWebTable::AddColumnText(const char* caption, int width, int alignment, bool browserSortable, const char* title) {
  LWebTableColumn column;
  column.caption = caption ? caption : "";
  column.width = width;
  column.alignment = alignment;
  column.browserSortable = browserSortable;
  if (title) column.title = title;
  m_columns.push_back(std::move(column));
}

void LWebTable::AddRow(std::unique_ptr<LWebTableRowBase> row) {
  if (!m_sorted) {
    m_rows.push_back(std::move(row));
    return;
  }
  row->SetOrder(m_sortColumn, m_ascending);
  if (m_insertInOrder) {
    // Before the first row it sorts before, so equal rows keep the order they came in.
    auto at = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& r) { return row->IsBefore(*r); });
    m_rows.insert(at, std::move(row));
    return;
  }
  m_rows.push_back(std::move(row));
}

void LWebTable::SortRows() {
  if (!m_sorted || m_insertInOrder) return;
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const auto& a, const auto& b) { return a->IsBefore(*b); });
}

void LWebTable::AppendTitle(LLongString& out, const LWebTableColumn& column) const {
  if (!column.title.IsEmpty()) out.AppendFormat(" title=\"%A\"", column.title.c_str());
}

int LWebTable::WriteHeader(LWebRequest& request, int width, int id) {
  LLongString html(4096);
  html.AppendFormat("<table style='width:%d%%' class='hltbl'", width);
  if (BrowserSorting()) html.AppendFormat(" data-sortcolumn=%d data-asc=%d", static_cast<int>(m_sortColumn), m_ascending ? 1 : 0);
  if (id != -1) html.AppendFormat(" id=%d", id);
  html.Append("><thead><tr style='height:25px' class=hlhtr>");
  int visible = 0;
  for (size_t c = 0; c < m_columns.size(); ++c) {
    const LWebTableColumn& column = m_columns[c];
    if (column.width <= 0) continue;
    ++visible;
    LLongString title;
    AppendTitle(title, column);
    if (column.alignment == 3) {
      html.AppendFormat("<th style='text-align:center; width:%d%%;' class=hlhtd%s>%s</th>", column.width, title.c_str(),
                        column.caption.c_str());
    } else if (column.browserSortable && BrowserSorting()) {
      // table.js orders a column as numbers when the rows do.
      bool numeric = false;
      for (const auto& row : m_rows) {
        if (row->IsNumericColumn(static_cast<int64_t>(c))) numeric = true;
      }
      html.AppendFormat(
          "<th data-sort='true' data-column=%d%s style='width:%d%%; text-align:%s; cursor:pointer'><span class=hlhtd%s>%s</span></th>",
          static_cast<int>(c), numeric ? " data-numeric='true'" : "", column.width, AlignmentWord(column.alignment),
          title.c_str(), column.caption.c_str());
    } else {
      html.AppendFormat("<th style='width:%d%%; text-align:%s;' class=hlhtd%s>%s</th>", column.width,
                        AlignmentWord(column.alignment), title.c_str(), column.caption.c_str());
    }
  }
  html.Append("</tr></thead>");
  request.Printf("%s", html.c_str());
  return visible;
}

void LWebTable::WriteHtml(LWebRequest& request, int width, int id, bool topAlign) {
  m_topAlign = topAlign;
  WriteHeader(request, width, id);
  request.Printf("<tbody>");
  SortRows();
  LLongString html(65536 + 8192);
  for (const auto& row : m_rows) {
    // The group goes with the row, so that table.js keeps lower groups first as the server does.
    if (row->Group() != 0 && BrowserSorting())
      html.AppendFormat("<tr data-group=%d>", row->Group());
    else
      html.Append("<tr>");
    const auto& cells = row->Cells();
    size_t count = std::min(cells.size(), m_columns.size());
    for (size_t c = 0; c < count; ++c) {
      const LWebTableColumn& column = m_columns[c];
      const LWebTableCell& cell = *cells[c];
      html.Append("<td ");
      if (column.browserSortable && BrowserSorting()) html.AppendFormat("data-order=\"%A\" ", cell.SortKey());
      html.AppendFormat("align=%s class=hltd", column.alignment == 2 ? "right" : (column.alignment == 0 ? "left" : "center"));
      if (m_topAlign || column.width == 0)
        html.AppendFormat(" style='%s%s'", m_topAlign ? "vertical-align:top; " : "", column.width == 0 ? "display:none" : "");
      AppendTitle(html, column);
      if (c + 1 == count && cells.size() < m_columns.size())
        html.AppendFormat(" colspan=%u", static_cast<unsigned>(m_columns.size() - cells.size() + 1));
      html.AppendFormat(">%s</td>", cell.text.c_str());
    }
    html.Append("</tr>");
    ++m_rowsWritten;
    // Sent in pieces of about 64 KB, so a long list neither waits for its end nor costs a send per row.
    if (html.Length() > 64000) {
      request.Send(html.c_str(), html.Length(), LWebRequest::SendTimeout(LWebRequest::kLongSendMs, html.Length()));
      html.Clear();
    }
  }
  if (m_rowsWritten == 0)
    html.AppendFormat("<tr style='height:20px'><td colspan=%d style='text-align:center' class=hltd>%s</td>",
                      static_cast<int>(m_columns.size()), kEmptyListText);
  html.Append("</tbody></table>");
  request.Send(html.c_str(), html.Length(), LWebRequest::SendTimeout(LWebRequest::kLongSendMs, html.Length()));
}

// ---- List page ----

void LWebListPage::Serve() {
  if (!Authenticate()) return;
  if (LHandleAjaxShortcut(*this)) return;
  WritePage();
  WriteNavigationTable();
  WriteContent();
  m_request.EndHtmlPage();
}

void LWebListPage::WriteNavigationTable() {
  if (!m_tabs) return;
  bool mobile = LIsMobileBrowser(m_request);
  LLongString html(2048);
  html.Append("<table id=navtable border=0 class=noprint><tr>");
  for (const LWebNavEntry* tab = m_tabs; tab->address; ++tab) {
    html.AppendFormat(tab->active ? "<td class=activetab><div style='%s'><a href=\"%A\" %sclass=active>%H</a></div></td>"
                                  : "<td class=inactivetab><div style='%s'><a href=\"%A\" %sclass=inactive>%H</a></div></td>",
                      mobile ? "line-height:44px; padding: 0px 2px;" : "padding: 2px 15px;", tab->address,
                      mobile ? "style='font-size:17pt' " : "", tab->caption);
  }
  html.Append("</tr></table><table id=sublinktable border=0><tr class=subnavrow>");
  if (m_subLinks && m_subLinks->address) {
    html.Append("<td>");
    for (const LWebNavEntry* link = m_subLinks; link->address; ++link) {
      if (link != m_subLinks) html.Append("&nbsp;|&nbsp;");
      html.AppendFormat("<a href='%A' class=subnavlink>%H</a>", link->address, link->caption);
    }
  } else {
    html.Append("<td style='height: 10px'>");
  }
  html.Append("</td></tr></table>");
  m_request.Printf("%s", html.c_str());
}

void LWebListPage::WriteScripts() {
  AddGetOffsetScript();
  IncludeScriptFile("popup.js");
  IncludeScriptFile("datetime.js");
  AddDatePickerScripts();
  if (m_wroteTimeZone) return;
  m_wroteTimeZone = true;
  m_request.Printf(
      "<input name=%s type=hidden value=\"%A\"><script type=\"text/javascript\" nonce='%s'>"
      "document.getElementsByName(\"%s\")[0].value=(new Date).getTimezoneOffset();</script>",
      "gmtzone", "", m_request.ScriptNonce(), "gmtzone");
}

void LWebListPage::WriteFilterSelect(int id, const char* label, const char* const* options, const char* attributes,
                                     int selected) {
  LLongString html(1024);
  html.AppendFormat("%H&nbsp;<select id=%d name=%d %s>", label, id, id, attributes ? attributes : "");
  for (int i = 0; options && options[i]; ++i) {
    LShortString option(options[i]);
    LLongString encoded;
    encoded.AppendFormat("%U", option.c_str());
    html.AppendFormat("<option value=\"%d$%A\"%s>%H</option>", i, encoded.c_str(), i == selected ? " selected" : "",
                      options[i]);
  }
  html.Append("</select>");
  m_request.Printf("%s", html.c_str());
}

void LWebListPage::WriteDateFilter(int id, const char* label, const char* attributes, bool enabled, int size) {
  std::string key = std::to_string(id);
  const char* disabled = enabled ? "" : " disabled=\"disabled\"";
  m_request.Printf(
      "%H&nbsp;<input type=text %s%s name=%d id=%d value=\"%A\" maxlength=15 size=%d style=\"font-family: "
      "Arial,sans-serif; font-size: 10pt;\">&nbsp;<button name=%d_datepick type=button style=\"position: relative; "
      "bottom: -4;\" onclick=\"javascript:NewCalendar(event, '%d')\"><img src=\"cal.gif\" width=16 height=16 border=0 "
      "alt=\"%A\" title=\"%A\"%s></button>",
      label, attributes ? attributes : "", disabled, id, id, m_request.Param(key.c_str()), size, id, id,
      "Click to select a date.", "Click to select a date.", disabled);
}

void LWebListPage::WriteFilterButton(int id, const char* caption, const char* attributes) {
  std::string key = std::to_string(id);
  m_request.Printf("&nbsp;<button id=\"%d\" name=\"%d\" value=\"%A\" type=button %s>%H</button>", id, id,
                   m_request.Param(key.c_str()), attributes ? attributes : "", caption);
}

void LWebListPage::SetFilterValue(int id, const char* text) {
  m_request.Params().Set(std::to_string(id).c_str(), text);
}

void LWebListPage::WriteEnableScript(int id, bool enabled) {
  m_request.Printf(
      "<script type=\"text/javascript\" nonce='%s'>\ndocument.getElementById(\"%d\").disabled = %s;\n</script>\n",
      m_request.ScriptNonce(), id, enabled ? "false" : "true");
}

void LWebListPage::WriteDateButtonsEnableScript(const char* buttonName, bool enabled) {
  m_request.Printf(
      "<script type=\"text/javascript\" nonce='%s'>\nvar dateButton = document.getElementsByName(\"%V\");\nfor (var "
      "i = 0; i < dateButton.length; i++) dateButton[i].disabled = %s;\n</script>\n",
      m_request.ScriptNonce(), buttonName, enabled ? "false" : "true");
}
