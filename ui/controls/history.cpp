/*
 * Keeps the recent texts of a combo box or pull-down in a settings section, newest first, as "Item
 * 1" onwards with their number in "Count". Loading refills the control's list from these entries;
 * saving moves the control's text to the front. For combo boxes "Item 0" also holds the last text
 * saved, which loading puts back into the edit field.
 */
#include "ui/controls/history.h"

#include <cstdio>
#include <cstring>

#include "foundation/settings/settings_store.h"
#include "ui/controls/choice_controls.h"

namespace {

std::string ItemKey(int k) {
  char key[16];
  snprintf(key, sizeof key, "Item %d", k);
  return key;
}

std::string ReadItem(const char* section, int k) {
  LShortString value;
  LGetSetting(section, ItemKey(k).c_str(), "", &value);
  return value.c_str();
}

int ReadCount(const char* section) {
  const int64_t count = LGetSettingInt64(section, "Count", 0);
  // Limited while still 64 bits wide, so a huge stored number cannot wrap in the cast.
  return count < 0 ? 0 : count > kLHistoryEntries ? kLHistoryEntries : static_cast<int>(count);
}

// A damaged Count is written back as the count it was read as.
bool KeepCount(const char* section, int count) {
  LShortString stored;
  LGetSetting(section, "Count", "", &stored);
  const std::string wanted = std::to_string(count);
  return wanted == stored.c_str() || LSetCurrentUserSetting(section, "Count", wanted.c_str());
}

// The remembering walk: the text goes to the front, each entry moves one place back until the
// text's old place (or the end) is reached.
bool Remember(const char* section, const std::string& text, bool withEntryZero) {
  if (text.empty() || !section) return true;
  bool ok = true;
  // Later writes go on after a failed one; ok only carries the failure to the result.
  if (withEntryZero) ok = LSetCurrentUserSetting(section, "Item 0", text.c_str());
  const int count = ReadCount(section);
  std::string carry = text;
  for (int k = 1; k <= kLHistoryEntries; ++k) {
    const bool present = k <= count;
    // Read before the write below replaces it, since it becomes the next carry.
    const std::string old = present ? ReadItem(section, k) : std::string();
    ok = LSetCurrentUserSetting(section, ItemKey(k).c_str(), carry.c_str()) && ok;
    // With A, B, C stored, saving C writes C, A, B and stops at C's old place. An entry equal to
    // the one moved into it also ends the walk, which absorbs a duplicate neighbour.
    if (present && (old == carry || old == text)) return KeepCount(section, count) && ok;  // moved to the front
    // The first free place is filled before Count grows to cover it.
    if (k - 1 >= count) return LSetCurrentUserSetting(section, "Count", std::to_string(count + 1).c_str()) && ok;
    carry = old;
  }
  return KeepCount(section, count) && ok;  // the old ninth entry fell off
}

}  // namespace

std::vector<std::string> LReadHistoryEntries(const char* section) {
  std::vector<std::string> entries;
  if (!section) return entries;
  const int count = ReadCount(section);
  for (int k = 1; k <= count; ++k) entries.push_back(ReadItem(section, k));
  return entries;
}

void LComboBoxLoadHistory(LWindow* window, int id, const char* section) {
  if (!LFindComboBox(window, id)) return;
  LComboBoxDeleteAll(window, id);
  for (const std::string& entry : LReadHistoryEntries(section)) LComboBoxAddItem(window, id, entry.c_str());
  // An empty text is not saved, so this is the last non-empty one.
  if (section) LComboBoxSetText(window, id, ReadItem(section, 0).c_str());
}

void LPullDownLoadHistory(LWindow* window, int id, const char* section) {
  if (!LFindPullDown(window, id)) return;
  LPullDownDeleteAll(window, id);
  for (const std::string& entry : LReadHistoryEntries(section)) LPullDownAddItem(window, id, entry.c_str());
  // The newest entry is selected, if there is one.
  if (LPullDownGetCount(window, id) > 0) LPullDownSelect(window, id, 0);
}

bool LComboBoxSaveHistory(LWindow* window, int id, const char* section) {
  if (!LFindComboBox(window, id)) return true;
  std::string text = LComboBoxText(window, id);
  return Remember(section, text, true);
}

bool LPullDownSaveHistory(LWindow* window, int id, const char* section) {
  if (!LFindPullDown(window, id)) return true;
  std::string text = LPullDownSelectedText(window, id);
  return Remember(section, text, false);
}
