// Token checks, refreshes, sign-ins and storage of the mail providers.

#include "net/oauth/oauth_tokens.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "foundation/formats/json.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/oauth/oauth_signin.h"
#include "net/oauth/oauth_support.h"

namespace {

constexpr char kFormType[] = "application/x-www-form-urlencoded";
constexpr int kTokenTimeoutMs = 120000;

// Null means the system clock. The pointer is atomic and Now loads it once, so a change between
// the test and the call can't lead to a call through null.
std::atomic<int64_t (*)()> g_clock{nullptr};

int64_t Now() {
  int64_t (*clock)() = g_clock.load();
  return clock ? clock() : static_cast<int64_t>(time(nullptr));
}

// A missing expiry reads as 0, which LCheckCachedOAuthToken treats as no valid token.
void ReadAccessToken(const char* section, LLongString* token, int64_t* expiry) {
  token->Reserve(2048);
  LGetEncipheredSettingText(section, "AccessToken", token);
  *expiry = LGetSettingInt64(section, "AccessTokenExpires", 0);
}

// Removes the token and its expiry together but leaves the refresh token and the scopes, so that a
// later refresh can still work without the browser.
void DeleteAccessToken(const char* section) {
  LDeleteSettingAndShadow(section, "AccessToken");
  LDeleteSettingAndShadow(section, "AccessTokenExpires");
}

// Stores a complete token set. When any write fails the access token and its expiry are removed
// again, so that no half set is taken for a valid one, and false is returned.
bool StoreTokens(const char* section, const LLongString& access, int64_t expiry, const LLongString* refresh) {
  char expiryText[32];
  snprintf(expiryText, sizeof expiryText, "%lld", static_cast<long long>(expiry));
  // The writes run in this order and stop at the first failure. The refresh token goes first, so a
  // new access token is never stored when its refresh token could not be. The expiry goes last.
  bool ok = (!refresh || LSetEncipheredSettingText(section, "RefreshToken", *refresh)) &&
            LSetEncipheredSettingText(section, "AccessToken", access) &&
            LSetCurrentUserSetting(section, "AccessTokenExpires", expiryText);
  if (!ok) DeleteAccessToken(section);
  return ok;
}

// POSTs a form to a provider's token address; 0, 1 or 2 with reply filled. Refuses addresses
// that are not plain HTTPS and a trust file that cannot be loaded.
int PostTokenForm(LWaitHandler* wait, const char* address, const LLongString& form, LLongString* reply) {
  reply->Clear();
  // Provider addresses can be overridden in the settings, so the address is checked right before
  // each post: the form may carry the client secret, a code or a refresh token. The trust setting
  // is likewise applied anew for each post.
  if (!LIsSafeHttpsAddress(address, true)) {
    wait->ReportError("The token address is not a secure (https) address.");
    return 2;
  }
  if (!LApplyConfiguredTrust()) {
    wait->ReportError("Couldn't load the configured certificate authorities.");
    return 2;
  }
  LLongString noHeaders;
  return LHttpRequest(wait, "POST", address, noHeaders, form, reply, kFormType, kTokenTimeoutMs);
}

// Copies a JSON string member into out; false when absent or not a string.
bool StringMember(const LJsonValue& root, const char* name, LLongString* out) {
  // On false, out keeps what it held, so callers that need an empty text must clear it themselves.
  const LJsonMember* m = root.FindMember(name);
  if (!m || m->value.GetType() != LJsonValue::kString) return false;
  out->Assign(m->value.Text());
  return true;
}

// Empty pieces are dropped: "a++b" split at '+' adds "a" and "b". Parts already in the list stay,
// as the new ones are added behind them.
void SplitAppend(const char* text, char separator, LStringList* parts) {
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, separator);
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (n) parts->Add(std::string_view(p, n));
    if (!end) break;
    p = end + 1;
  }
}

// Fills only what comes from the settings; LGetOAuthProviderConfig sets the provider and the token
// section. The client secret has no default, and the request forms leave the field out when it is
// empty.
void ReadConfig(const char* section, const char* defaultAuthorize, const char* defaultToken, LOAuthProviderConfig* c) {
  LGetSetting(section, "ClientId", "", &c->clientId);
  LGetEncipheredSetting(section, "ClientSecret", &c->clientSecret);
  LGetSetting(section, "AuthorizeAddress", defaultAuthorize, &c->authorizeAddress);
  LGetSetting(section, "TokenAddress", defaultToken, &c->tokenAddress);
  c->usePkce = LGetSettingInt(section, "UsePkce", 1) != 0;
}

