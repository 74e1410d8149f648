// The locked line reader: opening and closing, the buffered line and byte reads, and the
// byte-order-mark handling with the UTF-16 to UTF-8 copy, in that order.
#include "foundation/files/text_file_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/text/unicode.h"

LTextFileReader::LTextFileReader() : LTextFileReader(Options()) {}

LTextFileReader::LTextFileReader(const Options& options) : m_options(options) {
  if (m_options.lineSize < 2) m_options.lineSize = 2;
  m_line = new char[m_options.lineSize];
  m_line[0] = 0;
}

LTextFileReader::~LTextFileReader() {
  Close();
  delete[] m_line;
}

// ---- Opening and closing ---------------------------------------------------------------------

bool LTextFileReader::Open(const char* path, int timeoutMs) {
  Close();
  m_line[0] = 0;
  m_lineInPlace = nullptr;
  return OpenWith(path, timeoutMs, O_RDONLY, LOCK_SH, true);
}

bool LTextFileReader::Reopen(const char* path, int timeoutMs) {
  Close();
  return OpenWith(path, timeoutMs, O_RDONLY, LOCK_SH, true);
}

bool LTextFileReader::OpenWith(const char* path, int timeoutMs, int openFlags, int lockOperation, bool decodeUtf16) {
  int fd = LOpenLockedFile(path, openFlags, 0600, lockOperation, timeoutMs);
  if (fd < 0) return false;
  m_fd = fd;
  m_bufferLength = 0;
  m_bufferPosition = 0;
  m_repairs = 0;
  if (!DetectEncoding(decodeUtf16)) {
    Close();
    m_line[0] = 0;
    m_lineInPlace = nullptr;
    return false;
  }
  NextLine();
  return true;
}

void LTextFileReader::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_bufferLength = 0;
  m_bufferPosition = 0;
  m_encoding = LTextEncoding::kNone;
}

// ---- Buffered reads --------------------------------------------------------------------------

bool LTextFileReader::Fill() {
  if (m_lineInPlace) {
    // The current line outlives the bytes it lies in.
    memcpy(m_line, m_lineInPlace, strlen(m_lineInPlace) + 1);
    m_lineInPlace = nullptr;
  }
  m_bufferLength = 0;
  m_bufferPosition = 0;
  if (m_fd < 0) return false;
  for (;;) {
    ssize_t n = read(m_fd, m_buffer, sizeof m_buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    m_bufferLength = static_cast<uint64_t>(n);
    return true;
  }
}

bool LTextFileReader::ReadLine(char* out, size_t n) {
  LBoundedLine line{out, n};
  bool any = false;
  bool ended = false;
  for (;;) {
    if (m_bufferPosition >= m_bufferLength && !Fill()) break;
    // A run of plain bytes that fits the line is copied at once; line ends, NUL bytes and the
    // byte that would cut the line take the steps below.
    if (!line.cut && line.stored + 1 < n) {
      const char* start = m_buffer + m_bufferPosition;
      const size_t room = std::min<uint64_t>(m_bufferLength - m_bufferPosition, n - 1 - line.stored);
      // Up to the first line end or NUL byte, each found by a whole-buffer search.
      size_t run = room;
      if (const void* at = memchr(start, '\n', run)) run = static_cast<size_t>(static_cast<const char*>(at) - start);
      if (const void* at = memchr(start, '\r', run)) run = static_cast<size_t>(static_cast<const char*>(at) - start);
      if (const void* at = memchr(start, 0, run)) run = static_cast<size_t>(static_cast<const char*>(at) - start);
      if (run > 0) {
        memcpy(out + line.stored, start, run);
        line.stored += run;
        m_bufferPosition += run;
        any = true;
        continue;
      }
    }
    char c = m_buffer[m_bufferPosition++];
    any = true;
    if (c == '\n') {
      ended = true;
      break;
    }
    if (c == '\r') {
      // CR LF is one line end, also when the LF arrives with the next refill.
      if ((m_bufferPosition < m_bufferLength || Fill()) && m_buffer[m_bufferPosition] == '\n') ++m_bufferPosition;
      ended = true;
      break;
    }
    if (c == 0) {
      c = ' ';  // a NUL would hide the rest of the line from every caller
      CountRepair();
    }
    line.Put(c);
  }
  line.Finish();
  return ended || any;
}

namespace {

// The offset of the first LF, CR or NUL among the n bytes at text; n when there is none.
size_t TextReaderLineEnd(const char* text, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)),
                                      _mm_cmpeq_epi8(chunk, nul));
    if (const unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(ends)))
      return i + static_cast<size_t>(__builtin_ctz(marks));
  }
