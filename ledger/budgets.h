#pragma once
// Budgets without a window: the budget record of the table "Budgets" (its fiscal year, its rows
// and their month amounts), the numbering of new budgets, the totals and look-ups that reports
// and pages use, the editor's rows and operations (copy across, adjust, edit, clear, save), the
// creation of a budget from a fiscal start and a kind, and the budget list's rows and deletion.
//
// Amounts are int64 in minor units; sums are checked and a damaged month field (text that is not
// a whole number) makes a total or a save refuse instead of writing a guess.
//
// Thread safety: reentrant; a business context, its records and an editor belong to one thread.

#include <cstdint>
#include <string>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "business/ledger/budget_records.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

class LProfile;

// ---- Creating a budget (the wizard's Finish).

struct LBudgetCreateValues {
  LShortString startDate;  // "YYYY-MM-DD", the first day of the fiscal year
  bool profitAndLoss = true;
};
// Its field table: the fiscal start (47602, the control its refusal names; the page's 101) and
// the radio group Balance Sheet, Profit and Loss (the page's 102, 103).
const std::vector<LFormField<LBudgetCreateValues>>& BudgetCreateFormFields();
LFormTableLayout BudgetCreateFormLayout();
// Creates the budget: Date, FiscalYear, FiscalMonth, FiscalDay, BudgetType (left out for profit
// and loss) and the Description of its fiscal year, under a new number (key). Refused (control
// 47602) when the date is not a real calendar day; Failed when it could not be written.
LOperationOutcome CreateBudget(LProfile& profile, const LBudgetCreateValues& values, LShortString& key);

// ---- The editor.

// One row of the editor: the account text (the number indented by its spaces, a space, the
// description) and the amount cells: [0] the annual total, then one per month column. An amount
// cell holds the money text with one space appended, or is empty for 0.
struct LBudgetEditorRow {
  std::string account;
  std::vector<std::string> cells;
};

class LBudgetEditor {
 public:
  // Opens the budget of key (empty: none). Reads the record when it exists and rewrites its
  // Description from its fiscal year; fills the rows from it, or from the chart of accounts in
  // the budget kind's order when it has none (or does not exist). Refused when the stored fiscal
  // start is not a real day (FiscalMonth 13, 31 February).
  LOperationOutcome Open(LProfile& profile, const char* key);

  const char* Title() const { return m_key.empty() ? "New Budget" : "Edit Budget"; }
  const LBudgetFiscalYear& Fiscal() const { return m_fiscal; }
  int MonthCount() const { return m_fiscal.MonthCount(); }
  // "Account", "Annual Total", then the month labels.
  const std::vector<std::string>& ColumnTitles() const { return m_titles; }
  const std::vector<LBudgetEditorRow>& Rows() const { return m_rows; }

  // A month cell's editing ended with text (column 1..MonthCount, as in ColumnTitles): it is read
  // as money and written back formatted, the row's total is recomputed and the cell becomes the
  // current cell. Columns outside the month columns are ignored.
  void CommitCell(int row, int column, const char* text);
  int CurrentRow() const { return m_currentRow; }
  int CurrentColumn() const { return m_currentColumn; }

  // Copy Across on the selected row: the current column's amount into every later month column.
  void CopyAcross(int selectedRow);

  // Adjust Row Value on the row of the current cell: every month from the first (or, with
  // kCurrentMonth, from the current column) times (100 + p) / 100, or (100 - p) / 100 for a
  // decrease, truncated toward zero to minor units, p read exactly from percentText (digits, at
  // most one of the business's decimal symbol, at most one '%'; empty is 0). Refused (control
  // 109, "Please enter a valid percent value.") for any other text, a decrease above 100 or a
  // result beyond the money range; nothing changes then.
  LOperationOutcome AdjustRow(LBudgetAdjustStart start, LBudgetAdjustWay way, const char* percentText);
  // The Adjust Row Value dialog offers "Currently selected month" beside "First month" only when
  // the selected row is the row of the current cell.
  bool OffersCurrentMonth(int selectedRow) const { return m_currentRow >= 0 && selectedRow == m_currentRow; }

