// The prior-version import: what counts as data, the offer's settings, the replacement of the
// Shared folder with a left-over import folder, and a failed copy that leaves it in place.
#include "app/desktop/prior_version_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/settings/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

// Builds small prior-version and program folder trees below the temporary folder and runs the data
// check, the offer's settings and the import against them. Write lays down each file after
// creating its parent folders, and the results are judged by what is left on disk as well as by
// the return codes.
class PriorVersionImportTest : public LTempFolderTest {
 protected:
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    LTestWriteFile(path, text);
  }
};

TEST_F(PriorVersionImportTest, OnlyRecordsOutsideTheStockFoldersCountAsData) {
  const std::string folder = PathOf("prior");
  EXPECT_FALSE(LFolderHasData(folder.c_str())) << "missing";
  // Each of these files is ruled out for a different reason: its folder is Misc, SalesPerson,
  // templates, __MACOSX or begins with a dot, or its name does not end in .dat.
  Write(folder + "/Misc/Company.dat", "Name=A");
  Write(folder + "/SalesPerson/Pat.dat", "");
  Write(folder + "/templates/default.DAT", "");
  Write(folder + "/.hidden/x.dat", "");
  Write(folder + "/__MACOSX/Customers/x.dat", "");
  Write(folder + "/Customers/notes.txt", "");
  Write(PathOf("elsewhere/Customers/x.dat"), "");
  // Following the link would find Customers/x.dat, which would count, so the check must not look
  // through symbolic links.
  ASSERT_EQ(symlink(PathOf("elsewhere").c_str(), (folder + "/Linked").c_str()), 0);
  EXPECT_FALSE(LFolderHasData(folder.c_str()));
  // The only change since the last check, so the nested folder and the mixed-case extension must
  // both be accepted.
  Write(folder + "/Customers/Deep/Acme.Dat", "Balance=0");
  EXPECT_TRUE(LFolderHasData(folder.c_str()));
}

TEST_F(PriorVersionImportTest, TheOfferStopsAfterASuccessOrASkip) {
  (void)LSetCurrentUserSetting("Settings", "StartPriorVersionDataImportSuccess", "");
  (void)LSetCurrentUserSetting("Settings", "StartPriorVersionDataImportSkip", "0");
  EXPECT_TRUE(LPriorVersionOfferDue());
  (void)LSetCurrentUserSetting("Settings", "StartPriorVersionDataImportSkip", "1");
  EXPECT_FALSE(LPriorVersionOfferDue());
  (void)LSetCurrentUserSetting("Settings", "StartPriorVersionDataImportSkip", "0");
  (void)LSetCurrentUserSetting("Settings", "StartPriorVersionDataImportSuccess", "1");
  // Skip is back at "0" here, so the stored success alone ends the offer.
  EXPECT_FALSE(LPriorVersionOfferDue());
}

// A left-over Import_0 makes the import use number 1 for both folders; the old Shared goes once
// the new one is in place. An unreadable prior folder fails the copy and changes nothing.
TEST_F(PriorVersionImportTest, TheSharedFolderIsReplacedWholeOrLeftAsItWas) {
  const std::string program = PathOf("Quillmere"), prior = PathOf("prior");
  Write(program + "/Shared/Customers/Current.dat", "Balance=1");
  Write(program + "/Import_0/left.dat", "");
  Write(prior + "/Customers/Old.dat", "Balance=2");
  Write(prior + "/Invoices/10000.dat", "Total=5");
  std::string error;
  ASSERT_EQ(LImportPriorVersionData(nullptr, prior.c_str(), program.c_str(), error), 0) << error;
  EXPECT_EQ(LTestReadFile(program + "/Shared/Customers/Old.dat"), "Balance=2");
  EXPECT_FALSE(std::filesystem::exists(program + "/Shared/Customers/Current.dat"));
  EXPECT_FALSE(std::filesystem::exists(program + "/Import_1"));
  EXPECT_FALSE(std::filesystem::exists(program + "/Remove_1"));
  EXPECT_TRUE(std::filesystem::exists(program + "/Import_0/left.dat"));

  // Root reads a folder whatever its mode, so the copy would succeed and this part would fail.
  if (geteuid() != 0) {
    chmod((prior + "/Invoices").c_str(), 0);
    EXPECT_EQ(LImportPriorVersionData(nullptr, prior.c_str(), program.c_str(), error), 2);
    EXPECT_EQ(error, "Unable to copy previous version data.");
    // Access is given back so that the clean-up can enter the folder.
    chmod((prior + "/Invoices").c_str(), 0700);
  }
  EXPECT_EQ(LImportPriorVersionData(nullptr, PathOf("nowhere").c_str(), program.c_str(), error), 2);
  EXPECT_EQ(error, "Unable to copy previous version data.");
  // Old.dat came from the first import and is the current data by now, so two failed imports must
  // leave it alone.
  EXPECT_EQ(LTestReadFile(program + "/Shared/Customers/Old.dat"), "Balance=2") << "the current data stays";
  EXPECT_FALSE(std::filesystem::exists(program + "/Import_1"));
}

}  // namespace
