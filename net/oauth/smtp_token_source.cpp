// The SMTP client's OAuth token source.

#include "net/oauth/smtp_token_source.h"

#include <cstring>

#include "foundation/text/string.h"
#include "net/mail/smtp_client.h"
#include "net/oauth/oauth_tokens.h"

namespace {

// The host name without a ":port" that the account setting may carry.
void HostName(const char* host, LShortString* name) {
  const char* colon = strchr(host ? host : "", ':');
  name->Assign(colon ? std::string_view(host, static_cast<size_t>(colon - host)) : std::string_view(host ? host : ""));
}

// Each call strips the port again because LOAuthProviderForSmtpHost compares the whole text
// exactly: a setting that ends in ":587" would otherwise match no configured host.
class SettingsTokenSource final : public LSmtpOAuthTokens {
 public:
  int EnsureToken(LWaitHandler* wait, const char* host) override {
    LShortString name;
    HostName(host, &name);
    return LEnsureSmtpOAuthToken(wait, name.c_str());
  }
  bool GetAccessToken(const char* host, LStringLongTemplate<char>* token) override {
    LShortString name;
    HostName(host, &name);
    // LGetSmtpOAuthAccessToken leaves the text alone for a host without a provider, so clearing it
    // first keeps a caller's earlier token from outliving a false result.
    token->Clear();
    if (LOAuthProviderForSmtpHost(name.c_str()) == LOAuthProvider::kNone) return false;
    LGetSmtpOAuthAccessToken(name.c_str(), token);
    return !token->IsEmpty();
  }
};

SettingsTokenSource g_source;

}  // namespace

void LInstallSmtpOAuthTokenSource() { LSetSmtpOAuthTokens(&g_source); }
