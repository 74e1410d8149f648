#pragma once
// Scheduled launches and launch at login. A scheduled launch is a user timer unit with its service
// unit ("quillmere-schedule-NAME"), written only where a user manager runs and only when the user
// chose the schedule; launch at login is an XDG autostart entry, written only by the user's
// explicit choice. The texts are built here; the files go through the launch agent's unit writer.

#include <ctime>
#include <string>

// How a scheduled launch repeats. Weekday bit i is weekday i, 0 = Sunday to 6 = Saturday.
struct LScheduleOptions {
  bool daily = false;
  bool weekly = false;
  unsigned weekdayMask = 0;
};

// The OnCalendar= value for a start time (taken in local time): daily "*-*-* HH:MM:00", weekly
// "Mon,Fri *-*-* HH:MM:00" (false when no weekday is chosen), once "*-MM-DD HH:MM:00" (each year
// on that day, as a calendar interval repeats).
[[nodiscard]] bool LBuildCalendarSpec(const LScheduleOptions& options, time_t start, std::string* out);

// A schedule's name is 1 to 64 letters, digits, '-' or '_' (it becomes part of a unit's name).
bool LIsScheduleNameValid(const char* name);

// The timer and service units of a schedule; false for a bad name, a path that cannot be quoted or
// no calendar value. extraArgument (may be empty) follows "-scheduled_launch".
[[nodiscard]] bool LBuildScheduleUnits(const char* name, const char* executablePath, const char* extraArgument,
                                       const std::string& calendar, std::string* timer, std::string* service);

// The autostart entry that starts the desktop application at login; false when the path cannot be
// quoted for an Exec key.
[[nodiscard]] bool LBuildAutostartEntry(const char* executablePath, std::string* out);
