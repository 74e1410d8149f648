/*
 * Runs the shared settings functions against the real file at the path they report, checking both
 * its exact bytes and what reads back through the getters. The fixture removes that file before
 * each test, so a test builds its own content, either through the setters or by writing raw text
 * to the path. The file is the only state that calls pass to each other, which is why the last
 * test can have helper processes change it while this one reads.
 */
#include "foundation/settings/shared_settings.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "foundation/formats/xml.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

// Each test starts without a shared settings file.
class SharedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test works on an empty path.
    ASSERT_TRUE(LGetSharedSettingsPath(m_path));
    // The result is ignored because a file that is already missing is fine.
    unlink(m_path.c_str());
  }
  std::string Path() const { return m_path.c_str(); }
  std::string Content() const { return LTestReadFile(Path()); }
  // The default "-" tells a missing key from one stored with an empty value, which reads back as
  // "".
  std::string Get(const char* section, const char* key, const char* def = "-") {
    LShortString out;
    LGetSharedSetting(section, key, def, &out);
    return out.c_str();
  }
  // Leaves wrapped.xml beside the settings file; its name lacks "SharedSettings", so the folder
  // check for leftovers passes over it.
  bool WellFormed() {
    // Every section is a root of its own; a wrapper element makes one document for xmllint.
    std::string wrapped = PathOf("wrapped.xml");
    LTestWriteFile(wrapped, "<root>\n" + Content() + "</root>\n");
    return LTestRun({"/usr/bin/xmllint", "--noout", wrapped}) == 0;
  }
  std::string PathOf(const char* name) const {
    LShortString folder;
    LGetFolderPath(folder, m_path.c_str());
    return std::string(folder.c_str()) + "/" + name;
  }

 private:
  LShortString m_path;
};

TEST_F(SharedSettingsTest, FileFormatAndReadBack) {
  EXPECT_EQ(Get("CurrencyRates", "Count"), "-");
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Count", "2"));
  EXPECT_EQ(Content(), "<CurrencyRates>\n\t<Count value=\"2\"/>\n</CurrencyRates>\n");
  EXPECT_EQ(Get("CurrencyRates", "Count"), "2");
  EXPECT_EQ(LGetSharedSettingInt("CurrencyRates", "Count", 7), 2);
  EXPECT_EQ(Get("CurrencyRates", "Missing", "def"), "def");
  EXPECT_EQ(LGetSharedSettingInt("CurrencyRates", "Missing", 7), 7);

  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Base", "GBP"));
  ASSERT_TRUE(LSetSharedSetting("Crash", "Id", "x1"));
  // Setting an existing key again changes it in place: Count stays ahead of Base, and its section
  // stays ahead of Crash.
  ASSERT_TRUE(LSetSharedSetting("CurrencyRates", "Count", "3"));
  EXPECT_EQ(Content(),
            "<CurrencyRates>\n\t<Count value=\"3\"/>\n\t<Base value=\"GBP\"/>\n</CurrencyRates>\n"
            "<Crash>\n\t<Id value=\"x1\"/>\n</Crash>\n");
  EXPECT_TRUE(WellFormed());
}

TEST_F(SharedSettingsTest, ValuesAndNamesThatNeedEscapingReadBack) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"CurrencyRates", "Name 1", "Euro \"EUR\" & <co>"},
      {"CurrencyRates", "Rate 1", "1.1672"},
      {"CurrencyRates", "Name_x0020_1", "a key that looks like an escape"},
      {"Odd Section", "a/b=c>d<e&f\"g'h", "v"},
      {"S", "!bang", "line\nbreak\ttab"},
      {"S", "?pi", ""},
  };
  // All cases are stored before the first is read, so two names encoded alike would show up as an
  // overwritten value.
  for (const auto& c : cases) ASSERT_TRUE(LSetSharedSetting(c.section, c.key, c.value)) << c.key;
  for (const auto& c : cases) EXPECT_EQ(Get(c.section, c.key), c.value) << c.key;
  // Keys without such bytes keep their form; the others are encoded.
  std::string content = Content();
  EXPECT_NE(content.find("<Name_x0020_1 value="), std::string::npos);
  // The key that already contains _x0020_ gets its own underscore encoded as _x005F_, which keeps
  // it apart from "Name 1", stored as Name_x0020_1.
  EXPECT_NE(content.find("<Name_x005F_x0020_1 value="), std::string::npos);
  EXPECT_NE(content.find("<Odd_x0020_Section>"), std::string::npos);
  EXPECT_TRUE(WellFormed()) << content;
  EXPECT_FALSE(LSetSharedSetting("", "k", "v"));
  EXPECT_FALSE(LSetSharedSetting("S", "", "v"));
}

