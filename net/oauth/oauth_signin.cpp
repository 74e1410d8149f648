// The browser sign-in with its loopback redirect listener.

#include "net/oauth/oauth_signin.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/os/secrets.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/url_codec.h"
#include "foundation/threads/run_command.h"
#include "foundation/threads/wait_handler.h"
#include "net/oauth/oauth_support.h"
#include "net/socket_stream.h"
#include "net/tcp_listener.h"

namespace {

// Only a command that ran (rc 0) and itself ended with 0 counts as handed over. A cancelled wait
// stays 1, and everything else becomes 2. The exit status starts at -1 so that a status that was
// never filled in can't pass for success.
int OpenWithXdgOpen(LWaitHandler* wait, const char* url, void*) {
  const char* argv[] = {"xdg-open", url, nullptr};
  int exitStatus = -1;
  int rc = LRunCommandDetached(wait, argv, 30000, &exitStatus);
  return rc == 0 && exitStatus == 0 ? 0 : (rc == 1 ? 1 : 2);
}

LOAuthBrowserOpener g_opener = OpenWithXdgOpen;
void* g_openerContext = nullptr;

// The browser's return visit, filled by the listener thread.
struct RedirectResult {
  // Guards the fields below, which the listener thread writes and the sign-in thread reads. The
  // sign-in looks at the texts only after it has seen arrived set.
  std::mutex mutex;
  bool arrived = false;
  LLongString code, state, error, description;
};

// Reads one field of a query ("name=value&..."), decoded, into out. False when absent.
bool QueryField(const char* query, const char* name, LLongString& out) {
  size_t nameLength = strlen(name);
  const char* p = query;
  while (*p) {
    if (strncmp(p, name, nameLength) == 0 && p[nameLength] == '=') {
      out.Clear();
      LUrlDecodeUntilChar(out, p + nameLength + 1, '&');
      return true;
    }
    const char* amp = strchr(p, '&');
    if (!amp) break;
    p = amp + 1;
  }
  return false;
}

constexpr char kDonePage[] =
    "<!DOCTYPE html><html><head><title>Quillmere sign-in</title></head><body><p>Sign-in complete. "
    "You may close this window and return to Quillmere.</p></body></html>";
constexpr char kRefusedPage[] =
    "<!DOCTYPE html><html><head><title>Quillmere sign-in</title></head><body><p>The sign-in was not "
    "completed. You may close this window and return to Quillmere.</p></body></html>";

class RedirectListener : public LTCPListener {
 public:
  // Binding to the loopback address keeps the listener out of reach of other computers. Port 0
  // lets the system choose a free port, which the sign-in then reads through BoundPort.
  explicit RedirectListener(RedirectResult* result) : m_result(result) {
    m_bindAddress = htonl(INADDR_LOOPBACK);
    m_port = 0;
    m_retryDelayMs = 100;
  }
  // The thread must end here, while this object is still whole, because it calls OnConnection and
  // uses m_result. The early returns of the sign-in rely on this to stop the listener.
  ~RedirectListener() override { StopAndWait(); }

