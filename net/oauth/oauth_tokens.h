#pragma once
// OAuth 2 tokens of the Google and Microsoft mail accounts: the provider of an SMTP host, the
// installation's client settings of each provider, the validity check (by the stored expiry, with
// a margin of 1,200 seconds), the refresh with the stored refresh token, the interactive sign-in
// (browser and loopback redirect, oauth_signin.h) and the token use of the SMTP client's XOAUTH2
// step. Tokens and client secrets live only in the enciphered settings; nothing here logs or
// shows one. Every operation returns 0 done, 1 cancelled, 2 failed (reported through the wait
// handler). Runs on its caller's thread; the settings store is the only shared state.

#include <cstdint>

#include "foundation/text/string.h"

class LWaitHandler;

inline constexpr const char kLGoogleAuthSection[] = "GmailAuthCache";
inline constexpr const char kLMicrosoftAuthSection[] = "MicrosoftAuth";
// The providers' client settings (ClientId plain, ClientSecret enciphered, AuthorizeAddress,
// TokenAddress, UsePkce, SmtpHost and for Microsoft SmtpHost2).
inline constexpr const char kLGoogleClientSection[] = "GoogleOAuthClient";
inline constexpr const char kLMicrosoftClientSection[] = "MicrosoftOAuthClient";

inline constexpr const char kLGoogleMailScope[] = "https://mail.google.com/";
inline constexpr const char kLMicrosoftSmtpScope[] = "https://outlook.office.com/SMTP.Send offline_access";

// An access token counts as valid while its expiry is at least this far away.
inline constexpr int64_t kLOAuthValidityMarginSeconds = 1200;
// The clock the validity check and a reply's expiry are judged by, in seconds since the epoch
// (null restores time()). A test holds it still across a check made at the margin.
void LSetOAuthClock(int64_t (*clock)());
// Expiry used when a Google reply names none.
inline constexpr int64_t kLOAuthDefaultLifetimeSeconds = 31557600;

enum class LOAuthProvider { kNone, kGoogle, kMicrosoft };

struct LOAuthProviderConfig {
  LOAuthProvider provider = LOAuthProvider::kNone;
  const char* tokenSection = "";  // where the tokens are kept
  LShortString clientId;
  LShortString clientSecret;
  LShortString authorizeAddress;
  LShortString tokenAddress;
  bool usePkce = true;
};

// The provider of an SMTP host (exact, case-sensitive comparison with the configured hosts).
LOAuthProvider LOAuthProviderForSmtpHost(const char* smtpHost);
// Reads a provider's client settings. False for kNone.
bool LGetOAuthProviderConfig(LOAuthProvider provider, LOAuthProviderConfig* config);

// The SMTP client's entry: a valid token is available afterwards (checked, else refreshed).
// 2 without any request for a host that has no provider.
[[nodiscard]] int LEnsureSmtpOAuthToken(LWaitHandler* wait, const char* smtpHost);
// Copies the stored access token of the host's provider into token; other hosts leave it as it is.
void LGetSmtpOAuthAccessToken(const char* smtpHost, LLongString* token);
[[nodiscard]] int LCheckSmtpOAuthToken(LWaitHandler* wait, const char* smtpHost);

// 0 when section holds a non-empty access token whose expiry is at least the margin away; 2
// otherwise. No request is made.
[[nodiscard]] int LCheckCachedOAuthToken(LWaitHandler* wait, const char* section);
// The Microsoft check: like LCheckCachedOAuthToken, and a token that is no longer valid is
// deleted (with its expiry) so that the next step refreshes or signs in again.
[[nodiscard]] int LValidateMicrosoftToken(LWaitHandler* wait);

[[nodiscard]] int LRefreshMicrosoftToken(LWaitHandler* wait, const char* scope);
[[nodiscard]] int LRefreshGoogleToken(LWaitHandler* wait, const char* section, const char* scope);

// The interactive sign-ins (browser and loopback redirect). The stored tokens are replaced only
// when the whole new set was received.
[[nodiscard]] int LSignInMicrosoft(LWaitHandler* wait, const char* scope);
[[nodiscard]] int LSignInGoogle(LWaitHandler* wait, const char* section, const char* scope);

// Reads a token reply: "access_token" (a non-empty string), "expires_in" (a non-zero number;
// when allowMissingExpiry, a missing or zero one gives the default lifetime) and, when present,
// "refresh_token" (else refresh is emptied). expiry is now plus the lifetime. 0, or 2 for a reply
// that is not such JSON (an "error" member included).
[[nodiscard]] int LParseOAuthTokenResponse(LWaitHandler* wait, LLongString* access, int64_t* expiry,
                                           LLongString* refresh, const char* json, bool allowMissingExpiry = false,
                                           LShortString* scope = nullptr);

void LStoreOAuthScopes(const char* section, const char* scopes);
bool LHasOAuthScopes(const char* section, const char* scopes);
