#pragma once
// User report forms: a named list of fields, each yielding an amount and a result text, and a
// report text in which "[name]" places receive the fields' results. This header holds the form
// and field records, the form store (one chunk file per form in the business's TemplateReports
// folder), the value validators and the evaluation for a period.
//
// A form belongs to the thread that uses it; the store's files are shared between processes
// through locks on the form files: a save holds an exclusive lock on the file while it writes
// the new file beside it, a load a shared one, and neither waits.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"
#include "reports/forms/chunk_file.h"

class LProfile;
class LWaitHandler;
class LFormBalances;
class LReportAccounts;

// Field type codes.
enum LTemplateFieldType : int32_t {
  kFieldCurrency = 1,
  kFieldAccount = 2,
  kFieldExpression = 3,
  kFieldComparison = 4,
  kFieldTrueFalse = 7,
  kFieldText = 8,
  kFieldRounding = 10,
  kFieldBuiltIn = 11,
};

// Codes 3, 4, 5 and 10: fields whose values name other fields.
bool LIsExpressionFieldType(int32_t type);

struct LTemplateReportField {
  LShortString name;
  LShortString value;
  LShortString description;
  LShortString error;
  int32_t type = 0;
  int64_t amount = 0;  // minor units of the business's currency
  LShortString result;
  // The chunks of the field's file that this version does not read, whole, written back as read.
  std::string unknownChunks;
};

// Limits of what a form holds, so that no file can make a form of any size.
inline constexpr size_t kLMaxFormFields = 10000;
inline constexpr size_t kLMaxReportTextBytes = 1u << 20;
// Bytes of chunks a form keeps unread from its file (to write them back); a file holding more can
// be read but not saved.
inline constexpr size_t kLMaxUnknownChunkBytes = 1u << 20;
// Typed names.
inline constexpr size_t kLMaxFieldNameCharacters = 20;
inline constexpr size_t kLMaxFormNameCharacters = 25;

// True when name may name a form file: 1 to 25 characters of valid UTF-8, none of them a
// control character, '/' or '\', and not beginning with '.'.
bool LIsValidFormName(const char* name);

// The first `characters` characters (UTF-8) of text, at most 259 bytes.
void LCopyFirstCharacters(LShortString& out, const char* text, size_t characters);
// Splits a field value at colons: each part without its leading characters up to blank and its
// trailing blanks, at most 259 bytes; parts beyond the text are empty.
std::vector<std::string> LSplitFieldValue(const char* value);
// The interval of a rounding value in hundredths (5, 10, 20, 25, 50 or 100), read exactly with
// the separator; -1 for any other text.
int64_t LReadRoundingInterval(const std::string& text, char separator);
// Every field name in a value: runs of letters and digits beginning with a letter, in order.
std::vector<std::string> LCollectFieldNames(const char* value);

class LTemplateReport {
 public:
  explicit LTemplateReport(const LProfile& profile);
  ~LTemplateReport();
  LTemplateReport(const LTemplateReport&) = delete;
  LTemplateReport& operator=(const LTemplateReport&) = delete;

  // ---- The form ----
  const char* Name() const { return m_name.c_str(); }
  const std::vector<LTemplateReportField>& Fields() const { return m_fields; }
  const std::string& Text() const { return m_text; }
  const std::string& OutputText() const { return m_output; }
  bool IsModified() const { return m_modified; }

  // Name (cut to 259 bytes), no fields, empty texts, not modified.
  void Reset(const char* name);
  bool HasField(const char* name) const;
  const LTemplateReportField* FindField(const char* name) const;
  bool GetFieldAmount(const char* name, int64_t& amount) const;
  bool GetFieldValue(const char* name, LShortString& value) const;
  // Fails for type 0, an empty or used name, or a form already holding kLMaxFormFields fields.
  // The name is cut to 20 characters, value and description to 259 bytes.
  bool AddField(const char* name, const char* value, const char* description, int32_t type);
  bool UpdateField(const char* oldName, const char* newName, const char* value, const char* description, int32_t type);
  bool DeleteField(const char* name);
  // False when text equals the report text; otherwise replaces it (cut to kLMaxReportTextBytes
  // at a character boundary), marks the form modified and rebuilds the output text.
  bool SetText(const char* text);
  // The period as local dates of the two times. False when end is before start, a built-in
  // period field is missing, or both dates are already the form's.
  bool SetPeriod(LTime start, LTime end);

  // ---- Validators: each empties message and answers true, or fills it and answers false ----
  bool ValidateAmountValue(const char* value, LShortString& message) const;
  // Also removes the business's currency and thousands symbols from value itself.
  bool ValidateExpression(LShortString& value, LShortString& message) const;
  bool ValidateAccountValue(const char* value, LShortString& message) const;
  bool ValidateComparisonValue(const char* value, LShortString& message) const;
  bool ValidateTrueFalseValue(const char* value, LShortString& message) const;
  bool ValidateRoundingValue(const char* value, LShortString& message) const;

