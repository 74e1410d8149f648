#include "app/service/launch_schedule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/service/launch_agent.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/scanning.h"
#include "foundation/os/standard_folders.h"

bool LBuildCalendarSpec(const LScheduleOptions& options, time_t start, std::string* out) {
  struct tm local;
  if (!localtime_r(&start, &local)) return false;
  char time[32];
  snprintf(time, sizeof time, "%02d:%02d:00", local.tm_hour, local.tm_min);
  if (options.daily) {
    *out = std::string("*-*-* ") + time;
    return true;
  }
  if (options.weekly) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string days;
    for (int i = 0; i < 7; ++i) {
      if (!(options.weekdayMask & (1u << i))) continue;
      if (!days.empty()) days += ",";
      days += kDays[i];
    }
    if (days.empty()) return false;
    *out = days + " *-*-* " + time;
    return true;
  }
  char date[32];
  snprintf(date, sizeof date, "*-%02d-%02d ", local.tm_mon + 1, local.tm_mday);
  *out = std::string(date) + time;
  return true;
}

bool LIsScheduleNameValid(const char* name) {
  const size_t length = name ? strlen(name) : 0;
  if (length == 0 || length > 64) return false;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

bool LBuildScheduleUnits(const char* name, const char* executablePath, const char* extraArgument,
                         const std::string& calendar, std::string* timer, std::string* service) {
  std::string command, extra;
  if (!LIsScheduleNameValid(name) || calendar.empty() || !executablePath || executablePath[0] != '/' ||
      !LQuoteUnitWord(executablePath, &command)) {
    return false;
  }
  if (extraArgument && extraArgument[0]) {
    // Arguments take the same quoting, and '$' is doubled there so no variable is expanded.
    if (!LQuoteUnitWord(extraArgument, &extra)) return false;
    std::string doubled;
    for (char c : extra) {
      if (c == '$') doubled += '$';
      doubled += c;
    }
    extra = " " + doubled;
  }
  *timer = std::string("[Unit]\nDescription=Quillmere scheduled launch ") + name +
           "\n\n[Timer]\nOnCalendar=" + calendar + "\nPersistent=false\n\n[Install]\nWantedBy=timers.target\n";
  *service = std::string("[Unit]\nDescription=Quillmere scheduled launch ") + name +
             "\n\n[Service]\nType=exec\nExecStart=" + command + " -scheduled_launch" + extra + "\nUMask=0077\n";
  return true;
}

bool LBuildAutostartEntry(const char* executablePath, std::string* out) {
  if (!executablePath || executablePath[0] != '/') return false;
  // An Exec key's argument in double quotes; the characters the format reserves are refused
  // rather than escaped, as for the service units.
  std::string quoted = "\"";
  for (const char* p = executablePath; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '`' || c == '$' || c == '%') return false;
    quoted += static_cast<char>(c);
  }
  quoted += "\"";
  *out = "[Desktop Entry]\nType=Application\nName=Quillmere\nComment=Small-business accounting\nExec=" + quoted +
         " -logon\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return true;
}

// ---- Installing and removing ----

namespace {

bool ScheduleUnitPaths(const char* name, LShortString* timer, LShortString* service, std::string* timerUnit) {
  LShortString folder;
  if (!LIsScheduleNameValid(name) || !LGetUserUnitFolder(folder)) return false;
  const std::string base = std::string("quillmere-schedule-") + name;
  *timerUnit = base + ".timer";
  return LJoinPathIfFits(*timer, folder.c_str(), timerUnit->c_str()) &&
         LJoinPathIfFits(*service, folder.c_str(), (base + ".service").c_str());
}

bool RemoveIfPresent(const char* path) { return unlink(path) == 0 || errno == ENOENT; }

bool AutostartText(std::string* out) {
  char path[4096];
  return LGetExecutablePath(path, sizeof path) && path[0] && LBuildAutostartEntry(path, out);
}

}  // namespace

