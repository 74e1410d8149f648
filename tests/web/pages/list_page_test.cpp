// List tables and list pages: the order of rows (text, numbers, integer keys, groups, missing
// cells, insert in order), and the HTML of the test list page served by the real server: header
// and cells, hidden columns, the empty list, the browser-sorting attributes, escaping of stored
// texts, navigation tabs and filter controls.
#include "web/pages/list_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/web/pages/test_pages.h"
#include "tests/web/server/web_server_fixture.h"

namespace {

struct KeyedRow {
  const char* key;
  int group;
};

// The keys of the table's rows in their order after sorting.
std::vector<std::string> Sorted(const std::vector<KeyedRow>& rows, bool numeric, bool ascending, bool inOrder = false) {
  LWebTable table;
  table.SetSorted(true);
  table.SetInsertInOrder(inOrder);
  table.SetSortColumn(1, ascending);
  for (size_t i = 0; i < rows.size(); ++i) {
    auto row = std::make_unique<LWebTableRow>();
    row->AddCell(std::to_string(i).c_str());
    if (rows[i].key) row->AddCell(rows[i].key);
    if (numeric) row->AddNumericSortColumn(1);
    row->SetGroup(rows[i].group);
    table.AddRow(std::move(row));
  }
  table.SortRows();
  std::vector<std::string> keys;
  for (size_t i = 0; i < table.GetRowCount(); ++i) {
    const auto& cells = table.Row(i).Cells();
    keys.push_back(cells.size() > 1 ? cells[1]->SortKey() : "-");
  }
  return keys;
}

using Keys = std::vector<std::string>;

TEST(WebTableOrder, TextNumbersGroupsAndMissingCells) {
  // Text without letter case; numbers by their digits; rows without the cell first.
  EXPECT_EQ(Sorted({{"beta", 0}, {"Alpha", 0}, {"alpha2", 0}, {nullptr, 0}}, false, true),
            (Keys{"-", "Alpha", "alpha2", "beta"}));
  EXPECT_EQ(Sorted({{"10", 0}, {"9", 0}, {"DFT100", 0}, {"-3", 0}}, false, true), (Keys{"-3", "10", "9", "DFT100"}));
  EXPECT_EQ(Sorted({{"10", 0}, {"9", 0}, {"DFT100", 0}, {"-3", 0}}, true, true), (Keys{"-3", "9", "10", "DFT100"}));
  EXPECT_EQ(Sorted({{"10", 0}, {"9", 0}, {" +7", 0}}, true, false), (Keys{"10", "9", " +7"}));
  // Group 1 after group 0 in both directions; a missing cell stays first in both.
  EXPECT_EQ(Sorted({{"a", 1}, {"c", 0}, {"b", 0}, {"z", 1}}, false, true), (Keys{"b", "c", "a", "z"}));
  EXPECT_EQ(Sorted({{"a", 1}, {"c", 0}, {"b", 0}, {"z", 1}, {nullptr, 0}}, false, false), (Keys{"-", "c", "b", "z", "a"}));
  // Digits beyond what 64 bits hold do not wrap a key round to a small number.
  EXPECT_EQ(Sorted({{"99999999999999999999999", 0}, {"5", 0}}, true, true), (Keys{"5", "99999999999999999999999"}));
}

TEST(WebTableOrder, EqualKeysKeepTheirOrderWhenSortedOrInsertedInOrder) {
  for (bool inOrder : {false, true}) {
    LWebTable table;
    table.SetSorted(true);
    table.SetInsertInOrder(inOrder);
    table.SetSortColumn(0, false);
    for (const char* key : {"b", "a", "B", "c", "A"}) {
      auto row = std::make_unique<LWebTableRowBase>();
      row->AddCell(key);
      table.AddRow(std::move(row));
    }
    table.SortRows();
    std::string order;
    for (size_t i = 0; i < table.GetRowCount(); ++i) order += table.Row(i).Cells()[0]->SortKey();
    EXPECT_EQ(order, "cbBaA") << inOrder;
  }
}

TEST(WebTableOrder, IntegerKeysOrderAsText) {
  LWebTableRow row;
  for (int value : {5, -5, 0, 2147483647, -2147483647 - 1}) row.AddCellWithIntSortKey(value, "x");
  std::vector<std::string> keys;
  for (const auto& cell : row.Cells()) keys.push_back(cell->SortKey());
  EXPECT_EQ(keys[0], "2147483652");
  EXPECT_EQ(keys[1], "2147483642");
  EXPECT_EQ(keys[2], "2147483647");
  EXPECT_LT(keys[1], keys[2]);
  EXPECT_LT(keys[2], keys[0]);
  EXPECT_LT(keys[0], keys[3]);
  // The smallest number wraps to the largest key: the one value the ten-digit key cannot order.
  EXPECT_EQ(keys[4], "4294967295");
}

TEST(WebTableOrder, ThePageOrderOfSortKeysIsThePageOfTheWholeSortedList) {
  // 450 rows of few distinct keys (ties, letter case, digits inside text) in two groups: three
  // pages of 200, and a page asked past the end shows the last.
  const char* const kKeys[] = {"b7", "A10", "a9", "B7", "", "c", "DFT12", "dft3", "10", "9"};
  std::vector<std::string> keys;
  std::vector<int> groups;
  for (size_t i = 0; i < 450; ++i) {
    keys.emplace_back(kKeys[(i * 7) % 10]);
    groups.push_back(i % 11 == 0 ? 1 : 0);
  }
  for (bool numeric : {false, true}) {
    for (bool ascending : {true, false}) {
      for (bool grouped : {false, true}) {
        for (int page : {1, 2, 3, 9}) {
          LWebTable whole;
          whole.SetSorted(true);
          whole.SetSortColumn(1, ascending);
          for (size_t i = 0; i < keys.size(); ++i) {
            auto row = std::make_unique<LWebTableRow>();
            row->AddCell(std::to_string(i).c_str());
            row->AddCellWithKey(keys[i].c_str(), "");
            if (numeric) row->AddNumericSortColumn(1);
            if (grouped) row->SetGroup(groups[i]);
            whole.AddRow(std::move(row));
          }
          whole.SortRows();
          std::vector<size_t> expected;
          const size_t shown = static_cast<size_t>(std::min(page, 3));
          for (size_t i = (shown - 1) * 200; i < std::min<size_t>(450, shown * 200); ++i)
            expected.push_back(std::stoul(whole.Row(i).Cells()[0]->text));
          LWebTable table;
          table.SetSorted(true);
          table.SetSortColumn(1, ascending);
          table.SetPage(page);
          EXPECT_EQ(table.ShownPageOrder(keys, numeric, grouped ? &groups : nullptr), expected)
              << numeric << ascending << grouped << page;
          EXPECT_EQ(table.CurrentPage(), shown);
        }
      }
    }
  }
  // A list of one page is every row in the order given, for the table to order.
  LWebTable table;
  table.SetSorted(true);
  EXPECT_EQ(table.ShownPageOrder({"b", "a", "c"}, false), (std::vector<size_t>{0, 1, 2}));
  EXPECT_FALSE(table.IsPaged());
}

class ListPageTest : public WebServerFixture {
 protected:
  void SetUp() override {
    WebServerFixture::SetUp();
    LRegisterTestPages(pages);
    StartServer();
    std::string reply = Get("/testlogon");
    size_t at = reply.find("quillmere_sess=");
    ASSERT_NE(at, std::string::npos);
    cookie = "Cookie: " + reply.substr(at, reply.find(';', at) - at) + "\r\n";
  }
  std::string Page(const std::string& path, const std::string& headers = "") { return BodyOf(Get(path, cookie + headers)); }
  std::string cookie;
};

// The first cell texts of the body rows.
std::vector<std::string> Column(const std::string& page, const std::string& cellStart) {
  std::vector<std::string> out;
  size_t body = page.find("<tbody>");
  for (size_t at = page.find("<tr", body); at != std::string::npos; at = page.find("<tr", at + 1)) {
    size_t cell = page.find(cellStart, at);
    size_t next = page.find("<tr", at + 1);
    if (cell == std::string::npos || (next != std::string::npos && cell > next)) continue;
    size_t open = page.find('"', cell + cellStart.size());
    out.push_back(page.substr(cell + cellStart.size(), open - cell - cellStart.size()));
  }
  return out;
}

TEST_F(ListPageTest, TheTableIsWrittenWithItsColumnsCellsAndEscapes) {
  std::string page = Page("/testlist");
  EXPECT_NE(page.find("<div class=tablebox><table class=hltbl data-sortcolumn=0 data-asc=1><thead>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<th scope=col data-sort='true' data-column=0 data-numeric='true' class='sortable l' "
                      "tabindex=0><span class=hlhtd>Number</span></th>"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=hlhtd title=\"The customer&#39;s name\">Customer</span>"), std::string::npos);
  // The hidden column has no header and hidden cells; the centred column cannot be sorted.
  EXPECT_EQ(page.find(">Id<"), std::string::npos);
  EXPECT_NE(page.find("<td hidden>0<"), std::string::npos);
  EXPECT_NE(page.find("<th scope=col class='hlhtd c'>Edit</th>"), std::string::npos);
  // Stored markup reaches the page only escaped, in the cell and in its sort key; a key equal to
  // the plain text of its cell is not written twice.
  EXPECT_EQ(page.find("<script>window.injected"), std::string::npos);
  EXPECT_NE(page.find("<td data-order=\"&amp;lt;script&amp;gt;window.injected=1&amp;lt;/script&amp;gt;\">&lt;script&gt;"
                      "window.injected=1&lt;/script&gt;<"),
            std::string::npos);
  EXPECT_NE(page.find("<td>alpha Ltd<"), std::string::npos);
  // Link cells: the row's parameters in the address, escaped for the attribute; icons are the
  // link's class with the tool tip as its name.
  EXPECT_NE(page.find("<a href=\"testlist?id=INV186&amp;list=Beta%20%26%20Sons\">INV186</a>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"testlist?id=DFT1&amp;list=alpha%20Ltd\" class=\"i i-edit\" title=\"Edit this row\"></a>"),
            std::string::npos);
  // Amounts carry their integer keys and stand right; the second group is marked for the browser.
  EXPECT_NE(page.find("<td data-order=\"2147482647\" class=r>-10.00 <"), std::string::npos);
  EXPECT_NE(page.find("<tr data-group=1>"), std::string::npos);
  EXPECT_TRUE(page.find("<script type='text/javascript' src='table.js'></script>") < page.find("<table class=hltbl"));
  // One page: no page links.
  EXPECT_EQ(page.find("class='pager"), std::string::npos);
}

TEST_F(ListPageTest, TheServerOrdersByTheRequestedColumnAndDirection) {
  // Numbers by their digits, the DFT and INV prefixes aside; group 1 (row 10) last.
  std::vector<std::string> numbers = Column(Page("/testlist"), "<td data-order=\"");
  ASSERT_EQ(numbers.size(), 12u);
  EXPECT_EQ(numbers.front(), "DFT1");
  EXPECT_EQ(numbers[1], "INV38");
  EXPECT_EQ(numbers[2], "INV75");
  EXPECT_EQ(numbers.back(), "INV371");
  std::vector<std::string> descending = Column(Page("/testlist?iCol=0&bAsc=0"), "<td data-order=\"");
  EXPECT_EQ(descending.front(), "INV408");
  EXPECT_EQ(descending.back(), "INV371");
  EXPECT_EQ(descending[descending.size() - 2], "DFT1");
  // Amounts: ascending by value.
  std::string page = Page("/testlist?iCol=2&bAsc=1");
  EXPECT_NE(page.find("data-sortcolumn=2 data-asc=1"), std::string::npos);
  std::vector<std::string> amounts;
  for (size_t at = page.find("\" class=r>"); at != std::string::npos; at = page.find("\" class=r>", at + 1)) {
    size_t key = page.rfind("data-order=\"", at) + 12;
    amounts.push_back(page.substr(key, 10));
  }
  ASSERT_EQ(amounts.size(), 12u);
  EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end() - 1));
}

