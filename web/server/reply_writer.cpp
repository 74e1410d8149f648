// The reply writer: sending, the page header and end, redirects, the escaped text of text areas,
// small status replies, and the mobile-browser test.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "foundation/text/format.h"
#include "net/socket_stream.h"
#include "web/server/web_request.h"

namespace {

constexpr const char kProductName[] = "Quillmere";
constexpr const char kVersionText[] = "v&nbsp;13.00";
constexpr const char kMakerNotice[] = "Varnholt Software";

}  // namespace

// Bytes take one of three ways: gathered behind an open head, added to the reply buffer, or sent
// at once. For gathered or buffered bytes true means accepted, not delivered; a failure shows in
// the later Flush or Send that carries them. While m_sendFailed is set, nothing more is tried.
bool LWebRequest::Send(const void* data, uint64_t length, int timeoutMs) {
  if (length == 0) return true;
  if (!m_stream || m_sendFailed) {
    m_keepAlive = false;
    return false;
  }
  if (m_open) {
    if (m_replyBuffer.size() + length <= kOpenBodyBytes) {
      m_replyBuffer.append(static_cast<const char*>(data), static_cast<size_t>(length));
      // The buffer leaves in one send later, so it keeps the longest timeout asked for by any
      // piece in it.
      if (timeoutMs > m_bufferTimeoutMs) m_bufferTimeoutMs = timeoutMs;
      return true;
    }
    // The body has outgrown what may be gathered. The head and the body so far go out without a
    // length, and this piece continues below as plain reply bytes, since m_open is now false.
    if (!CloseOpenReply()) return false;
  }
  if (length > kReplyBufferBytes && !m_replyBuffer.empty()) {
    // What waits and the large piece leave together.
    const int waitingMs = SendTimeout(m_bufferTimeoutMs, m_replyBuffer.size());
    // One call keeps the waiting bytes ahead of the new ones and saves copying the large piece.
    // The two time allowances add up because both parts leave in it.
    return EndBufferedSend(m_stream->SendAllPair(m_connection, m_replyBuffer.data(), m_replyBuffer.size(), data,
                                                 length, waitingMs + timeoutMs) == 0);
  }
  // What waits must go first, or the reply's bytes would change order.
  if (m_replyBuffer.size() + length > kReplyBufferBytes && !Flush()) return false;
  if (length <= kReplyBufferBytes) {
    if (m_replyBuffer.capacity() < kReplyBufferBytes) m_replyBuffer.reserve(kReplyBufferBytes);
    m_replyBuffer.append(static_cast<const char*>(data), static_cast<size_t>(length));
    if (timeoutMs > m_bufferTimeoutMs) m_bufferTimeoutMs = timeoutMs;
    return true;
  }
  // Only a piece larger than the buffer, with nothing waiting, gets here.
  return NoteSent(m_stream->SendAll(m_connection, data, length, timeoutMs) == 0);
}

bool LWebRequest::SendHeadAndBody(const void* head, size_t headLength, const void* body, uint64_t length,
                                  int timeoutMs) {
  // Joining the two directly is only right when nothing waits before them and both have bytes. In
  // the other cases Send keeps the order, skips empty parts and reports an earlier failure.
  if (!m_stream || m_sendFailed || m_open || !m_replyBuffer.empty() || headLength == 0 || length == 0)
    return Send(head, headLength, timeoutMs) && Send(body, length, timeoutMs);
  return NoteSent(m_stream->SendAllPair(m_connection, head, headLength, body, length, timeoutMs) == 0);
}

// The head must come without a Content-Length and without its closing blank line: Flush adds both
// once the body is complete, or CloseOpenReply ends it with Connection: close. The Flush here also
// finishes an earlier open reply, so the buffer is empty and its size later equals the new body's
// length.
void LWebRequest::SendOpenHead(const LLongString& head, int timeoutMs) {
  (void)Flush();
  m_openHead.assign(head.c_str(), head.Length());
  m_open = true;
  if (timeoutMs > m_bufferTimeoutMs) m_bufferTimeoutMs = timeoutMs;
}