  void OnConnection(int* connection) override {
    LSocketStream stream;
    stream.Attach(connection);
    LShortString requestLine;
    if (stream.ReadLine(this, &requestLine, 5000, 8192) != 0) return;
    // The head is read to its end so that the browser sees a complete exchange.
    for (int i = 0; i < 100; ++i) {
      LShortString line;
      if (stream.ReadLine(this, &line, 5000, 8192) != 0 || line.IsEmpty()) break;
    }
    const char* text = requestLine.c_str();
    bool isGet = strncmp(text, "GET /", 5) == 0;
    const char* target = text + 4;
    const char* end = strchr(target, ' ');
    LLongString path;
    if (isGet && end) path.Append(std::string_view(target, static_cast<size_t>(end - target)));
    const char* query = strchr(path.c_str(), '?');
    // "GET /?code=abc&state=xyz HTTP/1.1" gives the path "/?code=abc&state=xyz" and is accepted.
    // Other paths, such as the "/favicon.ico" that browsers ask for by themselves, get the 404
    // reply and leave the sign-in waiting.
    bool accepted = isGet && end && (strncmp(path.c_str(), "/?", 2) == 0 || strcmp(path.c_str(), "/") == 0);
    // Any hand-back with a query ends the wait: one without a code (or with an error) is a
    // refusal the caller reports, not a reason to wait on until the time-out. The first one is
    // taken; it is made known only once its browser has been answered, since the sign-in stops
    // this listener as soon as it knows, and a stopped listener sends nothing: the browser would
    // be left with no page, or with a refused connection when it tried again.
    bool signedIn = false, handedBack = false;
    // A bare "/" or "/?" carries no fields, so it is answered with a page but does not count as a
    // hand-back. Once m_taken is set, later visits can't overwrite the stored texts.
    if (accepted && query && query[1] && !m_taken) {
      std::lock_guard<std::mutex> lock(m_result->mutex);
      QueryField(query + 1, "code", m_result->code);
      QueryField(query + 1, "error", m_result->error);
      QueryField(query + 1, "state", m_result->state);
      QueryField(query + 1, "error_description", m_result->description);
      signedIn = !m_result->code.IsEmpty() && m_result->error.IsEmpty();
      m_taken = handedBack = true;
    }
    LLongString reply;
    if (accepted) {
      const char* page = signedIn ? kDonePage : kRefusedPage;
      reply.AppendFormat("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %d\r\n"
                         "Connection: close\r\nCache-Control: no-store\r\n\r\n",
                         static_cast<int>(strlen(page)));
      reply.Append(page);
    } else {
      reply.Append("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    (void)stream.SendAll(this, reply.c_str(), reply.Length(), 5000);
    // The result of sending is ignored above, so a hand-back counts even when the browser went
    // away before it got its page.
    if (handedBack) {
      std::lock_guard<std::mutex> lock(m_result->mutex);
      m_result->arrived = true;
    }
  }

 private:
  RedirectResult* m_result;
  bool m_taken = false;  // a hand-back was taken (connections are handled one at a time, on this thread)
};

}  // namespace

// A null opener brings back the default one and drops the context with it, so a context never
// outlives the opener it was meant for.
void LSetOAuthBrowserOpener(LOAuthBrowserOpener opener, void* context) {
  g_opener = opener ? opener : OpenWithXdgOpen;
  g_openerContext = opener ? context : nullptr;
}

int LOpenOAuthBrowser(LWaitHandler* wait, const char* url) { return g_opener(wait, url, g_openerContext); }

int LGetOAuthSignInTimeoutMs() {
  // The setting is held to 1 to 3600 seconds: 0 becomes 1000 ms and 9999 becomes 3,600,000 ms,
  // which also keeps the multiplication well inside an int.
  int seconds = LGetSettingInt(kLNetTrustSection, "OAuthSignInSeconds", 300);
  if (seconds < 1) seconds = 1;
  if (seconds > 3600) seconds = 3600;
  return seconds * 1000;
}

void LBuildOAuthAuthorizeUrl(const LOAuthAuthorization& request, const char* state, const char* redirectUri,
                             const char* challenge, LLongString* url) {
  // The query is built in a text of its own because LAppendFormField puts '&' before a field
  // whenever its target isn't empty. Appending straight to the address would give
  // "?&client_id=...".
  LLongString query;
  LAppendFormField(query, "client_id", request.clientId);
  LAppendFormField(query, "response_type", "code");
  LAppendFormField(query, "redirect_uri", redirectUri);
  LAppendFormField(query, "scope", request.scope);
  LAppendFormField(query, "state", state);
  // Without PKCE the challenge is empty and both fields are left out together, since the method
  // means nothing without a challenge.
  if (challenge && *challenge) {
    LAppendFormField(query, "code_challenge", challenge);
    LAppendFormField(query, "code_challenge_method", "S256");
  }
  if (request.extraName) LAppendFormField(query, request.extraName, request.extraValue);
  url->Clear();
  url->Append(request.authorizeAddress);
  url->AppendChar('?');
  url->AppendString(query);
}

int LRunOAuthBrowserSignIn(LWaitHandler* wait, const LOAuthAuthorization& request, LOAuthGrant* grant) {
  // The grant is emptied first, but the verifier and redirect address are filled in long before
  // the outcome is known. Callers may use it only after a result of 0.
  grant->code.Clear();
  grant->redirectUri.Clear();
  grant->verifier.Clear();
  if (!LIsSafeHttpsAddress(request.authorizeAddress, true)) {
    wait->ReportError("The sign-in address is not a secure (https) address.");
    return 2;
  }
  LShortString state, challenge;
  if (!LMakeRandomToken(&state) || (request.usePkce && (!LMakeRandomToken(&grant->verifier) ||
                                                        !LMakePkceChallenge(grant->verifier.c_str(), &challenge)))) {
    wait->ReportError("Couldn't make the random values of the sign-in.");
    return 2;
  }

  // The result must be declared before the listener: locals are destroyed in reverse order, so the
  // listener's thread has stopped before the data it points to goes away.
  RedirectResult result;
  RedirectListener listener(&result);
  listener.Start(0);
  // The port becomes known only once the listener's own thread has bound it. This waits up to 100
  // times 20 ms, about two seconds, and a port still 0 after that is taken as a failure to listen.
  for (int i = 0; i < 100 && listener.BoundPort() == 0; ++i) {
    if (wait->Sleep(20) == 1) return 1;
  }
  if (listener.BoundPort() == 0) {
    wait->ReportError("Couldn't listen for the sign-in reply on this computer.");
    return 2;
  }
  char redirect[64];
  // The browser needs the real port, so this text can't be made before the listener is bound. The
  // same text goes into the grant, because the token request has to repeat it exactly.
  snprintf(redirect, sizeof redirect, "http://127.0.0.1:%u/", static_cast<unsigned>(listener.BoundPort()));
  grant->redirectUri = redirect;

  LLongString url;
  LBuildOAuthAuthorizeUrl(request, state.c_str(), redirect, challenge.c_str(), &url);
  if (request.addressReady) request.addressReady(request.addressReadyContext, url.c_str());
  int rc = LOpenOAuthBrowser(wait, url.c_str());
  if (rc != 0) {
    if (rc != 1) wait->ReportError("Couldn't open the web browser for the sign-in.");
    return rc == 1 ? 1 : 2;
  }

  int limit = LGetOAuthSignInTimeoutMs();
  // The reply is looked for every 50 ms, before the time is checked, so one that came during the
  // last sleep is still taken. The count adds up the sleeps and not the clock, so the real wait
  // can be somewhat longer than the limit.
  for (int waited = 0;; waited += 50) {
    {
      std::lock_guard<std::mutex> lock(result.mutex);
      if (result.arrived) break;
    }
    if (waited >= limit) {
      wait->ReportError("The sign-in was not completed in time.");
      return 2;
    }
    if (wait->Sleep(50) == 1 || wait->Idle()) return 1;
  }
  // The lock taken in the loop is released by now, as it must be: a listener thread waiting for
  // that mutex could otherwise never finish, and this call would wait for it forever.
  listener.StopAndWait();

  std::lock_guard<std::mutex> lock(result.mutex);
  if (!result.error.IsEmpty()) {
    wait->ReportError("Couldn't authorize application.");
    return 2;
  }
  // The state was made afresh for this call, so a code that belongs to another sign-in is refused
  // before it is copied into the grant.
  if (!LSecretTextsEqual(state.c_str(), result.state.c_str())) {
    wait->ReportError("The sign-in reply did not match this sign-in request (state differs).");
    return 2;
  }
  if (result.code.IsEmpty() || result.code.Length() > 2000) {
    wait->ReportError("The sign-in reply held no usable authorisation code.");
    return 2;
  }
  LLongString code;
  code.AppendString(result.code);
  grant->code.Assign(std::string_view(code.c_str(), code.Length()));
  // A short string may hold less than the long one. Comparing the lengths turns a code that was
  // cut off into a reported failure here, instead of a puzzling refusal by the token address.
  if (grant->code.Length() != code.Length()) {
    wait->ReportError("The sign-in reply held no usable authorisation code.");
    return 2;
  }
  return 0;
}
