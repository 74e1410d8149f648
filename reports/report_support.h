#pragma once
// What the report generators share: the period of a report, a read-only scan of a table, the
// business options they read, money and date cells, running totals kept by name, and sums that
// saturate instead of overflowing on damaged figures.
//
// Generators only read the books: every record they scan is read unbound, so nothing a getter
// computes on the way (an invoice's missing AmountPaid, say) is ever written back. Everything here
// runs on the caller's thread over the caller's objects.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "reports/report_table.h"

class LFigureList;
class LProfile;

// A report period: both bounds inclusive. Reports hold the caller's period by reference and read
// it again at every generation.
struct LReportPeriod {
  LTime start = 0;
  LTime end = 0;
};

// Scans every record of a table folder into a record of its own, unbound, so that it is never
// saved. Records come in key order (keys of digits alone by their number, before other keys in
// byte order), so the same books always give the same report, whatever order the folder lists
// its files in. Files that are not whole record files, or whose names are not the escaped form of
// a key, are skipped, as the record store's own scans skip them. The usual loop is
//   for (LReportTableScan<LInvoiceRecord> scan(folder); scan.Next();) Use(scan.Record());
class LReportKeyList {
 public:
  // folder may be null or empty (a table that is not open): the list is then empty.
  explicit LReportKeyList(const char* folder);
  const char* Folder() const { return m_folder.c_str(); }
  const std::vector<std::string>& Keys() const { return m_keys; }

 private:
  LShortString m_folder;
  std::vector<std::string> m_keys;
};

// The folder of a table handle of the business, or null while the tables are closed.
template <typename Handle>
const char* LHandleFolder(const std::unique_ptr<Handle>& handle) {
  return handle ? handle->Folder() : nullptr;
}

// Reads the record file of key in folder into record (unbound, keys set) without binding it.
// False, record empty, when there is no such readable record.
bool LReadReportRecord(const char* folder, const char* key, LDataRecord& record);

// The number of threads a scan reads records with: the processors this process may run on, at
// most 4.
int LReportScanThreads();
// Reads the records of keys [first, first + count) of the list into records (false entries in
// read for keys without a readable record), with LReportScanThreads threads.
void LReadReportRecordBatch(const LReportKeyList& keys, size_t first, size_t count, LDataRecord* const* records,
                            bool* read);

template <typename RecordType>
class LReportTableScan {
 public:
  explicit LReportTableScan(const char* folder) : m_keys(folder), m_records(new RecordType[kBatch]) {}
  LReportTableScan(const LReportTableScan&) = delete;
  LReportTableScan& operator=(const LReportTableScan&) = delete;

  // Moves to the next readable record; false at the end of the table. Records are read ahead in
  // batches by several threads (each record file is opened and read on its own, so reading them
  // at once is safe); each batch is handed to this thread whole, in key order.
  bool Next() {
    for (;;) {
      if (++m_position < m_count) {
        if (m_read[m_position]) return true;
        continue;
      }
      if (m_next >= m_keys.Keys().size()) return false;
      m_count = std::min(kBatch, m_keys.Keys().size() - m_next);
      LDataRecord* records[kBatch];
      for (size_t i = 0; i < m_count; ++i) records[i] = &m_records[i];
      LReadReportRecordBatch(m_keys, m_next, m_count, records, m_read);
      m_next += m_count;
      m_position = static_cast<size_t>(-1);
    }
  }
  RecordType& Record() { return m_records[m_position]; }

 private:
  static constexpr size_t kBatch = 256;
  LReportKeyList m_keys;
  size_t m_next = 0;
  size_t m_count = 0;
  size_t m_position = static_cast<size_t>(-1);
  bool m_read[kBatch] = {};
  std::unique_ptr<RecordType[]> m_records;  // on the heap: a batch is too large for a thread's stack
};

