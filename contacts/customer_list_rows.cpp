// The customer list's rows kept between refreshes: the stamp check, the folder listing and the
// read of the files that changed.
#include "contacts/customer_list_rows.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "contacts/customer_groups.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"

namespace {

// The fields the list shows, with the defaults LReadContactSummary gives them: a list of thousands
// of customers reads these eight of each, not its addresses and notes.
void ReadRow(const LDataRecord& record, const char* key, LCustomerListRow& row) {
  LLongString text;
  row.name = key;
  row.balance = record.GetInt64("Balance", 0);
  const struct {
    const char* field;
    std::string LCustomerListRow::*text;
  } kTexts[] = {{"OldestDue", &LCustomerListRow::oldestDue},
                {"LastInvoice", &LCustomerListRow::lastInvoice},
                {"SalesPerson", &LCustomerListRow::salesPerson},
                {"Phone", &LCustomerListRow::phone}};
  for (const auto& field : kTexts) {
    record.GetLongString(field.field, "", text);
    row.*field.text = text.c_str();
  }
  LShortString group;
  record.GetString("Group", "Default", group);
  row.group = group.IsEmpty() ? kDefaultCustomerGroup : group.c_str();
  row.active = record.GetInt("Active", 1) != 0;
  row.preferredMethod = record.GetInt("PreferredMethod", 0);
}

// The fields of a customer's figures its row reads.
enum CustomerRowField : int {
  kRowBalance, kRowOldestDue, kRowLastInvoice, kRowSalesPerson, kRowPhone, kRowGroup, kRowActive, kRowPreferredMethod,
  kRowFieldCount
};
const std::string_view kCustomerRowFieldNames[kRowFieldCount] = {"Balance", "OldestDue",  "LastInvoice", "SalesPerson",
                                                                 "Phone",   "Group",      "Active",      "PreferredMethod"};

// ReadRow of the record the figures text parses into, in one pass over the text's pairs, each
// field as the record's getters read it; false when the text is no record text.
bool ReadRowFromFigures(const LDocumentFigures& entry, LCustomerListRow& row) {
  thread_local LLongString values[kRowFieldCount];
  bool found[kRowFieldCount];
  if (!LRecordTextFields(entry.text, kCustomerRowFieldNames, kRowFieldCount, values, found)) return false;
  // A whole number as GetInt reads it: missing or empty gives the default.
  const auto number = [&](int field, int defaultValue) { return LRecordValueInt(values[field].View(), defaultValue); };
  LShortString text;
  row.name = entry.key.c_str();
  row.balance = LRecordValueInt64(values[kRowBalance].View(), 0);
  row.oldestDue = values[kRowOldestDue].c_str();
  row.lastInvoice = values[kRowLastInvoice].c_str();
  row.salesPerson = values[kRowSalesPerson].c_str();
  row.phone = values[kRowPhone].c_str();
  text = values[kRowGroup].View();
  row.group = !found[kRowGroup] ? "Default" : text.IsEmpty() ? kDefaultCustomerGroup : text.c_str();
  row.active = number(kRowActive, 1) != 0;
  row.preferredMethod = number(kRowPreferredMethod, 0);
  return true;
}

}  // namespace

void LCustomerListRows::Clear() {
  m_files.clear();
  m_figures.clear();
  m_stamped = false;
  m_folder.clear();
}

bool LCustomerListRows::DropRows(bool fromFigures, std::vector<std::string>* changedNames) {
  bool had = false;
  if (fromFigures) {
    for (const auto& [key, row] : m_figures)
      if (changedNames) changedNames->push_back(row.name);
    had = !m_figures.empty();
    m_figures.clear();
  } else {
    for (const auto& [file, kept] : m_files)
      if (changedNames) changedNames->push_back(kept.row.name);
    had = !m_files.empty();
    m_files.clear();
  }
  return had;
}

