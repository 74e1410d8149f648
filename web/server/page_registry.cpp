// The GET and POST maps, look-up, and the admission rules of the page flags.
#include "web/server/page_registry.h"

#include <cstring>
#include <mutex>

#include "foundation/os/secrets.h"
#include "web/server/request_text.h"
#include "web/server/web_request.h"

namespace {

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
}

void LWebPageRegistry::RegisterPost(const char* name, LWebPageHandler handler, unsigned flags) {
  std::unique_lock<std::shared_mutex> hold(m_mutex);
  Insert(m_post, name, std::move(handler), flags, false);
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

size_t LWebPageRegistry::GetCount() const {
  std::shared_lock<std::shared_mutex> hold(m_mutex);
  return m_get.size();
}

size_t LWebPageRegistry::PostCount() const {
  std::shared_lock<std::shared_mutex> hold(m_mutex);
  return m_post.size();
}

void LWebPageRegistry::SetViewerCheck(std::function<bool(const LWebRequest&)> check) {
  std::unique_lock<std::shared_mutex> hold(m_mutex);
  m_isViewer = std::move(check);
}

bool LIsSameOriginRequest(const LWebRequest& request) {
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

bool LIsTrustedDataChange(const LWebRequest& request) {
  const char* token = request.Param(LWebSession::kCsrfValue, nullptr);
  if (!token) token = request.Header("X-CSRF-Token");
  return request.Method() == kLHttpPost && request.Session().IsValid() && token &&
         LSecretTextsEqual(request.Session().CsrfToken(), token) && LIsSameOriginRequest(request);
}

namespace {

// The parameters that answer a page which asks first.
bool CarriesAnswer(const LWebRequest& request) {
  for (const char* name : {"confirmed", "confirmeddelpaid", "submit", "submitdef"})
    if (*request.Param(name)) return true;
  return false;
}

}  // namespace

bool LWebPageRegistry::Admit(LWebRequest& request, const LWebPageEntry& entry) const {
  bool hasSession = request.Session().IsValid();
  const bool changes = (entry.flags & kLPageChangesData) != 0 ||
                       ((entry.flags & kLPageChangesOnAnswer) != 0 && CarriesAnswer(request));
  if (!changes && (entry.flags & (kLPageNeedsSession | kLPageChangesOnAnswer)) != 0 && !hasSession) {
    request.RedirectToLogon();
    return false;
  }
  if (changes || (entry.flags & kLPageRefusesViewers) != 0) {
    std::function<bool(const LWebRequest&)> isViewer;
    {
      std::shared_lock<std::shared_mutex> hold(m_mutex);
      isViewer = m_isViewer;
    }
    const bool viewer = hasSession && isViewer && isViewer(request);
    if (viewer || (changes && !LIsTrustedDataChange(request))) {
      request.SendStatus("403 Forbidden", "Forbidden\n", false);
      return false;
    }
  }
  return true;
}

LWebPageRegistry& LWebPages() {
  static LWebPageRegistry* registry = new LWebPageRegistry();
  return *registry;
}

void LRegisterWebPage(const char* name, LWebPageHandler handler, unsigned flags) {
  LWebPages().Register(name, std::move(handler), flags);
}

void LRegisterWebPostPage(const char* name, LWebPageHandler handler, unsigned flags) {
  LWebPages().RegisterPost(name, std::move(handler), flags);
}