LAgentResult ScheduleLaunch(const LScheduleOptions& options, const char* name, const char* programPath,
                            const char* extraArgument, time_t start) {
  LAgentResult result;
  if (!LUserManagerRuns()) {
    result.message = "Scheduled launches need a user service manager (systemd --user), which does not run here.";
    return result;
  }
  std::string calendar, timer, service, timerUnit;
  LShortString timerPath, servicePath;
  if (!LBuildCalendarSpec(options, start, &calendar) ||
      !LBuildScheduleUnits(name, programPath, extraArgument, calendar, &timer, &service) ||
      !ScheduleUnitPaths(name, &timerPath, &servicePath, &timerUnit)) {
    result.message = "The schedule cannot be written as a timer (its name, the program's path or no weekday).";
    return result;
  }
  if (!LWriteUnitFile(servicePath.c_str(), service) || !LWriteUnitFile(timerPath.c_str(), timer) ||
      LRunSystemctl(LSystemctlAction::kDaemonReload, nullptr) != 0 ||
      LRunSystemctl(LSystemctlAction::kEnableNow, timerUnit.c_str()) != 0) {
    (void)LRunSystemctl(LSystemctlAction::kDisable, timerUnit.c_str());
    (void)RemoveIfPresent(timerPath.c_str());
    (void)RemoveIfPresent(servicePath.c_str());
    (void)LRunSystemctl(LSystemctlAction::kDaemonReload, nullptr);
    result.message = "The scheduled launch could not be set up; nothing was installed.";
    return result;
  }
  result.ok = true;
  result.message = std::string("The launch is scheduled by ") + timerPath.c_str() + ".";
  return result;
}

LAgentResult RemoveScheduledLaunch(const char* name) {
  LAgentResult result;
  std::string timerUnit;
  LShortString timerPath, servicePath;
  if (!ScheduleUnitPaths(name, &timerPath, &servicePath, &timerUnit)) {
    result.message = "There is no such schedule.";
    return result;
  }
  struct stat st;
  const bool present = lstat(timerPath.c_str(), &st) == 0 || lstat(servicePath.c_str(), &st) == 0;
  const bool manager = LUserManagerRuns();
  if (present && manager) {
    // Only the timer is stopped: the launch it may have started right now goes on.
    (void)LRunSystemctl(LSystemctlAction::kStop, timerUnit.c_str());
    (void)LRunSystemctl(LSystemctlAction::kDisable, timerUnit.c_str());
  }
  if (!RemoveIfPresent(timerPath.c_str()) || !RemoveIfPresent(servicePath.c_str())) {
    result.message = std::string("The schedule's units could not be removed from ") + timerPath.c_str() + ".";
    return result;
  }
  if (present && manager) (void)LRunSystemctl(LSystemctlAction::kDaemonReload, nullptr);
  result.ok = true;
  result.message = present ? "The scheduled launch is removed." : "The launch was not scheduled.";
  return result;
}

bool LGetAutostartEntryPath(LShortString& out) {
  out.Clear();
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return LJoinPathIfFits(out, config, "autostart/quillmere.desktop");
  char home[1024];
  return LGetHomeFolderPath(home, sizeof home) && LJoinPathIfFits(out, home, ".config/autostart/quillmere.desktop");
}

bool IsLaunchAtLoginInstalled() {
  LShortString path;
  std::string expected;
  LLongString present;
  return LGetAutostartEntryPath(path) && AutostartText(&expected) && LReadWholeFile(path.c_str(), present) &&
         present.View() == expected;
}

bool InstallLaunchAtLogin() {
  LShortString path;
  std::string text;
  if (!LGetAutostartEntryPath(path) || !AutostartText(&text)) return false;
  (void)LDeleteSettingAndShadow("Settings", "DisableLaunchAtLogin");
  return LWriteUnitFile(path.c_str(), text);
}

bool RemoveLaunchAtLogin() {
  LShortString path;
  if (!LGetAutostartEntryPath(path) || unlink(path.c_str()) != 0) return false;
  (void)LSetCurrentUserSetting("Settings", "DisableLaunchAtLogin", "1");
  return true;
}