bool LCustomerListRows::TakeFigures(const LFigureList& figures, int* readCount,
                                    std::vector<std::string>* changedNames) {
  bool changed = DropRows(false, changedNames);
  std::unordered_set<std::string> seen;
  seen.reserve(figures.size());
  for (const LDocumentFigures& entry : figures) {
    LCustomerListRow row;
    if (!ReadRowFromFigures(entry, row)) continue;
    seen.insert(entry.key);
    auto [kept, added] = m_figures.try_emplace(entry.key);
    if (!added && kept->second == row) continue;
    kept->second = std::move(row);
    if (readCount) ++*readCount;
    if (changedNames) changedNames->push_back(entry.key);
    changed = true;
  }
  for (auto it = m_figures.begin(); it != m_figures.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    if (changedNames) changedNames->push_back(it->second.name);
    it = m_figures.erase(it);
    changed = true;
  }
  return changed;
}

bool LCustomerListRows::Refresh(const LProfile& profile, int* readCount, std::vector<std::string>* changedNames) {
  if (readCount) *readCount = 0;
  if (changedNames) changedNames->clear();
  const char* folder = profile.m_customers ? profile.m_customers->Folder() : "";
  if (m_folder != folder) {
    Clear();
    m_folder = folder;
  }
  if (m_folder.empty()) return false;
  std::string epoch;
  unsigned long long count = 0;
  const bool stamped = LReadTableChangeStamp(m_folder.c_str(), epoch, count);
  if (stamped && m_stamped && epoch == m_epoch && count == m_count) return false;

  // The list fields from the table's look-up table, read at the stamp read before them (or as the
  // process kept them at that stamp: a list opened again on unchanged customers reads nothing).
  if (const auto figures = LReadKeptListFigures(m_folder.c_str())) {
    const bool changed = TakeFigures(*figures, readCount, changedNames);
    m_stamped = stamped;
    m_epoch = epoch;
    m_count = count;
    return changed;
  }
  bool changed = DropRows(true, changedNames);
  DIR* dir = opendir(m_folder.c_str());
  if (!dir) return DropRows(false, changedNames) || changed;
  bool incomplete = false;
  std::unordered_set<std::string> seen;
  seen.reserve(m_files.size() + 16);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.') continue;
    LShortString key;
    if (!LRecordKeyOfFileName(name, key)) continue;
    struct stat status = {};
    if (fstatat(dirfd(dir), name, &status, 0) != 0 || !S_ISREG(status.st_mode)) continue;
    const int64_t modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    seen.insert(name);
    Kept& kept = m_files[name];
    if (kept.device == status.st_dev && kept.inode == status.st_ino && kept.size == status.st_size &&
        kept.modified == modified)
      continue;
    LDataRecord record;
    if (!LDataRecord::ReadFile(m_folder.c_str(), key.c_str(), &record)) {
      // Locked past the time-out or half-written: kept as it was and read at the next refresh.
      if (kept.size < 0) {
        m_files.erase(name);
        seen.erase(name);
      }
      incomplete = true;
      continue;
    }
    if (readCount) ++*readCount;
    kept.device = status.st_dev;
    kept.inode = status.st_ino;
    kept.size = status.st_size;
    kept.modified = modified;
    ReadRow(record, key.c_str(), kept.row);
    if (changedNames) changedNames->push_back(kept.row.name);
    changed = true;
  }
  closedir(dir);
  for (auto it = m_files.begin(); it != m_files.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    if (changedNames) changedNames->push_back(it->second.row.name);
    it = m_files.erase(it);
    changed = true;
  }
  // The stamp read before the listing: a change made during it moves the stamp past it, and the
  // next refresh looks again.
  m_stamped = stamped && !incomplete;
  m_epoch = epoch;
  m_count = count;
  return changed;
}

std::vector<const LCustomerListRow*> LCustomerListRows::Rows() const {
  std::vector<const LCustomerListRow*> rows;
  rows.reserve(m_files.size() + m_figures.size());
  for (const auto& [file, kept] : m_files) rows.push_back(&kept.row);
  for (const auto& [key, row] : m_figures) rows.push_back(&row);
  return rows;
}

const LCustomerListRow* LCustomerListRows::Find(const std::string& name) const {
  if (auto found = m_figures.find(name); found != m_figures.end()) return &found->second;
  for (const auto& [file, kept] : m_files)
    if (kept.row.name == name) return &kept.row;
  return nullptr;
}
