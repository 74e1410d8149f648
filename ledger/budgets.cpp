// Budgets: creation, then the editor, the list and the list windows' find.
#include "ledger/budgets.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <limits>

#include "business/context/form_edits.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/period_bounds.h"
#include "business/records/document_numbers.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "reports/report_accounts.h"
#include "reports/report_support.h"

namespace {

constexpr const char* kNotDurable = "The budget could not be saved.";
constexpr const char* kBadPercent = "Please enter a valid percent value.";

// A stored whole number (optional sign, digits, within 64 bits); false for anything else. An
// absent or empty field is 0.
bool ReadStoredAmount(const LDataRecord& record, const char* name, int64_t* value) {
  return record.ReadInt64ForChange(name, 0, value);
}

}  // namespace

const std::vector<LFormField<LBudgetCreateValues>>& BudgetCreateFormFields() {
  using V = LBudgetCreateValues;
  // The table is built once, on the first call, and later calls return a reference to that same
  // vector.
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Date", {LFormBind(LFormBinding::kDate, 47602, &V::startDate).OnPage(101)}),
      LFormBound<V>("Budget Type", {LFormRadioOf(0, &V::profitAndLoss).OnPage(102)}),
  };
  return fields;
}

LFormTableLayout BudgetCreateFormLayout() {
  return LFormLayoutOf<LBudgetCreateValues>("LBudgetCreateValues", BudgetCreateFormFields(), {});
}

