// The mail-application transport over xdg-email.
#include "net/mail/mail_app.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "foundation/threads/run_command.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/email_list.h"

namespace {

void ProgramName(LShortString* out) { LGetSetting("Email", "MailAppProgram", "xdg-email", out); }

bool FindProgram(const char* name) {
  if (strchr(name, '/')) return access(name, X_OK) == 0;
  const char* path = getenv("PATH");
  if (!path) return false;
  std::string folders = path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool LIsMailAutomationAllowed() {
  LShortString program;
  ProgramName(&program);
  return !program.IsEmpty() && FindProgram(program);
}

int LSendEmailWithMailApp(LWaitHandler* wait, const char* to, const char* subject, const char* body,
                          const char* const* attachments, uint64_t attachmentCount, bool send) {
  if (!to) to = "";
  if (!subject || !*subject) {
    wait->ReportError("Subject must not be empty");
    return 2;
  }
  if (!attachments) attachmentCount = 0;
  for (uint64_t i = 0; i < attachmentCount; ++i) {
    if (!attachments[i] || access(attachments[i], R_OK) != 0) {
      LWaitHandler::FormatError(wait, "The attachment \"%s\" does not exist", attachments[i] ? attachments[i] : "");
      return 2;
    }
  }
  if (!*to && (attachmentCount > 0 || send)) {
    wait->ReportError(attachmentCount > 0 ? "Email address must not be empty"
                                          : "Email address must not be empty when we are using the send action");
    return 2;
  }
  if (*to && !LIsSendableRecipientList(to)) {
    LWaitHandler::FormatError(wait, "Invalid email address to send to: %s", to);
    return 2;
  }
  LShortString program;
  ProgramName(&program);
  if (!LIsMailAutomationAllowed()) {
    LWaitHandler::FormatError(wait, "No mail application could be found (\"%s\" is not installed). Please choose SMTP in Email Settings.",
                              program.c_str());
    return 2;
  }
  std::vector<std::string> args = {program.c_str(), "--utf8", "--subject", subject, "--body",
                                   body && *body ? body : " "};
  for (uint64_t i = 0; i < attachmentCount; ++i) {
    args.push_back("--attach");
    args.push_back(attachments[i]);
  }
  LEmailListTokenizer list;
  for (list.Begin(to); !list.current.IsEmpty(); list.Next()) args.push_back(list.current.c_str());
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  int status = -1;
  int rc = LRunCommandDetached(wait, argv.data(), 60000, &status);
  if (rc != 0 || status != 0) {
    LWaitHandler::FormatError(wait, "There was a problem opening the message in the mail application (\"%s\", status %d).",
                              program.c_str(), status);
    return 2;
  }
  if (send) {
    wait->ReportError(
        "The message was opened in the mail application, which cannot confirm that it was sent. Please send it there, "
        "or choose SMTP in Email Settings to send email directly.");
    return 2;
  }
  return 0;
}
