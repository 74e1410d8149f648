#pragma once
// The report table: rows of text cells with a few display attributes, the titles and summary
// lines around them, the row order and the two sorts, and the CSV file of a table. LReportTable is
// the table alone (printed documents use it for their item, total and remittance tables);
// LReport adds the two operations every report supplies, Generate and OpenRow.
//
// A table holds nothing but text: generators format every amount, date and count with the
// business's regional settings before they add it, and the sorts read the key texts back.
//
// Thread safety: a table belongs to one thread at a time (the desktop main thread or one web
// connection thread), like every record.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LProfile;
class LRegionalSettings;
struct LReportSortParts;
class LReportRowOrder;
class LReportTable;

// One entry of a column table. A column table is a static array ended by an entry whose title is
// null (kReportColumnsEnd); tables and generators keep a pointer to its first entry.
struct LReportColumn {
  const char* title;  // the heading; may be "" (a column without heading)
  int32_t width;      // relative width: characters on screen, tenths of "1234567890" on paper
  int32_t reserved;   // always 0
  int32_t alignment;  // LReportAlignment
  uint8_t stretch;    // 1: the column takes a share of spare width, in proportion to its width
};

enum LReportAlignment : int32_t {
  kReportAlignLeft = 0,
  kReportAlignRight = 1,
  kReportAlignCentre = 2,
};

// The terminating entry of a column table.
inline constexpr LReportColumn kReportColumnsEnd = {nullptr, -1, 0, 4, 0};

// Row kinds: the first sort key (lower kinds first) and the printed look.
enum LReportRowKind : int32_t {
  kReportRowPlain = 0,           // mileage data rows, blank separators of the tax reports
  kReportRowData = 1,            // data rows of most reports, document item rows
  kReportRowSummary = 2,         // data rows of the summarising reports, subtotal rows
  kReportRowBase = 5,            // remittance stub rows, ledger account captions: the base font
  kReportRowStatementTotal = 8,  // the total row of statements
  kReportRowTotal = 9,           // total rows: bold
  kReportRowHidden = 10,         // kept but never printed
};

// Cell format bits: what the page renderer draws with a cell. Other bits draw nothing.
enum LReportCellFormat : int32_t {
  kReportCellLineUnder = 1,
  kReportCellDoubleLineUnder = 2,
  kReportCellLineAbove = 8,  // the usual mark of a total amount
};

// Text colours of the view window.
enum LReportRowColour : int32_t {
  kReportColourDefault = 0,
  kReportColourRed = 1,
  kReportColourGreen = 2,
};

struct LReportCell {
  LStringLongTemplate<char> text;  // an owned copy
  int32_t format = 0;              // LReportCellFormat bits
};

class LReportRow {
 public:
  LReportRow(LReportTable* table, int32_t kind) : m_table(table), kind(kind) {}
  LReportRow(const LReportRow&) = delete;
  LReportRow& operator=(const LReportRow&) = delete;

  // Appends one cell (a null text is empty) with format 0. When the row had exactly KeyColumn
  // cells before, the new cell becomes the key text.
  void AddCell(const char* text);
  // Sets the format of the cell at the 0-based position; nothing happens past the last cell.
  void SetCellFormat(int position, int32_t format);

  int CellCount() const { return static_cast<int>(cells.size()); }
  // The text of the cell at position, "" past the last cell.
  const char* CellText(int position) const;
  int32_t CellFormat(int position) const;
  // The text of the cell at the table's KeyColumn, or "" when the row has no such cell.
  const char* KeyText() const { return m_keyCell >= 0 ? cells[static_cast<size_t>(m_keyCell)].text.c_str() : ""; }
  LReportTable* Table() const { return m_table; }

 private:
  friend class LReportRowOrder;
  friend class LReportTable;
  LReportTable* m_table;
  int m_keyCell = -1;
  // The key text read by the rule of the sort under way (LReportRowOrder).
  double m_orderValue = 0;
  bool m_orderHasValue = false;

 public:
  int32_t kind;                 // LReportRowKind
  int32_t indent = 0;           // three blanks per level before the first cell's text
  int32_t trailingIndent = 0;   // three blanks per level after the last cell's text
  int32_t colour = kReportColourDefault;
  bool ruleBelow = false;       // the page renderer draws a line under the whole row
  int64_t sortKey = 0;          // numeric sort key; 0 means none
  std::vector<LReportCell> cells;
};