TEST_F(SharedSettingsTest, HandWrittenFilesFirstSectionWinsAndDamageKeepsWhatWasRead) {
  LTestWriteFile(Path(),
                 "<S>\n\t<K value=\"first\"/>\n</S>\n<S>\n\t<K value=\"second\"/>\n\t<L value=\"l\"/>\n</S>\n");
  EXPECT_EQ(Get("S", "K"), "first");
  // L exists in the second S only, and the look-up does not go on to it.
  EXPECT_EQ(Get("S", "L"), "-");
  ASSERT_TRUE(LSetSharedSetting("S", "L", "new"));
  EXPECT_EQ(Content(),
            "<S>\n\t<K value=\"first\"/>\n\t<L value=\"new\"/>\n</S>\n<S>\n\t<K value=\"second\"/>\n\t<L "
            "value=\"l\"/>\n</S>\n");

  // A key element without a value attribute reads as the default.
  LTestWriteFile(Path(), "<S><K/></S>");
  EXPECT_EQ(Get("S", "K"), "-");

  // A cut file: what was understood is kept by the next change.
  LTestWriteFile(Path(), "<S>\n\t<K value=\"kept\"/>\n\t<L value=");
  EXPECT_EQ(Get("S", "K"), "kept");
  ASSERT_TRUE(LSetSharedSetting("T", "M", "1"));
  EXPECT_EQ(Get("S", "K"), "kept");
  EXPECT_EQ(Get("T", "M"), "1");
}

TEST_F(SharedSettingsTest, FileThatCannotBeReadIsNotOverwritten) {
  // A sparse file far larger than the memory the reader would need cannot be loaded.
  LTestWriteFile(Path(), "<S><K value=\"v\"/></S>");
  // Extends the file to 2^42 bytes (4 TiB) without writing data; a file system that refuses this
  // skips the test.
  if (truncate(Path().c_str(), off_t(1) << 42) != 0) GTEST_SKIP() << "no sparse files here";
  // Were a failed load taken for an empty file, this call would succeed and replace everything
  // with the one new value.
  EXPECT_FALSE(LSetSharedSetting("S", "K", "w"));
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, off_t(1) << 42);
  unlink(Path().c_str());
}

TEST_F(SharedSettingsTest, PrivateModesAndNoTemporaryFilesLeft) {
  ASSERT_TRUE(LSetSharedSetting("S", "K", "v"));
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  LShortString folder;
  LGetFolderPath(folder, Path().c_str());
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  DIR* dir = opendir(folder.c_str());
  ASSERT_NE(dir, nullptr);
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // Any other name containing "SharedSettings" counts as a leftover; unrelated files in the
    // folder are allowed.
    EXPECT_TRUE(name == "." || name == ".." || name == "SharedSettings.xml" || name == ".SharedSettings.xml.lock" ||
                name.find("SharedSettings") == std::string::npos)
        << name;
  }
  closedir(dir);
}

TEST_F(SharedSettingsTest, WriteOfAWholeTree) {
  LXmlElement root;
  root.preserve = true;
  // AppendChild returns the new child, so B goes inside A and the attribute lands on B. The root
  // itself is not written: its children become the top-level sections.
  root.AppendChild("A")->AppendChild("B")->SetAttribute("value", "1");
  ASSERT_TRUE(LWriteSharedSettings(root));
  EXPECT_EQ(Content(), "<A>\n\t<B value=\"1\"/>\n</A>\n");
  LXmlElement loaded;
  ASSERT_TRUE(LLoadSharedSettings(loaded));
  EXPECT_EQ(Get("A", "B"), "1");
}

TEST_F(SharedSettingsTest, TwoProcessesChangingAtOnceLoseNothing) {
  const int kPerProcess = 30;
  std::string helper = LTestHelperPath("shared_settings_writer");
  std::vector<pid_t> pids;
  for (const char* prefix : {"a", "b"}) {
    std::string count = std::to_string(kPerProcess);
    char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>("CurrencyRates"), const_cast<char*>(prefix),
                    count.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);
    pids.push_back(pid);
  }
  // This process reads meanwhile: every read sees a whole file.
  for (int i = 0; i < 20; ++i) {
    LXmlElement root;
    EXPECT_TRUE(LLoadSharedSettings(root));
  }
  // Both writers must have ended before the keys are checked, or a key not yet written would look
  // lost.
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kPerProcess; ++i) {
      std::string key = prefix + std::to_string(i);
      // Each helper stores every key with its own name as the value, a0 to a29 and b0 to b29. A
      // writer that saved over the other's change from an older copy would leave some of these 60
      // reading "-".
      EXPECT_EQ(Get("CurrencyRates", key.c_str()), key);
    }
  }
  EXPECT_TRUE(WellFormed());
}

}  // namespace
