// The shared pieces of the report generators: scans, options, cells, periods, sums and totals.
#include "reports/report_support.h"

#include <sched.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <unordered_map>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/store/table_scan.h"
#include "reports/report_table.h"

// ---- Scans -----------------------------------------------------------------------------------

namespace {

// An empty text counts as not numeric, so an empty key sorts with the other keys. Signs, spaces
// and points also disqualify a key.
bool IsAllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Keys of digits alone by their number (then by their text, so "07" and "7" keep one order),
// before every other key; other keys in byte order.
bool KeyComesBefore(const std::string& a, const std::string& b) {
  bool digitsA = IsAllDigits(a), digitsB = IsAllDigits(b);
  if (digitsA != digitsB) return digitsA;
  if (digitsA) {
    // Numbers are compared as text without their leading zeros, shorter first, so a key of any
    // length works without overflowing an integer. "9" comes before "010" because the stripped
    // "10" is longer; "0" and "000" both strip to nothing and come before every other number. "07"
    // and "7" tie here and fall through to the plain text comparison, which puts "07" first.
    size_t skipA = a.find_first_not_of('0'), skipB = b.find_first_not_of('0');
    std::string_view numberA = skipA == std::string::npos ? std::string_view() : std::string_view(a).substr(skipA);
    std::string_view numberB = skipB == std::string::npos ? std::string_view() : std::string_view(b).substr(skipB);
    if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
    if (numberA != numberB) return numberA < numberB;
  }
  return a < b;
}

}  // namespace

// Lists file names only and opens no record, so a key in the list may still turn out unreadable
// when its record is read.
LReportKeyList::LReportKeyList(const char* folder) {
  if (!folder || !*folder) return;
  m_folder = folder;
  LDirectoryScanner scanner;
  LShortString key;
  for (bool more = scanner.FindFirstIn(m_folder.c_str(), "*.dat"); more; more = scanner.FindNext()) {
    if (LRecordKeyOfFileName(scanner.GetName(), key)) m_keys.emplace_back(key.c_str());
  }
  std::sort(m_keys.begin(), m_keys.end(), KeyComesBefore);
}

int LReportScanThreads() {
  // Worked out once, at the first call, and kept for the life of the process. When the affinity
  // query fails the count is 1, which makes batches read on the calling thread alone.
  static const int threads = [] {
    cpu_set_t set;
    int count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(count, 1, 4);
  }();
  return threads;
}

// The caller guarantees that first + count stays within the key list and that records and read
// both hold count slots; nothing is checked here.
void LReadReportRecordBatch(const LReportKeyList& keys, size_t first, size_t count, LDataRecord* const* records,
                            bool* read) {
  // Threads take interleaved slots: with 4 threads, thread 1 reads 1, 5, 9 and so on while the
  // caller reads 0, 4, 8. No two threads touch the same record or read flag, so no lock is needed,
  // and slot i always belongs to key first + i whichever thread finishes first.
  auto readEvery = [&](size_t start, size_t step) {
    for (size_t i = start; i < count; i += step) {
      read[i] = LReadReportRecord(keys.Folder(), keys.Keys()[first + i].c_str(), *records[i]);
    }
  };
  size_t threads = static_cast<size_t>(LReportScanThreads());
  if (threads <= 1 || count < 16) {
    readEvery(0, 1);
    return;
  }
  // Each record belongs to the thread that reads it until the join hands it to the caller.
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(readEvery, t, threads);
  readEvery(0, threads);
  // The workers use this call's locals by reference, so all must be joined before it returns.
  for (std::thread& worker : workers) worker.join();
}

bool LReadReportRecord(const char* folder, const char* key, LDataRecord& record) {
  // Scans reuse the same record objects from batch to batch, so the previous record's fields are
  // cleared before anything can fail.
  record.Reset();
  LShortString path;
  if (!folder || !key || !*key || !LGetRecordFilePath(path, folder, key)) return false;
  if (!LReadRecordFileAt(path.c_str(), &record)) {
    record.Reset();
    return false;
  }
  record.SetKeys(key, key);
  return true;
}

bool LReportFigures::Read(const char* folder) {
  // Clearing m_byKey along with the keys makes the next Find rebuild its index; m_read stays false
  // until the new figures are in, so after a failure ReadRecord goes to the record files.
  m_keys.clear();
  m_texts.clear();
  m_byKey.clear();
  m_read = false;
  auto read = std::make_shared<LFigureList>();
  LFigureList& figures = *read;
  if (!folder || !*folder || !LReadDocumentFigures(folder, figures)) return false;
  m_figures = read;
  m_read = true;
  // Same order as LReportKeyList, so a report lists its rows alike from figures or from record
  // files. Sorting comes before the texts are taken, since m_texts refers to entries that must not
  // move afterwards.
  std::sort(figures.begin(), figures.end(),
            [](const LDocumentFigures& a, const LDocumentFigures& b) { return KeyComesBefore(a.key, b.key); });
  m_keys.reserve(figures.size());
  m_texts.reserve(figures.size());
  for (LDocumentFigures& entry : figures) {
    // The key is moved out of the list, so from here on m_keys is the place to read it, not
    // m_figures.
    m_keys.push_back(std::move(entry.key));
    m_texts.push_back(entry.text);
  }
  return true;
}

