#include "business/ledger/account_balances.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_number_index.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/tax/business_text.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/linked_list.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/parallel_parts.h"
#include "foundation/threads/wait_handler.h"

namespace {

void MonthFieldName(int32_t monthIndex, LShortString& name) { LFormatShortText(name, "Balance%d", monthIndex); }

// Postings' effect on an account record, applied to the record as it is on disk: each month's
// amount added to its month balance (BalanceFirst moved back to the earliest of them) and total
// added to TotalBalance.
class LAccountPostingChange : public LRecordChange {
 public:
  struct Month {
    int32_t index;
    int64_t amount;
  };
  LAccountPostingChange(int32_t monthIndex, int64_t month, int64_t total)
      : m_months{{monthIndex, month}}, m_total(total) {}
  LAccountPostingChange(std::vector<Month> months, int64_t total) : m_months(std::move(months)), m_total(total) {}
  bool Apply(LDataRecord& record) override {
    // Every number is read before anything is set, so a damaged one declines the whole change.
    LShortString name;
    std::vector<int64_t> sums(m_months.size());
    int64_t first = 0, total = 0;
    for (size_t i = 0; i < m_months.size(); ++i) {
      int64_t month = 0;
      MonthFieldName(m_months[i].index, name);
      if (!record.ReadInt64ForChange(name, 0, &month) || __builtin_add_overflow(month, m_months[i].amount, &sums[i]))
        return false;
    }
    if (!m_months.empty() && !record.ReadInt64ForChange("BalanceFirst", -1, &first)) return false;
    const bool moveTotal = m_total != 0 || m_months.empty();
    if (moveTotal && (!record.ReadInt64ForChange("TotalBalance", 0, &total) ||
                      __builtin_add_overflow(total, m_total, &total)))
      return false;
    for (size_t i = 0; i < m_months.size(); ++i) {
      MonthFieldName(m_months[i].index, name);
      record.SetInt64(name, sums[i]);
      if (first < 0 || first > m_months[i].index) {
        first = m_months[i].index;
        record.SetInt64("BalanceFirst", first);
      }
    }
    if (moveTotal) record.SetInt64("TotalBalance", total);
    if (!record.GetBool("IsAccountUsed", false)) record.SetString("IsAccountUsed", "1");
    return true;
  }

 private:
  std::vector<Month> m_months;
  int64_t m_total;
};

class LResetTotalChange : public LRecordChange {
 public:
  bool Apply(LDataRecord& record) override {
    int64_t opening = 0;
    if (!record.ReadInt64ForChange("OpeningBalance", 0, &opening)) return false;
    record.SetInt64("TotalBalance", opening);
    return true;
  }
};

// amount times rate; a product that does not fit is held at the limit and sets overflowed.
int64_t Scale(int64_t amount, const LCurrencyRate& rate, bool& overflowed) {
  int64_t out = 0;
  if (LApplyCurrencyRate(amount, rate, out)) return out;
  overflowed = true;
  return amount < 0 ? INT64_MIN : INT64_MAX;
}

// sum += amount, held at the limit and flagged when it does not fit.
void AddCheckedAccountBalances(int64_t& sum, int64_t amount, bool* overflowed) {
  if (!__builtin_add_overflow(sum, amount, &sum)) return;
  sum = amount < 0 ? INT64_MIN : INT64_MAX;
  if (overflowed) *overflowed = true;
}

// A new entry of the result list, linked to nothing.
LAccountBalanceEntry* NewBalanceEntry(const char* number, const char* description, int64_t amount, int type,
                                      int subClass, int classification, bool header) {
  LAccountBalanceEntry* entry = new LAccountBalanceEntry;
  entry->number = number;
  entry->description = description;
  entry->amount = amount;
  entry->type = type;
  entry->subClass = subClass;
  entry->classification = classification;
  entry->header = header;
  return entry;
}

// The order of the result list: ascending strcmp of the account numbers.
bool ByNumber(const LAccountBalanceEntry& a, const LAccountBalanceEntry& b) { return strcmp(a.number, b.number) < 0; }

__int128 PowerOfTen(int32_t exponent) {
  __int128 power = 1;
  for (int32_t i = 0; i < exponent; ++i) power *= 10;
  return power;
}

}  // namespace

