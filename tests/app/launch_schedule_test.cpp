// Scheduled launches and launch at login: calendar values that the manager's calendar parser reads
// as the intended times, timer and service units that its checker accepts, and an autostart entry
// that the desktop-entry validator accepts.
#include <gtest/gtest.h>

#include "app/launch_agent.h"
#include "app/launch_schedule.h"
#include "tests/app/program_fixture.h"

namespace {

class LaunchScheduleTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
  }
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

}  // namespace
