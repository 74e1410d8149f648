// The report form model: names and value splitting, the field list operations, the period and
// the validators of field values.
#include "reports/forms/template_report.h"

#include <algorithm>
#include <cstring>

#include "business/context/profile.h"
#include "business/ledger/printed_numbers.h"
#include "foundation/text/format.h"
#include "foundation/text/unicode.h"
#include "reports/forms/amount_expression.h"
#include "reports/report_accounts.h"
#include "reports/report_support.h"

namespace {

// ASCII only and independent of the locale. Bytes of other UTF-8 characters are neither letters
// nor digits, so they end a name in LCollectFieldNames.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Counts UTF-8 characters, not bytes, and copies only whole ones. It also stops before a character
// that would take the result past LShortString::kMaxLength, so fewer characters than asked for can
// come out.
void LCopyFirstCharacters(LShortString& out, const char* text, size_t characters) {
  size_t bytes = 0, count = 0;
  const size_t length = strlen(text);
  while (bytes < length && count < characters) {
    // One step is a lead byte plus the continuation bytes (10xxxxxx) after it: "é" takes two bytes
    // and counts once.
    size_t step = 1;
    while (bytes + step < length && (static_cast<unsigned char>(text[bytes + step]) & 0xC0) == 0x80) ++step;
    if (bytes + step > LShortString::kMaxLength) break;
    bytes += step;
    ++count;
  }
  out.Assign(std::string_view(text, bytes));
}

namespace {

// Words an account field may hold in place of an account number. They are compared exactly, so
// "asset" is looked up as an account.
const char* const kTypeWords[] = {"ASSET", "LIABILITY", "EQUITY", "INCOME", "EXPENSE"};

// The rounding intervals a field may use, in hundredths.
constexpr int64_t kIntervals[] = {5, 10, 20, 25, 50, 100};

}  // namespace

bool LIsExpressionFieldType(int32_t type) { return type == 3 || type == 4 || type == 5 || type == 10; }

// The rule for names that become file names. Refusing a leading dot keeps the hidden import copies
// and the version marker out of the form list; refusing slashes keeps the file inside its folder.
// The limit is in characters, so multi-byte letters count once.
bool LIsValidFormName(const char* name) {
  if (!name || !*name || name[0] == '.') return false;
  const size_t length = strlen(name);
  if (!LIsValidUtf8(name, length)) return false;
  size_t characters = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    if ((c & 0xC0) != 0x80) ++characters;
  }
  return characters <= kLMaxFormNameCharacters;
}

// Splits at each colon, with no way to escape one. The result has at least one part, even for null
// or empty text, so callers may read parts[0] unchecked. "ASSET: PERIODSTART :" gives "ASSET",
// "PERIODSTART" and an empty third part.
std::vector<std::string> LSplitFieldValue(const char* value) {
  std::vector<std::string> parts;
  const char* p = value ? value : "";
  for (;;) {
    while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
    const char* start = p;
    while (*p && *p != ':') ++p;
    std::string part(start, static_cast<size_t>(p - start));
    // Cuts by bytes before the trailing spaces are removed. Leading control characters were
    // skipped above, but at the end only spaces go.
    if (part.size() > LShortString::kMaxLength) part.resize(LShortString::kMaxLength);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    parts.push_back(part);
    if (!*p) break;
    ++p;
  }
  return parts;
}

// Finds the names an expression uses. A name starts with a letter and runs on through letters and
// digits, so "Line1+2*Tax" gives "Line1" and "Tax", the lone 2 being skipped. Names used twice are
// listed twice.
std::vector<std::string> LCollectFieldNames(const char* value) {
  std::vector<std::string> names;
  for (const char* p = value ? value : ""; *p;) {
    if (!IsLetter(*p)) {
      ++p;
      continue;
    }
    const char* start = p;
    while (IsLetter(*p) || IsDigit(*p)) ++p;
    names.emplace_back(start, static_cast<size_t>(p - start));
  }
  return names;
}

// ---- The form -------------------------------------------------------------------------------------

LTemplateReport::LTemplateReport(const LProfile& profile) : m_business(profile) {}
LTemplateReport::~LTemplateReport() = default;

// Returns the form to an empty, unmodified state under the given name; null means no name. The
// unknown chunks and their byte count must be cleared together, or the next form would inherit a
// reduced budget or another file's chunks.
void LTemplateReport::Reset(const char* name) {
  m_name = name ? name : "";
  m_fields.clear();
  m_text.clear();
  m_output.clear();
  m_modified = false;
  m_loadProblem.clear();
  m_unknownRootChunks.clear();
  m_unknownFormChunks.clear();
  m_unknownBytes = 0;
  m_unknownNotKept = false;
}