bool LParseCurrencyRate(const char* text, const char* decimalSymbol, LCurrencyRate& rate) {
  if (!text) return false;
  const char* at = text;
  while (*at == ' ' || *at == '\t') ++at;
  const size_t symbolLength = decimalSymbol && *decimalSymbol ? strlen(decimalSymbol) : 0;
  int64_t units = 0;
  int32_t decimals = 0, digits = 0;
  bool point = false, anyDigit = false;
  for (;; ++at) {
    if (*at >= '0' && *at <= '9') {
      anyDigit = true;
      if (units == 0 && *at == '0') {
        if (point) ++decimals;  // leading zeros count no significant digit
        continue;
      }
      if (++digits > 18) return false;
      units = units * 10 + (*at - '0');
      if (point) ++decimals;
      continue;
    }
    if (point) break;
    if (*at == '.') {
      point = true;
      continue;
    }
    if (symbolLength && strncmp(at, decimalSymbol, symbolLength) == 0) {
      point = true;
      at += symbolLength - 1;
      continue;
    }
    break;
  }
  while (*at == ' ' || *at == '\t') ++at;
  if (*at || !anyDigit || decimals > 18) return false;
  rate.units = units;
  rate.decimals = decimals;
  return true;
}

bool LApplyCurrencyRate(int64_t amount, const LCurrencyRate& rate, int64_t& out) {
  if (rate.units < 0 || rate.decimals < 0 || rate.decimals > 18) return false;
  if (rate.units == 1 && rate.decimals == 0) {
    out = amount;
    return true;
  }
  // Integer division of __int128 cuts toward zero, as the products of a consolidation are cut.
  const __int128 product = static_cast<__int128>(amount) * rate.units / PowerOfTen(rate.decimals);
  if (product > INT64_MAX || product < INT64_MIN) return false;
  out = static_cast<int64_t>(product);
  return true;
}

namespace {

// The sub-class of an account of that type and number whose SubClass field reads as subClass
// (-1 when it has none).
int SubClassOf(int subClass, int type, const char* number) {
  // A sub-class its type does not have (a damaged field) would drop the account from every
  // section of the income statement: the number decides instead, as for a missing one.
  const int highest = type == 4 ? 1 : type == 5 ? 2 : -1;
  if (subClass >= 0 && (highest < 0 || subClass <= highest)) return subClass;
  if (type == 4) return strncmp(number, "49", 2) == 0 ? 1 : 0;
  if (type == 5) {
    if (strncmp(number, "61", 2) == 0) return 0;
    if (strncmp(number, "69", 2) == 0) return 2;
    return 1;
  }
  return 0;
}

}  // namespace

int GetAccountSubClass(const LDataRecord& account) {
  return SubClassOf(account.GetInt("SubClass", -1), account.GetInt("Type", 0), account.Key());
}

bool AddToAccountMonthBalance(LDataRecord& account, int year, int month, int64_t amount) {
  LAccountPostingChange change(LAccountMonthIndex(year, month), amount, 0);
  return account.CommitWithChange(change);
}

bool ApplyLedgerTransactionToBalances(const char* dataFolder, const LLedgerTransaction& transaction, int sign,
                                      LShortString* failedAccount) {
  return ApplyLedgerTransactionsToBalances(dataFolder, {&transaction}, sign, failedAccount);
}

bool ApplyLedgerTransactionsToBalances(const char* dataFolder, const std::vector<const LLedgerTransaction*>& transactions,
                                       int sign, LShortString* failedAccount) {
  if (failedAccount) failedAccount->Clear();
  LShortString accounts;
  if (!LJoinPathIfFits(accounts, dataFolder, kAccountsTable)) return false;
  // The lines of one account move its record once, by the sums of their months, in the order the
  // accounts first appear: each move is a locked rewrite of the record file, and a document's
  // lines often share their income account. A sum that would overflow is moved in parts.
  struct Move {
    const LShortString* account;
    std::vector<LAccountPostingChange::Month> months;
    int64_t total = 0;
  };
  std::vector<Move> moves;
  std::unordered_map<std::string, size_t> lastMove;  // account -> its last move; npos: it has no record
  constexpr size_t kNoRecord = static_cast<size_t>(-1);
  for (const LLedgerTransaction* transaction : transactions) {
    int year = 0, month = 0;
    LShortString date;
    if (!LCanonicalLedgerDate(transaction->m_date, date, &year, &month)) return false;
    const int32_t index = LAccountMonthIndex(year, month);
    for (const LLedgerLine* line = transaction->m_lines.First(); line; line = line->next) {
      if (line->account.IsEmpty()) continue;
      auto [found, fresh] = lastMove.try_emplace(line->account.c_str(), kNoRecord);
      if (fresh && LRecordExists(accounts, line->account)) {
        found->second = moves.size();
        moves.push_back({&line->account, {}, 0});
      }
      if (found->second == kNoRecord) continue;
      const int64_t amount = sign < 0 ? -line->amount : line->amount;
      Move* move = &moves[found->second];
      auto same = std::find_if(move->months.begin(), move->months.end(),
                               [index](const LAccountPostingChange::Month& m) { return m.index == index; });
      int64_t monthSum = 0, total = 0;
      if (__builtin_add_overflow(move->total, amount, &total) ||
          (same != move->months.end() && __builtin_add_overflow(same->amount, amount, &monthSum))) {
        found->second = moves.size();
        moves.push_back({&line->account, {}, 0});
        move = &moves.back();
        same = move->months.end();
        total = amount;
      }
      move->total = total;
      if (same != move->months.end())
        same->amount = monthSum;
      else
        move->months.push_back({index, amount});
    }
  }
  bool ok = true;
  for (Move& move : moves) {
    LAccountPostingChange change(std::move(move.months), move.total);
    if (!LChangeRecordLocked(accounts, *move.account, change)) {
      if (ok && failedAccount) *failedAccount = *move.account;
      ok = false;
    }
  }
  return ok;
}

