// Lost-password links: the token made and mailed, and its one use.
#include "web/users/password_reset.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <mutex>

#include "foundation/os/secrets.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string.h"
#include "net/mail/background_sender.h"
#include "web/users/web_accounts.h"

namespace {

// A reset request stores a digest and time in the account's record and queues a mail carrying the
// token itself; following the link digests the token again and compares it with the stored one.
// Both halves make their decision inside a change object's Apply, on the record as it stands then,
// and the caller reads the outcome from the object's public member afterwards. The link bases are
// the only state kept here between calls.
std::mutex g_linkMutex;
std::string g_linkBase;
std::string g_secureLinkBase;

// Both the length made for a new link and the exact length a followed link must have.
constexpr size_t kTokenLetters = 32;

std::string Digest(const char* token) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(token, strlen(token), digest, &length, EVP_sha256(), nullptr) != 1) return "";
  static const char kHex[] = "0123456789abcdef";
  // Two letters per byte, high half first: 0x3f becomes "3f", so a SHA-256 digest gives 64
  // letters.
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string PasswordResetUrlEncoded(const char* text) {
  LShortString out;
  LAppendEscapedKey(out, text);  // letters, digits and - . _ ~ ! stay; the rest as %XX
  return out.c_str();
}

class TakeTokenChange : public LRecordChange {
 public:
  TakeTokenChange(const std::string& digest, int64_t now) : m_digest(digest), m_now(now) {}
  bool Apply(LDataRecord& record) override {
    LWebAccountFields fields;
    LReadWebAccount(record, fields);
    // The caller looked for the record before this step, so it may be gone by now; a record
    // without fields counts as no account.
    if (!record.FirstField() || !fields.enabled) {
      result = LResetRequestResult::kNoAccount;
      return false;
    }
    const int64_t issued = fields.resetTokenTime;
    // With a token issued at 1000, requests up to 1299 are refused and one at 1300 passes. An
    // issue time in the future, as after the clock is set back, does not block a request.
    if (issued != 0 && m_now - issued >= 0 && m_now - issued < kLResetRequestPauseSeconds) {
      result = LResetRequestResult::kTooSoon;
      return false;
    }
    // Replaces any earlier digest, so a new request ends the previous link.
    record.SetString("ResetTokenHash", m_digest.c_str());
    record.SetInt64("ResetTokenTime", m_now);
    result = LResetRequestResult::kMailed;
    return true;
  }
  // Stays kFailed if Apply is never reached.
  LResetRequestResult result = LResetRequestResult::kFailed;

 private:
  std::string m_digest;
  int64_t m_now;
};

// A second use of the same link finds the digest field gone and fails the comparison.
class UseTokenChange : public LRecordChange {
 public:
  UseTokenChange(const std::string& digest, const char* password, int64_t now)
      : m_digest(digest), m_password(password), m_now(now) {}
  bool Apply(LDataRecord& record) override {
    LWebAccountFields fields;
    LReadWebAccount(record, fields);
    const int64_t issued = fields.resetTokenTime;
    // A token issued at 1000 works up to 2799 and is refused at 2800. Unlike the request pause, an
    // issue time in the future counts against it.
    bool valid = record.FirstField() && LSecretTextsEqual(m_digest.c_str(), fields.resetTokenHash.c_str()) &&
                 m_now - issued >= 0 && m_now - issued < kLResetTokenLifetimeSeconds;
    if (!valid) return false;
    if (!LSetWebAccountPassword(record, m_password)) return false;
    record.DeleteField("ResetTokenHash");
    record.SetInt64("ResetTokenTime", m_now);  // keeps the pause before the next request
    record.SetInt64("LogonFailTime", 0);
    record.SetInt("LogonFailures", 0);
    changed = true;
    return true;
  }
  bool changed = false;

 private:
  std::string m_digest;
  // Borrowed, not copied: the password must outlive this object.
  const char* m_password;
  int64_t m_now;
};

}  // namespace

