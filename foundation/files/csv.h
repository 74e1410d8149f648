#pragma once
// Comma-separated text: the row writer with its quoting rule, the field tokenizer that reads one
// record field by field, and the comma-list operations that record fields holding lists use.
// None of these objects is thread-safe: each belongs to the code that holds it.
//
// Rows written here quote every field, double embedded double quotes, write every byte from 1 to
// 32 as a blank (so a written field never spans lines) and end with CR LF.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "foundation/text/string.h"

class LTextFileReader;

// Builds one CSV row. Create it, add the fields, then end the row onto a descriptor or a file.
class LCsvRowWriter {
 public:
  LCsvRowWriter();

  // Appends ',' unless the row is empty, then the value as a quoted field: bytes 1-32 become
  // blanks and each double quote is doubled. A null value adds an empty field.
  void AddField(const char* value);
  // AddField for a file that a spreadsheet will open: a text that the spreadsheet would run as a
  // formula (LIsSpreadsheetFormulaText) is written with a leading apostrophe, which spreadsheets
  // take as "this is text" and do not show.
  void AddSpreadsheetField(const char* value);

  // Appends CR LF and, unless fd is -1, writes the whole row to fd with one write. True when the
  // descriptor is -1 or every byte was written; a short or failed write gives false.
  [[nodiscard]] bool EndRow(int fd);

  // Appends CR LF and appends the row to the file at path with LAppendToFile (exclusive lock,
  // 5000 ms). True only when the whole row is in the file.
  [[nodiscard]] bool AppendRowToFile(const char* path);

  const char* Row() const { return m_row.c_str(); }
  uint64_t Length() const { return m_row.Length(); }
  // Empties the row so the writer can build another one.
  void Clear() { m_row.Clear(); }

 private:
  LStringLongTemplate<char> m_row;
};

// Reads the fields of one CSV record. The text (the caller's text or a reader's current line)
// must outlive the tokenizer. The constructor reads the first field; AtEnd() tells when the
// fields are used up, so the usual loop is
//   for (LCsvFieldTokenizer t(line); !t.AtEnd(); t.Next()) Use(t.Field());
// A quoted field runs to its closing quote and may hold commas, doubled quotes and line breaks
// (a record read with LImportFileReader::NextRecord can span lines); an unquoted field runs to the
// next ',' with trailing bytes 1-32 removed; leading bytes 1-32 of every field are skipped. A line
// that ends with ',' has no empty last field; one that ends with "" has one. The tokenizer never
// fails: an unclosed quote takes the rest of the text as the field.
class LCsvFieldTokenizer {
 public:
  explicit LCsvFieldTokenizer(const char* text);
  explicit LCsvFieldTokenizer(const LTextFileReader& reader);
  explicit LCsvFieldTokenizer(const LStringLongTemplate<char>& text);

  LCsvFieldTokenizer(const LCsvFieldTokenizer&) = delete;
  LCsvFieldTokenizer& operator=(const LCsvFieldTokenizer&) = delete;

  // Reads the next field into the current field, or empties it and sets the end flag.
  void Next();
  void Advance() { Next(); }

  bool AtEnd() const { return m_end; }
  const char* Field() const { return m_field.c_str(); }
  const LStringLongTemplate<char>& FieldText() const { return m_field; }

  // Copies the current field into a 260-byte buffer (at most 259 bytes, never half a UTF-8
  // character) and reads the next field.
  void TakeField(LStringShortTemplate<char>& out);
  void TakeField(LStringShortTemplate<char>* out) { TakeField(*out); }
  // For each buffer in turn, up to the first null pointer: TakeField.
  void TakeFields(std::initializer_list<LStringShortTemplate<char>*> outs);
  template <typename... T>
  void TakeFields(T... outs) {
    TakeFields({static_cast<LStringShortTemplate<char>*>(outs)...});
  }
  // Swaps the current field's text into out (no length limit) and reads the next field.
  void TakeFieldText(LStringLongTemplate<char>& out);

