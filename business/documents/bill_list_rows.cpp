// The kept figures of the bill and bill payment tables, and the walk over them.
#include "business/documents/bill_list_rows.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "business/context/document_index.h"
#include "business/records/record_rows.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"

namespace {

// A bill or bill payment as the lists filter it: its key, its day and supplier, and its figures
// (the record file text of the fields the look-up table keeps).
struct ListedFigures {
  std::string key;
  LTime day = 0;
  std::string supplier;
  std::string text;
};

// The figures of every record of folder, from its look-up table: kept for the process and read
// again after the table's next change. Null when the look-up table cannot be used.
std::shared_ptr<const std::vector<ListedFigures>> FiguresOf(const char* folder) {
  static auto* kept = new LKeptByStamp<std::vector<ListedFigures>>;
  return kept->Get(folder, [folder]() -> std::shared_ptr<const std::vector<ListedFigures>> {
    LFigureList read;
    if (!LReadDocumentFigures(folder, read)) return nullptr;
    auto figures = std::make_shared<std::vector<ListedFigures>>();
    figures->reserve(read.size());
    LDataRecord record;
    LShortString date, supplier;  // a bill payment's read as a bill's (LReadDocumentListRow)
    for (LDocumentFigures& entry : read) {
      record.Reset();
      if (!LParseRecordText(entry.text, &record)) continue;
      record.GetString("Date", "", date);
      record.GetString("Supplier", "", supplier);
      ListedFigures listed;
      listed.key = std::move(entry.key);
      LParseDateTime(&listed.day, date.c_str(), "00:00:00");
      listed.supplier = supplier.c_str();
      listed.text.assign(entry.text);
      figures->push_back(std::move(listed));
    }
    std::sort(figures->begin(), figures->end(),
              [](const ListedFigures& a, const ListedFigures& b) { return LRecordKeyBefore(a.key, b.key); });
    return figures;
  });
}

}  // namespace

void LForEachBillListRecord(const char* folder,
                            const std::function<bool(const char* key, LTime day, const char* supplier)>& takes,
                            const std::function<void(const LDataRecord& record)>& each) {
  if (!folder || !*folder) return;
  LDataRecord record;
  if (const auto figures = FiguresOf(folder)) {
    for (const ListedFigures& listed : *figures) {
      if (!takes(listed.key.c_str(), listed.day, listed.supplier.c_str())) continue;
      record.Reset();
      if (!LParseRecordText(listed.text, &record)) continue;
      record.SetKeys(listed.key.c_str(), listed.key.c_str());
      each(record);
    }
    return;
  }
  LDocumentListRow shown;
  for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next()) {
    LReadDocumentListRow(scan.Record(), shown);
    LTime day = 0;
    LParseDateTime(&day, shown.date.c_str(), "00:00:00");
    if (takes(scan.Record().Key(), day, shown.supplier.c_str())) each(scan.Record());
  }
}

std::shared_ptr<const LBillListTexts> LReadBillListTexts(const char* folder) {
  auto answer = std::make_shared<LBillListTexts>();
  if (!folder || !*folder) {
    answer->figures = std::make_shared<LFigureList>();
    return answer;
  }
  if (auto figures = LReadKeptListFigures(folder)) {
    // The key order of the figures last read: the same figures have the same order (never
    // destroyed: readers may run while the process exits).
    static auto* mutex = new std::mutex;
    static auto* ordered = new std::unordered_map<std::string, std::shared_ptr<const LBillListTexts>>;
    {
      std::lock_guard<std::mutex> guard(*mutex);
      const auto found = ordered->find(folder);
      if (found != ordered->end() && found->second->figures == figures) return found->second;
    }
    answer->entries = LFiguresInKeyOrder(*figures);
    answer->figures = std::move(figures);
    std::lock_guard<std::mutex> guard(*mutex);
    (*ordered)[folder] = answer;
    return answer;
  }
  answer->figures = LReadListFigures(folder, nullptr, nullptr);
  answer->entries.reserve(answer->figures->size());
  for (const LDocumentFigures& entry : *answer->figures) answer->entries.push_back(&entry);
  return answer;
}
