#pragma once
// What the tests of the long list pages compare: a list page's rows and pager, what a reading
// gives with the look-up tables of some tables taken back (so that the lists read every record),
// and the order of a list's rows over its pages.

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/store/table_index.h"
#include "foundation/text/scanning.h"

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

// Checks that listed, the keys of a list's rows as its pages show them one after another, holds
// every key of values once, each row after the one before it in the order of its value (the sort
// key of its cell at the column: compared by its digits when numeric, else as text without letter
// case, in the direction asked), rows of equal values in key order (LRecordKeyBefore).
inline void LTestExpectListOrder(const std::vector<std::string>& listed, const std::map<std::string, std::string>& values,
                                 bool numeric, bool ascending, const std::string& what) {
  EXPECT_EQ(listed.size(), values.size()) << what;
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << what;
  for (size_t i = 1; i < listed.size(); ++i) {
    const auto a = values.find(listed[i - 1]), b = values.find(listed[i]);
    ASSERT_TRUE(a != values.end() && b != values.end()) << what << " " << listed[i];
    int order = 0;
    if (numeric) {
      const int64_t x = LParseDigitsInText(a->second.c_str()), y = LParseDigitsInText(b->second.c_str());
      order = x < y ? -1 : x > y ? 1 : 0;
    } else {
      order = strcasecmp(a->second.c_str(), b->second.c_str());
    }
    if (!ascending) order = -order;
    EXPECT_TRUE(order < 0 || (order == 0 && LRecordKeyBefore(a->first, b->first)))
        << what << ": " << a->first << " (" << a->second << ") before " << b->first << " (" << b->second << ")";
  }
}
