/*
 * Fills buffers from the kernel's random source and compares secrets by collecting the differences
 * of all bytes before deciding, so the comparing loops do not stop at the first mismatch.
 */
#include "foundation/os/secrets.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

bool LRandomBytes(void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    // getrandom may deliver fewer bytes than asked, so the loop advances by what came.
    const ssize_t got = getrandom(out, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool LSecretTextsEqual(const char* expected, const char* given) {
  if (!expected || !given || !*expected) return false;
  const size_t le = strlen(expected), lg = strlen(given);
  // Unequal lengths set diff at once, yet the loop still runs over the whole of given.
  unsigned char diff = le == lg ? 0 : 1;
  for (size_t i = 0; i < lg; ++i) diff |= static_cast<unsigned char>(given[i] ^ (i < le ? expected[i] : 0));
  return diff == 0;
}

bool LSecretBytesEqual(const void* expected, const void* given, size_t size) {
  const auto* e = static_cast<const unsigned char*>(expected);
  const auto* g = static_cast<const unsigned char*>(given);
  unsigned char diff = 0;
  for (size_t i = 0; i < size; ++i) diff |= static_cast<unsigned char>(e[i] ^ g[i]);
  return diff == 0;
}
