// Evaluating a report form: the first pass over the plain fields, the expression passes in the
// order of their references (after the circular check), the field kinds one by one, the output
// text, and the sample form.
#include "reports/forms/form_evaluation.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/period_bounds.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/files/file_ops.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "reports/forms/amount_expression.h"
#include "reports/report_accounts.h"
#include "reports/report_support.h"
#include "reports/statement_balances.h"

namespace {

constexpr const char* kCircular = "Unable to evaluate the expression. Circular dependency detected.";
constexpr const char* kUnrecognized = "Unable to substitute the expression. Unrecognized field name(s) detected.";
constexpr const char* kTooLong = "Unable to substitute the expression. It is too long once the field values are filled in.";
constexpr const char* kAmountTooLarge = "The amount is too large to be shown.";
constexpr const char* kSumTooLarge = "The amounts are too large to add up.";
constexpr const char* kIntervalTooSmall = "The rounding interval is smaller than one unit of the currency.";
constexpr const char* kNoPeriodStart = "The form has no PERIODSTART field to take the period's start from.";
constexpr const char* kNoPeriodEnd = "The form has no PERIODEND field to take the period's end from.";
constexpr const char* kInvalidTrueFalse = "Invalid True/False value. Please re-enter.";

// The position plus one is the type number that EvaluateAccountField compares with each account's
// type, INCOME being 4, so the order is fixed.
const char* const kFormEvaluationTypeWords[] = {"ASSET", "LIABILITY", "EQUITY", "INCOME", "EXPENSE"};

// With an empty error this is the reset at the start of an evaluation, so that an early return
// leaves no old figures. An expression that names a failed field computes with its 0.
void Fail(LTemplateReportField& field, const char* error) {
  field.error = error;
  field.amount = 0;
  field.result.Clear();
}

// The amount as a number for an expression: "0", the whole amount without currency digits,
// otherwise units, the separator and the fraction in at least six places ("-1.500000").
std::string AmountAsNumber(int64_t amount, int digits, char separator) {
  if (amount == 0) return "0";
  const bool negative = amount < 0;
  // Negating as unsigned gives the right size for INT64_MIN too, which has no positive int64_t.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::string out = negative ? "-" : "";
  if (digits <= 0) return out + std::to_string(magnitude);
  const uint64_t unit = kLPowersOfTen[std::min(digits, 18)];
  std::string fraction = std::to_string(magnitude % unit);
  // Zeros in front keep the place value: 105 with two digits has the fraction "5", which becomes
  // "05" and then "050000", so the number is "1.050000".
  fraction.insert(0, static_cast<size_t>(std::min(digits, 18)) - fraction.size(), '0');
  while (fraction.size() < 6) fraction += '0';
  return out + std::to_string(magnitude / unit) + separator + fraction;
}

}  // namespace

// The balances of the periods an evaluation asks for: one run of the balance engine per distinct
// period, and the chart of accounts read once.
class LFormBalances {
 public:
  explicit LFormBalances(const LProfile& profile) : m_business(profile) {}

  const LReportAccounts& Accounts() {
    if (!m_accounts) m_accounts = std::make_unique<LReportAccounts>(m_business);
    return *m_accounts;
  }
  // Every account's balance from `from` (empty: the beginning of the books) to `to`; null with
  // the reason when the figures cannot be had whole.
  const std::unordered_map<std::string, int64_t>* Period(const std::string& from, const std::string& to,
                                                         std::string& problem) {
    // A failed period is kept like a good one, so its problem is given again without a new run.
    // The returned pointer stays valid while this object lives, because std::map does not move its
    // entries when others are added.
    auto found = m_periods.find({from, to});
    if (found == m_periods.end()) {
      Entry entry;
      LStatementBalances balances;
      entry.ok = balances.Load(m_business, nullptr, from.c_str(), to.c_str());
      entry.problem = balances.Problem();
      for (const LStatementAccount& account : balances.Accounts()) entry.amounts.emplace(account.number, account.amount);
      ++m_runs;
      found = m_periods.emplace(std::make_pair(from, to), std::move(entry)).first;
    }
    problem = found->second.problem;
    return found->second.ok ? &found->second.amounts : nullptr;
  }
  int Runs() const { return m_runs; }