  // Edit Values: the month texts of a row as the dialog shows them, and their replacement.
  void RowMonthTexts(int row, std::vector<std::string>& out) const;
  void SetRowMonthTexts(int row, const std::vector<std::string>& texts);

  // Clear: every amount cell emptied, the current cell forgotten.
  void Clear();

  // Command states: Edit Values with exactly one row selected; Clear while any amount shows.
  static bool CanEditValues(int selectedCount) { return selectedCount == 1; }
  bool CanClear() const;

  // Saves the rows into the budget (OK) in one store step: Account%dIndention (left out for 0),
  // Number, Description, Total and the month amounts ("0" for 0) of every row, Count and Date
  // (today, or the editor's clock). A budget that has no record is not created (saved, nothing
  // written). Refused, nothing written, when another save changed the budget's rows since the
  // editor opened and this editor changed them too; Failed when it could not be written.
  LOperationOutcome Save();

  // The date that Save writes as Date (tests pass theirs).
  void SetToday(LTime today) { m_today = today; }

 private:
  void FillFromRecord(const LDataRecord& budget);
  void FillFromChart();
  void RecomputeRowTotal(LBudgetEditorRow& row) const;
  void FormatCell(int64_t amount, std::string& out) const;
  int64_t CellAmount(const std::string& text) const;
  std::string RowsText() const;

  LProfile* m_profile = nullptr;
  std::string m_key;
  bool m_exists = false;
  int m_budgetType = kBudgetProfitAndLoss;
  LBudgetFiscalYear m_fiscal;
  std::vector<std::string> m_titles;
  std::vector<LBudgetEditorRow> m_rows;
  std::string m_openedRows;  // the stored rows as the editor read them (LStoredBudgetRowsText)
  int m_currentRow = -1;
  int m_currentColumn = -1;
  LTime m_today = 0;
};

// The rows text of a stored budget as the editor compares it (for its conflict check).
std::string LStoredBudgetRowsText(const LDataRecord& budget);

// ---- The budget list.

struct LBudgetListRow {
  std::string key;
  std::string description;
  std::string lastUsed;  // Date
};
// One row per budget, in key order (numbers by their value).
void ListBudgets(const LProfile& profile, std::vector<LBudgetListRow>& rows);

// The list's delete question ("Are you sure you want to delete the selected budget(s)?", "Delete
// Budget", "Delete" / "Cancel") and the deletion of the chosen keys after it, in one store step.
LOperationOutcome DeleteBudgets(LProfile& profile, const std::vector<std::string>& keys, const LAnswers& answers);

// ---- Find and Find Next over the rows of a list window (budgets, vehicles, trips).

// The first row at or after start whose text in one of columns contains text, ignoring ASCII
// case; -1 when none (or text is empty).
int LFindListRow(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& columns,
                 const char* text, int start);

// The find state of a list window: its search text and the row the next search starts at.
class LListFinder {
 public:
  // notFound and noMore are the window's two messages ("%s" for the text), with their titles.
  LListFinder(const char* notFound, const char* notFoundTitle, const char* noMore)
      : m_notFound(notFound), m_notFoundTitle(notFoundTitle), m_noMore(noMore) {}
  // Find: the text trimmed and remembered, the search from row 0. The row found (selected by the
  // caller), or -1 with message and title set. Nothing (-1, no message) for an empty list.
  int Find(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& columns, const char* text,
           LLongString& message, LShortString& title);
  // Find Next from the remembered row; at the end "Search Complete" and the next search starts at
  // the top. Nothing without a remembered text or rows.
  int FindNext(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& columns,
               LLongString& message, LShortString& title);
  const std::string& Text() const { return m_text; }

 private:
  const char* m_notFound;
  const char* m_notFoundTitle;
  const char* m_noMore;
  std::string m_text;
  int m_next = 0;
};
