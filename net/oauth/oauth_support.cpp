// Address checks, trust configuration, form encoding and the random values of OAuth clients.

#include "net/oauth/oauth_support.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

#include "foundation/formats/email_address.h"
#include "foundation/os/secrets.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "net/tls_session.h"

namespace {

constexpr char kHttps[] = "https://";

// Three bytes become four characters; one or two left over become two or three, with no '='
// padding. The 32 bytes of a token make 10 groups (40 characters) plus 3 for the last two bytes,
// 43 in all. A single byte 0xFF gives the indexes 63 and 48, which is "_w".
void AppendBase64Url(LShortString* out, const unsigned char* data, size_t size) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out->AppendChar(kAlphabet[(v >> shift) & 63]);
  }
  if (size - i == 1) {
    uint32_t v = uint32_t{data[i]} << 16;
    out->AppendChar(kAlphabet[(v >> 18) & 63]);
    out->AppendChar(kAlphabet[(v >> 12) & 63]);
  } else if (size - i == 2) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out->AppendChar(kAlphabet[(v >> 18) & 63]);
    out->AppendChar(kAlphabet[(v >> 12) & 63]);
    out->AppendChar(kAlphabet[(v >> 6) & 63]);
  }
}

}  // namespace

bool LIsSafeHttpsAddress(const char* address, bool allowPath) {
  if (!address || strncmp(address, kHttps, sizeof kHttps - 1) != 0) return false;
  const char* p = address + sizeof kHttps - 1;
  const char* hostStart = p;
  while (LIsHostNameByte(*p)) ++p;
  if (p == hostStart || *hostStart == '.' || *hostStart == '-') return false;
  if (*p == ':') {
    ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    // The limit of five digits is tested before atoi runs, so the number can't overflow: "123456"
    // fails by its length and "65536" by its value.
    if (p == digits || p - digits > 5 || atoi(digits) > 65535) return false;
  }
  if (*p == 0) return true;
  if (!allowPath || *p != '/') return false;
  for (; *p; ++p) {
    // Read as unsigned so that bytes from 128 up aren't negative, which would make them count as
    // control bytes where char is signed.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c == 127 || c == '?' || c == '#' || c == '@' || c == '\\') return false;
  }
  return true;
}

bool LApplyConfiguredTrust() {
  LShortString path;
  LGetSetting(kLNetTrustSection, kLNetTrustFileKey, "", &path);
  // The order matters. The call must run for an empty path as well, because that is what removes
  // an earlier authority; testing IsEmpty first would skip it and leave the old one trusted.
  return LTlsSetExtraTrustFile(path.c_str()) || path.IsEmpty();
}

void LAppendPercentEncoded(LLongString& out, const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) LAppendUrlEncodedChar(out, *p);
}

// Only the value is encoded, so name must be a text that needs no encoding. A null value gives
// "name=" with nothing after it.
void LAppendFormField(LLongString& out, const char* name, const char* value) {
  if (!out.IsEmpty()) out.AppendChar('&');
  out.Append(name);
  out.AppendChar('=');
  LAppendPercentEncoded(out, value ? value : "");
}

bool LMakeRandomToken(LShortString* out) {
  out->Clear();
  unsigned char bytes[32];
  if (!LRandomBytes(bytes, sizeof bytes)) return false;
  AppendBase64Url(out, bytes, sizeof bytes);
  return true;
}

bool LMakePkceChallenge(const char* verifier, LShortString* out) {
  out->Clear();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest is taken over the verifier's characters, not over the random bytes behind them,
  // because the provider hashes the text it receives in the token request.
  if (EVP_Digest(verifier, strlen(verifier), digest, &length, EVP_sha256(), nullptr) != 1) return false;
  AppendBase64Url(out, digest, length);
  return true;
}

// Looks at the last byte only and says nothing about the rest, so the text still has to go through
// the JSON parser. Null, empty and all-blank texts give false.
bool LIsCompleteJsonObjectText(const char* text) {
  size_t length = text ? strlen(text) : 0;
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\r' ||
                        text[length - 1] == '\n'))
    --length;
  return length > 0 && text[length - 1] == '}';
}
