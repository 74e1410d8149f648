// The default output of recurring runs: no document output in this process.
#include "business/recurring/recurring_output.h"

#include "foundation/log/program_log.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Result of a send that could not be made.
constexpr int kSendFailed = 2;

// The base class itself is the default implementation, and this instance lives as long as the
// program, so a reference to it stays valid.
LRecurringOutput g_defaultOutput;
// Null stands for the default. The pointer is neither owned nor deleted here.
LRecurringOutput* g_output = nullptr;

void LogUnavailable(const char* what, const LRecurringDocumentJob& job) {
  LLogWarningFormat("Recurring run: %s of %s is not available in this program", what, job.number.c_str());
}

}  // namespace

bool LRecurringOutput::Print(LDocumentKind, LWaitHandler&, const LRecurringDocumentJob& job) {
  LogUnavailable("printing", job);
  return false;
}
int LRecurringOutput::Email(LDocumentKind, LWaitHandler&, const LRecurringDocumentJob& job) {
  LogUnavailable("e-mailing", job);
  return kSendFailed;
}
int LRecurringOutput::Fax(LDocumentKind, LWaitHandler&, const LRecurringDocumentJob& job) {
  LogUnavailable("faxing", job);
  return kSendFailed;
}

// The title is ignored: without a window, the text goes to the log and to the task.
void LRecurringOutput::ShowTaskMessage(LWaitHandler& task, const char* text, const char*) {
  LLogInfo(text);
  task.ReportError(text);
}

void LRecurringOutput::ShowCriticalMessage(const char* text, const char* title) {
  LLogErrorFormat("%s: %s", title, text);
}

// The choice is made at each call, so a reference kept from before an installation still leads to
// the earlier output.
LRecurringOutput& LGetRecurringOutput() { return g_output ? *g_output : g_defaultOutput; }
void LSetRecurringOutput(LRecurringOutput* output) { g_output = output; }
