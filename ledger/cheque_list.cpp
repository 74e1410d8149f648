/*
 * Builds the rows of the cheque list, narrows them by supplier and by state, and runs voiding and
 * text search on the rows shown. The rows come from the table's figures or, failing that, from its
 * records, and one unchanging set of them can be shared among readers. A refresh points into that
 * set and publishes a new selection with its total, so it has to follow a filter change or a void;
 * the setters and the voiding do this themselves. Row indexes held by a caller refer to the latest
 * refresh.
 */
#include "ledger/cheque_list.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/cheque_records.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/parallel_parts.h"
#include "ledger/cheque_operations.h"

// The positions match the Status codes 0, 1 and 2, because Refresh compares the chosen index
// directly with a row's statusCode. The text itself is what the setting stores, so a renamed item
// would no longer match an earlier stored choice.
const char* const LCheckListModel::kDisplayItems[4] = {"Unprinted", "Printed", "Void", "All"};

namespace {

constexpr const char* kSupplierSetting = "CheckListFilterSupplier";
constexpr const char* kDisplaySetting = "CheckListFilterType";

// Writes into the same kMiscOptions record that the constructor reads back. An unopened table and
// a failed Commit both give false, which the two filter setters pass on.
bool StoreOption(LProfile& profile, const char* name, const char* value) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  options.Get(misc, kMiscOptions);
  options.SetString(name, value);
  return options.Commit();
}

bool ContainsIgnoringCase(const char* text, const std::string& part) {
  const size_t n = strlen(text);
  if (part.size() > n) return false;
  // The bound keeps the compared part inside the text: with "INV-204" and "204", i runs from 0 to
  // 4 and matches at 4. An empty part would match at once, so Find and FindNext stop before
  // searching for one.
  for (size_t i = 0; i + part.size() <= n; ++i)
    if (strncasecmp(text + i, part.c_str(), part.size()) == 0) return true;
  return false;
}

}  // namespace

LCheckListModel::LCheckListModel(LProfile& profile) : m_business(profile), m_cheque(LUsesChequeWord()) {
  // Index 0 stands for no supplier filter, which Refresh tests as m_supplier != 0; real suppliers
  // therefore start at 1.
  m_suppliers.emplace_back("All");
  if (profile.m_suppliers) {
    LShortString name;
    for (LDataTableScan scan(profile.m_suppliers->Folder()); scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Name", "", name);
      m_suppliers.emplace_back(name.c_str());
    }
  }
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LShortString stored;
  options.GetString(kSupplierSetting, "", stored);
  // Starts past "All", and the first of several equal names wins. With the items All, Acme, Birch
  // and a stored "Birch", m_supplier becomes 2; a text that matches no supplier leaves it at 0.
  for (size_t i = 1; i < m_suppliers.size(); ++i)
    if (m_suppliers[i] == stored.c_str()) {
      m_supplier = static_cast<int>(i);
      break;
    }
  options.GetString(kDisplaySetting, "", stored);
  for (int i = 0; i < 4; ++i)
    if (stored == kDisplayItems[i]) m_display = i;
  Refresh();
}

bool LCheckListModel::SetSupplierFilter(int index) {
  if (index < 0 || index >= static_cast<int>(m_suppliers.size())) return false;
  m_supplier = index;
  // The text is stored rather than the index, since a supplier's position can differ the next time
  // the list is built. The filter applies to this model even when storing fails; false reports
  // just the lost setting.
  const bool stored = StoreOption(m_business, kSupplierSetting, m_suppliers[index].c_str());
  Refresh();
  return stored;
}

bool LCheckListModel::SetDisplayFilter(int index) {
  if (index < 0 || index > 3) return false;
  m_display = index;
  const bool stored = StoreOption(m_business, kDisplaySetting, kDisplayItems[index]);
  Refresh();
  return stored;
}

