// The kept item catalogues: reading an Items table into a catalogue (again only the files that
// changed), the script text of its entries per set of money symbols, then the process-wide map of
// catalogues by table folder.
#include "web/pages/item_catalogue.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string_view>
#include <unordered_map>

#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"

namespace {

std::string Folded(const char* text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// A file written this recently may share its times with an earlier write; it is read again.
std::atomic<int64_t> g_recentNs{2000000000};

int64_t Ns(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool SameFile(const LCatalogueItem& kept, const struct stat& st, int64_t scanStartNs) {
  return kept.inode == uint64_t(st.st_ino) && kept.size == int64_t(st.st_size) && kept.mtimeNs == Ns(st.st_mtim) &&
         kept.ctimeNs == Ns(st.st_ctim) && std::max(Ns(st.st_mtim), Ns(st.st_ctim)) < scanStartNs - g_recentNs.load();
}

bool ReadItem(const char* folder, const LShortString& key, LCatalogueItem& entry) {
  LShortString path;
  LDataRecord item;
  if (!LGetRecordFilePath(path, folder, key.c_str()) || !LReadRecordFileAt(path.c_str(), &item)) return false;
  LItemRow shown;
  LReadItemRow(item, shown);
  entry.code = key.c_str();
  entry.description = shown.description.c_str();
  entry.value = shown.value;
  entry.cost = shown.cost;
  entry.valueDigits = shown.valueDigits;
  entry.costDigits = shown.costDigits;
  entry.taxRate = shown.taxRate;
  entry.warnQuantity = shown.managesInventory && shown.warnQuantity > 0 ? shown.warnQuantity : 0.0;
  entry.quantity = shown.quantity;
  return true;
}

// The catalogue of the table folder in directory order (the order of a table scan), taking the
// entries of kept (may be null) for the files it read that are unchanged.
std::shared_ptr<LItemCatalogue> ReadCatalogue(const char* folder, const LItemCatalogue* kept) {
  auto catalogue = std::make_shared<LItemCatalogue>();
  std::unordered_map<std::string_view, const LCatalogueItem*> before;
  if (kept)
    for (const LCatalogueItem& item : kept->items) before.emplace(item.fileName, &item);
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t scanStartNs = Ns(now);
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(folder, "*.dat"); more; more = scan.FindNext()) {
    const char* name = scan.GetName();
    LShortString key, path;
    struct stat st {};
    if (!LRecordKeyOfFileName(name, key)) continue;
    LJoinPath(path, folder, name);
    if (stat(path.c_str(), &st) != 0) continue;
    auto found = before.find(name);
    if (found != before.end() && SameFile(*found->second, st, scanStartNs)) {
      catalogue->items.push_back(*found->second);
    } else {
      LCatalogueItem entry;
      if (!ReadItem(folder, key, entry)) continue;
      entry.fileName = name;
      entry.inode = uint64_t(st.st_ino);
      entry.size = int64_t(st.st_size);
      entry.mtimeNs = Ns(st.st_mtim);
      entry.ctimeNs = Ns(st.st_ctim);
      catalogue->items.push_back(std::move(entry));
    }
    catalogue->foldedCodes.push_back(Folded(catalogue->items.back().code.c_str()));
  }
  std::stable_sort(catalogue->foldedCodes.begin(), catalogue->foldedCodes.end());
  return catalogue;
}

void AppendUrlEncoded(LLongString& out, const char* text, size_t limit) {
  size_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n < limit; ++p, ++n)
    LAppendUrlEncodedChar(out, *p);
}

struct ItemCatalogueKept {
  std::string epoch;
  unsigned long long count = 0;
  std::shared_ptr<const LItemCatalogue> catalogue;
  uint64_t lastUse = 0;
};

// Catalogues of this many businesses are kept; the one used least recently goes first.
constexpr size_t kKeptBusinesses = 8;

std::mutex g_keptMutex;
std::map<std::string, ItemCatalogueKept>& KeptCatalogues() {
  static auto* kept = new std::map<std::string, ItemCatalogueKept>;
  return *kept;
}
uint64_t g_uses = 0;

}  // namespace

