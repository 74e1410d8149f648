#pragma once
// The SMTP client: one message delivered to the user's mail account server (STARTTLS or implicit
// TLS, AUTH LOGIN or XOAUTH2) or straight to each recipient's mail exchanger, and the connection
// test of the e-mail settings. Every call blocks its thread; waits, status lines, progress and
// failure texts go through the caller's wait handler.
//
// Results: 0 done, 1 cancelled, 2 failed; by the time 2 is returned a text that says why (with the
// server's own reply where there is one) has been reported through the wait handler.
//
// Credentials never travel unencrypted: a session that would authenticate upgrades to TLS first
// and ends before AUTH when the server offers no STARTTLS or the handshake fails. A message is
// sent whole or not at all: a refused recipient, an invalid address, a header with a line break,
// a missing sender or an unreadable attachment stops it before DATA.
//
// Any thread; sessions share nothing, so several may run at once.

#include <cstdint>

#include "foundation/text/string.h"

class LWaitHandler;
class LSocketStream;

// Time limits of a session in milliseconds (tests shorten them).
struct LSmtpTimeouts {
  int connectMs = 60000;
  int commandMs = 20000;
  int dataMs = 30000;
  int replyMs = 60000;
  int ehloReplyMs = 40000;
  // Pause before the second round of connect attempts of a direct delivery.
  unsigned directRetryPauseMs = 5000;
};

struct LSmtpJob {
  const char* to = "";       // one or several addresses separated by commas
  const char* from = "";     // sender address; required
  const char* subject = "";  // UTF-8
  const char* body = "";     // UTF-8 plain text
  const char* htmlBody = "";
  const char* const* attachments = nullptr;
  uint64_t attachmentCount = 0;
  const char* host = "";      // "host" or "host:port"; empty for direct delivery
  const char* userName = "";  // empty: no authentication
  const char* password = "";
  bool fallBackToDirect = false;
  bool useTls = false;
  LSmtpTimeouts timeouts;
};

struct LSmtpTestRecord {
  const char* host = "";
  const char* userName = "";
  const char* password = "";
  const char* from = "";
  bool useTls = false;
  LSmtpTimeouts timeouts;
};

// Source of OAuth access tokens for the XOAUTH2 step; the sign-in code registers one at start-up.
class LSmtpOAuthTokens {
 public:
  // Makes sure a valid access token for host exists (refreshing it if need be): 0, 1 or 2.
  virtual int EnsureToken(LWaitHandler* wait, const char* host) = 0;
  // The cached access token for host; false when there is none.
  virtual bool GetAccessToken(const char* host, LStringLongTemplate<char>* token) = 0;

 protected:
  ~LSmtpOAuthTokens() = default;
};
// Installs the token source (null removes it). Without one, OAuth hosts fail with a text.
void LSetSmtpOAuthTokens(LSmtpOAuthTokens* tokens);
// The installed token source; null when none is.
LSmtpOAuthTokens* LGetSmtpOAuthTokens();

[[nodiscard]] int LSmtpSendMessage(LWaitHandler* wait, const LSmtpJob& job);
[[nodiscard]] int LSmtpTestSettings(LWaitHandler* wait, const LSmtpTestRecord& test);

// One reply: lines until one whose fourth character is not '-'. *code is the leading number of
// the last line (0 when it has none). text (may be null) gets the replies' words after their codes,
// joined by blanks, at most 259 bytes. 0, or the receive's 1 or 2; a reply of more than 256 lines
// fails with 2.
[[nodiscard]] int LSmtpReadReply(LWaitHandler* wait, LSocketStream* stream, int* code,
                                 LStringShortTemplate<char>* text, int timeoutMs = 60000);
// The same, also telling whether the reply offers STARTTLS, and (eightBitMime not null) 8BITMIME.
[[nodiscard]] int LSmtpReadEhloReply(LWaitHandler* wait, LSocketStream* stream, bool* startTls, int* code,
                                     LStringShortTemplate<char>* text, int timeoutMs = 40000,
                                     bool* eightBitMime = nullptr);
// The name given in EHLO/HELO: the DNS name of the machine's private IPv4 address, else the
// canonical name of its host name, each only when fully qualified (it holds a dot), else that
// address as an address literal ("[192.168.1.20]"), else "[127.0.0.1]". Only host-name characters
// and an address literal's brackets ever appear.
void LGetHeloHostName(LStringShortTemplate<char>* out);
// True for the SMTP hosts of the OAuth providers.
bool LIsOAuthSmtpHost(const char* host);
