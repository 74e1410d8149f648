#include "business/ledger/ledger_transaction.h"

#include <string_view>

#include "foundation/files/csv.h"
#include "foundation/files/text_file_io.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/text/format.h"

LLedgerTransaction::LLedgerTransaction(const char* date, const char* reference, const char* journal)
    : m_date(date ? date : ""), m_reference(reference ? reference : ""), m_journal(journal ? journal : "") {}

void LLedgerTransaction::AppendLine(LLedgerLine* line) { m_lines.PushBack(line); }

LLedgerLine* LLedgerTransaction::AddLine(const char* account, const char* description, int64_t amount,
                                         const char* userName, const char* tax, const char* source) {
  LLedgerLine* line = new LLedgerLine;
  line->date = m_date;
  line->reference = m_reference;
  line->journal = m_journal;
  line->account = account ? account : "";
  line->description = description ? description : "";
  line->source = source ? source : "";
  line->amount = amount;
  line->extras.Set("UserName", userName ? userName : "");
  line->extras.Set("Tax", tax ? tax : "");
  AppendLine(line);
  return line;
}

void LLedgerTransaction::FreeLines() { m_lines.RemoveAll(); }

int LLedgerTransaction::LineCount() const { return static_cast<int>(m_lines.Count()); }

bool LLedgerTransaction::Sum(int64_t* total) const {
  int64_t sum = 0;
  for (const LLedgerLine* line = m_lines.First(); line; line = line->next) {
    if (__builtin_add_overflow(sum, line->amount, &sum)) return false;
  }
  *total = sum;
  return true;
}

void FormatLedgerAmount(int64_t amount, LShortString& out) {
  // The magnitude as unsigned, so the most negative amount is written in full too.
  uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  char digits[32];
  size_t n = 0;
  uint64_t units = magnitude / 100;
  do {
    digits[n++] = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units);
  char text[40];
  size_t used = 0;
  text[used++] = amount < 0 ? '-' : '+';
  while (n) text[used++] = digits[--n];
  text[used++] = '.';
  text[used++] = static_cast<char>('0' + (magnitude % 100) / 10);
  text[used++] = static_cast<char>('0' + magnitude % 10);
  out.Assign(std::string_view(text, used));
}

namespace {

// ParseLedgerAmount over a text of known length (a field read in place).
int64_t LedgerAmountOfText(std::string_view text, bool* wellFormed) {
  constexpr int64_t kMaxUnits = 99999999999LL;
  // The written form (a sign, at most 11 digits, ".", two digits) is read at once: no digit can
  // reach the cap, so it reads as the byte-by-byte rule below reads it.
  const size_t n = text.size();
  if (n >= 5 && n <= 15 && (text[0] == '+' || text[0] == '-') && text[n - 3] == '.') {
    int64_t value = 0;
    bool digits = true;
    for (size_t i = 1; i < n; ++i) {
      if (i == n - 3) continue;
      const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
      digits = digits && digit <= 9;
      value = value * 10 + static_cast<int64_t>(digit);
    }
    if (digits) {
      if (wellFormed) *wellFormed = true;
      return text[0] == '-' ? -value : value;
    }
  }
  bool negative = false, inFraction = false;
  int64_t units = 0;
  int fractionDigits = 0, cents = 0, unitDigits = 0;
  bool exact = !text.empty() && (text[0] == '+' || text[0] == '-');
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '-') {
      negative = true;
      if (i != 0) exact = false;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else if (c >= '0' && c <= '9') {
      if (inFraction) {
        if (fractionDigits < 2) cents = cents * 10 + (c - '0');
        ++fractionDigits;
      } else {
        ++unitDigits;
        units = units > (kMaxUnits - (c - '0')) / 10 ? kMaxUnits : units * 10 + (c - '0');
      }
    } else if (!(c == '+' && i == 0)) {
      exact = false;
    }
  }
  if (fractionDigits == 1) cents *= 10;  // "12.5" is 12 units and 50 cents
  if (wellFormed) *wellFormed = exact && inFraction && unitDigits > 0 && fractionDigits == 2;
  int64_t value = units * 100 + cents;
  return negative ? -value : value;
}

}  // namespace

int64_t ParseLedgerAmount(const char* text, bool* wellFormed) {
  return LedgerAmountOfText(text ? std::string_view(text) : std::string_view(), wellFormed);
}

void FormatLedgerExtras(const LStringMap& extras, LStringLongTemplate<char>& out) { extras.ToUrlEncoded(out); }