bool LTemplateReport::HasField(const char* name) const { return FindField(name) != nullptr; }

// A linear search in which the first match wins. The pointer leads into m_fields, so don't hold it
// across a call that adds, deletes or reloads fields.
const LTemplateReportField* LTemplateReport::FindField(const char* name) const {
  if (!name) return nullptr;
  for (const LTemplateReportField& field : m_fields)
    if (field.name == name) return &field;
  return nullptr;
}

LTemplateReportField* LTemplateReport::FindFieldForChange(const char* name) {
  return const_cast<LTemplateReportField*>(FindField(name));
}

// Leaves amount as it was when there is no such field, so the caller must look at the answer
// first. GetFieldValue does the same.
bool LTemplateReport::GetFieldAmount(const char* name, int64_t& amount) const {
  const LTemplateReportField* field = FindField(name);
  if (field) amount = field->amount;
  return field != nullptr;
}

bool LTemplateReport::GetFieldValue(const char* name, LShortString& value) const {
  const LTemplateReportField* field = FindField(name);
  if (field) value = field->value;
  return field != nullptr;
}

bool LTemplateReport::AddField(const char* name, const char* value, const char* description, int32_t type) {
  // Type 0 is refused because ReadField drops such fields: one would be saved and then be gone
  // after the next load.
  if (type == 0 || !name || !*name || m_fields.size() >= kLMaxFormFields) return false;
  LShortString cut;
  LCopyFirstCharacters(cut, name, kLMaxFieldNameCharacters);
  // Checked with the shortened name, because that is what gets stored. Two long names that differ
  // only beyond the limit count as the same field.
  if (HasField(cut.c_str())) return false;
  LTemplateReportField field;
  field.name = cut;
  field.value = value ? value : "";
  field.description = description ? description : "";
  field.type = type;
  m_fields.push_back(field);
  m_modified = true;
  return true;
}

// Changes a field in place, so its position and its unknown chunks survive. oldName must be the
// stored name, as it is not shortened before the search; newName is.
bool LTemplateReport::UpdateField(const char* oldName, const char* newName, const char* value, const char* description,
                                  int32_t type) {
  if (type == 0 || !oldName || !*oldName || !newName || !*newName) return false;
  LTemplateReportField* field = FindFieldForChange(oldName);
  if (!field) return false;
  LShortString cut;
  LCopyFirstCharacters(cut, newName, kLMaxFieldNameCharacters);
  if (strcmp(cut.c_str(), oldName) != 0) {
    const LTemplateReportField* other = FindField(cut.c_str());
    // A name that belongs to another field is refused, since lookups by name would find only the
    // first of the two.
    if (other && other != field) return false;
  }
  field->name = cut;
  field->value = value ? value : "";
  field->description = description ? description : "";
  field->type = type;
  // The error, result and amount belong to the former value and type, so they are cleared until
  // the form is evaluated again.
  field->error.Clear();
  field->result.Clear();
  field->amount = 0;
  m_modified = true;
  return true;
}

bool LTemplateReport::DeleteField(const char* name) {
  for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
    if (it->name == name) {
      // Erasing invalidates the iterator, so the function returns right after it instead of
      // continuing the loop.
      m_fields.erase(it);
      m_modified = true;
      return true;
    }
  }
  return false;
}

// False means that the text did not change, and then neither the modified mark nor the output text
// is touched. The comparison is made after shortening, so over-long text that shortens to the
// current text is no change.
bool LTemplateReport::SetText(const char* text) {
  std::string next(text ? text : "");
  if (next.size() > kLMaxReportTextBytes) {
    // Moves back to a character boundary. If a three-byte character began one byte before the
    // limit, the byte at the limit would be a continuation byte; cut steps back one and the whole
    // character is dropped.
    size_t cut = kLMaxReportTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) --cut;
    next.resize(cut);
  }
  if (next == m_text) return false;
  m_text = std::move(next);
  m_modified = true;
  BuildOutputText();
  return true;
}

// Stores the period as text in the PERIODSTART and PERIODEND fields, and both must exist. Both are
// looked up before either is changed, so a refusal never leaves half a period. Setting the same
// dates again also answers false.
bool LTemplateReport::SetPeriod(LTime start, LTime end) {
  if (end < start) return false;
  LTemplateReportField* first = FindFieldForChange("PERIODSTART");
  LTemplateReportField* last = FindFieldForChange("PERIODEND");
  if (!first || !last) return false;
  LShortString startText, endText;
  LFormatDate(start, startText);
  LFormatDate(end, endText);
  if (first->value == startText && last->value == endText) return false;
  first->value = startText;
  last->value = endText;
  m_modified = true;
  return true;
}

