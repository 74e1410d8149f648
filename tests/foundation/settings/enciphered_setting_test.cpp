/*
 * Stores enciphered settings through the public calls and compares the raw text in the store with
 * a form built separately from the Blowfish and Base64 parts. A value set as Email/Password lands
 * under Email/__Password, which Raw reads without deciphering. The cipher key is itself a setting
 * in the same store, so changing it alters how later reads and writes behave. The tests therefore
 * depend on starting from an emptied preferences folder.
 */
#include "foundation/settings/enciphered_setting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/base64.h"
#include "foundation/settings/cipher.h"
#include "foundation/settings/settings_store.h"
#include "foundation/os/preferences.h"
#include "tests/support/temp_folder.h"

namespace {

// The stored form built by hand: the text, zero bytes to the next multiple of 8 (at least one),
// Blowfish under key, Base64 with line breaks.
std::string StoredForm(const std::string& plain, const char* key) {
  // Adding 8 before rounding down leaves room for at least one zero byte: 7 bytes become 8, but 8
  // become 16. That zero marks the end of the text after deciphering.
  std::vector<uint8_t> bytes((plain.size() + 8) & ~size_t(7), 0);
  memcpy(bytes.data(), plain.data(), plain.size());
  LBlowfish bf;
  bf.SetKey(key, strlen(key));
  bf.EncryptBlocks(bytes.data(), bytes.size());
  LLongString text;
  EXPECT_TRUE(LBase64EncodeToText(bytes.data(), bytes.size(), text, 0));
  return text.c_str();
}

std::string Raw(const char* section, const char* key) {
  LLongString out;
  LGetSettingLongForUser(LSettingsUser::kCurrent, section, key, "<none>", &out);
  return out.c_str();
}

class EncipheredSettingTest : public ::testing::Test {
 protected:
  // Removing the folder also removes a cipher key set by an earlier test, so each test begins
  // under the default key.
  void SetUp() override { LTestRemoveTree(LPrefsFolder()); }
};

TEST_F(EncipheredSettingTest, ReadBackAndStoredFormUnderTheShadowKey) {
  struct Case {
    std::string plain;
    // Counts Base64 characters, line breaks included. 7 bytes pad to 8 and give 12 characters; 8
    // pad to 16 and give 24; 57 pad to 64 and give 88, plus CR LF after the 76th, which makes 90.
    size_t storedLength;
  } cases[] = {{"1234567", 12}, {"12345678", 24}, {"p@ss w\xC3\xB6rd", 24}, {std::string(57, 't'), 90}};
  for (const auto& c : cases) {
    ASSERT_TRUE(LSetEncipheredSetting("Email", "Password", c.plain.c_str()));
    std::string stored = Raw("Email", "__Password");
    EXPECT_EQ(stored, StoredForm(c.plain, LSettingsCipherKeyDefault())) << c.plain;
    EXPECT_EQ(stored.size(), c.storedLength) << c.plain;
    EXPECT_EQ(stored.find(c.plain), std::string::npos);
    EXPECT_EQ(Raw("Email", "Password"), "<none>");  // the plain key is not touched

    LShortString shortOut;
    LGetEncipheredSetting("Email", "Password", &shortOut);
    EXPECT_EQ(std::string(shortOut.c_str()), c.plain);
    LLongString longOut;
    LGetEncipheredSettingText("Email", "Password", &longOut);
    EXPECT_EQ(std::string(longOut.c_str()), c.plain);
  }
  // 57 bytes make 64 ciphertext bytes: a line break after the first 76 characters.
  EXPECT_EQ(Raw("Email", "__Password").substr(76, 2), "\r\n");

  // A long token through the growable forms.
  LLongString token(std::string(1000, 'k').c_str());
  ASSERT_TRUE(LSetEncipheredSettingText("MicrosoftAuth", "Refresh", token));
  LLongString back;
  LGetEncipheredSettingText("MicrosoftAuth", "Refresh", &back);
  EXPECT_EQ(back.View(), token.View());
}

TEST_F(EncipheredSettingTest, EmptyMissingAndHandWrittenValues) {
  // Starting with "x" shows that reading a missing setting clears the output instead of leaving
  // the old text.
  LShortString out("x");
  LGetEncipheredSetting("Email", "Missing", &out);
  EXPECT_TRUE(out.IsEmpty());
  ASSERT_TRUE(LSetEncipheredSetting("Email", "Password", ""));
  EXPECT_EQ(Raw("Email", "__Password"), "");
  LGetEncipheredSetting("Email", "Password", &out);
  EXPECT_TRUE(out.IsEmpty());
  // Writes straight to the shadow key, past the enciphering. The read still treats the text as
  // Base64 and ciphertext, so the words do not come back as typed.
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "__Password", "plain text by hand"));
  LGetEncipheredSetting("Email", "Password", &out);
  EXPECT_STRNE(out.c_str(), "plain text by hand");
  ASSERT_TRUE(LDeleteSettingAndShadow("Email", "Password"));
  EXPECT_EQ(Raw("Email", "__Password"), "<none>");
}

