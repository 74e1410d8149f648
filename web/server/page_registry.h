#pragma once
// The page registry: every web page and action of the system is a named handler, registered in
// the GET map or the POST map with two flags, "needs a session" and "changes data". The registry
// is also the one place that enforces what those flags promise, before any handler runs:
//
//   needs a session   without a valid session the browser is sent to the logon page (a 302 with
//                     the way back); the handler is not called.
//   changes data      only POST; only with a valid session; the request must carry the session's
//                     form token (parameter "csrftoken", or header X-CSRF-Token for handlers that
//                     read their own body); the request must come from this site's own pages
//                     (Sec-Fetch-Site: same-origin, or an Origin equal to the scheme and Host of
//                     the request); a viewer (see SetViewerCheck) is refused. Anything else is
//                     answered "403 Forbidden" and the handler is not called; a same-origin POST
//                     with a form token but no live session (it ended while the form was open)
//                     carries "X-Session-Ended: 1" and says so, for the page's script.
//   refuses viewers   a viewer is answered "403 Forbidden", whatever the request.
//   changes on answer a page that shows something first (a question, a form) and changes data
//                     only when it is answered: a request carrying an answer (a "confirmed" or
//                     "confirmeddelpaid" value, or a form's "submit" or "submitdef" button) is
//                     admitted only under the rules of "changes data"; any other request only
//                     needs a session.
//   changes if admitted
//                     a page that every session may use and that changes data only for a
//                     request admitted under the rules of "changes data" (a viewer's report that
//                     stores nothing, a form whose one button sends): the registry decides and
//                     the handler asks LWebRequest::MayChangeData(); other requests only need a
//                     session.
//   before session    a form answered before there is a session (logon, lost and reset
//                     password): the registry gives the browser a pre-session token (cookie
//                     "quillmere_pre", SameSite=Strict) when it has none, the form carries it, and
//                     an answer is admitted as a data change without a session when it carries
//                     that token (or a session's own token).
//   no business       the page needs a session but works on no business (choosing one, the
//                     password, log-off), so the business-access check is not made.
//   opens draft       opening the page replaces the session's working draft: a navigation from
//                     another site (Sec-Fetch-Site cross-site or same-site) is not served but
//                     answered with a page whose link opens it, so only the user's own click does.
//   own session only  a data change that touches nothing but the request's own session (log-off):
//                     with "changes if admitted", a viewer's request is admitted too.
//   administrators only
//                     a page of an administrator (see SetAdministratorCheck): past every other
//                     rule, anybody else is sent to "main" (a 302) and the handler is not called.
//
// Whatever the flags, the registry alone applies these rules: no handler checks the form token, the
// origin, the viewer or the administrator itself. A request admitted as a data change carries
// LWebRequest::MayChangeData().
//
// Every page that needs a session, other than "no business" pages, passes the access check (see
// SetAccessCheck) before the handler: the session's account may still open the session's
// business. A failed check has answered the request itself.
//
// Handlers of the GET map are called after the connection thread has read a form body into the
// parameters, for GET and for POST requests; handlers of the POST map read their own body (file
// uploads) and are looked up first for POST requests.
//
// A handler writes its complete reply through the request's reply writer, status line included;
// it never closes the connection itself. A reply with "Connection: close" clears the request's
// keep-alive flag.
//
// Thread safety: registrations may happen at any time (the service registers again when it
// restarts the server); look-ups copy the entry under a shared lock, so a handler being replaced
// while a request runs is not a race.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

class LWebRequest;

using LWebPageHandler = std::function<void(LWebRequest&)>;

enum LWebPageFlags : unsigned {
  kLPageNoFlags = 0,
  kLPageNeedsSession = 1,
  kLPageChangesData = 2,
  kLPageRefusesViewers = 4,
  kLPageChangesOnAnswer = 8,
  kLPageBeforeSession = 16,
  kLPageNoBusiness = 32,
  kLPageOpensDraft = 64,
  kLPageChangesIfAdmitted = 128,
  kLPageAdministratorsOnly = 256,
  kLPageOwnSessionOnly = 512,
};
// A document form: its answer changes data, its opening replaces the working draft.
inline constexpr unsigned kLPageDocumentForm = kLPageNeedsSession | kLPageChangesOnAnswer | kLPageOpensDraft;

struct LWebPageEntry {
  std::string name;
  LWebPageHandler handler;
  unsigned flags = kLPageNoFlags;
  // True when found in the GET map: the connection thread reads the form body before the call.
  bool readsBody = true;
};

class LWebPageRegistry {
 public:
  LWebPageRegistry() = default;
  LWebPageRegistry(const LWebPageRegistry&) = delete;
  LWebPageRegistry& operator=(const LWebPageRegistry&) = delete;

  // Inserts into the GET map; a name already there gets the new handler and flags. Names are
  // case-sensitive; the empty name is the root page ("/").
  void Register(const char* name, LWebPageHandler handler, unsigned flags);
  // Inserts into the POST map.
  void RegisterPost(const char* name, LWebPageHandler handler, unsigned flags);
  // For POST (method 1) the POST map first (readsBody false), then the GET map (readsBody true);
  // for GET the GET map only. False when the name is in neither.
  bool Find(const char* name, int method, LWebPageEntry* out) const;
  // Whether a GET of name finds a page, without a copy of its entry.
  bool HasGetPage(std::string_view name) const;
  // A count that moves with every registration, so a caller that keeps what it found of the
  // pages knows when to look again.
  uint64_t Generation() const { return m_generation.load(std::memory_order_acquire); }

  // Decides who is a viewer (a user who may look but not change anything). Until one is set,
  // nobody is.
  void SetViewerCheck(std::function<bool(const LWebRequest&)> check);
  // Decides who is an administrator (who may use the "administrators only" pages). Until one is
  // set, nobody is.
  void SetAdministratorCheck(std::function<bool(const LWebRequest&)> check);
  // Decides whether the session's account may use the session's business; false when not, after
  // answering the request (the session ended, the browser sent to the logon page). Until one is
  // set, every session may.
  void SetAccessCheck(std::function<bool(LWebRequest&)> check);
  // Calls fn with every entry of the GET map and then of the POST map (a copy each; for tests and
  // diagnostics).
  void ForEach(const std::function<void(const LWebPageEntry&, bool postMap)>& fn) const;

  // The flags' rules above; true when the handler may run. Otherwise the reply (302 to the logon
  // page, or 403) has been sent.
  bool Admit(LWebRequest& request, const LWebPageEntry& entry) const;

 private:
  mutable std::shared_mutex m_mutex;
  std::atomic<uint64_t> m_generation{0};
  std::map<std::string, LWebPageEntry, std::less<>> m_get;
  std::map<std::string, LWebPageEntry, std::less<>> m_post;
  std::function<bool(const LWebRequest&)> m_isViewer;
  std::function<bool(const LWebRequest&)> m_isAdministrator;
  std::function<bool(LWebRequest&)> m_hasAccess;
};

// The process-wide registry that the service's server uses (never destroyed).
LWebPageRegistry& LWebPages();
// Registrations on the process-wide registry.
void LRegisterWebPage(const char* name, LWebPageHandler handler, unsigned flags);
