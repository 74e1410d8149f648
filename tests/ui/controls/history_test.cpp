// Remembered entries in the settings store: the order after remembering a text already there, a
// new one and a tenth, the empty text that is not remembered, entry 0 of combo boxes, and damaged
// counts.
#include "ui/controls/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "tests/support/headless_window_fixture.h"
#include "ui/controls/choice_controls.h"

namespace {

constexpr int kHistoryCombo = 104, kPullDown = 103;
const char kSection[] = "FindStringHistory";

// Entries are kept under "Item 1" up to "Count", newest first. "Item 0" stands apart from that
// list and holds the text last saved from a combo box.
class HistoryTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    LCreateComboBox(&window, kHistoryCombo, 10, 10, 200);
    LCreatePullDown(&window, kPullDown, {10, 40, 200, 21});
  }
  // Writes the settings directly, so {"A", "B"} becomes Count 2, Item 1 "A" and Item 2 "B". Other
  // items, Item 0 among them, are left as they were. A failed assertion ends only this helper, not
  // the calling test.
  void Store(const std::vector<std::string>& entries) {
    ASSERT_TRUE(LSetCurrentUserSetting(kSection, "Count", std::to_string(entries.size()).c_str()));
    for (size_t i = 0; i < entries.size(); ++i)
      ASSERT_TRUE(LSetCurrentUserSetting(kSection, ("Item " + std::to_string(i + 1)).c_str(), entries[i].c_str()));
  }
  // Saving is expected to report success for an empty text too, although nothing is then
  // remembered.
  void SaveFromCombo(const char* text) {
    LComboBoxSetText(&window, kHistoryCombo, text);
    EXPECT_TRUE(LComboBoxSaveHistory(&window, kHistoryCombo, kSection));
  }
};

// With nine entries stored, a tenth text pushes out the oldest, while saving "9" only moves it
// from the end to the front and loses none.
TEST_F(HistoryTest, RememberingMovesAnEntryToTheFrontAndKeepsNineAtMost) {
  struct Case {
    std::vector<std::string> before;
    const char* saved;
    std::vector<std::string> after;
  } cases[] = {
      {{"A", "B", "C"}, "B", {"B", "A", "C"}},
      {{"A", "B", "C"}, "A", {"A", "B", "C"}},
      {{"A", "B", "C"}, "D", {"D", "A", "B", "C"}},
      {{}, "A", {"A"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "10", {"10", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9", {"9", "1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const Case& c : cases) {
    // Without this the Item 0 of the previous case would still be there when this case checks it.
    LDeleteSettingsTree(LSettingsUser::kCurrent, kSection);
    Store(c.before);
    SaveFromCombo(c.saved);
    EXPECT_EQ(LReadHistoryEntries(kSection), c.after) << c.saved;
    EXPECT_EQ(LGetSettingInt(kSection, "Count", -1), static_cast<int>(c.after.size())) << c.saved;
    LShortString zero;
    LGetSetting(kSection, "Item 0", "", &zero);
    EXPECT_STREQ(zero.c_str(), c.saved);
  }
  // A pull-down remembers its selected title, without entry 0.
  LDeleteSettingsTree(LSettingsUser::kCurrent, kSection);
  // "B" is second in the store but the only item in the pull-down, so the saved text comes from
  // the control's selection.
  Store({"A", "B"});
  LPullDownAddItem(&window, kPullDown, "B");
  LPullDownSelect(&window, kPullDown, 0);
  EXPECT_TRUE(LPullDownSaveHistory(&window, kPullDown, kSection));
  EXPECT_EQ(LReadHistoryEntries(kSection), (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(LSettingExists(kSection, "Item 0"));
}

TEST_F(HistoryTest, AnEmptyTextIsNotRemembered) {
  Store({"A"});
  SaveFromCombo("");
  EXPECT_EQ(LReadHistoryEntries(kSection), std::vector<std::string>{"A"});
  EXPECT_FALSE(LSettingExists(kSection, "Item 0"));
}

TEST_F(HistoryTest, LoadingFillsTheControlsAndDamagedCountsReadAsWhatTheyCanBe) {
  Store({"Smith", "Jones"});
  // Item 0 names the second entry on purpose: the combo box must show "Jones", while the pull-down
  // still selects place 0.
  LSetCurrentUserSetting(kSection, "Item 0", "Jones");
  // The count of 2 after loading shows that this item was replaced and not added to.
  LComboBoxAddItem(&window, kHistoryCombo, "stale");
  LComboBoxLoadHistory(&window, kHistoryCombo, kSection);
  EXPECT_EQ(LComboBoxGetCount(&window, kHistoryCombo), 2);
  char text[260];
  EXPECT_STREQ(LComboBoxGetText(&window, kHistoryCombo, text), "Jones");
  LPullDownLoadHistory(&window, kPullDown, kSection);
  EXPECT_EQ(LPullDownGetCount(&window, kPullDown), 2);
  EXPECT_EQ(LPullDownGetSelection(&window, kPullDown), 0);

  // Counts too large, even for 64 bits, are cut to 9; negative, non-numeric and empty ones read as
  // 0. A count of 3 is believed although only Item 1 exists.
  struct Case {
    const char* count;
    size_t entries;
  } cases[] = {{"2147483647", 9}, {"99999999999999999999", 9}, {"-5", 0}, {"zwei", 0}, {"", 0}, {"3", 3}};
  for (const Case& c : cases) {
    LDeleteSettingsTree(LSettingsUser::kCurrent, kSection);
    LSetCurrentUserSetting(kSection, "Count", c.count);
    LSetCurrentUserSetting(kSection, "Item 1", "first");
    std::vector<std::string> read = LReadHistoryEntries(kSection);
    EXPECT_EQ(read.size(), c.entries) << c.count;
    // Three of the counts give an empty list, which must not be indexed.
    if (!read.empty()) {
      EXPECT_EQ(read[0], "first");
    }
    if (read.size() > 1) {
      EXPECT_EQ(read[1], "") << "missing entries read as empty texts";
    }
    SaveFromCombo("new");
    EXPECT_LE(LGetSettingInt(kSection, "Count", 0), 9) << c.count;
    // Saving must work from any of these counts, and it leaves at least the new entry to index
    // here.
    EXPECT_EQ(LReadHistoryEntries(kSection)[0], "new") << c.count;
  }
}

}  // namespace
