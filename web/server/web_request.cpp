// The request object: headers, cookies, parameters, the session and its cookie.
#include "web/server/web_request.h"

#include <pthread.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/os/secrets.h"
#include "foundation/text/scanning.h"
#include "web/server/rate_limit.h"
#include "web/server/request_text.h"

namespace {

constexpr size_t kPreTokenLetters = 32;
constexpr size_t kNonceLetters = 22;

void LowerInto(LShortString& out, const char* name) {
  out = name;
  for (char* p = out.Buffer(); *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
}

// Every reply carries a script nonce: its letters come from random bytes of the system's generator
// that each thread takes a few hundred at a time, not from a call per reply. A byte is wiped once
// used. A process made by fork counts the fork and takes new bytes, so it never repeats its
// parent's nonces.
std::atomic<unsigned> g_webNonceForks{0};

struct WebNoncePool {
  unsigned char bytes[512];
  size_t at = sizeof bytes;
  unsigned forks = 0;
};
thread_local WebNoncePool t_webNoncePool;

bool WebNonceLetters(char* out, size_t count) {
  static std::once_flag counted;
  std::call_once(counted, [] { pthread_atfork(nullptr, nullptr, [] { g_webNonceForks.fetch_add(1); }); });
  WebNoncePool& pool = t_webNoncePool;
  size_t filled = 0;
  while (filled < count) {
    const unsigned forks = g_webNonceForks.load();
    if (pool.at >= sizeof pool.bytes || pool.forks != forks) {
      if (!LRandomBytes(pool.bytes, sizeof pool.bytes)) return false;
      pool.at = 0;
      pool.forks = forks;
    }
    const unsigned char byte = pool.bytes[pool.at];
    pool.bytes[pool.at++] = 0;
    // 234 = 9 * 26: bytes from 234 up are thrown away so that every letter is equally likely.
    if (byte >= 234) continue;
    out[filled++] = static_cast<char>('a' + byte % 26);
  }
  out[count] = 0;
  return true;
}

}  // namespace

LWebRequest::LWebRequest(LWaitHandler* connection, LSocketStream* stream, uint32_t clientAddress,
                         LWebSessionStore* sessions)
    : m_connection(connection), m_stream(stream), m_clientAddress(clientAddress), m_session(sessions) {
  static std::atomic<uint64_t> made{0};
  m_serial = made.fetch_add(1, std::memory_order_relaxed) + 1;
  LFormatIPv4(m_clientText, clientAddress);
}

LWebRequest::~LWebRequest() {
  (void)Flush();
  m_session.Save();
}

void LWebRequest::SetHeader(const char* name, const char* value) {
  LShortString lower;
  LowerInto(lower, name);
  m_headers.Set(lower.c_str(), value);
}

const char* LWebRequest::Header(const char* name) const {
  LShortString lower;
  LowerInto(lower, name);
  return m_headers.FindValue(lower.c_str());
}

void LWebRequest::ParseCookies(const char* header) { LParseCookieHeader(&m_cookies, header); }

bool LWebRequest::CreateSession(bool rememberMe) {
  if (!m_session.Create(rememberMe)) return false;
  LLongString line;
  line.AppendFormat("Set-Cookie: %s=%s; HttpOnly; SameSite=Lax; Path=/%s", kLSessionCookie, m_session.Id(),
                    m_tls ? "; Secure" : "");
  if (rememberMe) line.Append("; Max-Age=15768000");
  AddReplyHeader(line.c_str());
  return true;
}

void LWebRequest::EndSession() {
  m_session.End();
  LLongString line;
  line.AppendFormat("Set-Cookie: %s=; HttpOnly; SameSite=Lax; Path=/; Max-Age=0%s", kLSessionCookie,
                    m_tls ? "; Secure" : "");
  AddReplyHeader(line.c_str());
}

void LWebRequest::EnsurePreSessionToken() {
  if (!m_preToken.IsEmpty()) return;
  const char* cookie = LGetMapValue(m_cookies, kLPreSessionCookie, "");
  size_t n = strlen(cookie);
  bool wellFormed = n == kPreTokenLetters;
  for (size_t i = 0; wellFormed && i < n; ++i) wellFormed = cookie[i] >= 'a' && cookie[i] <= 'z';
  if (wellFormed) {
    m_preToken = cookie;
    return;
  }
  char letters[kPreTokenLetters + 1] = {};
  if (!LRandomLowercase(letters, kPreTokenLetters)) return;
  letters[kPreTokenLetters] = 0;
  m_preToken = letters;
  LLongString line;
  line.AppendFormat("Set-Cookie: %s=%s; HttpOnly; SameSite=Strict; Path=/%s", kLPreSessionCookie, letters,
                    m_tls ? "; Secure" : "");
  AddReplyHeader(line.c_str());
}

void LWebRequest::AddReplyHeader(const char* line) {
  for (const char* p = line; p && *p; ++p) {
    if (*p != '\r' && *p != '\n') m_replyHeaders.AppendChar(*p);
  }
  m_replyHeaders.Append("\r\n");
}

const char* LWebRequest::ScriptNonce() {
  if (m_nonce.IsEmpty()) {
    char letters[kNonceLetters + 1] = {};
    if (WebNonceLetters(letters, kNonceLetters)) m_nonce = letters;
  }
  return m_nonce.c_str();
}

void LWebRequest::TakeReplyHeaders(LLongString& out) {
  // Every reply writes these: plain appends, no format to read.
  out.Append(
      "X-Frame-Options: DENY\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: same-origin\r\n"
      "Content-Security-Policy: default-src 'self'; script-src 'self' 'nonce-");
  out.Append(ScriptNonce());
  out.Append(
      "'; script-src-attr 'none'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; "
      "base-uri 'none'; form-action 'self'; frame-ancestors 'none'\r\n");
  if (m_tls) out.Append("Strict-Transport-Security: max-age=31536000\r\n");
  // A reply after which the connection ends says so, so a client that reads it whole knows that
  // nothing follows it on this connection.
  if (!m_keepAlive) out.Append("Connection: close\r\n");
  if (m_replyHeaders.Length() > 0) {
    out.Append(m_replyHeaders.c_str());
    m_replyHeaders.Clear();
  }
}