LOperationOutcome CreateBudget(LProfile& profile, const LBudgetCreateValues& values, LShortString& key) {
  // The key is emptied first and filled only after the budget has its number, so a caller that
  // gets a refusal or a failure never sees a stale key.
  key.Clear();
  LBudgetFiscalYear fiscal;
  int year = 0, month = 0, day = 0;
  char tail = 0;
  // The extra %c catches trailing text. "2024-01-05" gives a count of 3 and is kept, "2024-01-05x"
  // gives 4 and "2024-01" gives 2. Both bad counts set the year to 0 before the validity check.
  if (sscanf(values.startDate.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) year = 0;
  fiscal.year = year;
  fiscal.month = month;
  fiscal.day = day;
  if (!fiscal.IsValid()) return LOperationOutcome::Refused(47602, "Date", "Please enter a valid date.");
  LDataRecord budget;
  char date[16];
  // The date is written again from the parsed numbers, not copied from the input, so "2024-1-5" is
  // stored as "2024-01-05".
  snprintf(date, sizeof date, "%.4d-%.2d-%.2d", year, month, day);
  budget.SetString("Date", date);
  budget.SetInt("FiscalYear", year);
  budget.SetInt("FiscalMonth", month);
  budget.SetInt("FiscalDay", day);
  budget.SetIntOrDelete("BudgetType", values.profitAndLoss ? kBudgetProfitAndLoss : kBudgetBalanceSheet,
                        kBudgetProfitAndLoss);
  LShortString description;
  LBudgetDescription(fiscal, description);
  budget.SetString("Description", description.c_str());
  if (!AssignNewBudgetKey(profile, budget)) return LOperationOutcome::Failed(kNotDurable);
  key = budget.Key();
  return LOperationOutcome::Saved();
}

// ---- The editor.

void LBudgetEditor::FormatCell(int64_t amount, std::string& out) const {
  out.clear();
  if (amount == 0) return;
  LShortString text;
  m_profile->FormatMoney(amount, text, "", false);
  out = text.c_str();
  out += ' ';
}

// The cell text is the only place where the editor keeps an amount. Every calculation reads the
// text back through here, and every result must go out through FormatCell.
int64_t LBudgetEditor::CellAmount(const std::string& text) const { return m_profile->ParseMoney(text.c_str()); }

// Cell 0 holds the total itself, so the sum starts at cell 1. The row must already have its cells.
// Every method that changes a month cell of one row calls this afterwards, since nothing else
// keeps the total in step.
void LBudgetEditor::RecomputeRowTotal(LBudgetEditorRow& row) const {
  int64_t sum = 0;
  for (size_t c = 1; c < row.cells.size(); ++c) LAddMoney(sum, CellAmount(row.cells[c]));
  FormatCell(sum, row.cells[0]);
}

// The steps depend on their order: the fiscal year has to be known before the titles and cells can
// be sized, the rows must exist before their totals are computed, and the snapshot that Save
// compares with is taken last, after the Description has been committed.
LOperationOutcome LBudgetEditor::Open(LProfile& profile, const char* key) {
  m_profile = &profile;
  m_key = key ? key : "";
  m_exists = false;
  m_rows.clear();
  m_currentRow = m_currentColumn = -1;
  m_fiscal = LBudgetFiscalYear();
  m_budgetType = kBudgetProfitAndLoss;
  LDataRecord budget;
  // A key whose record can't be loaded is not an error. m_exists stays false, the rows come from
  // the chart of accounts, and Save then writes nothing.
  if (!m_key.empty() && profile.m_budgets && budget.Load(profile.m_budgets->Folder(), m_key.c_str())) {
    m_exists = true;
    m_fiscal = LReadBudgetFiscalYear(budget);
    m_budgetType = LBudgetType(budget);
    if (!m_fiscal.IsValid())
      return LOperationOutcome::Refused(0, "FiscalMonth", "The budget's fiscal year does not start on a real date.");
    // Every amount must read before anything is shown or written.
    const int rows = LBudgetRowCount(budget);
    LShortString name;
    for (int r = 1; r <= rows; ++r) {
      // Month -1 stands for the row's Total, so one loop checks the total and the months. With 12
      // months it runs from -1 to 11, which makes 13 fields per row.
      for (int m = -1; m < m_fiscal.MonthCount(); ++m) {
        LBudgetRowField(r, m < 0 ? "Total" : kBudgetMonthNames[m], name);
        int64_t amount = 0;
        if (!ReadStoredAmount(budget, name.c_str(), &amount)) {
          const std::string text = std::string("The budget's field ") + name.c_str() + " is not an amount.";
          budget.Reset();
          return LOperationOutcome::Refused(0, "Count", text.c_str());
        }
      }
    }
    LShortString description;
    LBudgetDescription(m_fiscal, description);
    budget.SetString("Description", description.c_str());
    if (!budget.Commit()) return LOperationOutcome::Failed(kNotDurable);
  }
  m_titles = {"Account", "Annual Total"};
  LShortString label;
  for (int i = 0; i < m_fiscal.MonthCount(); ++i) {
    m_fiscal.MonthLabel(i, label);
    m_titles.emplace_back(label.c_str());
  }
  // A record without rows is filled from the chart too. A budget that CreateBudget has just made
  // is such a case, since no rows are written there.
  if (m_exists && LBudgetRowCount(budget) > 0) {
    FillFromRecord(budget);
  } else {
    FillFromChart();
  }
  // The totals shown are always the sum of the months. A stored Total that disagrees with its
  // months is replaced here, and Save then treats the row as changed.
  for (LBudgetEditorRow& row : m_rows) RecomputeRowTotal(row);
  // The snapshot is taken from the record, not from m_rows. For a budget without stored rows it is
  // empty, so rows filled from the chart count as a change and the first Save stores them.
  m_openedRows = m_exists ? LStoredBudgetRowsText(budget) : std::string();
  return LOperationOutcome::Saved();
}

// Turns each stored row into the editor's text form. RowToStore does the reverse on saving, so the
// layout of the account text must change in both places together.
void LBudgetEditor::FillFromRecord(const LDataRecord& budget) {
  const int rows = LBudgetRowCount(budget);
  LShortString name, number, description;
  for (int r = 1; r <= rows; ++r) {
    LBudgetEditorRow row;
    LBudgetRowField(r, "Indention", name);
    // The indent becomes the length of a string of spaces. Without the lower bound a negative
    // value would turn into a huge size_t, and the upper bound keeps a damaged value from making
    // an enormous row.
    const int indent = std::clamp(budget.GetInt(name.c_str(), 0), 0, 100);
    LBudgetRowField(r, "Number", name);
    budget.GetString(name.c_str(), "", number);
    LBudgetRowField(r, "Description", name);
    budget.GetString(name.c_str(), "", description);
    row.account = std::string(static_cast<size_t>(indent), ' ') + number.c_str() + " " + description.c_str();
    row.cells.resize(static_cast<size_t>(m_fiscal.MonthCount()) + 1);
    LBudgetRowField(r, "Total", name);
    FormatCell(budget.GetInt64(name.c_str(), 0), row.cells[0]);
    for (int m = 0; m < m_fiscal.MonthCount(); ++m) {
      LBudgetRowField(r, kBudgetMonthNames[m], name);
      // Month m, counted from 0, lies in cell m + 1, because cell 0 is the annual total.
      FormatCell(budget.GetInt64(name.c_str(), 0), row.cells[static_cast<size_t>(m) + 1]);
    }
    m_rows.push_back(std::move(row));
  }
}

namespace {

// Adds the accounts of one type in the order of entries, and follows each header at once with the
// accounts below it, indented by two more spaces. An empty parent matches every account and a
// subClass of -1 matches every subclass. The recursion walks the same vector, so entries must not
// grow or shrink while it runs: entry and parent point into it.
void AddChartRows(std::vector<LBudgetAccount>& entries, const char* parent, int indent, int type, int subClass,
                  std::vector<std::string>& out) {
  for (LBudgetAccount& entry : entries) {
    if (entry.taken || entry.type != type) continue;
    if (*parent && !IsUnderHeaderAccount(parent, entry.number.c_str())) continue;
    if (subClass != -1 && entry.subClass != subClass) continue;
    // The mark is set before the recursion, so that the header can't be picked again inside its
    // own call. It also makes the outer loop pass over accounts that were already listed under a
    // header, so each account appears once.
    entry.taken = true;
    if (!entry.header) {
      out.push_back(std::string(static_cast<size_t>(indent), ' ') + entry.number + " " + entry.description);
      continue;
    }
    out.push_back(entry.number + " " + entry.description);
    AddChartRows(entries, entry.number.c_str(), indent + 2, type, subClass, out);
  }
}

}  // namespace

void LBudgetEditor::FillFromChart() {
  LAccountBalanceRequest request(*m_profile);
  LShortString today;
  LFormatDate(m_today ? m_today : LCurrentTime(), today);
  request.m_fromDate = today;
  request.m_toDate = today;
  (void)CalculateAccountBalances(nullptr, request);
  // Only the list of accounts is used from the balance calculation. The amounts play no part, and
  // the new rows start with empty cells.
  std::vector<LBudgetAccount> entries = LBudgetAccounts(request.m_result.First());
  // Each pair is a type and a subclass for one pass of AddChartRows, and the order of the pairs is
  // the order of the rows in the editor.
  static const int kProfitAndLoss[][2] = {{4, 0}, {5, 0}, {5, 1}, {4, 1}, {5, 2}};
  static const int kBalanceSheet[][2] = {{1, -1}, {2, -1}, {3, -1}};
  const bool pl = m_budgetType == kBudgetProfitAndLoss;
  // These counts must match the lengths of the two tables above. A pair added there without
  // raising its count is never used, and a count that is too high reads past the table.
  const size_t passes = pl ? 5 : 3;
  std::vector<std::string> accounts;
  for (size_t p = 0; p < passes; ++p) {
    const int* pass = pl ? kProfitAndLoss[p] : kBalanceSheet[p];
    AddChartRows(entries, "", 0, pass[0], pass[1], accounts);
  }
  for (std::string& account : accounts) {
    LBudgetEditorRow row;
    row.account = std::move(account);
    row.cells.resize(static_cast<size_t>(m_fiscal.MonthCount()) + 1);
    m_rows.push_back(std::move(row));
  }
}

// The column is used directly as the index into cells, so 0, the total, can't be edited. A call
// out of range changes nothing and leaves the current cell where it was. CopyAcross and AdjustRow
// later work from the cell remembered here.
void LBudgetEditor::CommitCell(int row, int column, const char* text) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || column < 1 || column > MonthCount()) return;
  LBudgetEditorRow& target = m_rows[static_cast<size_t>(row)];
  FormatCell(m_profile->ParseMoney(text ? text : ""), target.cells[static_cast<size_t>(column)]);
  RecomputeRowTotal(target);
  m_currentRow = row;
  m_currentColumn = column;
}