  // ---- The store ----
  // The form file of name: "NAME.qmf" in the business's TemplateReports folder, which is made
  // when missing. False (out empty) when name is no valid form name or the folder cannot be made.
  bool GetFilePath(const char* name, LShortString& out) const;
  // Writes the form to a new file beside its file, syncs it and renames it over the file, holding
  // an exclusive lock on the file meanwhile; clears the modified flag. False when the form has no
  // valid name, another process holds a lock on the file, or any write failed (the old file is
  // then kept whole).
  [[nodiscard]] bool Save();
  // Resets the form to name and reads its file. True when the file's header and root are valid;
  // LoadProblem() then says whether part of it was damaged and not read. Chunks this version does
  // not know (at any depth: they are skipped whole, never walked) are kept as they are and written
  // back by Save beside the form's own, so that no part of a file is lost by changing its form
  // here; LoadProblem() says that the file holds them. A file holding more of them than can be
  // kept (kLMaxUnknownChunkBytes) is read, and refused by Save.
  bool Load(const char* name);
  // "" or why part of the last loaded file was not read.
  const std::string& LoadProblem() const { return m_loadProblem; }
  // True when the form read holds more unknown chunks than it kept, so Save refuses it.
  bool KeepsTooLittleToSave() const { return m_unknownNotKept; }
  // The names of the valid form files of the folder, in folder order.
  void ListForms(LStringList& out) const;
  static bool IsValidFormFile(const char* path);
  bool Delete(const char* name);
  bool ExportTo(const char* folder, const char* name) const;
  // Copies a valid form file into the folder under its own name, or that name with the first
  // number from 1 that is free; never replaces a form. The name used goes to newName.
  bool Import(const char* sourcePath, LShortString& newName);
  bool Rename(const char* newName);

  // ---- Evaluation ----
  // Evaluates every field for the form's period and rebuilds the output text. 0 when done, 1 when
  // the wait handler cancelled (asked before each field).
  int Evaluate(LWaitHandler* waitHandler);
  void BuildOutputText();
  // The expression's amount in minor units, or 0 with the error.
  int64_t EvaluateAmountExpression(const char* text, LShortString& error) const;
  // text with every field name written as its amount; false when the result holds anything but
  // an expression's characters or does not fit in 259 bytes.
  // *tooLong (when given) tells the second case.
  bool SubstituteFieldNames(const char* text, LShortString& out, bool* tooLong = nullptr) const;
  // a rounded to a multiple of interval (above 0) by rule 'U', 'd', 'u' or otherwise down.
  static int64_t RoundToInterval(int64_t a, int64_t interval, char rule);
  // Names, resets, fills and saves the sample form ("Form1", "Form2"...) for the last fiscal
  // year before now. False when it could not be saved.
  bool CreateDefaultForm(LShortString& name, LTime now);

  // Runs of the balance engine in the last whole evaluation (one per distinct period).
  int BalanceRuns() const { return m_balanceRuns; }

  // For tests: the write call of the next saves.
  void SetWriteFunctionForTesting(LChunkWriteFunction write) { m_write = write; }

 private:
  LTemplateReportField* FindFieldForChange(const char* name);
  void ReadForm(LChunkFileReader& reader, const LChunkHeader& form);
  void ReadField(LChunkFileReader& reader, const LChunkHeader& chunk);
  // Appends the iterator's current chunk whole (its header and content) to out, within the bytes
  // the form may keep.
  void KeepUnknownChunk(LChunkIterator& child, std::string& out);
  char DecimalSeparator() const;
  int64_t CurrencyUnit() const;
  void EvaluateAccountField(LTemplateReportField& field, LFormBalances& balances);
  void EvaluateComparisonField(LTemplateReportField& field);
  void EvaluateRoundingField(LTemplateReportField& field);
  void FormatMoney(int64_t amount, LShortString& out) const;

  const LProfile& m_business;
  LShortString m_name;
  std::vector<LTemplateReportField> m_fields;
  std::string m_text;
  std::string m_output;
  bool m_modified = false;
  std::string m_loadProblem;
  // Chunks of the file beside the form chunk and inside it that this version does not read.
  std::string m_unknownRootChunks, m_unknownFormChunks;
  size_t m_unknownBytes = 0;
  bool m_unknownNotKept = false;  // some could not be kept: the form may not be saved
  LChunkWriteFunction m_write = nullptr;
  // The fields by name while an evaluation runs (the field list does not change meanwhile).
  const std::unordered_map<std::string, size_t>* m_evaluationIndex = nullptr;
  // The chart of accounts while an evaluation reads balances.
  const LReportAccounts* m_evaluationAccounts = nullptr;
  int m_balanceRuns = 0;
};
