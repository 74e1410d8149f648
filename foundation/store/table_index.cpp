// Look-up tables of record tables: the change counter (its file, the mapping and the epoch), the
// registry of terms, the text of the look-up file, the keeper that appends one save's difference,
// then the reader with its per-process copy and the rebuild from the records.
#include "foundation/store/table_index.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"

namespace {

constexpr char kCounterName[] = "/.changes";
constexpr char kLookupName[] = "/.lookup";
constexpr char kTempPattern[] = "/.record-XXXXXX";  // the record store's own temporary-file names
constexpr char kCounterMagic[8] = {'Q', 'M', 'C', 'H', 'G', '0', '0', '1'};
// The version names the terms the tables' look-up files were written with: a change of the terms
// of any table raises it, so that files written with the old terms are rebuilt, not trusted.
constexpr std::string_view kLookupHeader = "QMLOOKUP3\n";
constexpr size_t kEpochSize = 16;
constexpr size_t kPlaceSize = 32;
constexpr size_t kBootPart = 16;  // of the place: the boot id's first bytes, then the folder's identity

// The 64 bytes of a counter file. count is changed only by atomic operations on the shared
// mapping, so the processes on one machine count every change exactly once.
struct CounterLayout {
  char magic[8];
  char epoch[kEpochSize];  // renewed at creation, after a restart and in a copied folder
  uint64_t count;
  char place[kPlaceSize];  // boot id and table folder (device, inode) when the epoch was made
};
static_assert(sizeof(CounterLayout) == 64);

std::string PathIn(const char* folder, const char* name) { return std::string(folder) + name; }

// The boot id of the running machine (its first bytes), or blanks when it cannot be read.
const std::string& BootId() {
  static const std::string id = [] {
    std::string text(kBootPart, ' ');
    if (FILE* f = fopen("/proc/sys/kernel/random/boot_id", "re")) {
      char line[64] = {};
      if (fgets(line, sizeof line, f)) memcpy(text.data(), line, std::min(kBootPart, strnlen(line, sizeof line)));
      fclose(f);
    }
    return text;
  }();
  return id;
}

// Where a counter counts: this boot of the machine and this table folder. A counter of another
// boot may have lost changes that never reached the disk; one copied with its folder (a backup, a
// copied business) counts for the folder it came from. Either renews the epoch.
std::string PlaceOf(const char* folder) {
  std::string place = BootId();
  struct stat status {};
  if (stat(folder, &status) != 0) status = {};
  const uint64_t identity[2] = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
  place.append(reinterpret_cast<const char*>(identity), sizeof identity);
  return place;
}
static_assert(kBootPart + 16 == kPlaceSize);

uint64_t LoadCount(const CounterLayout* counter) { return __atomic_load_n(&counter->count, __ATOMIC_SEQ_CST); }

std::string EpochOf(const CounterLayout* counter) {
  char epoch[kEpochSize];
  memcpy(epoch, counter->epoch, kEpochSize);
  return std::string(epoch, kEpochSize);
}

bool FillNewEpoch(CounterLayout* counter, const std::string& place) {
  char epoch[kEpochSize + 1];
  if (!LRandomLowercase(epoch, kEpochSize)) return false;
  memcpy(counter->epoch, epoch, kEpochSize);
  memcpy(counter->place, place.data(), kPlaceSize);
  return true;
}

// Creates the counter file whole (a temporary file linked into place), so no process ever maps
// a counter file that is still being written. A file made meanwhile by another process counts.
bool CreateCounterFile(const char* folder, const std::string& path) {
  std::string temp = PathIn(folder, kTempPattern);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  CounterLayout initial{};
  memcpy(initial.magic, kCounterMagic, sizeof kCounterMagic);
  bool ok = FillNewEpoch(&initial, PlaceOf(folder)) && write(fd, &initial, sizeof initial) == static_cast<ssize_t>(sizeof initial);
  if (close(fd) != 0) ok = false;
  if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
  unlink(temp.c_str());
  return ok;
}

struct CounterMapping {
  dev_t dev = 0;
  ino_t ino = 0;
  CounterLayout* layout = nullptr;
};

std::mutex g_counterMutex;
// Mappings stay for the life of the process (a replaced counter file gets a new mapping; the old
// one may still be in use by another thread).
std::unordered_map<std::string, CounterMapping>& Counters() {
  static auto* counters = new std::unordered_map<std::string, CounterMapping>;
  return *counters;
}

int LockIndex(const char* folder, int operation);

// Maps the counter file of folder at path; the first process that maps it in another place than
// the one it was made for renews the epoch (see PlaceOf).
CounterLayout* MapCounterFile(const char* folder, const std::string& path, CounterMapping& mapping) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  void* base = MAP_FAILED;
  if (fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof(CounterLayout)))
    base = mmap(nullptr, sizeof(CounterLayout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto* layout = static_cast<CounterLayout*>(base);
  bool usable = memcmp(layout->magic, kCounterMagic, sizeof kCounterMagic) == 0;
  const std::string place = PlaceOf(folder);
  close(fd);
  if (usable && memcmp(layout->place, place.data(), kPlaceSize) != 0) {
    // Locked through a descriptor of its own: a lock taken through the mapped one would last as
    // long as the mapping.
    int lockFd = LockIndex(folder, LOCK_EX);
    usable = lockFd >= 0;
    if (usable && memcmp(layout->place, place.data(), kPlaceSize) != 0) usable = FillNewEpoch(layout, place);
    if (lockFd >= 0) close(lockFd);
  }
  if (!usable) {
    munmap(base, sizeof(CounterLayout));
    return nullptr;
  }
  mapping = {status.st_dev, status.st_ino, layout};
  return layout;
}

// The table's counter, mapped; created first when create is set. Null when the table has none
// (and create is not set) or it cannot be used.
CounterLayout* MapCounter(const char* folder, bool create) {
  const std::string path = PathIn(folder, kCounterName);
  std::lock_guard<std::mutex> guard(g_counterMutex);
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
      CounterMapping& mapping = Counters()[folder];
      if (mapping.layout && mapping.dev == status.st_dev && mapping.ino == status.st_ino) return mapping.layout;
      return MapCounterFile(folder, path, mapping);
    }
    if (errno != ENOENT || !create || !CreateCounterFile(folder, path)) return nullptr;
  }
  return nullptr;
}