#endif
  for (; i < n; ++i)
    if (text[i] == '\n' || text[i] == '\r' || text[i] == 0) return i;
  return n;
}

}  // namespace

int LTextFileReader::NextLineInPlace() {
  for (;;) {
    if (m_bufferPosition >= m_bufferLength) return -1;  // the copying read refills, or ends the file
    char* start = m_buffer + m_bufferPosition;
    const size_t available = m_bufferLength - m_bufferPosition;
    const size_t end = TextReaderLineEnd(start, available);
    // A line the copy would cut, a NUL it would make a blank, or a line whose end is not yet read.
    if (end >= available || start[end] == 0 || end + 1 >= m_options.lineSize) return -1;
    size_t used = end + 1;
    if (start[end] == '\r') {
      if (used >= available) return -1;  // CR LF is one line end, also when the LF comes with the next refill
      if (start[used] == '\n') ++used;
    }
    m_bufferPosition += used;
    if (end == 0) continue;  // an empty line
    start[end] = 0;
    m_lineInPlace = start;
    return 1;
  }
}

bool LTextFileReader::NextLine() {
  m_lineInPlace = nullptr;  // replaced, so not kept
  if (m_readInPlace && NextLineInPlace() > 0) return true;
  bool read;
  do {
    read = ReadLine(m_line, m_options.lineSize);
  } while (read && m_line[0] == 0);
  if (!read) m_line[0] = 0;
  return read;
}

uint64_t LTextFileReader::ReadBytes(void* out, uint64_t count) {
  char* dest = static_cast<char*>(out);
  uint64_t done = 0;
  while (done < count) {
    if (m_bufferPosition < m_bufferLength) {
      uint64_t take = m_bufferLength - m_bufferPosition;
      if (take > count - done) take = count - done;
      memcpy(dest + done, m_buffer + m_bufferPosition, take);
      m_bufferPosition += take;
      done += take;
      continue;
    }
    if (m_fd < 0) break;
    uint64_t want = count - done;
    if (want > 256) {
      // A large read goes straight into the caller's memory.
      ssize_t n;
      do {
        n = read(m_fd, dest + done, want);
      } while (n < 0 && errno == EINTR);
      if (n > 0) done += static_cast<uint64_t>(n);
      break;
    }
    if (!Fill()) break;
  }
  return done;
}

uint64_t LTextFileReader::Tell() const {
  if (m_fd < 0) return 0;
  off_t offset = lseek(m_fd, 0, SEEK_CUR);
  uint64_t fileOffset = offset < 0 ? 0 : static_cast<uint64_t>(offset);
  uint64_t unread = m_bufferLength - m_bufferPosition;
  return fileOffset >= unread ? fileOffset - unread : 0;
}

bool LTextFileReader::SeekRelative(int64_t offset) {
  if (m_fd < 0) return false;
  int64_t target = static_cast<int64_t>(Tell()) + offset;
  m_bufferLength = 0;
  m_bufferPosition = 0;
  return target >= 0 && lseek(m_fd, target, SEEK_SET) == target;
}

// ---- Byte-order marks and UTF-16 -------------------------------------------------------------

namespace {

// Recognises UTF-16 text without a byte-order mark from its NUL bytes: in mostly Latin text every
// other byte is 0. Returns 1 for little-endian, 2 for big-endian, 0 when the sample is not UTF-16.
int GuessUnmarkedUtf16(const unsigned char* bytes, uint64_t length) {
  uint64_t units = (length > 2048 ? 2048 : length) / 2;
  if (units == 0) return 0;
  uint64_t zeroLow = 0, zeroHigh = 0;  // NUL in the first / second byte of a unit
  for (uint64_t i = 0; i < units; ++i) {
    if (bytes[2 * i] == 0) ++zeroLow;
    if (bytes[2 * i + 1] == 0) ++zeroHigh;
  }
  if (zeroHigh * 2 >= units && zeroLow * 8 <= zeroHigh && zeroLow < units) return 1;
  if (zeroLow * 2 >= units && zeroHigh * 8 <= zeroLow && zeroHigh < units) return 2;
  return 0;
}

}  // namespace