void LReadCheckListRow(const LDataRecord& cheque, LCheckListRow& row) {
  LShortString text;
  text.Assign(cheque.Key());
  row.number = text.c_str();
  // All fields pass through the one buffer text, so each is copied to its string before the next
  // read overwrites it.
  const auto field = [&](const char* name, std::string& out) {
    cheque.GetString(name, "", text);
    out = text.c_str();
  };
  field("Date", row.date);
  field("CheckNumber", row.transaction);
  field("ReferenceNumber", row.reference);
  field("Customer", row.supplier);
  row.statusCode = cheque.GetInt("Status", 0);
  row.status = row.statusCode == kCheckPrinted ? "Printed" : row.statusCode == kCheckVoid ? "Void" : "Unprinted";
  row.total = cheque.GetInt64("Total", 0);
}

namespace {

// The fields of a cheque's figures its row reads.
enum CheckListRowField : int { kCheckRowDate, kCheckRowNumber, kCheckRowReference, kCheckRowSupplier, kCheckRowStatus, kCheckRowTotal, kCheckRowFieldCount };
// The order has to follow CheckListRowField, whose values index both these names and the array of
// values read by them.
const std::string_view kCheckListRowFieldNames[kCheckRowFieldCount] = {"Date",     "CheckNumber", "ReferenceNumber",
                                                                       "Customer", "Status",      "Total"};

// The row of a cheque from its figures text, each field as LReadCheckListRow reads the record
// (texts cut as a short text is); false when the text is no record text.
bool ReadCheckListRowFromFigures(const LDocumentFigures& figures, LCheckListRow& row) {
  // One set of buffers per thread: ReadCheckListRows calls this from several ranges at once, and
  // the buffers are reused from row to row.
  thread_local LLongString values[kCheckRowFieldCount];
  bool found[kCheckRowFieldCount];
  if (!LRecordTextFields(figures.text, kCheckListRowFieldNames, kCheckRowFieldCount, values, found)) return false;
  LShortString text;
  const auto shortText = [&](std::string_view value) {
    text = value;
    return std::string(text.c_str());
  };
  row.number = shortText(figures.key);
  row.date = shortText(values[kCheckRowDate].View());
  row.transaction = shortText(values[kCheckRowNumber].View());
  row.reference = shortText(values[kCheckRowReference].View());
  row.supplier = shortText(values[kCheckRowSupplier].View());
  const LLongString& status = values[kCheckRowStatus];
  row.statusCode = status.IsEmpty() ? 0 : static_cast<int>(strtol(status.c_str(), nullptr, 10));
  row.status = row.statusCode == kCheckPrinted ? "Printed" : row.statusCode == kCheckVoid ? "Void" : "Unprinted";
  const std::string total = shortText(values[kCheckRowTotal].View());
  row.total = total.empty() ? 0 : LParseInt64(total.c_str());
  return true;
}

// The rows of every cheque of a Checks table, in the key order of a table scan:
// from the figures of its look-up table (read for these rows alone, which are kept), else from the
// records.
std::shared_ptr<const std::vector<LCheckListRow>> ReadCheckListRows(const char* folder) {
  auto rows = std::make_shared<std::vector<LCheckListRow>>();
  LFigureList figures;
  if (!LReadDocumentFigures(folder, figures)) {
    for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next())
      LReadCheckListRow(scan.Record(), rows->emplace_back());
    return rows;
  }
  // The figures are read in a few parts at once, each row into its own place; a text that does
  // not parse leaves its place out.
  const std::vector<const LDocumentFigures*> order = LFiguresInKeyOrder(figures);
  // All places exist before the parallel part starts, so no range makes the vector reallocate
  // while another writes to it.
  rows->resize(order.size());
  // Elements of char are separate memory locations, so ranges may set neighbouring flags at once;
  // the packed bits of a vector<bool> would race.
  std::vector<char> read(order.size(), 0);
  const size_t parts = LParallelPartCount(order.size(), 4096);
  LRunParallelRanges(order.size(), parts, [&](size_t, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) read[i] = ReadCheckListRowFromFigures(*order[i], (*rows)[i]);
  });
  size_t kept = 0;
  // Closes the gaps in place without changing the order: with flags 1, 0, 1 the third row moves to
  // place 1 and kept ends at 2. The test kept != i avoids moving a row onto itself.
  for (size_t i = 0; i < rows->size(); ++i)
    if (read[i]) {
      if (kept != i) (*rows)[kept] = std::move((*rows)[i]);
      ++kept;
    }
  rows->resize(kept);
  return rows;
}