// Gives up on a Content-Length: the client finds the end of the body by the connection closing, so
// keep-alive has to go.
bool LWebRequest::CloseOpenReply() {
  // Cleared before the Send calls below, which would otherwise gather the head as if it were body.
  m_open = false;
  m_keepAlive = false;
  std::string body;
  // The body is moved aside so that the head enters an empty buffer and stays in front of it.
  body.swap(m_replyBuffer);
  if (m_openHead.find("\r\nConnection: close\r\n") == std::string::npos) m_openHead.append("Connection: close\r\n");
  m_openHead.append("\r\n");
  const bool sent = Send(m_openHead.data(), m_openHead.size(), SendTimeout(kShortSendMs, m_openHead.size())) &&
                    Send(body.data(), body.size(), SendTimeout(kShortSendMs, body.size()));
  m_openHead.clear();
  return sent;
}

// Returns 0 when sent, 1 when the send failed, and -1 when this way cannot be used (no stream,
// TLS, or an open reply). At -1 nothing has been sent or changed, so LSendWebFile goes on to read
// the file and use Send.
int LWebRequest::SendFileRange(const char* head, size_t headLength, int fd, uint64_t offset, uint64_t length,
                                int timeoutMs) {
  if (!m_stream || m_stream->IsTls() || m_open) return -1;
  if (m_sendFailed) {
    m_keepAlive = false;
    return 1;
  }
  // What waits and the head leave with the file's first bytes.
  int leadMs = SendTimeout(kShortSendMs, headLength);
  if (!m_replyBuffer.empty()) {
    m_replyBuffer.append(head, headLength);
    // Taken after the append, which may move the buffer. The head now points into m_replyBuffer,
    // so the buffer must stay untouched until SendFileAfter has returned; EndBufferedSend clears
    // it then.
    head = m_replyBuffer.data();
    headLength = m_replyBuffer.size();
    leadMs = SendTimeout(m_bufferTimeoutMs > kShortSendMs ? m_bufferTimeoutMs : kShortSendMs, headLength);
  }
  const int rc = m_stream->SendFileAfter(m_connection, head, headLength, fd, offset, length,
                                         leadMs + SendTimeout(timeoutMs, length));
  return EndBufferedSend(rc == 0) ? 0 : 1;
}

// Completes an open reply or sends what waits. An open reply with 1234 gathered bytes gets
// "Content-Length: 1234" and the blank line that ends its head.
bool LWebRequest::Flush() {
  if (m_open) {
    m_open = false;
    char length[48];
    snprintf(length, sizeof length, "Content-Length: %zu\r\n\r\n", m_replyBuffer.size());
    m_openHead.append(length);
    if (!m_stream || m_sendFailed) {
      m_openHead.clear();
      return EndBufferedSend(false);
    }
    // The head and the gathered body leave together, the body not moved behind the head.
    const int timeoutMs = SendTimeout(m_bufferTimeoutMs, m_openHead.size() + m_replyBuffer.size());
    const bool sent = m_replyBuffer.empty()
                          ? m_stream->SendAll(m_connection, m_openHead.data(), m_openHead.size(), timeoutMs) == 0
                          : m_stream->SendAllPair(m_connection, m_openHead.data(), m_openHead.size(),
                                                  m_replyBuffer.data(), m_replyBuffer.size(), timeoutMs) == 0;
    m_openHead.clear();
    return EndBufferedSend(sent);
  }
  // With nothing to send, the answer still tells whether an earlier send failed.
  if (m_replyBuffer.empty()) return !m_sendFailed;
  const int timeoutMs = SendTimeout(m_bufferTimeoutMs, m_replyBuffer.size());
  return EndBufferedSend(m_stream->SendAll(m_connection, m_replyBuffer.data(), m_replyBuffer.size(), timeoutMs) == 0);
}