void LFreeBusinessRateList(LBusinessRate*& list) { LFreeLinked(list); }

LAccountBalanceRequest::LAccountBalanceRequest(const LProfile& profile) : m_dataFolder(profile.DataFolder()) {}
LAccountBalanceRequest::LAccountBalanceRequest(const char* dataFolder) : m_dataFolder(dataFolder ? dataFolder : "") {}

void AddAccountBalanceEntry(LList<LAccountBalanceEntry>& result, const char* number, const char* description,
                            int64_t amount, int type, int subClass, int classification, bool header, bool* overflowed) {
  for (LAccountBalanceEntry& entry : result) {
    if (entry.number == number && entry.description == description) {
      AddCheckedAccountBalances(entry.amount, amount, overflowed);
      return;
    }
  }
  result.InsertSortedBy(NewBalanceEntry(number, description, amount, type, subClass, classification, header),
                        ByNumber);
}

bool AddLedgerAmountToListedAccount(const LList<LAccountBalanceEntry>& result, const char* number, int64_t amount,
                                    bool* overflowed) {
  for (LAccountBalanceEntry* entry = result.First(); entry; entry = entry->next) {
    if (entry->number == number) {
      AddCheckedAccountBalances(entry->amount, amount, overflowed);
      return true;
    }
  }
  return false;
}

int64_t GetListedAccountBalance(const LList<LAccountBalanceEntry>& result, const char* number) {
  for (const LAccountBalanceEntry* entry = result.First(); entry; entry = entry->next)
    if (entry->number == number) return entry->amount;
  return 0;
}