// Those rows kept for the process and shared until the table's next change (never destroyed:
// readers may run while the process exits).
LKeptByStamp<std::vector<LCheckListRow>>& KeptCheckListRows() {
  static auto* kept = new LKeptByStamp<std::vector<LCheckListRow>>;
  return *kept;
}

}  // namespace

void LForEachCheckListRow(const LProfile& profile, const std::function<void(const LCheckListRow&)>& each) {
  // The named pointer in the loop's initialiser keeps the shared rows alive until the last call of
  // each, even if the kept set is replaced meanwhile.
  for (const auto kept = LCheckListRows(profile); const LCheckListRow& row : *kept) each(row);
}

std::shared_ptr<const std::vector<LCheckListRow>> LCheckListRows(const LProfile& profile) {
  // A profile without a Checks table gets an empty set, not a null pointer, so Refresh and
  // LForEachCheckListRow can dereference the result unchecked.
  if (!profile.m_checks) return std::make_shared<const std::vector<LCheckListRow>>();
  const char* folder = profile.m_checks->Folder();
  // What the open store step of this thread changes of the table is this thread's alone: such
  // rows are never kept.
  std::vector<std::pair<std::string, const LLongString*>> changing;
  LListKeptRecords(folder, changing);
  std::shared_ptr<const std::vector<LCheckListRow>> rows;
  if (changing.empty()) rows = KeptCheckListRows().Get(folder, [folder] { return ReadCheckListRows(folder); });
  // Reached both when this thread has open changes, which bypass the kept rows, and when Get
  // returned nothing.
  if (!rows) rows = ReadCheckListRows(folder);
  return rows;
}

void LCheckListModel::Refresh() {
  // The new set is filled completely before it replaces m_rows, so a holder of SharedRows never
  // sees a half-filled one.
  auto shown = std::make_shared<LCheckListShownRows>();
  shown->kept = LCheckListRows(m_business);
  shown->rows.reserve(shown->kept->size());
  m_total = 0;
  for (const LCheckListRow& row : *shown->kept) {
    if (m_display != kCheckFilterAll && row.statusCode != m_display) continue;
    if (m_supplier != 0 && strcmp(row.supplier.c_str(), m_suppliers[m_supplier].c_str()) != 0) continue;
    // The pointer stays valid because shown->kept owns the vector and its rows are const.
    shown->rows.push_back(&row);
    // The total covers the rows that pass both filters. A cheque voided by VoidCheck adds 0, as
    // its Total was cleared.
    m_total += row.total;
  }
  m_rows = std::move(shown);
}

std::string LCheckListModel::AmountText(const LCheckListRow& row) const {
  LShortString amount;
  m_business.FormatMoney(row.total, amount, " ");
  return amount.c_str();
}

void LCheckListModel::StatusText(const std::vector<size_t>& selected, LShortString& out) const {
  const char* word = m_cheque ? "Cheques" : "Checks";
  LShortString money;
  if (selected.size() > 1) {
    int64_t total = 0;
    for (size_t i : selected)
      if (i < Count()) total += Row(i).total;
    m_business.FormatMoney(total, money);
    LFormatShortText(out, "Selected %d %s. Total %s", static_cast<int>(selected.size()), word, money.c_str());
    return;
  }
  m_business.FormatMoney(m_total, money);
  LFormatShortText(out, "%d %s. Total %s", static_cast<int>(Count()), word, money.c_str());
}

