// The CSV row writer, the field tokenizer and the comma-list operations built on them.
#include "foundation/files/csv.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <string_view>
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
  const char* run = value ? value : "";  // the bytes copied as they are, up to p
  const char* p = run;
  for (; *p; ++p) {
    const unsigned char u = static_cast<unsigned char>(*p);
    if (u > maxBlank && *p != '"') continue;
    text.Append(std::string_view(run, static_cast<size_t>(p - run)));
    text.Append(u <= maxBlank ? " " : "\"\"");
    run = p + 1;
  }
  text.Append(std::string_view(run, static_cast<size_t>(p - run)));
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

namespace {

// The places of the quotes and commas of a line of up to kCsvMarkedLineBytes bytes, a bit each,
// so that the field reader finds a field's end by a bit scan instead of a byte loop.
constexpr size_t kCsvMarkedLineBytes = 512;

class LCsvLineMarks {
 public:
  LCsvLineMarks(const char* text, size_t length) : m_length(length), m_words((length + 63) / 64) {
    for (size_t w = 0; w < m_words; ++w) {
      uint64_t quotes = 0, commas = 0;
      for (size_t chunk = 0; chunk < 64; chunk += 16) {
        const size_t at = w * 64 + chunk;
        if (at >= length) break;
        // The bytes past the line's end are not the line's: its last part is read as the 16
        // bytes that end with the line, less those marked already.
        uint64_t q = 0, c = 0;
        if (length - at >= 16) {
          ChunkMarks(text + at, &q, &c);
        } else if (length >= 16) {
          ChunkMarks(text + length - 16, &q, &c);
          q >>= 16 - (length - at);
          c >>= 16 - (length - at);
        } else {
          for (size_t i = at; i < length; ++i) {
            q |= static_cast<uint64_t>(text[i] == '"') << (i - at);
            c |= static_cast<uint64_t>(text[i] == ',') << (i - at);
          }
        }
        quotes |= q << chunk;
        commas |= c << chunk;
      }
      m_quotes[w] = quotes;
      m_commas[w] = commas;
    }
  }
  // The marks of the line's bytes 64 * w to 64 * w + 63 (bit i for byte 64 * w + i), for w below
  // Words(); no bit past the line's end is set.
  size_t Words() const { return m_words; }
  uint64_t Quotes(size_t w) const { return m_quotes[w]; }
  uint64_t Commas(size_t w) const { return m_commas[w]; }
  // The offset of the first quote or comma at or after from; the line's length when none.
  size_t NextQuote(size_t from) const { return Next(m_quotes, from); }
  size_t NextComma(size_t from) const { return Next(m_commas, from); }

 private:
  // The quotes and commas of the 16 bytes at bytes, a bit each.
  static void ChunkMarks(const char* bytes, uint64_t* quotes, uint64_t* commas) {
#if defined(__SSE2__)
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    *quotes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'))));
    *commas = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(','))));
#else
    for (size_t i = 0; i < 16; ++i) {
      *quotes |= static_cast<uint64_t>(bytes[i] == '"') << i;
      *commas |= static_cast<uint64_t>(bytes[i] == ',') << i;
    }
#endif
  }
  size_t Next(const uint64_t* marks, size_t from) const {
    size_t w = from / 64;
    if (w >= m_words) return m_length;
    uint64_t bits = marks[w] & (~uint64_t{0} << (from % 64));
    while (!bits) {
      if (++w >= m_words) return m_length;
      bits = marks[w];
    }
    return w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
  }

  size_t m_length;
  size_t m_words;
  uint64_t m_quotes[kCsvMarkedLineBytes / 64];
  uint64_t m_commas[kCsvMarkedLineBytes / 64];
};

