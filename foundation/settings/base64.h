#pragma once
// Base64 (RFC 4648 standard alphabet) as stored in enciphered settings and used by the mail
// transport for MIME bodies and authentication. Pure functions over the caller's buffers; any thread.

#include <cstddef>
#include <cstdint>

#include "foundation/text/string.h"

// Encoder flags. The stored settings values use 0: '=' padding and CR LF after every 76 characters.
enum : unsigned {
  kLBase64NoPadding = 1,     // leave out the '=' padding
  kLBase64NoLineBreaks = 2,  // leave out the CR LF line breaks
};

// Replaces out by the Base64 text of bytes[0..count). A null input leaves out empty. Returns false
// (out left empty) only when the encoded text would not fit in a growable text.
bool LBase64EncodeToText(const void* bytes, size_t count, LStringLongTemplate<char>& out, unsigned flags);

// The same into a fixed buffer: at most 259 characters are kept, the rest dropped; always terminated.
void LBase64EncodeToBuffer(const void* bytes, size_t count, LStringShortTemplate<char>& out, unsigned flags);

// The number of bytes LBase64Decode may write for a text of length characters.
constexpr size_t LBase64DecodedCapacity(size_t length) { return ((length + 3) / 4) * 3; }

// Decodes text[0..length) (or up to its first zero byte) into out, which holds capacity bytes.
// Characters outside the alphabet ('=', line breaks, blanks, anything else) are skipped. A final
// group of 3 characters gives 2 bytes, of 2 gives 1, of 1 gives nothing. Bytes beyond capacity are
// dropped. Returns the number of bytes written.
size_t LBase64Decode(const char* text, size_t length, uint8_t* out, size_t capacity);
