// The reply writer: sending, the page header and end, redirects, the escaped text of text areas,
// small status replies, and the mobile-browser test.
#include <cstring>

#include "foundation/text/format.h"
#include "net/socket_stream.h"
#include "web/server/web_request.h"

namespace {

constexpr const char kProductName[] = "Quillmere";
constexpr const char kVersionText[] = "v&nbsp;13.00";
constexpr const char kMakerNotice[] = "Varnholt Software";

}  // namespace

bool LWebRequest::Send(const void* data, uint64_t length, int timeoutMs) {
  if (length == 0) return true;
  if (!m_stream || m_sendFailed) {
    m_keepAlive = false;
    return false;
  }
  if (m_replyBuffer.size() + length > kReplyBufferBytes && !Flush()) return false;
  if (length <= kReplyBufferBytes) {
    if (m_replyBuffer.capacity() < kReplyBufferBytes) m_replyBuffer.reserve(kReplyBufferBytes);
    m_replyBuffer.append(static_cast<const char*>(data), static_cast<size_t>(length));
    if (timeoutMs > m_bufferTimeoutMs) m_bufferTimeoutMs = timeoutMs;
    return true;
  }
  if (m_stream->SendAll(m_connection, data, length, timeoutMs) != 0) {
    m_sendFailed = true;
    m_keepAlive = false;
    return false;
  }
  return true;
}

bool LWebRequest::Flush() {
  if (m_replyBuffer.empty()) return !m_sendFailed;
  const int timeoutMs = SendTimeout(m_bufferTimeoutMs, m_replyBuffer.size());
  const bool sent = m_stream->SendAll(m_connection, m_replyBuffer.data(), m_replyBuffer.size(), timeoutMs) == 0;
  m_replyBuffer.clear();
  m_bufferTimeoutMs = 0;
  if (!sent) {
    m_sendFailed = true;
    m_keepAlive = false;
  }
  return sent;
}

void LWebRequest::WritePageHeader(const char* navLinks, const char* title, const char* user, const char* style) {
  LLongString head(8192);
  head.Append("HTTP/1.1 200 OK\r\nConnection: close\r\nCache-Control: no-store\r\n");
  TakeReplyHeaders(head);
  head.AppendFormat("Content-Type: text/html; charset=utf-8\r\n\r\n<html><head><title>%s", kProductName);
  m_keepAlive = false;
  if (title && *title) head.AppendFormat(" - %H", title);
  head.Append(
      "</title><link href=s.css type='text/css' rel=stylesheet><link href=print.css type='text/css' media=print "
      "rel=stylesheet>");
  if (style && *style) head.AppendFormat("<style type='text/css'>%s</style>", style);
  if (LIsMobileBrowser(*this)) {
    head.Append("<meta name='viewport' content='width=device-width'></head><body>");
    if (navLinks && *navLinks)
      head.AppendFormat(
          "<div class=headernavlinks style='font-size: 16pt; line-height: 44px; margin-top: 3px'>%s</div>", navLinks);
  } else {
    head.Append("</head><body><table class=headertable border=0>");
    head.AppendFormat(
        "<tr class=headerrow1 style='height: %spx'><td class=headerapp style='font-size: %spt; cursor: pointer; "
        "cursor: hand' onclick=\"document.location='main'\" title='Click to go to the Main Page'>%H</td>",
        "44", "16", kProductName);
    head.AppendFormat("<td class=headertitle>%H</td>", title);
    if (navLinks && *navLinks) head.AppendFormat("<td class=headernavlinks>%s</td>", navLinks);
    head.AppendFormat("</tr><tr class=headerrow2><td class=headercopyright colspan=2>%s &middot; %H</td>", kVersionText,
                      kMakerNotice);
    if (user && *user) head.AppendFormat("<td class=headeruser colspan=3>Logged on as %H</td>", user);
    head.Append("</tr></table><br>");
  }
  bool keep = m_keepAlive;
  Send(head.c_str(), head.Length(), kShortSendMs);
  m_keepAlive = keep && m_keepAlive;
}

void LWebRequest::EndHtmlPage() { Send("</body></html>", 14, kShortSendMs); }

void LWebRequest::SendRedirect(const char* location) {
  LLongString clean;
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
  if (query.Length() >= 260) {
    SendRedirect("logon");
    return;
  }
  char encoded[260];
  LBoundedWriter writer{encoded, 0, sizeof encoded - 1};
  LAppendFormatToWriter(writer, "%U", query.c_str());
  encoded[writer.used] = 0;
  char location[1024];
  LFormatToBuffer(location, sizeof location, "logon?onok=%U%%3F%s", m_pageName.c_str(), encoded);
  SendRedirect(location);
}

void LWebRequest::SendStatus(const char* status, const char* body, bool close) {
  size_t length = body ? strlen(body) : 0;
  LLongString head(512);
  head.AppendFormat(
      "HTTP/1.1 %s\r\nContent-Length: %zu\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\n",
      status, length);
  if (close) {
    head.Append("Connection: close\r\n");
    m_keepAlive = false;
  }
  TakeReplyHeaders(head);
  head.Append("\r\n");
  if (body) head.Append(body);
  bool keep = m_keepAlive;
  Send(head.c_str(), head.Length(), kShortSendMs);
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

bool LIsMobileBrowser(const LWebRequest& request) {
  const char* agent = request.Header("User-Agent");
  if (!agent) agent = "";
  return strstr(agent, "iPhone") || (strstr(agent, "Android") && strstr(agent, "Mobile")) ||
         strstr(agent, "BlackBerry") || strstr(agent, "IEMobile") || strstr(agent, "Windows CE");
}
