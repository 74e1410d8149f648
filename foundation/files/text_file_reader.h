#pragma once
// The locked line reader of text files (ledger files, reconciliation files, imports, templates).
// It holds a shared lock from Open to Close, reads through an 8192-byte buffer, accepts CR, LF and
// CR LF line ends, skips a UTF-8 byte-order mark and reads UTF-16 files (little- or big-endian,
// marked by their byte-order mark) through a private UTF-8 copy. A reader belongs to one thread.
//
// Bad input gives a defined result: a missing or unlockable file reads as no lines; a NUL byte
// inside a line reads as a blank (so the rest of the line is not hidden) and a UTF-16 unit that is
// not text (a lone surrogate, an odd last byte) reads as U+FFFD; each such repair is counted in
// RepairCount() so that callers can warn about the file.

#include <cstddef>
#include <cstdint>

#include "foundation/text/string.h"

class LTextFileRewriter;

// How the bytes of an open file are read.
enum class LTextEncoding {
  kNone,       // no file open
  kUtf8,       // UTF-8, with or without its byte-order mark
  kUtf16LE,    // UTF-16 little-endian, with its byte-order mark or recognised without one
  kUtf16BE,    // UTF-16 big-endian, with its byte-order mark or recognised without one
};

class LTextFileReader {
 public:
  static constexpr size_t kBufferSize = 8192;
  static constexpr size_t kLineSize = 8000;

  // Options of the readers derived from this one (LImportFileReader).
  struct Options {
    size_t lineSize = kLineSize;
    // Recognise UTF-16 files that have no byte-order mark from their NUL bytes.
    bool detectUnmarkedUtf16 = false;
    // In a UTF-16 file whose first 1024 units hold a tab, read every tab as ','.
    bool utf16TabsToCommas = false;
  };

  LTextFileReader();
  virtual ~LTextFileReader();
  LTextFileReader(const LTextFileReader&) = delete;
  LTextFileReader& operator=(const LTextFileReader&) = delete;

  // Opens path read-only, takes a shared lock within timeoutMs (LOpenLockedFile), handles the
  // byte-order mark and reads the first non-empty line. False when the file cannot be opened,
  // locked or decoded: the reader then holds no file and an empty line.
  bool Open(const char* path, int timeoutMs);
  // Closes the current file and opens path as Open does. When path cannot be opened the current
  // line stays as it was.
  bool Reopen(const char* path, int timeoutMs);
  // Closes the file (releasing the lock) and drops the UTF-8 copy of a UTF-16 file.
  void Close();

  bool IsOpen() const { return m_fd >= 0; }
  // True while the current line is not empty.
  bool HasLine() const { return GetLine()[0] != 0; }
  const char* GetLine() const { return m_lineInPlace ? m_lineInPlace : m_line; }
  // Reads the next non-empty line into the current line; false at the end of the file (the line
  // is then empty).
  bool NextLine();
  // From now on NextLine leaves a line that lies whole in the buffer where it is, instead of
  // copying it, for readers that go through many lines (the ledger's); the current line reads the
  // same and lasts, as ever, until the next NextLine.
  void ReadLinesInPlace() { m_readInPlace = true; }
  // Reads one line, empty or not, into out (n bytes, at most n - 1 kept, never half a UTF-8
  // character; the rest of a longer line is dropped). True when a line was read.
  bool ReadLine(char* out, size_t n);

  // Copies up to count bytes from the logical read position; returns the number delivered.
  uint64_t ReadBytes(void* out, uint64_t count);
  // The logical read position: the file offset minus the unread buffered bytes.
  uint64_t Tell() const;
  // Moves the logical read position by offset and empties the buffer. False when the seek fails.
  bool SeekRelative(int64_t offset);

  LTextEncoding Encoding() const { return m_encoding; }
  // Bytes or units of the file that were not text and were read as a blank or U+FFFD.
  uint64_t RepairCount() const { return m_repairs; }

 protected:
  explicit LTextFileReader(const Options& options);

  // Notes one repaired byte or unit.
  void CountRepair(uint64_t n = 1) { m_repairs += n; }
  char* LineBuffer() { return m_line; }
  size_t LineSize() const { return m_options.lineSize; }
  // Opens and locks path with the open flags and lock operation given; then handles the
  // byte-order mark (only UTF-8 marks when decodeUtf16 is false) and reads the first line.
  bool OpenWith(const char* path, int timeoutMs, int openFlags, int lockOperation, bool decodeUtf16);
  int Descriptor() const { return m_fd; }

 private:
  friend class LTextFileRewriter;

  // Refills the buffer with one read; false at the end of the file or on an error.
  bool Fill();
  // Makes the current line the next non-empty line where it lies in the buffer: 1 when it was
  // found so, -1 when NextLine must copy it (it reaches past the buffer or is long, or holds a
  // NUL), the empty lines before it then passed over.
  int NextLineInPlace();
  bool DetectEncoding(bool decodeUtf16);
  // Reads the rest of the file as UTF-16 of the encoding's byte order (kUtf16LE or kUtf16BE) into
  // a UTF-8 copy that the reader goes on with.
  bool DecodeUtf16ToCopy(LTextEncoding encoding);

  Options m_options;
  int m_fd = -1;
  char m_buffer[kBufferSize];
  uint64_t m_bufferLength = 0;
  uint64_t m_bufferPosition = 0;
  char* m_line = nullptr;
  // The current line where it lies in m_buffer (its line end made a NUL), or null when it is in
  // m_line; a refill copies it to m_line first.
  const char* m_lineInPlace = nullptr;
  bool m_readInPlace = false;
  LTextEncoding m_encoding = LTextEncoding::kNone;
  uint64_t m_repairs = 0;
};