// Locks fd (LOCK_SH or LOCK_EX) within the record lock time-out. The index lock is held by every
// save of the table for a few milliseconds, so it is tried again after short waits (1 ms, doubling
// up to 16 ms) rather than the record locks' waits, which start at a thirty-second of the time-out.
bool LockWithin(int fd, int operation) {
  const int timeoutMs = LGetRecordLockTimeout();
  const auto start = std::chrono::steady_clock::now();
  int waitMs = 1;
  while (flock(fd, operation | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (timeoutMs >= 0 && waited >= std::chrono::milliseconds(timeoutMs)) return false;
    usleep(static_cast<useconds_t>(waitMs) * 1000);
    waitMs = std::min(waitMs * 2, 16);
  }
  return true;
}

// Opens the counter file and locks it: the table's index lock. -1 when it cannot be had.
int LockIndex(const char* folder, int operation) {
  const std::string path = PathIn(folder, kCounterName);
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!LockWithin(fd, operation)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The folders whose index lock this thread holds: a save made inside another save of the same
// table (a change that saves a second record) must neither wait for that lock nor read the table.
thread_local std::vector<std::string> t_heldFolders;

bool HeldByThisThread(const char* folder) {
  return std::find(t_heldFolders.begin(), t_heldFolders.end(), folder) != t_heldFolders.end();
}

// ---- The registry ---------------------------------------------------------------------------

std::mutex g_registryMutex;
std::unordered_map<std::string, LTableIndexTerms>& Registry() {
  static auto* registry = new std::unordered_map<std::string, LTableIndexTerms>;
  return *registry;
}

LTableIndexTerms TermsOf(const char* folder) {
  if (!folder || !*folder) return nullptr;
  std::string_view path(folder);
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::lock_guard<std::mutex> guard(g_registryMutex);
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

// A record's terms, each once.
void TermsOfRecord(LTableIndexTerms terms, const LDataRecord& record, std::vector<std::string>& out) {
  out.clear();
  terms(record, out);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---- The look-up file -------------------------------------------------------------------------
// A header line, then lines "+TERM\tKEY" (the record KEY has TERM), "-TERM\tKEY" (no longer) and
// "=EPOCH:COUNT" (everything above is the table as the counter stood at COUNT). Terms and keys
// are written with every byte below '!', '%' and DEL as '%' and two hexadecimal digits.

void AppendEscaped(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (c <= ' ' || c == '%' || c == 0x7F) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

void AppendEntry(std::string& out, char op, std::string_view term, std::string_view key) {
  out.push_back(op);
  AppendEscaped(out, term);
  out.push_back('\t');
  AppendEscaped(out, key);
  out.push_back('\n');
}

void AppendStamp(std::string& out, const std::string& epoch, uint64_t count) {
  out.push_back('=');
  out += epoch;
  out.push_back(':');
  out += std::to_string(count);
  out.push_back('\n');
}

// Parses a stamp line's text (without '=' and line end). False when it is not one.
bool ParseStamp(std::string_view line, std::string& epoch, uint64_t& count) {
  if (line.size() < kEpochSize + 2 || line[kEpochSize] != ':') return false;
  epoch.assign(line.substr(0, kEpochSize));
  count = 0;
  for (char c : line.substr(kEpochSize + 1)) {
    if (c < '0' || c > '9' || count > (UINT64_MAX - 9) / 10) return false;
    count = count * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// True when the look-up file ends with the stamp of epoch and count: the table is current.
bool LookupStampIs(const char* folder, const std::string& epoch, uint64_t count) {
  int fd = open(PathIn(folder, kLookupName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  char tail[64];
  ssize_t got = -1;
  if (fstat(fd, &status) == 0 && status.st_size > 0) {
    off_t from = std::max<off_t>(0, status.st_size - static_cast<off_t>(sizeof tail));
    got = pread(fd, tail, static_cast<size_t>(status.st_size - from), from);
  }
  close(fd);
  if (got < 2 || tail[got - 1] != '\n') return false;
  std::string_view text(tail, static_cast<size_t>(got) - 1);
  size_t start = text.rfind('\n');
  std::string_view line = start == std::string_view::npos ? text : text.substr(start + 1);
  std::string stampEpoch;
  uint64_t stampCount = 0;
  return !line.empty() && line[0] == '=' && ParseStamp(line.substr(1), stampEpoch, stampCount) &&
         stampEpoch == epoch && stampCount == count;
}

bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Key order: shorter keys first, then byte by byte (numbered records in number order).
bool KeyBefore(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Sorts keys in key order and drops repeats.
void SortedUnique(std::vector<std::string>& keys) {
  std::sort(keys.begin(), keys.end(), KeyBefore);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// ---- The reader's copy --------------------------------------------------------------------------

struct LookupCopy {
  std::mutex mutex;
  bool loaded = false;  // entries hold the file (dev, ino) up to offset
  dev_t dev = 0;
  ino_t ino = 0;
  uint64_t offset = 0;
  std::string epoch;
  uint64_t stamp = 0;
  bool stamped = false;
  std::unordered_map<std::string, std::vector<std::string>> entries;  // term -> keys
  uint64_t liveBytes = 0;  // about what the entries take in the file

  void Clear() {
    loaded = false;
    offset = 0;
    stamped = false;
    entries.clear();
    liveBytes = 0;
  }
  bool IsCurrent(const CounterLayout* counter) const {
    return stamped && stamp == LoadCount(counter) && epoch == EpochOf(counter);
  }
  // A key added twice is kept twice (looking for it first would make reading a term of many keys
  // quadratic); readers of the entries drop the repeats.
  void Add(const std::string& term, const std::string& key) {
    auto& keys = entries[term];
    if (!keys.empty() && keys.back() == key) return;
    keys.push_back(key);
    liveBytes += term.size() + key.size() + 3;
  }
  void Remove(const std::string& term, const std::string& key) {
    auto it = entries.find(term);
    if (it == entries.end()) return;
    auto& keys = it->second;
    auto gone = std::remove(keys.begin(), keys.end(), key);
    if (gone == keys.end()) return;
    keys.erase(gone, keys.end());
    liveBytes -= std::min<uint64_t>(liveBytes, term.size() + key.size() + 3);
    if (keys.empty()) entries.erase(it);
  }
};

std::mutex g_copiesMutex;
LookupCopy& CopyOf(const char* folder) {
  static auto* copies = new std::unordered_map<std::string, std::unique_ptr<LookupCopy>>;
  std::lock_guard<std::mutex> guard(g_copiesMutex);
  auto& copy = (*copies)[folder];
  if (!copy) copy = std::make_unique<LookupCopy>();
  return *copy;
}

// Applies the complete lines of text to the copy. False for a line that is not one of the file's.
bool ApplyLines(LookupCopy& copy, std::string_view text, uint64_t& consumed) {
  consumed = 0;
  std::string term, key;
  while (true) {
    size_t end = text.find('\n', consumed);
    if (end == std::string_view::npos) return true;  // a line still being written waits
    std::string_view line = text.substr(consumed, end - consumed);
    consumed = end + 1;
    if (line.empty()) return false;
    if (line[0] == '=') {
      if (!ParseStamp(line.substr(1), copy.epoch, copy.stamp)) return false;
      copy.stamped = true;
      continue;
    }
    size_t tab = line.find('\t');
    if ((line[0] != '+' && line[0] != '-') || tab == std::string_view::npos || !Unescape(line.substr(1, tab - 1), term) ||
        !Unescape(line.substr(tab + 1), key))
      return false;
    if (line[0] == '+')
      copy.Add(term, key);
    else
      copy.Remove(term, key);
  }
}

// Brings the copy up to the look-up file: the lines appended since it last read (or the whole
// file when it was replaced). True when the copy is then current against the counter.
bool Refresh(LookupCopy& copy, const char* folder, const CounterLayout* counter) {
  if (copy.loaded && copy.IsCurrent(counter)) return true;
  int fd = open(PathIn(folder, kLookupName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    copy.Clear();
    return false;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    close(fd);
    copy.Clear();
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  if (!copy.loaded || copy.dev != status.st_dev || copy.ino != status.st_ino || size < copy.offset) {
    copy.Clear();
    copy.dev = status.st_dev;
    copy.ino = status.st_ino;
  }
  std::string text(size - copy.offset, '\0');
  uint64_t got = 0;
  while (got < text.size()) {
    ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(copy.offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  close(fd);
  text.resize(got);
  std::string_view body(text);
  if (copy.offset == 0) {
    if (body.substr(0, kLookupHeader.size()) != kLookupHeader) {
      copy.Clear();
      return false;
    }
    body.remove_prefix(kLookupHeader.size());
    copy.offset = kLookupHeader.size();
  }
  uint64_t consumed = 0;
  if (!ApplyLines(copy, body, consumed)) {
    copy.Clear();
    return false;
  }
  copy.offset += consumed;
  copy.loaded = true;
  return copy.IsCurrent(counter);
}

// Writes the copy's entries with its stamp as the new look-up file (temporary file, renamed over
// the old one) and makes the copy stand for that file. Under the exclusive index lock only. When
// the file cannot be written the copy keeps its entries and is read again from the old file next.
void WriteCopy(LookupCopy& copy, const char* folder) {
  std::string text(kLookupHeader);
  for (auto& [term, keys] : copy.entries) {
    SortedUnique(keys);
    for (const std::string& key : keys) AppendEntry(text, '+', term, key);
  }
  AppendStamp(text, copy.epoch, copy.stamp);
  copy.loaded = false;
  std::string temp = PathIn(folder, kTempPattern);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  struct stat status {};
  bool ok = WriteAllTo(fd, text) && fstat(fd, &status) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), PathIn(folder, kLookupName).c_str()) == 0) {
    copy.loaded = true;
    copy.dev = status.st_dev;
    copy.ino = status.st_ino;
    copy.offset = text.size();
  } else {
    unlink(temp.c_str());
  }
}

// Rebuilds the look-up table from every record of the table and writes it. Runs under the
// exclusive index lock, so no save that keeps the table runs meanwhile; the stamp is the count
// before the scan, so a change by a writer that does not keep the table, made during the scan,
// leaves it stale.
void Rebuild(LookupCopy& copy, const char* folder, const CounterLayout* counter, LTableIndexTerms terms) {
  copy.Clear();
  copy.epoch = EpochOf(counter);
  copy.stamp = LoadCount(counter);
  copy.stamped = true;
  LDataRecord record;
  LDataRecordIterator scan(folder, &record);
  std::vector<std::string> recordTerms;
  for (; record.IsBound(); scan.Next(&record)) {
    TermsOfRecord(terms, record, recordTerms);
    for (const auto& term : recordTerms) copy.Add(term, record.Key());
  }
  WriteCopy(copy, folder);
}

// The differences appended by saves make the file grow; once it is mostly differences it is
// written again from the entries.
bool WorthCompacting(const LookupCopy& copy) {
  constexpr uint64_t kSmallFile = 1 << 20;
  return copy.loaded && copy.offset > kSmallFile && copy.offset > 3 * copy.liveBytes;
}

}  // namespace

// ---- Public operations ------------------------------------------------------------------------

void LRegisterTableIndex(const char* tableName, LTableIndexTerms terms) {
  if (!tableName || !*tableName) return;
  std::lock_guard<std::mutex> guard(g_registryMutex);
  if (terms)
    Registry()[tableName] = terms;
  else
    Registry().erase(tableName);
}

bool LReadTableChangeStamp(const char* tableFolder, std::string& epoch, unsigned long long& count) {
  epoch.clear();
  count = 0;
  if (!tableFolder || !*tableFolder) return false;
  CounterLayout* counter = MapCounter(tableFolder, true);
  if (!counter) return false;
  epoch = EpochOf(counter);
  count = LoadCount(counter);
  return true;
}

void LNoteTableChange(const char* tableFolder) {
  if (!tableFolder || !*tableFolder) return;
  if (CounterLayout* counter = MapCounter(tableFolder, false))
    __atomic_fetch_add(&counter->count, 1, __ATOMIC_SEQ_CST);
}

bool LFindIndexedKeys(const char* tableFolder, std::string_view term, std::vector<std::string>& keys) {
  keys.clear();
  LTableIndexTerms terms = TermsOf(tableFolder);
  if (!terms || HeldByThisThread(tableFolder)) return false;
  CounterLayout* counter = MapCounter(tableFolder, true);
  if (!counter) return false;
  LookupCopy& copy = CopyOf(tableFolder);
  std::lock_guard<std::mutex> guard(copy.mutex);
  int fd = LockIndex(tableFolder, LOCK_SH);
  if (fd < 0) return false;
  const bool current = Refresh(copy, tableFolder, counter);
  if (!current || WorthCompacting(copy)) {
    // Stale: rebuilt under the exclusive lock, unless another process did so meanwhile. A current
    // table that is mostly differences is written again from its entries.
    flock(fd, LOCK_UN);
    if (LockWithin(fd, LOCK_EX)) {
      if (!Refresh(copy, tableFolder, counter))
        Rebuild(copy, tableFolder, counter, terms);
      else if (WorthCompacting(copy))
        WriteCopy(copy, tableFolder);
    } else if (!current) {
      close(fd);
      return false;
    }  // else compacting waits for another look-up; the copy was current when it was read
  }
  close(fd);
  auto it = copy.entries.find(std::string(term));
  if (it != copy.entries.end()) keys = it->second;
  SortedUnique(keys);
  return true;
}

LTableIndexKeeper::LTableIndexKeeper(const char* tableFolder, const char* oldKey) {
  if (!tableFolder || !*tableFolder) return;
  LTableIndexTerms terms = TermsOf(tableFolder);
  if (!terms || HeldByThisThread(tableFolder)) return;
  CounterLayout* counter = MapCounter(tableFolder, false);
  if (!counter) return;  // the table has no look-up table yet
  m_lockFd = LockIndex(tableFolder, LOCK_EX);
  if (m_lockFd < 0) return;  // the save goes on; its change leaves the table stale
  m_folder = tableFolder;
  t_heldFolders.emplace_back(tableFolder);
  m_terms = terms;
  m_countBefore = LoadCount(counter);
  m_current = LookupStampIs(tableFolder, EpochOf(counter), m_countBefore);
  if (!m_current || !oldKey || !*oldKey) return;
  m_oldKey = oldKey;
  LDataRecord old;
  if (LDataRecord::ReadFile(tableFolder, oldKey, &old))
    TermsOfRecord(m_terms, old, m_oldTerms);
  else if (LRecordExists(tableFolder, oldKey))
    m_current = false;  // its terms are unknown: the difference cannot be told
}

LTableIndexKeeper::~LTableIndexKeeper() {
  if (m_lockFd < 0) return;
  close(m_lockFd);
  auto it = std::find(t_heldFolders.begin(), t_heldFolders.end(), m_folder);
  if (it != t_heldFolders.end()) t_heldFolders.erase(it);
}

void LTableIndexKeeper::Changed(const char* newKey, const LDataRecord* record) {
  if (!m_current || m_lockFd < 0) return;
  m_current = false;  // one change per keeper
  CounterLayout* counter = MapCounter(m_folder, false);
  // Exactly this change was counted since the lock was taken; anything else leaves the table stale.
  if (!counter || LoadCount(counter) != m_countBefore + 1) return;
  std::vector<std::string> newTerms;
  if (newKey && record) TermsOfRecord(m_terms, *record, newTerms);
  const bool sameKey = newKey && m_oldKey == newKey;
  std::string text;
  if (!m_oldKey.empty())
    for (const auto& term : m_oldTerms)
      if (!sameKey || !std::binary_search(newTerms.begin(), newTerms.end(), term)) AppendEntry(text, '-', term, m_oldKey);
  if (newKey)
    for (const auto& term : newTerms)
      if (!sameKey || !std::binary_search(m_oldTerms.begin(), m_oldTerms.end(), term)) AppendEntry(text, '+', term, newKey);
  AppendStamp(text, EpochOf(counter), m_countBefore + 1);
  // A write that fails part-way leaves a last line that is no stamp: the next reader rebuilds.
  int fd = open(PathIn(m_folder, kLookupName).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  (void)WriteAllTo(fd, text);
  close(fd);
}
