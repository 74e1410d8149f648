// The column sort of a report: reading dates back from their printed form, choosing each kind's
// rule, then the stable sort.
#include "reports/report_column_sort.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/formats/money.h"
#include "foundation/store/data_record.h"
#include "reports/report_support.h"
#include "reports/report_table.h"

namespace {

// Days since 1 March of year 0 of the proleptic calendar: only their order matters.
int64_t DayNumber(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe;
}

// Reads the dates a report prints back into day numbers: a stored date ("YYYY-MM-DD"), or a text
// that the business's printed style gives for some day. The style prints months as numbers or
// names and years with four or two digits, so a text is read by trying the days its digits can
// name and printing each as the style does; the answers are kept by text.
class DateReader {
 public:
  explicit DateReader(const LProfile* profile) {
    LDataRecord options;
    if (profile) LReadReportOptions(*profile, options);
    m_style = GetPrintedDateStyle(options);
    m_order = GetPrintedDateOrder(options);
    m_separator = GetPrintedDateSeparator(options);
  }

  bool Read(const char* text, int64_t* day) {
    auto found = m_known.find(text);
    if (found == m_known.end()) found = m_known.emplace(text, Parse(text)).first;
    if (found->second < 0) return false;
    *day = found->second;
    return true;
  }

 private:
  int64_t Parse(const char* text) {
    int year = 0, month = 0, date = 0;
    char tail = 0;
    if (strlen(text) == 10 && sscanf(text, "%4d-%2d-%2d%c", &year, &month, &date, &tail) == 3 && text[4] == '-' &&
        text[7] == '-' && Valid(year, month, date))
      return DayNumber(year, month, date);
    // The runs of digits: two (the month is a name) or three.
    int runs[3] = {}, lengths[3] = {}, count = 0;
    for (const char* p = text; *p;) {
      if (*p < '0' || *p > '9') {
        ++p;
        continue;
      }
      if (count == 3) return -1;
      int value = 0, length = 0;
      for (; *p >= '0' && *p <= '9'; ++p, ++length)
        if (length < 5) value = value * 10 + (*p - '0');
      if (length > 4) return -1;
      runs[count] = value;
      lengths[count++] = length;
    }
    if (count < 2) return -1;
    static const int kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& p : kPermutations) {
      if (count == 2 && p[2] != 2) continue;  // p[0] the year, p[1] the day
      const int yearRun = p[0], dayRun = p[1];
      if (yearRun >= count || dayRun >= count || (count == 3 && p[2] >= count)) continue;
      int years[2] = {runs[yearRun], -1};
      if (lengths[yearRun] == 2) {
        years[0] = 2000 + runs[yearRun];
        years[1] = 1900 + runs[yearRun];
      } else if (lengths[yearRun] != 4) {
        continue;
      }
      for (int y : years) {
        if (y < 0) continue;
        const int firstMonth = count == 3 ? runs[p[2]] : 1, lastMonth = count == 3 ? runs[p[2]] : 12;
        for (int m = firstMonth; m <= lastMonth; ++m)
          if (Valid(y, m, runs[dayRun]) && PrintsAs(y, m, runs[dayRun], text)) return DayNumber(y, m, runs[dayRun]);
      }
    }
    return -1;
  }
  static bool Valid(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= kDays[month - 1];
  }
  bool PrintsAs(int year, int month, int day, const char* text) {
    char stored[40];  // room for any three ints, so the optimised build sees no truncation
    snprintf(stored, sizeof stored, "%.4d-%.2d-%.2d", year, month, day);
    LShortString printed;
    FormatDateInStyle(m_style, m_order, m_separator, stored, printed);
    return strcmp(printed.c_str(), text) == 0;
  }

  int m_style = 0, m_order = 0;
  char m_separator = '/';
  std::unordered_map<std::string, int64_t> m_known;
};

enum class Rule { kAmounts, kDates, kNumbers, kText };

