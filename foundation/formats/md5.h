#pragma once
// MD5 message digests (RFC 1321) of byte buffers, open descriptors and files, written as 32
// lower-case hexadecimal characters and a terminator. Contexts belong to one thread; the functions
// keep no shared state.

#include <cstdint>

struct LMd5Context {
  // Sets up the standard chaining values and an empty message.
  LMd5Context();
  uint32_t state[4];
  // Message length in bits: low word, high word.
  uint32_t count[2];
  uint8_t buffer[64];
};

// Feeds length bytes into the digest.
void LMd5Update(LMd5Context* context, const void* bytes, uint32_t length);
// Finishes the digest and writes it as 32 hexadecimal characters and a terminator into out (33
// bytes). The context is set up afresh for a new message.
void LMd5FinalHex(LMd5Context* context, char* out);
// One compression step over a 64-byte block.
void LMd5Transform(LMd5Context* context, const uint8_t* block);

// The digest of length bytes. No output buffer: nothing. No bytes (null) or a negative length: an
// empty text. A non-null buffer of length 0 gives the digest of the empty input.
void LMd5String(const void* bytes, int length, char* out);

// Feeds the descriptor's remaining bytes into the context (reading 1024 bytes at a time until a
// read returns 0 or fails; a read error ends the input there) and finishes the digest into out.
void LMd5Descriptor(LMd5Context* context, int fd, char* out);

// The digest of a file's bytes, read under a shared lock (LLockFile, time-out 5000 ms, so writers
// that hold an exclusive lock are waited for). An empty text when the file can't be opened or the
// lock can't be had; a read error in the middle ends the input there.
void LMd5File(const char* path, char* out);
// The same with the lock's time-out in milliseconds chosen by the caller.
void LMd5FileWithTimeout(const char* path, char* out, int lockTimeoutMs);
