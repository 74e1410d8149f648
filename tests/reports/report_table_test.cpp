// The report table: rows and cells, the row order and both sorts, the CSV file and the HTML table.
#include "reports/report_table.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/files/csv.h"
#include "reports/report_html.h"
#include "tests/business/context/business_fixture.h"

namespace {

// The end entry closes the list and is not a column itself, so ColumnCount gives 3. The third
// column has an empty title on purpose: the CSV file still writes it as "" and the HTML table
// still gives it a cell.
const LReportColumn kColumns[] = {
    {"Name", 12, 0, kReportAlignLeft, 1},
    {"Amount", 10, 0, kReportAlignRight, 0},
    {"", 5, 0, kReportAlignCentre, 0},
    kReportColumnsEnd,
};

// A table over kColumns that lets each test choose its key column; -1 means the rows have no key.
class LTestTable : public LReportTable {
 public:
  // KeyColumn has to be set before the first AddRow, because a row takes its key text while its
  // cells arrive. Tests that write no CSV file leave the profile null.
  explicit LTestTable(int keyColumn, LProfile* profile = nullptr) : LReportTable(profile, kColumns, true, true) {
    KeyColumn = keyColumn;
  }
  // Reads one column down the rows in their present order, so calling it after a sort shows the
  // new order.
  std::vector<std::string> Column(int position) const {
    std::vector<std::string> texts;
    for (const auto& row : Rows()) texts.push_back(row->CellText(position));
    return texts;
  }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST(ReportTableTest, RowsTakeTheirCellsKeyTextAndFormats) {
  LTestTable table(1);
  // The key column is 1 and its cell is a null pointer: the cell and the key text both read back
  // as empty text, and the cell still counts.
  LReportRow* row = table.AddRow(kReportRowData, 1, 2, true, {"a", nullptr, "c"});
  EXPECT_EQ(row->CellCount(), 3);
  EXPECT_STREQ(row->CellText(1), "");
  EXPECT_STREQ(row->KeyText(), "");
  EXPECT_EQ(row->indent, 1);
  EXPECT_EQ(row->trailingIndent, 2);
  EXPECT_TRUE(row->ruleBelow);
  EXPECT_EQ(row->colour, 0);
  EXPECT_EQ(row->sortKey, 0);

  // AddCell makes the cell at KeyColumn the key text when it arrives.
  LReportRow* grown = table.AddRow(kReportRowData, 0, 0, false, {"x"});
  // Only cell 0 exists so far, so there is no key yet. "$5.00" arrives as cell 1 and becomes the
  // key; "later" is cell 2 and leaves it alone.
  EXPECT_STREQ(grown->KeyText(), "");
  grown->AddCell("$5.00");
  grown->AddCell("later");
  EXPECT_STREQ(grown->KeyText(), "$5.00");

  row->SetCellFormat(2, kReportCellLineAbove);
  row->SetCellFormat(5, kReportCellLineUnder);  // past the last cell: nothing
  row->SetCellFormat(-1, kReportCellLineUnder);
  EXPECT_EQ(row->CellFormat(2), kReportCellLineAbove);
  EXPECT_EQ(row->CellFormat(0), 0);
  // Reading a format past the last cell gives 0, the same as a cell without a format.
  EXPECT_EQ(row->CellFormat(5), 0);

  LReportRow* empty = table.AddRow(kReportRowPlain, 0, 0, false, {});
  EXPECT_EQ(empty->CellCount(), 0);
  // The row without cells counts as a listed row too.
  EXPECT_EQ(table.ListedRowCount(), 3u);
  EXPECT_EQ(table.ColumnCount(), 3);

  // RowCount is a figure kept apart from the listed rows: a report may count 4 invoices while it
  // lists 5 rows with the total.
  table.RowCount = 7;
  table.RemoveAllRows();
  EXPECT_EQ(table.ListedRowCount(), 0u);
  EXPECT_EQ(table.RowCount, 7);  // not touched
  // With no rows left, SortRows reports false.
  EXPECT_FALSE(table.SortRows());
}

// A total row lines its figures only: not its label, not the empty cells before or between them.
TEST(ReportTableTest, TotalRowLinesTheFiguresAfterItsLabel) {
  LTestTable table(-1);
  // The label is the first cell with text, here cell 1. Of the cells after it, 3 and 5 hold text
  // and get the line; the empty cell 2 and the null cell 4 stay at format 0.
  LReportRow* total = table.AddTotalRow({"", "Total", "", "$5.00", nullptr, "100%"});
  EXPECT_EQ(total->kind, kReportRowTotal);
  EXPECT_EQ(total->indent, 0);
  EXPECT_FALSE(total->ruleBelow);
  std::vector<int32_t> formats;
  for (int i = 0; i < total->CellCount(); ++i) formats.push_back(total->CellFormat(i));
  EXPECT_EQ(formats, (std::vector<int32_t>{0, 0, 0, kReportCellLineAbove, 0, kReportCellLineAbove}));
}

// Each case: the key texts in the order added, and the order after an ascending sort.
struct SortCase {
  const char* name;
  Texts keys;
  Texts ascending;
  // Not simply ascending read backwards: "apple" and "APPLE" are equal keys and stand in the same
  // order in both lists.
  Texts descending;
  // The rule the order is expected to pick from the texts of the whole key column.
  LReportRowOrder::Rule rule;
};

class ReportSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(ReportSortTest, AscendingThenDescendingKeepsEqualKeysInOrder) {
  const SortCase& c = GetParam();
  LTestTable table(1);
  for (size_t i = 0; i < c.keys.size(); ++i) {
    // Cell 0 holds the position at which the row was added, so that rows with equal keys can still
    // be told apart after sorting. Cell 1 is the key.
    table.AddRow(kReportRowData, 0, 0, false, {std::to_string(i).c_str(), c.keys[i].c_str()});
  }
  EXPECT_EQ(LReportRowOrder(table).KeyRule(), c.rule);
  EXPECT_TRUE(table.SortRows());
  EXPECT_EQ(table.Column(1), c.ascending);