// How the key texts of one sort compare. The rule is chosen once, from every row's key text: when
// every non-empty key is an amount in the business's money format (IsValidAmountText) the amounts
// decide; else when every non-empty key is a number once a '%' is taken out, the numbers decide;
// else the texts compared byte by byte ignoring ASCII case. Under the first two rules an empty key
// comes before every value. Rows are ordered by kind, then by sort key, then by key, which is a
// strict weak ordering, so std::stable_sort keeps rows that compare equal in their order.
// Making an order reads every row's key once; the rows must not change while it is used.
class LReportRowOrder {
 public:
  enum Rule { kText, kAmounts, kNumbers };
  explicit LReportRowOrder(LReportTable& table);

  Rule KeyRule() const { return m_rule; }
  // Negative, 0 or positive as a comes before, with or after b.
  int Compare(const LReportRow& a, const LReportRow& b) const;
  // What the order reads of a row, for sorts that compare many times.
  static LReportSortParts Parts(const LReportRow& row);

 private:
  Rule m_rule = kText;
};

// The key texts the row order reads as amounts: a typed amount in the money format, or one in
// parentheses (the negative style of businesses that use them).
bool LIsReportAmountText(const LRegionalSettings& settings, const char* text);
// A key text read as a number: with its first '%' taken out, a well-formed typed number (digits,
// one decimal symbol, thousands symbols, one leading sign). False, value untouched, otherwise.
bool LReadReportNumberText(const LRegionalSettings& settings, const char* text, double* value);

// The row order, its equality and its reverse test (a neither equals nor comes before b), each
// under the rule of one sort.
bool ReportRowLess(const LReportRowOrder& order, const LReportRow& a, const LReportRow& b);
bool ReportRowEqual(const LReportRowOrder& order, const LReportRow& a, const LReportRow& b);
bool ReportRowComesAfter(const LReportRowOrder& order, const LReportRow& a, const LReportRow& b);
// A predicate that tells whether its first row belongs before its second: a strict weak ordering.
using LReportRowPredicate = bool (*)(const LReportRowOrder& order, const LReportRow& a, const LReportRow& b);

class LReportTable {
 public:
  // An empty table on the column table (kept, not copied: it must outlive the table) for the
  // business, whose regional settings read the key texts (the business is not owned and may be
  // null: the default settings then serve).
  LReportTable(LProfile* profile, const LReportColumn* columns, bool showColumnHeadings, bool showRules);
  LReportTable(const LReportTable&) = delete;
  LReportTable& operator=(const LReportTable&) = delete;
  virtual ~LReportTable();

  // Appends a row of the kind with one cell per text (null texts are empty, format 0); the cell at
  // KeyColumn becomes its key text. Colour and sort key start at 0. The row stays at the same
  // address until it is removed.
  LReportRow* AddRow(int32_t kind, int32_t indent, int32_t trailingIndent, bool ruleBelow,
                     std::span<const char* const> texts);
  LReportRow* AddRow(int32_t kind, int32_t indent, int32_t trailingIndent, bool ruleBelow,
                     std::initializer_list<const char*> texts) {
    return AddRow(kind, indent, trailingIndent, ruleBelow, std::span<const char* const>(texts.begin(), texts.size()));
  }
  // Appends a total row (kReportRowTotal, no indent, no rule below) with one cell per text and a
  // line above each of its figures: every cell with text after the first cell with text, which
  // is the row's label.
  LReportRow* AddTotalRow(std::initializer_list<const char*> texts);
  // Frees every row; RowCount is not touched.
  void RemoveAllRows();

  // Sorts the rows ascending by the row order (LReportRowOrder). False, changing nothing, when
  // there are no rows.
  bool SortRows();
  // Reorders the rows by a predicate that says whether its first row belongs before its second
  // (std::stable_sort: rows it does not tell apart keep their order). True when any row moved.
  // With ReportRowComesAfter the rows come in descending order, kinds included.
  bool SortRowsBy(LReportRowPredicate belongsBefore);
  // SortRows when ascending is set, else SortRowsBy(ReportRowComesAfter).
  bool SortRowsInDirection(bool ascending);
  // Puts the rows in the order of order, a permutation of their present positions (the row at
  // position order[0] comes first). False, changing nothing, for anything but a permutation.
  bool ArrangeRows(std::span<const size_t> order);

