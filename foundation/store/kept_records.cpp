#include "foundation/store/kept_records.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/store/table_index.h"

namespace {

// At most this many bytes of record texts are kept for the process; past it a table's texts are
// dropped before more are kept.
constexpr size_t kMaxKeptBytes = 64u << 20;

// Maps by text found by any view of it, without a string made for each look-up.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// What is kept of one table: the change stamp its texts were read at, and the texts by key. A
// reader takes a text with a share of it, so the lock is held for no copy.
struct KeptTable {
  std::string epoch;
  unsigned long long count = 0;
  size_t bytes = 0;
  TextMap<std::shared_ptr<const std::string>> texts;
};

std::mutex g_keptMutex;
size_t g_keptBytes = 0;  // over every table, under g_keptMutex

TextMap<KeptTable>& KeptTables() {
  static auto* tables = new TextMap<KeptTable>;
  return *tables;
}

// The kept table of tableFolder (g_keptMutex held), made when there is none.
KeptTable& KeptTableOf(const char* tableFolder) {
  TextMap<KeptTable>& tables = KeptTables();
  auto found = tables.find(std::string_view(tableFolder));
  return found != tables.end() ? found->second : tables[tableFolder];
}

void DropTexts(KeptTable& table) {
  g_keptBytes -= table.bytes;
  table.bytes = 0;
  table.texts.clear();
}

}  // namespace

bool LReadKeptRecord(const char* tableFolder, const char* key, LDataRecord* record) {
  if (!record) return false;
  record->Reset();
  if (!tableFolder || !*tableFolder || !key || !*key) return false;
  std::string epoch;
  unsigned long long count = 0;
  // The stamp comes before the reading (see LReadTableChangeStamp).
  if (LIsStoreStepOpen() || !LReadTableChangeStamp(tableFolder, epoch, count)) {
    if (!LDataRecord::ReadFile(tableFolder, key, record)) return false;
    record->SetKeys(key, key);
    return true;
  }
  std::shared_ptr<const std::string> keptText;
  bool keep = true;
  {
    std::lock_guard<std::mutex> guard(g_keptMutex);
    KeptTable& table = KeptTableOf(tableFolder);
    if (table.epoch != epoch || table.count < count) {
      DropTexts(table);
      table.epoch = epoch;
      table.count = count;
    }
    // A reader whose stamp is older than the kept one reads the file and keeps nothing.
    keep = table.count == count;
    auto found = keep ? table.texts.find(std::string_view(key)) : table.texts.end();
    if (found != table.texts.end()) keptText = found->second;
  }
  if (keptText) {
    if (!LParseRecordText(*keptText, record)) return false;
    record->SetKeys(key, key);
    return true;
  }
  std::string text;
  // The file's text as ReadFile read it, taken from a scope of this read; not when a scope of the
  // caller already held a reading of it, which may be older than the stamp.
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  if (LScopedRecordText(path.c_str())) keep = false;
  {
    LRecordReadScope scope({tableFolder});
    if (!LDataRecord::ReadFile(tableFolder, key, record)) return false;
    const std::string* read = keep ? LScopedRecordText(path.c_str()) : nullptr;
    if (read) text = *read;
    keep = read != nullptr;
  }
  record->SetKeys(key, key);
  if (!keep) return true;
  const size_t size = text.size();
  auto shared = std::make_shared<const std::string>(std::move(text));
  std::lock_guard<std::mutex> guard(g_keptMutex);
  KeptTable& table = KeptTableOf(tableFolder);
  // A reader that read a newer stamp meanwhile keeps its own texts; this one's may be older.
  if (table.count != count || table.epoch != epoch) return true;
  if (g_keptBytes + size > kMaxKeptBytes) DropTexts(table);
  if (g_keptBytes + size > kMaxKeptBytes) return true;
  if (table.texts.emplace(key, std::move(shared)).second) {
    table.bytes += size;
    g_keptBytes += size;
  }
  return true;
}

namespace {

// The change stamps of the tables a figure was derived from, in the caller's order.
using Stamps = std::vector<std::pair<std::string, unsigned long long>>;

struct KeptFigure {
  Stamps stamps;
  std::string text;
};

std::unordered_map<std::string, KeptFigure>& KeptFigures() {
  static auto* figures = new std::unordered_map<std::string, KeptFigure>;
  return *figures;
}

// True when a stamps b were read before a: same epochs, and some table counted a change since.
bool StampsOlder(const Stamps& b, const Stamps& a) {
  if (a.size() != b.size()) return false;
  bool older = false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first) return false;
    older = older || b[i].second < a[i].second;
  }
  return older;
}

}  // namespace

void LKeptTableFigure(std::initializer_list<const char*> tableFolders, const char* what,
                      const std::function<void(std::string&)>& compute, std::string& text) {
  text.clear();
  // The stamps come before the reading (see LReadTableChangeStamp).
  Stamps stamps;
  std::string name;
  bool stamped = tableFolders.size() > 0 && !LIsStoreStepOpen();
  for (const char* folder : tableFolders) {
    if (!stamped) break;
    std::string epoch;
    unsigned long long count = 0;
    stamped = folder && *folder && LReadTableChangeStamp(folder, epoch, count);
    stamps.emplace_back(std::move(epoch), count);
    if (stamped) name.append(folder).push_back('\n');
  }
  if (!stamped) {
    compute(text);
    return;
  }
  name.append(what ? what : "");
  {
    std::lock_guard<std::mutex> guard(g_keptMutex);
    auto found = KeptFigures().find(name);
    if (found != KeptFigures().end() && found->second.stamps == stamps) {
      text = found->second.text;
      return;
    }
  }
  compute(text);
  std::lock_guard<std::mutex> guard(g_keptMutex);
  KeptFigure& kept = KeptFigures()[name];
  // A reader whose stamps are older than the kept ones keeps nothing.
  if (StampsOlder(stamps, kept.stamps)) return;
  kept.stamps = std::move(stamps);
  kept.text = text;
}
