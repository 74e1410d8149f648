// Crash reports: the folder and the handler's set-up, finding reports, the machine facts and the
// report text, the upload, the dialogs, and the "-crashhandler" process.
#include "app/desktop/crash_reports.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/os/crash_signal.h"
#include "foundation/os/machine_facts.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "ui/window/desktop_backend.h"
#include "ui/window/message_box.h"
#include "ui/window/run_loop.h"

namespace {

// The cap is 262144 bytes, so the dialog's text and the upload's body stay bounded however large
// the report file is.
constexpr size_t kMaxReportBytes = 256 * 1024;
// The same string must stand in the Content-Type header, before the part and after it, since the
// receiver splits the body on it.
constexpr const char* kUploadBoundary = "QmCrashReport7Tq3Lx9Vb2Wd";
int g_uploadTimeoutMs = 60000;

const char kCrashedQuestion[] =
    "Oops! Quillmere had an abnormal termination. Help us fix this problem by clicking 'Report Bug' below and "
    "entering a bug report for our developers.\r\n\r\nWe appreciate your help!";
const char kHangQuestion[] =
    "Did Quillmere hang or crash when last run?\r\n\r\nClick 'It Crashed' if Quillmere failed. Click 'Something "
    "Else' if it was because of something else (a hard logoff for example) or if you did not notice anything wrong "
    "or don't remember.";
const char kTitle[] = "Abnormal Termination Detected";

// Reads at most limit bytes of a regular file, not following a link; NUL bytes become '?'.
bool ReadReportFile(const char* path, std::string* out, size_t limit) {
  out->clear();
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; the regular-file
  // test below then turns it away.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  // The test is made on the open descriptor, not on the path, so it describes the very file that
  // is read.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  char buffer[8192];
  ssize_t n;
  // Each read may bring more than there is room for: with 260000 bytes held and a limit of 262144,
  // a read of 8192 adds only 2144. An empty file leaves out empty and still counts as read.
  while (out->size() < limit && (n = read(fd, buffer, sizeof buffer)) > 0) {
    out->append(buffer, static_cast<size_t>(n) < limit - out->size() ? static_cast<size_t>(n) : limit - out->size());
  }
  close(fd);
  // The text later passes through c_str(), where a NUL would end it early.
  for (char& c : *out)
    if (c == 0) c = '?';
  return true;
}

std::string Encoded(const std::string& text) {
  LLongString out;
  // The bytes are taken as unsigned, so a UTF-8 byte above 127 leaves this loop as 128 to 255, not
  // as a negative number.
  for (unsigned char c : text) LAppendUrlEncodedChar(out, c);
  return out.c_str();
}

std::string FileName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

bool LGetCrashReportFolder(LShortString& out) { return LGetAppSupportSubfolder(kLCrashReportsFolderName, out); }

void LInstallCrashReporting(bool startReportProcess) {
  LShortString folder;
  (void)LGetCrashReportFolder(folder);
  // The path and the argument list are static because the set-up holds pointers to them, and the
  // handler may need them long after this function has returned.
  static char program[4096];
  if (!LGetExecutablePath(program, sizeof program)) program[0] = 0;
  static const char* arguments[3] = {program, "-crashhandler", nullptr};
  LCrashSignalSetup setup;
  setup.reportFolder = folder.c_str();
  // Without a known program path there is nothing to start, so the handler gets no arguments even
  // when startReportProcess is true.
  setup.handlerArguments = startReportProcess && program[0] ? arguments : nullptr;
  setup.version = "13.00";
  if (!LInstallCrashSignalHandler(setup)) LLogErrorFormat("Crash reports: the fatal-signal handler could not be installed");
}

bool FindLatestCrashReport(const char* folder, time_t since, LShortString& out) {
  out.Clear();
  DIR* dir = opendir(folder);
  if (!dir) return false;
  time_t newest = 0;
  int scanned = 0;
  while (struct dirent* entry = readdir(dir)) {
    // Every entry counts, whatever its name, so the scan ends after 1000 entries and a huge folder
    // cannot hold up the start.
    if (++scanned > 1000) break;
    const char* name = entry->d_name;
    const size_t length = strlen(name), prefix = strlen(kLCrashReportPrefix), extension = strlen(kLCrashReportExtension);
    // The length test comes first: it asks for at least one character between prefix and extension
    // and keeps the pointer for the extension inside the name.
    if (length <= prefix + extension || strncasecmp(name, kLCrashReportPrefix, prefix) != 0 ||
        strcasecmp(name + length - extension, kLCrashReportExtension) != 0)
      continue;
    LShortString path;
    struct stat st;
    // lstat does not follow links, so a link is skipped here just as ReadReportFile refuses to
    // open one.
    if (!LJoinPathIfFits(path, folder, name) || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A later report with the same time replaces the one found before.
    if (st.st_mtime >= since && st.st_mtime >= newest) {
      newest = st.st_mtime;
      out.Assign(path.c_str());
    }
  }
  closedir(dir);
  return !out.IsEmpty();
}

void BuildMachineDescription(std::string* out) {
  LMachineFacts facts;
  LReadMachineFacts(&facts);
  char line[512];
  out->clear();
  out->append("Program: Quillmere 13.00\n");
  snprintf(line, sizeof line, "System: %s (%s)\n", facts.system.c_str(), facts.kernel.c_str());
  out->append(line);
  // The line is left out only when both facts are empty; with one of them known it is still
  // written.
  if (!facts.maker.empty() || !facts.model.empty()) {
    snprintf(line, sizeof line, "Machine: %s %s\n", facts.maker.c_str(), facts.model.c_str());
    out->append(line);
  }
  snprintf(line, sizeof line, "Processor: %s (%d CPUs)\n", facts.processor.c_str(), facts.processorCount);
  out->append(line);
  snprintf(line, sizeof line, "Memory: %llu MB, %llu MB available\n", static_cast<unsigned long long>(facts.memoryMB),
           static_cast<unsigned long long>(facts.freeMemoryMB));
  out->append(line);
  out->append("Display adapters:");
  for (size_t i = 0; i < facts.displays.size(); ++i) {
    snprintf(line, sizeof line, " GPU%zu:%s", i, facts.displays[i].c_str());
    out->append(line);
  }
  out->append(facts.displays.empty() ? " none\n" : "\n");
}

// The same facts as in BuildMachineDescription, but on one line without the system and kernel. The
// text is put together first and encoded as a whole, and the cap of 8192 applies to the encoded
// length.
void GetMachineDescriptionQuery(std::string* out) {
  LMachineFacts facts;
  LReadMachineFacts(&facts);
  std::string displays;
  for (size_t i = 0; i < facts.displays.size(); ++i) displays += "GPU" + std::to_string(i) + ":" + facts.displays[i];
  std::string text = "&memphys=" + std::to_string(facts.memoryMB) + "&cpu=" + facts.processor + " (" +
                     std::to_string(facts.processorCount) + " CPUs)&disp=" + displays;
  *out = Encoded(text);
  if (out->size() > 8192) out->resize(8192);
}

void LBuildCrashReportText(const char* reportPath, std::string* out, time_t deadRunStarted) {
  BuildMachineDescription(out);
  if (deadRunStarted > 0) {
    struct tm local = {};
    char when[64] = "?";
    // If the time cannot be converted, when keeps its "?" and the sentence still reads.
    if (localtime_r(&deadRunStarted, &local)) strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    out->append("Abnormal end: the run started ");
    out->append(when);
    out->append(" did not close (it crashed, or hung and was ended by force, or a log-out cut it off)\n");
  }
  std::string report;
  // A null or empty path and a file that cannot be read end the same way: the text says that no
  // report was found, and the machine facts are sent all the same.
  if (reportPath && *reportPath && ReadReportFile(reportPath, &report, kMaxReportBytes)) {
    out->append("\n");
    out->append(report);
  } else {
    out->append("\nNo crash report file was found.\n");
  }
}

int LUploadCrashReport(LWaitHandler* wait, const char* url, const char* reportPath, const std::string& text,
                       int timeoutMs, std::string* message) {
  if (!url || !*url) {
    *message = "No address for crash reports is set; nothing was sent.";
    return 2;
  }
  if (strncasecmp(url, "https://", 8) != 0) {
    *message = "Crash reports are sent only over HTTPS; the address set does not begin with https://, so nothing was sent.";
    return 2;
  }
  const std::string name = reportPath && *reportPath ? FileName(reportPath) : "Quillmere-machine.crash";
  LLongString body;
  body.Append("--");
  body.Append(kUploadBoundary);
  body.Append("\r\nContent-Disposition: form-data; name=\"file\"; filename=\"");
  // A quote would end the file name and a line break would start a new header, so both become '_':
  // a"b.crash is sent as a_b.crash.
  for (char c : name) body.AppendChar(c == '"' || static_cast<unsigned char>(c) < 32 ? '_' : c);
  body.Append("\"\r\nContent-Type: application/octet-stream\r\n\r\n");
  body.Append(std::string_view(text));
  // The line break before the closing boundary belongs to the boundary, not to the file's text.
  body.Append("\r\n--");
  body.Append(kUploadBoundary);
  body.Append("--\r\n");
  LLongString type("multipart/form-data; boundary=");
  type.Append(kUploadBoundary);
  LLongString response;
  const int rc = LHttpRequest(wait, "POST", url, LLongString(), body, &response, type.c_str(), timeoutMs);
  // The wait handler is asked only after a failure, to tell a cancel from a network or server
  // error. A request that succeeded counts as sent even if Cancel came late.
  if (rc != 0 && wait->Idle()) {
    *message = "The upload was stopped; the crash report was kept and can be sent at the next crash report.";
    return 1;
  }
  if (rc != 0) {
    *message = "The crash report could not be sent; it was kept and can be sent at the next crash report.";
    LLogWarningFormat("Crash reports: the upload failed (%d)", rc);
    return rc;
  }
  // The file goes only after the request succeeded. A failed delete is logged and the result stays
  // 0, because the report did arrive.
  if (reportPath && *reportPath && unlink(reportPath) != 0)
    LLogWarningFormat("Crash reports: %s was sent but could not be deleted", reportPath);
  *message = "Thank you: the crash report was sent.";
  return 0;
}

// Zero or a negative value brings back the default of 60000 ms.
void LSetCrashUploadTimeout(int timeoutMs) { g_uploadTimeoutMs = timeoutMs > 0 ? timeoutMs : 60000; }

void SendCrashReport(const char* reportPath, LCocoaView* parent, time_t deadRunStarted) {
  std::string text;
  // The text is built once and used for both the dialog and the upload, so what the user agrees to
  // is what is sent.
  LBuildCrashReportText(reportPath, &text, deadRunStarted);
  LShortString url;
  LGetSetting("CrashReports", "UploadUrl", "", &url);
  if (url.IsEmpty()) {
    LShortString folder;
    (void)LGetCrashReportFolder(folder);
    LMessageBox box(parent, ("No address for crash reports is set (CrashReports/UploadUrl), so nothing can be sent. "
                             "The reports stay in " + std::string(folder.c_str()) + ".\n\n" + text).c_str(),
                    "Crash Report");
    box.Show();
    return;
  }
  LMessageBox box(parent, ("Quillmere would send this to " + std::string(url.c_str()) + ":\n\n" + text).c_str(),
                  "Send Crash Report");
  LSetMessageBoxText(box.m_firstButton, "Send");
  LSetMessageBoxText(box.m_secondButton, "Don't Send");
  // Only the first button, "Send", gives 1; any other way out of the box leaves the report where
  // it is.
  if (box.Show() != 1) return;
  std::string message;
  int rc = 2;
  // The upload runs in the progress window, whose Cancel stops it; without a window layer it
  // runs in place.
  LCallbackProgressTask task("Uploading Crash Report", [&](LWaitHandler* wait) {
    wait->SetStatusText("Uploading the crash report", 0);
    // The result is kept in rc as well as returned, since the closing message box needs it. The
    // lambda works on locals of this function by reference.
    return rc = LUploadCrashReport(wait, url.c_str(), reportPath, text, g_uploadTimeoutMs, &message);
  });
  if (!LProgressTask::Run(&task, parent)) {
    LBlockingWaitHandler wait;
    rc = LUploadCrashReport(&wait, url.c_str(), reportPath, text, g_uploadTimeoutMs, &message);
  }
  LMessageBox done(parent, message.c_str(), "Crash Report");
  if (rc != 0) done.m_style = kLAlertWarning;
  done.Show();
}

void AskAboutAbnormalTermination(LCocoaView* parent, time_t deadRunStarted) {
  if (!LAskFirstOfTwo(parent, kHangQuestion, kTitle, "It Crashed", "Something Else")) return;
  // A short pause between the two questions, on the window layer's clock.
  (void)LRunLoopWaitUntil([] { return false; }, true, 600);
  if (!LAskFirstOfTwo(parent, kCrashedQuestion, kTitle, "Report Bug", "No")) return;
  LShortString folder, report;
  // Without a start time the search is skipped and report stays empty, since no file could then be
  // tied to the run that ended.
  if (LGetCrashReportFolder(folder) && deadRunStarted > 0)
    (void)FindLatestCrashReport(folder.c_str(), deadRunStarted, report);
  SendCrashReport(report.c_str(), parent, deadRunStarted);
}

int RunCrashHandlerProcess() {
  const time_t started = time(nullptr);
  LGtkBackend backend;
  if (!backend.Usable()) {
    fprintf(stderr, "quillmere: the crash report dialog needs a display; the report stays in the crash reports folder.\n");
    return 1;
  }
  // The backend is a local object, so it is installed before the first dialog and taken out again
  // below, before it goes out of scope.
  LInstallBackend(&backend);
  // The dying process wrote its report before it started this one.
  LShortString folder, report;
  // The ten seconds allow for the time between writing the report and this start: a process
  // started at 1000 accepts reports from 990 on.
  if (LGetCrashReportFolder(folder)) (void)FindLatestCrashReport(folder.c_str(), started - 10, report);
  // No start time is passed, so the text has no "Abnormal end" line and rests on the report file
  // alone.
  if (LAskFirstOfTwo(nullptr, kCrashedQuestion, kTitle, "Report Bug", "No")) SendCrashReport(report.c_str(), nullptr);
  LPumpPendingEvents();
  LInstallBackend(nullptr);
  return 0;
}
