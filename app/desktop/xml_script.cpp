// The XML script runner: the requests, the answer text and the locked, whole write of the answer.
#include "app/desktop/xml_script.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "business/context/profile.h"
#include "business/ledger/chart_of_accounts.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/text_file_io.h"
#include "foundation/formats/xml.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"

namespace {

void AnswerAccounts(LProfile& profile, LXmlElement& answer) {
  LShortString table;
  if (!LOpenTable(table, profile.DataFolder(), "Accounts", "ID")) return;
  LShortString text;
  for (LDataTableScan scan(table.c_str()); scan.Record().IsBound(); scan.Next()) {
    const LDataRecord& account = scan.Record();
    if (account.GetBool("Deleted", false)) continue;
    LXmlElement* row = answer.AppendChild("account");
    row->SetAttribute("number", account.Key());
    account.GetString("Description", "", text);
    row->SetAttribute("description", text.c_str());
    row->SetAttribute("typeName", GetAccountTypeName(account));
    row->SetAttribute("header", account.GetBool("Header", false) ? "true" : "false");
    row->SetAttribute("cash", account.GetBool("Cash", false) ? "true" : "false");
  }
}

// Writes text whole over path, after taking the existing file's lock (when there is a file).
// False, with why, when the lock stayed taken or the write failed; the file is then as it was.
bool WriteAnswerFile(const char* path, const LLongString& text, int lockTimeoutMs, LStringShortTemplate<char>& why) {
  // The lock is taken on the file as it stands; a link is never opened (it is replaced).
  int lockFd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (lockFd >= 0) {
    struct stat info = {};
    if (fstat(lockFd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(lockFd);
      lockFd = -1;
      if (S_ISDIR(info.st_mode)) {
        why.Assign("ERROR: the answer path is a folder");
        return false;
      }
    } else if (LLockFile(lockFd, LOCK_EX | LOCK_NB, lockTimeoutMs) != 0) {
      close(lockFd);
      why.Assign("ERROR: the answer file stayed locked; it was not written");
      return false;
    }
  }
  const bool written = LReplaceFileWith(path, text.c_str(), text.Length(), 0600);
  if (lockFd >= 0) close(lockFd);
  if (!written) why.Assign("ERROR: the answer file could not be written");
  return written;
}

}  // namespace

bool LAnswerXmlRequest(LProfile& profile, const LXmlElement& request, LXmlElement& answers) {
  LXmlElement* answer = answers.AppendChild(request.Name());
  const char* type = request.FindAttribute("type");
  if (strcmp(request.Name(), "query") == 0 && type && strcmp(type, "accounts") == 0) {
    AnswerAccounts(profile, *answer);
    return true;
  }
  return false;
}

bool LRunXmlScript(const char* businessFolder, const char* requestPath, const char* answerPath,
                   LStringShortTemplate<char>& result, int lockTimeoutMs) {
  result.Clear();
  LXmlElement request, answers;
  LShortString error;
  LBlockingWaitHandler wait;
  bool succeeded = true;
  if (LLoadXmlFile(request, wait, requestPath, error) != 0 || !error.IsEmpty()) {
    answers.AppendChild("error")->AppendText(error.IsEmpty() ? "The script could not be read" : error.c_str());
    succeeded = false;
  } else {
    LProfile profile;
    if (!profile.Open(businessFolder)) {
      answers.AppendChild("error")->AppendText("The business could not be opened");
      succeeded = false;
    } else {
      for (const LXmlElement* r = request.FirstChild(); r; r = r->Next()) {
        // Text between the requests, comments and processing instructions are no requests.
        if (r->IsText() || r->Name()[0] == '!' || r->Name()[0] == '?') continue;
        if (!LAnswerXmlRequest(profile, *r, answers)) succeeded = false;
      }
    }
  }
  LLongString text;
  for (const LXmlElement* a = answers.FirstChild(); a; a = a->Next()) (void)a->Write(text, -1);
  if (!WriteAnswerFile(answerPath, text, lockTimeoutMs, result)) {
    LLogErrorFormat("XML script: %s (%s)", result.c_str(), answerPath);
    return false;
  }
  result.Assign("FILE");
  return succeeded;
}
