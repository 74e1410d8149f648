// The CSV row writer, the field tokenizer and the comma-list operations built on them.
#include "foundation/files/csv.h"

#include <unistd.h>

#include <utility>

#include "foundation/files/text_file_io.h"
#include "foundation/files/text_file_reader.h"

namespace {

// Bytes from 1 to 32 count as blanks around unquoted fields and are written as blanks.
inline bool IsBlankByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

inline char CsvAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (CsvAsciiLower(*a) != CsvAsciiLower(*b)) return false;
  }
  return *a == *b;
}

// Appends value as one quoted field; bytes from 1 to maxBlank become blanks.
void AppendQuotedField(LStringLongTemplate<char>& text, const char* value, unsigned char maxBlank) {
  if (!text.IsEmpty()) text.AppendChar(',');
  text.AppendChar('"');
  for (const char* p = value ? value : ""; *p; ++p) {
    unsigned char u = static_cast<unsigned char>(*p);
    if (u <= maxBlank) {
      text.AppendChar(' ');
    } else if (*p == '"') {
      text.Append("\"\"");
    } else {
      text.AppendChar(*p);
    }
  }
  text.AppendChar('"');
}

}  // namespace

// ---- LCsvRowWriter ---------------------------------------------------------------------------

LCsvRowWriter::LCsvRowWriter() : m_row(static_cast<size_t>(260)) {}

void LCsvRowWriter::AddField(const char* value) { AppendQuotedField(m_row, value, 32); }

void LCsvRowWriter::AddSpreadsheetField(const char* value) {
  if (value && LIsSpreadsheetFormulaText(value)) {
    LStringLongTemplate<char> guarded("'");
    guarded.Append(value);
    AddField(guarded.c_str());
  } else {
    AddField(value);
  }
}

bool LIsSpreadsheetFormulaText(const char* text) {
  if (!text) return false;
  switch (text[0]) {
    case '=':
    case '+':
    case '@':
      return true;
    case '-':
      break;
    default:
      return false;
  }
  bool digit = false;
  for (const char* p = text + 1; *p; ++p) {
    unsigned char u = static_cast<unsigned char>(*p);
    if (u >= '0' && u <= '9') {
      digit = true;
    } else if (!(u == '.' || u == ',' || u == ' ' || u == '%' || u == ')' || u == '$' || u >= 0x80)) {
      return true;
    }
  }
  return !digit;
}

// ---- LCsvFileWriter --------------------------------------------------------------------------

LCsvFileWriter::~LCsvFileWriter() {
  if (m_fd == -1) return;
  LReplacementFile file{m_fd, m_tempPath};
  LDiscardReplacementFile(file);
}

bool LCsvFileWriter::Open(const char* target, bool byteOrderMark) {
  LReplacementFile file;
  if (!target || !*target || !LCreateReplacementFile(target, file)) {
    m_failed = true;
    return false;
  }
  m_target = target;
  m_fd = file.fd;
  m_tempPath = file.path;
  if (byteOrderMark && !LWriteText(m_fd, "\xEF\xBB\xBF", 3)) m_failed = true;
  return !m_failed;
}

bool LCsvFileWriter::WriteRow(const char* const* fields, size_t count) {
  if (m_fd == -1 || m_failed) {
    m_failed = true;
    return false;
  }
  LCsvRowWriter row;
  for (size_t i = 0; i < count; ++i) row.AddSpreadsheetField(fields[i]);
  if (!row.EndRow(m_fd)) m_failed = true;
  return !m_failed;
}

bool LCsvFileWriter::Commit() {
  if (m_fd == -1 || m_failed) return false;
  LReplacementFile file{m_fd, m_tempPath};
  m_fd = -1;
  bool ok = LCommitReplacementFile(file, m_target.c_str());
  // After a rename the descriptor is the target's (or, when the rename failed, already closed).
  if (file.fd >= 0) close(file.fd);
  if (!ok) m_failed = true;
  return ok;
}

bool LCsvRowWriter::EndRow(int fd) {
  m_row.Append("\r\n");
  if (fd == -1) return true;
  return LWriteText(fd, m_row.c_str(), m_row.Length());
}

bool LCsvRowWriter::AppendRowToFile(const char* path) {
  m_row.Append("\r\n");
  return LAppendToFile(path, m_row.c_str(), m_row.Length(), 5000);
}

bool LAppendCsvRowToFile(const char* path, std::initializer_list<const char*> values) {
  LCsvRowWriter writer;
  for (const char* value : values) {
    if (!value) break;
    writer.AddField(value);
  }
  return writer.AppendRowToFile(path);
}

// ---- LCsvFieldTokenizer ----------------------------------------------------------------------

LCsvFieldTokenizer::LCsvFieldTokenizer(const char* text) { Start(text); }

LCsvFieldTokenizer::LCsvFieldTokenizer(const LTextFileReader& reader) { Start(reader.GetLine()); }

LCsvFieldTokenizer::LCsvFieldTokenizer(const LStringLongTemplate<char>& text) { Start(text.c_str()); }

