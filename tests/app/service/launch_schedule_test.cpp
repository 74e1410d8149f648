// Scheduled launches and launch at login: calendar values that the manager's calendar parser reads
// as the intended times, timer and service units that its checker accepts, and an autostart entry
// that the desktop-entry validator accepts; installing and removing a schedule through a stand-in
// systemctl (a refusal leaves nothing behind, removal never stops a launch that runs, no manager
// no timer), and the autostart entry written and removed only when asked.
#include <gtest/gtest.h>

#include <memory>

#include "app/service/launch_agent.h"
#include "app/service/launch_schedule.h"
#include "foundation/settings/settings_store.h"
#include "tests/app/program_fixture.h"

namespace {

class LaunchScheduleTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
    m_savedPath = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override {
    m_manager.reset();
    setenv("PATH", m_savedPath.c_str(), 1);
    LProgramTest::TearDown();
  }
  std::string UnitFolder() { return Folder() + "/config/systemd/user/"; }
  std::string Log() { return LTestReadFile(m_manager->LogPath()); }

  std::string m_savedPath;
  std::unique_ptr<LFakeUserManager> m_manager;
};

time_t Utc(int year, int month, int day, int hour, int minute) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return timegm(&t);
}

TEST_F(LaunchScheduleTest, CalendarValuesMeanTheChosenTimes) {
  struct Case {
    LScheduleOptions options;
    time_t start;
    const char* calendar;
    const char* normalized;  // as the manager's parser prints it back
  } cases[] = {
      {{true, false, 0}, Utc(2026, 3, 4, 7, 5), "*-*-* 07:05:00", "*-*-* 07:05:00"},
      {{false, true, (1u << 1) | (1u << 5)}, Utc(2026, 3, 4, 18, 30), "Mon,Fri *-*-* 18:30:00", "Mon,Fri *-*-* 18:30:00"},
      {{false, false, 0}, Utc(2026, 12, 31, 23, 59), "*-12-31 23:59:00", "*-12-31 23:59:00"},
      {{true, true, 1u}, Utc(2026, 1, 1, 0, 0), "*-*-* 00:00:00", "*-*-* 00:00:00"},  // daily wins
  };
  for (const Case& c : cases) {
    std::string calendar;
    ASSERT_TRUE(LBuildCalendarSpec(c.options, c.start, &calendar));
    EXPECT_EQ(calendar, c.calendar);
    std::string output;
    EXPECT_EQ(LTestRun({"systemd-analyze", "calendar", calendar}, &output), 0) << output;
    EXPECT_NE(output.find(std::string("Normalized form: ") + c.normalized), std::string::npos) << output;
  }
  std::string calendar;
  EXPECT_FALSE(LBuildCalendarSpec({false, true, 0}, Utc(2026, 1, 1, 0, 0), &calendar));
}

TEST_F(LaunchScheduleTest, ScheduleUnitsPassTheCheckerAndBadNamesAreRefused) {
  std::string timer, service;
  for (const char* bad : {"", "../x", "a b", "x;y", "name.timer"}) {
    EXPECT_FALSE(LBuildScheduleUnits(bad, m_program.c_str(), "", "*-*-* 07:00:00", &timer, &service)) << bad;
  }
  ASSERT_TRUE(LBuildScheduleUnits("survey", m_program.c_str(), "$HOME 50%", "Mon *-*-* 07:00:00", &timer, &service));
  EXPECT_NE(service.find("-scheduled_launch \"$$HOME 50%%\""), std::string::npos) << service;
  const std::string folder = Folder() + "/units/";
  ASSERT_TRUE(LWriteUnitFile((folder + "quillmere-schedule-survey.timer").c_str(), timer));
  ASSERT_TRUE(LWriteUnitFile((folder + "quillmere-schedule-survey.service").c_str(), service));
  std::string output;
  EXPECT_EQ(LTestRun({"systemd-analyze", "--user", "verify", folder + "quillmere-schedule-survey.timer"}, &output), 0) << output;
}

TEST_F(LaunchScheduleTest, AutostartEntryIsValid) {
  std::string entry;
  const std::string path = Folder() + "/quillmere.desktop";
  ASSERT_TRUE(LBuildAutostartEntry("/opt/quill mere/quillmere", &entry));
  ASSERT_TRUE(LWriteUnitFile(path.c_str(), entry));
  std::string output;
  EXPECT_EQ(LTestRun({"desktop-file-validate", path}, &output), 0) << output;
  EXPECT_TRUE(output.empty()) << output;
  EXPECT_FALSE(LBuildAutostartEntry("/opt/$x/quillmere", &entry));
  EXPECT_FALSE(LBuildAutostartEntry("relative", &entry));
}