// Uses the first byte of the business's symbol, and a point when there is none.
char LTemplateReport::DecimalSeparator() const {
  const char* symbol = m_business.DecimalSymbol();
  return symbol && *symbol ? symbol[0] : '.';
}

// The number of smallest units in one unit of currency: 2 digits give 100. Digits are held to 0 to
// 18 because 10 to the power 18 is the largest power of ten that fits in int64_t.
int64_t LTemplateReport::CurrencyUnit() const {
  int digits = m_business.CurrencyDigits();
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  return static_cast<int64_t>(kLPowersOfTen[digits]);
}

void LTemplateReport::FormatMoney(int64_t amount, LShortString& out) const { m_business.FormatMoney(amount, out); }

// ---- Validators -----------------------------------------------------------------------------------

// Puts text into message and answers false, as a validator refuses a value.
static bool Refuse(LShortString& message, const char* text) {
  message = text;
  return false;
}

bool LTemplateReport::ValidateAmountValue(const char* value, LShortString& message) const {
  message.Clear();
  if (IsValidAmountText(m_business, value ? value : "")) return true;
  return Refuse(message, "Please enter a valid amount.");
}

// Changes value as well as checking it: currency and thousands symbols are taken out, so with "$"
// and "," the text "$1,200+Tax" becomes "1200+Tax". The stripped text is stored even when a later
// check refuses it.
bool LTemplateReport::ValidateExpression(LShortString& value, LShortString& message) const {
  message.Clear();
  if (value.IsEmpty()) return Refuse(message, "Expression value cannot be empty");
  std::string text = value.c_str();
  for (const char* symbol : {m_business.CurrencySymbol(), m_business.ThousandsSymbol()}) {
    // An empty symbol must be skipped: find would match it at once and erase nothing, so the loop
    // below would not end.
    if (!symbol || !*symbol) continue;
    const size_t n = strlen(symbol);
    for (size_t at = text.find(symbol); at != std::string::npos; at = text.find(symbol, at)) text.erase(at, n);
  }
  value = text.c_str();
  if (!HasOnlyExpressionCharacters(text, DecimalSeparator(), true)) {
    LFormatToBuffer(message.Buffer(), LShortString::kSize,
                    "Invalid expression '%s'.\rUnsupported symbols or letters detected.", text.c_str());
    return false;
  }
  if (!HasBalancedParentheses(text)) {
    LFormatToBuffer(message.Buffer(), LShortString::kSize,
                    "Invalid expression '%s'.\rParentheses are not balanced, or they are used incorrectly.",
                    text.c_str());
    return false;
  }
  return true;
}

// Accepts an account or type word, then a start and an end, of which one may be empty.
// "ASSET::PERIODEND" passes and "ASSET::" does not. Parts after the third are not looked at.
bool LTemplateReport::ValidateAccountValue(const char* value, LShortString& message) const {
  message.Clear();
  if (!value || !*value) return Refuse(message, "Field value cannot be empty.");
  const std::vector<std::string> parts = LSplitFieldValue(value);
  const std::string& account = parts[0];
  const std::string start = parts.size() > 1 ? parts[1] : "";
  const std::string end = parts.size() > 2 ? parts[2] : "";
  if (account.empty()) return Refuse(message, "Invalid format! Account number cannot be empty.");
  bool known = false;
  for (const char* word : kTypeWords) known = known || account == word;
  if (!known && m_evaluationAccounts) {
    // While a form is evaluated the chart read for it answers, so no field reads a record again.
    const LReportAccount* found = m_evaluationAccounts->Find(account.c_str());
    known = found && !found->deleted;
  } else if (!known) {
    // Outside an evaluation the account's record is read from the business's Accounts table. As
    // with the chart, a deleted account counts as unknown.
    LShortString folder;
    LDataRecord record;
    known = LReportTableFolder(m_business, "Accounts", folder) &&
            LReadReportRecord(folder.c_str(), account.c_str(), record) && !record.GetBool("Deleted", false);
  }
  if (!known) return Refuse(message, "Invalid account. Please re-enter account details.");
  if (!start.empty() && start != "PERIODSTART" && !LIsValidDateText(start.c_str())) {
    LFormatToBuffer(message.Buffer(), LShortString::kSize,
                    "Invalid format! Please enter %s or start date in YYYY-MM-DD format.", "PERIODSTART");
    return false;
  }
  if (start.empty() && end.empty()) return Refuse(message, "Invalid format! Both start date and end date cannot be empty.");
  if (!end.empty() && end != "PERIODEND" && !LIsValidDateText(end.c_str())) {
    LFormatToBuffer(message.Buffer(), LShortString::kSize,
                    "Invalid format! Please enter %s or end date in YYYY-MM-DD format.", "PERIODEND");
    return false;
  }
  return true;
}

