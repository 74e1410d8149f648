#pragma once
// Passwords and tokens in the settings store: stored enciphered (Blowfish, then Base64) under the
// shadow key Section/__Key of the current user, beside the plain key, which these operations never
// touch. LDeleteSettingAndShadow (settings_store.h) removes both.
//
// The cipher key is itself a setting (kLSettingsCipherKeySection / kLSettingsCipherKeyName),
// read at every operation; when it is missing or empty the shipped key is used, so installations
// keep reading each other's values unless one is configured otherwise.
//
// Nothing here logs or shows a deciphered value; a failed write is logged with the key's name only.
// Safe to call from any thread.

#include "foundation/text/string.h"

// Where the settings cipher key is configured.
inline constexpr const char kLSettingsCipherKeySection[] = "Software";
inline constexpr const char kLSettingsCipherKeyName[] = "SettingsCipherKey";

// Enciphers plain and stores it under section/__key, written through at once. An empty plain text
// stores an empty value. False when the value could not be stored (the old value stays).
bool LSetEncipheredSetting(const char* section, const char* key, const char* plain);
bool LSetEncipheredSettingText(const char* section, const char* key, const LStringLongTemplate<char>& plain);

// Reads section/__key and deciphers it into out. A missing or empty value gives an empty text.
// A value stored under another key, or not enciphered at all, gives meaningless bytes (there is no
// integrity check). The fixed-buffer form keeps at most 259 bytes.
void LGetEncipheredSetting(const char* section, const char* key, LStringShortTemplate<char>* out);
void LGetEncipheredSettingText(const char* section, const char* key, LStringLongTemplate<char>* out);