void LSetItemCatalogueRecentWindow(int64_t ns) { g_recentNs.store(ns); }

bool LItemCatalogue::HasCode(const char* code) const {
  return std::binary_search(foldedCodes.begin(), foldedCodes.end(), Folded(code));
}

std::shared_ptr<const std::string> LItemCatalogue::ScriptEntries(const LProfile& profile, bool purchase) const {
  std::string key = std::string(purchase ? "p" : "s") + '\x01' + profile.DecimalSymbol() + '\x01' +
                    profile.ThousandsSymbol() + '\x01' + profile.CurrencySymbol() + '\x01' +
                    std::to_string(profile.CurrencyOrder()) + '\x01' + std::to_string(profile.CurrencyDigits());
  std::lock_guard<std::mutex> guard(m_mutex);
  for (const Rendered& r : m_rendered)
    if (r.key == key) return r.text;
  // The code and description go out URL-encoded, so that no byte of them can end the script
  // string; the price as a script string.
  LLongString out(size_t(items.size()) * 96 + 64);
  LShortString price;
  for (size_t i = 0; i < items.size(); ++i) {
    const LCatalogueItem& item = items[i];
    int digits = purchase ? item.costDigits : item.valueDigits;
    if (digits < 0) digits = profile.CurrencyDigits();
    FormatMoneyText(profile, purchase ? item.cost : item.value, price, "", digits,
                    kLMoneyTextSymbol | kLMoneyTextGroups);
    out.Append(i ? ",\n[\"" : "\n[\"");
    AppendUrlEncoded(out, item.code.c_str(), 259);
    out.Append("\",\"");
    AppendUrlEncoded(out, item.description.c_str(), SIZE_MAX);
    out.AppendFormat("\",\"%J\",%d,%f,%f]", price.c_str(), item.taxRate, item.warnQuantity, item.quantity);
  }
  if (m_rendered.size() >= 4) m_rendered.erase(m_rendered.begin());
  m_rendered.push_back({std::move(key), std::make_shared<const std::string>(out.c_str())});
  return m_rendered.back().text;
}

std::shared_ptr<const LItemCatalogue> LItemCatalogueOf(LProfile& profile) {
  LShortString table;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(table, "Items"))
    return std::make_shared<const LItemCatalogue>();
  const std::string folder = table.c_str();
  std::string epoch;
  unsigned long long count = 0;
  // The stamp comes before the reading (see LReadTableChangeStamp).
  if (!LReadTableChangeStamp(folder.c_str(), epoch, count)) return ReadCatalogue(folder.c_str(), nullptr);
  std::shared_ptr<const LItemCatalogue> previous;
  {
    std::lock_guard<std::mutex> guard(g_keptMutex);
    auto found = KeptCatalogues().find(folder);
    if (found != KeptCatalogues().end()) {
      if (found->second.epoch == epoch && found->second.count == count) {
        found->second.lastUse = ++g_uses;
        return found->second.catalogue;
      }
      previous = found->second.catalogue;
    }
  }
  std::shared_ptr<const LItemCatalogue> catalogue = ReadCatalogue(folder.c_str(), previous.get());
  std::lock_guard<std::mutex> guard(g_keptMutex);
  std::map<std::string, ItemCatalogueKept>& kept = KeptCatalogues();
  ItemCatalogueKept& slot = kept[folder];
  // A reading of an older stamp, finished after a newer one, does not replace it.
  if (!slot.catalogue || slot.epoch != epoch || slot.count < count) {
    slot.epoch = epoch;
    slot.count = count;
    slot.catalogue = catalogue;
  }
  slot.lastUse = ++g_uses;
  while (kept.size() > kKeptBusinesses) {
    auto oldest = kept.begin();
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    kept.erase(oldest);
  }
  return catalogue;
}
