// The launch agent: units that the manager's own checker accepts for awkward executable paths, the
// systemctl argument vectors, installing through a stand-in systemctl (success, refusal rolled
// back, systemctl missing) and the marker file. The desktop's own start of the service runs with
// its window (tests/platform/gtk/gtk_desktop_test.cpp).
#include <gtest/gtest.h>


#include <fstream>
#include <memory>
#include <sstream>

#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/data_folders.h"
#include "tests/app/program_fixture.h"
#include "tests/support/net_peers.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LaunchAgentTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
    m_savedPath = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override {
    setenv("PATH", m_savedPath.c_str(), 1);
    LProgramTest::TearDown();
  }

  void FakeUserManager(bool refuseEnable) {
    m_manager = std::make_unique<LFakeUserManager>(Folder(), m_runtime, refuseEnable);
    ASSERT_TRUE(m_manager->Ok());
    m_log = m_manager->LogPath();
  }

  std::string UnitPath() {
    LShortString path;
    EXPECT_TRUE(LGetAgentUnitPath(path));
    return path.c_str();
  }

  std::string m_savedPath, m_log;
  std::unique_ptr<LFakeUserManager> m_manager;
};

TEST_F(LaunchAgentTest, UnitsForAwkwardPathsPassTheManagersCheckAndUnquotablePathsAreRefused) {
  struct Case {
    const char* name;
    bool quotable;
  } cases[] = {{"quillmere", true}, {"with blank", true}, {"50%off", true}, {"cost$x", true},
               {"quo\"te", false}, {"back\\slash", false}, {"apo'strophe", false}, {"line\nbreak", false}};
  for (const Case& c : cases) {
    const std::string folder = Folder() + "/exe/" + c.name;
    const std::string executable = folder + "/quillmere";
    std::string unit;
    ASSERT_EQ(LBuildAgentUnit(executable.c_str(), &unit), c.quotable) << c.name;
    if (!c.quotable) continue;
    (void)LCreateFolderPath(folder.c_str());
    ASSERT_TRUE(LPeerRun({"cp", m_program, executable}));
    const std::string unitPath = Folder() + "/units/" + kLAgentUnitName;
    ASSERT_TRUE(LWriteUnitFile(unitPath.c_str(), unit));
    // The checker reports an ExecStart that does not name the executable as not executable.
    std::string output;
    EXPECT_EQ(LTestRun({"systemd-analyze", "--user", "verify", unitPath}, &output), 0) << c.name << "\n" << output << unit;
    struct stat st;
    ASSERT_EQ(stat(unitPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
  std::string unit;
  EXPECT_FALSE(LBuildAgentUnit("relative/quillmere", &unit));
}

TEST_F(LaunchAgentTest, SystemctlArgumentVectors) {
  using V = std::vector<std::string>;
  const char* u = kLAgentUnitName;
  EXPECT_EQ(LSystemctlArguments(LSystemctlAction::kDaemonReload, u), (V{"systemctl", "--user", "daemon-reload"}));
  EXPECT_EQ(LSystemctlArguments(LSystemctlAction::kEnableNow, u), (V{"systemctl", "--user", "enable", "--now", "--", u}));
  EXPECT_EQ(LSystemctlArguments(LSystemctlAction::kStart, u), (V{"systemctl", "--user", "start", "--", u}));
  EXPECT_EQ(LSystemctlArguments(LSystemctlAction::kStop, u), (V{"systemctl", "--user", "stop", "--", u}));
  EXPECT_EQ(LSystemctlArguments(LSystemctlAction::kDisable, u), (V{"systemctl", "--user", "disable", "--", u}));
  EXPECT_EQ(LSystemctlArguments(LSystemctlAction::kIsActive, u), (V{"systemctl", "--user", "is-active", "--quiet", "--", u}));
  // A hostile name stays one argument after the end of the options.
  EXPECT_EQ(LSystemctlArguments(LSystemctlAction::kStop, "--now x; rm").back(), "--now x; rm");
}

TEST_F(LaunchAgentTest, InstallWritesReloadsAndEnablesAndADamagedUnitCountsAsNotInstalled) {
  FakeUserManager(false);
  ASSERT_TRUE(LUserManagerRuns());
  EXPECT_FALSE(IsAgentInstalled());
  const LAgentResult result = InstallAgent(LAgentInstallMode::kEnableNow);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(IsAgentInstalled());
  EXPECT_EQ(ReadFile(m_log), std::string("--user daemon-reload\n--user enable --now -- ") + kLAgentUnitName + "\n");

  ASSERT_TRUE(LPeerWriteFile(UnitPath(), "[Service\nExecStart=garbage"));
  EXPECT_FALSE(IsAgentInstalled());
  ASSERT_TRUE(InstallAgent(LAgentInstallMode::kWriteOnly).ok);
  EXPECT_TRUE(IsAgentInstalled());

  const LAgentResult removed = UninstallAgent();
  EXPECT_TRUE(removed.ok) << removed.message;
  EXPECT_NE(access(UnitPath().c_str(), F_OK), 0);
  EXPECT_NE(ReadFile(m_log).find(std::string("--user stop -- ") + kLAgentUnitName + "\n--user disable -- "), std::string::npos);
}

TEST_F(LaunchAgentTest, ARefusedEnableLeavesNothingInstalled) {
  FakeUserManager(true);
  const LAgentResult result = InstallAgent(LAgentInstallMode::kEnableNow);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("nothing was installed"), std::string::npos);
  EXPECT_NE(access(UnitPath().c_str(), F_OK), 0);
  EXPECT_NE(ReadFile(m_log).find("--user daemon-reload\n"), ReadFile(m_log).rfind("--user daemon-reload\n"));
}

TEST_F(LaunchAgentTest, WithoutSystemctlTheInstallCommandSaysSoAndWritesNothing) {
  setenv("PATH", Folder().c_str(), 1);
  EXPECT_FALSE(LUserManagerRuns());
  std::string output;
  EXPECT_EQ(Run({"-service", "-install"}, &output), 1);
  EXPECT_NE(output.find("No user service manager runs here"), std::string::npos) << output;
  EXPECT_NE(access(UnitPath().c_str(), F_OK), 0);
  EXPECT_EQ(Run({"-service", "-uninstall"}, &output), 0);
  EXPECT_NE(output.find("was not installed"), std::string::npos) << output;
}

TEST_F(LaunchAgentTest, MarkerFileSuppressesAutorun) {
  EXPECT_FALSE(IsServiceAutorunDisabled());
  ASSERT_TRUE(SetServiceAutorun(false));
  ASSERT_TRUE(SetServiceAutorun(false));
  LShortString path;
  ASSERT_TRUE(LGetServiceMarkerPath(path));
  EXPECT_EQ(ReadFile(path.c_str()), "// This file is for disabling service autorun.\r\n");
  EXPECT_TRUE(IsServiceAutorunDisabled());
  ASSERT_TRUE(SetServiceAutorun(true));
  ASSERT_TRUE(SetServiceAutorun(true));
  EXPECT_FALSE(IsServiceAutorunDisabled());
}

// The children of pid (from /proc).
}  // namespace
