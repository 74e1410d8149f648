// Settings store: key texts, reads with defaults, write-through, enumeration and tree deletion over
// the preferences store.
#include "foundation/settings/settings_store.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "foundation/text/scanning.h"
#include "foundation/os/preferences.h"

namespace {

constexpr size_t kMaxKeyLength = 519;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Keys read back from the store are cut to 259 bytes like every fixed-buffer value.
std::string CutKey(const std::string& key) {
  return key.substr(0, LUtf8CutLength(key.data(), key.size(), LStringShortTemplate<char>::kMaxLength));
}

bool ReadValue(const char* domain, const std::string& key, std::string* value) {
  return LPrefsCopyValue(domain, key, value);
}

void Put(LStringShortTemplate<char>* out, std::string_view text) { out->Assign(text); }
void Put(LStringLongTemplate<char>* out, std::string_view text) { out->AssignText(text); }

// The key's value in out, or the default (null: empty) and false when the key has none.
template <typename Text>
bool ReadOrDefault(const char* section, const char* key, const char* defaultText, Text* out) {
  std::string value;
  const bool found = ReadValue(kLSettingsDomain, LMakeSettingKey(section, key), &value);
  Put(out, found ? std::string_view(value) : std::string_view(defaultText ? defaultText : ""));
  return found;
}

}  // namespace

std::string LMakeSettingKey(const char* section, const char* key) {
  std::string s = section ? section : "";
  std::string k = key ? key : "";
  std::string out = (!s.empty() && s.back() == '/') ? s + k : s + "/" + k;
  out.resize(LUtf8CutLength(out.data(), out.size(), kMaxKeyLength));
  return out;
}

bool LGetSettingForUser(LSettingsUser, const char* section, const char* key, const char* defaultText,
                        LStringShortTemplate<char>* out) {
  return ReadOrDefault(section, key, defaultText, out);
}

bool LGetSetting(const char* section, const char* key, const char* defaultText, LStringShortTemplate<char>* out) {
  return LGetSettingForUser(LSettingsUser::kCurrent, section, key, defaultText, out);
}

bool LGetSettingLongForUser(LSettingsUser, const char* section, const char* key, const char* defaultText,
                            LStringLongTemplate<char>* out) {
  return ReadOrDefault(section, key, defaultText, out);
}

int LGetSettingInt(const char* section, const char* key, int defaultValue) {
  LStringShortTemplate<char> text;
  LGetSetting(section, key, "", &text);
  if (text.IsEmpty()) return defaultValue;
  return static_cast<int>(strtol(text.c_str(), nullptr, 10));
}

int64_t LGetSettingInt64(const char* section, const char* key, int64_t defaultValue) {
  LStringShortTemplate<char> text;
  LGetSetting(section, key, "", &text);
  if (text.IsEmpty()) return defaultValue;
  return LParseInt64(text.c_str());
}

bool LSettingExists(const char* section, const char* key) {
  std::string value;
  return ReadValue(kLSettingsDomain, LMakeSettingKey(section, key), &value);
}

bool LSettingExistsForUser(LSettingsUser, const char* fullKey) {
  std::string value;
  return ReadValue(kLSettingsDomain, fullKey ? fullKey : "", &value);
}

bool LSetSettingForUser(LSettingsUser, const char* section, const char* key, const char* value) {
  return LPrefsSetValue(kLSettingsDomain, LMakeSettingKey(section, key), value ? value : "");
}

bool LSetCurrentUserSetting(const char* section, const char* key, const char* value) {
  return LSetSettingForUser(LSettingsUser::kCurrent, section, key, value);
}

bool LDeleteSettingForUser(LSettingsUser, const char* section, const char* key) {
  return LPrefsRemoveValue(kLSettingsDomain, LMakeSettingKey(section, key));
}

bool LDeleteSettingAndShadow(const char* section, const char* key) {
  std::string shadow = std::string("__") + (key ? key : "");
  bool plain = LDeleteSettingForUser(LSettingsUser::kCurrent, section, key);
  bool hidden = LDeleteSettingForUser(LSettingsUser::kCurrent, section, shadow.c_str());
  return plain && hidden;
}

bool LDeleteSettingsTree(LSettingsUser, const char* path) {
  std::string prefix = path ? path : "";
  if (prefix.empty() || prefix.back() != '/') prefix.push_back('/');
  prefix.resize(LUtf8CutLength(prefix.data(), prefix.size(), LStringShortTemplate<char>::kMaxLength));
  int removed = 0;
  return LPrefsRemoveMatching(
      kLSettingsDomain, [&prefix](const std::string& key) { return StartsWithNoCase(CutKey(key), prefix); }, &removed);
}

