// Blowfish against published test vectors and the openssl program, and the stored form of
// enciphered settings values.
#include "foundation/settings/cipher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/settings/base64.h"
#include "tests/support/temp_folder.h"

namespace {

std::string CipherHex(const std::string& bytes) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

std::string FromHex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return out;
}

// Reverses the bytes of every 4-byte word: turns our little-endian halves into the big-endian
// halves the rest of the world uses, and back.
std::string SwapWords(std::string s) {
  for (size_t i = 0; i + 4 <= s.size(); i += 4) {
    std::swap(s[i], s[i + 3]);
    std::swap(s[i + 1], s[i + 2]);
  }
  return s;
}

class SettingsKeyTest : public ::testing::Test {
 protected:
  void TearDown() override { LSetSettingsCipherKey(LSettingsCipherKeyDefault()); }
};

std::string Encipher(const char* plain) {
  LStringLongTemplate<char> out;
  EXPECT_TRUE(LEncipherSettingValue(out, plain));
  return std::string(out.View());
}

std::string Decipher(const std::string& stored) {
  LStringLongTemplate<char> value(stored.c_str());
  EXPECT_TRUE(LDecipherSettingValueText(value));
  return std::string(value.View());
}

}  // namespace

// Published vectors: key, plain, cipher as big-endian halves.
TEST(Blowfish, PublishedVectors) {
  struct Case {
    const char* key;
    uint32_t pl, pr, cl, cr;
  } cases[] = {
      {"0000000000000000", 0x00000000, 0x00000000, 0x4EF99745, 0x6198DD78},
      {"FFFFFFFFFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF, 0x51866FD5, 0xB85ECB8A},
      {"3000000000000000", 0x10000000, 0x00000001, 0x7D856F9A, 0x613063F2},
      {"0123456789ABCDEF", 0x11111111, 0x11111111, 0x61F9C380, 0x2281B096},
      {"FEDCBA9876543210", 0x01234567, 0x89ABCDEF, 0x0ACEAB0F, 0xC6A0A28D},
  };
  for (const auto& c : cases) {
    std::string key = FromHex(c.key);
    LBlowfish bf;
    bf.SetKey(key.data(), key.size());
    uint32_t l = c.pl, r = c.pr;
    bf.EncryptBlock(l, r);
    EXPECT_EQ(l, c.cl) << c.key;
    EXPECT_EQ(r, c.cr) << c.key;
    bf.DecryptBlock(l, r);
    EXPECT_EQ(l, c.pl);
    EXPECT_EQ(r, c.pr);
  }
}

// Variable key lengths (the settings key has 17 bytes): the published key-schedule table, the
// block FEDCBA9876543210 under the first n bytes of one long key.
TEST(Blowfish, PublishedVariableLengthKeys) {
  std::string full = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  struct Case {
    size_t n;
    uint32_t cl, cr;
  } cases[] = {
      {1, 0xF9AD597C, 0x49DB005E},  {2, 0xE91D21C1, 0xD961A6D6},  {8, 0xE87A244E, 0x2CC85E82},
      {16, 0x93142887, 0xEE3BE15C}, {17, 0x03429E83, 0x8CE2D14B}, {24, 0x05044B62, 0xFA52D080},
  };
  for (const auto& c : cases) {
    LBlowfish bf;
    bf.SetKey(full.data(), c.n);
    uint32_t l = 0xFEDCBA98, r = 0x76543210;
    bf.EncryptBlock(l, r);
    EXPECT_EQ(l, c.cl) << c.n;
    EXPECT_EQ(r, c.cr) << c.n;
  }
}

// openssl's Blowfish is the peer. It reads and writes block halves big-endian, ours little-endian,
// so the bytes are swapped word by word on the way in and out.
TEST(Blowfish, AgreesWithOpenssl) {
  std::string probe;
  if (LTestRun({"openssl", "enc", "-provider", "legacy", "-provider", "default", "-bf-ecb", "-nopad", "-K",
                "00000000000000000000000000000000"},
               &probe, std::string(8, '\0')) != 0 ||
      probe.size() != 8)
    GTEST_SKIP() << "openssl's legacy provider is not available";
  std::mt19937 rng(11);
  for (int round = 0; round < 4; ++round) {
    std::string key(16, '\0'), data(8 * (1 + round * 5), '\0');
    for (auto& c : key) c = static_cast<char>(rng());
    for (auto& c : data) c = static_cast<char>(rng());
    std::string peer;
    ASSERT_EQ(LTestRun({"openssl", "enc", "-provider", "legacy", "-provider", "default", "-bf-ecb", "-nopad", "-K",
                        CipherHex(key)},
                       &peer, SwapWords(data)),
              0);
    LBlowfish bf;
    bf.SetKey(key.data(), key.size());
    std::string ours = data;
    bf.EncryptBlocks(reinterpret_cast<uint8_t*>(ours.data()), ours.size());
    EXPECT_EQ(CipherHex(ours), CipherHex(SwapWords(peer))) << round;
    bf.DecryptBlocks(reinterpret_cast<uint8_t*>(ours.data()), ours.size());
    EXPECT_EQ(ours, data);
  }
}

// A stored value made by us is read back by openssl (after Base64 decoding) into the plain text
// followed by zero bytes.
TEST_F(SettingsKeyTest, StoredValueDeciphersWithOpenssl) {
  std::string probe;
  if (LTestRun({"openssl", "enc", "-provider", "legacy", "-provider", "default", "-bf-ecb", "-nopad", "-K",
                "00000000000000000000000000000000"},
               &probe, std::string(8, '\0')) != 0)
    GTEST_SKIP() << "openssl's legacy provider is not available";
  const char* key = "0123456789abcdef";
  LSetSettingsCipherKey(key);
  std::string stored = Encipher("mail password: s3cret!");
  std::string cipher;
  ASSERT_EQ(LTestRun({"base64", "-d", "-i"}, &cipher, stored), 0);
  ASSERT_EQ(cipher.size(), 24u);
  std::string plain;
  ASSERT_EQ(LTestRun({"openssl", "enc", "-d", "-provider", "legacy", "-provider", "default", "-bf-ecb", "-nopad",
                      "-K", CipherHex(key)},
                     &plain, SwapWords(cipher)),
            0);
  EXPECT_EQ(SwapWords(plain), std::string("mail password: s3cret!\0\0", 24));
}

TEST_F(SettingsKeyTest, StoredLengthsFollowTheBlocks) {
  EXPECT_EQ(Encipher("1234567").size(), 12u);   // one block
  EXPECT_EQ(Encipher("12345678").size(), 24u);  // a second, all-zero block
  std::string s57 = Encipher(std::string(57, 'p').c_str());  // 64 bytes: a line break after 76
  ASSERT_EQ(s57.size(), 88u + 2u);
  EXPECT_EQ(s57.substr(76, 2), "\r\n");
  EXPECT_EQ(Decipher(s57), std::string(57, 'p'));
  EXPECT_EQ(Encipher(""), "");
  EXPECT_EQ(Encipher(nullptr), "");
  EXPECT_EQ(Decipher(""), "");
}

TEST_F(SettingsKeyTest, RoundTripsAndKeyMatters) {
  const char* texts[] = {"a", "token-ABC.def_123", "pässwörd €", "x\x01y"};
  for (const char* t : texts) {
    std::string stored = Encipher(t);
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n"),
              std::string::npos);
    EXPECT_EQ(Decipher(stored), t);
    LStringShortTemplate<char> fixed(stored.c_str());
    LDecipherSettingValue(fixed);
    EXPECT_STREQ(fixed.c_str(), t);
  }
  std::string stored = Encipher("refresh-token-value");
  LSetSettingsCipherKey("another17charkey0");
  EXPECT_NE(Decipher(stored), "refresh-token-value");
  // An empty key setting falls back to the default key, never to no key at all.
  LSetSettingsCipherKey("");
  EXPECT_EQ(Decipher(stored), "refresh-token-value");
  EXPECT_EQ(strlen(LSettingsCipherKeyDefault()), 17u);
}

TEST_F(SettingsKeyTest, HandWrittenPlainTextReadsAsMeaninglessBytes) {
  EXPECT_NE(Decipher("hunter2hunter2"), "hunter2hunter2");
  LStringShortTemplate<char> junk("!!!");  // no Base64 at all: nothing deciphers
  LDecipherSettingValue(junk);
  EXPECT_STREQ(junk.c_str(), "");
}

TEST(ShadowKey, PrefixesTwoUnderscores) {
  LStringShortTemplate<char> out;
  LMakeShadowSettingKey("SMTPPassword", out);
  EXPECT_STREQ(out.c_str(), "__SMTPPassword");
  LMakeShadowSettingKey(std::string(300, 'k').c_str(), out);
  EXPECT_EQ(out.Length(), 259u);
}
