// The chunk file writer, then the reader and its child iterator.
#include "reports/forms/chunk_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/os/file_write.h"

namespace {

constexpr char kMagic[4] = {'l', 's', 'd', 'f'};
constexpr size_t kFileHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 12;
constexpr uint16_t kRevision = 1;

// Shifting out single bytes, low one first, gives the same file on a host of either byte order:
// the kind 234 goes through Put32 as EA 00 00 00.
void Put16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }
uint32_t Get32(const uint8_t* in) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}
uint64_t Get64(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

}  // namespace

// ---- Writer ---------------------------------------------------------------------------------------

bool LChunkFileWriter::Open(int fd, uint32_t kind, uint16_t contentVersion, LChunkWriteFunction write) {
  // Positions count from 0 and Patch seeks to them absolutely, so the descriptor must be seekable
  // and stand at offset 0. The file header takes bytes 0 to 11 and the root's header 12 to 23, so
  // the root's content starts at 24.
  m_fd = fd;
  m_write = write;
  m_position = 0;
  m_pending.clear();
  m_open.clear();
  m_ok = fd >= 0;
  uint8_t header[kFileHeaderSize];
  memcpy(header, kMagic, 4);
  Put16(header + 4, kRevision);
  Put32(header + 6, kind);
  Put16(header + 10, contentVersion);
  Write(header, sizeof header);
  BeginChunk(0, 0);
  return m_ok;
}

// m_position counts buffered bytes too, so the descriptor's own offset is m_position less
// m_pending.size(). After a failure the data is dropped, and m_ok stays false until the next Open.
void LChunkFileWriter::Write(const void* data, size_t size) {
  if (!m_ok) return;
  m_pending.append(static_cast<const char*>(data), size);
  m_position += size;
  if (m_pending.size() >= kBlockSize) Flush();
}

void LChunkFileWriter::Flush() {
  if (!m_ok || m_pending.empty()) return;
  if (!LWriteAll(m_fd, m_pending.data(), m_pending.size(), m_write)) m_ok = false;
  m_pending.clear();
}

// The eight length bytes are either all in the buffer or all in the file, because BeginChunk
// appends its header in one Write and Flush empties the whole buffer. A header written in pieces
// could be split between the two, and one test of position would no longer do.
void LChunkFileWriter::Patch(uint64_t position, uint64_t value) {
  if (!m_ok) return;
  uint8_t bytes[8];
  Put64(bytes, value);
  // A length still in the buffer is patched there; one already written is written again in place.
  const uint64_t buffered = m_position - m_pending.size();
  if (position >= buffered) {
    memcpy(m_pending.data() + (position - buffered), bytes, sizeof bytes);
    return;
  }
  // Flush writes at the descriptor's current offset, so it has to go back to the end of the
  // flushed bytes; otherwise the next block would overwrite what follows the patched length.
  if (lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0 || !LWriteAll(m_fd, bytes, sizeof bytes, m_write) ||
      lseek(m_fd, static_cast<off_t>(buffered), SEEK_SET) < 0)
    m_ok = false;
}

void LChunkFileWriter::BeginChunk(uint16_t tag, uint16_t type) {
  if (!m_ok) return;
  uint8_t header[kChunkHeaderSize] = {};
  Put16(header, tag);
  Put16(header + 2, type);
  Write(header, sizeof header);
  m_open.push_back({tag, type, m_position});
}

void LChunkFileWriter::EndChunk() {
  if (!m_ok || m_open.empty()) return;
  const OpenChunk chunk = m_open.back();
  m_open.pop_back();
  // The length is the last 8 bytes of the 12-byte header. An integer chunk that is the root's
  // first child has its header at 24 and its content at 36; after its 4 bytes m_position is 40, so
  // the length 4 goes to position 28.
  Patch(chunk.contentStart - 8, m_position - chunk.contentStart);
}

void LChunkFileWriter::WriteText(uint16_t tag, const char* text) {
  BeginChunk(tag, 6);
  Write(text, strlen(text) + 1);
  EndChunk();
}