// The buffer is emptied after a failure too: part of it may already have left, so it must not be
// sent again. The timeout starts anew for the next bytes.
bool LWebRequest::EndBufferedSend(bool sent) {
  m_replyBuffer.clear();
  m_bufferTimeoutMs = 0;
  return NoteSent(sent);
}

// A failure sticks: a later success does not clear m_sendFailed.
bool LWebRequest::NoteSent(bool sent) {
  if (!sent) {
    m_sendFailed = true;
    m_keepAlive = false;
  }
  return sent;
}

// The head is opened first, so all markup from here on is gathered as its body until Flush.
// navLinks and style go in as ready markup and CSS; any foreign text in them must have been
// escaped by the caller.
void LWebRequest::WritePageHeader(const char* navLinks, const char* title, const char* user, const char* style) {
  LLongString head(1024);
  head.Append("HTTP/1.1 200 OK\r\nCache-Control: no-store\r\n");
  TakeReplyHeaders(head);
  head.Append("Content-Type: text/html; charset=utf-8\r\n");
  SendOpenHead(head, kShortSendMs);
  head.Clear();
  LAppendHtmlHead(head, title, style);
  LAppendTopBar(head, *this, user);
  if (navLinks && *navLinks) head.AppendFormat("<nav class='toplinks noprint' aria-label='Page links'>%s</nav>", navLinks);
  head.Append("<main class=page>");
  if (title && *title) head.AppendFormat("<h1 class=pagetitle>%H</h1>", title);
  Send(head.c_str(), head.Length(), kShortSendMs);
}

// 21 is the length of the three closing tags, 7 bytes each. The reply is not flushed here.
void LWebRequest::EndHtmlPage() { Send("</main></body></html>", 21, kShortSendMs); }

void LAppendHtmlHead(LLongString& out, const char* title, const char* style) {
  out.AppendFormat("<!DOCTYPE html><html lang=en><head><meta charset=utf-8><title>%s", kProductName);
  if (title && *title) out.AppendFormat(" - %H", title);
  // events.js has no defer, so it runs before the body is parsed; fields.js waits until the
  // document has been parsed.
  out.Append(
      "</title><meta name=viewport content='width=device-width, initial-scale=1'><link href=s.css rel=stylesheet>"
      "<link rel=icon href=favicon.svg type='image/svg+xml'>"
      "<script src=events.js></script><script src=fields.js defer></script>");
  if (style && *style) out.AppendFormat("<style>%s</style>", style);
  out.Append("</head><body>");
}

namespace {

std::atomic<LSectionLinksWriter> g_sectionLinks{nullptr};

}  // namespace

void LSetSectionLinksWriter(LSectionLinksWriter writer) { g_sectionLinks.store(writer); }

void LAppendTopBar(LLongString& out, const LWebRequest& request, const char* user) {
  out.AppendFormat("<header class=topbar><a class=product href=main title='Click to go to the Main Page'>%H</a>",
                   kProductName);
  const char* business = request.Session().GetValue("business");
  if (business && *business) out.AppendFormat("<span class=business>%H</span>", business);
  if (user && *user) {
    out.AppendFormat("<span class=user>Logged on as %H</span>", user);
    // The button's form carries the session's token, so a user name without a valid session is
    // shown without it.
    if (request.Session().IsValid()) LAppendLogOffButton(out, request);
  }
  out.Append("</header>");
  // Loaded once, so the pointer tested is the one called even if another thread stores a new one
  // in between.
  const LSectionLinksWriter sections = g_sectionLinks.load();
  if (sections && user && *user && request.Session().IsValid() && *request.Session().GetValue("business"))
    sections(out, request);
}

void LAppendLogOffButton(LLongString& out, const LWebRequest& request) {
  out.AppendFormat(
      "<form method=post action=logoff class=logoff><input type=hidden name=csrftoken value='%A'>"
      "<button type=submit class=toptext>Log Off</button></form>",
      request.Session().CsrfToken());
}

