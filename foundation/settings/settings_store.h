#pragma once
// Per-user settings of the program, addressed by a section and a key joined with a slash, in the
// program's own domain of the preferences store (foundation/os/preferences.h). Nothing is cached:
// every read goes to the store and every write is on disk when the call returns. Safe to call from
// any thread and from the desktop application and the background service at once.

#include <cstdint>
#include <string>

#include "foundation/text/string.h"

// The program's settings domain.
inline constexpr const char kLSettingsDomain[] = "com.varnholtsoftware.quillmere";

// The user whose settings an operation addresses. Settings are always those of the user running the
// process; the value exists so that callers name whose settings they mean.
enum class LSettingsUser { kCurrent };

// Section/Key, or SectionKey when the section ends in '/'; at most 519 bytes, never splitting a
// UTF-8 character.
std::string LMakeSettingKey(const char* section, const char* key);

// ---- Reading ----
// The value of Section/Key cut to 259 bytes; when there is none, the default (cut the same way) and
// false.
bool LGetSettingForUser(LSettingsUser user, const char* section, const char* key, const char* defaultText,
                        LStringShortTemplate<char>* out);
bool LGetSetting(const char* section, const char* key, const char* defaultText, LStringShortTemplate<char>* out);
// The whole value; missing gives the default and false.
bool LGetSettingLongForUser(LSettingsUser user, const char* section, const char* key, const char* defaultText,
                            LStringLongTemplate<char>* out);
// An empty or missing value gives the default; otherwise the value as strtol base 10 reads it
// (a text that is not a number gives 0).
int LGetSettingInt(const char* section, const char* key, int defaultValue);
// The same with the saturating 64-bit reader.
int64_t LGetSettingInt64(const char* section, const char* key, int64_t defaultValue);
bool LSettingExists(const char* section, const char* key);
bool LSettingExistsForUser(LSettingsUser user, const char* fullKey);

// ---- Writing ----
// Each write is on disk when it returns true; false means the store could not be written and the
// old value stays.
bool LSetSettingForUser(LSettingsUser user, const char* section, const char* key, const char* value);
bool LSetCurrentUserSetting(const char* section, const char* key, const char* value);
bool LDeleteSettingForUser(LSettingsUser user, const char* section, const char* key);
// Removes Section/Key and its enciphered shadow Section/__Key.
bool LDeleteSettingAndShadow(const char* section, const char* key);
// Removes every key that begins with path + '/' (case-insensitive); a value stored under the path
// itself stays.
bool LDeleteSettingsTree(LSettingsUser user, const char* path);
// Stores the missing folder entries along a slash-separated key path (Suite/Links/lk stores Suite
// under Suite/ and Links under Suite/Links/).
bool LCreateSettingParents(LSettingsUser user, const char* keyPath);
// The text after the last '/', a trailing '/' ignored.
void LSettingKeyLastComponent(const char* key, LStringShortTemplate<char>* out);

// ---- Enumerating ----
// The child name under prefix that comes next after `after` in case-insensitive order.
bool LFindNextSettingChild(LSettingsUser user, const char* prefix, const char* after, LStringShortTemplate<char>* out);
// From *position in the store's key list, the first direct child of Section/Key; *position is left
// on the match.
bool LGetSettingChildAt(LSettingsUser user, LStringShortTemplate<char>* out, int64_t* position, const char* section,
                        const char* key);

// A folder of settings, for callers that walk folders.
struct LSettingsFolder {
  LSettingsUser user = LSettingsUser::kCurrent;
  LStringShortTemplate<char> name;
  LStringShortTemplate<char> path;  // ends in '/'

};

// ---- Another program's domain ----
// "com.varnholtsoftware.<name>" lower-cased.
void LMakeOtherProgramDomain(LStringShortTemplate<char>* out, const char* programName);
bool LSetOtherProgramSettingForUser(LSettingsUser user, const char* programName, const char* section,
                                    const char* key, const char* value);
bool LSetOtherProgramSetting(const char* programName, const char* section, const char* key, const char* value);
bool LSetOtherProgramSettingDigit(const char* programName, const char* section, const char* key, int n);
