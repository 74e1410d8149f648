#pragma once
// Crash and hang reports: the fatal-signal handler's set-up for each role, the "-crashhandler"
// process, the question a start asks after a run that ended abnormally (the run-lock file it left),
// and the report dialog, which shows exactly what it would send and uploads it only after a yes,
// only over HTTPS, only to the address set in CrashReports/UploadUrl (none by default). A report
// is deleted only when the server confirmed it with a 2xx answer; otherwise it stays.
//
// Main thread only, except LInstallCrashReporting, which the entry calls before threads start.

#include <ctime>
#include <string>

#include "foundation/text/string.h"

class LCocoaView;
class LWaitHandler;

inline constexpr const char* kLCrashReportsFolderName = "Crash Reports";

// The folder of crash reports in the program folder, created 0700 when missing.
bool LGetCrashReportFolder(LShortString& out);

// Installs the fatal-signal handler: reports go to the crash folder, and with startReportProcess
// the handler starts "quillmere -crashhandler" (the desktop roles; the service, which has no
// display, only writes its report).
void LInstallCrashReporting(bool startReportProcess);

// The newest report in folder written at or after since (its modification time); false when none.
bool FindLatestCrashReport(const char* folder, time_t since, LShortString& out);

// The machine facts in the form the report dialog shows and sends, a line a fact.
void BuildMachineDescription(std::string* out);
// The machine facts as "memphys=..&cpu=..&disp=.." query text, percent-encoded, for bug-report
// links.
void GetMachineDescriptionQuery(std::string* out);

// What the dialog shows and the upload sends: the machine facts, then, for a run that ended
// without closing (deadRunStarted, its start in seconds since 1970; 0 for none), when it started,
// then the report file's text (at most 256 KB of it; the file is read without following a link).
void LBuildCrashReportText(const char* reportPath, std::string* out, time_t deadRunStarted = 0);

// The upload: the text as a multipart file field "file" named after the report, POSTed to url
// with a time-out, waiting through wait (whose cancel stops it: 1, the report kept). Refuses (2,
// message) an empty url and one that does not begin with "https://"; a reply outside 2xx (a
// redirect included) is a failure. On 0 the report file is deleted.
int LUploadCrashReport(LWaitHandler* wait, const char* url, const char* reportPath, const std::string& text,
                       int timeoutMs, std::string* message);

// The report dialog for a report file (may be empty: only the machine facts are shown and sent),
// and for a run that ended without closing, its start (0 for none). Asks "Send Crash Report" with
// the text; after "Send" uploads in the progress window "Uploading Crash Report" (its Cancel stops
// the upload and keeps the report) and says how it went.
void SendCrashReport(const char* reportPath, LCocoaView* parent, time_t deadRunStarted = 0);

// The upload time-out the dialog uses (60 s); tests shorten it.
void LSetCrashUploadTimeout(int timeoutMs);

// After the run-lock check found that the run started at deadRunStarted ended abnormally (it
// crashed, or hung and was ended by force, or a log-out cut it off): the two questions of the
// start, then, when the user asks for it, the report dialog with the newest report that run wrote.
// A run that hung wrote none: the report then says when the run started and that it did not close,
// with the machine facts; a report of an earlier run is never passed off as this one's.
void AskAboutAbnormalTermination(LCocoaView* parent, time_t deadRunStarted);

// The "-crashhandler" process: the report question for the newest report of the last ten
// seconds, then the report dialog. Returns the exit status (1 without a display).
int RunCrashHandlerProcess();