// Posts a token request form to the provider's token address; a request that fails (2) is
// reported. Returns PostTokenForm's result.
int RequestTokens(LWaitHandler* wait, const LOAuthProviderConfig& config, const LLongString& form,
                  LLongString* reply) {
  const int rc = PostTokenForm(wait, config.tokenAddress.c_str(), form, reply);
  // A cancelled request (1) is passed on without an error text, since the user stopped it.
  if (rc == 2) wait->ReportError("Couldn't request access token.");
  return rc;
}

// Stores a reply's tokens under section (a null refresh token keeps the stored one): 0, or 2
// with the failure reported.
int StoreReplyTokens(LWaitHandler* wait, const char* section, const LLongString& access, int64_t expiry,
                     const LLongString* refresh) {
  if (StoreTokens(section, access, expiry, refresh)) return 0;
  wait->ReportError("Couldn't store the access token.");
  return 2;
}

// Signs in through the browser and exchanges the code; stores the tokens on success.
int SignIn(LWaitHandler* wait, const LOAuthProviderConfig& config, const char* scope, bool needRefresh,
           LShortString* grantedScope) {
  // The request only points into config and scope, so both must stay unchanged until the browser
  // sign-in returns.
  LOAuthAuthorization request;
  request.authorizeAddress = config.authorizeAddress.c_str();
  request.clientId = config.clientId.c_str();
  request.scope = scope;
  request.usePkce = config.usePkce;
  // The redirect listener reads the code from the query of the request line, so Microsoft is asked
  // to answer in that form. Google is asked for offline access, which is what makes it issue the
  // refresh token that LSignInGoogle insists on.
  if (config.provider == LOAuthProvider::kMicrosoft) {
    request.extraName = "response_mode";
    request.extraValue = "query";
  } else {
    request.extraName = "access_type";
    request.extraValue = "offline";
  }
  LOAuthGrant grant;
  int rc = LRunOAuthBrowserSignIn(wait, request, &grant);
  if (rc != 0) return rc;

  wait->SetStatusText("Requesting access token", 0);
  LLongString form;
  LAppendFormField(form, "client_id", config.clientId.c_str());
  if (!config.clientSecret.IsEmpty()) LAppendFormField(form, "client_secret", config.clientSecret.c_str());
  if (config.provider == LOAuthProvider::kMicrosoft) LAppendFormField(form, "scope", scope);
  LAppendFormField(form, "code", grant.code.c_str());
  // The redirect address must equal the one sent with the authorisation request, port included.
  // The verifier below lets the provider check it against the challenge it was given then.
  LAppendFormField(form, "redirect_uri", grant.redirectUri.c_str());
  if (!grant.verifier.IsEmpty()) LAppendFormField(form, "code_verifier", grant.verifier.c_str());
  LAppendFormField(form, "grant_type", "authorization_code");
  LLongString reply;
  rc = RequestTokens(wait, config, form, &reply);
  if (rc != 0) return rc;
  LLongString access, refresh;
  int64_t expiry = 0;
  bool google = config.provider == LOAuthProvider::kGoogle;
  // Only Google replies may lack an expiry. With needRefresh set, a reply without a refresh token
  // fails as a whole, and nothing is stored.
  if (LParseOAuthTokenResponse(wait, &access, &expiry, &refresh, reply.c_str(), google, grantedScope) != 0 ||
      (needRefresh && refresh.IsEmpty())) {
    wait->ReportError(google ? "Tokens were not valid" : "Couldn't parse access token from response.");
    return 2;
  }
  // The last point at which cancelling leaves the stored tokens as they were.
  if (wait->Idle()) return 1;
  // The refresh token is handed over even when empty, unlike in the refresh functions, which pass
  // null to keep the stored one: a new sign-in does not carry on with the token of an earlier one.
  return StoreReplyTokens(wait, config.tokenSection, access, expiry, &refresh);
}

}  // namespace

void LSetOAuthClock(int64_t (*clock)()) { g_clock = clock; }

LOAuthProvider LOAuthProviderForSmtpHost(const char* smtpHost) {
  // Tested first so that an empty host can't match a host setting that happens to be empty.
  if (!smtpHost || !*smtpHost) return LOAuthProvider::kNone;
  LShortString host;
  LGetSetting(kLGoogleClientSection, "SmtpHost", "smtp.gmail.com", &host);
  if (host == smtpHost) return LOAuthProvider::kGoogle;
  LGetSetting(kLMicrosoftClientSection, "SmtpHost", "smtp-mail.outlook.com", &host);
  if (host == smtpHost) return LOAuthProvider::kMicrosoft;
  LGetSetting(kLMicrosoftClientSection, "SmtpHost2", "smtp.office365.com", &host);
  if (host == smtpHost) return LOAuthProvider::kMicrosoft;
  return LOAuthProvider::kNone;
}

