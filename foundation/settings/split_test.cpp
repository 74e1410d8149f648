// Split-test flags: token lookup, the cached random bits and assignment.
#include "foundation/settings/split_test.h"

#include <cstring>
#include <mutex>

#include "foundation/settings/settings_store.h"
#include "foundation/text/scanning.h"

namespace {

std::mutex g_bitsLock;
int32_t (*g_source)() = nullptr;
uint32_t g_bits = 0;
int g_taken = 0;
bool g_valid = false;  // false: the cached number is used up

bool TakeRandomBit() {
  std::lock_guard<std::mutex> hold(g_bitsLock);
  if (!g_valid || g_taken > 30) {
    g_bits = static_cast<uint32_t>(g_source ? g_source() : LRandomNumber()) & 0x7FFFFFFFu;
    g_taken = 0;
    g_valid = true;
  }
  bool on = (g_bits & 1) != 0;
  g_bits >>= 1;
  ++g_taken;
  return on;
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Decides one token of length n against the name; true when it is the name's token.
bool MatchToken(const char* token, size_t n, const char* name, bool* state) {
  if (n == 4) {
    if (strncmp(token, name, 3) != 0 || strlen(name) < 4) return false;
    if (token[3] == name[3]) {
      *state = true;
      return true;
    }
    if (static_cast<unsigned char>(token[3]) == static_cast<unsigned char>(name[3]) + 12) {
      *state = false;
      return true;
    }
    return false;
  }
  if (n < 5) return false;
  if (token[n - 2] == 'f' && token[n - 1] == 'f') {
    if (strncmp(token, name, n - 3) != 0 || strlen(name) < n - 3) return false;
    *state = false;
    return true;
  }
  if (token[n - 2] == 'o' && token[n - 1] == 'n') {
    if (strncmp(token, name, n - 2) != 0 || strlen(name) < n - 2) return false;
    *state = true;
    return true;
  }
  return false;
}

}  // namespace

bool LFindSplitTestFlag(const char* name, const char* flagText, bool* state) {
  if (!name || !*name || !flagText) return false;
  const char* start = flagText;
  while (*start) {
    const char* end = start + 1;
    while (*end && !(IsCapital(*end) && !IsCapital(end[-1]))) ++end;
    if (MatchToken(start, static_cast<size_t>(end - start), name, state)) return true;
    start = end;
  }
  return false;
}

bool LAssignSplitTestFlag(const char* name, LStringLongTemplate<char>* flagText) {
  bool on = TakeRandomBit();
  size_t length = name ? strlen(name) : 0;
  if (length == 4) {
    char token[5] = {name[0], name[1], name[2], static_cast<char>(on ? name[3] : name[3] + 12), 0};
    flagText->Append(token);
  } else {
    flagText->Append(name ? name : "");
    flagText->Append(on ? "on" : "off");
  }
  LSetCurrentUserSetting(kLSplitTestSection, kLSplitTestKey, flagText->c_str());
  return on;
}

bool LGetSplitTestFlag(const char* name) {
  LStringLongTemplate<char> text;
  LGetSettingLongForUser(LSettingsUser::kCurrent, kLSplitTestSection, kLSplitTestKey, "", &text);
  bool state = false;
  if (LFindSplitTestFlag(name, text.c_str(), &state)) return state;
  return LAssignSplitTestFlag(name, &text);
}

bool LGetSplitTestValues(LStringLongTemplate<char>* out) {
  return LGetSettingLongForUser(LSettingsUser::kCurrent, kLSplitTestSection, kLSplitTestKey, "", out);
}

void LSetSplitTestRandomSource(int32_t (*source)()) {
  std::lock_guard<std::mutex> hold(g_bitsLock);
  g_source = source;
  g_valid = false;
}
