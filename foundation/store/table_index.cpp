// Look-up tables of record tables: the change counter (its file, the mapping and the epoch), the
// registry of terms, the form of the look-up file, the reader with its per-process copy of the
// tail, the search of the sorted base, the rebuild and the compaction, then the public operations
// and the keeper that appends one save's difference.
#include "foundation/store/table_index.h"

#include <fcntl.h>
#include <dirent.h>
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
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>

#include "foundation/files/path.h"
#include "foundation/os/file_write.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/parallel_parts.h"

namespace {

constexpr char kCounterName[] = "/.changes";
constexpr char kLookupName[] = "/.lookup";
constexpr char kTempPattern[] = "/.record-XXXXXX";  // the record store's own temporary-file names
constexpr char kCounterMagic[8] = {'Q', 'M', 'C', 'H', 'G', '0', '0', '1'};
// The version names the form of the look-up file and the terms the tables' files were written
// with: a change of either (of the terms of any table) raises it, so that files of an earlier
// version are rebuilt, not trusted.
constexpr std::string_view kLookupHeader = "QMLOOKUP17\n";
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
  const LRecordFileCalls& calls = LRecordFileCallTable();
  std::string temp = PathIn(folder, kTempPattern);
  int fd = calls.mkstemp(temp.data());
  if (fd < 0) return false;
  CounterLayout initial{};
  memcpy(initial.magic, kCounterMagic, sizeof kCounterMagic);
  // Synced before it is linked: a counter file cut by a power loss would never be made again.
  bool ok = FillNewEpoch(&initial, PlaceOf(folder)) && LWriteAll(fd, &initial, sizeof initial, calls.write) &&
            calls.fdatasync(fd) == 0;
  if (calls.close(fd) != 0) ok = false;
  if (ok && calls.link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
  calls.unlink(temp.c_str());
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
  int fd = LRecordFileCallTable().open(path.c_str(), O_RDWR, 0);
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
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
      std::lock_guard<std::mutex> guard(g_counterMutex);
      CounterMapping& mapping = Counters()[folder];
      if (mapping.layout && mapping.dev == status.st_dev && mapping.ino == status.st_ino) return mapping.layout;
      return MapCounterFile(folder, path, mapping);
    }
    if (errno != ENOENT || !create || !CreateCounterFile(folder, path)) return nullptr;
  }
  return nullptr;
}

// Locks fd (LOCK_SH or LOCK_EX) within the record lock time-out. The index lock is held by every
// save of the table for a few milliseconds, so it is tried again after short waits (1 ms, then
// every 2 ms) rather than the record locks' waits, which start at a thirty-second of the time-out:
// a reader behind a process that saves without a pause (an import) must catch the lock between
// two saves, and a longer wait would mostly miss the gaps.
bool LockWithin(int fd, int operation) {
  const int timeoutMs = LGetRecordLockTimeout();
  const auto start = std::chrono::steady_clock::now();
  constexpr int kLongestWaitMs = 2;
  int waitMs = 1;
  while (flock(fd, operation | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (timeoutMs >= 0 && waited >= std::chrono::milliseconds(timeoutMs)) return false;
    usleep(static_cast<useconds_t>(waitMs) * 1000);
    waitMs = std::min(waitMs * 2, kLongestWaitMs);
  }
  return true;
}

// Opens the counter file and locks it: the table's index lock. -1 when it cannot be had.
int LockIndex(const char* folder, int operation) {
  const std::string path = PathIn(folder, kCounterName);
  int fd = LRecordFileCallTable().open(path.c_str(), O_RDWR, 0);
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
// In this order:
//  - The header: the version line, then the block size (8 hexadecimal digits), the length of the
//    base (16) and the check of everything before it (16), separated by spaces, ending the line.
//  - The base: the entries at the last rebuild or compaction, as lines "+TERM\tKEY", sorted by
//    their bytes (so a term's entries stand together, terms in the order of their written form),
//    in blocks of the block size (the last one shorter). A block holds whole lines, padded with
//    line ends, then the check of those bytes (16 hexadecimal digits and a line end). A reader
//    finds a term by a binary search over the blocks' first lines, reading only those blocks.
//  - The stamp of the base, "=EPOCH:COUNT/CHECK": the base is the table as the counter stood at
//    COUNT.
//  - The tail: groups of differences appended by saves, "+TERM\tKEY" (the record KEY has TERM)
//    and "-TERM\tKEY" (no longer), each closed by a stamp line.
// Each stamp's CHECK covers the previous stamp's check (the header's for the base stamp), the
// group's lines and its own "=EPOCH:COUNT", so a tail that lost, gained or changed a byte is
// found at the first reading. Terms and keys are written with every byte below '!', '%' and DEL
// as '%' and two hexadecimal digits, so no line holds a tab or a line end of its own.

constexpr size_t kHeaderSize = kLookupHeader.size() + 8 + 1 + 16 + 1 + 16 + 1;
constexpr size_t kCheckedHeader = kHeaderSize - 17;
constexpr size_t kBlockCheckSize = 17;
constexpr uint32_t kBlockSize = 4096;
constexpr uint32_t kMaxBlockSize = 1u << 24;

// The checks: 64-bit FNV-1a, continued from a previous check.
constexpr uint64_t kCheckStart = 0xcbf29ce484222325ull;

uint64_t Mix(uint64_t check, std::string_view bytes) {
  for (unsigned char c : bytes) {
    check ^= c;
    check *= 0x100000001b3ull;
  }
  return check;
}

// The check of a base block: FNV-1a over the block's 64-bit words (a word's bytes in file order),
// then its last bytes one by one. A block is read whole at every search that reaches it, so its
// check runs a word at a time; every step is a bijection of the check, so a change confined to one
// word always shows.
uint64_t BlockCheck(std::string_view bytes) {
  uint64_t check = kCheckStart;
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    check ^= word;
    check *= 0x100000001b3ull;
    check ^= check >> 29;
  }
  return Mix(check, bytes.substr(at));
}

void AppendHexTableIndex(std::string& out, uint64_t value, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 15]);
}

// Exactly text.size() lower-case hexadecimal digits (at most 16).
bool ParseHex(std::string_view text, uint64_t& value) {
  value = 0;
  if (text.empty() || text.size() > 16) return false;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return true;
}

