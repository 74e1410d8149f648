/*
 * Exercises the settings store from key texts up to several processes writing at once. A setting
 * is addressed by section and key, joined with a slash into one text, and the child searches and
 * tree deletion work on the parts between slashes. Most tests go through the section and key
 * calls, then look underneath with the LPrefs calls or at the file itself, which each program
 * domain has to itself. The fixture empties the preferences folder around each test, so exact key
 * counts and file contents can be checked.
 */
#include "foundation/settings/settings_store.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/os/preferences.h"
#include "tests/support/temp_folder.h"

// Passed to posix_spawn so that the helper processes run with this process's environment.
extern char** environ;

namespace {

// Each test starts from an empty store, and leaves one: a foreign file left in the store would
// refuse the settings of every later test of the process.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { LTestRemoveTree(LPrefsFolder()); }
  void TearDown() override { LTestRemoveTree(LPrefsFolder()); }
};

TEST_F(SettingsStoreTest, KeyTexts) {
  // A slash already at the end of the section is not doubled, so both spellings of the section
  // name the same setting.
  EXPECT_EQ(LMakeSettingKey("A/", "B"), "A/B");
  EXPECT_EQ(LMakeSettingKey("A", "B"), "A/B");
  EXPECT_EQ(LMakeSettingKey("A/", ""), "A/");
  // The joined text has an upper limit: 600 characters of section plus a key are cut to 519.
  EXPECT_EQ(LMakeSettingKey(std::string(600, 's').c_str(), "k").size(), 519u);
  LStringShortTemplate<char> last;
  LSettingKeyLastComponent("A/B/", &last);
  EXPECT_STREQ(last, "B");
  LSettingKeyLastComponent("C", &last);
  EXPECT_STREQ(last, "C");
}

TEST_F(SettingsStoreTest, ReadWriteDefaultsAndLongValues) {
  LStringShortTemplate<char> out;
  // The result tells whether the setting was found; the output receives the default even when it
  // is false.
  EXPECT_FALSE(LGetSetting("Email", "Server", "none", &out));
  EXPECT_STREQ(out, "none");
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "Server", "smtp.example.test"));
  EXPECT_TRUE(LGetSetting("Email", "Server", "none", &out));
  EXPECT_STREQ(out, "smtp.example.test");
  EXPECT_TRUE(LSettingExists("Email", "Server"));

  // Values with line breaks, '=' and '%' survive the file form.
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "Sig", "a=b%c\r\nline2"));
  EXPECT_TRUE(LGetSetting("Email", "Sig", "", &out));
  EXPECT_STREQ(out, "a=b%c\r\nline2");

  std::string big;
  for (int i = 0; i < 150; ++i) big += "\xC3\xA9";  // 300 bytes of two-byte characters
  ASSERT_TRUE(LSetCurrentUserSetting("S", "Big", big.c_str()));
  EXPECT_TRUE(LGetSetting("S", "Big", "", &out));
  // The short string holds 259 bytes, which would split the 130th two-byte character. The cut
  // moves back to 258, that is 129 whole characters.
  EXPECT_EQ(out.Length(), 258u);
  LStringLongTemplate<char> whole;
  EXPECT_TRUE(LGetSettingLongForUser(LSettingsUser::kCurrent, "S", "Big", "", &whole));
  EXPECT_EQ(whole.View(), big);

  ASSERT_TRUE(LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", "Server"));
  EXPECT_FALSE(LSettingExists("Email", "Server"));
}

