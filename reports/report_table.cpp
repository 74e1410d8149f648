// The report table: rows and cells, the row order with its two sorts, and the CSV file.
#include "reports/report_table.h"

#include <strings.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/files/csv.h"
#include "foundation/formats/money.h"
#include "foundation/store/data_record.h"
#include "reports/report_support.h"

namespace {

// Keeps a report's rows as heap objects owned by the table, puts them in order and writes them out
// as CSV. A sort first builds an LReportRowOrder, which reads the key texts, picks one comparison
// rule and leaves each key's value in its row; compact copies of those readings are then sorted
// and the rows moved to match. KeyColumn has to be set before rows are added, since a row notes
// its key cell while its cells are appended. LReport adds the cycle of clearing, generating and
// presenting, with one presenter shared by the whole program.
const LRegionalSettings& DefaultSettings() {
  static const LRegionalSettings settings;
  return settings;
}

template <typename T>
int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// Parentheses stand for the minus sign, so the text inside is checked by itself and may not start
// with a minus: "(12.50)" passes by way of "12.50", while "(-12.50)" and "()" are refused.
bool LIsReportAmountText(const LRegionalSettings& settings, const char* text) {
  if (IsValidAmountText(settings, text)) return true;
  size_t length = strlen(text);
  if (length < 3 || text[0] != '(' || text[length - 1] != ')') return false;
  LShortString inner(std::string_view(text + 1, length - 2));
  return inner.c_str()[0] != '-' && IsValidAmountText(settings, inner.c_str());
}

// Works on a copy because the '%' is cut out in place: "12.5%" becomes "12.5" before it is checked
// and parsed.
bool LReadReportNumberText(const LRegionalSettings& settings, const char* text, double* value) {
  LShortString copy(text);
  char* percent = strchr(copy.Buffer(), '%');
  if (percent) memmove(percent, percent + 1, strlen(percent + 1) + 1);
  if (!IsValidAmountText(settings, copy.c_str())) return false;
  *value = ParseDecimalNumber(settings, copy.c_str());
  return true;
}

// ---- LReportRow ------------------------------------------------------------------------------

void LReportRow::AddCell(const char* text) {
  cells.emplace_back();
  cells.back().text.AssignText(text ? text : "");
  // The key cell is kept as an index, since cells may reallocate as it grows. With KeyColumn 2 the
  // third AddCell sets it to 2; a row with fewer cells keeps -1. Changing KeyColumn later does not
  // alter rows already filled.
  if (m_table && m_table->KeyColumn >= 0 && CellCount() == m_table->KeyColumn + 1) m_keyCell = m_table->KeyColumn;
}

void LReportRow::SetCellFormat(int position, int32_t format) {
  if (position >= 0 && position < CellCount()) cells[static_cast<size_t>(position)].format = format;
}

const char* LReportRow::CellText(int position) const {
  if (position < 0 || position >= CellCount()) return "";
  return cells[static_cast<size_t>(position)].text.c_str();
}

int32_t LReportRow::CellFormat(int position) const {
  if (position < 0 || position >= CellCount()) return 0;
  return cells[static_cast<size_t>(position)].format;
}

// ---- Row order -------------------------------------------------------------------------------

LReportRowOrder::LReportRowOrder(LReportTable& table) {
  const LRegionalSettings& settings = table.Settings();
  bool allAmounts = true;
  bool allNumbers = true;
  for (const auto& row : table.Rows()) {
    const char* key = row->KeyText();
    // An empty key has no say in the rule. If all keys are empty, as with KeyColumn -1, both flags
    // stay true, the rule is kAmounts and no row gets a value, so kind and sortKey alone decide.
    if (!*key) continue;
    if (allAmounts && !LIsReportAmountText(settings, key)) allAmounts = false;
    double ignored;
    if (!allAmounts && allNumbers && !LReadReportNumberText(settings, key, &ignored)) allNumbers = false;
    if (!allAmounts && !allNumbers) break;
  }
  m_rule = allAmounts ? kAmounts : (allNumbers ? kNumbers : kText);
  // The readings live in the rows themselves, so a second order made on the same table overwrites
  // them. Both fields are reset first to drop what an earlier sort left.
  for (const auto& row : table.Rows()) {
    row->m_orderHasValue = false;
    row->m_orderValue = 0;
    const char* key = row->KeyText();
    if (!*key || m_rule == kText) continue;
    if (m_rule == kAmounts) {
      // Amounts are capped far below 2^53 minor units, so a double holds them exactly.
      row->m_orderValue = static_cast<double>(settings.ParseMoney(key));
      row->m_orderHasValue = true;
    } else {
      row->m_orderHasValue = LReadReportNumberText(settings, key, &row->m_orderValue);
    }
  }
}

// What the row order reads of a row.
struct LReportSortParts {
  int32_t kind;
  bool hasValue;
  int64_t sortKey;
  double value;
  // Borrowed from the row's cell, or from the folded buffer during a text sort, and valid no
  // longer than that.
  const char* key;
  size_t index;  // the row's place before the sort
};

namespace {

// folded: the text rule's keys are already in lower case (SortRowsBy).
int CompareParts(LReportRowOrder::Rule rule, const LReportSortParts& a, const LReportSortParts& b, bool folded = false) {
  if (a.kind != b.kind) return Sign(a.kind, b.kind);
  if (a.sortKey != b.sortKey) return Sign(a.sortKey, b.sortKey);
  if (rule == LReportRowOrder::kText) {
    int c = folded ? strcmp(a.key, b.key) : strcasecmp(a.key, b.key);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Settled before the values are compared, because the 0 held by a row without a value would
  // otherwise place it between negative and positive amounts.
  if (a.hasValue != b.hasValue) return a.hasValue ? 1 : -1;
  return Sign(a.value, b.value);
}

}  // namespace

LReportSortParts LReportRowOrder::Parts(const LReportRow& row) {
  return LReportSortParts{row.kind, row.m_orderHasValue, row.sortKey, row.m_orderValue, row.KeyText(), 0};
}

int LReportRowOrder::Compare(const LReportRow& a, const LReportRow& b) const {
  return CompareParts(m_rule, Parts(a), Parts(b));
}

bool ReportRowLess(const LReportRowOrder& order, const LReportRow& a, const LReportRow& b) {
  return order.Compare(a, b) < 0;
}

bool ReportRowEqual(const LReportRowOrder& order, const LReportRow& a, const LReportRow& b) {
  return order.Compare(a, b) == 0;
}

bool ReportRowComesAfter(const LReportRowOrder& order, const LReportRow& a, const LReportRow& b) {
  return order.Compare(a, b) > 0;
}

// ---- LReportTable ----------------------------------------------------------------------------

LReportTable::LReportTable(LProfile* profile, const LReportColumn* columns, bool showColumnHeadings, bool showRules)
    : Business(profile), Columns(columns), ShowColumnHeadings(showColumnHeadings), ShowRules(showRules) {}

LReportTable::~LReportTable() { RemoveAllRows(); }

LReportRow* LReportTable::AddRow(int32_t kind, int32_t indent, int32_t trailingIndent, bool ruleBelow,
                                 std::span<const char* const> texts) {
  auto row = std::make_unique<LReportRow>(this, kind);
  row->indent = indent;
  row->trailingIndent = trailingIndent;
  row->ruleBelow = ruleBelow;
  row->cells.reserve(texts.size());
  for (const char* text : texts) row->AddCell(text);
  m_rows.push_back(std::move(row));
  return m_rows.back().get();
}

LReportRow* LReportTable::AddTotalRow(std::initializer_list<const char*> texts) {
  LReportRow* row = AddRow(kReportRowTotal, 0, 0, false, texts);
  // In {"Total", "", "12.00"} the first cell is the label, the second is passed over as empty and
  // the third gets the line.
  bool labelSeen = false;
  for (int position = 0; position < row->CellCount(); ++position) {
    if (*row->CellText(position) == '\0') continue;
    if (labelSeen) row->SetCellFormat(position, kReportCellLineAbove);
    labelSeen = true;
  }
  return row;
}

void LReportTable::RemoveAllRows() { m_rows.clear(); }

// Answers whether there were rows, not whether they moved: a single row gives true although
// SortRowsBy returns false for it.
bool LReportTable::SortRows() {
  if (m_rows.empty()) return false;
  SortRowsBy(ReportRowLess);
  return true;
}

bool LReportTable::SortRowsBy(LReportRowPredicate belongsBefore) {
  if (m_rows.size() < 2) return false;
  // Made before the parts, which copy the values it stores in the rows.
  LReportRowOrder order(*this);
  // The sort works on a contiguous copy of what the order reads, then moves the rows into place.
  std::vector<LReportSortParts> parts;
  parts.reserve(m_rows.size());
  for (size_t i = 0; i < m_rows.size(); ++i) {
    parts.push_back(LReportRowOrder::Parts(*m_rows[i]));
    parts.back().index = i;
  }
  // For these two predicates the comparison runs on the parts without going back to the rows;
  // before is the sign CompareParts must give for a to go first. Other predicates are handed the
  // rows themselves.
  if (belongsBefore == ReportRowLess || belongsBefore == ReportRowComesAfter) {
    const int before = belongsBefore == ReportRowLess ? -1 : 1;
    LReportRowOrder::Rule rule = order.KeyRule();
    // Text keys are compared as their ASCII-folded copies, laid out side by side: the same order
    // as comparing the keys ignoring case, with the bytes a comparison reads close together.
    std::string folded;
    if (rule == LReportRowOrder::kText) {
      size_t bytes = 0;
      for (const LReportSortParts& part : parts) bytes += strlen(part.key) + 1;
      folded.reserve(bytes);
      // Offsets are collected first and turned into pointers once the buffer is complete, as
      // growth could move it. Keys "Bob" and "al" take 4 + 3 = 7 bytes with their terminators and
      // start at 0 and 4.
      std::vector<size_t> starts;
      starts.reserve(parts.size());
      for (const LReportSortParts& part : parts) {
        starts.push_back(folded.size());
        for (const char* c = part.key; *c; ++c) folded.push_back(*c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c);
        folded.push_back('\0');
      }
      for (size_t i = 0; i < parts.size(); ++i) parts[i].key = folded.data() + starts[i];
    }
    const bool isFolded = rule == LReportRowOrder::kText;
    std::stable_sort(parts.begin(), parts.end(), [&](const LReportSortParts& a, const LReportSortParts& b) {
      return CompareParts(rule, a, b, isFolded) == before;
    });
  } else {
    // m_rows keeps its original order until the sort is over, so index still finds the right row.
    std::stable_sort(parts.begin(), parts.end(), [&](const LReportSortParts& a, const LReportSortParts& b) {
      return belongsBefore(order, *m_rows[a.index], *m_rows[b.index]);
    });
  }
  bool moved = false;
  std::vector<std::unique_ptr<LReportRow>> sorted;
  sorted.reserve(m_rows.size());
  // Position i receives the row that stood at parts[i].index. The owning pointers move, not the
  // rows, so row addresses stay valid. Keys "b", "a" sort to indexes 1, 0, and moved becomes true.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].index != i) moved = true;
    sorted.push_back(std::move(m_rows[parts[i].index]));
  }
  m_rows = std::move(sorted);
  return moved;
}

bool LReportTable::SortRowsInDirection(bool ascending) {
  return ascending ? SortRows() : SortRowsBy(ReportRowComesAfter);
}

// The whole of order is checked before a row is moved, as a refusal must leave m_rows intact.
// Equal size, positions in range and no repeats together make a permutation: for rows A, B, C, {2,
// 0, 1} gives C, A, B, while {0, 0, 1} stops at the second 0.
bool LReportTable::ArrangeRows(std::span<const size_t> order) {
  if (order.size() != m_rows.size()) return false;
  std::vector<bool> seen(m_rows.size(), false);
  for (size_t position : order) {
    if (position >= m_rows.size() || seen[position]) return false;
    seen[position] = true;
  }
  std::vector<std::unique_ptr<LReportRow>> arranged;
  arranged.reserve(m_rows.size());
  for (size_t position : order) arranged.push_back(std::move(m_rows[position]));
  m_rows = std::move(arranged);
  return true;
}

// Stops at the null title; a "" title still counts as a column. Without a column table the count
// is 0.
int LReportTable::ColumnCount() const {
  int count = 0;
  if (Columns) {
    while (Columns[count].title) ++count;
  }
  return count;
}

const LRegionalSettings& LReportTable::Settings() const { return Business ? Business->m_regional : DefaultSettings(); }

bool LReportTable::WriteCsvFile(const char* path) const {
  const bool byteOrderMark = Business && LCsvByteOrderMarkIncluded(*Business);
  LCsvFileWriter writer;
  if (!writer.Open(path, byteOrderMark)) return false;
  // Holds borrowed pointers and is refilled for each line. Rows are written with the cells they
  // have, neither padded nor cut to the column count.
  std::vector<const char*> fields;
  int columns = ColumnCount();
  for (int i = 0; i < columns; ++i) fields.push_back(Columns[i].title);
  writer.WriteRow(fields.data(), fields.size());
  for (const auto& row : m_rows) {
    fields.clear();
    for (const LReportCell& cell : row->cells) fields.push_back(cell.text.c_str());
    writer.WriteRow(fields.data(), fields.size());
  }
  return writer.Commit();
}

// ---- LReport ---------------------------------------------------------------------------------

LReport::~LReport() = default;

namespace {
LReportPresenter* g_presenter = nullptr;
}  // namespace

LReportPresenter* LSetReportPresenter(LReportPresenter* presenter) {
  LReportPresenter* before = g_presenter;
  g_presenter = presenter;
  return before;
}

bool LReport::Show(LWindow* parent) {
  bool information = Regenerate(parent);
  if (g_presenter) {
    if (information) {
      g_presenter->ShowReport(parent, *this);
    } else {
      g_presenter->ShowNoInformation(parent);
    }
  }
  return information;
}

bool LReport::Regenerate(LWindow* parent) {
  LReportGenerationScope generation;
  RemoveAllRows();
  RowCount = 0;
  Generate(parent);
  // Looks at counted data rows rather than listed ones, since a generator may add a total row even
  // when it found nothing.
  return RowCount > 0;
}

// An m_now of 0 means not set, so SetNow(0) returns to the clock.
LTime LReport::Now() const { return m_now ? m_now : static_cast<LTime>(time(nullptr)); }