// The row comes from the selection but the column from the last committed cell, which may lie in
// another row. With column 3 current in a budget of 12 months, cells 4 to 12 of the selected row
// are overwritten.
void LBudgetEditor::CopyAcross(int selectedRow) {
  if (selectedRow < 0 || static_cast<size_t>(selectedRow) >= m_rows.size() || m_currentColumn < 1 ||
      m_currentColumn > MonthCount())
    return;
  LBudgetEditorRow& row = m_rows[static_cast<size_t>(selectedRow)];
  std::string& cell = row.cells[static_cast<size_t>(m_currentColumn)];
  std::string normalised;
  FormatCell(CellAmount(cell), normalised);
  cell = normalised;
  // An empty source cell is not copied, so a 0 leaves the later months as they are.
  if (!normalised.empty()) {
    for (int c = m_currentColumn + 1; c <= MonthCount(); ++c) row.cells[static_cast<size_t>(c)] = normalised;
  }
  RecomputeRowTotal(row);
}

namespace {

// A percentage as an exact fraction numerator / 10^scale. False for anything but digits with at
// most one decimal symbol and at most one '%' (an empty text is 0), or more digits than fit.
bool ParsePercent(const char* text, const char* decimalSymbol, __int128* numerator, __int128* denominator) {
  std::string_view view = LTrimmedView(text ? text : "", LBlanks::kSpaces);
  const std::string_view symbol(decimalSymbol && *decimalSymbol ? decimalSymbol : ".");
  __int128 value = 0, scale = 1;
  bool seenSymbol = false, seenPercent = false;
  int digits = 0;
  for (size_t i = 0; i < view.size();) {
    const char c = view[i];
    if (c >= '0' && c <= '9') {
      // At most 18 digits are read, leading zeros included, which keeps the numerator below 10^18
      // and the denominator at 10^18 or less.
      if (++digits > 18) return false;
      value = value * 10 + (c - '0');
      if (seenSymbol) scale *= 10;
      ++i;
    } else if (c == '%' && !seenPercent) {
      seenPercent = true;
      ++i;
    } else if (!seenSymbol && view.substr(i, symbol.size()) == symbol) {
      seenSymbol = true;
      i += symbol.size();
    } else {
      return false;
    }
  }
  *numerator = value;
  *denominator = scale;
  return true;
}

}  // namespace