 private:
  struct Entry {
    bool ok = false;
    std::string problem;
    std::unordered_map<std::string, int64_t> amounts;
  };
  const LProfile& m_business;
  std::unique_ptr<LReportAccounts> m_accounts;
  std::map<std::pair<std::string, std::string>, Entry> m_periods;
  int m_runs = 0;
};

namespace {

// For each field, whether following the names of its value (through expression fields) reaches
// a cycle, and the expression fields in an order in which every field comes after the fields it
// names. Tarjan's strongly connected components, iteratively, so that no chain of fields can
// exhaust the stack: components come out after every component they reach.
struct LReferenceGraph {
  std::vector<char> circular;
  std::vector<size_t> order;

  explicit LReferenceGraph(const std::vector<LTemplateReportField>& fields,
                           const std::unordered_map<std::string, size_t>& byName) {
    const size_t n = fields.size();
    std::vector<std::vector<size_t>> edges(n);
    for (size_t i = 0; i < n; ++i) {
      // Fields of other kinds get no edges and are leaves. A name that belongs to no field is
      // skipped here and makes SubstituteFieldNames fail later.
      if (!LIsExpressionFieldType(fields[i].type)) continue;
      for (const std::string& name : LCollectFieldNames(fields[i].value.c_str())) {
        auto found = byName.find(name);
        if (found != byName.end()) edges[i].push_back(found->second);
      }
    }
    constexpr size_t kNone = static_cast<size_t>(-1);
    // index numbers the fields by first visit, low is the smallest index a field is known to reach
    // among those still on the stack, and component numbers the finished groups.
    std::vector<size_t> index(n, kNone), low(n, 0), component(n, kNone);
    std::vector<char> onStack(n, 0);
    circular.assign(n, 0);
    std::vector<size_t> stack;
    std::vector<std::pair<size_t, size_t>> calls;  // node, next edge
    size_t counter = 0, components = 0;
    for (size_t root = 0; root < n; ++root) {
      if (index[root] != kNone) continue;
      auto enter = [&](size_t v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = 1;
        calls.emplace_back(v, 0);
      };
      enter(root);
      while (!calls.empty()) {
        const size_t v = calls.back().first;
        const size_t e = calls.back().second;
        if (e < edges[v].size()) {
          // The edge counter moves on before enter is called, because enter can reallocate calls;
          // v and e are copies for the same reason.
          ++calls.back().second;
          const size_t w = edges[v][e];
          if (index[w] == kNone) {
            enter(w);
          } else if (onStack[w]) {
            // A visited field that has left the stack belongs to a finished component; letting it
            // lower low would tie v to a group that cannot reach back to it.
            low[v] = std::min(low[v], index[w]);
          }
          continue;
        }
        calls.pop_back();
        if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
        // When the two are equal, v is the first visited member of its component, and everything
        // from v up on the stack belongs to it. Otherwise v stays on the stack until that first
        // member is done.
        if (low[v] != index[v]) continue;
        std::vector<size_t> members;
        size_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = 0;
          component[w] = components;
          members.push_back(w);
        } while (w != v);
        // More than one member, a field that names itself, or a name in a finished circular
        // component makes the whole component circular. Finished components are already judged, as
        // they come out first. With A naming B, and B and C naming each other, B and C are marked
        // first and A after them.
        bool bad = members.size() > 1;
        for (size_t m : members) {
          for (size_t to : edges[m]) bad = bad || to == m || (component[to] != components && circular[to]);
        }
        for (size_t m : members) {
          circular[m] = bad;
          if (LIsExpressionFieldType(fields[m].type)) order.push_back(m);
        }
        ++components;
      }
    }
  }
};

}  // namespace

