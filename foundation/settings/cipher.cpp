// Blowfish (key schedule, block functions, little-endian ECB over bytes), the guarded settings
// cipher key, and the stored-text conversions of enciphered settings values.
#include "foundation/settings/cipher.h"

#include <string.h>

#include <mutex>
#include <utility>
#include <vector>

#include "foundation/settings/base64.h"
#include "foundation/settings/cipher_tables.h"

namespace {

// Wipes a buffer that held a secret in a way the compiler may not drop.
void Wipe(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

uint32_t LoadLittle(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void StoreLittle(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// A 17-character text of lower-case letters and digits, as the shipped configuration has it.
constexpr char kDefaultKey[] = "k3v9qm2x7wa4r8t1z";

std::mutex g_keyLock;
LStringShortTemplate<char> g_key(kDefaultKey);

// Applies the installed settings key to a fresh cipher state.
void SetSettingsKey(LBlowfish& bf) {
  std::lock_guard<std::mutex> hold(g_keyLock);
  bf.SetKey(g_key.View());
}

// Applies crypt to the halves of each whole 8-byte block of bytes, read and written back as
// little-endian numbers (bytes 0-3 the left half); a shorter tail is left as it is.
template <class Crypt>
void ForEachBlock(uint8_t* bytes, size_t count, const Crypt& crypt) {
  for (size_t i = 0; i + 8 <= count; i += 8) {
    uint32_t l = LoadLittle(bytes + i), r = LoadLittle(bytes + i + 4);
    crypt(l, r);
    StoreLittle(bytes + i, l);
    StoreLittle(bytes + i + 4, r);
  }
}

}  // namespace

LBlowfish::LBlowfish() {
  memcpy(m_p, kLBlowfishInitialP, sizeof m_p);
  memcpy(m_s, kLBlowfishInitialS, sizeof m_s);
}

LBlowfish::~LBlowfish() {
  Wipe(m_p, sizeof m_p);
  Wipe(m_s, sizeof m_s);
}

uint32_t LBlowfish::F(uint32_t x) const {
  return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

// Sixteen rounds and the final whitening with the subkeys taken from first in steps of step: forward
// to encrypt, backward to decrypt.
void LBlowfish::RunRounds(uint32_t& left, uint32_t& right, int first, int step) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; ++i) {
    l ^= m_p[first + step * i];
    r ^= F(l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= m_p[first + step * 16];
  l ^= m_p[first + step * 17];
  left = l;
  right = r;
}

void LBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const { RunRounds(left, right, 0, 1); }

void LBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const { RunRounds(left, right, 17, -1); }

void LBlowfish::SetKey(const void* key, size_t length) {
  if (!key || length == 0) return;
  const uint8_t* k = static_cast<const uint8_t*>(key);
  memcpy(m_p, kLBlowfishInitialP, sizeof m_p);
  memcpy(m_s, kLBlowfishInitialS, sizeof m_s);
  size_t j = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t w = 0;
    for (int b = 0; b < 4; ++b) {
      w = (w << 8) | k[j];
      j = (j + 1) % length;
    }
    m_p[i] ^= w;
  }
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    EncryptBlock(l, r);
    m_p[i] = l;
    m_p[i + 1] = r;
  }
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < 256; i += 2) {
      EncryptBlock(l, r);
      m_s[s][i] = l;
      m_s[s][i + 1] = r;
    }
  }
}

void LBlowfish::EncryptBlocks(uint8_t* bytes, size_t count) const {
  ForEachBlock(bytes, count, [this](uint32_t& l, uint32_t& r) { EncryptBlock(l, r); });
}

void LBlowfish::DecryptBlocks(uint8_t* bytes, size_t count) const {
  ForEachBlock(bytes, count, [this](uint32_t& l, uint32_t& r) { DecryptBlock(l, r); });
}

const char* LSettingsCipherKeyDefault() { return kDefaultKey; }

void LSetSettingsCipherKey(std::string_view key) {
  std::lock_guard<std::mutex> hold(g_keyLock);
  if (key.empty())
    g_key.Assign(kDefaultKey);
  else
    g_key.Assign(key);
}

void LMakeShadowSettingKey(const char* key, LStringShortTemplate<char>& out) {
  out.Assign("__");
  out.Append(key);
}

bool LEncipherSettingValue(LStringLongTemplate<char>& out, const char* plain) {
  out.Clear();
  if (!plain || !*plain) return true;
  size_t length = strlen(plain);
  size_t n = (length + 8) & ~size_t(7);
  std::vector<uint8_t> block(n, 0);
  memcpy(block.data(), plain, length);
  LBlowfish bf;
  SetSettingsKey(bf);
  bf.EncryptBlocks(block.data(), n);
  bool ok = LBase64EncodeToText(block.data(), n, out, 0);
  Wipe(block.data(), n);
  return ok;
}

namespace {

// Deciphers text[0..length) into plain (zero-terminated); returns false when memory is short.
bool Decipher(const char* text, size_t length, std::vector<uint8_t>& plain) {
  size_t capacity = LBase64DecodedCapacity(length);
  plain.assign(((capacity + 7) & ~size_t(7)) + 1, 0);
  size_t m = LBase64Decode(text, length, plain.data(), capacity);
  size_t blocks = (m + 7) & ~size_t(7);
  LBlowfish bf;
  SetSettingsKey(bf);
  bf.DecryptBlocks(plain.data(), blocks);
  plain[blocks] = 0;
  return true;
}

}  // namespace

void LDecipherSettingValue(LStringShortTemplate<char>& value) {
  if (value.IsEmpty()) return;
  std::vector<uint8_t> plain;
  Decipher(value.c_str(), value.Length(), plain);
  Wipe(value.Buffer(), LStringShortTemplate<char>::kSize);
  value.Assign(reinterpret_cast<const char*>(plain.data()));
  Wipe(plain.data(), plain.size());
}

bool LDecipherSettingValueText(LStringLongTemplate<char>& value) {
  if (value.IsEmpty()) return true;
  std::vector<uint8_t> plain;
  Decipher(value.c_str(), value.Length(), plain);
  const char* text = reinterpret_cast<const char*>(plain.data());
  size_t length = strlen(text);
  if (!value.Reserve(length + 1)) {
    Wipe(plain.data(), plain.size());
    value.Clear();
    return false;
  }
  value.AssignText(std::string_view(text, length));
  Wipe(plain.data(), plain.size());
  return true;
}