LOperationOutcome LBudgetEditor::AdjustRow(LBudgetAdjustStart start, LBudgetAdjustWay way, const char* percentText) {
  const bool increase = way == LBudgetAdjustWay::kIncrease;
  __int128 numerator = 0, denominator = 1;
  // Comparing numerator with 100 * denominator tests for more than 100 percent without dividing. A
  // decrease of exactly 100 is allowed: the factor becomes 0 and the cells end up empty.
  if (!ParsePercent(percentText, m_profile->DecimalSymbol(), &numerator, &denominator) ||
      (!increase && numerator > 100 * denominator))
    return LOperationOutcome::Refused(109, "Percent", kBadPercent);
  // Having no current cell is a quiet success with nothing changed. The percent text is checked
  // before this, so a bad text is refused even then.
  if (m_currentRow < 0 || static_cast<size_t>(m_currentRow) >= m_rows.size()) return LOperationOutcome::Saved();
  const int first = start == LBudgetAdjustStart::kCurrentMonth ? m_currentColumn : 1;
  if (first < 1 || first > MonthCount()) return LOperationOutcome::Saved();
  // amount * (100 * d ± n) / (100 * d), truncated toward zero; every result checked first.
  const __int128 base = 100 * denominator;
  // An increase of 12.5 has numerator 125 and denominator 10, so base is 1000 and factor 1125. An
  // amount of 999 gives 1123875 / 1000 = 1123, and -999 gives -1123.
  const __int128 factor = increase ? base + numerator : base - numerator;
  LBudgetEditorRow& row = m_rows[static_cast<size_t>(m_currentRow)];
  // The results are collected first and written in a second loop. If a late month is out of range,
  // the refusal leaves the whole row untouched instead of half adjusted.
  std::vector<int64_t> results;
  for (int c = first; c <= MonthCount(); ++c) {
    const __int128 product = static_cast<__int128>(CellAmount(row.cells[static_cast<size_t>(c)])) * factor;
    const __int128 result = product / base;
    if (factor > std::numeric_limits<int64_t>::max() || result > std::numeric_limits<int64_t>::max() ||
        result < std::numeric_limits<int64_t>::min())
      return LOperationOutcome::Refused(109, "Percent", kBadPercent);
    results.push_back(static_cast<int64_t>(result));
  }
  for (int c = first; c <= MonthCount(); ++c)
    FormatCell(results[static_cast<size_t>(c - first)], row.cells[static_cast<size_t>(c)]);
  RecomputeRowTotal(row);
  return LOperationOutcome::Saved();
}

