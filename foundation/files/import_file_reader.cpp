// The import reader: options of the line reader, and CSV records that span lines.
#include "foundation/files/import_file_reader.h"

#include <cstring>

#include "foundation/text/unicode.h"

namespace {

LTextFileReader::Options ImportOptions() {
  LTextFileReader::Options options;
  options.lineSize = LImportFileReader::kLineSize;
  options.detectUnmarkedUtf16 = true;
  options.utf16TabsToCommas = true;
  return options;
}

// Where a CSV scan stands at the end of a text, by the rules of LCsvFieldTokenizer.
enum class CsvScan { kFieldStart, kUnquoted, kQuoted, kAfterQuote };

CsvScan ScanCsv(const char* p, CsvScan state) {
  for (; *p; ++p) {
    unsigned char u = static_cast<unsigned char>(*p);
    switch (state) {
      case CsvScan::kFieldStart:
        if (u <= 32 || *p == ',') break;
        state = *p == '"' ? CsvScan::kQuoted : CsvScan::kUnquoted;
        break;
      case CsvScan::kUnquoted:
      case CsvScan::kAfterQuote:
        if (*p == ',') state = CsvScan::kFieldStart;
        break;
      case CsvScan::kQuoted:
        if (*p != '"') break;
        if (p[1] == '"') {
          ++p;  // a doubled quote inside the field
        } else {
          state = CsvScan::kAfterQuote;
        }
        break;
    }
  }
  return state;
}

}  // namespace

LImportFileReader::LImportFileReader() : LTextFileReader(ImportOptions()), m_record(static_cast<size_t>(260)) {}

bool LImportFileReader::Open(const char* path, int timeoutMs) {
  m_record.Clear();
  m_invalidUtf8 = 0;
  m_unclosedUntil = 0;
  return LTextFileReader::Open(path, timeoutMs);
}

bool LImportFileReader::NextRecord() {
  m_record.Clear();
  if (!HasLine()) return false;
  m_record.Append(GetLine());
  CsvScan state = ScanCsv(GetLine(), CsvScan::kFieldStart);
  // A line inside a span that an earlier record already read ahead through without finding its
  // quote closed is taken alone at once: the lines after it are the same lines, each entered
  // inside a quote as before, so they close no sooner. Reading ahead again from every such line
  // would make a file of open quotes cost the square of its length.
  if (state == CsvScan::kQuoted && Tell() >= m_unclosedUntil) {
    uint64_t afterFirstLine = Tell();
    bool closed = false;
    while (m_record.Length() <= kMaxRecordLength && ReadLine(LineBuffer(), LineSize())) {
      m_record.AppendChar('\n');
      m_record.Append(LineBuffer());
      state = ScanCsv(LineBuffer(), CsvScan::kQuoted);
      if (state != CsvScan::kQuoted) {
        closed = true;
        break;
      }
    }
    if (!closed) {
      // An unbalanced quote: take the first line alone and read on after it.
      m_unclosedUntil = Tell();
      LineBuffer()[0] = 0;
      m_record.Truncate(strcspn(m_record.c_str(), "\n"));
      (void)SeekRelative(static_cast<int64_t>(afterFirstLine) - static_cast<int64_t>(Tell()));
    }
  }
  CountInvalidUtf8(m_record);
  NextLine();
  return true;
}

void LImportFileReader::CountInvalidUtf8(const LStringLongTemplate<char>& text) {
  if (!LIsValidUtf8(text.c_str(), text.Length())) ++m_invalidUtf8;
}