bool LReportFigures::Get(size_t i, LDataRecord& record) const {
  record.Reset();
  if (i >= m_keys.size() || !LParseRecordText(m_texts[i], &record)) return false;
  record.SetKeys(m_keys[i].c_str(), m_keys[i].c_str());
  return true;
}

bool LReportFigures::Find(const char* key, LDataRecord& record) const {
  record.Reset();
  if (!key || !*key) return false;
  // m_keys is in numeric order, which a byte-wise binary search cannot use: keys "9", "10" stand
  // in that order, but "10" is smaller in bytes, so m_byKey becomes 1, 0. A size differing from
  // m_keys marks the index as not built yet. The method is const but its first call writes
  // m_byKey.
  if (m_byKey.size() != m_keys.size()) {
    m_byKey.resize(m_keys.size());
    for (size_t i = 0; i < m_byKey.size(); ++i) m_byKey[i] = i;
    std::sort(m_byKey.begin(), m_byKey.end(), [&](size_t a, size_t b) { return m_keys[a] < m_keys[b]; });
  }
  const std::string_view wanted(key);
  auto found = std::lower_bound(m_byKey.begin(), m_byKey.end(), wanted,
                                [&](size_t entry, std::string_view k) { return m_keys[entry] < k; });
  return found != m_byKey.end() && m_keys[*found] == wanted && Get(*found, record);
}

bool LReportFigures::ReadRecord(const char* folder, const char* key, LDataRecord& record) const {
  // Once figures were read they are final: a key they lack gives false, without a look at the
  // record file.
  return m_read ? Find(key, record) : LReadReportRecord(folder, key, record);
}

bool LReportTableFolder(const LProfile& profile, const char* table, LShortString& out) {
  out.Clear();
  if (!profile.IsOpen()) return false;
  return LOpenTable(out, profile.DataFolder(), table, "ID");
}

// ---- One generation --------------------------------------------------------------------------

struct LReportGenerationScope::Memo {
  const LProfile* business = nullptr;  // whose Options were read
  LDataRecord options;
  std::unordered_map<std::string, LTime> times;         // date text, '\n', time text
  std::unordered_map<std::string, std::string> printed;  // the business's printed dates by stored text
};

namespace {

// One pointer per thread, so the worker threads of a batch read do not see the memo of the
// generation that started them.
thread_local LReportGenerationScope::Memo* t_generation = nullptr;

}  // namespace

LReportGenerationScope::LReportGenerationScope() {
  // An inner scope leaves m_memo empty, and that is how its destructor knows not to end the outer
  // generation.
  if (t_generation) return;
  m_memo = std::make_unique<Memo>();
  t_generation = m_memo.get();
}

LReportGenerationScope::~LReportGenerationScope() {
  if (m_memo) t_generation = nullptr;
}

// ---- Options ---------------------------------------------------------------------------------

void LReadReportOptions(const LProfile& profile, LDataRecord& options) { (void)LReadMiscRecord(profile, "Options", options); }

bool LReportUsesParentheses(const LProfile& profile) {
  LDataRecord options;
  LReadReportOptions(profile, options);
  return options.GetBool("UseParenthesesForNegative", false);
}

// ---- Cells -----------------------------------------------------------------------------------

void LFormatReportMoney(const LProfile& profile, int64_t amount, LShortString& out, bool parentheses) {
  profile.FormatMoney(amount, out, "", parentheses);
}

void LFormatReportCount(int64_t count, LShortString& out) {
  LFormatToBuffer(out.Buffer(), LShortString::kSize, "%lld", static_cast<long long>(count));
}

void LSetReportCountSummary(LReportTable& table, const char* countLabel, const char* label, const char* value) {
  table.SummaryLabel1 = countLabel;
  LFormatReportCount(table.RowCount, table.SummaryValue1);
  table.SummaryLabel2 = label;
  table.SummaryValue2 = value;
}

void LFormatReportDate(const LProfile& profile, LTime time, LShortString& out) {
  // Going through the stored date gives all times of one day the same text, so they share one
  // entry among the memo's printed dates.
  LShortString stored;
  LFormatDate(time, stored);
  LFormatReportDateText(profile, stored.c_str(), out);
}

void LFormatReportDateText(const LProfile& profile, const char* dateText, LShortString& out) {
  LReportGenerationScope::Memo* memo = t_generation;
  // The memo serves the first business that prints a date in this generation. Another profile is
  // formatted directly, since its options may ask for a different style.
  if (!memo || (memo->business && memo->business != &profile)) {
    FormatPrintedDateForProfile(profile, dateText ? dateText : "", out);
    return;
  }
  if (!memo->business) {
    LReadReportOptions(profile, memo->options);
    memo->business = &profile;
  }
  auto [entry, added] = memo->printed.try_emplace(dateText ? dateText : "");
  if (added) {
    FormatPrintedDate(memo->options, entry->first.c_str(), out);
    entry->second = out.c_str();
  } else {
    out = entry->second.c_str();
  }
}

