#pragma once
// Sorting a report's rows by one column, as a report window does when its user clicks a column's
// heading. Rows keep the order of their kinds (lower kinds first, so total rows stay below the
// rows they total); within one kind they go by the column's cells in the chosen direction, read
// by one rule chosen from every non-empty cell of that kind in the column: amounts in the
// business's money format (parentheses included), else dates (in the business's printed style or
// stored as "YYYY-MM-DD"), else numbers (a '%' taken out), else texts in the natural order
// (letter case ignored, runs of digits by their value). Empty cells come first when ascending.
// The sort is stable: rows that compare equal keep their order, so sorting by one column and then
// by another orders by the second, then the first.
//
// Thread safety: runs on the thread that owns the table.

class LReportTable;

// Sorts the rows; false when there are fewer than two rows or the column is not one of the table's.
bool LSortReportRowsByColumn(LReportTable& table, int column, bool ascending);
