// Session guard, return targets, confirmation and message pages, line ends.
#include "web/pages/page_helpers.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "business/context/profile.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_journal.h"
#include "foundation/text/string_map.h"
#include "web/pages/web_page.h"
#include "web/server/web_request.h"

void LSetDefaultReturnTargets(LWebRequest& request, const char* onOk, const char* onCancel) {
  if (!*request.Param("onok")) request.Params().Set("onok", onOk);
  if (!*request.Param("oncancel")) request.Params().Set("oncancel", onCancel);
}

const char* LDocumentListType(const LWebRequest& request) {
  const char* type = request.Param("type");
  return *type ? type : "recorded";
}

void LWriteSessionExpiredPage(LWebRequest& request) {
  request.WritePageHeader("", "Session Ended", "", "");
  request.Printf("<p class=notice>Your session is expired. Please <a href=\"logon\"><b>Click Here</b></a> to relogin.</p>");
  request.EndHtmlPage();
}

void LWriteConfirmPageHeader(LWebRequest& request, const char* title) {
  // The session travels in its cookie; the links carry no session id.
  // The top bar has the Log Off button.
  LLongString links("<a href=\"main\" class=toptext>Main</a>");
  if (LWebPageIsServed(request, "help/index.html"))
    links.Append("<a href=\"help/index.html\" target=\"_blank\" rel=noopener class=toptext>Help</a>");
  request.WritePageHeader(links.c_str(), title, request.Session().GetValue("user"), "");
}

namespace {

// The question, a POST form whose button answers "Yes", and the "No" link.
// The page's heading is "Delete" for a delete's question, "Confirm" for any other.
bool WriteQuestion(LWebRequest& request, const char* answerName, const char* question, const char* actionPage,
                   const char* extraQuery, const char* yesCaption, const char* noAddress, const char* noCaption,
                   const char* title = "Delete") {
  if (*request.Param(answerName)) return false;
  LWriteConfirmPageHeader(request, title);
  request.Printf("<div class=question><p class=questiontext>%H</p><form method=post action='%A'>", question,
                 LSafeReturnTarget(request, actionPage, ""));
  request.Printf("<input type=hidden name=id value='%A'><input type=hidden name=%s value=yes>", request.Param("id"),
                 answerName);
  if (*request.FormToken()) request.Printf("<input type=hidden name=csrftoken value='%A'>", request.FormToken());
  LStringMap extra;
  extra.ParseUrlEncoded(extraQuery ? extraQuery : "");
  for (LStringMap::Node* n = extra.First(); n; n = LStringMap::Next(n))
    request.Printf("<input type=hidden name='%A' value='%A'>", n->key.c_str(), n->value ? n->value->c_str() : "");
  request.Printf("<div class=buttonrow><input type=submit class=default value='%A'> <a href=\"%A\">%H</a></div>"
                 "</form></div>", yesCaption,
                 LSafeReturnTarget(request, noAddress), noCaption);
  request.EndHtmlPage();
  return true;
}

}  // namespace

bool LConfirmDelete(LWebRequest& request, const char* actionPage, const char* noAddress, const char* extraQuery) {
  return WriteQuestion(request, "confirmed", "Are you sure you want to delete the selected item?", actionPage,
                       extraQuery, "Yes, delete it", noAddress, "No, do not delete it");
}

bool LConfirmDeleteWith(LWebRequest& request, const char* actionPage, const char* noAddress, const char* question,
                        const char* extraQuery) {
  return WriteQuestion(request, "confirmed", question, actionPage, extraQuery, "Yes, delete it", noAddress,
                       "No, do not delete it");
}

bool LConfirmAction(LWebRequest& request, const char* actionPage, const char* noAddress, const char* question,
                    const char* extraQuery) {
  return WriteQuestion(request, "confirmed", question, actionPage, extraQuery, "Yes", noAddress, "No", "Confirm");
}

bool LConfirmDeletePaidInvoice(LWebRequest& request, const char* actionPage, const char* noAddress,
                               const char* extraQuery) {
  return WriteQuestion(request, "confirmeddelpaid",
                       "A payment has been made against this invoice. Are you sure you want to delete it?", actionPage,
                       extraQuery, "Yes, delete it", noAddress, "No, do not delete it");
}

void LWriteMessagePage(LWebRequest& request, const char* okAddress, const char* message) {
  LWriteConfirmPageHeader(request, "Message");
  request.Printf("<div class=question><p class=questiontext>%H</p><p><a href=\"%A\" class=okbutton>OK</a></p></div>", message,
                 LSafeReturnTarget(request, okAddress));
  request.EndHtmlPage();
}

void LConvertLineEndsToCrLf(LLongString& text) {
  if (!strchr(text.c_str(), '\n')) return;
  LLongString copy(text);
  LCopyWithCrLf(copy, text);
}

void LCopyWithCrLf(const LLongString& source, LLongString& destination) {
  destination.Clear();
  const char* s = source.c_str();
  for (size_t i = 0; s[i]; ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) destination.AppendChar('\r');
    destination.AppendChar(s[i]);
  }
}

std::string LBusinessWriteFailure(const LProfile& profile) {
  const char* folder = profile.DataFolder();
  if (!folder || !*folder) return "";
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += ".write-probe-XXXXXX";
  LRecordFileCalls& calls = LRecordFileCallTable();
  const int fd = calls.mkstemp(path.data());
  if (fd < 0) return LStoreWriteFailure(errno);
  int error = 0;
  if (calls.write(fd, "\n", 1) != 1)
    error = errno ? errno : ENOSPC;
  else if (calls.fdatasync(fd) != 0)
    error = errno;
  calls.close(fd);
  calls.unlink(path.c_str());
  return error ? LStoreWriteFailure(error) : "";
}

std::string LSaveFailureText(const LProfile& profile, const char* message) {
  std::string text = message ? message : "";
  const std::string cause = LBusinessWriteFailure(profile);
  if (cause.empty()) return text;
  LLogRateLimitedError(300, "Weblet: A save failed: %s (%s)", cause.c_str(), profile.DataFolder());
  if (text.find(cause) != std::string::npos) return text;
  return text.empty() ? cause : text + " " + cause;
}
