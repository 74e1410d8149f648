#pragma once
// Enciphered setting values: the Blowfish cipher, the settings cipher key, and the conversion of a
// password or token to and from its stored text (Blowfish in ECB mode, then Base64).
//
// The settings store keeps the stored text under the shadow key "__" + key (LMakeShadowSettingKey)
// and calls LEncipherSettingValue / LDecipherSettingValue around its own reads and writes. Nothing
// in this file logs or shows a deciphered value, and the temporary buffers that held one are wiped.
// Thread safety: every function may be called from any thread; the cipher key is guarded.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"

// The Blowfish cipher state (16 rounds). Built on the stack for one operation; the destructor wipes it.
class LBlowfish {
 public:
  // Starts from the standard initial state with no key applied.
  LBlowfish();
  ~LBlowfish();
  LBlowfish(const LBlowfish&) = delete;
  LBlowfish& operator=(const LBlowfish&) = delete;

  // Loads the standard initial state and applies the key schedule for key[0..length) (the bytes
  // taken cyclically, first byte most significant). An empty key leaves the state as it is.
  void SetKey(const void* key, size_t length);
  void SetKey(std::string_view key) { SetKey(key.data(), key.size()); }

  // Enciphers or deciphers one block given as its two 32-bit halves, in place.
  void EncryptBlock(uint32_t& left, uint32_t& right) const;
  void DecryptBlock(uint32_t& left, uint32_t& right) const;

  // Enciphers or deciphers bytes in place, block by block (ECB), count a multiple of 8. Each
  // block's halves are read and written as little-endian numbers: bytes 0-3 the left half, 4-7 the
  // right half, least significant byte first, as the stored settings values have them.
  void EncryptBlocks(uint8_t* bytes, size_t count) const;
  void DecryptBlocks(uint8_t* bytes, size_t count) const;

 private:
  uint32_t F(uint32_t x) const;
  void RunRounds(uint32_t& left, uint32_t& right, int first, int step) const;

  uint32_t m_p[18];
  uint32_t m_s[4][256];
};

// The default of the cipher-key setting: the key of the shipped configuration. All installations
// that must read each other's stored values use the same key.
const char* LSettingsCipherKeyDefault();

// Installs the key that LEncipherSettingValue and LDecipherSettingValue use: the settings store
// passes the value of the cipher-key setting, or its default when the setting is absent. An empty
// value installs the default, so values are never enciphered under an empty key. Until this is
// called the default is in force.
void LSetSettingsCipherKey(std::string_view key);

// Builds the shadow key name under which an enciphered value is stored: "__" + key, cut to 259 bytes.
void LMakeShadowSettingKey(const char* key, LStringShortTemplate<char>& out);

// Replaces out by the stored text of plain: plain followed by at least one zero byte, zero-filled
// to a multiple of 8 bytes, enciphered block by block under the settings cipher key and
// Base64-encoded with CR LF after every 76 characters. A null or empty plain text leaves out empty.
// Returns false (out empty) when memory cannot be had.
[[nodiscard]] bool LEncipherSettingValue(LStringLongTemplate<char>& out, const char* plain);

// Replace a stored text by its plain text (the bytes before the first zero byte once deciphered).
// An empty text stays empty. There is no integrity check: a text made under another key, or not
// Base64 at all, deciphers to meaningless bytes without an error. The fixed-buffer form keeps at
// most 259 bytes.
void LDecipherSettingValue(LStringShortTemplate<char>& value);
[[nodiscard]] bool LDecipherSettingValueText(LStringLongTemplate<char>& value);