// The rows of a page of a long list: its number cells' keys, in order.
std::vector<std::string> PageNumbers(const std::string& page) {
  std::vector<std::string> out;
  const std::string start = "<tr><td><a href=\"testlist?id=";
  for (size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
    const size_t from = at + start.size();
    out.push_back(page.substr(from, page.find('&', from) - from));
  }
  return out;
}

TEST_F(ListPageTest, ALongListShowsOnePageOfRowsOrderedOverTheWholeListWithLinksToTheOthers) {
  // 450 rows: pages of 200, 200 and 50, the server's order running across them.
  std::vector<std::string> all;
  std::string first;
  for (int page = 1; page <= 3; ++page) {
    const std::string html = Page("/testlist?rows=450&iCol=0&bAsc=0&page=" + std::to_string(page));
    if (page == 1) first = html;
    const std::vector<std::string> rows = PageNumbers(html);
    EXPECT_EQ(rows.size(), page < 3 ? 200u : 50u) << page;
    all.insert(all.end(), rows.begin(), rows.end());
    EXPECT_NE(html.find("<span class=pagecount>Rows " + std::to_string(page * 200 - 199) + " to " +
                        std::to_string(std::min(page * 200, 450)) + " of 450</span>"),
              std::string::npos)
        << page;
    EXPECT_NE(html.find("<span class=current aria-current=page>" + std::to_string(page) + "</span>"), std::string::npos);
  }
  // Page 0 is taken as the first page; the three pages hold every row once, in one order.
  EXPECT_EQ(PageNumbers(Page("/testlist?rows=450&iCol=0&bAsc=0&page=0")), std::vector<std::string>(all.begin(), all.begin() + 200));
  std::set<std::string> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), 450u);
  EXPECT_EQ(PageNumbers(Page("/testlist?rows=450&iCol=0&bAsc=0&page=99")), std::vector<std::string>(all.begin() + 400, all.end()));
  // The server sorts, so the rows carry no keys for the browser and the headers are links that
  // keep the request's own parameters; a link to the sorted column turns its direction round.
  EXPECT_EQ(first.find("data-sortcolumn"), std::string::npos);
  EXPECT_EQ(first.find("data-order"), std::string::npos);
  EXPECT_NE(first.find("<th scope=col class='l' aria-sort=descending><a href=\"testlist?rows=450&amp;iCol=0&amp;bAsc=1\" "
                       "class=sortlink>Number"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("<a href=\"testlist?rows=450&amp;iCol=2&amp;bAsc=1\" class=sortlink>Amount</a>"), std::string::npos);
  EXPECT_NE(first.find("<a href=\"testlist?rows=450&amp;iCol=0&amp;bAsc=0&amp;page=2\" aria-label=\"Next page\">"),
            std::string::npos);
  // A row of the list stays short.
  const size_t row = first.find("<tr><td><a href=\"testlist?id=");
  const size_t next = first.find("<tr>", row + 1);
  EXPECT_LT(next - row, 300u) << first.substr(row, next - row);
}