// For a provider other than the two known ones only the provider field is set, and false is
// returned. LSignInGoogle replaces the token section afterwards.
bool LGetOAuthProviderConfig(LOAuthProvider provider, LOAuthProviderConfig* config) {
  config->provider = provider;
  if (provider == LOAuthProvider::kGoogle) {
    config->tokenSection = kLGoogleAuthSection;
    ReadConfig(kLGoogleClientSection, "https://accounts.google.com/o/oauth2/v2/auth",
               "https://oauth2.googleapis.com/token", config);
    return true;
  }
  if (provider == LOAuthProvider::kMicrosoft) {
    config->tokenSection = kLMicrosoftAuthSection;
    ReadConfig(kLMicrosoftClientSection, "https://login.microsoftonline.com/consumers/oauth2/v2.0/authorize",
               "https://login.microsoftonline.com/consumers/oauth2/v2.0/token", config);
    return true;
  }
  return false;
}

// Returns 0, or 1 when the parser was cancelled, or 2 for an unusable reply. On any result but 0
// the access token, refresh token and scope are empty and the expiry is 0, so a caller can't pick
// up half a reply.
int LParseOAuthTokenResponse(LWaitHandler* wait, LLongString* access, int64_t* expiry, LLongString* refresh,
                             const char* json, bool allowMissingExpiry, LShortString* scope) {
  access->Clear();
  refresh->Clear();
  *expiry = 0;
  if (scope) scope->Clear();
  // Taken before the parse, so that time spent parsing isn't added to the token's life.
  int64_t now = Now();
  LJsonParseState state;
  LJsonValue root;
  if (!LIsCompleteJsonObjectText(json)) return 2;
  int rc = LJsonValue::Parse(state, *wait, root, json ? json : "");
  if (rc != 0) return rc;
  // An "error" member makes the reply a failure whatever else it holds, even next to an access
  // token.
  if (root.GetType() != LJsonValue::kObject || root.FindMember("error")) return 2;
  if (!StringMember(root, "access_token", access) || access->IsEmpty()) {
    access->Clear();
    return 2;
  }
  const LJsonMember* e = root.FindMember("expires_in");
  int64_t lifetime = 0;
  // The lifetime is taken as a number or as a text of digits: 3600 and "3600" give the same value.
  // A missing member, another type or a text without digits leaves 0.
  if (e && e->value.GetType() == LJsonValue::kNumber)
    lifetime = e->value.IsInteger() ? e->value.Integer() : static_cast<int64_t>(e->value.Real());
  else if (e && e->value.GetType() == LJsonValue::kString)
    lifetime = strtoll(e->value.Text().c_str(), nullptr, 10);
  // Zero stands for a missing lifetime here, so a reply that states 0 gets the default as well
  // when the caller allows it. Without that permission 0 is refused below, as are negative values
  // and any above ten times the default.
  if (lifetime == 0 && allowMissingExpiry)
    lifetime = kLOAuthDefaultLifetimeSeconds;
  if (lifetime <= 0 || lifetime > 10LL * kLOAuthDefaultLifetimeSeconds) {
    access->Clear();
    return 2;
  }
  *expiry = now + lifetime;
  if (!StringMember(root, "refresh_token", refresh)) refresh->Clear();
  // An empty scope tells the caller that the reply didn't name any, which LRefreshGoogleToken
  // takes as no change to the scopes granted before.
  if (scope) {
    LLongString s;
    if (StringMember(root, "scope", &s)) scope->Assign(std::string_view(s.c_str(), s.Length()));
  }
  return 0;
}

int LCheckCachedOAuthToken(LWaitHandler* wait, const char* section) {
  wait->SetStatusText("Validating Access Token", 0);
  LLongString token;
  int64_t expiry = 0;
  ReadAccessToken(section, &token, &expiry);
  if (wait->Idle()) return 1;
  // The token must still have at least the margin to run, so that it doesn't expire between this
  // check and its use. A remainder exactly equal to the margin is still accepted.
  return !token.IsEmpty() && expiry > 0 && expiry - Now() >= kLOAuthValidityMarginSeconds ? 0 : 2;
}

int LValidateMicrosoftToken(LWaitHandler* wait) {
  int rc = LCheckCachedOAuthToken(wait, kLMicrosoftAuthSection);
  // Only a token found invalid is deleted; a cancelled check (1) has not judged it and leaves it
  // in place.
  if (rc == 2) DeleteAccessToken(kLMicrosoftAuthSection);
  return rc;
}

