// The first-run set-up: the version bookkeeping over a first installation and an update, the
// shipped documents with the refresh table, the distributor reference and the identifier.
#include "app/install/installer_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "graphics/resources.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the set-up against a made-up bundle folder and the user's shared data folder, then judges
// it by the settings and files it leaves behind. The fixture writes the bundle, points the
// resource path at it and clears the version settings, so every test starts as a first
// installation. Tests then change the stored version or plant files in the shared folder before
// calling the set-up, because its behaviour depends on what it finds there. The last test swaps
// the made-up bundle for one that CMake really installs.
std::string InstallerSetupSetting(const char* section, const char* key) {
  LShortString value;
  LGetSetting(section, key, "", &value);
  return value.c_str();
}

class InstallerSetupTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    m_bundle = PathOf("share/quillmere");
    std::filesystem::create_directories(m_bundle + "/resources");
    std::filesystem::create_directories(m_bundle + "/install/Web");
    std::filesystem::create_directories(m_bundle + "/install/Templates/Images");
    // The reference is expected to be the first line alone, without its carriage return:
    // "DIST-42".
    LTestWriteFile(m_bundle + "/resources/ref.txt", "DIST-42\r\nsecond line\n");
    LTestWriteFile(m_bundle + "/install/Web/s.css", "new style");
    LTestWriteFile(m_bundle + "/install/Templates/default.dat", "new default");
    // The %20 is literally part of the file name on disk, not an escaped space.
    LTestWriteFile(m_bundle + "/install/Templates/my%20style.dat", "shipped custom");
    LTestWriteFile(m_bundle + "/install/Templates/Images/logo.png", "png");
    LSetBundleResourcesPath(m_bundle.c_str());
    LShortString shared;
    ASSERT_TRUE(LGetSharedFolder(shared));
    m_shared = shared.c_str();
    for (const char* key : {"CurrentVersion", "PreviousVersion", "InstallDate", "InstallDateFirst", "OSCheckRequired"})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", key);
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Software", "IID");
  }
  void TearDown() override {
    // The resource path is set through a free function and would outlive this fixture, leaving
    // later tests pointed at this test's folder.
    LSetBundleResourcesPath(nullptr);
    LTempFolderTest::TearDown();
  }
  std::string m_bundle, m_shared;
};

TEST_F(InstallerSetupTest, AFirstInstallationAndAnUpdateKeepTheirBookkeeping) {
  EXPECT_TRUE(LIsSetupNeeded());
  // Planted beforehand so that the empty value read after the set-up proves a removal.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "Thanks", "1"));
  LRunFirstRunSetup();
  EXPECT_EQ(InstallerSetupSetting("Settings", "CurrentVersion"), "13.00");
  EXPECT_EQ(InstallerSetupSetting("Settings", "OSCheckRequired"), "1");
  EXPECT_EQ(InstallerSetupSetting("Settings", "PreviousVersion"), "");
  EXPECT_EQ(InstallerSetupSetting("Settings", "RunsSinceLastInstall"), "0");
  EXPECT_EQ(InstallerSetupSetting("Settings", "Thanks"), "") << "removed at every installation";
  const std::string first = InstallerSetupSetting("Settings", "InstallDateFirst");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(InstallerSetupSetting("Software", "Ref"), "DIST-42");
  LShortString shared;
  // The reference has to be readable from the shared settings as well as through the general
  // lookup above.
  EXPECT_TRUE(LGetSharedSetting("Software", "Ref", "", &shared));
  EXPECT_STREQ(shared.c_str(), "DIST-42");
  // The identifier: 8 random bytes in Base64 without '+' or '/', a new one for each installation.
  const std::string id = InstallerSetupSetting("Software", "IID");
  // Base64 turns each started group of 3 bytes into 4 characters: 8 bytes make 3 groups, hence 12
  // characters including the padding.
  EXPECT_EQ(id.size(), 12u) << id;
  EXPECT_EQ(id.find_first_of("+/"), std::string::npos) << id;
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(LCreateInstallationId());
    ids.insert(InstallerSetupSetting("Software", "IID"));
  }
  // The set drops duplicates, so 20 entries after twenty calls mean that no identifier came up
  // twice.
  EXPECT_EQ(ids.size(), 20u);

  // An update from another version: PreviousVersion, no OS check, InstallDateFirst kept.
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "OSCheckRequired");
  // Any stored version other than the running 13.00 makes the set-up due again, and this value is
  // the one that must move to PreviousVersion.
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "CurrentVersion", "12.03"));
  std::filesystem::create_directories(m_shared + "/Web");
  EXPECT_TRUE(LIsSetupNeeded());
  ASSERT_TRUE(LSetupSharedData());
  EXPECT_EQ(InstallerSetupSetting("Settings", "PreviousVersion"), "12.03");
  EXPECT_EQ(InstallerSetupSetting("Settings", "OSCheckRequired"), "");
  EXPECT_EQ(InstallerSetupSetting("Settings", "InstallDateFirst"), first);
  EXPECT_FALSE(LIsSetupNeeded());
}