void LWebRequest::SendRedirect(const char* location) {
  LLongString clean;
  // Line breaks are dropped, as they would end the Location line and let the rest pass as further
  // headers: "main\r\nX: 1" becomes "mainX: 1".
  for (const char* p = location; p && *p; ++p) {
    if (*p != '\r' && *p != '\n') clean.AppendChar(*p);
  }
  LLongString head(1024);
  head.AppendFormat("HTTP/1.1 302 Found\r\nLocation: %s\r\nContent-Length: 0\r\nCache-Control: no-store\r\n",
                    clean.c_str());
  TakeReplyHeaders(head);
  head.Append("\r\n");
  Send(head.c_str(), head.Length(), SendTimeout(kShortSendMs, head.Length()));
}

void LWebRequest::RedirectToLogon() {
  LLongString query;
  m_params.ToUrlEncoded(query);
  // A query too long for the buffer is left out altogether, not cut into a different one.
  if (query.Length() >= 260) {
    SendRedirect("logon");
    return;
  }
  char encoded[260];
  LBoundedWriter writer{encoded, 0, sizeof encoded - 1};
  LAppendFormatToWriter(writer, "%U", query.c_str());
  encoded[writer.used] = 0;
  char location[1024];
  // The page, "?" and query travel as the single value of onok, so the "?" is written as %3F. The
  // query was encoded above and goes in with %s; %U would encode it twice.
  LFormatToBuffer(location, sizeof location, "logon?onok=%U%%3F%s", m_pageName.c_str(), encoded);
  SendRedirect(location);
}

void LWebRequest::SendStatus(const char* status, const char* body, bool close) {
  size_t length = body ? strlen(body) : 0;
  LLongString head(512);
  head.AppendFormat(
      "HTTP/1.1 %s\r\nContent-Length: %zu\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n",
      status, length);
  if (close) m_keepAlive = false;
  TakeReplyHeaders(head);
  head.Append("\r\n");
  if (body) head.Append(body);
  bool keep = m_keepAlive;
  Send(head.c_str(), head.Length(), kShortSendMs);
  // Send clears the flag when it fails or when an open reply had to be closed, and that must not
  // be undone.
  m_keepAlive = keep && m_keepAlive;
}

void LWebRequest::SendPage(const char* status, const char* html) {
  size_t length = html ? strlen(html) : 0;
  LLongString head(512);
  head.AppendFormat(
      "HTTP/1.1 %s\r\nContent-Length: %zu\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n",
      status, length);
  TakeReplyHeaders(head);
  head.Append("\r\n");
  if (html) head.Append(html);
  Send(head.c_str(), head.Length(), kShortSendMs);
}

void LSendRetryLater(LWebRequest& request, int seconds) {
  if (seconds < 1) seconds = 1;
  char line[64];
  LFormatToBuffer(line, sizeof line, "Retry-After: %d", seconds);
  request.AddReplyHeader(line);
  char body[160];
  // From 120 seconds on, the text rounds up to minutes so that nobody is told to return too early:
  // 119 stays "119 seconds", 120 gives 2 minutes, 121 gives 3. The header keeps the exact seconds.
  LFormatToBuffer(body, sizeof body, "Too many requests in a short time. Please try again in %d %s.\n",
                  seconds < 120 ? seconds : (seconds + 59) / 60, seconds < 120 ? "seconds" : "minutes");
  request.SendStatus("429 Too Many Requests", body, true);
}

bool LIsMobileBrowser(const LWebRequest& request) {
  const char* agent = request.Header("User-Agent");
  if (!agent) agent = "";
  // Android tablets usually leave out "Mobile", so "Android" alone does not count.
  return strstr(agent, "iPhone") || (strstr(agent, "Android") && strstr(agent, "Mobile")) ||
         strstr(agent, "BlackBerry") || strstr(agent, "IEMobile") || strstr(agent, "Windows CE");
}
