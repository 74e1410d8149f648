/*
 * Turns a start time and repeat options into systemd calendar text, wraps such text and a quoted
 * command line into timer and service units, and separately builds the login autostart entry.
 * LBuildScheduleUnits refuses an empty calendar, so the calendar text has to be built first. The
 * functions share no state, write no files, and fill their outputs just when they return true.
 */
#include "app/launch_schedule.h"

#include <cstdio>
#include <cstring>

#include "app/launch_agent.h"

bool LBuildCalendarSpec(const LScheduleOptions& options, time_t start, std::string* out) {
  struct tm local;
  if (!localtime_r(&start, &local)) return false;
  char time[32];
  snprintf(time, sizeof time, "%02d:%02d:00", local.tm_hour, local.tm_min);
  // Daily is tested first, so it wins when both flags are set and the weekday mask is then
  // ignored.
  if (options.daily) {
    *out = std::string("*-*-* ") + time;
    return true;
  }
  if (options.weekly) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string days;
    // Bits above 6 are ignored. A mask of 0x22 has bits 1 and 5 set and gives "Mon,Fri".
    for (int i = 0; i < 7; ++i) {
      if (!(options.weekdayMask & (1u << i))) continue;
      if (!days.empty()) days += ",";
      days += kDays[i];
    }
    // Without a weekday the text would match each day, so an empty choice fails instead.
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
    // Explicit ASCII ranges keep the locale from admitting other letters, and keep blanks and line
    // breaks out of the unit text.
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
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and do not fail the control
    // character test.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '`' || c == '$' || c == '%') return false;
    quoted += static_cast<char>(c);
  }
  quoted += "\"";
  *out = "[Desktop Entry]\nType=Application\nName=Quillmere\nComment=Small-business accounting\nExec=" + quoted +
         " -logon\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return true;
}
