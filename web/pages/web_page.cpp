// The page base classes: script collection, the frame of HTML pages, XML pages, the short-cut of
// asynchronous requests and the check of return targets.
#include "web/pages/web_page.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>

#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/files/path.h"
#include "web/pages/session_drafts.h"
#include "web/server/page_registry.h"
#include "web/server/request_text.h"
#include "web/server/web_server.h"

namespace {

constexpr int kPageSendMs = 600000;

}  // namespace

void LWriteNoCacheHead(LWebRequest& request, const char* contentType) {
  LLongString head(512);
  head.Append("HTTP/1.1 200 OK\r\nCache-Control: no-store\r\n");
  request.TakeReplyHeaders(head);
  head.AppendFormat("Content-Type: %s\r\n", contentType);
  request.SendOpenHead(head, kPageSendMs);
}

void LWriteFormStep(LWebRequest& request, std::initializer_list<LFormStepText> parts) {
  std::string line = "[";
  for (const LFormStepText& part : parts) {
    if (line.size() > 1) line += ", ";
    line += '"';
    for (const char c : part.view) {
      if (c == '"' || c == '\\') {
        line += '\\';
        line += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escape[8];
        snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
        line += escape;
      } else {
        line += c;
      }
    }
    line += '"';
  }
  line += "]\n";
  request.PrintfShortTimeout("%s", line.c_str());
}

// ---- LWebPageBase ----

bool LWebPageBase::Authenticate() {
  if (m_request.Session().IsValid()) return true;
  m_request.RedirectToLogon();
  return false;
}

void LWebPageBase::Serve() {
  if (!Authenticate()) return;
  LLongString head(1024);
  head.Append("HTTP/1.1 200 OK\r\nCache-Control: no-store\r\n");
  m_request.TakeReplyHeaders(head);
  head.Append("Content-Type: text/html; charset=utf-8\r\n");
  m_request.SendOpenHead(head, kPageSendMs);
  head.Clear();
  LAppendHtmlHead(head, "", m_style.c_str());
  head.Append("<main class=page>");
  m_request.Send(head.c_str(), head.Length(), kPageSendMs);
  WriteBody();
  WriteScriptBlock(false);
  m_request.EndHtmlPage();
}

void LWebPageBase::AddScriptText(const char* text) {
  if (!text || !*text) return;
  if (strstr(m_script.c_str(), text) != nullptr) return;
  m_script.Append(text);
}

void LWebPageBase::WriteScriptBlock(bool bare) {
  if (m_script.IsEmpty()) return;
  if (bare) {
    m_request.Send(m_script.c_str(), m_script.Length(), LWebRequest::SendTimeout(kPageSendMs, m_script.Length()));
    return;
  }
  m_request.Printf("<script type='text/javascript' nonce='%s'><!--\n%s\n//-->\n</script>", m_request.ScriptNonce(),
                   m_script.c_str());
}

void LWebPageBase::IncludeScriptFile(const char* name) {
  for (const std::string& done : m_included)
    if (done == name) return;
  m_included.emplace_back(name);
  m_request.Printf("<script type='text/javascript' src='%A'></script>", name);
}

// ---- LWebPage ----

LWebPage::LWebPage(LWebRequest& request, const char* title) : LWebPageBase(request), m_title(title ? title : "") {}

void LWebPage::Serve() {
  if (!Authenticate()) return;
  if (LHandleAjaxShortcut(*this)) return;
  LLeaveSessionDraft(m_request);
  WritePage();
  WriteContent();
  m_request.EndHtmlPage();
}

void LWebPage::WritePage() {
  m_request.WritePageHeader(m_topLinks.c_str(), m_title.c_str(), m_request.Session().GetValue("user"),
                            m_style.c_str());
}

void LWebPage::WriteContent() {
  // A side column stands beside the body on a wide screen and below it on a narrow one.
  const bool side = m_sideWidth > 0 && !LIsMobileBrowser(m_request);
  m_request.Printf(side ? "<div class='contenttable withside'><div class=mainside>" : "<div class=contenttable>");
  WriteBody();
  if (side) {
    m_request.Printf("</div><aside class=sidepanel>");
    WriteSidePanel();
    m_request.Printf("</aside>");
  }
  m_request.Printf("</div>");
  WriteScriptBlock(false);
}

