#pragma once
// Comma-separated text: the row writer with its quoting rule, the field tokenizer that reads one
// record field by field, and the comma-list operations that record fields holding lists use.
// None of these objects is thread-safe: each belongs to the code that holds it.
//
// Rows written here quote every field, double embedded double quotes, write every byte from 1 to
// 32 as a blank (so a written field never spans lines) and end with CR LF.

#include <cstdint>
#include <initializer_list>

#include "foundation/text/string.h"

class LTextFileReader;

// Builds one CSV row. Create it, add the fields, then end the row onto a descriptor or a file.
class LCsvRowWriter {
 public:
  LCsvRowWriter();

  // Appends ',' unless the row is empty, then the value as a quoted field: bytes 1-32 become
  // blanks and each double quote is doubled. A null value adds an empty field.
  void AddField(const char* value);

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
