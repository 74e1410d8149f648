// The sign-in window: the address taken apart into the request of net/oauth, the sign-in on a
// thread of its own, and the page title and address that the sign-in windows read.
#include "ui/window/web_browser_dialog.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "foundation/store/url_codec.h"
#include "foundation/text/format.h"
#include "foundation/threads/thread.h"
#include "ui/controls/button_row.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"
#include "graphics/font.h"

namespace {

constexpr char kHeading[] = "Finish signing in in your browser";
constexpr char kWaiting[] =
    "Sign in there; this window closes by itself when you are done.";
}  // namespace

// One sign-in: the request's texts (owned here, since the request only points at them), the
// thread that runs it, and its outcome under a lock.
class LWebSignInThread : public LThread {
 public:
  // Joined here and not left to the base class: the strings, the request and the lock that Run
  // uses are destroyed right after this body.
  ~LWebSignInThread() override { StopAndWait(); }

  // Parses the address into the request; false with the reason when it cannot be used.
  bool Prepare(const char* url, std::string* reason) {
    // Runs before the thread starts, so it needs no lock. From
    // "A?client_id=x&scope=a%20b&prompt=login" it takes address A, client x, scope "a b" and the
    // extra pair prompt and login.
    std::string text = url ? url : "";
    size_t q = text.find('?');
    m_address = text.substr(0, q);
    std::string query = q == std::string::npos ? "" : text.substr(q + 1);
    size_t start = 0;
    while (start < query.size()) {
      size_t end = query.find('&', start);
      std::string pair = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Moves past the ampersand, or to the end of the query after the last pair, which ends the
      // loop. Doubled ampersands give empty pairs, which are skipped.
      start = end == std::string::npos ? query.size() : end + 1;
      if (pair.empty()) continue;
      size_t eq = pair.find('=');
      LLongString name, value;
      LUrlDecodeAppend(name, pair.substr(0, eq).c_str());
      // A name without an equals sign keeps an empty value. Decoding comes after the split, so an
      // encoded & or = inside a value does not cut it.
      if (eq != std::string::npos) LUrlDecodeAppend(value, pair.c_str() + eq + 1);
      std::string n = name.c_str(), v = value.c_str();
      // These belong to the sign-in itself.
      if (n == "response_type" || n == "redirect_uri" || n == "state" || n == "code_challenge" ||
          n == "code_challenge_method")
        continue;
      if (n == "client_id") {
        m_clientId = v;
      } else if (n == "scope") {
        m_scope = v;
      } else if (m_extraName.empty()) {
        // The request has room for one extra parameter; a second one is refused with a reason
        // instead of being dropped silently. A repeated client_id or scope simply takes the last
        // value.
        m_extraName = n;
        m_extraValue = v;
      } else {
        *reason = "The sign-in address asks for more than this sign-in can pass on.";
        return false;
      }
    }
    if (m_clientId.empty()) {
      *reason = "The sign-in address names no application (client_id).";
      return false;
    }
    // The request only points into the member strings, so they must not change, nor this object
    // move, once these lines have run.
    m_request.authorizeAddress = m_address.c_str();
    m_request.clientId = m_clientId.c_str();
    m_request.scope = m_scope.c_str();
    m_request.usePkce = true;
    if (!m_extraName.empty()) {
      m_request.extraName = m_extraName.c_str();
      m_request.extraValue = m_extraValue.c_str();
    }
    m_request.addressReady = &LWebSignInThread::AddressReady;
    m_request.addressReadyContext = this;
    return true;
  }

  void StartFor(LWindow* window) {
    // Set before the start because Run reads it without the lock.
    m_window = window;
    Start(20);
  }

