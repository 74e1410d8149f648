#pragma once
// LWebBrowserDialog: the window of an OAuth 2 sign-in. On this platform the provider's page
// opens in the user's own browser (which keeps their sessions and password manager, and which
// providers accept where they refuse embedded views); the window says "Finish signing in in
// your browser", shows the address (control 1000) with "Open Again" and Cancel, and learns the
// outcome from the loopback hand-back of net/oauth/oauth_signin.h.
//
// The sign-in windows derived from it poll GetPageTitle or GetURL as they would a web page's:
// the title is "Success code=<code>" once the browser handed back a code whose state matched,
// and holds "error" when the sign-in failed (the reason shows in the window); the address is
// then the loopback redirect with "code=" or "error=" in its query. Before that both are empty.
// Only HTTPS authorisation addresses are taken, every request carries a fresh state and PKCE,
// and a hand-back with another state is refused, as net/oauth does.
//
// Main thread only; the sign-in itself runs on a thread of the dialog for as long as it lasts
// and ends (cancelled) when the window goes.

#include <memory>
#include <string>

#include "foundation/text/string.h"
#include "net/oauth/oauth_signin.h"
#include "ui/window/window.h"

class LWebSignInThread;

constexpr int kLWebViewControl = 1000;
constexpr int kLWebBrowserHeading = 1001;
constexpr int kLWebBrowserStatus = 1002;
constexpr int kLWebBrowserOpenAgain = 1003;
// Posted to the window by the sign-in thread when the browser's hand-back has been judged.
constexpr int kLWebBrowserSignInDone = 1004;

// The window layer's handle on the web view: here the address field and the sign-in behind it.
class LWebViewControl {
 public:
  LWebViewControl();
  ~LWebViewControl();
  LWebViewControl(const LWebViewControl&) = delete;
  LWebViewControl& operator=(const LWebViewControl&) = delete;

  // Creates the read-only address field with the control ID in the window and remembers both.
  void Create(LWindow* window, int id);
  // True when the window has a control with the ID made by Create; it is then remembered.
  bool Attach(LWindow* window, int id);
  // Starts the sign-in at the authorisation address (https, with client_id, scope and at most
  // one further field; response_type, redirect_uri, state and the challenge are the sign-in's
  // own): the browser opens, the field shows the address. An address that cannot be used fails
  // the sign-in at once (the title then holds "error").
  void Navigate(const char* url);
  // Opens the browser at the address again (the user closed the tab, say); nothing before one
  // was made.
  void OpenAgain();
  void GetPageTitle(LLongString* out) const;
  void GetURL(LLongString* out) const;
  // The grant of a finished sign-in (code, redirect address, PKCE verifier) for the token
  // request; null until then.
  const LOAuthGrant* Grant() const;
  // Why the sign-in failed, empty while it runs or when it succeeded.
  std::string FailureText() const;
  bool IsFinished() const;
  // Ends a running sign-in (its browser hand-back is no longer awaited) and waits for its thread.
  void Stop();

 private:
  // The thread's posted result arrived: the status text follows it.
  friend class LWebBrowserDialog;
  void ShowResult();

  LWindow* m_window = nullptr;
  int m_id = -1;
  std::unique_ptr<LWebSignInThread> m_thread;
  std::string m_failure;  // set at once for an address refused before any thread ran
};

class LWebBrowserDialog : public LResizableDialog {
 public:
  LWebBrowserDialog() = default;
  ~LWebBrowserDialog() override;

  // Centres the window, makes its heading, status line, address field, Open Again and Cancel.
  // Sign-in windows call it first, then set their title and navigate.
  void OnCreate() override;
  // Ends a running sign-in and saves the placement (under the name DoModal was given).
  void OnDestroy() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override { OnSize(0, 0, width, height); }
  void OnSize(int x, int y, int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override { OnSize(0, 0, widthPixels, heightPixels); }

  void Navigate(const char* url) { m_webView.Navigate(url); }
  void GetPageTitle(LLongString* out) const { m_webView.GetPageTitle(out); }
  void GetCurrentUrl(LLongString* out) const { m_webView.GetURL(out); }
  LWebViewControl& WebView() { return m_webView; }

 private:
  LWebViewControl m_webView;
};
