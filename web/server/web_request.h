#pragma once
// LWebRequest: one HTTP request on its connection thread, built by the connection thread, handed
// to the page handler and destroyed after the reply (which writes the session back). It carries
// the method, the request target, the decoded page name, the query and form parameters, the
// cookies, the headers, the client's address, the session, and the keep-alive flag; and it is the
// reply writer: everything a handler sends goes through its operations to the connection. Small pieces
// wait in a reply buffer of kReplyBufferBytes, so a page written in many small pieces leaves in few
// sends; the buffer goes out when it is full, on Flush, and when the request ends (before the
// session is written back). A handler that reads from the stream after writing calls Flush first.
//
// Header names compare without regard to letter case: they are stored lower-cased. Parameters may
// hold one name more than once (query and body); a look-up then finds one of them.
//
// Reply headers: every reply that the writer starts carries the security headers
// (X-Frame-Options: DENY, X-Content-Type-Options: nosniff, Referrer-Policy: same-origin, the
// Content-Security-Policy, and over TLS Strict-Transport-Security) and the headers queued with
// AddReplyHeader (a new session's Set-Cookie), which are sent once. The policy admits scripts of
// the site's own files and inline script elements that carry the request's nonce (ScriptNonce);
// the pages' event attributes and their script replies (run through Function) are allowed as well,
// until the pages' scripts all live in files.
//
// Failed sends are not reported to the handler: the writer stops that piece, clears keep-alive so
// the connection ends after the handler, and later pieces fail the same way. A piece that waits in
// the buffer counts as sent; its failure shows at the flush that carries it.
//
// Thread safety: a request belongs to its connection thread.

#include <cstdint>
#include <string>

#include "foundation/text/format.h"
#include "foundation/text/string.h"
#include "foundation/text/string_map.h"
#include "web/server/form_fields.h"
#include "web/server/web_session.h"

class LSocketStream;
class LWaitHandler;
class LWebServer;

// The name of the session cookie.
inline constexpr const char kLSessionCookie[] = "quillmere_sess";
// The name of the pre-session token's cookie.
inline constexpr const char kLPreSessionCookie[] = "quillmere_pre";

class LWebRequest {
 public:
  // Time-outs of the writer, milliseconds.
  static constexpr int kLongSendMs = 60000;
  static constexpr int kShortSendMs = 20000;
  // Pieces are gathered up to this many bytes before they are sent.
  static constexpr size_t kReplyBufferBytes = 32768;

  LWebRequest(LWaitHandler* connection, LSocketStream* stream, uint32_t clientAddress, LWebSessionStore* sessions);
  ~LWebRequest();
  LWebRequest(const LWebRequest&) = delete;
  LWebRequest& operator=(const LWebRequest&) = delete;

  // ---- What was asked ----
  int Method() const { return m_method; }
  void SetMethod(int method) { m_method = method; }
  // The target as it appeared in the request line, query included.
  const char* Target() const { return m_target.c_str(); }
  void SetTarget(const char* target) { m_target.AssignText(target); }
  // The decoded path without its leading '/' and without the query.
  const char* PageName() const { return m_pageName.c_str(); }
  void SetPageName(const char* name) { m_pageName = name; }
  uint32_t ClientAddress() const { return m_clientAddress; }
  // "a.b.c.d".
  const char* ClientAddressText() const { return m_clientText; }
  bool IsTls() const { return m_tls; }
  void SetTls(bool tls) { m_tls = tls; }
  // The server whose connection thread serves the request (its rate-limit tables and settings);
  // null for a request made outside a server.
  LWebServer* Server() const { return m_server; }
  void SetServer(LWebServer* server) { m_server = server; }
  // A number no other request object of the process has had (never 0): what a helper found out
  // for one request can be kept for the rest of that request under it.
  uint64_t Serial() const { return m_serial; }

  LStringMap& Params() { return m_params; }
  const LStringMap& Params() const { return m_params; }
  LStringMap& Cookies() { return m_cookies; }
  LStringMap& Headers() { return m_headers; }

  // Stores a header (the name lower-cased; a repeated name keeps the last value).
  void SetHeader(const char* name, const char* value);
  // The value of a header (any letter case), or null when absent.
  const char* Header(const char* name) const;
  // Adds the pairs of a Cookie header to the cookies.
  void ParseCookies(const char* header);

  // The request's form fields, read as every form is (form_fields.h): the text, or defaultText
  // when absent; the value as a 32-bit or a 64-bit integer; the value as a flag.
  const char* Param(const char* name, const char* defaultText = "") const {
    return LGetMapValue(m_params, name, defaultText);
  }
  int ParamInt(const char* name, int defaultValue) const { return LGetMapInt(m_params, name, defaultValue); }
  int64_t ParamInt64(const char* name, int64_t defaultValue) const { return LGetMapInt64(m_params, name, defaultValue); }
  bool ParamFlag(const char* name, bool defaultValue) const { return LGetMapFlag(m_params, name, defaultValue); }

