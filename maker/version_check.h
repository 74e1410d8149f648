#pragma once
// The check for a newer version of the program: one HTTPS GET of "/versions/quillmere_mac.txt" on
// the maker's files site (the setting WebLinks/FilesSite, an https address, empty by default: no
// version information is available; nothing is sent) and the progress task that runs it while a
// progress window shows its status. The whole reply must stay below 2048 bytes: a longer one is
// refused, however it goes on.
//
// The versions file is text holding "version=", "info=" and "download=" values, each running to
// the next '&' or the end ("version=13.10&info=https://.../new.html&download=..."). Only a reply
// with a 2xx status counts, and only its body is searched.
//
// Main thread (inside the progress window's modal session); the download waits through the task.

#include <string>

#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

class LWaitHandler;

// The program's own version, compared as a number with what the versions file names.
inline constexpr const char* kLProgramVersion = "13.00";

struct LVersionInfo {
  double newestVersion = 0;  // the "version=" value as a decimal number
  LShortString infoAddress;  // the "info=" value: an http or https address
};

// Shows "Checking for updated version..." and "This should be quick. Please wait a moment..." on
// the wait handler's status lines, downloads the versions file and fills info. 0 when every key
// was found (with an info address of http or https), 1 when cancelled, 2 when no address is set,
// the address is no https URL, the reply had no 2xx status or a key is missing; any other value is
// the transfer's failure.
int DownloadVersionInfo(LWaitHandler* wait, LVersionInfo* info);

// The task "Checking for Updates": its work runs the download with the task as wait handler and
// stores the download's answer in result, which stays 2 when the work never ran (the progress
// window could not be shown). The work itself always answers true: only result tells success.
class LVersionCheckTask : public LProgressTask {
 public:
  explicit LVersionCheckTask(LVersionInfo* info) : LProgressTask("Checking for Updates"), m_info(info) {
    result = 2;
  }
  bool Work() override;

 private:
  LVersionInfo* m_info;  // not owned
};

// The versions file's address on the files site; empty when the site is not set.
std::string LVersionsFileAddress();

// The newest version: NewerVersion / 100 when it stored one above the program's, without going
// online; otherwise the download as an unowned "Checking for Updates" task, whose success stores
// NewerVersion (version x 100). 0 on success, else the task's result (*newest then 0). info (may
// be null) receives the file's values when it was downloaded.
int GetNewestVersion(double* newest, LVersionInfo* info);