struct Entry {
  int32_t kind;
  Rule rule;
  bool hasValue;
  double value;  // amounts are held far below 2^53 minor units, so a double keeps them exactly
  const char* text;
  size_t position;
  std::string key;  // the text rule's key (NaturalKey)
};

// A key whose byte order is the natural order of LCompareNatural: letters in upper case, each
// run of digits as the count of its significant digits (three digits) and then those digits.
// Digits sort against other bytes as any digit does, since no other byte lies between '0' and
// '9'. Made once per cell, so that a sort of many rows compares plain bytes.
std::string NaturalKey(const char* text) {
  std::string key;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    if (*p < '0' || *p > '9') {
      key += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
      ++p;
      continue;
    }
    while (*p == '0') ++p;
    const unsigned char* digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    const size_t length = std::min<size_t>(static_cast<size_t>(p - digits), 999);
    char count[4];
    snprintf(count, sizeof count, "%03zu", length);
    key += count;
    key.append(reinterpret_cast<const char*>(digits), length);
  }
  return key;
}

// The rule of one kind's cells: the first of amounts, dates and numbers that reads every one of
// them, else the texts.
Rule ChooseRule(const LRegionalSettings& settings, DateReader& dates, const std::vector<const char*>& texts) {
  bool amounts = true, numbers = true, asDates = true;
  for (const char* text : texts) {
    if (!*text) continue;
    double number = 0;
    int64_t day = 0;
    if (amounts && !LIsReportAmountText(settings, text)) amounts = false;
    if (!amounts && asDates && !dates.Read(text, &day)) asDates = false;
    if (!amounts && !asDates && numbers && !LReadReportNumberText(settings, text, &number)) numbers = false;
    if (!amounts && !asDates && !numbers) return Rule::kText;
  }
  return amounts ? Rule::kAmounts : asDates ? Rule::kDates : numbers ? Rule::kNumbers : Rule::kText;
}

}  // namespace

bool LSortReportRowsByColumn(LReportTable& table, int column, bool ascending) {
  const auto& rows = table.Rows();
  if (rows.size() < 2 || column < 0 || column >= table.ColumnCount()) return false;
  const LRegionalSettings& settings = table.Settings();
  DateReader dates(table.Business);
  std::vector<Entry> entries;
  entries.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) entries.push_back({rows[i]->kind, Rule::kText, false, 0, rows[i]->CellText(column), i, {}});

  // One rule per kind, from that kind's cells; then each cell read by its kind's rule.
  std::unordered_map<int32_t, std::vector<const char*>> byKind;
  for (const Entry& entry : entries) byKind[entry.kind].push_back(entry.text);
  std::unordered_map<int32_t, Rule> rules;
  for (const auto& [kind, texts] : byKind) rules[kind] = ChooseRule(settings, dates, texts);
  for (Entry& entry : entries) {
    entry.rule = rules[entry.kind];
    if (!*entry.text) continue;
    switch (entry.rule) {
      case Rule::kAmounts:
        entry.value = static_cast<double>(settings.ParseMoney(entry.text));
        entry.hasValue = true;
        break;
      case Rule::kDates: {
        int64_t day = 0;
        entry.hasValue = dates.Read(entry.text, &day);
        entry.value = static_cast<double>(day);
        break;
      }
      case Rule::kNumbers: entry.hasValue = LReadReportNumberText(settings, entry.text, &entry.value); break;
      case Rule::kText: entry.key = NaturalKey(entry.text); break;
    }
  }

  std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry& a, const Entry& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    int order;
    if (a.rule == Rule::kText) {
      order = a.key.compare(b.key);
    } else if (a.hasValue != b.hasValue) {
      order = a.hasValue ? 1 : -1;
    } else {
      order = a.value < b.value ? -1 : (b.value < a.value ? 1 : 0);
    }
    return ascending ? order < 0 : order > 0;
  });
  std::vector<size_t> order;
  order.reserve(entries.size());
  for (const Entry& entry : entries) order.push_back(entry.position);
  return table.ArrangeRows(order);
}
