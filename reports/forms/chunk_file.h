#pragma once
// The tagged chunk files of report forms: a 12-byte header ("lsdf", revision 1, document kind,
// content version), one root chunk and the closing marker "lsdf". A chunk is a 12-byte header
// (tag, value type, 64-bit content length; all little-endian) and its content: other chunks
// (type 0), a signed 32-bit integer (type 2) or a NUL-terminated UTF-8 text (type 6).
//
// The reader trusts no length it reads: every chunk must lie inside its container, and the root
// inside the file, before anything of it is read or skipped, and nothing is ever allocated from a
// length the file claims. A container that does not fit is cut to its container's end, any other
// chunk that does not fit ends the walk of its container; either marks the file damaged, and
// whatever is whole stays read.
//
// A writer or reader belongs to one thread and works on a descriptor that its caller opens and
// closes.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kLReportFormKind = 234;
// Containers below the root are walked at most this deep; deeper ones read as damaged.
inline constexpr int kLMaxChunkDepth = 16;

// The write call of a writer: the system's, or a test's that fails or stops at a chosen call.
using LChunkWriteFunction = ssize_t (*)(int, const void*, size_t);

class LChunkFileWriter {
 public:
  // Writes the file header and begins the root chunk (tag 0, type 0). False, the writer
  // unusable, when fd is invalid or the header could not be written whole.
  bool Open(int fd, uint32_t kind, uint16_t contentVersion, LChunkWriteFunction write = nullptr);
  // Writes a chunk header with length 0 and opens the chunk.
  void BeginChunk(uint16_t tag, uint16_t type);
  // Closes the innermost chunk: its length is written into its header.
  void EndChunk();
  // A whole text chunk (type 6): the bytes of text and a NUL.
  void WriteText(uint16_t tag, const char* text);
  void WriteText(uint16_t tag, const std::string& text);
  // A whole integer chunk (type 2).
  void WriteInt32(uint16_t tag, int32_t value);
  // Whole chunks as a reader kept them (headers and contents), written as they are.
  void WriteChunks(const std::string& chunks);
  // Ends every open chunk (the root last) and writes the closing marker. True when every write
  // succeeded. The writer is unusable afterwards.
  [[nodiscard]] bool Close();
  bool IsOk() const { return m_ok; }

 private:
  // Bytes are written to the descriptor in blocks of this size; a length is patched in the
  // block while it is still held, and written in place once the block is out.
  static constexpr size_t kBlockSize = 16384;
  void Write(const void* data, size_t size);
  void Flush();
  void Patch(uint64_t position, uint64_t value);

  struct OpenChunk {
    uint16_t tag;
    uint16_t type;
    uint64_t contentStart;
  };
  int m_fd = -1;
  bool m_ok = false;
  uint64_t m_position = 0;
  LChunkWriteFunction m_write = nullptr;
  std::vector<OpenChunk> m_open;
  std::string m_pending;
};

struct LChunkHeader {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint64_t start = 0;   // file position of the content
  uint64_t length = 0;  // bytes of content
  uint64_t End() const { return start + length; }
};

class LChunkFileReader {
 public:
  // Reads and checks the file header (the letters, revision 1 and kind) and the root chunk's
  // header (tag 0, type 0). False when any of them is wrong or cannot be read. A root that claims
  // more than the file holds is cut to the file and marks the file damaged.
  bool Open(int fd, uint32_t kind);
  const LChunkHeader& Root() const { return m_root; }
  uint16_t ContentVersion() const { return m_contentVersion; }
  // Reads the closing marker after the root; true when it is "lsdf".
  bool Close();
  // True once some chunk did not fit in its container or could not be read whole.
  bool IsDamaged() const { return m_damaged; }
  void MarkDamaged() { m_damaged = true; }

  // Reads count bytes at position; the bytes delivered (fewer at the end of the file).
  size_t ReadAt(uint64_t position, void* out, size_t count);
  uint64_t FileSize() const { return m_fileSize; }

 private:
  friend class LChunkIterator;
  int m_depth = 0;  // iterators open now
  bool Fill(uint64_t position);

  int m_fd = -1;
  uint64_t m_fileSize = 0;
  uint16_t m_contentVersion = 0;
  LChunkHeader m_root;
  bool m_damaged = false;
  // The read buffer: bytes [m_bufferStart, m_bufferStart + m_bufferLength) of the file.
  uint8_t m_buffer[8192];
  uint64_t m_bufferStart = 0;
  size_t m_bufferLength = 0;
};

// The children of one container, in file order.
class LChunkIterator {
 public:
  // Positions on the container's first child; a chunk that is not a container has none.
  LChunkIterator(LChunkFileReader& reader, const LChunkHeader& container);
  ~LChunkIterator() { --m_reader.m_depth; }
  LChunkIterator(const LChunkIterator&) = delete;
  LChunkIterator& operator=(const LChunkIterator&) = delete;
  bool HasChild() const { return m_hasChild; }
  const LChunkHeader& Child() const { return m_child; }
  // Moves past the current child (whether or not it was read) to the next one. False when there
  // is none, or when the next header cannot be read whole or does not fit (damaged).
  bool Next();
  // A text child: at most keep bytes of it, up to its first NUL; its last byte is always its
  // terminator (a last byte that is not NUL is lost). False when it is not whole in the file.
  bool ReadText(std::string& out, size_t keep);
  // An integer child of at least 4 bytes.
  bool ReadInt32(int32_t& value);
  // The current child whole: its header (with the length as read, or as cut to its container)
  // and its content, appended to out. False when the content is not whole in the file.
  bool ReadWhole(std::string& out);

 private:
  void ReadHeaderAt(uint64_t position);

  LChunkFileReader& m_reader;
  uint64_t m_end = 0;
  LChunkHeader m_child;
  bool m_hasChild = false;
};