namespace {

// The reports' header rule: the header's number without its trailing zeros is a prefix of the
// account's number, and the account's number does not begin with the whole header number.
bool FallsUnderHeader(const char* header, const char* number) {
  size_t length = strlen(header);
  size_t stem = length;
  while (stem > 0 && header[stem - 1] == '0') --stem;
  return strncmp(number, header, stem) == 0 && strncmp(number, header, length) != 0;
}

struct PeriodPlan {
  bool includeOpening = true;
  int32_t firstIndex = 0;
  int32_t lastIndex = 0;
  LShortString rangeAFrom, rangeATo, rangeBFrom, rangeBTo;
};

bool PlanPeriod(const LAccountBalanceRequest& request, PeriodPlan& plan) {
  LShortString from, to;
  int fy = 0, fm = 0, fd = 0, ty = 0, tm = 0, td = 0;
  if (!LCanonicalLedgerDate(request.m_toDate, to, &ty, &tm, &td)) return false;
  if (!request.m_fromDate.IsEmpty()) {
    if (!LCanonicalLedgerDate(request.m_fromDate, from, &fy, &fm, &fd)) return false;
    plan.includeOpening = false;
    plan.firstIndex = LAccountMonthIndex(fy, fm);
    if (fd >= 2) {
      ++plan.firstIndex;
      plan.rangeAFrom = from;
      LFormatShortText(plan.rangeATo, "%.4d-%.2d-31", fy, fm);
    }
  }
  plan.lastIndex = LAccountMonthIndex(ty, tm);
  if (td != LGetDaysInMonth(ty, tm)) {
    --plan.lastIndex;
    LFormatShortText(plan.rangeBFrom, "%.4d-%.2d-01", ty, tm);
    plan.rangeBTo = to;
  }
  // Both ends in one month: that month is read from its day files alone.
  if (!plan.rangeAFrom.IsEmpty() && fy == ty && fm == tm) {
    plan.rangeATo = to;
    plan.rangeBFrom.Clear();
    plan.rangeBTo.Clear();
  }
  return true;
}

void ReadLedgerRange(LAccountBalanceRequest& request, const char* dataFolder, const char* from, const char* to,
                     const LCurrencyRate& rate) {
  // Each line finds its account by number at once (the first listed entry of the number, as
  // AddLedgerAmountToListedAccount finds it), not by a walk along the list.
  std::vector<LAccountBalanceEntry*> entries;
  std::vector<std::string> numbers;
  for (LAccountBalanceEntry& entry : request.m_result) {
    entries.push_back(&entry);
    numbers.emplace_back(entry.number.c_str());
  }
  const LAccountNumberIndex listed(numbers);
  // The day files in parts read at once, each summing into sums of its own; the parts' sums are
  // then added in order.
  std::vector<std::string> names;
  LListLedgerDayFiles(dataFolder, from, to, names);
  struct Part {
    std::vector<int64_t> sums;
    bool overflowed = false;
    uint64_t unlisted = 0, malformed = 0, skipped = 0;
  };
  std::vector<Part> parts(LParallelPartCount(names.size(), kLLedgerFilesPerReader, kLLedgerReaders));
  LRunParallelRanges(names.size(), parts.size(), [&](size_t i, size_t first, size_t last) {
    Part& part = parts[i];
    part.sums.assign(entries.size(), 0);
    LLedgerReader reader(LLedgerLineParts::kDateAccountAmount);
    for (bool more = reader.OpenFiles(dataFolder, &names, first, last); more; more = reader.Next()) {
      const LLedgerLine& line = reader.Line();
      if (!request.m_accountFilter.IsEmpty() && !(line.account == request.m_accountFilter)) continue;
      const int32_t place = listed.Find(std::string_view(line.account.c_str(), line.account.Length()));
      const int64_t amount = Scale(line.amount, rate, part.overflowed);
      if (place < 0)
        ++part.unlisted;
      else
        AddCheckedAccountBalances(part.sums[static_cast<size_t>(place)], amount, &part.overflowed);
    }
    part.malformed = reader.MalformedLineCount();
    part.skipped = reader.SkippedFileCount();
  });
  for (const Part& part : parts) {
    for (size_t e = 0; e < entries.size(); ++e) AddCheckedAccountBalances(entries[e]->amount, part.sums[e], &request.m_overflowed);
    request.m_overflowed = request.m_overflowed || part.overflowed;
    request.m_unlistedLines += part.unlisted;
    request.m_malformedLines += part.malformed;
    request.m_skippedFiles += part.skipped;
  }
}

bool Cancelled(LWaitHandler* waitHandler) { return waitHandler && waitHandler->Idle(); }

}  // namespace

void SumAccountBalancesByType(LAccountBalanceRequest& request, const char* headerNumber, int64_t* total, int type,
                              int subClass, int sign, bool bySubClass) {
  LList<LAccountBalanceEntry>& list = request.m_result;
  LAccountBalanceEntry* before = nullptr;  // the last entry kept, none at the start
  for (LAccountBalanceEntry* entry = list.First(); entry; entry = before ? before->next : list.First()) {
    bool matches = entry->type == type && (!headerNumber || !*headerNumber || FallsUnderHeader(headerNumber, entry->number)) &&
                   (!bySubClass || entry->subClass == subClass);
    if (!matches) {
      before = entry;
      continue;
    }
    (void)list.RemoveAfter(before);
    if (entry->header) {
      int64_t nested = 0;
      SumAccountBalancesByType(request, entry->number, &nested, type, entry->subClass, sign, true);
      *total += nested;
      before = nullptr;  // the nested sum may have removed entries after this one
    } else {
      *total += entry->amount * sign;
    }
    delete entry;
  }
}