TEST_F(EncipheredSettingTest, CipherKeyIsASettingWithTheShippedDefault) {
  ASSERT_TRUE(LSetEncipheredSetting("Email", "Password", "under the default"));
  const char* other = "otherinstallkey99";
  // The new key takes effect on the next read, and values already stored are not enciphered again,
  // so the password written above can no longer be read.
  ASSERT_TRUE(LSetCurrentUserSetting(kLSettingsCipherKeySection, kLSettingsCipherKeyName, other));
  LShortString out;
  LGetEncipheredSetting("Email", "Password", &out);
  EXPECT_STRNE(out.c_str(), "under the default");  // made under another key: meaningless bytes

  ASSERT_TRUE(LSetEncipheredSetting("Email", "Password", "under the other"));
  EXPECT_EQ(Raw("Email", "__Password"), StoredForm("under the other", other));
  LGetEncipheredSetting("Email", "Password", &out);
  EXPECT_STREQ(out.c_str(), "under the other");

  // An empty key setting means the shipped key.
  ASSERT_TRUE(LSetCurrentUserSetting(kLSettingsCipherKeySection, kLSettingsCipherKeyName, ""));
  ASSERT_TRUE(LSetEncipheredSetting("Email", "Password", "back again"));
  EXPECT_EQ(Raw("Email", "__Password"), StoredForm("back again", LSettingsCipherKeyDefault()));
}

TEST_F(EncipheredSettingTest, DecipheredValueNeverReachesTheLog) {
  const char* secret = "Zq7-very-secret-Zq7";
  ASSERT_TRUE(LSetEncipheredSetting("Email", "Password", secret));
  LShortString out;
  LGetEncipheredSetting("Email", "Password", &out);
  ASSERT_STREQ(out.c_str(), secret);

  // A store that cannot be written: the failure is logged by name only. The store is put back at
  // the end: the tests after this one in the process keep their settings there.
  const std::string store = LPrefsFilePath(kLSettingsDomain);
  const std::string kept = LTestReadFile(store);
  // Text that is not in the store's own format makes the next write fail, which is what produces
  // the log line looked for below.
  LTestWriteFile(store, "not a preferences file\n");
  EXPECT_FALSE(LSetEncipheredSetting("Email", "Password", secret));
  LShortString path;
  ASSERT_TRUE(LProgramLog().CurrentFilePath(path));
  std::string log = LTestReadFile(path.c_str());
  // Finding the message first shows that this is the log the failure went to; without it, the
  // missing secret in the next check would prove nothing.
  EXPECT_NE(log.find("Could not store the enciphered setting Email/Password"), std::string::npos) << log;
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(LTestReadFile(store).find(secret), std::string::npos);
  LTestWriteFile(store, kept);
  // A successful write confirms that the restored file is accepted again.
  EXPECT_TRUE(LSetCurrentUserSetting("EncipheredSettingTest", "StoreWritableAgain", "1"));
}

}  // namespace