// Expects an operator as the second part and expressions as the first, third, fourth and fifth.
// "A:>:B:1:0" has "A", "B", "1" and "0" checked as expressions. Parts after the fifth are ignored.
bool LTemplateReport::ValidateComparisonValue(const char* value, LShortString& message) const {
  message.Clear();
  if (!value || !*value) return Refuse(message, "Field value cannot be empty.");
  std::vector<std::string> parts = LSplitFieldValue(value);
  // Pads short values with empty parts, so the indexes below exist and a missing part gets the
  // same message as an empty one.
  parts.resize(std::max<size_t>(parts.size(), 5));
  for (size_t i = 0; i < 5; ++i) {
    if (parts[i].empty()) return Refuse(message, "Invalid format! All expressions must contain value.");
  }
  const std::string& op = parts[1];
  if (op != "==" && op != "!=" && op != ">" && op != "<" && op != ">=" && op != "<=") {
    LFormatToBuffer(message.Buffer(), LShortString::kSize, "Invalid operator '%s'. Please re-enter. E.g., <, >, =, etc.",
                    op.c_str());
    return false;
  }
  for (size_t i : {0, 2, 3, 4}) {
    // ValidateExpression strips symbols from its argument, so it gets a copy and the field's own
    // value stays as typed.
    LShortString part(parts[i].c_str());
    if (!ValidateExpression(part, message)) return false;
  }
  return true;
}

bool LTemplateReport::ValidateTrueFalseValue(const char* value, LShortString& message) const {
  message.Clear();
  if (!value || !*value) return Refuse(message, "Field value cannot be empty.");
  // Only the first part decides: "1:Yes" and "1" both pass, while "Yes" does not.
  const std::string state = LSplitFieldValue(value)[0];
  if (state == "0" || state == "1") return true;
  return Refuse(message, "Invalid format! Please re-enter. E.g., 1:Yes");
}

// The interval of a rounding value in hundredths, or -1 when it is none of the allowed ones. It is
// read exactly with the business's decimal symbol, so "0.050" is 0.05 and "0.051" is nothing.
static int64_t ReadRoundingInterval(const std::string& text, char separator) {
  if (text.empty()) return -1;
  LDecimal value;
  bool tooLarge = false;
  if (text[0] == '+' || text[0] == '-') return -1;
  // The number must take up the whole text, so an interval with anything after it, such as
  // "0.05x", is refused.
  if (ReadNumber(text, separator, value, &tooLarge) != text.size() || tooLarge) return -1;
  for (int64_t hundredths : kIntervals)
    if (value.scaled == static_cast<__int128>(hundredths) * (kLExpressionUnit / 100)) return hundredths;
  return -1;
}

// Needs exactly three parts: a rule letter in either case, an allowed interval and an expression.
// With a point as decimal symbol, "u:0.05:Total" passes: the interval reads as 5 hundredths and
// "Total" goes to ValidateExpression.
bool LTemplateReport::ValidateRoundingValue(const char* value, LShortString& message) const {
  message.Clear();
  if (!value || !*value) return Refuse(message, "Field value cannot be empty.");
  std::vector<std::string> parts = LSplitFieldValue(value);
  parts.resize(std::max<size_t>(parts.size(), 3));
  const std::string& rule = parts[0];
  const bool ruleOk = rule == "D" || rule == "U" || rule == "d" || rule == "u";
  if (!ruleOk || ReadRoundingInterval(parts[1], DecimalSeparator()) < 0 || parts[2].empty() || parts.size() > 3) {
    // Builds the sample with the business's own separator, "0,05" for a comma, so that the user
    // can type it as shown.
    const char example[] = {'0', DecimalSeparator(), '0', '5', 0};
    LFormatToBuffer(message.Buffer(), LShortString::kSize, "Invalid format! Please re-enter. E.g., u:%s:Field1", example);
    return false;
  }
  LShortString expression(parts[2].c_str());
  return ValidateExpression(expression, message);
}

// Makes the file-local reader callable from other files, so that they read an interval by the same
// rules as the validator, with -1 for one that is not allowed.
int64_t LReadRoundingInterval(const std::string& text, char separator) { return ReadRoundingInterval(text, separator); }