bool LTextFileReader::DetectEncoding(bool decodeUtf16) {
  m_encoding = LTextEncoding::kUtf8;
  Fill();
  const unsigned char* b = reinterpret_cast<const unsigned char*>(m_buffer);
  uint64_t n = m_bufferLength;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    m_bufferPosition = 3;
    return true;
  }
  if (!decodeUtf16) return true;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    m_bufferPosition = 2;
    return DecodeUtf16ToCopy(LTextEncoding::kUtf16LE);
  }
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    m_bufferPosition = 2;
    return DecodeUtf16ToCopy(LTextEncoding::kUtf16BE);
  }
  if (m_options.detectUnmarkedUtf16) {
    int guess = GuessUnmarkedUtf16(b, n);
    if (guess != 0) return DecodeUtf16ToCopy(guess == 2 ? LTextEncoding::kUtf16BE : LTextEncoding::kUtf16LE);
  }
  return true;
}

bool LTextFileReader::DecodeUtf16ToCopy(LTextEncoding encoding) {
  const bool bigEndian = encoding == LTextEncoding::kUtf16BE;
  bool tabsToCommas = m_options.utf16TabsToCommas;
  // The copy lives in the caches folder (the file's own folder may be read-only) and is unlinked
  // at once: only this reader's descriptor knows it, and no crash can leave it behind.
  LShortString caches;
  if (!LGetCachesFolder(caches)) return false;
  LShortString pattern;
  if (!LJoinPathIfFits(pattern, caches.c_str(), "0XXXXXX")) return false;
  int copy = mkostemp(pattern.Buffer(), O_CLOEXEC);
  if (copy < 0) return false;
  unlink(pattern.c_str());

  constexpr size_t kPiece = 2048;  // bytes of UTF-16 converted at a time
  unsigned char bytes[kPiece + 1];
  char16_t units[kPiece / 2 + 4];  // a carried unit, the piece, a mended last unit, 0
  char utf8[(kPiece / 2 + 4) * 3 + 1];
  size_t carriedBytes = 0;  // an odd byte left from the previous piece
  bool carriedHigh = false;  // a high surrogate whose partner starts the next piece
  char16_t high = 0;
  bool firstPiece = true;
  bool ok = true;
  for (;;) {
    uint64_t got = ReadBytes(bytes + carriedBytes, kPiece - carriedBytes);
    size_t have = carriedBytes + static_cast<size_t>(got);
    bool atEnd = got == 0;
    size_t count = 0;
    if (carriedHigh) units[count++] = high;
    carriedHigh = false;
    size_t whole = have & ~static_cast<size_t>(1);
    for (size_t i = 0; i < whole; i += 2) {
      char16_t u = bigEndian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                             : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
      units[count++] = u;
    }
    carriedBytes = have - whole;
    if (carriedBytes) bytes[0] = bytes[whole];
    if (atEnd && carriedBytes) {
      units[count++] = 0xFFFD;  // the file ends inside a unit
      CountRepair();
      carriedBytes = 0;
    }
    if (firstPiece && tabsToCommas) {
      tabsToCommas = false;
      for (size_t i = 0; i < count; ++i)
        if (units[i] == u'\t') tabsToCommas = true;
    }
    firstPiece = false;
    // Keep a pair whole across pieces; mend what the converter would drop or stop at.
    if (!atEnd && count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) {
      high = units[--count];
      carriedHigh = true;
    }
    for (size_t i = 0; i < count; ++i) {
      char16_t u = units[i];
      if (u == 0) {
        units[i] = u' ';  // a NUL unit would end the text for the converter
        CountRepair();
      } else if (tabsToCommas && u == u'\t') {
        units[i] = u',';
      } else if (u >= 0xD800 && u <= 0xDBFF) {
        if (i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
          ++i;
        } else {
          CountRepair();  // the converter reads it as U+FFFD
        }
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        CountRepair();
      }
    }
    units[count] = 0;
    LUtf16ToUtf8(utf8, units, sizeof utf8);
    if (!LWriteText(copy, utf8, strlen(utf8))) {
      ok = false;
      break;
    }
    if (atEnd) break;
  }
  if (!ok || lseek(copy, 0, SEEK_SET) != 0) {
    close(copy);
    return false;
  }
  // The source's lock goes with it: the copy is a snapshot taken under that lock.
  close(m_fd);
  m_fd = copy;
  m_bufferLength = 0;
  m_bufferPosition = 0;
  m_encoding = encoding;
  return true;
}