  // Descending is the reverse, except that rows with equal keys keep the order they were added.
  LTestTable down(1);
  for (size_t i = 0; i < c.keys.size(); ++i) {
    down.AddRow(kReportRowData, 0, 0, false, {std::to_string(i).c_str(), c.keys[i].c_str()});
  }
  // A second table filled afresh is sorted here, so the order of equal keys comes from adding them
  // and not from the ascending sort before.
  down.SortRowsBy(ReportRowComesAfter);
  EXPECT_EQ(down.Column(1), c.descending);
  // Equal keys: first added first, both ways.
  for (const LTestTable* t : {&table, &down}) {
    // LReportRowOrder is built from a table that is not const, while the loop holds const
    // pointers; the tables themselves are not const, so the cast is allowed.
    LReportRowOrder order(*const_cast<LTestTable*>(t));
    for (size_t i = 1; i < t->ListedRowCount(); ++i) {
      const LReportRow& a = *t->RowAt(i - 1);
      const LReportRow& b = *t->RowAt(i);
      // Equal keys end up side by side after a sort, so comparing neighbours is enough. In
      // AmountsByValue the two "$999.00" rows were added as 1 and 3 and must read 1, 3 in both
      // tables.
      if (ReportRowEqual(order, a, b)) {
        EXPECT_LT(std::stoi(a.CellText(0)), std::stoi(b.CellText(0))) << a.KeyText();
      }
    }
  }
}

// Each case gives a different order under a wrong rule: as text "10%" would precede "9%", and as
// amounts "$9.00" would precede "$10.00". Parentheses mean a negative amount, so ($7.00) sorts
// below -$5.00. GoogleTest makes the case name part of the test name, so names must be unique and
// hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReportSortTest,
    ::testing::Values(
        SortCase{"AmountsByValue", {"$1,200.00", "$999.00", "-$5.00", "$999.00", "($7.00)"},
                 {"($7.00)", "-$5.00", "$999.00", "$999.00", "$1,200.00"},
                 {"$1,200.00", "$999.00", "$999.00", "-$5.00", "($7.00)"}, LReportRowOrder::kAmounts},
        SortCase{"PercentagesAsNumbers", {"10%", "9%", "100%", "9%"}, {"9%", "9%", "10%", "100%"},
                 {"100%", "10%", "9%", "9%"}, LReportRowOrder::kNumbers},
        SortCase{"TextIgnoringCase", {"Banana", "apple", "Cherry", "APPLE"}, {"apple", "APPLE", "Banana", "Cherry"},
                 {"Cherry", "Banana", "apple", "APPLE"}, LReportRowOrder::kText},
        // One text among amounts makes the whole column text, so the order stays strict and total.
        SortCase{"MixedColumnIsText", {"$10.00", "n/a", "$9.00"}, {"$10.00", "$9.00", "n/a"},
                 {"n/a", "$9.00", "$10.00"}, LReportRowOrder::kText},
        SortCase{"EmptyKeysFirstAmongAmounts", {"5.00", "", "1.00", ""}, {"", "", "1.00", "5.00"},
                 {"5.00", "1.00", "", ""}, LReportRowOrder::kAmounts}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST(ReportTableTest, KindAndSortKeyComeBeforeTheKey) {
  LTestTable table(0);
  // By its text "a" would come first, but the kind decides before the key and puts the total last.
  table.AddRow(kReportRowTotal, 0, 0, false, {"a"});
  table.AddRow(kReportRowData, 0, 0, false, {"z"})->sortKey = 20;
  table.AddRow(kReportRowData, 0, 0, false, {"y"})->sortKey = 10;
  table.AddRow(kReportRowPlain, 0, 0, false, {"x"});
  EXPECT_TRUE(table.SortRows());
  EXPECT_EQ(table.Column(0), (Texts{"x", "y", "z", "a"}));
  // The descending sort turns the kinds round as well, so the total row leads.
  table.SortRowsBy(ReportRowComesAfter);
  EXPECT_EQ(table.Column(0), (Texts{"a", "z", "y", "x"}));
}

TEST(ReportTableTest, WithoutKeyColumnRowsKeepTheirOrder) {
  LTestTable table(-1);
  table.AddRow(kReportRowData, 0, 0, false, {"b"});
  table.AddRow(kReportRowData, 0, 0, false, {"a"});
  // Without a key column SortRows still succeeds and leaves the rows as added, while SortRowsBy
  // refuses with false.
  EXPECT_TRUE(table.SortRows());
  EXPECT_FALSE(table.SortRowsBy(ReportRowComesAfter));
  EXPECT_EQ(table.Column(0), (Texts{"b", "a"}));
}

// A leading =, + or @ is enough, even for "+33". A leading minus counts unless a plain amount or
// percentage follows, so "-2+3" is a formula and "-$1,234.50" is not. An equals sign further in
// does not matter.
TEST(ReportTableTest, FormulaTextIsRecognised) {
  struct Case {
    const char* text;
    bool formula;
  } cases[] = {{"=1+1", true},      {"+33", true},          {"@SUM(A1)", true}, {"-2+3", true}, {"-A1", true},
               {"-", true},         {"-$1,234.50", false},  {"-12.5%", false},  {"-5", false},  {"-€5,00", false},
               {"(5.00)", false},   {"plain", false},       {"a=b", false},     {"", false},    {"- 3", false}};
  for (const Case& c : cases) EXPECT_EQ(LIsSpreadsheetFormulaText(c.text), c.formula) << c.text;
}

// The CSV tests need an open profile, since the byte order mark depends on an option of the
// business.
class ReportCsvTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test writes with
    // a profile that did not open.
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  LProfile m_profile;
};

TEST_F(ReportCsvTest, WritesTitlesAndEveryRowQuotedAndGuarded) {
  LTestTable table(0, &m_profile);
  table.AddRow(kReportRowData, 0, 0, false, {"Smith, \"Jo\"", "$1,200.00", "line\r\nbreak"});
  table.AddRow(kReportRowPlain, 0, 0, false, {});
  table.AddRow(kReportRowTotal, 0, 0, false, {"=HYPERLINK(\"x\")", "-$5.00"});
  table.Title = "not written";
  table.SummaryValue1 = "not written";
  std::string path = PathOf("out.csv");
  ASSERT_TRUE(table.WriteCsvFile(path.c_str()));
  // Quotes inside a cell are doubled, and CR and LF each become one blank, which gives two blanks
  // in "line  break". A row without cells is an empty line, and a short row is not filled up to
  // three columns. The formula gets an apostrophe, the negative amount does not.
  EXPECT_EQ(LTestReadFile(path),
            "\"Name\",\"Amount\",\"\"\r\n"
            "\"Smith, \"\"Jo\"\"\",\"$1,200.00\",\"line  break\"\r\n"
            "\r\n"
            "\"'=HYPERLINK(\"\"x\"\")\",\"-$5.00\"\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ReportCsvTest, ByteOrderMarkFollowsTheBusinessOption) {
  WriteMisc(m_business, "Options", "CSVBOMIncluded=1");
  LTestTable table(0, &m_profile);
  table.AddRow(kReportRowData, 0, 0, false, {"é"});
  std::string path = PathOf("bom.csv");
  ASSERT_TRUE(table.WriteCsvFile(path.c_str()));
  // The mark stands once, ahead of the titles, and the text after it is UTF-8.
  EXPECT_EQ(LTestReadFile(path), "\xEF\xBB\xBF\"Name\",\"Amount\",\"\"\r\n\"é\"\r\n");
}

TEST_F(ReportCsvTest, AnUnwritableTargetFailsAndLeavesTheOldFile) {
  LTestTable table(0, &m_profile);
  table.AddRow(kReportRowData, 0, 0, false, {"new"});
  // A folder in the target's place cannot be replaced by a file; it stays, and nothing is left beside it.
  std::string folder = PathOf("taken.csv");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  LTestWriteFile(folder + "/inside", "old");
  EXPECT_FALSE(table.WriteCsvFile(folder.c_str()));
  EXPECT_EQ(LTestReadFile(folder + "/inside"), "old");
  std::string listing;
  // The -A option also lists names that start with a dot, so a leftover temporary file would show
  // up here.
  EXPECT_EQ(LTestRun({"ls", "-A", Folder()}, &listing), 0);
  EXPECT_EQ(listing, "taken.csv\n");
  // A missing parent folder and an empty path both fail with false.
  EXPECT_FALSE(table.WriteCsvFile(PathOf("missing/x.csv").c_str()));
  EXPECT_FALSE(table.WriteCsvFile(""));
}

TEST(ReportHtmlTest, CellsAreEscapedAndKindsAndFormatsShow) {
  LTestTable table(0);
  table.Title = "Sales <b>&</b>";
  table.Subtitle = "2024";
  table.SubtitleLabel = "Period:";
  table.SummaryLabel1 = "Count:";
  table.SummaryValue1 = "2";
  table.SummaryLabel2 = "Hidden:";  // no value: not shown
  // An indent of 1 shows as three non-breaking spaces before the text. The control byte 01 becomes
  // a blank and the broken byte FF becomes U+FFFD.
  table.AddRow(kReportRowData, 1, 0, false, {"<script>alert('x')</script>", "\"q\"\x01\xff", "ok"});
  LReportRow* total = table.AddRow(kReportRowTotal, 0, 0, true, {"Total", "$5.00"});
  // Formats are bits that can be combined; each bit set adds a class of its own, here qm-fmt-1 and
  // qm-fmt-8.
  total->SetCellFormat(1, kReportCellLineAbove | kReportCellLineUnder);
  LLongString html;
  WriteReportHtml(table, html);
  std::string text = html.c_str();
  EXPECT_EQ(text.find("<script>"), std::string::npos);
  EXPECT_NE(text.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(text.find("&quot;q&quot; \xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(text.find("<h1>Sales &lt;b&gt;&amp;&lt;/b&gt;</h1>"), std::string::npos);
  EXPECT_NE(text.find("<h2>Period: 2024</h2>"), std::string::npos);
  EXPECT_NE(text.find("<tr class=\"qm-kind-1\"><td class=\"qm-cell\">&nbsp;&nbsp;&nbsp;&lt;"), std::string::npos);
  EXPECT_NE(text.find("<tr class=\"qm-kind-9 qm-rule\">"), std::string::npos);
  // The total row has two cells for three columns. Unlike the CSV file, the HTML table fills the
  // row up with an empty cell that keeps its column's alignment.
  EXPECT_NE(text.find("<td class=\"qm-cell qm-right qm-fmt-1 qm-fmt-8\">$5.00</td><td class=\"qm-cell qm-centre\"></td>"),
            std::string::npos);
  EXPECT_NE(text.find("<th class=\"qm-col qm-right\">Amount</th>"), std::string::npos);
  EXPECT_NE(text.find("<p class=\"qm-summary\">Count: 2</p>"), std::string::npos);
  EXPECT_EQ(text.find("Hidden:"), std::string::npos);
}