  // ---- Session ----
  LWebSession& Session() { return m_session; }
  const LWebSession& Session() const { return m_session; }
  // Creates a new session (LWebSession::Create) and queues its cookie: "Set-Cookie:
  // quillmere_sess=ID; HttpOnly; SameSite=Lax; Path=/" with "; Secure" over TLS. False when the
  // session could not be made.
  bool CreateSession(bool rememberMe);
  // Ends the session and queues a cookie that expires it in the browser.
  void EndSession();
  // The browser's pre-session token (cookie kLPreSessionCookie, 32 letters a-z), empty when it has
  // none. The token that forms answered before a session carry.
  const char* PreSessionToken() const { return m_preToken.c_str(); }
  // Takes the pre-session token from the cookie, or makes one and queues its cookie
  // ("HttpOnly; SameSite=Strict; Path=/", "; Secure" over TLS).
  void EnsurePreSessionToken();
  // The token a form of this reply carries: the session's, or the pre-session token without one.
  const char* FormToken() const { return m_session.IsValid() ? m_session.CsrfToken() : m_preToken.c_str(); }
  // True when the page registry admitted this request as a data change (see LWebPageRegistry::
  // Admit): a page that changes data only in part asks this and never checks the token or the
  // user itself.
  bool MayChangeData() const { return m_mayChangeData; }
  void SetMayChangeData(bool may) { m_mayChangeData = may; }

  // ---- Connection ----
  bool KeepAlive() const { return m_keepAlive; }
  void SetKeepAlive(bool on) { m_keepAlive = on; }
  LWaitHandler* Connection() const { return m_connection; }
  LSocketStream* Stream() const { return m_stream; }

  // The nonce that this reply's inline script elements carry (nonce='...'): 22 random letters,
  // made on first use; empty when the random source failed (no inline script then runs).
  const char* ScriptNonce();

  // ---- Reply writer ----
  // Queues one header line (without its CR LF) for the next reply head; CR and LF are removed.
  void AddReplyHeader(const char* line);
  // The security headers, "Connection: close" when keep-alive is off, and the queued headers, each
  // ending in CR LF, appended to out; the queue is emptied. Every reply head the writer or the file
  // server sends includes this, so a connection that ends after the reply says so in it.
  void TakeReplyHeaders(LLongString& out);

  // Formats with the system's formatter (%s %H %J %U %V and the number conversions; the format must
  // be a constant of the program) and sends it all; time-out 60 s plus 1 ms per byte. Returns the
  // length of the formatted text.
  template <typename... Args>
  uint64_t Printf(const char* format, const Args&... args) {
    return FormatAndSend(kLongSendMs, format, args...);
  }
  // The same with a time-out of 20 s plus 1 ms per byte.
  template <typename... Args>
  uint64_t PrintfShortTimeout(const char* format, const Args&... args) {
    return FormatAndSend(kShortSendMs, format, args...);
  }
  // base plus 1 ms per byte, capped at a day.
  static int SendTimeout(int baseMs, uint64_t length) {
    return static_cast<int>(length > 86400000u ? 86400000u + baseMs : length + baseMs);
  }
  // Sends bytes as they are (through the reply buffer); false when the send failed (keep-alive is
  // then cleared). The time-out bounds the sending of this piece; a flush gets the longest time-out
  // of the pieces it carries plus 1 ms per byte.
  bool Send(const void* data, uint64_t length, int timeoutMs);
  // Sends head and then body as two Sends would; when nothing waits in the reply buffer, both
  // leave at once in one system call (on a plain connection), the body not copied into the buffer.
  bool SendHeadAndBody(const void* head, size_t headLength, const void* body, uint64_t length, int timeoutMs);
  // Sends what waits in the reply buffer; true when nothing waits or it all went out. A reply
  // begun with SendOpenHead goes out whole here, its length counted (the server flushes once a
  // handler has returned).
  bool Flush();
  // Sends what is buffered and the reply's head, then length bytes of the file fd from offset
  // straight from the file, the head with the file's first bytes where the connection takes them
  // at once: 0 sent, 1 failed (keep-alive then ends, as with Send), -1 at once with nothing sent
  // for a TLS connection or an open reply, whose caller sends head and bytes itself.
  int SendFileRange(const char* head, size_t headLength, int fd, uint64_t offset, uint64_t length, int timeoutMs);
  // Sends the head of a reply whose body length the writer does not know yet: head holds the
  // status line and the header lines (TakeReplyHeaders' among them), each ending in CR LF, without
  // the blank line. The body is gathered (up to kOpenBodyBytes) and sent by Flush with its
  // Content-Length, so a client tells a whole reply from a cut one and, with keep-alive, the
  // connection carries the next request; past that size the head goes out at once with
  // "Connection: close" and keep-alive is cleared, as the end of the connection then ends the body.
  void SendOpenHead(const LLongString& head, int timeoutMs);
  // The largest body gathered for its Content-Length.
  static constexpr size_t kOpenBodyBytes = 4 << 20;

