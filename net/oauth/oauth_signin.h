#pragma once
// The interactive OAuth 2 authorisation-code sign-in on this platform: the user's browser is
// opened at the provider's authorisation address and the provider sends the browser back to a
// listener on 127.0.0.1 (a port the system chooses) that takes the code. A fresh random `state`
// goes with every request and a reply whose state differs is refused; PKCE (S256) is added when
// the provider takes it. Runs on the caller's thread and blocks it (waiting through the wait
// handler, which may cancel); the listener runs on a thread of its own for the length of the call.

#include "foundation/text/string.h"

class LWaitHandler;

// What one authorisation request asks for. Texts are plain; the query is encoded here.
struct LOAuthAuthorization {
  const char* authorizeAddress = "";  // https address of the authorisation page
  const char* clientId = "";
  const char* scope = "";             // blank-separated scopes
  bool usePkce = true;
  const char* extraName = nullptr;    // one further query field (for example response_mode), or null
  const char* extraValue = nullptr;
  // Told the whole authorisation address (with state, redirect and challenge) just before the
  // browser is opened at it, on the thread that runs the sign-in; null for nobody.
  void (*addressReady)(void* context, const char* url) = nullptr;
  void* addressReadyContext = nullptr;
};

// What the sign-in gives back for the token request: the code, the redirect address it was sent
// to (the token request must name the same one) and the PKCE verifier (empty without PKCE).
struct LOAuthGrant {
  LShortString code;
  LShortString redirectUri;
  LShortString verifier;
};

// Opens url in the user's browser: 0 when it was handed over, 2 when it could not be.
using LOAuthBrowserOpener = int (*)(LWaitHandler* wait, const char* url, void* context);

// The opener used by every sign-in. The default runs "xdg-open" with the address as its one
// argument (never through a shell). Tests put a browser of their own in its place. Not thread-safe:
// set it before sign-ins start.
void LSetOAuthBrowserOpener(LOAuthBrowserOpener opener, void* context);

// Opens url with the installed opener (the browser the sign-ins use): 0 when it was handed over,
// 1 when the wait handler cancelled, 2 when it could not be.
int LOpenOAuthBrowser(LWaitHandler* wait, const char* url);

// How long a sign-in waits for the browser to come back: setting Network/OAuthSignInSeconds,
// 300 seconds unless set.
int LGetOAuthSignInTimeoutMs();

// Runs the sign-in. 0 with the grant filled; 1 when the wait handler cancelled; 2 on failure,
// reported through the wait handler's error text: the address is not HTTPS, the listener could
// not start, the browser could not be opened, the time ran out, the provider answered with an
// error, the state did not match, or no code came.
[[nodiscard]] int LRunOAuthBrowserSignIn(LWaitHandler* wait, const LOAuthAuthorization& request, LOAuthGrant* grant);

// Builds the authorisation address for request with the given state, redirect address and PKCE
// challenge (empty: none). Exposed for tests.
void LBuildOAuthAuthorizeUrl(const LOAuthAuthorization& request, const char* state, const char* redirectUri,
                             const char* challenge, LLongString* url);
