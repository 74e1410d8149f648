#pragma once
// What the tests of the long list pages compare: a list page's rows and pager, and what a reading
// gives with the look-up tables of some tables taken back (so that the lists read every record).

#include <initializer_list>
#include <string>

#include "business/context/document_index.h"
#include "foundation/store/table_index.h"

// What read returns with the look-up tables of tables taken back; their terms are named again
// afterwards.
template <typename Read>
auto LTestReadingEveryFile(std::initializer_list<const char*> tables, Read read) {
  for (const char* table : tables) LRegisterTableIndex(table, nullptr);
  auto read_ = read();
  for (const char* table : tables) LRegisterTableIndex(table, LDocumentIndexTerms(table));
  return read_;
}

// The rows of the list page's table as HTML, then the pager's count of rows ("Rows 1 to 200 of
// 450"), "<no rows>" when the page has no table body.
inline std::string LTestListRows(const std::string& page) {
  const size_t body = page.find("<tbody>");
  if (body == std::string::npos) return "<no rows>";
  std::string rows = page.substr(body, page.find("</tbody>", body) - body);
  const size_t count = page.find("<span class=pagecount>");
  if (count != std::string::npos) rows += " | " + page.substr(count + 22, page.find('<', count + 22) - count - 22);
  return rows;
}