void LSetWebLinkBase(const char* base, const char* secureBase) {
  std::lock_guard<std::mutex> hold(g_linkMutex);
  // A null base is stored as empty, since a std::string cannot be assigned from a null pointer.
  g_linkBase = base ? base : "";
  g_secureLinkBase = secureBase ? secureBase : "";
}

std::string LWebLinkBase(bool secure) {
  std::lock_guard<std::mutex> hold(g_linkMutex);
  return secure ? g_secureLinkBase : g_linkBase;
}

std::string LFormatResetMailBody(const char* key, const char* link) {
  std::string body = "A new password was asked for your logon to Quillmere Accounting Software.\r\n\r\n";
  body += "    Email: " + std::string(key) + "\r\n";
  body += "    Choose a new password here: " + std::string(link) + "\r\n\r\n";
  body += "The link works once and for 30 minutes. If you did not ask for it, ignore this message: your password "
          "stays as it is.\r\n";
  return body;
}

LResetRequestResult LRequestWebPasswordReset(const char* email, bool secure) {
  std::string key = LWebAccountKey(email);
  LShortString table;
  const std::string base = LWebLinkBase(secure);
  if (key.empty() || !LOpenWebAccountsTable(table)) return LResetRequestResult::kFailed;
  // Tests the prefix at position 0 only; an unset base fails here too, before any token is made.
  if (secure && base.rfind("https://", 0) != 0) return LResetRequestResult::kFailed;
  if (!LRecordExists(table.c_str(), key.c_str())) return LResetRequestResult::kNoAccount;
  char token[kTokenLetters + 1];
  if (!LRandomLowercase(token, kTokenLetters)) return LResetRequestResult::kFailed;
  TakeTokenChange change(Digest(token), LWebAccountNow());
  // The digest is stored before the mail is queued, so the link is usable when it arrives. Apply
  // sets kMailed before the record is written, so kMailed beside a failed change means the write
  // did not succeed and becomes kFailed.
  if (!LChangeRecordLocked(table.c_str(), key.c_str(), change))
    return change.result == LResetRequestResult::kMailed ? LResetRequestResult::kFailed : change.result;
  // The key is encoded because an address holds characters such as @, sent as %40; the token is
  // lowercase letters and needs none.
  std::string link = base + "resetpassword?u=" + PasswordResetUrlEncoded(key.c_str()) + "&t=" + token;
  // A plain memset on a buffer not read again may be optimised away; this call is not.
  OPENSSL_cleanse(token, sizeof token);
  // The mail comes from the business's reply address, as the service's other mails do.
  LShortString from;
  (void)LGetSetting("Email", "ReplyToEmail", "", &from);
  LQueueBackgroundEmail(key.c_str(), "Quillmere Accounting Software: Logon Details", from.c_str(),
                        LFormatResetMailBody(key.c_str(), link.c_str()).c_str(), nullptr, 0, false);
  return LResetRequestResult::kMailed;
}

LResetUseResult LUseWebPasswordReset(const char* key, const char* token, const char* password,
                                     const char* sessionFolder) {
  std::string lower = LWebAccountKey(key);
  LShortString table;
  if (!token || strlen(token) != kTokenLetters || lower.empty() || !LOpenWebAccountsTable(table) ||
      !LRecordExists(table.c_str(), lower.c_str()))
    return LResetUseResult::kInvalid;
  // Checked before the token is touched, so a refused password leaves the link usable for another
  // try.
  if (!password || !LWebPasswordRefusal(password).empty()) return LResetUseResult::kPasswordShort;
  UseTokenChange change(Digest(token), password, LWebAccountNow());
  if (!LChangeRecordLocked(table.c_str(), lower.c_str(), change) || !change.changed) return LResetUseResult::kInvalid;
  // Reached only after the password has changed, so a bad link logs nobody out.
  LEndWebUserSessions(sessionFolder, lower.c_str());
  return LResetUseResult::kChanged;
}