namespace {

// The fields of an account record that the engine reads, found in one walk over its fields: the
// first field of each name, as the record's getters find it (a getter for each name and month
// would walk the list, or index it, again and again). The values are read as those getters read
// them.
class LAccountRecordFields {
 public:
  void Take(const LDataRecord& record) {
    m_description = m_type = m_subClass = m_classification = m_header = m_opening = m_first = nullptr;
    m_months.clear();
    for (const LDataField* field = record.FirstField(); field; field = field->m_next) {
      const char* name = field->m_name;
      int32_t index = 0;
      if (MonthIndexOfName(name, &index)) {
        m_months.emplace_back(index, field);
        continue;
      }
      const LDataField** slot = SlotOf(name);
      if (slot && !*slot) *slot = field;
    }
    // By month; of two fields of one month the first (kept first by the stable sort) counts.
    std::stable_sort(m_months.begin(), m_months.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_months.erase(std::unique(m_months.begin(), m_months.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   m_months.end());
  }

  void Description(LShortString& out) const {
    if (!m_description || m_description->m_deleted || m_description->m_binary)
      out.Clear();
    else
      out = m_description->m_value.View();
  }
  int Type() const { return Int(m_type, 0); }
  int SubClassField() const { return Int(m_subClass, -1); }
  int Classification() const { return Int(m_classification, 0); }
  bool Header() const { return Int(m_header, 0) != 0; }
  int64_t OpeningBalance() const { return Int64(m_opening, 0); }
  int64_t BalanceFirst(int64_t defaultValue) const { return Int64(m_first, defaultValue); }
  // Adds the month balances from month index from to to, in the order of the months.
  void AddMonths(int64_t from, int64_t to, int64_t& amount, bool* overflowed) const {
    for (const auto& [index, field] : m_months) {
      if (index < from) continue;
      if (index > to) break;
      AddCheckedAccountBalances(amount, Int64(field, 0), overflowed);
    }
  }

 private:
  // True for the name of a month balance, "Balance" and a month index above 0 as the engine
  // writes it (decimal digits, no leading zero).
  static bool MonthIndexOfName(const char* name, int32_t* index) {
    if (strncmp(name, "Balance", 7) != 0 || name[7] < '1' || name[7] > '9') return false;
    int64_t value = 0;
    for (const char* p = name + 7; *p; ++p) {
      if (*p < '0' || *p > '9' || p - name >= 7 + 10) return false;
      value = value * 10 + (*p - '0');
    }
    if (value > INT32_MAX) return false;
    *index = static_cast<int32_t>(value);
    return true;
  }
  const LDataField** SlotOf(const char* name) {
    switch (name[0]) {
      case 'B':
        return strcmp(name, "BalanceFirst") == 0 ? &m_first : nullptr;
      case 'C':
        return strcmp(name, "Classification") == 0 ? &m_classification : nullptr;
      case 'D':
        return strcmp(name, "Description") == 0 ? &m_description : nullptr;
      case 'H':
        return strcmp(name, "Header") == 0 ? &m_header : nullptr;
      case 'O':
        return strcmp(name, "OpeningBalance") == 0 ? &m_opening : nullptr;
      case 'S':
        return strcmp(name, "SubClass") == 0 ? &m_subClass : nullptr;
      case 'T':
        return strcmp(name, "Type") == 0 ? &m_type : nullptr;
      default:
        return nullptr;
    }
  }
  // LDataRecord::GetInt of the field.
  static int Int(const LDataField* field, int defaultValue) {
    if (!field || field->m_deleted || field->m_binary || field->m_value.IsEmpty()) return defaultValue;
    return static_cast<int>(strtol(field->m_value.c_str(), nullptr, 10));
  }
  // LDataRecord::GetInt64 of the field: its text as a short text, empty for a binary field.
  static int64_t Int64(const LDataField* field, int64_t defaultValue) {
    if (!field || field->m_deleted || field->m_binary || field->m_value.IsEmpty()) return defaultValue;
    LShortString text(field->m_value.View());
    return text.IsEmpty() ? defaultValue : LParseInt64(text.c_str());
  }

  const LDataField* m_description = nullptr;
  const LDataField* m_type = nullptr;
  const LDataField* m_subClass = nullptr;
  const LDataField* m_classification = nullptr;
  const LDataField* m_header = nullptr;
  const LDataField* m_opening = nullptr;
  const LDataField* m_first = nullptr;
  std::vector<std::pair<int32_t, const LDataField*>> m_months;
};

// Builds a request's result as AddAccountBalanceEntry does, entry by entry, without walking the
// list for each: an entry of a number and description already listed takes the amount; a new
// one is listed after the last whose number is not greater once Place runs (a stable sort by
// number of the entries before and the new ones, in the order they came).
class LBalanceListBuilder {
 public:
  explicit LBalanceListBuilder(LAccountBalanceRequest& request) : m_request(request) {}
  LBalanceListBuilder(LBalanceListBuilder&&) = default;
  ~LBalanceListBuilder() {
    for (LAccountBalanceEntry* entry : m_new) delete entry;
  }

  void Add(const char* number, const LShortString& description, int64_t amount, int type, int subClass,
           int classification, bool header) {
    std::string key(number);
    key.push_back(0);
    key.append(description.c_str(), description.Length());
    auto [found, fresh] = m_listed.try_emplace(std::move(key), nullptr);
    if (!fresh) {
      AddCheckedAccountBalances(found->second->amount, amount, &m_request.m_overflowed);
      return;
    }
    found->second = NewBalanceEntry(number, description, amount, type, subClass, classification, header);
    m_new.push_back(found->second);
  }

  // Links the entries added since the last call into the request's list.
  void Place() {
    if (m_new.empty()) return;
    LList<LAccountBalanceEntry>& list = m_request.m_result;
    LAccountBalanceEntry* last = nullptr;
    for (LAccountBalanceEntry& entry : list) last = &entry;
    for (LAccountBalanceEntry* entry : m_new) {
      list.InsertAfter(last, entry);
      last = entry;
    }
    m_new.clear();
    (void)list.SortBy(ByNumber);
  }

 private:
  LAccountBalanceRequest& m_request;
  std::unordered_map<std::string, LAccountBalanceEntry*> m_listed;
  std::vector<LAccountBalanceEntry*> m_new;  // owned until Place links them
};

// Fills every request from one pass over each business's account records. The requests share
// their data folder, their list of businesses and their account filter (the first request's are
// read); each has its own period.
bool CalculateTogether(LWaitHandler* waitHandler, LAccountBalanceRequest* const* requests, int count) {
  for (int i = 0; i < count; ++i) {
    LAccountBalanceRequest& request = *requests[i];
    request.m_result.RemoveAll();
    request.m_invalidPeriod = false;
    request.m_overflowed = false;
    request.m_malformedLines = request.m_unlistedLines = request.m_skippedFiles = request.m_skippedBusinesses = 0;
  }
  if (Cancelled(waitHandler)) return true;
  std::vector<PeriodPlan> plans(static_cast<size_t>(count));
  std::vector<LAccountBalanceRequest*> planned;
  for (int i = 0; i < count; ++i) {
    if (PlanPeriod(*requests[i], plans[planned.size()]))
      planned.push_back(requests[i]);
    else
      requests[i]->m_invalidPeriod = true;
  }
  if (planned.empty()) return false;
  const LAccountBalanceRequest& shared = *planned[0];
  auto skipBusiness = [&]() {
    for (LAccountBalanceRequest* request : planned) ++request->m_skippedBusinesses;
  };
  std::vector<LBalanceListBuilder> builders;
  builders.reserve(planned.size());
  for (LAccountBalanceRequest* request : planned) builders.emplace_back(*request);
  LAccountRecordFields fields;
  LBusinessRate own;
  own.dataFolder = shared.m_dataFolder;
  const LBusinessRate* businesses = shared.m_businesses ? shared.m_businesses : &own;
  for (const LBusinessRate* business = businesses; business; business = business->next) {
    LShortString folder;
    if (business == &own) {
      folder = own.dataFolder;
    } else if (!LResolveBusinessFolder(business->dataFolder, folder)) {
      skipBusiness();
      continue;
    }
    LShortString accounts;
    if (!LJoinPathIfFits(accounts, folder, kAccountsTable)) {
      skipBusiness();
      continue;
    }
    {
      LDataTableScan scan(accounts);
      for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
        if (!shared.m_accountFilter.IsEmpty() && !(shared.m_accountFilter == record.Key())) continue;
        fields.Take(record);
        LShortString description;
        fields.Description(description);
        const int type = fields.Type(), subClass = SubClassOf(fields.SubClassField(), type, record.Key());
        const int classification = fields.Classification();
        const bool header = fields.Header();
        for (size_t i = 0; i < planned.size(); ++i) {
          LAccountBalanceRequest& request = *planned[i];
          const PeriodPlan& plan = plans[i];
          int64_t amount = plan.includeOpening ? fields.OpeningBalance() : 0;
          int64_t first = fields.BalanceFirst(plan.firstIndex);
          if (first > 0)
            fields.AddMonths(first > plan.firstIndex ? first : plan.firstIndex, plan.lastIndex, amount,
                             &request.m_overflowed);
          builders[i].Add(record.Key(), description, Scale(amount, business->rate, request.m_overflowed), type,
                          subClass, classification, header);
        }
      }
    }
    for (LBalanceListBuilder& builder : builders) builder.Place();
    if (Cancelled(waitHandler)) return true;
    for (size_t i = 0; i < planned.size(); ++i) {
      LAccountBalanceRequest& request = *planned[i];
      const PeriodPlan& plan = plans[i];
      if (!plan.rangeAFrom.IsEmpty()) ReadLedgerRange(request, folder, plan.rangeAFrom, plan.rangeATo, business->rate);
      if (!plan.rangeBFrom.IsEmpty()) ReadLedgerRange(request, folder, plan.rangeBFrom, plan.rangeBTo, business->rate);
    }
  }
  return false;
}

}  // namespace

bool CalculateAccountBalances(LWaitHandler* waitHandler, LAccountBalanceRequest& request) {
  LAccountBalanceRequest* requests[] = {&request};
  return CalculateTogether(waitHandler, requests, 1);
}

namespace {

// A figure of the balance engine over the whole books, kept for the process while the change
// stamps of the account records and of the ledger's day files stand: what names the figure and its
// dates. compute leaves text empty when there is no figure.
void KeptBooksFigure(const char* dataFolder, const std::string& what, const std::function<void(std::string&)>& compute,
                     std::string& text) {
  LShortString accounts, ledger;
  if (!LJoinPathIfFits(accounts, dataFolder, kAccountsTable) || !GetLedgerFolder(dataFolder, ledger)) {
    accounts.Clear();
    ledger.Clear();
  }
  LKeptTableFigure({accounts.c_str(), ledger.c_str()}, what.c_str(), compute, text);
}

// Reads count numbers written by KeptBooksFigure, separated by one blank.
bool ReadKeptFigures(const std::string& text, int64_t* values, int count) {
  const char* at = text.data();
  const char* end = at + text.size();
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (at == end || *at++ != ' ')) return false;
    const std::from_chars_result read = std::from_chars(at, end, values[i]);
    if (read.ec != std::errc()) return false;
    at = read.ptr;
  }
  return at == end;
}

}  // namespace

