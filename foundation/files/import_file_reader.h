#pragma once
// The reader that CSV imports open their files with: the locked line reader with a line of 8192
// bytes, which also recognises UTF-16 files without a byte-order mark, reads the tabs of a
// tab-separated UTF-16 export as commas, and reads whole CSV records whose quoted fields span
// lines. A reader belongs to one thread; it holds a shared lock on the file from Open to Close.

#include <cstddef>
#include <cstdint>

#include "foundation/files/text_file_reader.h"
#include "foundation/text/string.h"

class LImportFileReader : public LTextFileReader {
 public:
  static constexpr size_t kLineSize = 8192;
  // A record whose quote is still open after this many bytes is taken as one line (below).
  static constexpr uint64_t kMaxRecordLength = 1 << 20;

  LImportFileReader();

  // Opens the file as LTextFileReader::Open does (the CSV import passes 5000 ms) and empties the
  // record. The encoding is taken from the byte-order mark (UTF-8, UTF-16 LE or BE), or for a file
  // without one from its NUL bytes (UTF-16 LE or BE), else UTF-8. In a UTF-16 file whose first
  // 1024 units hold a tab, every tab is read as ',' (fields holding commas are not quoted then).
  bool Open(const char* path, int timeoutMs);

  // Reads the next CSV record into GetRecord(): the current line and, while a quoted field is
  // still open at the end of a line, the lines after it (empty ones too), joined by a line feed,
  // so a field with line breaks reads as one field (each CR, LF or CR LF inside it becomes LF).
  // When the quote is never closed before the end of the file or within kMaxRecordLength bytes,
  // the record is the current line alone and reading goes on with the line after it, as for a
  // file without multi-line fields; so is every line up to where that look ahead stopped. Each
  // byte is read ahead through at most once, so a record costs time in its own length. Returns
  // false at the end of the file.
  bool NextRecord();
  const LStringLongTemplate<char>& GetRecord() const { return m_record; }

  // Number of records read so far that are not valid UTF-8. Their bytes are handed on unchanged
  // (the display layer has its own reading of such bytes); importers may warn about the file.
  uint64_t InvalidUtf8Count() const { return m_invalidUtf8; }

 private:
  void CountInvalidUtf8(const LStringLongTemplate<char>& text);

  LStringLongTemplate<char> m_record;
  uint64_t m_invalidUtf8 = 0;
  // The read position up to which an open quote was read ahead through and found never closed.
  uint64_t m_unclosedUntil = 0;
};
