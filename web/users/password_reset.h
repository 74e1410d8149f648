#pragma once
// The lost-password reset of web accounts: a request mails a single-use link to the account's own
// address, and only following that link (within 30 minutes) sets a new password. The account keeps
// only the SHA-256 digest of the link's token (fields ResetTokenHash and ResetTokenTime), so a
// copy of the table gives no usable link. Requests are limited per account: while a mailed link is
// younger than the pause, no second mail goes out.
//
// Thread safety: any thread; the token is taken and used under the record's exclusive lock, so two
// uses of one link at once change the password once.

#include <cstdint>
#include <string>

inline constexpr int64_t kLResetTokenLifetimeSeconds = 1800;
inline constexpr int64_t kLResetRequestPauseSeconds = 300;

enum class LResetRequestResult { kMailed, kNoAccount, kTooSoon, kFailed };

// The addresses the mailed links start with: base for requests over plain HTTP
// ("http://host:port/"), secureBase for requests over TLS (the public "https://name/"); set by the
// service from its web access settings, by tests from their server. Empty until set.
void LSetWebLinkBase(const char* base, const char* secureBase = "");
// The base for a request over TLS (secure) or plain HTTP.
std::string LWebLinkBase(bool secure = false);

// For an existing, enabled account of email: a new token, its digest and time stored, and the mail
// with the link queued on the background sender. A request over TLS (secure) mails a link with the
// public https address, never a plain one: without that address it fails. Callers answer every
// result the same way.
LResetRequestResult LRequestWebPasswordReset(const char* email, bool secure = false);

enum class LResetUseResult { kChanged, kInvalid, kPasswordShort };

// Sets password on the account key when token is the account's unexpired token; the token is then
// gone and the user's sessions are ended. kInvalid for a wrong, used or expired token.
LResetUseResult LUseWebPasswordReset(const char* key, const char* token, const char* password,
                                     const char* sessionFolder);

// The text of the reset mail (for the sender and the tests).
std::string LFormatResetMailBody(const char* key, const char* link);