TEST_F(ListPageTest, AnEmptyListSpansEveryColumnShown) {
  std::string page = Page("/testlist?rows=0");
  EXPECT_NE(page.find("<tbody><tr class=empty><td colspan=4>There are no items in this list</td></tbody></table></div>"),
            std::string::npos)
      << page;
  page = Page("/testlist?rows=0", "User-Agent: iPhone\r\n");
  EXPECT_NE(page.find("<tr class=empty><td colspan=2>There are"), std::string::npos) << page;
}

// A phone gets the same rows with the columns it does not show hidden: the header names only its
// columns, the others' cells (the customer, the edit link) are there but hidden, so the order and
// the browser's sorting by column index stay those of the wide screen; a number never breaks.
TEST_F(ListPageTest, APhoneShowsTheTablesPhoneColumnsOfTheSameRows) {
  const std::string wide = Page("/testlist?rows=3");
  const std::string phone = Page("/testlist?rows=3", "User-Agent: Mozilla/5.0 (iPhone; CPU iPhone OS 17_0) Mobile\r\n");
  const auto headers = [](const std::string& page) {
    std::vector<std::string> captions;
    for (size_t at = page.find("<th "); at != std::string::npos; at = page.find("<th ", at + 1)) {
      const size_t end = page.find("</th>", at);
      std::string cell = page.substr(at, end - at), text;
      for (bool tag = false; char c : cell) {
        if (c == '<' || c == '>') tag = c == '<';
        else if (!tag) text += c;
      }
      captions.push_back(text);
    }
    return captions;
  };
  EXPECT_EQ(headers(wide), (std::vector<std::string>{"Number", "Customer", "Amount", "Edit"}));
  EXPECT_EQ(headers(phone), (std::vector<std::string>{"Number", "Amount"}));
  EXPECT_NE(phone.find("data-column=2"), std::string::npos) << "the amount keeps its column index";
  EXPECT_EQ(Column(phone, "<td").size(), Column(wide, "<td").size());
  std::string number;
  const char* customer = nullptr;
  int amount = 0;
  LTestListRow(0, &number, &customer, &amount);
  EXPECT_NE(phone.find(std::string("<td hidden>") + customer), std::string::npos) << phone;
  EXPECT_NE(phone.find("<td hidden><a href=\"testlist?"), std::string::npos) << phone;
  EXPECT_NE(phone.find("class=n><a href=\"testlist?id="), std::string::npos) << phone;
  EXPECT_EQ(wide.find(" hidden><a"), std::string::npos);
  EXPECT_EQ(wide.find("class=n"), std::string::npos);
}