  void Run() override {
    LOAuthGrant grant;
    // Blocks for the whole sign-in, so it works on a local grant and takes the lock only to
    // publish the outcome. Holding the lock here would stall the window's questions, and
    // AddressReady takes the same lock during the run.
    int rc = LRunOAuthBrowserSignIn(this, m_request, &grant);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_grant = grant;
      m_rc = rc;
      // Set in the same locked block as the grant and the code, so a reader that sees it also sees
      // both. The command is queued afterwards, so its handler finds the outcome in place.
      m_finished = true;
    }
    // The window object outlives this thread: its teardown stops and joins it first.
    if (!Idle() && m_window) m_window->QueueCommand(kLWebBrowserSignInDone);
  }

  void ReportError(const char* text) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first message is kept, since later ones tend to be consequences of it.
    if (m_error.empty()) m_error = text ? text : "";
  }

  bool Finished(int* rc, std::string* error) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (rc) *rc = m_rc;
    if (error) *error = m_error;
    return m_finished;
  }
  // The pointer outlives the lock because the grant is written once, before the sign-in counts as
  // finished. It is valid as long as this thread object, so until the next sign-in replaces it.
  const LOAuthGrant* Grant() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished && m_rc == 0 ? &m_grant : nullptr;
  }
  std::string OpenedAddress() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opened;
  }
  const std::string& Address() const { return m_address; }

 private:
  // A static function because the request takes a plain function pointer; the context carries the
  // object. The address is locked because the window may read it through OpenedAddress while the
  // sign-in runs.
  static void AddressReady(void* context, const char* url) {
    auto* self = static_cast<LWebSignInThread*>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_opened = url ? url : "";
  }

  std::string m_address, m_clientId, m_scope, m_extraName, m_extraValue;
  LOAuthAuthorization m_request;
  LWindow* m_window = nullptr;
  mutable std::mutex m_mutex;
  bool m_finished = false;
  // Starts as a failure value: 0 is success, 1 a cancelled sign-in, and anything else is reported
  // as failed.
  int m_rc = 2;
  std::string m_error;
  std::string m_opened;
  LOAuthGrant m_grant;
};

// ---- LWebViewControl ----

LWebViewControl::LWebViewControl() = default;
LWebViewControl::~LWebViewControl() { Stop(); }

void LWebViewControl::Create(LWindow* window, int id) {
  if (!window) return;
  LCreateLayoutTextInput(window, id, LEditFlagsOf({kLEditReadOnly}));
  m_window = window;
  m_id = id;
}

// For a window that already has a control with this number; nothing is created, and on false the
// earlier window and number stay.
bool LWebViewControl::Attach(LWindow* window, int id) {
  if (!window || !window->m_view || !LFindControl(window->m_view, id)) return false;
  m_window = window;
  m_id = id;
  return true;
}

// An earlier sign-in is stopped and joined before the new one begins, so two never run for one
// control. The thread object is on the heap, which keeps the pointers made in Prepare valid when
// ownership passes to m_thread.
void LWebViewControl::Navigate(const char* url) {
  Stop();
  m_failure.clear();
  auto thread = std::make_unique<LWebSignInThread>();
  std::string reason;
  if (!thread->Prepare(url, &reason)) {
    m_failure = reason;
    // Shown directly, because no thread was started that could queue the done command.
    ShowResult();
    return;
  }
  if (m_window) LSetControlText(m_window, m_id, thread->Address().c_str());
  m_thread = std::move(thread);
  m_thread->StartFor(m_window);
}

// Opens the address of the sign-in that is already waiting and does not start a new one, so the
// browser's answer still fits it. Before that address is known, or after the end, nothing happens.
void LWebViewControl::OpenAgain() {
  if (!m_thread || IsFinished()) return;
  std::string url = m_thread->OpenedAddress();
  if (url.empty()) return;
  LBlockingWaitHandler wait;
  (void)LOpenOAuthBrowser(&wait, url.c_str());
}

bool LWebViewControl::IsFinished() const {
  if (!m_failure.empty()) return true;
  return m_thread && m_thread->Finished(nullptr, nullptr);
}

// An address that could not be used comes first, then the thread's outcome. The text is empty
// while the sign-in runs and after success, so an empty text alone does not mean success.
std::string LWebViewControl::FailureText() const {
  if (!m_failure.empty()) return m_failure;
  int rc = 0;
  std::string error;
  if (!m_thread || !m_thread->Finished(&rc, &error) || rc == 0) return "";
  if (rc == 1) return "The sign-in was cancelled.";
  return error.empty() ? "The sign-in failed." : error;
}

const LOAuthGrant* LWebViewControl::Grant() const { return m_thread ? m_thread->Grant() : nullptr; }

// Empty while the sign-in runs, then either the code or the error text, so a reader can poll the
// title for the outcome.
void LWebViewControl::GetPageTitle(LLongString* out) const {
  out->Clear();
  if (const LOAuthGrant* grant = Grant()) {
    out->Append("Success code=");
    out->Append(grant->code.c_str());
  } else if (IsFinished()) {
    out->Append("Sign-in error: ");
    out->Append(FailureText().c_str());
  }
}