  // Writes the table as a CSV file: the UTF-8 byte-order mark when the business's CSVBOMIncluded
  // option is set, the column titles, then one line per row in order (all kinds; a row without
  // cells is an empty line), each field quoted by LCsvFileWriter, which also keeps formulas from
  // running. The file is made beside path and renamed over it, so path holds the old file or the
  // whole new one. False, path untouched, when it could not be written.
  [[nodiscard]] bool WriteCsvFile(const char* path) const;

  size_t ListedRowCount() const { return m_rows.size(); }
  LReportRow* RowAt(size_t index) const { return m_rows[index].get(); }
  const std::vector<std::unique_ptr<LReportRow>>& Rows() const { return m_rows; }
  // The number of entries of the column table before its end.
  int ColumnCount() const;
  // The regional settings that read and write the texts of this table.
  const LRegionalSettings& Settings() const;

  LProfile* Business;
  const LReportColumn* Columns;
  bool DocumentTable = false;  // read only by the page renderer of document tables
  bool ShowColumnHeadings;
  bool ShowRules;
  bool ShadeAlternateRows = false;
  bool Landscape = false;
  int32_t KeyColumn = -1;
  int32_t RowCount = 0;  // data rows, kept by the generator
  LStringShortTemplate<char> HeaderText;
  LStringShortTemplate<char> PageLabel;
  LStringShortTemplate<char> Title;
  LStringShortTemplate<char> Subtitle;
  LStringShortTemplate<char> SubtitleLabel;
  LStringShortTemplate<char> SummaryLabel1;
  LStringShortTemplate<char> SummaryLabel2;
  LStringShortTemplate<char> SummaryLabel3;
  LStringShortTemplate<char> SummaryValue1;
  LStringShortTemplate<char> SummaryValue2;
  LStringShortTemplate<char> SummaryValue3;

 private:
  std::vector<std::unique_ptr<LReportRow>> m_rows;
};

class LWindow;
struct LReportDrillDown;

// A report: a table that a generator fills from the business for its options.
class LReport : public LReportTable {
 public:
  using LReportTable::LReportTable;
  ~LReport() override;

  // Fills the rows: sets RowCount to 0, adds one data row per item it counts, sorts them, then
  // adds the total rows and the summary lines.
  virtual void Generate(LWindow* parent) = 0;
  // A double click on a row, given its cell texts in column order. True when the report must be
  // generated again. A report that opens something in answer fills drillDown (when not null)
  // with what its caller should open; reports without a drill-down leave it as it is.
  virtual bool OpenRow(LWindow* parent, const LStringListTemplate<char>& cells, LReportDrillDown* drillDown) = 0;

  // Generates the rows (Regenerate) and, when there is information, hands the report to the
  // installed presenter's ShowReport (the report view window), returning when it is done;
  // otherwise the presenter's ShowNoInformation (the "Reports" box of kNoReportInformation).
  // Without a presenter it only generates. Answers whether there was information.
  bool Show(LWindow* parent);

  // What showing a report does before its window opens: removes the rows, generates them and
  // answers whether there is information (RowCount above 0). When there is none, the caller shows
  // kNoReportInformation instead of the report.
  bool Regenerate(LWindow* parent);

  // The time reports call now (today's date, the age of invoices): the clock's time unless a
  // time was set, as tests set it.
  LTime Now() const;
  void SetNow(LTime now) { m_now = now; }

 private:
  LTime m_now = 0;
};

// Where Show hands a report: the report view window, or the message box when it is empty. The
// window layer installs one at start-up, before reports are shown (main thread).
class LReportPresenter {
 public:
  virtual ~LReportPresenter() = default;
  virtual void ShowReport(LWindow* parent, LReport& report) = 0;
  virtual void ShowNoInformation(LWindow* parent) = 0;
};
// Installs the presenter (null: none); returns the one installed before.
LReportPresenter* LSetReportPresenter(LReportPresenter* presenter);

// The text shown when a report has no data rows.
inline constexpr const char* kNoReportInformation = "There is no information available for this report.";