// Returns 1 as soon as the handler's Idle returns true, with the fields handled so far already
// changed, and 0 when it has run to the end. Plain fields are settled first because the
// expressions are computed from their amounts.
int LTemplateReport::Evaluate(LWaitHandler* waitHandler) {
  if (m_fields.empty()) return 0;
  LBlockingWaitHandler never;
  LWaitHandler* handler = waitHandler ? waitHandler : &never;
  LFormBalances balances(m_business);
  const size_t n = m_fields.size();
  LDataRecord company;
  bool companyRead = false;
  size_t handled = 0;
  for (LTemplateReportField& field : m_fields) {
    if (handler->Idle()) return 1;
    if (LIsExpressionFieldType(field.type)) continue;
    switch (field.type) {
      case kFieldCurrency:
        field.error.Clear();
        field.amount = m_business.ParseMoney(field.value.c_str());
        FormatMoney(field.amount, field.result);
        break;
      case kFieldTrueFalse: {
        Fail(field, "");
        LShortString message;
        if (ValidateTrueFalseValue(field.value.c_str(), message)) {
          const std::vector<std::string> parts = LSplitFieldValue(field.value.c_str());
          // True is worth the money amount "1" and not one minor unit, so an expression that names
          // the field reads a 1: with two currency digits the amount 100 is written as "1.000000".
          field.amount = parts[0] == "1" ? m_business.ParseMoney("1") : 0;
          std::string name = parts.size() > 1 ? parts[1] : "";
          LCopyFirstCharacters(field.result, name.c_str(), 21);
        } else {
          field.error = kInvalidTrueFalse;
        }
        break;
      }
      case kFieldAccount:
        LWaitHandler::FormatStatusText(handler, 1, "Processing account field: %s", field.name.c_str());
        if (!field.value.IsEmpty()) EvaluateAccountField(field, balances);
        break;
      case kFieldText:
        field.result = field.value;
        break;
      case kFieldBuiltIn:
        if (field.name == "PERIODSTART" || field.name == "PERIODEND") {
          FormatPrintedDateForProfile(m_business, field.value.c_str(), field.result);
        } else if (field.name == "COMPANYNAME" || field.name == "COMPANYADDR") {
          // Both company fields share one read, made only when the form has one of them.
          if (!companyRead) (void)LReadMiscRecord(m_business, "Company", company);
          companyRead = true;
          company.GetString(field.name == "COMPANYNAME" ? "Name" : "Address", "", field.result);
        }
        break;
      default:
        break;
    }
    ++handled;
    handler->SetProgress(static_cast<double>(handled) / static_cast<double>(n + 1));
  }
  handler->SetStatusText("Processing expressions...", 1);

  std::unordered_map<std::string, size_t> byName;
  // emplace keeps the first field of a name, as it does in BuildOutputText, so a duplicate name
  // means the same field in expressions and in the text.
  for (size_t i = 0; i < n; ++i) byName.emplace(m_fields[i].name.c_str(), i);
  // The index is a local variable, so each return from here on must first set the member back to
  // null. While it is set, SubstituteFieldNames looks names up in it instead of calling FindField.
  m_evaluationIndex = &byName;
  const LReferenceGraph graph(m_fields, byName);
  // In reference order every field's names have their final amounts before it is computed, so the
  // first pass settles every amount and the second confirms it; the passes are still repeated
  // while one changes anything, at most once per field more.
  bool changed = true;
  for (size_t pass = 0; changed && pass <= n + 1; ++pass) {
    changed = false;
    for (size_t i : graph.order) {
      if (handler->Idle()) {
        m_evaluationIndex = nullptr;
        return 1;
      }
      LTemplateReportField& field = m_fields[i];
      if (graph.circular[i]) {
        // An expression field that names this one is marked circular as well, so the 0 set here
        // enters no other field's amount.
        Fail(field, kCircular);
        continue;
      }
      const int64_t before = field.amount;
      if (field.type == kFieldExpression) {
        field.amount = EvaluateAmountExpression(field.value.c_str(), field.error);
        if (field.error.IsEmpty()) {
          FormatMoney(field.amount, field.result);
        } else {
          field.result.Clear();
        }
      } else if (field.type == kFieldComparison) {
        EvaluateComparisonField(field);
      } else if (field.type == kFieldRounding) {
        EvaluateRoundingField(field);
      }
      if (field.amount != before) changed = true;
    }
  }
  m_evaluationIndex = nullptr;
  if (handler->Idle()) return 1;
  handler->SetStatusText("Processing form text...", 1);
  handler->SetProgress(static_cast<double>(handled + 1) / static_cast<double>(n + 1));
  m_balanceRuns = balances.Runs();
  BuildOutputText();
  return 0;
}

