// The GET and POST maps, look-up, and the admission rules of the page flags.
#include "web/server/page_registry.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/os/secrets.h"
#include "web/server/request_text.h"
#include "web/server/web_request.h"

namespace {

// Every registration of any registry takes the next count of the process (Generation), so a
// registry made where another one was never shows a count that the other showed.
std::atomic<uint64_t> g_pageRegistryGenerations{0};

void Insert(std::map<std::string, LWebPageEntry, std::less<>>& map, const char* name, LWebPageHandler handler,
            unsigned flags, bool readsBody) {
  LWebPageEntry& entry = map[name ? name : ""];
  entry.name = name ? name : "";
  entry.handler = std::move(handler);
  entry.flags = flags;
  entry.readsBody = readsBody;
}

}  // namespace

void LWebPageRegistry::Register(const char* name, LWebPageHandler handler, unsigned flags) {
  std::unique_lock<std::shared_mutex> hold(m_mutex);
  Insert(m_get, name, std::move(handler), flags, true);
  m_generation.store(g_pageRegistryGenerations.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

void LWebPageRegistry::RegisterPost(const char* name, LWebPageHandler handler, unsigned flags) {
  std::unique_lock<std::shared_mutex> hold(m_mutex);
  Insert(m_post, name, std::move(handler), flags, false);
  m_generation.store(g_pageRegistryGenerations.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool LWebPageRegistry::Find(const char* name, int method, LWebPageEntry* out) const {
  std::shared_lock<std::shared_mutex> hold(m_mutex);
  if (method == kLHttpPost) {
    auto it = m_post.find(name);
    if (it != m_post.end()) {
      *out = it->second;
      return true;
    }
  }
  if (method != kLHttpGet && method != kLHttpPost) return false;
  auto it = m_get.find(name);
  if (it == m_get.end()) return false;
  *out = it->second;
  return true;
}

bool LWebPageRegistry::HasGetPage(std::string_view name) const {
  std::shared_lock<std::shared_mutex> hold(m_mutex);
  return m_get.find(name) != m_get.end();
}

void LWebPageRegistry::SetViewerCheck(std::function<bool(const LWebRequest&)> check) {
  std::unique_lock<std::shared_mutex> hold(m_mutex);
  m_isViewer = std::move(check);
}

void LWebPageRegistry::SetAdministratorCheck(std::function<bool(const LWebRequest&)> check) {
  std::unique_lock<std::shared_mutex> hold(m_mutex);
  m_isAdministrator = std::move(check);
}

namespace {

// True when the request came from a page of this site: Sec-Fetch-Site is "same-origin", or Origin
// equals "http://" (or "https://" over TLS) followed by the Host header.
bool IsSameOriginRequest(const LWebRequest& request) {
  const char* site = request.Header("Sec-Fetch-Site");
  if (site && strcmp(site, "same-origin") == 0) return true;
  if (site && *site) return false;  // a browser that says where it comes from, and it is elsewhere
  const char* origin = request.Header("Origin");
  const char* host = request.Header("Host");
  if (!origin || !host || !*host) return false;
  const char* scheme = request.IsTls() ? "https://" : "http://";
  size_t n = strlen(scheme);
  return strncmp(origin, scheme, n) == 0 && strcmp(origin + n, host) == 0;
}

// The test that a data change passes besides the viewer check: a POST from this site whose form
// token (parameter "csrftoken" or header X-CSRF-Token) is the session's, or, when beforeSession,
// the browser's pre-session token.
bool IsTrustedDataChange(const LWebRequest& request, bool beforeSession = false) {
  if (request.Method() != kLHttpPost || !IsSameOriginRequest(request)) return false;
  const char* token = request.Param(LWebSession::kCsrfValue, nullptr);
  if (!token) token = request.Header("X-CSRF-Token");
  if (!token) return false;
  if (request.Session().IsValid() && LSecretTextsEqual(request.Session().CsrfToken(), token)) return true;
  return beforeSession && LSecretTextsEqual(request.PreSessionToken(), token);
}

// The parameters that answer a page which asks first.
bool CarriesAnswer(const LWebRequest& request) {
  for (const char* name : {"confirmed", "confirmeddelpaid", "submit", "submitdef"})
    if (*request.Param(name)) return true;
  return false;
}

// A navigation that another site started (a link or a form there): the browser says so.
bool IsCrossSiteNavigation(const LWebRequest& request) {
  const char* site = request.Header("Sec-Fetch-Site");
  return site && (strcmp(site, "cross-site") == 0 || strcmp(site, "same-site") == 0);
}

// The answer to a page that another site opened: a link to the same page, so that only the user's
// own click opens it.
void AskToOpen(LWebRequest& request) {
  LLongString body;
  body.AppendFormat(
      "<!DOCTYPE html><html lang=en><head><meta charset=utf-8><title>Quillmere</title><link href=s.css rel=stylesheet>"
      "</head><body><div class=centertext>"
      "<p>Another site asked to open this page. Opening it replaces the form you are working on.</p>"
      "<p><a href='%A'>Open the page</a> &nbsp; <a href='main'>Main</a></p></div></body></html>",
      request.Target()[0] == '/' ? request.Target() + 1 : request.Target());
  request.SendPage("200 OK", body.c_str());
}

}  // namespace

bool LWebPageRegistry::Admit(LWebRequest& request, const LWebPageEntry& entry) const {
  request.SetMayChangeData(false);
  const bool hasSession = request.Session().IsValid();
  const bool beforeSession = (entry.flags & kLPageBeforeSession) != 0;
  if (beforeSession) request.EnsurePreSessionToken();
  const bool changes = (entry.flags & kLPageChangesData) != 0 ||
                       ((entry.flags & kLPageChangesOnAnswer) != 0 && CarriesAnswer(request));
  const bool needsSession = !beforeSession && (entry.flags & (kLPageNeedsSession | kLPageChangesOnAnswer)) != 0;
  if (!changes && needsSession && !hasSession) {
    request.RedirectToLogon();
    return false;
  }
  std::function<bool(const LWebRequest&)> isViewer;
  std::function<bool(const LWebRequest&)> isAdministrator;
  std::function<bool(LWebRequest&)> hasAccess;
  {
    std::shared_lock<std::shared_mutex> hold(m_mutex);
    isViewer = m_isViewer;
    isAdministrator = m_isAdministrator;
    hasAccess = m_hasAccess;
  }
  if (changes && !IsTrustedDataChange(request, beforeSession)) {
    // A submission of this site's own form whose session has ended (it expired, or the user was
    // logged off elsewhere) is told so, for the page to offer a logon without losing the form.
    if (!hasSession && !beforeSession && request.Method() == kLHttpPost && IsSameOriginRequest(request) &&
        request.Param(LWebSession::kCsrfValue, nullptr)) {
      request.AddReplyHeader("X-Session-Ended: 1");
      request.SendStatus("403 Forbidden", "Your session has ended. Log on again; nothing was saved.\n", false);
      return false;
    }
    request.SendStatus("403 Forbidden", "Forbidden\n", false);
    return false;
  }
  if (hasSession && (needsSession || changes) && (entry.flags & kLPageNoBusiness) == 0 && hasAccess &&
      !hasAccess(request))
    return false;
  if ((changes || (entry.flags & kLPageRefusesViewers) != 0) && hasSession && isViewer && isViewer(request)) {
    request.SendStatus("403 Forbidden", "Forbidden\n", false);
    return false;
  }
  if ((entry.flags & kLPageAdministratorsOnly) != 0 && !(hasSession && isAdministrator && isAdministrator(request))) {
    request.SendRedirect("main");
    return false;
  }
  if ((entry.flags & kLPageOpensDraft) != 0 && !changes && IsCrossSiteNavigation(request)) {
    AskToOpen(request);
    return false;
  }
  // Past the checks above a data change is admitted; a page that changes data only in part learns
  // whether this request is one.
  const bool viewerMay = (entry.flags & kLPageOwnSessionOnly) != 0 || !(isViewer && isViewer(request));
  request.SetMayChangeData(changes || ((entry.flags & kLPageChangesIfAdmitted) != 0 && hasSession &&
                                       IsTrustedDataChange(request) && viewerMay));
  return true;
}

void LWebPageRegistry::SetAccessCheck(std::function<bool(LWebRequest&)> check) {
  std::unique_lock<std::shared_mutex> hold(m_mutex);
  m_hasAccess = std::move(check);
}

void LWebPageRegistry::ForEach(const std::function<void(const LWebPageEntry&, bool)>& fn) const {
  std::vector<std::pair<LWebPageEntry, bool>> entries;
  {
    std::shared_lock<std::shared_mutex> hold(m_mutex);
    for (const auto& [name, entry] : m_get) entries.emplace_back(entry, false);
    for (const auto& [name, entry] : m_post) entries.emplace_back(entry, true);
  }
  for (const auto& [entry, post] : entries) fn(entry, post);
}

LWebPageRegistry& LWebPages() {
  static LWebPageRegistry* registry = new LWebPageRegistry();
  return *registry;
}

void LRegisterWebPage(const char* name, LWebPageHandler handler, unsigned flags) {
  LWebPages().Register(name, std::move(handler), flags);
}