void LWebPage::AddDatePickerScripts() { IncludeScriptFile("datepicker.js"); }

void LWebPage::WriteScripts() {
  IncludeScriptFile("popup.js");
  AddDatePickerScripts();
}

void LWebPage::WriteDatePickerButton(int controlId) {
  LLongString html;
  LAppendDatePickerButton(html, controlId, "");
  m_request.Printf("%s", html.c_str());
}

void LWebPage::WriteDateField(int controlId, const char* label, const char* value, const char* title) {
  m_request.Printf(
      "<label for=%d>%H</label></td><td><span class=datefield><input type=text name=%d id=%d value='%A' maxlength=15 "
      "size=15 title='%A'>",
      controlId, label, controlId, controlId, value, title);
  WriteDatePickerButton(controlId);
  m_request.Printf("</span>");
}

void LWebPage::Redirect(const char* location) { m_request.SendRedirect(LSafeReturnTarget(m_request, location)); }

void LWebPage::AddTopLinks(const LWebTopLink* links) {
  for (const LWebTopLink* link = links; link && link->caption; ++link) {
    std::string address = link->address ? link->address : "";
    if (strcmp(link->caption, "Help") == 0) {
      LShortString topic;
      LGetFileTitle(topic, address.c_str());
      address = std::string("help/") + topic.c_str() + ".html";
      if (!LWebPageIsServed(m_request, address.c_str())) continue;
    }
    // The top bar has the Log Off button of every page.
    if (address == "logoff") continue;
    m_topLinks.AppendFormat("<a href='%A' class=toptext%s>%H</a>", address.c_str(),
                            link->newWindow ? " target=_blank rel=noopener" : "", link->caption);
  }
}

