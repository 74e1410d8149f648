// The key-ordered figures of the bill and bill payment tables, and the walk over them.
#include "business/documents/bill_list_rows.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "business/context/document_index.h"
#include "business/records/record_rows.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"

// Builds the filter fields once per object, on the thread that asks first; other threads wait in
// call_once and then read the finished vector. Entries must be complete before the first call,
// because the vector is sized from it and not made again.
const std::vector<LBillListFilterFields>& LBillListTexts::Filters() const {
  std::call_once(m_filtersMade, [this] {
    // A bill payment's Date and Supplier are read as a bill's (LReadDocumentListRow).
    static constexpr std::string_view kFilterFields[] = {"Date", "Supplier"};
    std::string_view written[std::size(kFilterFields)];
    bool found[std::size(kFilterFields)];
    LLongString decoded;
    LShortString date, supplier;
    m_filters.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      LBillListFilterFields& filter = m_filters[i];
      // An unreadable text keeps its slot with readable false, so index i means the same record in
      // both vectors.
      if (!LRecordTextWrittenFields(entries[i]->text, kFilterFields, std::size(kFilterFields), written, found)) continue;
      date = LRecordTextValue(written[0], found[0], decoded);
      supplier = LRecordTextValue(written[1], found[1], decoded);
      LParseDateTime(&filter.day, date.c_str(), "00:00:00");
      filter.supplier = supplier.c_str();
      filter.readable = true;
    }
  });
  return m_filters;
}

namespace {

// The figures of folder in key order; null when the look-up table cannot be used. The order is
// kept with the figures it was made of: the same figures have the same order.
std::shared_ptr<const LBillListTexts> KeyOrderedFigures(const char* folder) {
  auto figures = LReadKeptListFigures(folder);
  if (!figures) return nullptr;
  // Never destroyed: readers may run while the process exits.
  static auto* mutex = new std::mutex;
  static auto* ordered = new std::unordered_map<std::string, std::shared_ptr<const LBillListTexts>>;
  {
    std::lock_guard<std::mutex> guard(*mutex);
    const auto found = ordered->find(folder);
    // Compares the lists' addresses, not their contents. The kept answer holds its figures, so
    // that address cannot be reused by a newer list while the entry stands.
    if (found != ordered->end() && found->second->figures == figures) return found->second;
  }
  auto answer = std::make_shared<LBillListTexts>();
  // The entries point into the list that figures owns, so they are made before the pointer is
  // moved; the move leaves the list itself in place. The ordering runs outside the lock, and two
  // threads may both do it: the later one replaces the map's entry, while readers of the earlier
  // answer keep it alive through their own pointer.
  answer->entries = LFiguresInKeyOrder(*figures);
  answer->figures = std::move(figures);
  std::lock_guard<std::mutex> guard(*mutex);
  (*ordered)[folder] = answer;
  return answer;
}

}  // namespace

std::shared_ptr<const LBillListTexts> LReadBillListTexts(const char* folder) {
  if (folder && *folder)
    if (auto figures = KeyOrderedFigures(folder)) return figures;
  auto answer = std::make_shared<LBillListTexts>();
  // Without a folder the answer is an empty list, so callers need no null check.
  answer->figures = folder && *folder ? LReadListFigures(folder, nullptr, nullptr) : std::make_shared<LFigureList>();
  answer->entries.reserve(answer->figures->size());
  for (const LDocumentFigures& entry : *answer->figures) answer->entries.push_back(&entry);
  return answer;
}

void LForEachBillListRecord(const char* folder,
                            const std::function<bool(const char* key, LTime day, const char* supplier)>& takes,
                            const std::function<void(const LDataRecord& record)>& each) {
  if (!folder || !*folder) return;
  LDataRecord record;
  if (const auto texts = KeyOrderedFigures(folder)) {
    const std::vector<LBillListFilterFields>& filters = texts->Filters();
    for (size_t i = 0; i < texts->entries.size(); ++i) {
      const LDocumentFigures& entry = *texts->entries[i];
      const LBillListFilterFields& filter = filters[i];
      // The filter fields are tested first, so only an accepted record is parsed in full. The one
      // record is reused for each entry, so a callback must copy what it wants to keep.
      if (!filter.readable || !takes(entry.key.c_str(), filter.day, filter.supplier.c_str()) ||
          !LParseListedRecord(entry, record))
        continue;
      each(record);
    }
    return;
  }
  LDocumentListRow shown;
  for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next()) {
    LReadDocumentListRow(scan.Record(), shown);
    // Starts at 0 for each record, so the date of the record before cannot linger.
    LTime day = 0;
    LParseDateTime(&day, shown.date.c_str(), "00:00:00");
    if (takes(scan.Record().Key(), day, shown.supplier.c_str())) each(scan.Record());
  }
}