bool LTemplateReport::SubstituteFieldNames(const char* text, LShortString& out, bool* tooLong) const {
  out.Clear();
  if (tooLong) *tooLong = false;
  const char separator = DecimalSeparator();
  const int digits = m_business.CurrencyDigits();
  std::string result;
  for (const char* p = text ? text : ""; *p;) {
    // A name starts with a letter and runs on over letters and digits. With two currency digits,
    // "Income - Expense" for the amounts 150000 and 20000 becomes "1500.000000 - 200.000000". An
    // unknown name is copied as it is, so that the character check at the end refuses its letters.
    const bool letter = (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z');
    if (!letter) {
      result += *p++;
      continue;
    }
    const char* start = p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')) ++p;
    const std::string name(start, static_cast<size_t>(p - start));
    const LTemplateReportField* field = nullptr;
    if (m_evaluationIndex) {
      auto found = m_evaluationIndex->find(name);
      if (found != m_evaluationIndex->end()) field = &m_fields[found->second];
    } else {
      field = FindField(name.c_str());
    }
    result += field ? AmountAsNumber(field->amount, digits, separator) : name;
    if (result.size() > LShortString::kMaxLength) break;
  }
  // A longer text is never cut: that could end inside a number and make another one.
  if (result.size() > LShortString::kMaxLength) {
    if (tooLong) *tooLong = true;
    return false;
  }
  // tooLong stays false on this path, which lets the caller tell the two failures apart; out is
  // empty in both.
  if (!HasOnlyExpressionCharacters(result, separator, false)) return false;
  out = result.c_str();
  return true;
}

// 0 is also a proper amount, so a caller has to test error and not the returned number.
int64_t LTemplateReport::EvaluateAmountExpression(const char* text, LShortString& error) const {
  error.Clear();
  LShortString substituted;
  bool tooLong = false;
  if (!SubstituteFieldNames(text, substituted, &tooLong)) {
    error = tooLong ? kTooLong : kUnrecognized;
    return 0;
  }
  const LExpressionResult result = EvaluateExpression(substituted.View(), DecimalSeparator());
  if (!result.error.IsEmpty()) {
    error = result.error;
    return 0;
  }
  int64_t amount = 0;
  // Two thirds with two digits is 0.666666666667 and is cut to 66 minor units, while 1 / 3 * 3 is
  // 0.999999999999, rounds to 1 and gives 100.
  if (!LDecimalToMinorUnits(result.value, m_business.CurrencyDigits(), amount)) {
    error = kAmountTooLarge;
    return 0;
  }
  return amount;
}

void LTemplateReport::EvaluateComparisonField(LTemplateReportField& field) {
  Fail(field, "");
  if (!ValidateComparisonValue(field.value.c_str(), field.error)) return;
  const std::vector<std::string> parts = LSplitFieldValue(field.value.c_str());
  int64_t amounts[4] = {};
  // Part 1 is the operator and is skipped here. All four expressions are computed before the
  // comparison, so an error in the branch that is not chosen fails the field as well.
  // "Income:>:Expense:Income - Expense:0" with 500.00 and 300.00 gives 200.00.
  const size_t index[4] = {0, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    amounts[i] = EvaluateAmountExpression(parts[index[i]].c_str(), field.error);
    if (!field.error.IsEmpty()) {
      field.amount = 0;
      return;
    }
  }
  const std::string& op = parts[1];
  const int64_t left = amounts[0], right = amounts[1];
  const bool holds = op == "==" ? left == right
                     : op == "!=" ? left != right
                     : op == ">"  ? left > right
                     : op == "<"  ? left < right
                     : op == ">=" ? left >= right
                                  : left <= right;
  field.amount = holds ? amounts[2] : amounts[3];
  FormatMoney(field.amount, field.result);
}

// The rounding in 128 bits: a and the interval are 64-bit, so every step fits.
static __int128 RoundWide(__int128 a, __int128 b, char rule) {
  // b must be above zero. The remainder takes the sign of a, so a - r is the multiple below a
  // positive a but the one above a negative a, where b comes off once more. With b 100, 250 lies
  // between 200 and 300, and -250 between -300 and -200.
  const __int128 r = a - b * (a / b);
  if (r == 0) return a;
  __int128 lower = a - r;
  if (a < 0) lower -= b;
  const __int128 upper = lower + b;
  // 'U' takes the upper multiple; 'd' and 'u' take the nearer one and differ only at the exact
  // half, where 250 gives 200 with 'd' and 300 with 'u', and -250 gives -300 and -200. Any other
  // rule takes the lower multiple.
  switch (rule) {
    case 'U':
      return upper;
    case 'd':
      return upper - a < a - lower ? upper : lower;
    case 'u':
      return upper - a <= a - lower ? upper : lower;
    default:
      return lower;
  }
}

// Clamps a result that leaves 64 bits, where EvaluateRoundingField reports an error instead. An
// interval of zero or less returns a unchanged, which also keeps RoundWide from dividing by zero.
int64_t LTemplateReport::RoundToInterval(int64_t a, int64_t interval, char rule) {
  if (interval <= 0) return a;
  const __int128 rounded = RoundWide(a, interval, rule);
  if (rounded > INT64_MAX) return INT64_MAX;
  if (rounded < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(rounded);
}

void LTemplateReport::EvaluateRoundingField(LTemplateReportField& field) {
  Fail(field, "");
  if (!ValidateRoundingValue(field.value.c_str(), field.error)) return;
  const std::vector<std::string> parts = LSplitFieldValue(field.value.c_str());
  const int64_t a = EvaluateAmountExpression(parts[2].c_str(), field.error);
  if (!field.error.IsEmpty()) return;
  // The product is formed in 128 bits and divided last, so no fraction is lost early. An interval
  // read as 100 with a currency unit of 100 gives 100 minor units; 50 with a unit of 1 gives 0,
  // which must be refused before RoundWide divides by it.
  const __int128 b = static_cast<__int128>(LReadRoundingInterval(parts[1], DecimalSeparator())) * CurrencyUnit() / 100;
  if (b <= 0) {
    Fail(field, kIntervalTooSmall);
    return;
  }
  const __int128 rounded = RoundWide(a, b, parts[0][0]);
  if (rounded > INT64_MAX || rounded < INT64_MIN) {
    Fail(field, kAmountTooLarge);
    return;
  }
  field.amount = static_cast<int64_t>(rounded);
  FormatMoney(field.amount, field.result);
}

void LTemplateReport::EvaluateAccountField(LTemplateReportField& field, LFormBalances& balances) {
  Fail(field, "");
  // Lent for the validation call only: the chart belongs to balances, which lives no longer than
  // Evaluate, so the member must not keep the pointer.
  m_evaluationAccounts = &balances.Accounts();
  const bool valid = ValidateAccountValue(field.value.c_str(), field.error);
  m_evaluationAccounts = nullptr;
  if (!valid) return;
  const std::vector<std::string> parts = LSplitFieldValue(field.value.c_str());
  const std::string account = parts[0];
  std::string start = parts.size() > 1 ? parts[1] : "";
  std::string end = parts.size() > 2 ? parts[2] : "";
  // The two period words are replaced by the raw value of the field and not by its result, which
  // is formatted for print. A form without such a field fails only the accounts that name it.
  for (auto [part, name, missing] : {std::make_tuple(&start, "PERIODSTART", kNoPeriodStart),
                                     std::make_tuple(&end, "PERIODEND", kNoPeriodEnd)}) {
    if (*part != name) continue;
    const LTemplateReportField* period = FindField(name);
    if (!period) {
      Fail(field, missing);
      return;
    }
    *part = period->value.c_str();
  }
  if (end.empty() && !start.empty()) {
    // The balance at the start of the period is the balance at the close of the day before it.
    LTime time = 0;
    LParseDate(&time, start.c_str());
    LShortString dayBefore;
    LFormatReportDayBefore(time, dayBefore);
    // A start of 1 January becomes an end of 31 December, and the emptied start lets the balance
    // run from the beginning of the books.
    end = dayBefore.c_str();
    start.clear();
  }
  // 0 means that the first part is none of the five words and is looked up as a single account.
  int type = 0;
  for (int i = 0; i < 5; ++i)
    if (account == kFormEvaluationTypeWords[i]) type = i + 1;
  std::string problem;
  const std::unordered_map<std::string, int64_t>* amounts = balances.Period(start, end, problem);
  if (!amounts) {
    Fail(field, problem.c_str());
    return;
  }
  // An account without a figure in a period that was loaded whole counts as 0 and is no error.
  auto amountOf = [&](const std::string& number) {
    auto found = amounts->find(number);
    return found == amounts->end() ? int64_t{0} : found->second;
  };
  int64_t sum = 0;
  int signType = type;
  if (type) {
    for (const LReportAccount& each : balances.Accounts().All()) {
      if (each.deleted || each.type != type) continue;
      // The check is made at each addition, so an overflow on the way fails the field even if
      // later accounts would bring the sum back.
      if (__builtin_add_overflow(sum, amountOf(each.number), &sum)) {
        Fail(field, kSumTooLarge);
        return;
      }
    }
  } else {
    sum = amountOf(account);
    const LReportAccount* record = balances.Accounts().Find(account.c_str());
    signType = record ? record->type : 0;
  }
  // The sign is turned once, on the finished sum. INT64_MIN has no positive counterpart and is
  // refused first.
  if (sum != 0 && LReadsReversed(signType)) {
    if (sum == INT64_MIN) {
      Fail(field, kAmountTooLarge);
      return;
    }
    sum = -sum;
  }
  field.amount = sum;
  FormatMoney(field.amount, field.result);
}

void LTemplateReport::BuildOutputText() {
  m_output.clear();
  if (m_text.empty()) return;
  std::unordered_map<std::string_view, const LTemplateReportField*> byName;
  // The keys are views into the fields' own names, so m_fields must not change while this map is
  // in use.
  for (const LTemplateReportField& field : m_fields) byName.emplace(field.name.View(), &field);
  const std::string& text = m_text;
  m_output.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '[') {
      m_output += text[i++];
      continue;
    }
    // The window of 23 characters holds both brackets and a name of at most 21, so an unclosed "["
    // costs a short search and not one to the end of the text.
    const size_t limit = std::min(text.size(), i + 23);
    size_t close = i + 1;
    while (close < limit && text[close] != ']') ++close;
    if (close < limit) {
      auto found = byName.find(std::string_view(text).substr(i + 1, close - i - 1));
      if (found != byName.end()) {
        // A result is pasted without being scanned again, so brackets inside a text field's value
        // stay as they are. A failed field has an empty result and leaves nothing in its place.
        m_output += found->second->result.c_str();
        i = close + 1;
        continue;
      }
    }
    // No field has that name, so the bracket is ordinary text and the scan goes on right after it:
    // "[[Income]" still gives "[" and the result of Income.
    m_output += '[';
    ++i;
  }
}