void LWebViewControl::GetURL(LLongString* out) const {
  out->Clear();
  if (!IsFinished()) return;
  const LOAuthGrant* grant = Grant();
  out->Append(grant ? grant->redirectUri.c_str() : "http://127.0.0.1/");
  if (grant) {
    out->Append("?code=");
    // The code is encoded again, since a character such as & or = in it would otherwise split the
    // query. The failure branch gives the same error for each kind of failure; the details are in
    // the title.
    for (const char* p = grant->code.c_str(); *p; ++p) LAppendUrlEncodedChar(*out, static_cast<unsigned char>(*p));
  } else {
    out->Append("?error=access_denied");
  }
}

// Keeps the thread object, so the outcome and the grant stay readable afterwards. Teardown reaches
// this more than once.
void LWebViewControl::Stop() {
  if (!m_thread) return;
  m_thread->StopAndWait();
}

void LWebViewControl::ShowResult() {
  if (!m_window) return;
  std::string failure = FailureText();
  // Only a failure replaces the waiting text; after success the status stays as it is.
  if (!failure.empty()) LSetControlText(m_window, kLWebBrowserStatus, failure.c_str());
}

// ---- LWebBrowserDialog ----

LWebBrowserDialog::~LWebBrowserDialog() {
  // The thread holds a pointer to this window and queues a command to it, so it is joined while
  // the window is still whole.
  m_webView.Stop();
  if (IsOpen()) Destroy();
}

void LWebBrowserDialog::OnCreate() {
  CenterOnScreen();
  LCreateLayoutStaticText(this, kLWebBrowserHeading, kHeading);
  LGuiFont bold;
  LGuiFontSetSystemFont(&bold, m_view, 0, kLGuiFontBold);
  LSetControlFont(this, kLWebBrowserHeading, bold);
  LCreateLayoutStaticText(this, kLWebBrowserStatus, kWaiting);
  m_webView.Create(this, kLWebViewControl);
  LCreateLayoutButton(this, kLWebBrowserOpenAgain, "Open Again");
  LCreateStandardButtons(this, false);
  // There is nothing to confirm here: the sign-in ends in the browser, and the user can only
  // cancel or open the page again.
  LShowControl(this, kLCmdOK, false);
  LSetDefaultButton(this, kLWebBrowserOpenAgain);
}

void LWebBrowserDialog::OnDestroy() {
  // Comes before the base teardown, so no command can be queued to a window that is being taken
  // down.
  m_webView.Stop();
  LResizableDialog::OnDestroy();
}

void LWebBrowserDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLWebBrowserOpenAgain:
      m_webView.OpenAgain();
      break;
    // Arrives through the command queue from the sign-in thread, so the controls are touched only
    // in the window's own command handling.
    case kLWebBrowserSignInDone:
      m_webView.ShowResult();
      break;
    default:
      LResizableDialog::OnCommand(command, extraDetail);
      return;
  }
  if (IsOpen() && IsVisible()) UpdateCommandStates();
}

// Stacks heading, status and address from the top and sets the buttons from the bottom right. With
// characters of 8 by 16 pixels the side margin is 16, the top margin 15, a row 20 and a gap 9, so
// the heading stands at y 15 and the status at 44.
void LWebBrowserDialog::OnSize(int, int, int width, int height) {
  float cw = m_charWidthPixels, ch = m_charHeightPixels;
  int m = LRoundHalfUp(2 * cw), t = LRoundHalfUp(0.94 * ch), row = LRoundHalfUp(1.23 * ch);
  int inner = std::max(0, width - 2 * m);
  int y = t;
  LSetControlRect(this, kLWebBrowserHeading, {m, y, inner, row});
  y += row + LRoundHalfUp(0.59 * ch);
  // Measured at the width it will get, because a wrapped text needs more than one row; the address
  // field below moves down with it.
  int statusH = std::max(row, LGetStaticTextHeight(this, kLWebBrowserStatus, inner));
  LSetControlRect(this, kLWebBrowserStatus, {m, y, inner, statusH});
  y += statusH + LRoundHalfUp(0.59 * ch);
  LSetControlRect(this, kLWebViewControl, {m, y, inner, row});
  // Open Again beside Cancel at the bottom right.
  int by = height - t - row;
  int cancelW = LGetCancelButtonWidth(this);
  int againW = std::max(LGetButtonControlWidth(this, kLWebBrowserOpenAgain), LRoundHalfUp(12 * cw));
  LSetControlRect(this, kLCmdCancel, {width - m - cancelW, by, cancelW, row});
  // At width 600 with 8 pixel characters and a Cancel width of 80, Cancel starts at 504; a gap of
  // 10 and the least width of 96 put Open Again at 398.
  LSetControlRect(this, kLWebBrowserOpenAgain,
                  {width - m - cancelW - LRoundHalfUp(1.25 * cw) - againW, by, againW, row});
}
