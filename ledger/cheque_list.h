#pragma once
// The cheque list without a window: its rows filtered by supplier and by state, the two filters
// with their business-wide settings, the totals of the status bar, voiding the selected cheques
// and finding a cheque by text.
//
// Thread safety: a model belongs to the thread that made it, with its business.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

// One row: the list's columns 0 to 6 but the amount, which the list formats from the total (the
// hidden column 7 repeats the number). The texts are kept as the record's getters read them (at
// most 259 bytes each); a list of 20,000 cheques holds them in strings of their own size.
struct LCheckListRow {
  std::string number;       // "Check"/"Cheque": the record key
  std::string date;
  std::string transaction;  // CheckNumber, by which every command names the cheque
  std::string reference;    // ReferenceNumber
  std::string supplier;     // Customer
  std::string status;       // "Unprinted", "Printed" or "Void"
  int64_t total = 0;
  int32_t statusCode = 0;    // Status: kCheckPrinted, kCheckVoid, else unprinted
};

// The row of the cheque record: the one reader of a cheque's list fields, shared by the list window
// and the web pages.
void LReadCheckListRow(const LDataRecord& cheque, LCheckListRow& row);

// Calls each with the row of every cheque of the Checks table of profile, in the key order of a table scan: from the list fields the table's look-up table keeps, else from the
// records. The list window and the web list read the cheques so.
void LForEachCheckListRow(const LProfile& profile, const std::function<void(const LCheckListRow&)>& each);
// The same rows as one shared set, in that order: a reader may hold it while it needs the rows.
std::shared_ptr<const std::vector<LCheckListRow>> LCheckListRows(const LProfile& profile);

// The display filter items, by index: 0 Unprinted, 1 Printed, 2 Void, 3 All.
inline constexpr int kCheckFilterAll = 3;

// The rows a refresh of the list took, in table-scan order: pointers into the cheques' shared rows
// (LCheckListRows), which it keeps, so a list of 20,000 cheques copies none of them.
struct LCheckListShownRows {
  std::shared_ptr<const std::vector<LCheckListRow>> kept;
  std::vector<const LCheckListRow*> rows;
};

class LCheckListModel {
 public:
  // Reads the filter items and the stored filters (CheckListFilterSupplier and
  // CheckListFilterType of Misc Options); a stored supplier that no longer exists reads as "All".
  // The wording ("Check" or "Cheque") is decided here, once.
  explicit LCheckListModel(LProfile& profile);

  const std::vector<std::string>& SupplierItems() const { return m_suppliers; }  // "All" first
  static const char* const kDisplayItems[4];
  int SupplierFilter() const { return m_supplier; }
  int DisplayFilter() const { return m_display; }
  // Choose a filter item and store its text (false when the setting could not be saved); the
  // rows are filled again.
  bool SetSupplierFilter(int index);
  bool SetDisplayFilter(int index);

  // Fills the rows from the Checks table in table-scan order.
  void Refresh();
  size_t Count() const { return m_rows->rows.size(); }
  const LCheckListRow& Row(size_t i) const { return *m_rows->rows[i]; }
  // The amount column's text of a row: its total in the money format and one blank.
  std::string AmountText(const LCheckListRow& row) const;
  // The rows as one shared set: a refresh makes a new set, so a reader that holds this one (a
  // list's rows) keeps reading the rows it was given.
  std::shared_ptr<const LCheckListShownRows> SharedRows() const { return m_rows; }
  int64_t Total() const { return m_total; }
  bool UsesChequeWord() const { return m_cheque; }

  // Status bar pane 0: "%d Checks. Total %s" of the rows shown, or with more than one row selected
  // "Selected %d Checks. Total %s" of the selected ones ("Cheques" in the cheque wording).
  void StatusText(const std::vector<size_t>& selected, LShortString& out) const;
  // Void is enabled when a selected row is not void.
  bool CanVoid(const std::vector<size_t>& selected) const;
  // The question VoidSelected asks first (kind kQuestion, no LQuestion of its own to record).
  LOperationOutcome VoidQuestion(const std::vector<size_t>& selected) const;
  // Voids every selected cheque that is not void yet (VoidCheck), then refreshes. Stops at the
  // first that fails and answers its outcome.
  LOperationOutcome VoidSelected(const std::vector<size_t>& selected, const char* today, const char* userName);

  // Find: the first row from start whose columns 0 to 4 contain text (trimmed, ASCII case
  // ignored); -1 when none. FindNext continues after the last row found and goes back to 0 when
  // nothing more matches.
  long Find(const char* text);
  long FindNext();
  // "No matching '%s' could be found." / "No more checks matching '%s' could be found."
  void NotFoundText(bool next, LShortString& out) const;

 private:
  long Search(size_t from);

  LProfile& m_business;
  bool m_cheque;
  std::vector<std::string> m_suppliers;
  int m_supplier = 0;
  int m_display = kCheckFilterAll;
  std::shared_ptr<const LCheckListShownRows> m_rows = std::make_shared<const LCheckListShownRows>();
  int64_t m_total = 0;
  std::string m_search;
  size_t m_next = 0;
};