void LBudgetEditor::RowMonthTexts(int row, std::vector<std::string>& out) const {
  out.clear();
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return;
  const LBudgetEditorRow& source = m_rows[static_cast<size_t>(row)];
  // The total in cell 0 is left out, so out[0] is the first month. SetRowMonthTexts expects the
  // same layout.
  out.assign(source.cells.begin() + 1, source.cells.end());
}

void LBudgetEditor::SetRowMonthTexts(int row, const std::vector<std::string>& texts) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return;
  LBudgetEditorRow& target = m_rows[static_cast<size_t>(row)];
  // Extra texts are ignored, and months without a text keep their amounts. Each text is parsed and
  // formatted again, so what the user typed is never stored as it stands.
  for (int m = 0; m < MonthCount() && static_cast<size_t>(m) < texts.size(); ++m)
    FormatCell(CellAmount(texts[static_cast<size_t>(m)]), target.cells[static_cast<size_t>(m) + 1]);
  RecomputeRowTotal(target);
}

// Only the editor's cells change, totals included; the account texts stay, and the record is
// untouched until Save. With the current cell forgotten, CopyAcross and AdjustRow do nothing until
// another cell is committed.
void LBudgetEditor::Clear() {
  for (LBudgetEditorRow& row : m_rows)
    for (std::string& cell : row.cells) cell.clear();
  m_currentRow = m_currentColumn = -1;
}

bool LBudgetEditor::CanClear() const {
  for (const LBudgetEditorRow& row : m_rows)
    for (size_t c = 1; c < row.cells.size(); ++c)
      if (!row.cells[c].empty()) return true;
  return false;
}

namespace {

// The stored form of one row, as the editor writes it.
struct StoredRow {
  int indent = 0;
  std::string number;
  std::string description;
  int64_t total = 0;
  std::vector<int64_t> months;
};

// Fields are separated by 0x1f and each row ends with 0x1e. Writing the separator as |, a row with
// indent 2, number 4010, description Sales, total 300 and months 100 and 200 becomes
// 2|4010|Sales|300|100|200.
void AppendRowText(std::string& out, const StoredRow& row) {
  out += std::to_string(row.indent) + '\x1f' + row.number + '\x1f' + row.description + '\x1f' +
         std::to_string(row.total);
  for (int64_t m : row.months) out += '\x1f' + std::to_string(m);
  out += '\x1e';
}

}  // namespace

// Absent fields read as 0 or empty text, so a month that was never stored compares equal to an
// empty cell in the editor.
std::string LStoredBudgetRowsText(const LDataRecord& budget) {
  const int months = LReadBudgetFiscalYear(budget).MonthCount();
  const int rows = LBudgetRowCount(budget);
  std::string out;
  LShortString name, text;
  for (int r = 1; r <= rows; ++r) {
    StoredRow row;
    LBudgetRowField(r, "Indention", name);
    row.indent = budget.GetInt(name.c_str(), 0);
    LBudgetRowField(r, "Number", name);
    budget.GetString(name.c_str(), "", text);
    row.number = text.c_str();
    LBudgetRowField(r, "Description", name);
    budget.GetString(name.c_str(), "", text);
    row.description = text.c_str();
    LBudgetRowField(r, "Total", name);
    row.total = budget.GetInt64(name.c_str(), 0);
    for (int m = 0; m < months; ++m) {
      LBudgetRowField(r, kBudgetMonthNames[m], name);
      row.months.push_back(budget.GetInt64(name.c_str(), 0));
    }
    AppendRowText(out, row);
  }
  return out;
}

namespace {

// Splits "  4010 Office Sales" into indent 2, number "4010" and description "Office Sales". The
// split is at the first space after the indent, so it relies on account numbers that contain no
// space; the description may have them.
StoredRow RowToStore(const LProfile& profile, const LBudgetEditorRow& row) {
  StoredRow stored;
  std::string_view account(row.account);
  while (!account.empty() && account.front() == ' ') {
    ++stored.indent;
    account.remove_prefix(1);
  }
  const size_t space = account.find(' ');
  if (space != std::string_view::npos) {
    stored.number = std::string(account.substr(0, space));
    stored.description = std::string(account.substr(space + 1));
  }
  stored.total = profile.ParseMoney(row.cells.empty() ? "" : row.cells[0].c_str());
  for (size_t c = 1; c < row.cells.size(); ++c) stored.months.push_back(profile.ParseMoney(row.cells[c].c_str()));
  return stored;
}

}  // namespace