// ScanCsvField over a line of known length whose quotes and commas are marked: the same field
// and the same next place, found by bit scans. False for a doubled quote, at unmoved.
bool ScanMarkedCsvField(const char* text, const LCsvLineMarks& marks, size_t length, size_t& at,
                        std::string_view& field) {
  size_t q = at;
  if (text[q] == '"') {
    const size_t start = ++q;
    q = marks.NextQuote(q);
    field = std::string_view(text + start, q - start);
    if (q < length) {
      ++q;  // past the closing quote (a field never closed takes the rest of the text)
      if (q < length && text[q] == '"') return false;
    }
    q = marks.NextComma(q);  // bytes after the closing quote are ignored
  } else {
    const size_t start = q;
    q = marks.NextComma(q);
    size_t end = q;
    while (end > start && IsBlankByte(text[end - 1])) --end;
    field = std::string_view(text + start, end - start);
  }
  if (q < length) ++q;  // past the comma
  while (q < length && IsBlankByte(text[q])) ++q;
  at = q;
  return true;
}

// The fields of a line written as our writers write it, every field quoted and none holding a
// quote ("a","b,c",""), read from the marks of its quotes and commas alone; false for any other
// line, which ScanMarkedCsvField reads. The fields and *count as LCsvFieldViews gives them.
//
// Such a line is its first quote, its last quote and, between each two fields, a separator: a
// closing quote, a comma and the next field's opening quote. So the separators are the quotes
// followed by a comma and a quote, and the line has that form when its quotes are exactly the
// first byte, the last byte and the two quotes of every separator, none counted twice. A line of
// that form with a field that is a bare comma (",") has a quote that looks like a separator too,
// and is read the general way, as is anything else.
bool ReadQuotedCsvFields(const char* text, const LCsvLineMarks& marks, size_t length, std::string_view* fields,
                         size_t most, size_t* count) {
  if (length < 2 || text[0] != '"' || text[length - 1] != '"') return false;
  const size_t words = marks.Words();
  uint64_t separators[kCsvMarkedLineBytes / 64];
  for (size_t w = 0; w < words; ++w) {
    const uint64_t quotes = marks.Quotes(w), nextQuotes = w + 1 < words ? marks.Quotes(w + 1) : 0;
    const uint64_t commas = marks.Commas(w), nextCommas = w + 1 < words ? marks.Commas(w + 1) : 0;
    separators[w] = quotes & ((commas >> 1) | (nextCommas << 63)) & ((quotes >> 2) | (nextQuotes << 62));
  }
  // The first quote opens, the last one closes; a separator's quotes are neither, nor another's.
  const size_t last = length - 1;
  if ((separators[0] & 1) || (last >= 2 && (separators[(last - 2) / 64] >> ((last - 2) % 64) & 1))) return false;
  for (size_t w = 0; w < words; ++w) {
    const uint64_t opening = (separators[w] << 2) | (w > 0 ? separators[w - 1] >> 62 : 0);
    if (separators[w] & opening) return false;
    uint64_t expected = separators[w] | opening;
    if (w == 0) expected |= 1;
    if (w == last / 64) expected |= uint64_t{1} << (last % 64);
    if (expected != marks.Quotes(w)) return false;
  }
  size_t n = 0, open = 0;  // the fields so far; the opening quote of the next
  for (size_t w = 0; w < words; ++w)
    for (uint64_t bits = separators[w]; bits; bits &= bits - 1) {
      const size_t close = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      if (n < most) fields[n] = std::string_view(text + open + 1, close - open - 1);
      ++n;
      open = close + 2;
    }
  if (n < most) fields[n] = std::string_view(text + open + 1, length - open - 2);
  ++n;
  for (size_t i = n; i < most; ++i) fields[i] = std::string_view(text + length, 0);
  *count = n > most ? most + 1 : n;
  return true;
}

}  // namespace

bool LCsvFieldViews(const char* text, std::string_view* fields, size_t most, size_t* count) {
  const char* p = text ? text : "";
  while (IsBlankByte(*p)) ++p;
  size_t n = 0;
  const size_t length = strlen(p);
  if (length <= kCsvMarkedLineBytes) {
    // A ledger or import line: its fields' ends found by bit scans.
    const LCsvLineMarks marks(p, length);
    if (ReadQuotedCsvFields(p, marks, length, fields, most, count)) return true;
    size_t at = 0;
    for (; at < length && n < most; ++n)
      if (!ScanMarkedCsvField(p, marks, length, at, fields[n])) return false;
    p += at;
  } else {
    for (; *p && n < most; ++n)
      if (!ScanCsvField(p, fields[n])) return false;
  }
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