void FormatLedgerLine(const LLedgerLine& line, LStringLongTemplate<char>& out, const char* date) {
  LShortString amount;
  FormatLedgerAmount(line.amount, amount);
  LStringLongTemplate<char> extras;
  FormatLedgerExtras(line.extras, extras);
  LCsvRowWriter row;
  row.AddField(date ? date : line.date.c_str());
  row.AddField(line.reference);
  row.AddField(line.journal);
  row.AddField(line.account);
  row.AddField(line.reserved);
  row.AddField(line.description);
  row.AddField(amount);
  row.AddField(extras.c_str());
  row.AddField(line.source);
  (void)row.EndRow(-1);
  out.Append(std::string_view(row.Row(), row.Length()));
}

namespace {

// The nine fields of a line read in place. Set whole by LCsvFieldViews when it reads the line, and
// not before: the rebuild reads every line of the ledger, and clearing nine views each time cost
// more than reading them.
union LedgerLineFieldViews {
  LedgerLineFieldViews() {}
  std::string_view at[9];
};

// The amount of a line's amount field read in place, as a text of the line's own fields would hold
// it: cut, as any field, at 259 bytes.
int64_t LedgerAmountOfField(std::string_view field, bool* wellFormed) {
  if (field.size() <= LShortString::kMaxLength) return LedgerAmountOfText(field, wellFormed);
  LShortString amountText(field);
  return ParseLedgerAmount(amountText, wellFormed);
}

// The nine fields of a day file's line in their order; the texts of the fields given a null
// target are passed over. Reads the amount and answers whether the line has the written form.
bool ParseLineFields(const char* text, LShortString* const (&targets)[9], int64_t& amount) {
  // Most lines hold no doubled quote: their fields are read in place, only the wanted ones copied.
  LedgerLineFieldViews fieldViews;
  std::string_view* const views = fieldViews.at;
  size_t found = 0;
  if (LCsvFieldViews(text, views, 9, &found)) {
    for (size_t i = 0; i < 9; ++i)
      if (targets[i]) targets[i]->Assign(views[i]);
    bool amountWellFormed = false;
    amount = LedgerAmountOfField(views[6], &amountWellFormed);
    return found == 9 && amountWellFormed;
  }
  LCsvFieldTokenizer fields(text ? text : "");
  int count = 0;
  LShortString amountText;
  for (size_t i = 0; i < 9; ++i) {
    if (!fields.AtEnd()) ++count;
    LShortString* target = i == 6 ? &amountText : targets[i];
    if (target)
      fields.TakeField(*target);
    else
      fields.Next();
  }
  bool amountWellFormed = false;
  amount = ParseLedgerAmount(amountText, &amountWellFormed);
  return count == 9 && fields.AtEnd() && amountWellFormed;
}

// A field as an LShortString would hold it: cut at 259 bytes, never inside a UTF-8 character.
std::string_view LedgerFieldAsKept(std::string_view field) {
  return field.substr(0, LUtf8CutLength(field.data(), field.size(), LShortString::kMaxLength));
}

}  // namespace

bool ParseLedgerLine(LLedgerLine& line, const char* text) {
  LShortString extras;
  LShortString* const targets[9] = {&line.date,        &line.reference, &line.journal, &line.account, &line.reserved,
                                    &line.description, nullptr,         &extras,       &line.source};
  const bool wellFormed = ParseLineFields(text, targets, line.amount);
  line.extras.RemoveAll();
  line.extras.ParseUrlEncoded(extras);
  return wellFormed;
}

bool ParseLedgerLineAmount(LLedgerLine& line, const char* text) {
  LShortString* const targets[9] = {&line.date, nullptr, nullptr, &line.account, nullptr,
                                    nullptr,    nullptr, nullptr, nullptr};
  return ParseLineFields(text, targets, line.amount);
}

bool ParseLedgerLineInPlace(LLedgerLine& line, const char* text, std::string_view& date, std::string_view& account) {
  LedgerLineFieldViews fieldViews;
  std::string_view* const views = fieldViews.at;
  size_t found = 0;
  if (LCsvFieldViews(text, views, 9, &found)) {
    date = LedgerFieldAsKept(views[0]);
    account = LedgerFieldAsKept(views[3]);
    bool amountWellFormed = false;
    line.amount = LedgerAmountOfField(views[6], &amountWellFormed);
    return found == 9 && amountWellFormed;
  }
  // A field with a doubled quote is no run of the line's bytes: read into the line's own texts.
  const bool wellFormed = ParseLedgerLineAmount(line, text);
  date = std::string_view(line.date.c_str(), line.date.Length());
  account = std::string_view(line.account.c_str(), line.account.Length());
  return wellFormed;
}

bool ParseLedgerLine(LLedgerLine& line, const LTextFileReader& reader) { return ParseLedgerLine(line, reader.GetLine()); }