std::string LBudgetEditor::RowsText() const {
  std::string out;
  for (const LBudgetEditorRow& row : m_rows) AppendRowText(out, RowToStore(*m_profile, row));
  return out;
}

// Compares three texts: the rows at opening, the rows in the record now, and the rows in the
// editor. The record is loaded only after the lock is taken, so the comparison and the write rest
// on the state found under the lock.
LOperationOutcome LBudgetEditor::Save() {
  if (!m_exists || !m_profile || !m_profile->m_budgets) return LOperationOutcome::Saved();
  const char* folder = m_profile->m_budgets->Folder();
  LFormEditLock lock;
  if (!lock.Acquire(m_profile->DataFolder())) return LFormLockOutcome("budget");
  LDataRecord budget;
  if (!budget.Load(folder, m_key.c_str())) return LOperationOutcome::Saved();  // deleted meanwhile: not made again
  const std::string edited = RowsText();
  const std::string now = LStoredBudgetRowsText(budget);
  const bool changed = edited != m_openedRows;
  // If the rows were A at opening and are now B, an editor holding C is refused. An editor also
  // holding B goes through, since both made the same change. One still holding A has changed
  // nothing, so B stays and only Date is written.
  if (changed && now != m_openedRows && now != edited) {
    LFormConflict conflict;
    conflict.fields.emplace_back("Rows");
    budget.Reset();
    return LFormConflictOutcome(conflict, "budget");
  }
  if (changed) {
    // The old count must be read before Count is overwritten below, because it tells how many rows
    // have to be removed.
    const int oldRows = LBudgetRowCount(budget);
    LShortString name;
    int r = 0;
    for (const LBudgetEditorRow& row : m_rows) {
      const StoredRow stored = RowToStore(*m_profile, row);
      ++r;
      LBudgetRowField(r, "Indention", name);
      // An indent of 0 removes the field, and the readers take an absent one as 0.
      budget.SetIntOrDelete(name.c_str(), stored.indent, 0);
      LBudgetRowField(r, "Number", name);
      budget.SetString(name.c_str(), stored.number.c_str());
      LBudgetRowField(r, "Description", name);
      budget.SetString(name.c_str(), stored.description.c_str());
      LBudgetRowField(r, "Total", name);
      budget.SetInt64(name.c_str(), stored.total);
      for (size_t m = 0; m < stored.months.size(); ++m) {
        LBudgetRowField(r, kBudgetMonthNames[m], name);
        budget.SetInt64(name.c_str(), stored.months[m]);
      }
    }
    // Rows the budget no longer has leave nothing behind.
    static const char* const kRowSuffixes[] = {"Indention", "Number", "Description", "Total"};
    // If the record had 12 rows and the editor has 10, the fields of rows 11 and 12 are deleted.
    // Every name in kBudgetMonthNames is covered, whatever the number of months in this fiscal
    // year.
    for (int gone = r + 1; gone <= oldRows; ++gone) {
      for (const char* suffix : kRowSuffixes) {
        LBudgetRowField(gone, suffix, name);
        budget.DeleteField(name.c_str());
      }
      for (const char* month : kBudgetMonthNames) {
        LBudgetRowField(gone, month, name);
        budget.DeleteField(name.c_str());
      }
    }
    budget.SetInt("Count", r);
  }
  // Date is written even when no row changed. CreateBudget first stores the fiscal start there,
  // and from the first save on it holds the day of saving, which ListBudgets returns as lastUsed.
  LShortString date;
  LFormatDate(m_today ? m_today : LCurrentTime(), date);
  budget.SetString("Date", date.c_str());
  return LInOneStoreStep(kNotDurable, [&]() {
    if (!budget.Commit()) return LOperationOutcome::Failed(kNotDurable);
    // The snapshot moves on only after a successful commit. A second Save from the same editor
    // then compares with what was just written, while a failed one keeps the old snapshot for
    // another try.
    m_openedRows = edited;
    return LOperationOutcome::Saved();
  });
}