// name is filled only after the form has been saved, so each false return leaves it empty.
bool LTemplateReport::CreateDefaultForm(LShortString& name, LTime now) {
  name.Clear();
  LShortString candidate, path;
  for (int number = 1; number < 100000; ++number) {
    LFormatToBuffer(candidate.Buffer(), LShortString::kSize, "Form%d", number);
    if (!GetFilePath(candidate.c_str(), path)) return false;
    if (!LFileExists(path.c_str())) break;
  }
  Reset(candidate.c_str());
  LPeriod period;
  if (!GetPreviousFiscalYearRange(&period, now, m_business)) return false;
  LShortString first, last;
  LFormatDate(period.m_start, first);
  LFormatDate(period.m_end, last);
  const char separator[2] = {DecimalSeparator(), 0};
  // Written with the profile's own separator, because EvaluateRoundingField reads the interval
  // with it: "u:1.00:TEquities" or "u:1,00:TEquities".
  const std::string rounding = std::string("u:1") + separator + "00:TEquities";
  const struct {
    const char* name;
    int32_t type;
    const char* value;
    const char* description;
  } fields[] = {
      {"PERIODSTART", kFieldBuiltIn, first.c_str(), ""},
      {"PERIODEND", kFieldBuiltIn, last.c_str(), ""},
      {"COMPANYNAME", kFieldBuiltIn, "", ""},
      {"COMPANYADDR", kFieldBuiltIn, "", ""},
      {"Field1", kFieldAccount, "ASSET:PERIODSTART:PERIODEND", "Assets gain"},
      {"Field2", kFieldAccount, "LIABILITY:PERIODSTART:PERIODEND", "Liabilities"},
      {"Income", kFieldAccount, "INCOME:PERIODSTART:PERIODEND", "Income"},
      {"Expense", kFieldAccount, "EXPENSE:PERIODSTART:PERIODEND", "Expense"},
      {"Profit", kFieldComparison, "Income:>:Expense:Income - Expense:0", "Profit over the period"},
      {"Loss", kFieldComparison, "Income:<:Expense:Expense - Income:0", "Loss over the period"},
      {"Field5", kFieldAccount, "ASSET::PERIODEND", "Total Assets"},
      {"Field6", kFieldAccount, "LIABILITY::PERIODEND", "Total Liabilities"},
      {"TEquities", kFieldExpression, "Field5 - Field6", "Total Equities"},
      {"Field7", kFieldRounding, rounding.c_str(), "Total Equities (rounded figure)"},
  };
  for (const auto& field : fields) (void)AddField(field.name, field.value, field.description, field.type);
  // Each bracketed name must match a field above exactly, or BuildOutputText would copy it as it
  // stands, brackets included. The Total Equities line shows Field7, the rounded figure; TEquities
  // serves only as its input.
  m_text = std::string(40, ' ') + "Sample Form" + "\r" + std::string(22, ' ') + "Report Period:" +
           " [PERIODSTART] ~ [PERIODEND]" + "\r\r" + "[COMPANYNAME]\r" + "[COMPANYADDR]\r" + "\r\r" +
           "Assets gain over the period..................  [Field1]\r" +
           "Liabilities acquired over the period..................  [Field2]\r" +
           "Income over the period..................  [Income]\r" +
           "Expense over the period..................  [Expense]\r" +
           "Profit over the period..................  [Profit]\r" +
           "Loss over the period..................  [Loss]\r" + "\r\r" +
           "Total Assets as of [PERIODEND]: ..................  [Field5]\r" +
           "Total Liabilities as of [PERIODEND]: ..................  [Field6]\r" +
           "Total Equities as of [PERIODEND]: ..................  [Field7]\r";
  m_modified = true;
  if (!Save()) return false;
  name = candidate;
  return true;
}

bool LEvaluateFormTask::Work() {
  SetStatusText("Evaluating Form", 0);
  SetStatusText("Please wait...", 1);
  SetProgress(0);
  // The task passes itself as the handler, so progress and the Idle check go through it. A result
  // of 1, an evaluation that was stopped, makes Work return false.
  result = m_form.Evaluate(this);
  return result == 0;
}