// The figures of the records of a table as its look-up table keeps them (LReadDocumentFigures:
// only the fields reports read), in the key order of LReportKeyList.
class LReportFigures {
 public:
  // Reads the figures of folder's records. False, nothing read, when the table keeps no figures or
  // its look-up table cannot be used: the caller then reads the records.
  [[nodiscard]] bool Read(const char* folder);
  size_t Count() const { return m_keys.size(); }
  // The figures of entry i into record (unbound, keys set); false for a text that is not a
  // record's (record empty).
  bool Get(size_t i, LDataRecord& record) const;
  // The figures of the record of key (exactly, as a file is named by its key); false when the
  // table has none.
  bool Find(const char* key, LDataRecord& record) const;
  // Find when the figures were read, else LReadReportRecord of folder.
  bool ReadRecord(const char* folder, const char* key, LDataRecord& record) const;

 private:
  bool m_read = false;
  std::vector<std::string> m_keys;
  std::vector<std::string_view> m_texts;  // kept by m_figures
  std::shared_ptr<const LFigureList> m_figures;
  mutable std::vector<size_t> m_byKey;  // entries in byte order of their keys, made by the first Find
};

// A scan of the figures of every record of a table (LReportFigures) in key order, or, when the
// table keeps none, of its records (LReportTableScan): for generators that read nothing but the
// fields the figures carry. The loop is that of LReportTableScan.
template <typename RecordType>
class LReportFigureScan {
 public:
  explicit LReportFigureScan(const char* folder) {
    if (!m_figures.Read(folder)) m_records = std::make_unique<LReportTableScan<RecordType>>(folder);
  }
  bool Next() {
    if (m_records) return m_records->Next();
    while (++m_position < m_figures.Count())
      if (m_figures.Get(m_position, m_record)) return true;
    return false;
  }
  RecordType& Record() { return m_records ? m_records->Record() : m_record; }

 private:
  LReportFigures m_figures;
  std::unique_ptr<LReportTableScan<RecordType>> m_records;
  size_t m_position = static_cast<size_t>(-1);
  RecordType m_record;
};

// The folder of one of the business's tables by name ("Payments", "Items"...), made when missing.
// False when the business is closed.
bool LReportTableFolder(const LProfile& profile, const char* table, LShortString& out);

// The business's Misc record Options, read unbound (defaults when missing).
void LReadReportOptions(const LProfile& profile, LDataRecord& options);
// UseParenthesesForNegative of Options (default off).
bool LReportUsesParentheses(const LProfile& profile);

// Money cells in minor units; negatives in parentheses when parentheses is set.
void LFormatReportMoney(const LProfile& profile, int64_t amount, LShortString& out, bool parentheses = false);
// A count as "%d"-style text.
void LFormatReportCount(int64_t count, LShortString& out);
// The summary of a list: countLabel with the table's RowCount, then label with value.
void LSetReportCountSummary(LReportTable& table, const char* countLabel, const char* label, const char* value);
// A time as a stored date and then in the business's printed-date style.
void LFormatReportDate(const LProfile& profile, LTime time, LShortString& out);
// A stored date text in the business's printed-date style.
void LFormatReportDateText(const LProfile& profile, const char* dateText, LShortString& out);
// "Period: %s to %s" of the period's printed dates into the table's Subtitle.
void LSetReportPeriodSubtitle(LReportTable& table, const LReportPeriod& period);
// The period's first and last day as stored dates, as the ledger reader and the journal view take them.
void LFormatReportPeriodDates(const LReportPeriod& period, LShortString& from, LShortString& to);

// The time of a stored date text at the given time of day ("12:00:00" for period tests). A date
// that is empty or not a real calendar date (damaged: 2024-13-45, letters) gives 0, which lies
// outside every period.
LTime LReportDateTime(const char* dateText, const char* timeText);
bool LIsInReportPeriod(const LReportPeriod& period, LTime time);
// The stored date of the day before time's local day, counted by the calendar: a day of a
// daylight-saving change is not 86400 seconds long.
void LFormatReportDayBefore(LTime time, LShortString& out);
// The Date field of a record at noon is within the period.
bool LIsRecordInReportPeriod(const LDataRecord& record, const LReportPeriod& period);