bool CalculateBooksFigures(const char* dataFolder, LBooksFigureQuery* queries, int count) {
  std::vector<LShortString> from(static_cast<size_t>(count)), to(static_cast<size_t>(count));
  std::string what;
  for (int i = 0; i < count; ++i) {
    LFormatDate(queries[i].to, to[i]);
    if (i > 0) what += ", ";
    if (queries[i].netAssets) {
      what += std::string("net assets ") + to[i].c_str();
    } else {
      LFormatDate(queries[i].from, from[i]);
      what += std::string("income and expenses ") + from[i].c_str() + " " + to[i].c_str();
    }
  }
  // The kept text holds a line for each query: its figures separated by one blank, or nothing
  // when it has none.
  std::string kept;
  KeptBooksFigure(dataFolder, what, [&](std::string& text) {
    std::vector<std::unique_ptr<LAccountBalanceRequest>> requests;
    std::vector<LAccountBalanceRequest*> pointers;
    for (int i = 0; i < count; ++i) {
      requests.push_back(std::make_unique<LAccountBalanceRequest>(dataFolder));
      if (!queries[i].netAssets) requests.back()->m_fromDate = from[i];
      requests.back()->m_toDate = to[i];
      pointers.push_back(requests.back().get());
    }
    (void)CalculateTogether(nullptr, pointers.data(), count);
    for (int i = 0; i < count; ++i) {
      LAccountBalanceRequest& request = *requests[static_cast<size_t>(i)];
      if (i > 0) text.push_back('\n');
      if (queries[i].netAssets) {
        if (request.m_invalidPeriod || request.m_overflowed) continue;
        int64_t total = 0;
        SumAccountBalancesByType(request, nullptr, &total, 1, 0, 1, false);
        SumAccountBalancesByType(request, nullptr, &total, 2, 0, 1, false);
        text += std::to_string(total);
      } else {
        if (request.m_invalidPeriod) continue;
        int64_t in = 0, out = 0;
        SumAccountBalancesByType(request, nullptr, &in, 4, 0, -1, true);
        SumAccountBalancesByType(request, nullptr, &in, 4, 1, -1, true);
        for (int subClass = 0; subClass <= 2; ++subClass)
          SumAccountBalancesByType(request, nullptr, &out, 5, subClass, 1, true);
        text += std::to_string(in) + ' ' + std::to_string(out);
      }
    }
  }, kept);
  std::vector<std::string> lines(1);
  for (char c : kept) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  bool all = true;
  for (int i = 0; i < count; ++i) {
    LBooksFigureQuery& query = queries[i];
    int64_t figures[2] = {0, 0};
    query.ok = static_cast<size_t>(i) < lines.size() &&
               ReadKeptFigures(lines[static_cast<size_t>(i)], figures, query.netAssets ? 1 : 2);
    query.income = query.expenses = query.profit = query.netAssetsTotal = 0;
    if (query.ok && query.netAssets) {
      query.netAssetsTotal = figures[0];
    } else if (query.ok) {
      query.income = figures[0];
      query.expenses = figures[1];
      query.profit = figures[0] - figures[1];
    }
    all = all && query.ok;
  }
  return all;
}