 private:
  void Start(const char* text);

  const char* m_position = "";
  LStringLongTemplate<char> m_field;
  bool m_end = false;
};

// The fields of text as LCsvFieldTokenizer reads them, as views into text (which must outlive
// them), for readers that pass over most fields of many lines: the first most fields into fields
// (the missing ones empty) and in *count how many the text has (most + 1 for more than most).
// False for a text with a quoted field that holds a doubled quote, whose field is not a run of
// the text's bytes: read it with the tokenizer.
[[nodiscard]] bool LCsvFieldViews(const char* text, std::string_view* fields, size_t most, size_t* count);

// True when a spreadsheet opening the text as a cell would run it as a formula: it starts with
// '=', '+' or '@', or with '-' followed by anything but a plain number (digits, '.', ',', blanks,
// '%', ')', '$' and non-ASCII bytes such as other currency symbols, with at least one digit), so
// "-$1,234.50" and "-12.5%" stay numbers while "-2+3" and "-A1" are formulas.
bool LIsSpreadsheetFormulaText(const char* text);

// A CSV file written whole: rows go to a temporary file beside the target (0600, close-on-exec)
// and Commit syncs it and renames it over the target, so the target is the old file or the whole
// new one, never half of it. Every field is written as AddSpreadsheetField writes it. Each failure
// is kept: Commit answers false when any write failed or the file could not be made or renamed,
// and the target is then left as it was. A writer that is not committed removes its file.
class LCsvFileWriter {
 public:
  LCsvFileWriter() = default;
  LCsvFileWriter(const LCsvFileWriter&) = delete;
  LCsvFileWriter& operator=(const LCsvFileWriter&) = delete;
  ~LCsvFileWriter();

  // Makes the temporary file for target and, when byteOrderMark is set, writes the UTF-8 byte-order
  // mark (EF BB BF). False when the file cannot be made.
  [[nodiscard]] bool Open(const char* target, bool byteOrderMark);
  // Writes one row of the fields, ended by CR LF, with one write. False once any write failed.
  bool WriteRow(const char* const* fields, size_t count);
  bool WriteRow(std::initializer_list<const char*> fields) { return WriteRow(fields.begin(), fields.size()); }
  // Renames the complete file over the target. True only when every row reached the file and the
  // rename held.
  [[nodiscard]] bool Commit();

 private:
  LStringShortTemplate<char> m_target;
  int m_fd = -1;
  LStringShortTemplate<char> m_tempPath;
  bool m_failed = false;
};

// True when some field of the comma list (read with the tokenizer, so quoted fields are allowed)
// equals item, ignoring the letter case of ASCII letters.
bool LCsvListContains(const char* list, const char* item);

// Appends ',' unless text is empty, then value as a quoted field (bytes 1-31 as blanks, double
// quotes doubled).
void LAppendCsvField(LStringLongTemplate<char>& text, const char* value);

// Appends ",item" when text is not empty, else "item". The item stays bare unless the tokenizer
// would not read it back as itself (it holds ',' or '"', or starts or ends with a blank): then it
// is written as a quoted field, so an item with a comma stays one item.
void LAppendCommaListItem(LStringLongTemplate<char>& text, const char* item);

// Rebuilds the list from the fields that do not equal item (ignoring ASCII case), joined by ','
// and written as LAppendCommaListItem writes them; every equal field goes.
void LRemoveCommaListItem(LStringLongTemplate<char>& text, const char* item);

// Builds one row of the given fields (up to the first null pointer) and appends it to the file at
// path as LCsvRowWriter::AppendRowToFile does. True only when the whole row is in the file.
[[nodiscard]] bool LAppendCsvRowToFile(const char* path, std::initializer_list<const char*> values);
template <typename... T>
[[nodiscard]] bool LAppendCsvRowToFile(const char* path, T... values) {
  return LAppendCsvRowToFile(path, std::initializer_list<const char*>{static_cast<const char*>(values)...});
}