bool LCheckListModel::CanVoid(const std::vector<size_t>& selected) const {
  // Indexes beyond the current rows are skipped, because Row does no range check and a refresh may
  // have shortened the list since the selection was made.
  for (size_t i : selected)
    if (i < Count() && !(Row(i).status == "Void")) return true;
  return false;
}

LOperationOutcome LCheckListModel::VoidQuestion(const std::vector<size_t>& selected) const {
  const char* word = m_cheque ? "Cheque" : "Check";
  LShortString text, title;
  if (selected.size() == 1) {
    LFormatShortText(text, "Are you sure you want to Void the selected %s?", word);
    LFormatShortText(title, "Void %s", word);
  } else {
    LFormatShortText(text, "Are you sure you want to Void the selected %d %ss?", static_cast<int>(selected.size()), word);
    LFormatShortText(title, "Void %ss", word);
  }
  return LOperationOutcome::Ask(LQuestion::kNone, text.c_str(), title.c_str(), "Void", "Cancel");
}

LOperationOutcome LCheckListModel::VoidSelected(const std::vector<size_t>& selected, const char* today,
                                                const char* userName) {
  // The work list is settled before the first void; void rows and rows without a CheckNumber, the
  // name VoidCheck looks up, are left out. If none remain, the answer is Saved.
  std::vector<std::string> numbers;
  for (size_t i : selected)
    if (i < Count() && !Row(i).transaction.empty() && !(Row(i).status == "Void"))
      numbers.emplace_back(Row(i).transaction.c_str());
  LOperationOutcome outcome = LOperationOutcome::Saved();
  for (const std::string& number : numbers) {
    outcome = VoidCheck(m_business, number.c_str(), today, userName);
    // Each VoidCheck commits its own step, so earlier voids stand: if the second of three is
    // refused, the first stays void and the third is untouched.
    if (!outcome.IsSaved()) break;
  }
  // Runs after a failure too, since cheques before it may have changed. Under the Unprinted filter
  // voided rows drop out, so the caller's selection no longer fits.
  Refresh();
  return outcome;
}

long LCheckListModel::Search(size_t from) {
  for (size_t i = from; i < Count(); ++i) {
    const LCheckListRow& row = Row(i);
    const char* cells[] = {row.number.c_str(), row.date.c_str(), row.transaction.c_str(), row.reference.c_str(),
                           row.supplier.c_str()};
    for (const char* cell : cells) {
      if (ContainsIgnoringCase(cell, m_search)) {
        // Remembers the row after the hit, so FindNext moves on even when several cells of this
        // row match.
        m_next = i + 1;
        return static_cast<long>(i);
      }
    }
  }
  return -1;
}

long LCheckListModel::Find(const char* text) {
  std::string search(text ? text : "");
  // For a text of blanks alone find_first_not_of gives npos, which min cuts to the length, so
  // everything is erased.
  search.erase(0, std::min(search.size(), search.find_first_not_of(" \t")));
  // On an emptied string npos + 1 wraps to 0 and erase(0) does nothing. "12 " has its last
  // non-blank at 1, so erasing from 2 leaves "12".
  search.erase(search.find_last_not_of(" \t") + 1);
  m_search = search;
  m_next = 0;
  return m_search.empty() ? -1 : Search(0);
}

long LCheckListModel::FindNext() {
  if (m_search.empty()) return -1;
  // m_next survives a Refresh as a plain row index. If the list is now shorter, Search finds
  // nothing and the next call starts again at 0.
  const long found = Search(m_next);
  if (found < 0) m_next = 0;
  return found;
}

void LCheckListModel::NotFoundText(bool next, LShortString& out) const {
  if (next)
    LFormatShortText(out, "No more %s matching '%s' could be found.", m_cheque ? "cheques" : "checks", m_search.c_str());
  else
    LFormatShortText(out, "No matching '%s' could be found.", m_search.c_str());
}