  // The status line, headers (Cache-Control: no-store, the security and queued headers; see
  // SendOpenHead), the HTML head, the top bar (LAppendTopBar), the row of page links and the page's
  // heading, leaving the page's main element open for the content (EndHtmlPage closes it). navLinks
  // is HTML and written as it is; title and user are escaped; style is written into a style element.
  void WritePageHeader(const char* navLinks, const char* title, const char* user, const char* style);
  // Closes the main element of WritePageHeader, the body and the document.
  void EndHtmlPage();
  // 302 to location (CR and LF removed); keep-alive is left as it is.
  void SendRedirect(const char* location);
  // 302 to the logon page with this page and its parameters as the way back.
  void RedirectToLogon();
  // A small complete reply: status line (e.g. "403 Forbidden"), the security and queued headers,
  // Content-Type text/plain, the body; with close, "Connection: close" and keep-alive cleared.
  void SendStatus(const char* status, const char* body, bool close);
  // The same for a small HTML page, with Cache-Control: no-store.
  void SendPage(const char* status, const char* html);

 private:
  template <typename... Args>
  uint64_t FormatAndSend(int baseMs, const char* format, const Args&... args) {
    // One text of the request serves every piece, so a page of many pieces allocates it once.
    m_formatText.Clear();
    m_formatText.AppendFormat(format, args...);
    const uint64_t length = m_formatText.Length();
    Send(m_formatText.c_str(), length, SendTimeout(baseMs, length));
    return length;
  }

  LWaitHandler* m_connection;
  LSocketStream* m_stream;
  LStringMap m_params;
  LStringMap m_cookies;
  LStringMap m_headers;
  LShortString m_pageName;
  uint32_t m_clientAddress;
  char m_clientText[16];
  LLongString m_target;
  LWebSession m_session;
  LShortString m_preToken;
  LShortString m_nonce;
  LLongString m_replyHeaders;
  LLongString m_formatText;  // FormatAndSend's
  // Sends the head of an open reply with "Connection: close" and what the body gathered so far;
  // the rest of the body streams.
  bool CloseOpenReply();
  // Ends the reply buffer's send: empties it, and on a failure marks the reply failed and the
  // connection for closing. What was sent.
  bool EndBufferedSend(bool sent);
  // Marks the reply failed and the connection for closing when a send did not go. What was sent.
  bool NoteSent(bool sent);

  std::string m_replyBuffer;
  std::string m_openHead;  // the head of an open reply whose body is being gathered
  bool m_open = false;
  int m_bufferTimeoutMs = 0;
  bool m_sendFailed = false;
  LWebServer* m_server = nullptr;
  uint64_t m_serial;
  int m_method = 0;
  bool m_keepAlive = false;
  bool m_tls = false;
  bool m_mayChangeData = false;
};

// The document type and head of a page (character set, title "Quillmere - title", the viewport of
// phones, the one style sheet, the page's own style element when style is not empty) and the
// opening body tag.
void LAppendHtmlHead(LLongString& out, const char* title, const char* style);
// The top bar of every page: the product (a link to the main page), the session's business, and
// with a user the user's name and the Log Off button, then the section links (LSetSectionLinksWriter).
void LAppendTopBar(LLongString& out, const LWebRequest& request, const char* user);
// Writes the sections of the main page as the navigation of every page of a logged-on user
// (registered by the pages that own the main page; without one, pages carry none).
using LSectionLinksWriter = void (*)(LLongString& out, const LWebRequest& request);
void LSetSectionLinksWriter(LSectionLinksWriter writer);
// The "Log Off" button: a POST form with the session's token (log-off changes data).
void LAppendLogOffButton(LLongString& out, const LWebRequest& request);

// True for the user agents of phones ("iPhone"; "Android" with "Mobile"; "BlackBerry"; "IEMobile";
// "Windows CE").
bool LIsMobileBrowser(const LWebRequest& request);

// Refuses the request for its rate: "429 Too Many Requests" with "Retry-After: seconds" and a line
// saying when to try again; the connection is closed (a body may still be in it).
void LSendRetryLater(LWebRequest& request, int seconds);
