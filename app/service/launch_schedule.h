#pragma once
// Scheduled launches and launch at login. A scheduled launch is a user timer unit with its service
// unit ("quillmere-schedule-NAME"), written only where a user manager runs and only when the user
// chose the schedule; launch at login is an XDG autostart entry, written only by the user's
// explicit choice. The texts are built here; the files go through the launch agent's unit writer.

#include <ctime>
#include <string>

#include "foundation/text/string.h"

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

// ---- Installing and removing ----

struct LAgentResult;

// Writes the schedule's timer and service units into the user unit folder and enables the timer
// (daemon-reload, enable --now). Only where a user manager runs, and only for a schedule the user
// chose; when a step fails the files are removed again and the manager reloaded.
LAgentResult ScheduleLaunch(const LScheduleOptions& options, const char* name, const char* programPath,
                            const char* extraArgument, time_t start);
// Stops and disables the schedule's timer, removes both units and reloads the manager. A launch
// that runs at this moment is left to end by itself. Succeeds when there was nothing to remove.
LAgentResult RemoveScheduledLaunch(const char* name);

// $XDG_CONFIG_HOME/autostart/quillmere.desktop (else ~/.config/autostart/...).
bool LGetAutostartEntryPath(LShortString& out);
// The entry exists and its text is what InstallLaunchAtLogin writes for the running executable.
bool IsLaunchAtLoginInstalled();
// Only by the user's explicit choice: deletes Settings/DisableLaunchAtLogin and writes the entry.
// False when it could not be written.
bool InstallLaunchAtLogin();
// Deletes the entry; when it was there, writes Settings/DisableLaunchAtLogin "1" and returns true.
bool RemoveLaunchAtLogin();