// A refreshed file is overwritten at every installation; any other shipped file only when
// missing, so a customised style survives; a link in the data folder is never written through.
TEST_F(InstallerSetupTest, RefreshedFilesAreOverwrittenAndCustomisedOnesSurvive) {
  std::filesystem::create_directories(m_shared + "/Web");
  std::filesystem::create_directories(m_shared + "/Templates");
  LTestWriteFile(m_shared + "/Web/s.css", "old style");
  LTestWriteFile(m_shared + "/Templates/default.dat", "old default");
  LTestWriteFile(m_shared + "/Templates/my%20style.dat", "the user's own");
  LTestWriteFile(PathOf("elsewhere"), "keep");
  // Removes the name only if it is a symbolic link; on a real directory unlink fails, and that
  // result is ignored. Either way the set-up has to deliver logo.png below it.
  unlink((m_shared + "/Templates/Images").c_str());
  ASSERT_TRUE(LSetupSharedData());
  EXPECT_EQ(LTestReadFile(m_shared + "/Web/s.css"), "new style");
  EXPECT_EQ(LTestReadFile(m_shared + "/Templates/default.dat"), "new default");
  // Holds because this file already existed and is not in the refresh table; default.dat beside it
  // is, and was replaced.
  EXPECT_EQ(LTestReadFile(m_shared + "/Templates/my%20style.dat"), "the user's own");
  EXPECT_EQ(LTestReadFile(m_shared + "/Templates/Images/logo.png"), "png");
  EXPECT_TRUE(LIsRefreshedFile("TemplateReports/US_Form1120.qmf"));
  // The folder counts as well as the name: default.dat is refreshed under Templates but not under
  // Web.
  EXPECT_FALSE(LIsRefreshedFile("Web/default.dat"));
  // symlink fails when the name is already taken, so the copied file has to go first.
  std::filesystem::remove(m_shared + "/Web/s.css");
  ASSERT_EQ(symlink(PathOf("elsewhere").c_str(), (m_shared + "/Web/s.css").c_str()), 0);
  (void)LSetupSharedData();
  EXPECT_EQ(LTestReadFile(PathOf("elsewhere")), "keep");
}

// The installed program's own install folder: "cmake --install" into a fresh prefix ships
// PREFIX/share/quillmere/install, and the first-run set-up from it seeds the Shared data folder
// with every file of the web root and the report forms, whole and private.
TEST_F(InstallerSetupTest, TheInstalledFolderSeedsTheDataFolderWithTheWebRootAndReportForms) {
  const std::string prefix = PathOf("prefix");
  std::string out;
  // Needs a finished build in the binary folder, since --install only copies what has been built;
  // --prefix keeps the files inside the test's folder.
  ASSERT_EQ(LTestRun({QM_CMAKE_COMMAND, "--install", QM_BINARY_DIR, "--prefix", prefix}, &out), 0) << out;
  LSetBundleResourcesPath((prefix + "/share/quillmere").c_str());
  // Both folders are emptied so that nothing left from earlier can pass for a freshly copied file.
  std::filesystem::remove_all(m_shared + "/Web");
  std::filesystem::remove_all(m_shared + "/TemplateReports");
  LRunFirstRunSetup();
  const std::string& shared = m_shared;
  const std::string source = QM_SOURCE_DIR;
  size_t compared = 0;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{source + "/web/root", shared + "/Web"},
                                 {source + "/resources/TemplateReports", shared + "/TemplateReports"}}) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      const std::string name = entry.path().filename();
      SCOPED_TRACE(name);
      const std::string copy = to + "/" + name;
      // Compared inside EXPECT_TRUE so that a mismatch prints the path and not the contents of
      // both files.
      EXPECT_TRUE(LTestReadFile(copy) == LTestReadFile(entry.path())) << copy << " arrives whole";
      struct stat info = {};
      ASSERT_EQ(stat(copy.c_str(), &info), 0);
      // The mask keeps the group and other permission bits: 0600 gives 0 and passes, 0644 gives
      // 044 and fails.
      EXPECT_EQ(info.st_mode & 077, 0u) << "private to the user";
      ++compared;
    }
  }
  // Guards against a hollow pass, as the loop would check nothing if the source folders were
  // empty.
  EXPECT_GT(compared, 20u);
  EXPECT_EQ(InstallerSetupSetting("Settings", "CurrentVersion"), "13.00");
}

}  // namespace