TEST_F(ListPageTest, TabsFiltersAndTheirScripts) {
  std::string page = Page("/testlist?121=12%2F01%2F2026&period=0");
  EXPECT_NE(page.find("<ul id=navtable><li class=activetab><a href=\"testlist\" class=active aria-current=page>List</a>"
                      "</li><li class=inactivetab>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<div id=sublinktable class=subnavrow><a href='testlist?rows=3' class=subnavlink>Short</a><a "
                      "href='testslow' class=subnavlink>Slow form</a></div>"),
            std::string::npos);
  // The option text goes back URL-encoded after its index; labels name their controls.
  EXPECT_NE(page.find("<label for=120>Period:</label><select id=120 name=120"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"0$All\" selected>All</option><option value=\"1$A%24B%20%26%20C\">A$B &amp; "
                      "C</option>"),
            std::string::npos);
  EXPECT_NE(page.find("<label for=121>From:</label>"), std::string::npos);
  EXPECT_NE(page.find("name=121 id=121 value=\"12/01/2026\" maxlength=15 size=10"), std::string::npos);
  EXPECT_NE(page.find("disabled=\"disabled\" name=121"), std::string::npos);
  EXPECT_NE(page.find("data-onclick=\"NewCalendar(event, '121')\""), std::string::npos);
  EXPECT_NE(page.find("<button id=\"122\" name=\"122\" value=\"\" type=button data-onclick='LSubmitForm(this)'>Show</button>"),
            std::string::npos);
  EXPECT_EQ(Page("/testlist?period=1").find("disabled=\"disabled\" name=121"), std::string::npos);
  for (const char* once : {"src='popup.js'", "src='datetime.js'", "src='datepicker.js'", "name=gmtzone"}) {
    size_t first = page.find(once);
    ASSERT_NE(first, std::string::npos) << once;
    EXPECT_EQ(page.find(once, first + 1), std::string::npos) << once;
  }
  // A list of no script of its own carries no inline script: its filters, dates and time zone
  // are the static files' work.
  EXPECT_EQ(page.find("nonce="), std::string::npos) << page;
}

}  // namespace
