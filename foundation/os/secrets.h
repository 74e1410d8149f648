#pragma once
// Random bytes for secrets (session ids, tokens, salts, nonces) and the comparison of a secret
// that a peer sent with the one kept: the only source of either in the program.
//
// Thread safety: any thread.
#include <cstddef>

// Fills buffer with size bytes from the kernel's cryptographic random source (getrandom), waiting
// for it to be seeded at start-up. False, buffer partly filled, when the source fails.
[[nodiscard]] bool LRandomBytes(void* buffer, size_t size);

// True when given equals expected. The time taken depends only on the length of given, not on
// where the texts differ nor on the length of expected. An empty expected matches nothing.
[[nodiscard]] bool LSecretTextsEqual(const char* expected, const char* given);

// The same for two secrets of size bytes each (digests, derived keys): the time taken depends
// only on size.
[[nodiscard]] bool LSecretBytesEqual(const void* expected, const void* given, size_t size);