void LChunkFileWriter::WriteText(uint16_t tag, const std::string& text) {
  BeginChunk(tag, 6);
  // The text ends at its first NUL, as a reader sees it.
  Write(text.c_str(), strlen(text.c_str()) + 1);
  EndChunk();
}

void LChunkFileWriter::WriteInt32(uint16_t tag, int32_t value) {
  BeginChunk(tag, 2);
  uint8_t bytes[4];
  Put32(bytes, static_cast<uint32_t>(value));
  Write(bytes, sizeof bytes);
  EndChunk();
}

// The bytes join the innermost open chunk and count in its length. Nothing checks them, so they
// must be whole chunks with correct lengths, the form that ReadWhole appends.
void LChunkFileWriter::WriteChunks(const std::string& chunks) {
  if (!chunks.empty()) Write(chunks.data(), chunks.size());
}

// EndChunk pops nothing once a write has failed, so the loop must test m_ok as well or it would
// not end. The marker is written after the root's length is patched and so lies outside the root.
bool LChunkFileWriter::Close() {
  while (m_ok && !m_open.empty()) EndChunk();
  Write(kMagic, sizeof kMagic);
  Flush();
  const bool ok = m_ok;
  m_ok = false;
  m_fd = -1;
  return ok;
}

// ---- Reader ---------------------------------------------------------------------------------------

bool LChunkFileReader::Fill(uint64_t position) {
  m_bufferStart = position;
  m_bufferLength = 0;
  while (m_bufferLength < sizeof m_buffer) {
    const ssize_t n = pread(m_fd, m_buffer + m_bufferLength, sizeof m_buffer - m_bufferLength,
                            static_cast<off_t>(position + m_bufferLength));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    m_bufferLength += static_cast<size_t>(n);
  }
  return m_bufferLength > 0;
}

size_t LChunkFileReader::ReadAt(uint64_t position, void* out, size_t count) {
  uint8_t* to = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < count && position + done < m_fileSize) {
    const uint64_t at = position + done;
    if (at < m_bufferStart || at >= m_bufferStart + m_bufferLength) {
      if (!Fill(at)) break;
    }
    const size_t offset = static_cast<size_t>(at - m_bufferStart);
    size_t take = m_bufferLength - offset;
    if (take > count - done) take = count - done;
    memcpy(to + done, m_buffer + offset, take);
    done += take;
  }
  return done;
}

bool LChunkFileReader::Open(int fd, uint32_t kind) {
  m_fd = fd;
  m_damaged = false;
  m_bufferStart = 0;
  m_bufferLength = 0;
  m_root = LChunkHeader{};
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  m_fileSize = static_cast<uint64_t>(info.st_size);
  uint8_t header[kFileHeaderSize + kChunkHeaderSize];
  if (ReadAt(0, header, sizeof header) != sizeof header) return false;
  if (memcmp(header, kMagic, 4) != 0 || Get16(header + 4) != kRevision || Get32(header + 6) != kind) return false;
  m_contentVersion = Get16(header + 10);
  const uint8_t* root = header + kFileHeaderSize;
  if (Get16(root) != 0 || Get16(root + 2) != 0) return false;
  m_root.tag = 0;
  m_root.type = 0;
  m_root.start = kFileHeaderSize + kChunkHeaderSize;
  m_root.length = Get64(root + 4);
  // This cannot wrap below zero, since the 24 header bytes were just read from the file. The
  // closing marker counts as available: in a 100-byte file a whole root claims 72 of 76 bytes,
  // while one that claims 500 is cut to 76, and Close then finds no marker.
  const uint64_t available = m_fileSize - m_root.start;
  if (m_root.length > available) {
    m_root.length = available;
    m_damaged = true;
  }
  return true;
}

bool LChunkFileReader::Close() {
  uint8_t marker[4];
  const bool ok = ReadAt(m_root.End(), marker, sizeof marker) == sizeof marker && memcmp(marker, kMagic, 4) == 0;
  m_fd = -1;
  return ok;
}