bool CalculateIncomeExpensesAndProfit(const char* dataFolder, LTime from, LTime to, int64_t* income, int64_t* expenses,
                                      int64_t* profit) {
  LBooksFigureQuery query;
  query.from = from;
  query.to = to;
  if (!CalculateBooksFigures(dataFolder, &query, 1)) return false;
  *income = query.income;
  *expenses = query.expenses;
  *profit = query.profit;
  return true;
}

bool CalculateNetAssets(const char* dataFolder, LTime now, int64_t* netAssets) {
  LBooksFigureQuery query;
  query.netAssets = true;
  query.to = now;
  if (!CalculateBooksFigures(dataFolder, &query, 1)) return false;
  *netAssets = query.netAssetsTotal;
  return true;
}

int64_t GetCashAccountBalance(const char* dataFolder, int index, LShortString& description) {
  description.Clear();
  LShortString accounts;
  if (!LJoinPathIfFits(accounts, dataFolder, kAccountsTable)) return 0;
  // The scan is taken again only after a change of the table: the kept text holds the balance,
  // a line break and the description, or nothing when there is no such account.
  std::string kept;
  LKeptTableFigure({accounts.c_str()}, ("cash account " + std::to_string(index)).c_str(), [&](std::string& text) {
    // The cash accounts in the order of their numbers (the table's own order), whatever order the
    // folder lists its files in: the first is the bank account a new chart starts with.
    struct Cash {
      std::string number, text;
    };
    std::vector<Cash> found;
    LDataTableScan scan(accounts);
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      if (!record.GetBool("Cash", false) || record.GetBool("Deleted", false)) continue;
      LShortString name;
      record.GetString("Description", "", name);
      name.Truncate(LUtf8CutLength(name.c_str(), name.Length(), 19));
      found.push_back({record.Key(), std::to_string(record.GetInt64("TotalBalance", 0)) + '\n' + name.c_str()});
    }
    std::stable_sort(found.begin(), found.end(), [](const Cash& a, const Cash& b) { return a.number < b.number; });
    if (index >= 0 && static_cast<size_t>(index) < found.size()) text = found[static_cast<size_t>(index)].text;
  }, kept);
  const size_t cut = kept.find('\n');
  if (cut == std::string::npos) return 0;
  description = kept.c_str() + cut + 1;
  return std::strtoll(kept.c_str(), nullptr, 10);
}