void AppendEscapedTableIndex(std::string& out, std::string_view text) {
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

int TableIndexHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool UnescapeTableIndex(std::string_view text, std::string& out) {
  // Written into room for the longest answer (no escape), then cut to what was written: a search
  // unescapes every entry it reads, and appending piece by piece cost more than the copying.
  out.resize(text.size());
  char* to = out.data();
  const char* from = text.data();
  const char* const end = from + text.size();
  while (from < end) {
    // The plain run up to the next escape goes over whole.
    const char* escape = static_cast<const char*>(memchr(from, '%', static_cast<size_t>(end - from)));
    const char* const plainEnd = escape ? escape : end;
    memcpy(to, from, static_cast<size_t>(plainEnd - from));
    to += plainEnd - from;
    if (!escape) break;
    if (end - escape < 3) return false;
    const int high = TableIndexHexValue(escape[1]), low = TableIndexHexValue(escape[2]);
    if (high < 0 || low < 0) return false;
    *to++ = static_cast<char>(high * 16 + low);
    from = escape + 3;
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return true;
}

void AppendEntry(std::string& out, char op, std::string_view term, std::string_view key) {
  out.push_back(op);
  AppendEscapedTableIndex(out, term);
  out.push_back('\t');
  AppendEscapedTableIndex(out, key);
  out.push_back('\n');
}

// Appends a stamp line whose check continues from previous over group (the lines before it).
// Returns the new check.
uint64_t AppendStamp(std::string& out, std::string_view group, uint64_t previous, const std::string& epoch,
                     uint64_t count, int64_t records) {
  std::string stamp = "=";
  stamp += epoch;
  stamp.push_back(':');
  stamp += std::to_string(count);
  if (records >= 0) {
    stamp.push_back(',');
    stamp += std::to_string(records);
  }
  const uint64_t check = Mix(Mix(previous, group), stamp);
  out += stamp;
  out.push_back('/');
  AppendHexTableIndex(out, check, 16);
  out.push_back('\n');
  return check;
}

// Parses a stamp line's text (without '=' and line end). False when it is not one. checkedSize is
// the length of the part its check covers ("EPOCH:COUNT" or "EPOCH:COUNT,RECORDS"); records is -1
// when the stamp counts no records.
bool ParseStamp(std::string_view line, std::string& epoch, uint64_t& count, int64_t& records, uint64_t& check,
                size_t& checkedSize) {
  size_t slash = line.find('/');
  if (slash == std::string_view::npos || slash < kEpochSize + 2 || line[kEpochSize] != ':') return false;
  if (line.size() != slash + 17 || !ParseHex(line.substr(slash + 1), check)) return false;
  epoch.assign(line.substr(0, kEpochSize));
  const std::string_view numbers = line.substr(kEpochSize + 1, slash - kEpochSize - 1);
  const size_t comma = numbers.find(',');
  const auto parse = [](std::string_view digits, uint64_t& value) {
    value = 0;
    if (digits.empty()) return false;
    for (char c : digits) {
      if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return false;
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
  };
  if (!parse(numbers.substr(0, comma), count)) return false;
  records = -1;
  if (comma != std::string_view::npos) {
    uint64_t counted = 0;
    if (!parse(numbers.substr(comma + 1), counted) || counted > static_cast<uint64_t>(INT64_MAX)) return false;
    records = static_cast<int64_t>(counted);
  }
  checkedSize = slash;
  return true;
}

// True when the look-up file ends with the stamp of epoch and count: the table is current. check
// is then that stamp's check, from which the next group's continues, and records its count of
// records (-1: none).
bool LookupStampIs(const char* folder, const std::string& epoch, uint64_t count, uint64_t& check, int64_t& records) {
  int fd = LRecordFileCallTable().open(PathIn(folder, kLookupName).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  struct stat status {};
  char tail[128];
  ssize_t got = -1;
  if (fstat(fd, &status) == 0 && status.st_size > 0) {
    off_t from = std::max<off_t>(0, status.st_size - static_cast<off_t>(sizeof tail));
    got = pread(fd, tail, static_cast<size_t>(status.st_size - from), from);
  }
  close(fd);
  if (got < 2 || tail[got - 1] != '\n') return false;
  std::string_view text(tail, static_cast<size_t>(got) - 1);
  size_t start = text.rfind('\n');
  if (start == std::string_view::npos) return false;
  std::string_view line = text.substr(start + 1);
  std::string stampEpoch;
  uint64_t stampCount = 0;
  size_t checked = 0;
  return !line.empty() && line[0] == '=' && ParseStamp(line.substr(1), stampEpoch, stampCount, records, check, checked) &&
         stampEpoch == epoch && stampCount == count;
}

// Reads exactly bytes.size() bytes at offset. False on a short read (a file cut meanwhile).
bool ReadAllAt(int fd, std::string& bytes, uint64_t offset) {
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}


// ---- The reader's copy --------------------------------------------------------------------------
// What a process keeps of a look-up file between look-ups: where its base lies, and the tail's
// differences as the last of them left each entry. The base itself stays on disk.

// Look-ups of one table from several threads search the base at once, under the copy's shared
// lock, while the copy is current; bringing it up to the file, rebuilding or compacting takes the
// copy exclusively. The file stays open between look-ups, so that a search reads the very file the
// copy describes even after another process replaced it by a rebuilt one.
struct LookupCopy {
  std::shared_mutex mutex;
  bool loaded = false;  // the copy stands for the file (dev, ino) up to offset
  dev_t dev = 0;
  ino_t ino = 0;
  int fd = -1;  // the file the copy describes (dev, ino); reopened by Refresh
  uint32_t blockSize = 0;
  uint64_t baseLength = 0;
  uint64_t offset = 0;  // the end of the last stamp read
  uint64_t check = 0;   // that stamp's check
  std::string epoch;
  uint64_t stamp = 0;
  bool stamped = false;
  // The table's record files as the last stamp counts them, in a table whose look-up table was
  // built by a save (-1: built by a reader, from the records it read); a reader compares them with
  // the folder once (recordsChecked), so that a record file placed by hand is not passed over.
  int64_t records = -1;
  bool recordsChecked = false;
  std::unordered_map<std::string, std::unordered_map<std::string, bool>> tail;  // term -> key -> has it

  void CloseFile() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  void Clear() {
    CloseFile();
    loaded = false;
    blockSize = 0;
    baseLength = 0;
    offset = 0;
    check = 0;
    stamped = false;
    records = -1;
    recordsChecked = false;
    tail.clear();
  }
  uint64_t BaseEnd() const { return kHeaderSize + baseLength; }
  uint64_t TailBytes() const { return offset > BaseEnd() ? offset - BaseEnd() : 0; }
  uint64_t BlockCount() const { return blockSize ? (baseLength + blockSize - 1) / blockSize : 0; }
  bool IsCurrent(const CounterLayout* counter) const {
    return stamped && stamp == LoadCount(counter) && epoch == EpochOf(counter);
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

// Reads the header of the copy's open file. False when it is not a header of this version or
// promises more base than the file holds.
bool ReadHeader(LookupCopy& copy, uint64_t fileSize) {
  std::string header(kHeaderSize, '\0');
  if (fileSize < kHeaderSize || !ReadAllAt(copy.fd, header, 0)) return false;
  std::string_view text(header);
  uint64_t blockSize = 0, baseLength = 0, check = 0;
  const size_t at = kLookupHeader.size();
  if (text.substr(0, at) != kLookupHeader || text[at + 8] != ' ' || text[at + 25] != ' ' || text.back() != '\n' ||
      !ParseHex(text.substr(at, 8), blockSize) || !ParseHex(text.substr(at + 9, 16), baseLength) ||
      !ParseHex(text.substr(at + 26, 16), check) || Mix(kCheckStart, text.substr(0, kCheckedHeader)) != check)
    return false;
  if (blockSize <= kBlockCheckSize || blockSize > kMaxBlockSize || baseLength > fileSize - kHeaderSize) return false;
  copy.blockSize = static_cast<uint32_t>(blockSize);
  copy.baseLength = baseLength;
  copy.offset = copy.BaseEnd();
  copy.check = check;
  return true;
}

// Reads the complete groups of text (a look-up file's tail from a stamp on, whose check was
// check), handing entry(present, term, key) each difference of a group once its stamp has been
// checked, then stamp(epoch, count, records, check) the group's stamp; consumed is where the last complete
// group ended. A group still being written, or left unfinished by a failed write, waits. False for
// a line that is not one of the file's or a check that fails.
template <typename Entry, typename Stamp>
bool ReadTailGroups(std::string_view text, uint64_t check, uint64_t& consumed, const Entry& entry, const Stamp& stamp) {
  consumed = 0;
  std::vector<std::pair<bool, std::pair<std::string, std::string>>> group;
  std::string term, key, epoch;
  for (size_t at = 0;;) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return true;
    std::string_view line = text.substr(at, end - at);
    if (line.empty()) return false;
    if (line[0] == '=') {
      uint64_t count = 0, lineCheck = 0;
      int64_t records = -1;
      size_t checked = 0;
      if (!ParseStamp(line.substr(1), epoch, count, records, lineCheck, checked) ||
          Mix(check, text.substr(consumed, at - consumed + 1 + checked)) != lineCheck)
        return false;
      for (auto& [present, difference] : group) entry(present, difference.first, difference.second);
      group.clear();
      check = lineCheck;
      stamp(epoch, count, records, check);
      consumed = end + 1;
    } else {
      size_t tab = line.find('\t');
      if ((line[0] != '+' && line[0] != '-') || tab == std::string_view::npos ||
          !UnescapeTableIndex(line.substr(1, tab - 1), term) || !UnescapeTableIndex(line.substr(tab + 1), key))
        return false;
      group.push_back({line[0] == '+', {term, key}});
    }
    at = end + 1;
  }
}

// Applies the complete groups of text (the file from the copy's offset on) to the copy, as
// ReadTailGroups reads them.
bool ApplyGroups(LookupCopy& copy, std::string_view text, uint64_t& consumed) {
  return ReadTailGroups(
      text, copy.check, consumed,
      [&](bool present, const std::string& term, const std::string& key) { copy.tail[term][key] = present; },
      [&](const std::string& epoch, uint64_t count, int64_t records, uint64_t check) {
        copy.epoch = epoch;
        copy.stamp = count;
        copy.stamped = true;
        copy.records = records;
        copy.check = check;
      });
}

// Opens the look-up file and brings the copy up to it: the groups appended since it last read, or
// the header and the whole tail when the file is another one than the copy's. Leaves the file
// open in the copy (the caller closes it). True when the copy is then current against the counter.
bool Refresh(LookupCopy& copy, const char* folder, const CounterLayout* counter) {
  copy.CloseFile();
  copy.fd = LRecordFileCallTable().open(PathIn(folder, kLookupName).c_str(), O_RDONLY, 0);
  struct stat status {};
  if (copy.fd < 0 || fstat(copy.fd, &status) != 0) {
    copy.Clear();
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  if (!copy.loaded || copy.dev != status.st_dev || copy.ino != status.st_ino || size < copy.offset) {
    const int fd = copy.fd;
    copy.fd = -1;
    copy.Clear();
    copy.fd = fd;
    copy.dev = status.st_dev;
    copy.ino = status.st_ino;
    if (!ReadHeader(copy, size)) {
      copy.Clear();
      return false;
    }
  }
  if (size > copy.offset) {
    std::string text(size - copy.offset, '\0');
    uint64_t consumed = 0;
    if (!ReadAllAt(copy.fd, text, copy.offset) || !ApplyGroups(copy, text, consumed)) {
      copy.Clear();
      return false;
    }
    copy.offset += consumed;
  }
  copy.loaded = true;
  return copy.IsCurrent(counter);
}

// Checks a block of the base as read (its lines, padding and check); data is then its lines and
// padding.
bool CheckedBlockData(std::string_view block, std::string_view& data) {
  if (block.size() <= kBlockCheckSize) return false;
  data = block.substr(0, block.size() - kBlockCheckSize);
  uint64_t check = 0;
  return block.back() == '\n' && ParseHex(block.substr(data.size(), 16), check) && BlockCheck(data) == check &&
         !data.empty() && data[0] == '+';
}

// Reads block index of the base and checks it; data is then its lines and padding.
bool ReadBlock(const LookupCopy& copy, uint64_t index, std::string& block, std::string_view& data) {
  const uint64_t at = index * copy.blockSize;
  const uint64_t length = std::min<uint64_t>(copy.blockSize, copy.baseLength - at);
  if (length <= kBlockCheckSize) return false;
  block.resize(length);
  return ReadAllAt(copy.fd, block, kHeaderSize + at) && CheckedBlockData(block, data);
}

// The base's blocks from index up to end, read a run of them at a time (a search that goes on
// through many blocks reads them with few calls); Next gives each in turn, checked.
class LookupBlockRun {
 public:
  LookupBlockRun(const LookupCopy& copy, uint64_t index, uint64_t end)
      : m_copy(copy), m_next(index), m_end(std::min(end, copy.BlockCount())) {}
  // False at the end (done set) or for a block that cannot be read or is damaged.
  bool Next(std::string_view& data, bool& done) {
    done = false;
    if (m_next >= m_end) {
      done = true;
      return false;
    }
    if (m_at >= m_run.size()) {
      // The run grows as the search goes on: a search that stops in its first block reads one.
      const uint64_t blocks = std::min<uint64_t>(m_runBlocks, m_end - m_next);
      m_runBlocks = std::min<uint64_t>(m_runBlocks * 4, kMaxRunBytes / m_copy.blockSize + 1);
      const uint64_t start = m_next * m_copy.blockSize;
      m_run.resize(std::min<uint64_t>(blocks * m_copy.blockSize, m_copy.baseLength - start));
      if (!ReadAllAt(m_copy.fd, m_run, kHeaderSize + start)) return false;
      m_at = 0;
    }
    const size_t length = std::min<size_t>(m_copy.blockSize, m_run.size() - m_at);
    const std::string_view block = std::string_view(m_run).substr(m_at, length);
    m_at += length;
    ++m_next;
    return CheckedBlockData(block, data);
  }

 private:
  // Below the allocator's threshold for memory of its own mapping: the buffer is heap that later
  // runs and searches use again, not fresh pages each time.
  static constexpr uint64_t kMaxRunBytes = 64u << 10;
  const LookupCopy& m_copy;
  uint64_t m_next;
  uint64_t m_end;
  uint64_t m_runBlocks = 1;
  std::string m_run;
  size_t m_at = 0;
};

// The written term of the entry line at the start of data. False when there is none.
bool FirstTerm(std::string_view data, std::string_view& term) {
  size_t tab = data.find('\t');
  size_t end = data.find('\n');
  if (data.empty() || data[0] != '+' || tab == std::string_view::npos || end < tab) return false;
  term = data.substr(1, tab - 1);
  return true;
}

// What a search of the base looks for: the entries of one written term, or of every written term
// that starts with a written prefix (terms so found stand together in the base's order, since the
// escaping is byte by byte).
struct TermMatch {
  std::string_view written;
  bool prefix = false;
  // <0 before the wanted terms, 0 one of them, >0 past them.
  int Order(std::string_view term) const {
    if (prefix && term.substr(0, written.size()) == written) return 0;
    return term.compare(written) < 0 ? -1 : (term == written ? 0 : 1);
  }
};

// The first block of the base whose first term is not before the wanted ones (past: is past
// them), from block from on. False when a block it read is damaged or cut.
bool FindBaseBlock(const LookupCopy& copy, const TermMatch& match, bool past, uint64_t from, uint64_t& found) {
  std::string block;
  std::string_view data, first;
  uint64_t low = from, high = copy.BlockCount();
  while (low < high) {
    const uint64_t middle = low + (high - low) / 2;
    if (!ReadBlock(copy, middle, block, data) || !FirstTerm(data, first)) return false;
    const int order = match.Order(first);
    if (past ? order <= 0 : order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  found = low;
  return true;
}

// Calls each(written term, written key) for every entry of the wanted terms in the base's blocks
// from first up to end, in the base's order, until a term past them; each answers false for an
// entry it cannot read. False when a block it had to read is damaged or cut, or each refused an
// entry.
template <typename Each>
bool SearchBaseBlocks(const LookupCopy& copy, const TermMatch& match, uint64_t first, uint64_t end, const Each& each) {
  LookupBlockRun run(copy, first, end);
  std::string_view data;
  for (bool done = false;;) {
    if (!run.Next(data, done)) return done;
    for (size_t at = 0; at < data.size() && data[at] == '+';) {
      const size_t lineEnd = data.find('\n', at);
      if (lineEnd == std::string_view::npos) return false;
      const std::string_view line = data.substr(at + 1, lineEnd - at - 1);
      // A line's one tab (terms and keys are written without any) ends its term; keys are short.
      const size_t tab = line.rfind('\t');
      if (tab == std::string_view::npos) return false;
      const int order = match.Order(line.substr(0, tab));
      if (order > 0) return true;
      if (order == 0 && !each(line.substr(0, tab), line.substr(tab + 1))) return false;
      at = lineEnd + 1;
    }
  }
}

// Every entry line of the base, in order. False when a block is damaged or cut.
bool ReadBase(const LookupCopy& copy, std::vector<std::string>& lines) {
  std::string block;
  std::string_view data;
  for (uint64_t index = 0; index < copy.BlockCount(); ++index) {
    if (!ReadBlock(copy, index, block, data)) return false;
    for (size_t at = 0; at < data.size() && data[at] == '+';) {
      const size_t end = data.find('\n', at);
      if (end == std::string_view::npos) return false;
      lines.emplace_back(data.substr(at, end + 1 - at));
      at = end + 1;
    }
  }
  return true;
}

// Writes lines (sorted entry lines) with the stamp of epoch, count and records (-1: none) as the
// new look-up file: a temporary file, synced, renamed over the old one. On success the copy stands
// for the new file (left open in it); on failure the copy is left as it was. Under the exclusive
// index lock only.
bool WriteLookup(LookupCopy& copy, const char* folder, const std::vector<std::string>& lines,
                 const std::string& epoch, uint64_t count, int64_t records) {
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  uint32_t blockSize = kBlockSize;
  while (blockSize - kBlockCheckSize < longest) {
    if (blockSize >= kMaxBlockSize) return false;
    blockSize *= 2;
  }
  size_t total = 0;
  for (const std::string& line : lines) total += line.size();
  std::string text;
  text.reserve(kHeaderSize + total + total / 8 + 128);
  text += kLookupHeader;
  text.resize(kCheckedHeader);  // filled below, once the base's length is known
  std::string data;
  const auto finishBlock = [&] {
    text += data;
    AppendHexTableIndex(text, BlockCheck(data), 16);
    text.push_back('\n');
    data.clear();
  };
  for (const std::string& line : lines) {
    if (data.size() + line.size() > blockSize - kBlockCheckSize) {
      data.resize(blockSize - kBlockCheckSize, '\n');
      finishBlock();
    }
    data += line;
  }
  if (!data.empty()) finishBlock();  // the last block is not padded
  const uint64_t baseLength = text.size() - kCheckedHeader;
  std::string header(kLookupHeader);
  AppendHexTableIndex(header, blockSize, 8);
  header.push_back(' ');
  AppendHexTableIndex(header, baseLength, 16);
  header.push_back(' ');
  const uint64_t headerCheck = Mix(kCheckStart, header);
  AppendHexTableIndex(header, headerCheck, 16);
  header.push_back('\n');
  text.replace(0, kCheckedHeader, header);
  const uint64_t check = AppendStamp(text, {}, headerCheck, epoch, count, records);

  const LRecordFileCalls& calls = LRecordFileCallTable();
  std::string temp = PathIn(folder, kTempPattern);
  int fd = calls.mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat status {};
  // Synced before the rename, and the folder after it: a crash leaves the old file or the new one.
  bool ok = LWriteAll(fd, text.data(), text.size(), calls.write) && calls.fstat(fd, &status) == 0 &&
            calls.fsync(fd) == 0 && calls.rename(temp.c_str(), PathIn(folder, kLookupName).c_str()) == 0;
  if (!ok) {
    calls.close(fd);
    calls.unlink(temp.c_str());
    return false;
  }
  (void)LSyncStoreFolder(folder);  // a look-up file lost with its folder entry is only rebuilt
  copy.Clear();
  copy.fd = fd;
  copy.loaded = true;
  copy.dev = status.st_dev;
  copy.ino = status.st_ino;
  copy.blockSize = blockSize;
  copy.baseLength = baseLength;
  copy.offset = text.size();
  copy.check = check;
  copy.epoch = epoch;
  copy.stamp = count;
  copy.stamped = true;
  copy.records = records;
  return true;
}

// Rebuilds the look-up table from every record of the table and writes it. Runs under the
// exclusive index lock, so no save that keeps the table runs meanwhile; the stamp is the count
// before the scan, so a change by a writer that does not keep the table, made during the scan,
// leaves it stale. records, when not -1, is the count of record files the stamp carries (a build
// by a save). False, the copy cleared, when the file cannot be written or a record is held by a
// writer.
bool Rebuild(LookupCopy& copy, const char* folder, const CounterLayout* counter, LTableIndexTerms terms,
             int64_t records = -1) {
  copy.Clear();
  const std::string epoch = EpochOf(counter);
  const uint64_t count = LoadCount(counter);
  std::vector<std::string> lines, recordTerms, keys;
  LListRecordKeys(folder, keys);
  LShortString path;
  for (const std::string& key : keys) {
    // A record locked by a writer is not waited for: the writer may be waiting for the index lock
    // held here (a store step's commit holds its records' locks). The table is then left as it
    // was, for a later reader, rather than built without that record.
    LDataRecord record;
    bool busy = false;
    if (!LGetRecordFilePath(path, folder, key.c_str())) continue;
    if (!LReadRecordFileIfFree(path.c_str(), &record, &busy)) {
      if (busy) return false;
      continue;  // gone meanwhile, or not a record file that reads
    }
    record.SetKeys(key.c_str(), key.c_str());
    TermsOfRecord(terms, record, recordTerms);
    for (const auto& term : recordTerms) {
      lines.emplace_back();
      AppendEntry(lines.back(), '+', term, key);
    }
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return WriteLookup(copy, folder, lines, epoch, count, records);
}

// The differences appended by saves make every fresh reader parse them; once they pass a share of
// the base, or a size that a fresh reader would notice whatever the base, they are merged into a
// new base.
bool WorthCompacting(const LookupCopy& copy) {
  constexpr uint64_t kSmallTail = 16 << 10, kLargeTail = 512 << 10;
  const uint64_t tail = copy.TailBytes();
  return copy.loaded && tail > kSmallTail && (tail > copy.baseLength / 8 || tail > kLargeTail);
}

// Merges the copy's tail into a new base with the copy's stamp. Under the exclusive index lock,
// with the copy current. A base that cannot be read whole is rebuilt instead; a file that cannot
// be written leaves the copy as it was.
void Compact(LookupCopy& copy, const char* folder, const CounterLayout* counter, LTableIndexTerms terms) {
  std::vector<std::string> base;
  if (!ReadBase(copy, base)) {
    (void)Rebuild(copy, folder, counter, terms);
    return;
  }
  std::unordered_map<std::string, bool> changes;
  std::string line;
  for (const auto& [term, keys] : copy.tail)
    for (const auto& [key, present] : keys) {
      line.clear();
      AppendEntry(line, '+', term, key);
      changes[line] = present;
    }
  std::vector<std::string> lines;
  lines.reserve(base.size() + changes.size());
  for (std::string& entry : base) {
    auto it = changes.find(entry);
    if (it == changes.end() || it->second) lines.push_back(std::move(entry));
  }
  for (const auto& [entry, present] : changes)
    if (present) lines.push_back(entry);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  const int oldFd = copy.fd;
  copy.fd = -1;  // kept open for the copy should the new file not be written
  const std::string epoch = copy.epoch;
  if (WriteLookup(copy, folder, lines, epoch, copy.stamp, copy.records))
    close(oldFd);
  else
    copy.fd = oldFd;
}

// Saves that keep a table with no look-up between them (a day of payments recorded while no list is
// open) would leave their whole run of differences to the next reader, which takes them in and
// merges them before it answers: the saves merge them as soon as a look-up would. Called by the
// saving thread under the exclusive index lock. A look-up takes the copy before that lock, so a
// copy in use is left to its look-up, which merges what is worth it.
void CompactAfterSaves(const char* folder, const CounterLayout* counter, LTableIndexTerms terms) {
  LookupCopy& copy = CopyOf(folder);
  std::unique_lock<std::shared_mutex> guard(copy.mutex, std::try_to_lock);
  if (guard.owns_lock() && Refresh(copy, folder, counter) && WorthCompacting(copy)) Compact(copy, folder, counter, terms);
}

// The record files of folder: the names a scan reads as records (LRecordKeyOfFileName), whether
// they read or not. -1 when the folder cannot be read.
int64_t CountRecordFiles(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return -1;
  int64_t count = 0;
  LShortString key;
  while (const struct dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.' && LRecordKeyOfFileName(entry->d_name, key)) ++count;
  closedir(dir);
  return count;
}

// Builds the look-up table of a table that had none from its records, after the first save that
// keeps it, under the exclusive index lock the save holds (a copy in use is left to its look-up,
// which builds it). The stamps carry the count of record files, which the saves keep, so that the
// first reader of each process finds a record file placed by hand since (RecordsAgree).
void BuildAfterFirstSave(const char* folder, LTableIndexTerms terms) {
  CounterLayout* counter = MapCounter(folder, false);
  if (!counter) return;
  LookupCopy& copy = CopyOf(folder);
  std::unique_lock<std::shared_mutex> guard(copy.mutex, std::try_to_lock);
  const int64_t records = CountRecordFiles(folder);
  if (guard.owns_lock() && records >= 0) (void)Rebuild(copy, folder, counter, terms, records);
}

// Whether the copy's count of record files, in a table whose look-up table a save built, agrees
// with the folder; counted once per file the copy reads. True for a table built by a reader.
bool RecordsAgree(LookupCopy& copy, const char* folder) {
  if (copy.records < 0 || copy.recordsChecked) return true;
  if (CountRecordFiles(folder) != copy.records) return false;
  copy.recordsChecked = true;
  return true;
}

bool EntryBefore(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
  return a.first != b.first ? a.first < b.first : LRecordKeyBefore(a.second, b.second);
}

// What a look-up hands its entries to, unescaped, as it reads them. Clear drops those given so
// far: a look-up that must read the table again starts over. A sink that takes parts gets the
// base's entries of a long range from a few threads at once: StartParts(parts) first, then Add
// of each part from that part's thread, part p's entries all before part p + 1's in the base's
// order, and the later entries in the last part once the threads are done.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  virtual void Clear() = 0;
  virtual bool TakesParts() const { return false; }
  // partBytes: about the bytes of the base each part reads; 0 when not reckoned.
  virtual void StartParts(size_t parts, uint64_t partBytes) {}
  virtual void Add(size_t part, std::string_view term, std::string_view key) = 0;
};

// The entries of the wanted terms that the base's do not have the last word on: the tail's
// differences, and the records the open store step of this thread keeps, which the look-up file
// cannot know before the commit (this thread finds its own kept records as it reads them).
struct LaterEntries {
  std::set<std::string, std::less<>> named;  // "TERM\tKEY" as written, of every entry the tail names
  std::vector<std::string> keptKeys;         // as written
  std::vector<std::pair<std::string, std::string>> present;  // what the tail and the kept records add

  // Whether the base's entry (written term, written key) is left to the later entries.
  bool Overrides(std::string_view term, std::string_view key) const {
    if (!keptKeys.empty() && std::find(keptKeys.begin(), keptKeys.end(), key) != keptKeys.end()) return true;
    if (named.empty()) return false;
    std::string line;
    line.reserve(term.size() + 1 + key.size());
    line.append(term).push_back('\t');
    line.append(key);
    return named.count(line) != 0;
  }
};

void ReadLaterEntries(const LookupCopy& copy, const TermMatch& match, const char* tableFolder, LTableIndexTerms terms,
                      LaterEntries& later) {
  std::vector<std::pair<std::string, const LLongString*>> kept;
  LListKeptRecords(tableFolder, kept);
  std::string written, writtenKey;
  for (const auto& [key, text] : kept) {
    writtenKey.clear();
    AppendEscapedTableIndex(writtenKey, key);
    later.keptKeys.push_back(writtenKey);
  }
  for (const auto& [term, keys] : copy.tail) {
    written.clear();
    AppendEscapedTableIndex(written, term);
    if (match.Order(written) != 0) continue;
    for (const auto& [key, present] : keys) {
      writtenKey.clear();
      AppendEscapedTableIndex(writtenKey, key);
      later.named.insert(written + '\t' + writtenKey);
      if (present && std::find(later.keptKeys.begin(), later.keptKeys.end(), writtenKey) == later.keptKeys.end())
        later.present.emplace_back(term, key);
    }
  }
  std::vector<std::string> keptTerms;
  for (const auto& [key, text] : kept) {
    LDataRecord record;
    if (!text || !LParseRecordText(text->View(), &record)) continue;
    TermsOfRecord(terms, record, keptTerms);
    for (const std::string& term : keptTerms) {
      written.clear();
      AppendEscapedTableIndex(written, term);
      if (match.Order(written) == 0) later.present.emplace_back(term, key);
    }
  }
}

// A range of at least two parts of this many blocks is read in parts at once.
constexpr uint64_t kBlocksPerPart = 8;

// Hands sink the entries of the wanted terms as the copy, its tail and this thread's kept records
// give them, each once: the base's first, then the later ones. False when the base cannot be read.
bool SearchCopy(const LookupCopy& copy, const TermMatch& match, const char* tableFolder, LTableIndexTerms terms,
                EntrySink& sink) {
  sink.Clear();
  LaterEntries later;
  ReadLaterEntries(copy, match, tableFolder, terms, later);
  // The wanted entries may begin in the block before the first whose first term is not before
  // them, and end before the first whose first term is past them.
  uint64_t low = 0;
  if (!FindBaseBlock(copy, match, false, 0, low)) return false;
  const uint64_t first = low > 0 ? low - 1 : 0;
  uint64_t end = copy.BlockCount();
  size_t parts = 1;
  uint64_t partBytes = 0;
  if (sink.TakesParts() && end - first >= 2 * kBlocksPerPart) {
    if (!FindBaseBlock(copy, match, true, low, end)) return false;
    parts = LParallelPartCount(end - first, kBlocksPerPart);
    partBytes = (end - first) * copy.blockSize / parts;
  }
  sink.StartParts(parts, partBytes);
  std::vector<char> read(parts, 0);
  LRunParallelRanges(end - first, parts, [&](size_t part, size_t from, size_t to) {
    std::string term, key;
    read[part] = SearchBaseBlocks(copy, match, first + from, first + to,
                                  [&](std::string_view writtenTerm, std::string_view writtenKey) {
                                    if (later.Overrides(writtenTerm, writtenKey)) return true;
                                    if (!UnescapeTableIndex(writtenTerm, term) || !UnescapeTableIndex(writtenKey, key))
                                      return false;
                                    sink.Add(part, term, key);
                                    return true;
                                  });
  });
  if (std::find(read.begin(), read.end(), 0) != read.end()) return false;
  for (const auto& [laterTerm, laterKey] : later.present) sink.Add(parts - 1, laterTerm, laterKey);
  return true;
}

// Hands sink the entries of the wanted terms of tableFolder (see LFindIndexedKeys for when it
// answers).
bool FindEntries(const char* tableFolder, const TermMatch& match, EntrySink& sink, LIndexTailMark* mark = nullptr) {
  sink.Clear();
  if (mark) *mark = {};
  // Where the copy searched stood, unless this thread's open store step added its own records.
  const auto markSearched = [&](const LookupCopy& copy) {
    if (!mark) return;
    std::vector<std::pair<std::string, const LLongString*>> kept;
    LListKeptRecords(tableFolder, kept);
    if (!kept.empty()) return;
    mark->device = static_cast<uint64_t>(copy.dev);
    mark->inode = static_cast<uint64_t>(copy.ino);
    mark->offset = copy.offset;
    mark->check = copy.check;
    mark->epoch = copy.epoch;
    mark->count = copy.stamp;
  };
  LTableIndexTerms terms = TermsOf(tableFolder);
  if (!terms || HeldByThisThread(tableFolder)) return false;
  CounterLayout* counter = MapCounter(tableFolder, true);
  if (!counter) return false;
  LookupCopy& copy = CopyOf(tableFolder);
  {
    // A copy that took in every counted change answers without the index lock: a change counted
    // after this test is one the answer may miss, as if the look-up had come first, and a file
    // renamed over the copy's meanwhile leaves the open one as it was.
    std::shared_lock<std::shared_mutex> shared(copy.mutex);
    if (copy.loaded && copy.fd >= 0 && copy.IsCurrent(counter) && (copy.records < 0 || copy.recordsChecked) &&
        !WorthCompacting(copy) && SearchCopy(copy, match, tableFolder, terms, sink)) {
      markSearched(copy);
      return true;
    }
    sink.Clear();
  }
  std::lock_guard<std::shared_mutex> guard(copy.mutex);
  int fd = LockIndex(tableFolder, LOCK_SH);
  if (fd < 0) return false;
  // A table whose look-up table a save built, and whose record files are not those its stamp
  // counts (one placed or removed by hand), is read again.
  const bool current = Refresh(copy, tableFolder, counter) && RecordsAgree(copy, tableFolder);
  bool ok = current && SearchCopy(copy, match, tableFolder, terms, sink);
  if (!ok || WorthCompacting(copy)) {
    // Stale or damaged: rebuilt under the exclusive lock, unless another process did so
    // meanwhile. A current table whose tail has grown is compacted.
    const bool damaged = current && !ok;
    const dev_t searchedDev = copy.dev;
    const ino_t searchedIno = copy.ino;
    flock(fd, LOCK_UN);
    if (LockWithin(fd, LOCK_EX)) {
      const bool fresh = Refresh(copy, tableFolder, counter) && RecordsAgree(copy, tableFolder);
      const bool replaced = copy.dev != searchedDev || copy.ino != searchedIno;
      ok = false;
      if (fresh && (!damaged || replaced)) {
        if (WorthCompacting(copy)) Compact(copy, tableFolder, counter, terms);
        ok = copy.loaded && SearchCopy(copy, match, tableFolder, terms, sink);
      }
      if (!ok) ok = Rebuild(copy, tableFolder, counter, terms) && SearchCopy(copy, match, tableFolder, terms, sink);
    }  // else a compaction waits for another look-up; a found answer was current when it was read
  }
  close(fd);
  if (ok) markSearched(copy);
  else sink.Clear();
  return ok;
}

// The entries as (term, key), in term order, a term's keys in key order.
class EntryPairs : public EntrySink {
 public:
  explicit EntryPairs(std::vector<std::pair<std::string, std::string>>& found) : m_found(found) {}
  void Clear() override {
    m_found.clear();
    m_parts.clear();
  }
  bool TakesParts() const override { return true; }
  void StartParts(size_t parts, uint64_t) override { m_parts.assign(parts - 1, {}); }
  // Part 0 goes straight to the answer, the others to shares of their own.
  void Add(size_t part, std::string_view term, std::string_view key) override {
    (part == 0 ? m_found : m_parts[part - 1]).emplace_back(term, key);
  }
  // The parts gathered in order; the base gives its entries in the order of their written form,
  // which is mostly this order.
  void Order() {
    size_t total = m_found.size();
    for (const auto& share : m_parts) total += share.size();
    m_found.reserve(total);
    for (auto& share : m_parts) std::move(share.begin(), share.end(), std::back_inserter(m_found));
    m_parts.clear();
    if (!std::is_sorted(m_found.begin(), m_found.end(), EntryBefore)) std::sort(m_found.begin(), m_found.end(), EntryBefore);
  }

 private:
  std::vector<std::pair<std::string, std::string>>& m_found;
  std::vector<std::vector<std::pair<std::string, std::string>>> m_parts;
};

// The entries handed to the caller's functions, one after another on the calling thread.
class EntryCalls : public EntrySink {
 public:
  EntryCalls(const std::function<void()>& restart, const std::function<void(std::string_view, std::string_view)>& each)
      : m_restart(restart), m_each(each) {}
  void Clear() override { m_restart(); }
  void Add(size_t, std::string_view term, std::string_view key) override { m_each(term, key); }

 private:
  const std::function<void()>& m_restart;
  const std::function<void(std::string_view, std::string_view)>& m_each;
};

// The entries handed to the caller's functions in parts.
class EntryPartCalls : public EntrySink {
 public:
  EntryPartCalls(const std::function<void(size_t, size_t)>& restart,
                 const std::function<void(size_t, std::string_view, std::string_view)>& each)
      : m_restart(restart), m_each(each) {}
  void Clear() override { m_restart(1, 0); }
  bool TakesParts() const override { return true; }
  void StartParts(size_t parts, uint64_t partBytes) override { m_restart(parts, static_cast<size_t>(partBytes)); }
  void Add(size_t part, std::string_view term, std::string_view key) override { m_each(part, term, key); }

 private:
  const std::function<void(size_t, size_t)>& m_restart;
  const std::function<void(size_t, std::string_view, std::string_view)>& m_each;
};

}  // namespace

// ---- Public operations ------------------------------------------------------------------------

bool LRecordKeyBefore(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

void LRegisterTableIndex(const char* tableName, LTableIndexTerms terms) {
  if (!tableName || !*tableName) return;
  std::lock_guard<std::mutex> guard(g_registryMutex);
  if (terms)
    Registry()[tableName] = terms;
  else
    Registry().erase(tableName);
}

namespace {

// The counters the open LTableStampScope of this thread found, by table folder (null: no scope).
thread_local std::vector<std::pair<std::string, CounterLayout*>>* t_stampCounters = nullptr;

}  // namespace

LTableStampScope::LTableStampScope() : m_outermost(t_stampCounters == nullptr) {
  if (m_outermost) t_stampCounters = new std::vector<std::pair<std::string, CounterLayout*>>;
}

LTableStampScope::~LTableStampScope() {
  if (!m_outermost) return;
  delete t_stampCounters;
  t_stampCounters = nullptr;
}

bool LReadTableChangeStamp(const char* tableFolder, std::string& epoch, unsigned long long& count) {
  epoch.clear();
  count = 0;
  if (!tableFolder || !*tableFolder) return false;
  CounterLayout* counter = nullptr;
  if (t_stampCounters)
    for (const auto& [folder, found] : *t_stampCounters)
      if (folder == tableFolder) counter = found;
  if (!counter) {
    counter = MapCounter(tableFolder, true);
    // A mapping stays for the process (a counter file mapped again gets a mapping of its own).
    if (counter && t_stampCounters) t_stampCounters->emplace_back(tableFolder, counter);
  }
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

void LNoteFileChange(const char* path) {
  if (!path || !*path) return;
  LShortString folder;
  LGetFolderPath(folder, path);
  if (!folder.IsEmpty()) LNoteTableChange(folder.c_str());
}

bool LFindIndexedKeys(const char* tableFolder, std::string_view term, std::vector<std::string>& keys) {
  keys.clear();
  std::string written;
  AppendEscapedTableIndex(written, term);
  std::vector<std::pair<std::string, std::string>> found;
  EntryPairs pairs(found);
  if (!FindEntries(tableFolder, {written, false}, pairs)) return false;
  pairs.Order();
  keys.reserve(found.size());
  for (auto& entry : found) keys.push_back(std::move(entry.second));
  return true;
}

bool LFindIndexedRange(const char* tableFolder, std::string_view prefix,
                       std::vector<std::pair<std::string, std::string>>& entries) {
  std::string written;
  AppendEscapedTableIndex(written, prefix);
  EntryPairs pairs(entries);
  if (!FindEntries(tableFolder, {written, true}, pairs)) return false;
  pairs.Order();
  return true;
}

bool LForEachIndexedEntry(const char* tableFolder, std::string_view prefix, const std::function<void()>& restart,
                          const std::function<void(std::string_view term, std::string_view key)>& each) {
  std::string written;
  AppendEscapedTableIndex(written, prefix);
  EntryCalls calls(restart, each);
  return FindEntries(tableFolder, {written, true}, calls);
}

bool LForEachIndexedEntryInParts(const char* tableFolder, std::string_view prefix,
                                 const std::function<void(size_t parts, size_t partBytes)>& restart,
                                 const std::function<void(size_t part, std::string_view term, std::string_view key)>& each,
                                 LIndexTailMark* mark) {
  std::string written;
  AppendEscapedTableIndex(written, prefix);
  EntryPartCalls calls(restart, each);
  return FindEntries(tableFolder, {written, true}, calls, mark);
}

bool LForEachIndexedChangeSince(const char* tableFolder, std::string_view prefix, LIndexTailMark& mark,
                                const std::function<void(bool present, std::string_view term, std::string_view key)>& each) {
  if (!mark.IsSet() || !tableFolder || !*tableFolder) return false;
  LTableIndexTerms terms = TermsOf(tableFolder);
  if (!terms || HeldByThisThread(tableFolder)) return false;
  std::vector<std::pair<std::string, const LLongString*>> kept;
  LListKeptRecords(tableFolder, kept);
  if (!kept.empty()) return false;  // the open store step's records are this thread's alone
  CounterLayout* counter = MapCounter(tableFolder, false);
  if (!counter) return false;
  LookupCopy& copy = CopyOf(tableFolder);
  std::vector<std::pair<bool, std::pair<std::string, std::string>>> changes;
  LIndexTailMark reached = mark;
  {
    std::lock_guard<std::shared_mutex> guard(copy.mutex);
    const int fd = LockIndex(tableFolder, LOCK_SH);
    if (fd < 0) return false;
    // The same file, current, grown from the mark on: its groups since the mark are the changes.
    bool ok = Refresh(copy, tableFolder, counter) && static_cast<uint64_t>(copy.dev) == mark.device &&
              static_cast<uint64_t>(copy.ino) == mark.inode && copy.offset >= mark.offset;
    std::string text;
    if (ok) {
      text.resize(copy.offset - mark.offset);
      ok = ReadAllAt(copy.fd, text, mark.offset);
    }
    close(fd);
    if (!ok) return false;
    uint64_t consumed = 0;
    // The mark's check continues into the first group: a mark of another file, or not at a
    // group's end, fails it.
    ok = ReadTailGroups(
        text, mark.check, consumed,
        [&](bool present, const std::string& term, const std::string& key) {
          if (std::string_view(term).substr(0, prefix.size()) == prefix) changes.push_back({present, {term, key}});
        },
        [&](const std::string& epoch, uint64_t count, int64_t, uint64_t check) {
          reached.epoch = epoch;
          reached.count = count;
          reached.check = check;
        });
    if (!ok || consumed != text.size() || reached.count != copy.stamp || reached.epoch != copy.epoch) return false;
    reached.offset = copy.offset;
  }
  for (const auto& [present, change] : changes) each(present, change.first, change.second);
  mark = reached;
  return true;
}

LTableIndexChanges::LTableIndexChanges(const char* tableFolder) {
  if (!tableFolder || !*tableFolder) return;
  m_folder = tableFolder;
  LTableIndexTerms terms = TermsOf(tableFolder);
  if (!terms || HeldByThisThread(tableFolder)) return;
  // A table never looked up gets its look-up table from its first kept save, so that its first
  // reader (the first list of a day's payments) finds it and reads no record file.
  CounterLayout* counter = MapCounter(tableFolder, false);
  if (!counter) {
    counter = MapCounter(tableFolder, true);
    if (!counter) return;
    m_first = true;
  }
  m_lockFd = LockIndex(tableFolder, LOCK_EX);
  if (m_lockFd < 0) return;  // the changes go on; they leave the table stale
  t_heldFolders.push_back(m_folder);
  m_terms = terms;
  m_countBefore = LoadCount(counter);
  uint64_t check = 0;
  m_current = LookupStampIs(tableFolder, EpochOf(counter), m_countBefore, check, m_records);
  m_check = check;
}

LTableIndexChanges::~LTableIndexChanges() {
  if (m_lockFd < 0) return;
  Finish();
  close(m_lockFd);
  auto it = std::find(t_heldFolders.begin(), t_heldFolders.end(), m_folder);
  if (it != t_heldFolders.end()) t_heldFolders.erase(it);
}

void LTableIndexChanges::Changed(const char* oldKey, const LDataRecord* old, const char* newKey,
                                 const LDataRecord* record) {
  if (!m_current || m_lockFd < 0) return;
  std::vector<std::string> oldTerms;
  if (oldKey && *oldKey) {
    if (!old) {
      m_current = false;  // its terms are unknown: the difference cannot be told
      return;
    }
    TermsOfRecord(m_terms, *old, oldTerms);
  }
  Add(oldKey, oldTerms, newKey, record);
}

void LTableIndexChanges::Add(const char* oldKey, const std::vector<std::string>& oldTerms, const char* newKey,
                             const LDataRecord* record) {
  if (!m_current || m_lockFd < 0) return;
  ++m_told;
  std::vector<std::string> newTerms;
  if (newKey && record) TermsOfRecord(m_terms, *record, newTerms);
  const bool hadOld = oldKey && *oldKey;
  const bool sameKey = hadOld && newKey && strcmp(oldKey, newKey) == 0;
  // A new record adds a record file, a deletion takes one away; a save or a move keeps their count.
  if (!hadOld && newKey) ++m_recordChange;
  else if (hadOld && !newKey) --m_recordChange;
  if (hadOld)
    for (const auto& term : oldTerms)
      if (!sameKey || !std::binary_search(newTerms.begin(), newTerms.end(), term)) AppendEntry(m_lines, '-', term, oldKey);
  if (newKey)
    for (const auto& term : newTerms)
      if (!sameKey || !std::binary_search(oldTerms.begin(), oldTerms.end(), term)) AppendEntry(m_lines, '+', term, newKey);
}

void LTableIndexChanges::Finish() {
  if (m_first && m_lockFd >= 0) {
    m_first = false;
    m_current = false;
    BuildAfterFirstSave(m_folder.c_str(), m_terms);
    return;
  }
  if (!m_current || m_lockFd < 0) return;
  m_current = false;  // one append per hold
  if (m_told == 0) return;
  CounterLayout* counter = MapCounter(m_folder.c_str(), false);
  // Exactly the told changes were counted since the lock was taken; anything else leaves the table stale.
  if (!counter || LoadCount(counter) != m_countBefore + m_told) return;
  std::string text = std::move(m_lines);
  m_lines.clear();
  const std::string group = text;
  const int64_t records = m_records >= 0 ? std::max<int64_t>(m_records + m_recordChange, 0) : -1;
  (void)AppendStamp(text, group, m_check, EpochOf(counter), m_countBefore + m_told, records);
  // A write that fails part-way leaves a last line that is no stamp: the next reader rebuilds.
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(PathIn(m_folder.c_str(), kLookupName).c_str(), O_WRONLY | O_APPEND, 0);
  if (fd < 0) return;
  const bool written = LWriteAll(fd, text.data(), text.size(), calls.write);
  calls.close(fd);
  if (written) CompactAfterSaves(m_folder.c_str(), counter, m_terms);
}

LTableIndexKeeper::LTableIndexKeeper(const char* tableFolder) : m_folder(tableFolder ? tableFolder : "") {}

void LTableIndexKeeper::Begin(const char* oldKey, const std::string_view* oldText) {
  m_changes.reset();
  m_oldKey.clear();
  m_oldTerms.clear();
  m_changes = std::make_unique<LTableIndexChanges>(m_folder.c_str());
  if (!m_changes->m_current || !oldKey || !*oldKey) return;
  LDataRecord old;
  if (!oldText || !LParseRecordText(*oldText, &old)) {
    m_changes->m_current = false;  // its terms are unknown: the difference cannot be told
    return;
  }
  m_oldKey = oldKey;
  TermsOfRecord(m_changes->m_terms, old, m_oldTerms);
}

void LTableIndexKeeper::Changed(const char* newKey, const LDataRecord* record) {
  if (!m_changes) return;
  m_changes->Add(m_oldKey.empty() ? nullptr : m_oldKey.c_str(), m_oldTerms, newKey, record);
  m_changes->Finish();  // one change per keeper
}