void LCsvFieldTokenizer::Start(const char* text) {
  m_position = text ? text : "";
  while (IsBlankByte(*m_position)) ++m_position;
  m_field.Reserve(260);
  Next();
}

namespace {

// Reads the field at p (past its leading blanks, not at the end of the text) as a view of the
// text and moves p past it, its ',' and the next field's leading blanks. False, with p unmoved,
// for a quoted field that holds a doubled quote: its text is not a run of the bytes.
bool ScanCsvField(const char*& p, std::string_view& field) {
  const char* q = p;
  if (*q == '"') {
    const char* start = ++q;
    while (*q && *q != '"') ++q;
    field = std::string_view(start, static_cast<size_t>(q - start));
    if (*q) {
      ++q;  // past the closing quote (a field never closed takes the rest of the text)
      if (*q == '"') return false;
    }
    while (*q && *q != ',') ++q;  // bytes after the closing quote are ignored
  } else {
    const char* start = q;
    while (*q && *q != ',') ++q;
    const char* end = q;
    while (end > start && IsBlankByte(end[-1])) --end;
    field = std::string_view(start, static_cast<size_t>(end - start));
  }
  if (*q == ',') ++q;
  while (IsBlankByte(*q)) ++q;
  p = q;
  return true;
}

}  // namespace

void LCsvFieldTokenizer::Next() {
  m_field.Clear();
  const char* p = m_position;
  if (*p == 0) {
    m_end = true;
    return;
  }
  std::string_view plain;
  if (ScanCsvField(p, plain)) {
    m_field.Append(plain);
    m_position = p;
    return;
  }
  ++p;
  for (;;) {
    const char* start = p;
    while (*p && *p != '"') ++p;
    m_field.Append(std::string_view(start, static_cast<size_t>(p - start)));
    if (*p == 0) break;  // never closed: the rest of the text is the field
    ++p;                 // past the closing quote
    if (*p != '"') break;
    m_field.AppendChar('"');  // a doubled quote stands for one
    ++p;
  }
  while (*p && *p != ',') ++p;  // bytes after the closing quote are ignored
  if (*p == ',') ++p;
  while (IsBlankByte(*p)) ++p;
  m_position = p;
}

bool LCsvFieldViews(const char* text, std::string_view* fields, size_t most, size_t* count) {
  const char* p = text ? text : "";
  while (IsBlankByte(*p)) ++p;
  size_t n = 0;
  for (; *p && n < most; ++n)
    if (!ScanCsvField(p, fields[n])) return false;
  for (size_t i = n; i < most; ++i) fields[i] = std::string_view(p, 0);
  *count = *p ? most + 1 : n;
  return true;
}

void LCsvFieldTokenizer::TakeField(LStringShortTemplate<char>& out) {
  out.Assign(m_field.View());
  Next();
}

void LCsvFieldTokenizer::TakeFields(std::initializer_list<LStringShortTemplate<char>*> outs) {
  for (LStringShortTemplate<char>* out : outs) {
    if (!out) break;
    TakeField(*out);
  }
}

void LCsvFieldTokenizer::TakeFieldText(LStringLongTemplate<char>& out) {
  std::swap(out, m_field);
  m_field.Reserve(260);
  Next();
}

// ---- Comma lists -----------------------------------------------------------------------------

bool LCsvListContains(const char* list, const char* item) {
  const char* wanted = item ? item : "";
  for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) {
    if (EqualIgnoringAsciiCase(t.Field(), wanted)) return true;
  }
  return false;
}

void LAppendCsvField(LStringLongTemplate<char>& text, const char* value) { AppendQuotedField(text, value, 31); }

namespace {

// An item that the tokenizer would not read back as itself (it holds ',' or '"', or starts or ends
// with a byte from 1 to 32) must be quoted; every other item stays bare.
bool NeedsQuoting(const char* item) {
  if (!*item) return false;
  if (IsBlankByte(item[0])) return true;
  const char* p = item;
  for (; *p; ++p) {
    if (*p == ',' || *p == '"') return true;
  }
  return IsBlankByte(p[-1]);
}

void AppendListItem(LStringLongTemplate<char>& text, const char* item, bool first) {
  if (!first) text.AppendChar(',');
  if (NeedsQuoting(item)) {
    LStringLongTemplate<char> quoted;
    AppendQuotedField(quoted, item, 0);
    text.AppendString(quoted);
  } else {
    text.Append(item);
  }
}

}  // namespace

void LAppendCommaListItem(LStringLongTemplate<char>& text, const char* item) {
  AppendListItem(text, item ? item : "", text.IsEmpty());
}

void LRemoveCommaListItem(LStringLongTemplate<char>& text, const char* item) {
  const char* unwanted = item ? item : "";
  LStringLongTemplate<char> kept(static_cast<size_t>(260));
  bool first = true;
  for (LCsvFieldTokenizer t(text); !t.AtEnd(); t.Next()) {
    if (EqualIgnoringAsciiCase(t.Field(), unwanted)) continue;
    AppendListItem(kept, t.Field(), first);
    first = false;
  }
  std::swap(text, kept);
}