LChunkIterator::LChunkIterator(LChunkFileReader& reader, const LChunkHeader& container) : m_reader(reader) {
  m_end = container.End();
  // Iterators alive at the same time are counted, the root's own walk being the first, so a 17th
  // gets no child. The count goes up even when the walk is refused, because the destructor takes
  // one off in either case.
  if (++m_reader.m_depth > kLMaxChunkDepth) {
    m_reader.MarkDamaged();
    return;
  }
  if (container.type == 0) ReadHeaderAt(container.start);
}

void LChunkIterator::ReadHeaderAt(uint64_t position) {
  m_hasChild = false;
  if (position >= m_end) return;
  uint8_t header[kChunkHeaderSize];
  if (m_end - position < kChunkHeaderSize || m_reader.ReadAt(position, header, sizeof header) != sizeof header) {
    m_reader.MarkDamaged();
    return;
  }
  m_child.tag = Get16(header);
  m_child.type = Get16(header + 2);
  m_child.start = position + kChunkHeaderSize;
  // The length may be any 64-bit number here, so it is compared with the space left instead of
  // being added to the start, where the sum could wrap.
  m_child.length = Get64(header + 4);
  // The content must lie inside the container (and so inside the file). A container that claims
  // more is cut to its container's end, so that the whole chunks of a cut file are still read; any
  // other chunk that claims more ends the walk.
  if (m_child.length > m_end - m_child.start) {
    m_reader.MarkDamaged();
    if (m_child.type != 0) return;
    m_child.length = m_end - m_child.start;
  }
  m_hasChild = true;
}

bool LChunkIterator::Next() {
  if (!m_hasChild) return false;
  // End() is at least 12 bytes past the start of this child's header, so the walk advances even
  // over empty chunks and must end.
  ReadHeaderAt(m_child.End());
  return m_hasChild;
}

bool LChunkIterator::ReadText(std::string& out, size_t keep) {
  out.clear();
  if (!m_hasChild || m_child.length == 0) return m_hasChild;
  // The last byte is the terminator (or lost), so at most length - 1 bytes are text.
  uint64_t take = m_child.length - 1;
  // The limit comes before the resize, so memory follows keep and not the stored length. "hello"
  // with its NUL has length 6, and a keep of 3 gives "hel".
  if (take > keep) take = keep;
  out.resize(static_cast<size_t>(take));
  const size_t got = m_reader.ReadAt(m_child.start, out.data(), out.size());
  if (got != out.size()) {
    out.clear();
    m_reader.MarkDamaged();
    return false;
  }
  out.resize(strnlen(out.c_str(), out.size()));
  return true;
}

bool LChunkIterator::ReadInt32(int32_t& value) {
  if (!m_hasChild || m_child.length < 4) return false;
  uint8_t bytes[4];
  if (m_reader.ReadAt(m_child.start, bytes, sizeof bytes) != sizeof bytes) {
    m_reader.MarkDamaged();
    return false;
  }
  value = static_cast<int32_t>(Get32(bytes));
  return true;
}

bool LChunkIterator::ReadWhole(std::string& out) {
  if (!m_hasChild) return false;
  uint8_t header[kChunkHeaderSize];
  // The header is rebuilt from m_child, so a container that was cut carries its cut length and
  // agrees with the bytes that follow it.
  Put16(header, m_child.tag);
  Put16(header + 2, m_child.type);
  Put64(header + 4, m_child.length);
  const size_t at = out.size();
  out.append(reinterpret_cast<const char*>(header), sizeof header);
  out.resize(at + sizeof header + static_cast<size_t>(m_child.length));
  if (m_reader.ReadAt(m_child.start, out.data() + at + sizeof header, static_cast<size_t>(m_child.length)) !=
      m_child.length) {
    // Takes back the header and any partial content, so out again holds just what the caller had
    // in it.
    out.resize(at);
    m_reader.MarkDamaged();
    return false;
  }
  return true;
}
