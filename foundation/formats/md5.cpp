// MD5 as published in RFC 1321: context set-up, update, the compression step and the final padding;
// then the buffer, descriptor and file forms.
#include "foundation/formats/md5.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/files/file_lock.h"

namespace {

// Entry i is the integer part of 2^32 times |sin(i + 1)|, with i + 1 in radians. Step i of
// LMd5Transform picks its constant by position, so the order is part of the algorithm.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must stay within 1 to 31, since a shift by 32 is undefined for a 32-bit value; the entries of
// kShift run from 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

LMd5Context::LMd5Context() {
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
  count[0] = count[1] = 0;
  memset(buffer, 0, sizeof buffer);
}

// Changes only the chaining state. The length count and the buffered bytes are LMd5Update's
// business, so a direct call leaves the block out of the message length. block must have 64
// readable bytes.
void LMd5Transform(LMd5Context* context, const uint8_t* block) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    // Words are put together low byte first, whatever the machine's byte order or the block's
    // alignment: bytes 01 02 03 04 give 0x04030201. The casts come before the shifts so that a
    // high byte shifted by 24 can't reach an int's sign bit.
    m[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
           static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
  }
  uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Stepping by 5 modulo 16 visits each message word once in the round: 1, 6, 11, 0 and so on.
      // The steps of 3 and 7 below do the same.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The result is added to the old state, not stored over it; without this the step could be run
  // backwards from its output.
  context->state[0] += a;
  context->state[1] += b;
  context->state[2] += c;
  context->state[3] += d;
}

void LMd5Update(LMd5Context* context, const void* bytes, uint32_t length) {
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  // The buffer's fill is not stored but derived from the bit count, so it has to be read before
  // the count moves on.
  uint32_t used = (context->count[0] >> 3) & 63;
  uint32_t bitsLow = length << 3;
  context->count[0] += bitsLow;
  // An unsigned sum smaller than its addend has wrapped, which means a carry. The three bits that
  // length << 3 loses go into the high word on the next line: length 0x20000000 adds 0 low and 1
  // high.
  if (context->count[0] < bitsLow) ++context->count[1];
  context->count[1] += length >> 29;
  uint32_t i = 0;
  const uint32_t room = 64 - used;
  // With 60 bytes held and 200 coming, 4 complete the buffer, whole blocks are taken straight from
  // the input at 4, 68 and 132, and the last 4 bytes wait in the buffer.
  if (length >= room) {
    memcpy(context->buffer + used, in, room);
    LMd5Transform(context, context->buffer);
    for (i = room; i + 63 < length; i += 64) LMd5Transform(context, in + i);
    used = 0;
  }
  if (length > i) memcpy(context->buffer + used, in + i, length - i);
}

void LMd5FinalHex(LMd5Context* context, char* out) {
  // The length is saved before padding, because LMd5Update counts the padding bytes as well.
  uint8_t bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = static_cast<uint8_t>(context->count[0] >> (8 * i));
    bits[4 + i] = static_cast<uint8_t>(context->count[1] >> (8 * i));
  }
  static const uint8_t kPadding[64] = {0x80};
  uint32_t used = (context->count[0] >> 3) & 63;
  // Padding ends 8 bytes short of a block, leaving room for the length, and is at least one byte:
  // 55 held bytes take 1, 56 take 64.
  uint32_t padLength = used < 56 ? 56 - used : 120 - used;
  LMd5Update(context, kPadding, padLength);
  LMd5Update(context, bits, 8);
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    uint8_t byte = static_cast<uint8_t>(context->state[i / 4] >> (8 * (i % 4)));
    out[i * 2] = kHex[byte >> 4];
    out[i * 2 + 1] = kHex[byte & 15];
  }
  out[32] = 0;
  *context = LMd5Context();  // ready for a new message
}

void LMd5String(const void* bytes, int length, char* out) {
  if (!out) return;
  // Emptied before the other arguments are checked, so a refused call leaves a terminated text.
  out[0] = 0;
  if (!bytes || length < 0) return;
  LMd5Context context;
  LMd5Update(&context, bytes, static_cast<uint32_t>(length));
  LMd5FinalHex(&context, out);
}

// Bytes fed to the context earlier count towards the digest. The descriptor stays open for the
// caller to close.
void LMd5Descriptor(LMd5Context* context, int fd, char* out) {
  uint8_t piece[1024];
  for (;;) {
    ssize_t n = read(fd, piece, sizeof piece);
    // A signal can interrupt a read before it delivers anything; ending here would give the digest
    // of a shortened input.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    LMd5Update(context, piece, static_cast<uint32_t>(n));
  }
  LMd5FinalHex(context, out);
}

void LMd5File(const char* path, char* out) { LMd5FileWithTimeout(path, out, 5000); }

void LMd5FileWithTimeout(const char* path, char* out, int lockTimeoutMs) {
  if (!out) return;
  out[0] = 0;
  if (!path) return;
  LMd5Context context;
  // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and holding the
  // file open.
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (LLockFile(fd, LOCK_SH | LOCK_NB, lockTimeoutMs) != 0) {
    close(fd);
    return;
  }
  LMd5Descriptor(&context, fd, out);
  close(fd);  // releases the lock
}