// ---- The list.

void ListBudgets(const LProfile& profile, std::vector<LBudgetListRow>& rows) {
  rows.clear();
  for (LReportTableScan<LDataRecord> scan(LHandleFolder(profile.m_budgets)); scan.Next();) {
    LShortString description, date;
    scan.Record().GetString("Description", "", description);
    scan.Record().GetString("Date", "", date);
    rows.push_back({scan.Record().Key(), description.c_str(), date.c_str()});
  }
}

LOperationOutcome DeleteBudgets(LProfile& profile, const std::vector<std::string>& keys, const LAnswers& answers) {
  // An empty first key counts as no selection, so nothing is asked. Empty keys further on are only
  // skipped in the loop below.
  if (keys.empty() || keys.front().empty() || !profile.m_budgets) return LOperationOutcome::Saved();
  LOperationOutcome outcome;
  // While the question is still open, its outcome goes back to the caller and nothing is deleted.
  // The deletion runs only when the answers already settle it.
  if (LAskUnlessAnswered(answers, LQuestion::kDeleteBudgets, outcome,
                         "Are you sure you want to delete the selected budget(s)?", "Delete Budget", "Delete",
                         "Cancel"))
    return outcome;
  // The result of each single deletion is ignored, so one key that can't be deleted doesn't stop
  // the others, and the outcome is still Saved.
  return LInOneStoreStep(kNotDurable, [&]() {
    for (const std::string& key : keys)
      if (!key.empty()) (void)LDeleteRecord(profile.m_budgets->Folder(), key.c_str());
    return LOperationOutcome::Saved();
  });
}

// ---- Find.

int LFindListRow(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& columns,
                 const char* text, int start) {
  if (!text || !*text) return -1;
  // The search text and each cell go through the same folding, which is what makes the match
  // ignore case.
  std::string needle = LFoldReportKey(text);
  // A negative start is treated as 0, and a start at or past the end skips the loop and gives -1.
  // FindNext relies on this after a hit in the last row.
  for (size_t r = static_cast<size_t>(std::max(start, 0)); r < rows.size(); ++r) {
    for (int c : columns) {
      // A row may have fewer cells than the column asks for; such a column is passed over for that
      // row.
      if (c < 0 || static_cast<size_t>(c) >= rows[r].size()) continue;
      if (LFoldReportKey(rows[r][static_cast<size_t>(c)].c_str()).find(needle) != std::string::npos)
        return static_cast<int>(r);
    }
  }
  return -1;
}

namespace {

// Only the first "%s" is replaced, by plain text replacement and not by printf, so a percent sign
// in the search text appears as typed.
void Substitute(const char* format, const std::string& text, LLongString& out) {
  std::string message(format);
  const size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, text);
  out.AssignText(message.c_str());
}

}  // namespace

int LListFinder::Find(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& columns,
                      const char* text, LLongString& message, LShortString& title) {
  message.Clear();
  title.Clear();
  // An empty list returns before the text is remembered, so the previous search text and position
  // stay in force.
  if (rows.empty()) return -1;
  std::string_view view = LTrimmedView(text ? text : "", LBlanks::kSpaces);
  m_text = std::string(view);
  const int hit = LFindListRow(rows, columns, m_text.c_str(), 0);
  // A hit in row 4 makes the next search start at 5. A miss gives -1 + 1 = 0, so Find Next then
  // begins at the top.
  m_next = hit + 1;
  if (hit < 0) {
    Substitute(m_notFound, m_text, message);
    title = m_notFoundTitle;
  }
  return hit;
}

int LListFinder::FindNext(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& columns,
                          LLongString& message, LShortString& title) {
  message.Clear();
  title.Clear();
  if (rows.empty() || m_text.empty()) return -1;
  const int hit = LFindListRow(rows, columns, m_text.c_str(), m_next);
  if (hit < 0) {
    Substitute(m_noMore, m_text, message);
    title = "Search Complete";
    // Going back to 0 makes the following Find Next wrap round to the first row. The wrap takes a
    // separate call, so the user sees the end message before the hits repeat.
    m_next = 0;
    return -1;
  }
  m_next = hit + 1;
  return hit;
}
