// Installing the built-in web-root files: every file of web/root arrives whole and private; a
// second install writes nothing; a changed file of ours is replaced, a user's own file is kept.
#include "web/install/web_root_install.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

class WebRootInstallTest : public LTempFolderTest {};

TEST_F(WebRootInstallTest, OurFilesArriveWholeAndTheUsersStay) {
  const std::string source = std::string(QM_SOURCE_DIR) + "/web/root";
  const std::string root = PathOf("Web");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  LTestWriteFile(root + "/logo.png", "the user's own");
  LTestWriteFile(root + "/table.js", "an old version");

  std::set<std::string> ours;
  DIR* dir = opendir(source.c_str());
  ASSERT_NE(dir, nullptr);
  for (dirent* e = readdir(dir); e; e = readdir(dir))
    if (e->d_name[0] != '.') ours.insert(e->d_name);
  closedir(dir);
  ASSERT_EQ(ours.size(), kLWebRootFileCount);
  EXPECT_TRUE(ours.count("table.js") && ours.count("postfile.js") && ours.count("datepicker.js") && ours.count("cal.svg"));

  EXPECT_EQ(LInstallWebRoot(root.c_str()), static_cast<int>(kLWebRootFileCount));
  for (const std::string& name : ours) {
    EXPECT_EQ(LTestReadFile(root + "/" + name), LTestReadFile(source + "/" + name)) << name;
    struct stat st;
    ASSERT_EQ(stat((root + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  EXPECT_EQ(LTestReadFile(root + "/logo.png"), "the user's own");
  EXPECT_EQ(LInstallWebRoot(root.c_str()), 0);
  LTestWriteFile(root + "/s.css", "body {}");
  EXPECT_EQ(LInstallWebRoot(root.c_str()), 1);
  EXPECT_EQ(LTestReadFile(root + "/s.css"), LTestReadFile(source + "/s.css"));

  // No temporary file is left behind.
  size_t count = 0;
  dir = opendir(root.c_str());
  for (dirent* e = readdir(dir); e; e = readdir(dir)) count += e->d_name[0] != '.' || strncmp(e->d_name, ".install", 8) == 0;
  closedir(dir);
  EXPECT_EQ(count, kLWebRootFileCount + 1);
}

}  // namespace