int LRefreshMicrosoftToken(LWaitHandler* wait, const char* scope) {
  wait->SetStatusText("Refreshing access token", 0);
  LLongString oldRefresh;
  oldRefresh.Reserve(512);
  LGetEncipheredSettingText(kLMicrosoftAuthSection, "RefreshToken", &oldRefresh);
  // Without a refresh token there is nothing to send, so the answer depends on the stored access
  // token alone.
  if (oldRefresh.IsEmpty()) return LValidateMicrosoftToken(wait);
  // The old access token goes before the request is made, so a refresh that fails or is cancelled
  // leaves none behind. The refresh token stays for another try.
  DeleteAccessToken(kLMicrosoftAuthSection);
  LOAuthProviderConfig config;
  LGetOAuthProviderConfig(LOAuthProvider::kMicrosoft, &config);
  LLongString form, reply;
  LAppendFormField(form, "client_id", config.clientId.c_str());
  if (!config.clientSecret.IsEmpty()) LAppendFormField(form, "client_secret", config.clientSecret.c_str());
  LAppendFormField(form, "scope", scope);
  LAppendFormField(form, "refresh_token", oldRefresh.c_str());
  LAppendFormField(form, "grant_type", "refresh_token");
  int rc = RequestTokens(wait, config, form, &reply);
  if (rc != 0) return rc;
  LLongString access, refresh;
  int64_t expiry = 0;
  if (LParseOAuthTokenResponse(wait, &access, &expiry, &refresh, reply.c_str()) != 0) {
    wait->ReportError("Couldn't parse access token from response.");
    return 2;
  }
  // A reply without a new refresh token leaves the old one in force.
  return StoreReplyTokens(wait, kLMicrosoftAuthSection, access, expiry, refresh.IsEmpty() ? nullptr : &refresh);
}

int LRefreshGoogleToken(LWaitHandler* wait, const char* section, const char* scope) {
  // Answers 2 without any network traffic when the section's recorded scopes don't cover the
  // request: a refresh can't widen what the user granted, only a new sign-in can.
  if (!LHasOAuthScopes(section, scope)) return 2;
  LLongString oldRefresh;
  oldRefresh.Reserve(512);
  LGetEncipheredSettingText(section, "RefreshToken", &oldRefresh);
  if (oldRefresh.IsEmpty()) return 2;
  LOAuthProviderConfig config;
  LGetOAuthProviderConfig(LOAuthProvider::kGoogle, &config);
  LLongString form, reply;
  LAppendFormField(form, "refresh_token", oldRefresh.c_str());
  LAppendFormField(form, "client_id", config.clientId.c_str());
  if (!config.clientSecret.IsEmpty()) LAppendFormField(form, "client_secret", config.clientSecret.c_str());
  LAppendFormField(form, "grant_type", "refresh_token");
  wait->SetStatusText("Retrieving Access Token...", 0);
  if (RequestTokens(wait, config, form, &reply) != 0) return 2;
  if (wait->Idle()) return 1;
  LLongString access, refresh;
  LShortString granted;
  int64_t expiry = 0;
  if (LParseOAuthTokenResponse(wait, &access, &expiry, &refresh, reply.c_str(), true, &granted) != 0) {
    wait->ReportError("Couldn't parse access token from response.");
    return 2;
  }
  // Every requested part must be among the granted words (a word matching when the part begins
  // with it). A reply without "scope" keeps the scopes granted before.
  if (!granted.IsEmpty()) {
    // This check comes before anything is stored, so a reply with too few permissions leaves the
    // earlier tokens untouched.
    LStringList wanted, words;
    SplitAppend(scope, '+', &wanted);
    SplitAppend(granted.c_str(), ' ', &words);
    for (uint64_t i = 0; i < wanted.Count(); ++i) {
      bool found = false;
      // The comparison runs over the length of the granted word: the part "mail.send" is covered
      // by the word "mail", but not the other way round. It relies on SplitAppend dropping empty
      // pieces, because a word of length 0 would match every part.
      for (uint64_t j = 0; j < words.Count() && !found; ++j)
        found = strncmp(wanted[i], words[j], strlen(words[j])) == 0;
      if (!found) {
        wait->ReportError("The account did not grant the mail permission.");
        return 2;
      }
    }
  }
  return StoreReplyTokens(wait, section, access, expiry, refresh.IsEmpty() ? nullptr : &refresh);
}