namespace {

// What the thread found of the pages and the web root's files. Within one request every name is
// looked up once, and the root's status is looked at once. Across requests, what was found of the
// pages and the top-level files is kept while the registry shows no new registration and the root
// folder's status stays as it was when they were looked at: a file made, removed or renamed there
// changes the folder's times. One fstat of the open root stands for a look-up of the name. A folder
// changed in the last second or two is not trusted (a change within the same clock tick may leave
// its times as they were), and nothing is kept of it.
struct ServedTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using ServedMap = std::unordered_map<std::string, bool, ServedTextHash, std::equal_to<>>;

struct ServedFiles {
  const LWebServer* server = nullptr;
  const LWebPageRegistry* pages = nullptr;
  uint64_t generation = 0;
  struct stat root {};
  ServedMap found;
  uint64_t request = 0;            // the request the following are of
  bool rootTrusted = false;        // its look at the root allows using found
  ServedMap foundInRequest;
};

bool SameStatus(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool IsWebRootFile(int root, const std::string_view name) {
  char path[512];
  if (name.size() >= sizeof path) return false;
  memcpy(path, name.data(), name.size());
  path[name.size()] = 0;
  struct stat st;
  return fstatat(root, path, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// The first look of a request: the registry's count and the root's status, and whether what was
// kept of them still holds. Without a root only the pages are kept.
void LookAtRoot(ServedFiles& kept, const LWebRequest& request, const LWebPageRegistry& pages, int root) {
  kept.request = request.Serial();
  if (!kept.foundInRequest.empty()) kept.foundInRequest.clear();
  // The count is read before any look-up, so a registration made meanwhile is seen next time.
  const uint64_t generation = pages.Generation();
  if (kept.server != request.Server() || kept.pages != &pages || kept.generation != generation) {
    kept.found.clear();
    kept.root = {};
    kept.server = request.Server();
    kept.pages = &pages;
    kept.generation = generation;
  }
  struct stat now {};
  kept.rootTrusted = root >= 0 && fstat(root, &now) == 0;
  if (!kept.rootTrusted) {
    kept.found.clear();
    return;
  }
  if (!SameStatus(now, kept.root)) {
    kept.found.clear();
    kept.root = now;
  }
  const time_t newest = now.st_mtim.tv_sec > now.st_ctim.tv_sec ? now.st_mtim.tv_sec : now.st_ctim.tv_sec;
  if (newest + 1 >= time(nullptr)) kept.rootTrusted = false;
}

}  // namespace

bool LWebPageIsServed(const LWebRequest& request, const char* address) {
  const std::string_view name(address, strcspn(address, "?#"));
  const LWebPageRegistry& pages = request.Server() ? request.Server()->Pages() : LWebPages();
  const int root = request.Server() ? request.Server()->WebRootDescriptor() : -1;
  static thread_local ServedFiles kept;
  if (kept.request != request.Serial() || kept.server != request.Server() || kept.pages != &pages)
    LookAtRoot(kept, request, pages, root);
  const bool topLevel = name.find('/') == std::string_view::npos;
  // What is kept across requests answers first; the rest once per request.
  const bool acrossRequests = topLevel && kept.rootTrusted;
  ServedMap& answers = acrossRequests ? kept.found : kept.foundInRequest;
  auto it = answers.find(name);
  if (it != answers.end()) return it->second;
  const bool found = pages.HasGetPage(name) ||
                     (root >= 0 && name.find("..") == std::string_view::npos && !name.empty() && name[0] != '/' &&
                      IsWebRootFile(root, name));
  if (answers.size() < 256) answers.emplace(name, found);
  return found;
}

void LAppendDatePickerButton(LLongString& out, int controlId, const char* attributes) {
  out.AppendFormat(
      "<button name=%d_datepick type=button class=datepick data-onclick=\"NewCalendar(event, '%d')\" title='%A' "
      "aria-label='%A'%s></button>",
      controlId, controlId, "Click to select a date.", "Click to select a date.", attributes);
}

// ---- LWebXmlPage ----

void LWebXmlPage::Serve() {
  if (!Authenticate()) return;
  LWriteNoCacheHead(m_request, "text/xml; charset=utf-8");
  WriteBody();
}

// ---- Short-cut and targets ----

bool LHandleAjaxShortcut(LWebPage& page) {
  LWebRequest& request = page.Request();
  if (!request.ParamFlag("isComAJAX", false)) return false;
  LShortString id(request.Param("MainControlId"));
  if (id.IsEmpty()) return false;
  LWriteNoCacheHead(request, "text/plain");
  page.OnAjax(static_cast<int>(strtol(id.c_str(), nullptr, 10)), id.c_str());
  return true;
}

const char* LSafeReturnTarget(const LWebPageRegistry& pages, const char* target, const char* fallback) {
  if (!target || !*target) return fallback;
  size_t name = 0;
  for (; target[name] && target[name] != '?'; ++name) {
    const unsigned char c = static_cast<unsigned char>(target[name]);
    if (!isalnum(c) && c != '_' && c != '-' && c != '.') return fallback;
  }
  if (name == 0) return fallback;
  for (const char* p = target + name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7f || c == '\\') return fallback;
  }
  if (strstr(target, "//") != nullptr) return fallback;
  LWebPageEntry entry;
  if (!pages.Find(std::string(target, name).c_str(), kLHttpGet, &entry)) return fallback;
  return target;
}

const char* LSafeReturnTarget(const LWebRequest& request, const char* target, const char* fallback) {
  return LSafeReturnTarget(request.Server() ? request.Server()->Pages() : LWebPages(), target, fallback);
}

std::string LSameSiteReferer(const LWebRequest& request) {
  const char* referer = request.Header("Referer");
  const char* host = request.Header("Host");
  if (!referer || !host || !*host) return "";
  std::string origin = std::string(request.IsTls() ? "https://" : "http://") + host;
  if (strncasecmp(referer, origin.c_str(), origin.size()) != 0) return "";
  const char* rest = referer + origin.size();
  if (*rest != '/') return "";
  return LSafeReturnTarget(request, rest + 1, "") == rest + 1 ? std::string(rest + 1) : std::string();
}