TEST_F(SettingsStoreTest, Numbers) {
  struct Case {
    const char* stored;
    // Leading blanks, a sign and digits are read, and the rest is ignored. A stored value without
    // digits gives 0, while an empty one gives the caller's default of 7, as a missing one does.
    int expected;
  } cases[] = {{"12abc", 12}, {"abc", 0}, {"", 7}, {"  -42", -42}, {"+5", 5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(LSetCurrentUserSetting("N", "v", c.stored));
    EXPECT_EQ(LGetSettingInt("N", "v", 7), c.expected) << c.stored;
  }
  EXPECT_EQ(LGetSettingInt("N", "missing", 9), 9);

  struct Case64 {
    const char* stored;
    // Numbers out of range are clamped. The lower limit is -INT64_MAX, one above the smallest
    // int64_t.
    int64_t expected;
  } cases64[] = {{"", -3},
                 {"9000000000", 9000000000LL},
                 {"-9000000000x", -9000000000LL},
                 {"abc", 0},
                 {"99999999999999999999", INT64_MAX},
                 {"-99999999999999999999", -INT64_MAX}};
  for (const auto& c : cases64) {
    ASSERT_TRUE(LSetCurrentUserSetting("N", "w", c.stored));
    EXPECT_EQ(LGetSettingInt64("N", "w", -3), c.expected) << c.stored;
  }
  EXPECT_EQ(LGetSettingInt64("N", "missing", 1LL << 40), 1LL << 40);
}

TEST_F(SettingsStoreTest, ChildrenInCaseInsensitiveOrder) {
  for (const char* k : {"b/x", "A/y", "c", "a/z"}) ASSERT_TRUE(LSetCurrentUserSetting("Opt", k, "1"));
  std::vector<std::string> seen;
  LStringShortTemplate<char> child;
  std::string after;
  // The last name found is the cursor for the next call, and an empty one starts the walk. A/y and
  // a/z merge into one child because case is ignored.
  while (LFindNextSettingChild(LSettingsUser::kCurrent, "Opt/", after.c_str(), &child)) {
    seen.push_back(child.c_str());
    after = child.c_str();
  }
  ASSERT_EQ(seen.size(), 3u);
  // Either spelling, A or a, may stand for the merged child, so only this entry is compared
  // without case.
  EXPECT_EQ(strcasecmp(seen[0].c_str(), "a"), 0);
  EXPECT_EQ(seen[1], "b");
  EXPECT_EQ(seen[2], "c");
}

TEST_F(SettingsStoreTest, DirectChildAtPosition) {
  for (const char* k : {"A/y/z", "AB/y", "A/y", "A/y/", "top"}) ASSERT_TRUE(LSetCurrentUserSetting("Opt", k, "1"));
  std::vector<std::string> found;
  LStringShortTemplate<char> child;
  int64_t pos = 0;
  // Unlike the walk by name, this search goes by position and does not merge equal names, so y is
  // expected twice. The caller has to step pos past each hit, or the same child would be found
  // again.
  while (LGetSettingChildAt(LSettingsUser::kCurrent, &child, &pos, "Opt", "A")) {
    found.push_back(child.c_str());
    ++pos;
  }
  EXPECT_EQ(found, (std::vector<std::string>{"y", "y"}));

  pos = 0;
  EXPECT_TRUE(LGetSettingChildAt(LSettingsUser::kCurrent, &child, &pos, "Opt", ""));
  EXPECT_STREQ(child, "top");
  pos = 0;
  EXPECT_FALSE(LGetSettingChildAt(LSettingsUser::kCurrent, &child, &pos, "", ""));
}

TEST_F(SettingsStoreTest, ParentsAndTreeDeletion) {
  // Parents are stored as keys ending in a slash, each with its own last component as the value.
  // The leading slash of the path does not become part of the keys.
  ASSERT_TRUE(LCreateSettingParents(LSettingsUser::kCurrent, "/Suite/Links/lk"));
  LStringShortTemplate<char> out;
  EXPECT_TRUE(LGetSetting("Suite/", "", "", &out));
  EXPECT_STREQ(out, "Suite");
  EXPECT_TRUE(LGetSetting("Suite/Links/", "", "", &out));
  EXPECT_STREQ(out, "Links");

  // The keys are written one layer down because the bare "Opt" has no section.
  for (const char* k : {"Opt/x", "opt/y", "Opt", "Options/z"}) ASSERT_TRUE(LPrefsSetValue(kLSettingsDomain, k, "1"));
  // Only keys below "Opt/" go, whatever their case. The bare Opt and Options/z share the letters
  // but not the slash, so they stay.
  ASSERT_TRUE(LDeleteSettingsTree(LSettingsUser::kCurrent, "Opt"));
  EXPECT_FALSE(LSettingExistsForUser(LSettingsUser::kCurrent, "Opt/x"));
  EXPECT_FALSE(LSettingExistsForUser(LSettingsUser::kCurrent, "opt/y"));
  EXPECT_TRUE(LSettingExistsForUser(LSettingsUser::kCurrent, "Opt"));
  EXPECT_TRUE(LSettingExistsForUser(LSettingsUser::kCurrent, "Options/z"));

  ASSERT_TRUE(LSetCurrentUserSetting("Mail", "Password", "p"));
  ASSERT_TRUE(LSetCurrentUserSetting("Mail", "__Password", "q"));
  // One call must remove both the plain key and its enciphered twin, or a deleted password would
  // live on under the shadow name.
  ASSERT_TRUE(LDeleteSettingAndShadow("Mail", "Password"));
  EXPECT_FALSE(LSettingExists("Mail", "Password"));
  EXPECT_FALSE(LSettingExists("Mail", "__Password"));
}

TEST_F(SettingsStoreTest, OtherProgramDomainsAreSiblingFiles) {
  LStringShortTemplate<char> domain;
  LMakeOtherProgramDomain(&domain, "ToolName");
  EXPECT_STREQ(domain, "com.varnholtsoftware.toolname");
  ASSERT_TRUE(LSetOtherProgramSettingDigit("ToolName", "Install", "By", 3));
  std::string value;
  // Reading by domain and full key text shows where the digit went: under the lowercased program
  // name, stored as the text "3".
  ASSERT_TRUE(LPrefsCopyValue("com.varnholtsoftware.toolname", "Install/By", &value));
  EXPECT_EQ(value, "3");
  EXPECT_NE(LTestReadFile(LPrefsFilePath("com.varnholtsoftware.toolname")), "");
  // A program name that would leave the preferences folder is refused.
  EXPECT_FALSE(LSetOtherProgramSetting("../../evil", "S", "K", "v"));
}

TEST_F(SettingsStoreTest, ForeignOrCorruptFileIsNeitherTrustedNorOverwritten) {
  ASSERT_TRUE(LSetCurrentUserSetting("S", "K", "v"));
  std::string path = LPrefsFilePath(kLSettingsDomain);
  // The foreign text holds a K=v line on purpose: nothing may be picked out of a file whose format
  // is not recognised.
  LTestWriteFile(path, "something else entirely\nK=v\n");
  LStringShortTemplate<char> out;
  EXPECT_FALSE(LGetSetting("S", "K", "default", &out));
  EXPECT_STREQ(out, "default");
  // The write has to fail, because saving would replace contents that the store could not read.
  EXPECT_FALSE(LSetCurrentUserSetting("S", "K", "new"));
  EXPECT_EQ(LTestReadFile(path), "something else entirely\nK=v\n");
}

TEST_F(SettingsStoreTest, FilesArePrivate) {
  ASSERT_TRUE(LSetCurrentUserSetting("S", "K", "v"));
  struct stat st;
  ASSERT_EQ(stat(LPrefsFilePath(kLSettingsDomain).c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner
  // alone, with search added for the folder below.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(LPrefsFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Every write replaces the file by a new one (a new inode); a change that changes nothing
// leaves the file as it was.
TEST_F(SettingsStoreTest, AChangeThatChangesNothingDoesNotRewriteTheFile) {
  const std::string path = LPrefsFilePath(kLSettingsDomain);
  auto inode = [&] {
    struct stat st = {};
    // Zero stands for a missing file, which the ASSERT_NE below rules out before inodes are
    // compared.
    return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  ASSERT_TRUE(LSetCurrentUserSetting("List", "Height", "650"));
  ASSERT_TRUE(LSetCurrentUserSetting("List", "Width", "900"));
  const ino_t written = inode();
  ASSERT_NE(written, ino_t(0));
  const std::string before = LTestReadFile(path);
  ASSERT_TRUE(LSetCurrentUserSetting("List", "Height", "650"));
  // Each entry holds a key, a value and a flag for removal. Setting Width to the value it has and
  // removing a key that does not exist both change nothing, so the batch as a whole must not
  // write.
  ASSERT_TRUE(LPrefsApply(kLSettingsDomain, {{"List/Width", "900", false}, {"List/Gone", "", true}}));
  EXPECT_EQ(inode(), written);
  EXPECT_EQ(LTestReadFile(path), before);
  // The counterpart: a real change must give a new inode, which shows that the comparison above
  // can detect a rewrite.
  ASSERT_TRUE(LSetCurrentUserSetting("List", "Height", "651"));
  EXPECT_NE(inode(), written);
  LStringShortTemplate<char> out;
  ASSERT_TRUE(LGetSetting("List", "Height", "", &out));
  EXPECT_STREQ(out, "651");
  ASSERT_TRUE(LPrefsRemoveValue(kLSettingsDomain, "List/Width"));
  EXPECT_FALSE(LGetSetting("List", "Width", "", &out));
}

TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
  const int kPerProcess = 40;
  std::vector<pid_t> pids;
  std::string helper = LTestHelperPath("settings_writer");
  // All three writers are started before the first wait, so that their writes to the one file can
  // overlap. Each has its own section, so no key is written twice.
  for (const char* section : {"P1", "P2", "P3"}) {
    std::string count = std::to_string(kPerProcess);
    char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(section), count.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> keys;
  ASSERT_TRUE(LPrefsCopyKeyList(kLSettingsDomain, &keys));
  // 3 sections of 40 keys make 120. If one process saved a copy read before another's change, that
  // change would vanish and the count would fall short.
  EXPECT_EQ(keys.size(), 3u * kPerProcess);
  LStringShortTemplate<char> out;
  // Helper keys count from k0, so k39 is the last of the 40, and its value is its own name.
  EXPECT_TRUE(LGetSetting("P2", "k39", "", &out));
  EXPECT_STREQ(out, "k39");
}

}  // namespace