bool CreateOrRestoreAccount(const char* dataFolder, const char* number, const char* description, int type, bool cash,
                            int subClass, int classification) {
  LShortString accounts;
  if (!number || !*number || !LOpenTable(accounts, dataFolder, kAccountsTable, "ID")) return false;
  LDataRecord record;
  if (record.Load(accounts, number)) {
    if (record.GetBool("Deleted", false)) record.SetString("Deleted", "0");
    return record.Commit();
  }
  record.Bind(accounts, number);
  record.SetString("Description", description ? description : "");
  record.SetInt("Type", type);
  record.SetString("Header", "0");
  record.SetString("Cash", cash ? "1" : "0");
  record.SetInt("Classification", classification);
  record.SetInt("SubClass", subClass);
  return record.Commit();
}

bool AreDefaultAccountsMissing(const LProfile& profile) {
  if (!profile.IsOpen()) return true;
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LShortString accounts;
  if (!LJoinPathIfFits(accounts, profile.DataFolder(), kAccountsTable)) return true;
  for (int kind = kAccountDeposit; kind <= kAccountExpense; ++kind) {
    if (kind == kAccountSalesTaxPaid && !options.GetBool("TrackTaxPaid", IsCountryNotUSOrHK())) continue;
    LShortString number;
    GetDefaultAccount(options, profile, kind, number);
    if (number.IsEmpty() || !LRecordExists(accounts, number)) return true;
  }
  return false;
}