int LSignInMicrosoft(LWaitHandler* wait, const char* scope) {
  LOAuthProviderConfig config;
  LGetOAuthProviderConfig(LOAuthProvider::kMicrosoft, &config);
  // A reply without a refresh token is accepted here; LRefreshMicrosoftToken then has only the
  // access token to go by.
  return SignIn(wait, config, scope, false, nullptr);
}

int LSignInGoogle(LWaitHandler* wait, const char* section, const char* scope) {
  LOAuthProviderConfig config;
  LGetOAuthProviderConfig(LOAuthProvider::kGoogle, &config);
  // The tokens go under the caller's section instead of the default one. LRefreshGoogleToken must
  // be given the same section to find them again.
  config.tokenSection = section;
  LShortString granted;
  int rc = SignIn(wait, config, scope, true, &granted);
  // Scopes are recorded only once the tokens are stored, so a failed or cancelled sign-in can't
  // make LHasOAuthScopes vouch for something that was never granted.
  if (rc == 0) LStoreOAuthScopes(section, scope);
  return rc;
}

void LStoreOAuthScopes(const char* section, const char* scopes) {
  LShortString stored;
  LGetSetting(section, "Scopes", "", &stored);
  if (stored.IsEmpty()) {
    LSetCurrentUserSetting(section, "Scopes", scopes);
    return;
  }
  // Merges without repeating: stored "a+b" with new "b+c" becomes "a+b+c". The old order is kept
  // and nothing is ever removed.
  LStringList have, add;
  SplitAppend(stored.c_str(), '+', &have);
  SplitAppend(scopes, '+', &add);
  LLongString result;
  result.Append(stored.c_str());
  for (uint64_t i = 0; i < add.Count(); ++i) {
    if (have.IndexOf(add[i]) >= 0) continue;
    result.AppendChar('+');
    result.Append(add[i]);
    // Added to the known parts too, so that a part named twice in scopes is appended once.
    have.Add(add[i]);
  }
  LSetCurrentUserSetting(section, "Scopes", result.c_str());
}

bool LHasOAuthScopes(const char* section, const char* scopes) {
  LShortString stored;
  LGetSetting(section, "Scopes", "", &stored);
  if (stored.IsEmpty()) return false;
  if (strncmp(scopes, stored.c_str(), stored.Length()) == 0) return true;
  // Compares part by part, so the order doesn't matter: stored "a+b" covers "b+a" and also "b"
  // alone.
  LStringList have, wanted;
  SplitAppend(stored.c_str(), '+', &have);
  SplitAppend(scopes, '+', &wanted);
  for (uint64_t i = 0; i < wanted.Count(); ++i)
    if (have.IndexOf(wanted[i]) < 0) return false;
  return true;
}

int LCheckSmtpOAuthToken(LWaitHandler* wait, const char* smtpHost) {
  switch (LOAuthProviderForSmtpHost(smtpHost)) {
    // The Microsoft check also deletes a token that is no longer valid, while the Google check
    // only reads.
    case LOAuthProvider::kMicrosoft: return LValidateMicrosoftToken(wait);
    case LOAuthProvider::kGoogle: return LCheckCachedOAuthToken(wait, kLGoogleAuthSection);
    default: return 2;
  }
}

int LEnsureSmtpOAuthToken(LWaitHandler* wait, const char* smtpHost) {
  LOAuthProvider provider = LOAuthProviderForSmtpHost(smtpHost);
  if (provider == LOAuthProvider::kNone) return 2;
  int rc = LCheckSmtpOAuthToken(wait, smtpHost);
  // Only 2, no valid token, leads on to a refresh; a valid token (0) or a cancelled check (1) ends
  // here. No browser is opened on this path, so a final 2 leaves the interactive sign-in to the
  // caller.
  if (rc != 2) return rc;
  if (provider == LOAuthProvider::kMicrosoft) return LRefreshMicrosoftToken(wait, kLMicrosoftSmtpScope);
  return LRefreshGoogleToken(wait, kLGoogleAuthSection, kLGoogleMailScope);
}

// Reads the stored token without looking at its expiry, so LEnsureSmtpOAuthToken should have
// returned 0 first. For a host of neither provider, token is left as it was.
void LGetSmtpOAuthAccessToken(const char* smtpHost, LLongString* token) {
  LOAuthProvider provider = LOAuthProviderForSmtpHost(smtpHost);
  if (provider == LOAuthProvider::kNone) return;
  LGetEncipheredSettingText(provider == LOAuthProvider::kMicrosoft ? kLMicrosoftAuthSection : kLGoogleAuthSection,
                            "AccessToken", token);
}
