// The four enciphered-setting operations over the settings store, with the cipher key taken from
// its setting at every call.
#include "foundation/settings/enciphered_setting.h"

#include <string.h>

#include "foundation/log/program_log.h"
#include "foundation/settings/cipher.h"
#include "foundation/settings/settings_store.h"

namespace {

// Installs the configured cipher key (the shipped key when the setting is missing or empty).
void InstallConfiguredKey() {
  LShortString key;
  LGetSetting(kLSettingsCipherKeySection, kLSettingsCipherKeyName, LSettingsCipherKeyDefault(), &key);
  LSetSettingsCipherKey(key.View());
  explicit_bzero(key.Buffer(), LShortString::kSize);
}

bool StoreShadow(const char* section, const char* key, const char* plain) {
  InstallConfiguredKey();
  LShortString shadow;
  LMakeShadowSettingKey(key ? key : "", shadow);
  LLongString stored;
  bool ok = LEncipherSettingValue(stored, plain) &&
            LSetSettingForUser(LSettingsUser::kCurrent, section, shadow.c_str(), stored.c_str());
  // Only the name of the setting is logged, never its value.
  if (!ok) LLogWarningFormat("Could not store the enciphered setting %s/%s", section ? section : "", key ? key : "");
  return ok;
}

void ReadStored(const char* section, const char* name, LStringShortTemplate<char>* out) {
  LGetSettingForUser(LSettingsUser::kCurrent, section, name, "", out);
}
void ReadStored(const char* section, const char* name, LStringLongTemplate<char>* out) {
  LGetSettingLongForUser(LSettingsUser::kCurrent, section, name, "", out);
}

// Reads the stored, enciphered text of the setting into out and installs the key that deciphers
// it; false, with out empty, when the setting is missing or empty.
template <typename Text>
bool ReadShadow(const char* section, const char* key, Text* out) {
  LShortString shadow;
  LMakeShadowSettingKey(key ? key : "", shadow);
  ReadStored(section, shadow.c_str(), out);
  if (out->IsEmpty()) return false;
  InstallConfiguredKey();
  return true;
}

}  // namespace

bool LSetEncipheredSetting(const char* section, const char* key, const char* plain) {
  return StoreShadow(section, key, plain);
}

bool LSetEncipheredSettingText(const char* section, const char* key, const LStringLongTemplate<char>& plain) {
  return StoreShadow(section, key, plain.c_str());
}

void LGetEncipheredSetting(const char* section, const char* key, LStringShortTemplate<char>* out) {
  if (ReadShadow(section, key, out)) LDecipherSettingValue(*out);
}

void LGetEncipheredSettingText(const char* section, const char* key, LStringLongTemplate<char>* out) {
  if (ReadShadow(section, key, out) && !LDecipherSettingValueText(*out)) out->Clear();
}