void LSettingKeyLastComponent(const char* key, LStringShortTemplate<char>* out) {
  std::string k = key ? key : "";
  if (!k.empty() && k.back() == '/') k.pop_back();
  size_t slash = k.rfind('/');
  out->Assign(std::string_view(slash == std::string::npos ? k : k.substr(slash + 1)));
}

bool LCreateSettingParents(LSettingsUser user, const char* keyPath) {
  std::string path = keyPath ? keyPath : "";
  size_t start = path.find_first_not_of('/');
  if (start == std::string::npos) return true;
  path = path.substr(start);
  bool ok = true;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    if (i + 1 < path.size() && path[i + 1] == '/') continue;  // a run of slashes counts once, at its last
    std::string folder = path.substr(0, i + 1);
    if (folder.empty() || LSettingExistsForUser(user, folder.c_str())) continue;
    LStringShortTemplate<char> last;
    LSettingKeyLastComponent(folder.c_str(), &last);
    ok = LPrefsSetValue(kLSettingsDomain, folder, last.c_str()) && ok;
  }
  return ok;
}

bool LFindNextSettingChild(LSettingsUser, const char* prefix, const char* after, LStringShortTemplate<char>* out) {
  out->Clear();
  std::vector<std::string> keys;
  if (!LPrefsCopyKeyList(kLSettingsDomain, &keys)) return false;
  std::string pre = prefix ? prefix : "";
  std::string aft = after ? after : "";
  std::string result;
  for (const std::string& full : keys) {
    std::string key = CutKey(full);
    if (!StartsWithNoCase(key, pre)) continue;
    std::string candidate = key.substr(pre.size());
    size_t slash = candidate.find('/');
    if (slash != std::string::npos) candidate.resize(slash);
    if (candidate.empty() || strcasecmp(candidate.c_str(), aft.c_str()) == 0) continue;
    if (!aft.empty() && strcasecmp(candidate.c_str(), aft.c_str()) < 0) continue;
    if (result.empty() || strcasecmp(candidate.c_str(), result.c_str()) < 0) result = candidate;
  }
  out->Assign(std::string_view(result));
  return !result.empty();
}

bool LGetSettingChildAt(LSettingsUser, LStringShortTemplate<char>* out, int64_t* position, const char* section,
                        const char* key) {
  std::string base = (key && *key) ? LMakeSettingKey(section, key) : std::string(section ? section : "");
  if (base.empty()) return false;
  std::vector<std::string> keys;
  if (!LPrefsCopyKeyList(kLSettingsDomain, &keys)) return false;
  for (int64_t i = *position < 0 ? 0 : *position; i < static_cast<int64_t>(keys.size()); ++i) {
    *position = i;
    std::string k = CutKey(keys[static_cast<size_t>(i)]);
    if (!StartsWithNoCase(k, base) || k.size() <= base.size() || k[base.size()] != '/') continue;
    std::string rest = k.substr(base.size() + 1);
    if (rest.empty()) continue;
    size_t slash = rest.find('/');
    if (slash != std::string::npos && slash != rest.size() - 1) continue;
    if (slash != std::string::npos) rest.pop_back();
    out->Assign(std::string_view(rest));
    return true;
  }
  *position = static_cast<int64_t>(keys.size());
  return false;
}

void LMakeOtherProgramDomain(LStringShortTemplate<char>* out, const char* programName) {
  std::string domain = std::string("com.varnholtsoftware.") + (programName ? programName : "");
  for (char& c : domain)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  out->Assign(std::string_view(domain));
}

bool LSetOtherProgramSettingForUser(LSettingsUser, const char* programName, const char* section, const char* key,
                                    const char* value) {
  LStringShortTemplate<char> domain;
  LMakeOtherProgramDomain(&domain, programName);
  // A program name that would not make a plain domain name (a slash, a space) is refused.
  return LPrefsSetValue(domain.c_str(), LMakeSettingKey(section, key), value ? value : "");
}

bool LSetOtherProgramSetting(const char* programName, const char* section, const char* key, const char* value) {
  return LSetOtherProgramSettingForUser(LSettingsUser::kCurrent, programName, section, key, value);
}

bool LSetOtherProgramSettingDigit(const char* programName, const char* section, const char* key, int n) {
  char text[2] = {static_cast<char>(n | 0x30), 0};
  return LSetOtherProgramSetting(programName, section, key, text);
}
