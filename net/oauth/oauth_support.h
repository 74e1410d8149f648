#pragma once
// Shared pieces of every OAuth 2 client of the system (mail providers and the tax authority):
// the check that an endpoint address is HTTPS on a plain host, the extra certificate authority
// that the installation may trust, form encoding, random values, and the PKCE verifier and its
// S256 challenge. Reentrant; any thread may call.

#include <cstddef>
#include <cstdint>

#include "foundation/text/string.h"

// Where the installation names an extra certificate-authority file (PEM) that TLS sessions trust
// besides the system's store. Verification is never turned off.
inline constexpr const char kLNetTrustSection[] = "Network";
inline constexpr const char kLNetTrustFileKey[] = "ExtraCertificateAuthorities";

// True when address is "https://" followed by a host of letters, digits, '.' and '-', an optional
// ":port" of digits, and either nothing (allowPath false) or a path starting with "/" that holds
// no '?', '#', '@', blank or control byte (allowPath true). Everything else (http://, user
// information, a query, another scheme) is refused.
bool LIsSafeHttpsAddress(const char* address, bool allowPath);

// Loads the configured extra authority file into the TLS trust store (an empty setting removes
// any earlier one). False when a file is named but cannot be loaded.
[[nodiscard]] bool LApplyConfiguredTrust();

// Appends "&" (unless out is empty), name, "=" and the value percent-encoded byte by byte
// (A-Z a-z 0-9 ! - . _ ~ kept, every other byte %XX), so that no value can add a field.
void LAppendFormField(LLongString& out, const char* name, const char* value);

// The percent-encoded form of text, without a length limit.
void LAppendPercentEncoded(LLongString& out, const char* text);

// A random text of 43 characters of the base64url alphabet (32 random bytes): used as the
// `state` value and as the PKCE code verifier. False when no random bytes could be had.
[[nodiscard]] bool LMakeRandomToken(LShortString* out);

// The S256 challenge of a PKCE verifier: base64url, without padding, of its SHA-256 digest.
[[nodiscard]] bool LMakePkceChallenge(const char* verifier, LShortString* out);

// True when the last byte of text other than blanks and line ends is '}': a reply that broke off
// inside an object is refused before it is read.
bool LIsCompleteJsonObjectText(const char* text);