void LSetReportPeriodSubtitle(LReportTable& table, const LReportPeriod& period) {
  LShortString from, to;
  if (table.Business) {
    LFormatReportDate(*table.Business, period.start, from);
    LFormatReportDate(*table.Business, period.end, to);
  }
  LFormatToBuffer(table.Subtitle.Buffer(), LShortString::kSize, "Period: %s to %s", from.c_str(), to.c_str());
}

void LFormatReportPeriodDates(const LReportPeriod& period, LShortString& from, LShortString& to) {
  LFormatDate(period.start, from);
  LFormatDate(period.end, to);
}

void LSetReportTodaySubtitle(LReport& report, const char* format) {
  LShortString today;
  if (report.Business) LFormatReportDate(*report.Business, report.Now(), today);
  LFormatToBuffer(report.Subtitle.Buffer(), LShortString::kSize, format, today.c_str());
}

// ---- Periods ---------------------------------------------------------------------------------

namespace {

LTime ParseReportDateTime(const char* dateText, const char* timeText) {
  // Returning 0 lets callers treat a damaged date as outside any period without a separate error
  // path.
  if (!dateText || !*dateText || !LIsValidDateText(dateText)) return 0;
  LTime time = 0;
  LParseDateTime(&time, dateText, timeText);
  return time;
}

}  // namespace

LTime LReportDateTime(const char* dateText, const char* timeText) {
  LReportGenerationScope::Memo* memo = t_generation;
  if (!memo) return ParseReportDateTime(dateText, timeText);
  std::string key = dateText ? dateText : "";
  key.push_back('\n');
  if (timeText) key += timeText;
  auto [entry, added] = memo->times.try_emplace(std::move(key), 0);
  // A date that parses to 0 is remembered too, so a damaged text is examined once per generation.
  if (added) entry->second = ParseReportDateTime(dateText, timeText);
  return entry->second;
}

bool LIsInReportPeriod(const LReportPeriod& period, LTime time) {
  // The test for 0 matters when period.start is 0 or less: an undated record would otherwise fall
  // inside.
  return time != 0 && time >= period.start && time <= period.end;
}

// Starting from midnight could skip a day: Monday 00:00 after a 23-hour Sunday, less 86400
// seconds, is Saturday 23:00. From Monday noon it is Sunday 11:00.
void LFormatReportDayBefore(LTime time, LShortString& out) {
  LShortString day;
  LFormatDate(time, day);
  // Noon less a day is in the day before whatever the clock change: days are 23 to 25 hours.
  LFormatDate(LReportDateTime(day.c_str(), "12:00:00") - 86400, out);
}

bool LIsRecordInReportPeriod(const LDataRecord& record, const LReportPeriod& period) {
  LShortString date;
  record.GetString("Date", "", date);
  return LIsInReportPeriod(period, LReportDateTime(date.c_str(), "12:00:00"));
}

// ---- Sums ------------------------------------------------------------------------------------

void LAddMoney(int64_t& sum, int64_t amount) {
  if (__builtin_add_overflow(sum, amount, &sum)) {
    // A sum overflows only in the direction of amount's sign, so that sign picks the limit; the
    // wrapped value already stored in sum is replaced.
    sum = amount < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
}

void LSubtractMoney(int64_t& sum, int64_t amount) {
  if (__builtin_sub_overflow(sum, amount, &sum)) {
    // The limits are swapped compared with adding: taking away a positive amount can only overflow
    // downward.
    sum = amount > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
}

int64_t LScaleMoney(int64_t amount, long double ratio) {
  long double scaled = static_cast<long double>(amount) * ratio;
  // NaN fails both comparisons below and would reach the integer cast, which is undefined for it.
  // The bound 9.2e18 lies slightly under the int64 limit of about 9.223e18, so whatever passes can
  // be cast. For example 999 * 0.5 gives 499, and -999 * 0.5 gives -499.
  if (std::isnan(scaled)) return 0;
  if (scaled >= 9.2e18L) return std::numeric_limits<int64_t>::max();
  if (scaled <= -9.2e18L) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(scaled));
}

LKeyedTotals::Entry& LKeyedTotals::Add(const char* key, int64_t first, int64_t second) {
  const char* name = key ? key : "";
  // A linear search keeps the entries in first-met order: adding "Rent" 100 and then "RENT" 50
  // leaves one entry "Rent" with 150. A null key is counted under the empty name.
  for (Entry& entry : m_entries) {
    if (strcasecmp(entry.key.c_str(), name) == 0) {
      LAddMoney(entry.first, first);
      LAddMoney(entry.second, second);
      return entry;
    }
  }
  m_entries.push_back(Entry{name, first, second});
  // The reference holds only until the next Add or Clear, as a growing vector may move its
  // entries.
  return m_entries.back();
}

std::string LFoldReportKey(const char* text) {
  std::string folded = text ? text : "";
  // Lowered in place inside the copy, so the caller's text is untouched.
  LToLower(folded.data());
  return folded;
}

bool LIsNameChosen(const LStringList& names, const char* name) { return names.IndexOf(name ? name : "") >= 0; }