TEST_F(LaunchScheduleTest, ScheduleIsInstalledAsAnEnabledTimerAndRemovedWithoutStoppingARunningLaunch) {
  m_manager = std::make_unique<LFakeUserManager>(Folder(), m_runtime, false);
  ASSERT_TRUE(m_manager->Ok());
  const LScheduleOptions weekly{false, true, 1u << 2};
  const LAgentResult made = ScheduleLaunch(weekly, "survey", m_program.c_str(), "-surveysched", Utc(2026, 3, 4, 9, 0));
  ASSERT_TRUE(made.ok) << made.message;
  EXPECT_EQ(Log(), "--user daemon-reload\n--user enable --now -- quillmere-schedule-survey.timer\n");
  const std::string timer = UnitFolder() + "quillmere-schedule-survey.timer";
  std::string output;
  EXPECT_EQ(LTestRun({"systemd-analyze", "--user", "verify", timer}, &output), 0) << output;
  EXPECT_NE(LTestReadFile(timer).find("OnCalendar=Tue *-*-* 09:00:00"), std::string::npos);

  const LAgentResult removed = RemoveScheduledLaunch("survey");
  ASSERT_TRUE(removed.ok) << removed.message;
  EXPECT_NE(Log().find("--user stop -- quillmere-schedule-survey.timer\n--user disable -- quillmere-schedule-survey.timer\n"
                       "--user daemon-reload\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("quillmere-schedule-survey.service"), std::string::npos);
  EXPECT_NE(access(timer.c_str(), F_OK), 0);
  EXPECT_NE(access((UnitFolder() + "quillmere-schedule-survey.service").c_str(), F_OK), 0);
  EXPECT_EQ(RemoveScheduledLaunch("survey").message, "The launch was not scheduled.");
  EXPECT_FALSE(RemoveScheduledLaunch("../x").ok);
}

TEST_F(LaunchScheduleTest, ARefusedTimerOrNoManagerLeavesNoUnitBehind) {
  m_manager = std::make_unique<LFakeUserManager>(Folder(), m_runtime, true);
  ASSERT_TRUE(m_manager->Ok());
  const LScheduleOptions daily{true, false, 0};
  LAgentResult result = ScheduleLaunch(daily, "survey", m_program.c_str(), "", Utc(2026, 3, 4, 9, 0));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(access((UnitFolder() + "quillmere-schedule-survey.timer").c_str(), F_OK), 0);
  EXPECT_NE(access((UnitFolder() + "quillmere-schedule-survey.service").c_str(), F_OK), 0);
  EXPECT_NE(Log().rfind("--user daemon-reload\n"), Log().find("--user daemon-reload\n")) << Log();

  m_manager.reset();
  setenv("PATH", "/usr/bin:/bin", 1);
  result = ScheduleLaunch(daily, "survey", m_program.c_str(), "", Utc(2026, 3, 4, 9, 0));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("need a user service manager"), std::string::npos) << result.message;
  EXPECT_NE(access((UnitFolder() + "quillmere-schedule-survey.timer").c_str(), F_OK), 0);
}

TEST_F(LaunchScheduleTest, LaunchAtLoginIsWrittenAndRemovedOnlyWhenAsked) {
  LShortString path;
  ASSERT_TRUE(LGetAutostartEntryPath(path));
  EXPECT_STREQ(path.c_str(), (Folder() + "/config/autostart/quillmere.desktop").c_str());
  EXPECT_FALSE(IsLaunchAtLoginInstalled());
  EXPECT_FALSE(RemoveLaunchAtLogin());
  ASSERT_TRUE(LSetCurrentUserSetting("Settings", "DisableLaunchAtLogin", "1"));
  ASSERT_TRUE(InstallLaunchAtLogin());
  EXPECT_TRUE(IsLaunchAtLoginInstalled());
  EXPECT_FALSE(LSettingExists("Settings", "DisableLaunchAtLogin"));
  std::string output;
  EXPECT_EQ(LTestRun({"desktop-file-validate", path.c_str()}, &output), 0) << output;

  LTestWriteFile(path.c_str(), "[Desktop Entry]\nExec=/somewhere/else\n");
  EXPECT_FALSE(IsLaunchAtLoginInstalled());
  ASSERT_TRUE(RemoveLaunchAtLogin());
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  LShortString disabled;
  LGetSetting("Settings", "DisableLaunchAtLogin", "", &disabled);
  EXPECT_STREQ(disabled.c_str(), "1");
}

}  // namespace