// While one lives, this thread's report generation reads the business's Options once for its
// printed dates and parses each stored date once (LReportDateTime): a generation sees one state
// of the options and one time zone throughout. LReport::Regenerate makes one around every
// generation; a scope made inside another leaves the outer one in charge.
class LReportGenerationScope {
 public:
  LReportGenerationScope();
  ~LReportGenerationScope();
  LReportGenerationScope(const LReportGenerationScope&) = delete;
  LReportGenerationScope& operator=(const LReportGenerationScope&) = delete;

  struct Memo;

 private:
  std::unique_ptr<Memo> m_memo;
};

// sum += amount, held at the int64 limits instead of overflowing.
void LAddMoney(int64_t& sum, int64_t amount);
// sum -= amount, held at the int64 limits.
void LSubtractMoney(int64_t& sum, int64_t amount);
// amount * ratio truncated toward zero, computed in long double and held at the int64 limits.
int64_t LScaleMoney(int64_t amount, long double ratio);

// Running totals by name, in the order names were first met; names are matched ignoring ASCII
// case and keep the spelling first met.
class LKeyedTotals {
 public:
  struct Entry {
    std::string key;
    int64_t first = 0;
    int64_t second = 0;
  };
  // Adds to the entry of key (a new entry at the end when none matches) and returns it.
  Entry& Add(const char* key, int64_t first, int64_t second = 0);
  const std::vector<Entry>& Entries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<Entry> m_entries;
};

// The text with its ASCII letters in lower case: the key of names matched ignoring case.
std::string LFoldReportKey(const char* text);

// True when the name is one of the chosen names exactly.
bool LIsNameChosen(const LStringList& names, const char* name);

// The base of the generators without a drill-down: opening a row asks for the report again. It
// keys the rows on the chosen sort column and keeps the chosen direction.
class LSortedReport : public LReport {
 public:
  LSortedReport(LProfile* profile, const LReportColumn* columns, int sortColumn, bool ascending)
      : LReport(profile, columns, true, true), m_ascending(ascending) {
    KeyColumn = sortColumn;
  }
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return true; }

 protected:
  // Sorts the data rows in the chosen direction.
  void SortDataRows() { SortRowsInDirection(m_ascending); }
  bool m_ascending;
};

// The base of the sorted reports over a period, which the caller holds and may change between
// generations: the title and the period's subtitle are set on construction, and each generation
// starts through BeginPeriodGeneration.
class LPeriodSortedReport : public LSortedReport {
 public:
  LPeriodSortedReport(LProfile* profile, const LReportColumn* columns, const char* title,
                      const LReportPeriod& period, int sortColumn, bool ascending)
      : LSortedReport(profile, columns, sortColumn, ascending), m_period(period) {
    Title = title;
    LSetReportPeriodSubtitle(*this, period);
  }

 protected:
  // No rows counted yet, and the subtitle of the period as it is now.
  void BeginPeriodGeneration() {
    RowCount = 0;
    LSetReportPeriodSubtitle(*this, m_period);
  }
  const LReportPeriod& m_period;
};

// format with today's printed date (the report's Now) into the report's Subtitle.
void LSetReportTodaySubtitle(LReport& report, const char* format);

// The base of the sorted reports as at today: the title on construction, and each generation
// starts through BeginDatedGeneration, which writes today's printed date into the subtitle by
// subtitleFormat (a constant with one %s, kept, not copied).
class LDatedSortedReport : public LSortedReport {
 public:
  LDatedSortedReport(LProfile* profile, const LReportColumn* columns, const char* title, const char* subtitleFormat,
                     int sortColumn, bool ascending)
      : LSortedReport(profile, columns, sortColumn, ascending), m_subtitleFormat(subtitleFormat) {
    Title = title;
  }

 protected:
  // No rows counted yet, and the subtitle of today as it is now.
  void BeginDatedGeneration() {
    RowCount = 0;
    LSetReportTodaySubtitle(*this, m_subtitleFormat);
  }

 private:
  const char* m_subtitleFormat;
};
