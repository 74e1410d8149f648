// The VAT interface client: sign-in, tokens, obligations and returns.

#include "business/vat/vat_client.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/json.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/oauth/oauth_signin.h"
#include "net/oauth/oauth_support.h"

namespace {

constexpr char kAccept[] = "Accept: application/vnd.hmrc.1.0+json\r\n";
constexpr char kNotAuthorized[] = "Please authorize application to connect to HMRC";
// Twenty minutes, used for both the token request and the submission of a return.
constexpr int kPostTimeoutMs = 1200000;

// A JSON string member cut to 259 bytes; empty unless the member is a string. False when absent.
bool TextMember(const LJsonValue& object, const char* name, LShortString* out) {
  out->Clear();
  const LJsonMember* m = object.FindMember(name);
  if (!m) return false;
  if (m->value.GetType() == LJsonValue::kString) out->Assign(m->value.Text().c_str());
  return true;
}

// Only a JSON number counts; a number written as a string is refused. *out is left alone on false.
bool NumberMember(const LJsonValue& object, const char* name, double* out) {
  const LJsonMember* m = object.FindMember(name);
  if (!m || m->value.GetType() != LJsonValue::kNumber) return false;
  *out = m->value.IsInteger() ? static_cast<double>(m->value.Integer()) : m->value.Real();
  return true;
}

bool IntMember(const LJsonValue& object, const char* name, int32_t* out) {
  double value = 0;
  // The range is tested before the cast, because converting a double outside int32 is undefined.
  // The limits are open so that values whose whole part still fits are let through: 2147483647.5
  // becomes 2147483647. A fraction is dropped, and the negated test also refuses NaN.
  if (!NumberMember(object, name, &value) || !(value > -2147483649.0 && value < 2147483648.0)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// The token is written unescaped. IsUsableToken checks new tokens before they are stored, which
// keeps line ends out of this line.
void AppendAuthorization(LLongString& headers, const LShortString& token) {
  headers.Append("Authorization: Bearer ");
  headers.Append(token.c_str());
  headers.Append("\r\n");
}

// The header text without its last line end, the form the HTTP client takes.
void FinishHeaders(LLongString& headers) {
  // The line builders all end with "\r\n", so this must run once, after the last of them; a
  // further call would cut into the final value.
  if (headers.Length() >= 2) headers.Truncate(headers.Length() - 2);
}

// Checks the address before it applies the certificate settings. With a null dialog nothing is
// shown and the caller has to report the failure itself.
bool PrepareRequest(LVatDialog* dialog, LShortString* base) {
  if (!LGetMTDApiBase(dialog, base)) return false;
  if (!LApplyConfiguredTrust()) {
    if (dialog) dialog->ShowMessage(true, "Connection Failed", "Couldn't load the configured certificate authorities.");
    return false;
  }
  return true;
}

// The client secret is read from the enciphered settings, the identifier from the plain ones.
void ReadClient(LShortString* clientId, LShortString* secret) {
  LGetSetting(kLMTDSection, "ClientId", "", clientId);
  LGetEncipheredSetting(kLMTDSection, "ClientSecret", secret);
}

// A token that does not fit 259 bytes or holds a byte that cannot stand in a header line is
// refused rather than cut.
bool IsUsableToken(const LJsonValue& root, const char* name, LShortString* out) {
  out->Clear();
  const LJsonMember* m = root.FindMember(name);
  if (!m || m->value.GetType() != LJsonValue::kString) return false;
  const LLongString& text = m->value.Text();
  // The length comparison finds a zero byte inside the token, which JSON can express as an escape:
  // c_str() would end there and a shortened token would be stored.
  if (text.IsEmpty() || text.Length() > 259 || !LIsSafeHttpText(text.c_str()) || strlen(text.c_str()) != text.Length())
    return false;
  out->Assign(text.c_str());
  return true;
}

// The keys are gathered first and the inner block ends the scan before the first deletion, so that
// records are not removed from a table that is still being walked.
void DeleteAllObligations(const char* table) {
  LStringList keys;
  {
    LDataTableScan scan(table);
    // The scan holds the first record from its start.
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.Add(scan.Record().Key());
  }
  for (uint64_t i = 0; i < keys.Count(); ++i) LDeleteRecord(table, keys[i]);
}

}  // namespace

bool LGetMTDApiBase(LVatDialog* dialog, LShortString* base) {
  // The built-in address applies when none is configured, and passes the same check. A refused
  // address is cleared, so the caller cannot go on to use it.
  LGetSetting(kLMTDSection, "ApiBaseAddress", kLMTDDefaultApiBase, base);
  if (LIsSafeHttpsAddress(base->c_str(), false)) return true;
  if (dialog)
    dialog->ShowMessage(true, "Connection Failed",
                        "The address of the VAT service must be a secure (https) address of a host.");
  base->Clear();
  return false;
}

bool LInitVatDialog(const LProfile& profile, LVatDialog* dialog) {
  dialog->dataFolder.Clear();
  dialog->vatNumber.Clear();
  if (!profile.IsOpen()) return false;
  dialog->dataFolder = profile.DataFolder();
  LShortString misc;
  // A missing table or company record is no failure: the VAT number just stays empty. False is
  // returned only for a business that is not open.
  if (!LOpenTable(misc, dialog->dataFolder.c_str(), "Misc", "ID")) return true;
  LDataRecord company;
  if (LDataRecord::ReadFile(misc.c_str(), "Company", &company)) company.GetString("Number", "", dialog->vatNumber);
  return true;
}

// Rounding is needed because most decimal fractions have no exact double: 1.15 * 100.0 comes out
// just below 115, and a plain cast would give 114. Halves round away from zero.
int64_t LPoundsToPence(double pounds) { return static_cast<int64_t>(std::llround(pounds * 100.0)); }

// Adds and subtracts in whole pence, so the totals agree exactly with the rounded boxes. With
// 100.10 and 0.20 due and 150.00 reclaimed, box 3 is 10010 + 20 = 10030 pence and box 5 is 15000 -
// 10030 = 4970 pence, stored as 100.30 and 49.70. Box 5 is the size of the difference and carries
// no sign; which side is larger can be seen only by comparing boxes 3 and 4.
void LComputeVatReturnTotals(VATReturnData* data) {
  int64_t box1 = LPoundsToPence(data->vatDueSales);
  int64_t box2 = LPoundsToPence(data->vatDueAcquisitions);
  int64_t box4 = LPoundsToPence(data->vatReclaimedCurrPeriod);
  int64_t box3 = box1 + box2;
  int64_t box5 = box3 >= box4 ? box3 - box4 : box4 - box3;
  data->totalVatDue = static_cast<double>(box3) / 100.0;
  data->netVatDue = static_cast<double>(box5) / 100.0;
}

// Runs the browser sign-in and stores what the later token request needs; it does not fetch tokens
// itself. 0 means the code is stored, 2 that the preparation or the storing failed, and other
// answers of the sign-in are passed on unchanged.
int RunMTDAuthorizationDialog(LWaitHandler* wait) {
  LShortString base, clientId, secret;
  if (!PrepareRequest(nullptr, &base)) {
    wait->ReportError("The address of the VAT service must be a secure (https) address of a host.");
    return 2;
  }
  ReadClient(&clientId, &secret);
  LShortString authorize;
  authorize.Append(base.c_str());
  authorize.Append("/oauth/authorize");
  LOAuthAuthorization request;
  request.authorizeAddress = authorize.c_str();
  request.clientId = clientId.c_str();
  request.scope = "read:vat write:vat";
  request.usePkce = LGetSettingInt(kLMTDSection, "UsePkce", 0) != 0;
  LOAuthGrant grant;
  int rc = LRunOAuthBrowserSignIn(wait, request, &grant);
  if (rc != 0) return rc;
  // The three values belong together: the token request must repeat the redirect address of this
  // sign-in and, with PKCE, present its verifier.
  if (!LSetEncipheredSetting(kLMTDSection, "AuthorizationCode", grant.code.c_str()) ||
      !LSetCurrentUserSetting(kLMTDSection, "AuthorizationRedirect", grant.redirectUri.c_str()) ||
      !LSetEncipheredSetting(kLMTDSection, "CodeVerifier", grant.verifier.c_str())) {
    // Without the code RequestMTDTokens stops early, so a half-stored sign-in is never exchanged.
    LDeleteSettingAndShadow(kLMTDSection, "AuthorizationCode");
    return 2;
  }
  return 0;
}

void AuthorizeMTDApplication(LWaitHandler* wait, LVatDialog& dialog) {
  // The old tokens must go before the sign-in. RequestMTDTokens prefers a refresh whenever both
  // are stored, and would otherwise renew the old authorization and ignore the new code. It also
  // means that a sign-in that fails or is cancelled leaves the program unauthorized.
  LDeleteSettingAndShadow(kLMTDSection, "AuthorizationCode");
  LDeleteSettingAndShadow(kLMTDSection, "AccessToken");
  LDeleteSettingAndShadow(kLMTDSection, "RefreshToken");
  LDeleteSettingAndShadow(kLMTDSection, "CodeVerifier");
  wait->SetStatusText("Connecting to HMRC", 0);
  int result = RunMTDAuthorizationDialog(wait);
  LShortString access, refresh;
  if (result == 0 && RequestMTDTokens(wait, &access, &refresh)) {
    dialog.ShowMessage(false, "Successful Authorization", "Successful Authorization");
    return;
  }
  dialog.ShowMessage(true, "Authorization Failed", "Failed to connect to HMRC");
}

// Serves both the first exchange after a sign-in and later renewals; the stored settings decide
// which. The two outputs are first filled with the stored tokens, so after a failure they can hold
// old values and only the return value tells whether they are fresh.
bool RequestMTDTokens(LWaitHandler* wait, LShortString* accessToken, LShortString* refreshToken) {
  LShortString code, base, clientId, secret, redirect, verifier;
  LGetEncipheredSetting(kLMTDSection, "AuthorizationCode", &code);
  LGetEncipheredSetting(kLMTDSection, "AccessToken", accessToken);
  LGetEncipheredSetting(kLMTDSection, "RefreshToken", refreshToken);
  if (!PrepareRequest(nullptr, &base)) return false;
  ReadClient(&clientId, &secret);
  LLongString form;
  LAppendFormField(form, "client_secret", secret.c_str());
  LAppendFormField(form, "client_id", clientId.c_str());
  // Both tokens must be present for a renewal. If either is missing, the authorization code is
  // used, and without a code the function ends before any request is sent.
  if (!accessToken->IsEmpty() && !refreshToken->IsEmpty()) {
    LAppendFormField(form, "grant_type", "refresh_token");
    LAppendFormField(form, "refresh_token", refreshToken->c_str());
  } else {
    if (code.IsEmpty()) return false;
    LGetSetting(kLMTDSection, "AuthorizationRedirect", "", &redirect);
    LGetEncipheredSetting(kLMTDSection, "CodeVerifier", &verifier);
    LAppendFormField(form, "grant_type", "authorization_code");
    LAppendFormField(form, "redirect_uri", redirect.c_str());
    LAppendFormField(form, "code", code.c_str());
    // The verifier is empty when the sign-in ran without PKCE; the field is then left out instead
    // of being sent empty.
    if (!verifier.IsEmpty()) LAppendFormField(form, "code_verifier", verifier.c_str());
  }
  LShortString url;
  url.Append(base.c_str());
  url.Append("/oauth/token");
  LLongString noHeaders, reply;
  if (LHttpRequest(wait, "POST", url.c_str(), noHeaders, form, &reply, "application/x-www-form-urlencoded",
                   kPostTimeoutMs) != 0)
    return false;
  LJsonParseState state;
  LJsonValue root;
  // Nothing has been stored up to this point, so a reply that is cut off or is not an object
  // leaves the existing tokens in place.
  if (!LIsCompleteJsonObjectText(reply.c_str()) || LJsonValue::Parse(state, *wait, root, reply.c_str()) != 0 ||
      root.GetType() != LJsonValue::kObject)
    return false;
  LShortString access, refresh;
  // A reply with only one usable token is refused as a whole, because the next renewal needs both.
  if (!IsUsableToken(root, "access_token", &access) || !IsUsableToken(root, "refresh_token", &refresh)) return false;
  // Both values are stored, or neither: a failed second write puts the first back.
  LShortString oldAccess, oldRefresh;
  LGetEncipheredSetting(kLMTDSection, "AccessToken", &oldAccess);
  LGetEncipheredSetting(kLMTDSection, "RefreshToken", &oldRefresh);
  if (!LSetEncipheredSetting(kLMTDSection, "AccessToken", access.c_str())) return false;
  if (!LSetEncipheredSetting(kLMTDSection, "RefreshToken", refresh.c_str())) {
    (void)LSetEncipheredSetting(kLMTDSection, "AccessToken", oldAccess.c_str());
    (void)LSetEncipheredSetting(kLMTDSection, "RefreshToken", oldRefresh.c_str());
    return false;
  }
  *accessToken = access;
  *refreshToken = refresh;
  return true;
}

// False means that the reply is not JSON at all. Valid JSON without the expected members still
// gives true with empty texts, so callers must be ready for an empty message.
bool ParseMTDErrorReply(LWaitHandler* wait, const char* reply, LShortString* code, LShortString* message) {
  code->Clear();
  message->Clear();
  LJsonParseState state;
  LJsonValue root;
  if (LJsonValue::Parse(state, *wait, root, reply ? reply : "") != 0) return false;
  if (root.GetType() != LJsonValue::kObject) return true;
  TextMember(root, "code", code);
  TextMember(root, "message", message);
  return true;
}

// Adds the obligations of a reply to the business's table. It removes nothing itself:
// RetrieveVATObligations empties the table beforehand, so that old records do not block new ones
// with the same key. Records are saved one by one, and a bad item ends the work with the earlier
// ones already stored.
bool ParseVATObligations(LWaitHandler* wait, LVatDialog& dialog, const char* reply) {
  LJsonParseState state;
  LJsonValue root;
  if (!LIsCompleteJsonObjectText(reply) || LJsonValue::Parse(state, *wait, root, reply) != 0) return false;
  // The reply must consist of the one list and nothing else; an error object, for example, is
  // refused here before the table is opened.
  if (root.GetType() != LJsonValue::kObject || root.MemberCount() != 1) return false;
  const LJsonMember* list = root.FindMember("obligations");
  if (!list || list->value.GetType() != LJsonValue::kArray) return false;
  LShortString table;
  if (!LOpenTable(table, dialog.dataFolder.c_str(), "VATObligations", "ID")) return false;
  for (size_t i = 0; i < list->value.ElementCount(); ++i) {
    const LJsonValue& item = list->value.Element(i);
    if (item.GetType() != LJsonValue::kObject) return false;
    LShortString start, end, due, status, key, received;
    if (!TextMember(item, "start", &start) || !TextMember(item, "end", &end) || !TextMember(item, "due", &due) ||
        !TextMember(item, "status", &status) || !TextMember(item, "periodKey", &key))
      return false;
    // A received date is demanded only for status "F". For other statuses it is not read, and the
    // record gets an empty ReceivedDate.
    if (status == "F" && !TextMember(item, "received", &received)) return false;
    // The period key becomes the record key, so an item without one cannot be stored. Of several
    // items with the same key the first one stays; both cases are passed over without failing the
    // reply.
    if (key.IsEmpty() || LRecordExists(table.c_str(), key.c_str())) continue;
    LDataRecord record;
    record.SetKey(key.c_str());
    record.SetString("StartDate", start.c_str());
    record.SetString("EndDate", end.c_str());
    record.SetString("DueDate", due.c_str());
    record.SetString("Status", status.c_str());
    record.SetString("ReceivedDate", received.c_str());
    if (!LDataRecord::SaveToTable(table.c_str(), &record)) return false;
  }
  return true;
}

// Where the fraud-prevention headers stand among the request headers.
enum class HeaderOrder { kAcceptFirst, kFraudHeadersFirst };

// The common start of a request with the stored access token: the base address and the headers.
// Without a token, or when the base address is refused, the user is told (under failTitle) and
// false is returned.
bool BeginAuthorizedRequest(LVatDialog& dialog, const char* failTitle, HeaderOrder order, LShortString* base,
                            LLongString* headers) {
  // The token is checked first, so a user who has not signed in is asked to do so before any
  // address or certificate problem is mentioned.
  LShortString access;
  LGetEncipheredSetting(kLMTDSection, "AccessToken", &access);
  if (access.IsEmpty()) {
    dialog.ShowMessage(true, failTitle, kNotAuthorized);
    return false;
  }
  // PrepareRequest shows its own message, so none is added here.
  if (!PrepareRequest(&dialog, base)) return false;
  // The fraud-prevention lines go either here or after the authorization, never in both places.
  // FinishHeaders follows in either case, since the last line differs between the two orders.
  if (order == HeaderOrder::kFraudHeadersFirst) AppendMTDHeaders(dialog.display, *headers);
  headers->Append(kAccept);
  AppendAuthorization(*headers, access);
  if (order == HeaderOrder::kAcceptFirst) AppendMTDHeaders(dialog.display, *headers);
  FinishHeaders(*headers);
  return true;
}

// Fetches the obligations and replaces the stored ones. An expired token is renewed once:
// retryAllowed is false in the nested call, so a second refusal is reported instead of looping.
bool RetrieveVATObligations(LWaitHandler* wait, LVatDialog& dialog, bool retryAllowed) {
  LShortString base;
  LLongString headers;
  if (!BeginAuthorizedRequest(dialog, "VAT Obligations Retrieval Failed", HeaderOrder::kAcceptFirst, &base, &headers)) return false;

  LTime now = static_cast<LTime>(time(nullptr));
  // The query covers six months back and six months ahead of the current time.
  LTime from = LAddMonths(&now, -6), to = LAddMonths(&now, 6);
  LShortString fromText, toText, number;
  LFormatDate(from, fromText);
  LFormatDate(to, toText);
  // The number becomes part of the path, where a blank or a slash would otherwise change the
  // address.
  PercentEncodeText(dialog.vatNumber.c_str(), &number);
  LLongString query, reply;
  query.AppendFormat("from=%s&to=%s", fromText.c_str(), toText.c_str());
  LShortString url;
  url.Append(base.c_str());
  url.Append("/organisations/vat/");
  url.Append(number.c_str());
  url.Append("/obligations");
  int status = 0;
  int rc = LHttpGetText(wait, url.c_str(), query, headers, &reply, &status);
  // A completed transfer with a status outside 200 to 299 is treated like a failed one, so both
  // share the handling below.
  if (rc == 0 && (status < 200 || status > 299)) rc = 2;
  if (rc != 0) {
    LShortString code, message;
    if (!ParseMTDErrorReply(wait, reply.c_str(), &code, &message)) {
      dialog.ShowMessage(true, "VAT Obligations Retrieval Failed", "VAT Obligations Retrieval Failed");
      return false;
    }
    // Both the status and the code in the reply must match before a renewal is tried; other
    // refusals would not be cured by a new token.
    if (status == 401 && retryAllowed && code == "INVALID_CREDENTIALS") {
      LShortString newAccess, newRefresh;
      // The new tokens are not handed over: RequestMTDTokens has stored them, and
      // BeginAuthorizedRequest reads the access token from the settings again in the nested call.
      if (RequestMTDTokens(wait, &newAccess, &newRefresh)) return RetrieveVATObligations(wait, dialog, false);
      dialog.ShowMessage(true, "Authorization Failed", "Failed to connect to HMRC");
      return false;
    }
    dialog.ShowMessage(true, "VAT Obligations Retrieval Failed", message.c_str());
    return false;
  }
  LShortString table;
  if (!LOpenTable(table, dialog.dataFolder.c_str(), "VATObligations", "ID")) return false;
  // The old obligations are deleted only after a successful answer has arrived, so a lost
  // connection or a refusal leaves the last known list in place.
  DeleteAllObligations(table.c_str());
  return ParseVATObligations(wait, dialog, reply.c_str());
}

// Meant only for text with a decimal point, which the caller checks: "100" would shrink to "1".
// "12.50" becomes "12.5", while "12.00" first becomes "12." and then loses the point as well.
void TrimNumberZeros(char* number) {
  size_t length = strlen(number);
  while (length > 1 && number[length - 1] == '0') number[--length] = 0;
  if (length > 1 && number[length - 1] == '.') number[--length] = 0;
}

void AppendJsonAmount(LLongString& json, const char* name, double amount) {
  // A text of one character is just the opening brace, so the first member gets no comma.
  if (json.Length() > 1) json.AppendChar(',');
  json.AppendChar('"');
  json.Append(name);
  json.Append("\":");
  // Amounts go out in pence precision: the interface takes at most two decimals.
  char text[64];
  // Going through pence fixes the rounding before the text is made, by the same rule as the
  // totals: 1234.5 prints as "1234.50" and is then trimmed to "1234.5".
  snprintf(text, sizeof text, "%.2f", static_cast<double>(LPoundsToPence(amount)) / 100.0);
  if (strchr(text, '.')) TrimNumberZeros(text);
  if (strcmp(text, "-0") == 0) snprintf(text, sizeof text, "0");
  json.Append(text);
}

void LBuildVATReturnBody(const VATReturnData& data, LLongString* body) {
  LShortString key;
  PercentEncodeText(data.periodKey, &key);
  body->Clear();
  body->Append("{\"periodKey\":\"");
  LAppendJsonEscaped(*body, key.c_str());
  body->AppendChar('"');
  AppendJsonAmount(*body, "vatDueSales", data.vatDueSales);
  AppendJsonAmount(*body, "vatDueAcquisitions", data.vatDueAcquisitions);
  AppendJsonAmount(*body, "totalVatDue", data.totalVatDue);
  AppendJsonAmount(*body, "vatReclaimedCurrPeriod", data.vatReclaimedCurrPeriod);
  AppendJsonAmount(*body, "netVatDue", data.netVatDue);
  // These four boxes are int32 whole numbers and need no amount formatting. The literal also
  // closes the object opened above, so nothing can be appended afterwards.
  body->AppendFormat(",\"totalValueSalesExVAT\":%d,\"totalValuePurchasesExVAT\":%d,\"totalValueGoodsSuppliedExVAT\":%d,"
                     "\"totalAcquisitionsExVAT\":%d,\"finalised\":true}",
                     data.totalValueSalesExVAT, data.totalValuePurchasesExVAT, data.totalValueGoodsSuppliedExVAT,
                     data.totalAcquisitionsExVAT);
}

// Sends the figures as they are in data; the totals are not worked out here, so
// LComputeVatReturnTotals has to run first if the boxes have changed. The content of the reply is
// not examined: the result of the request alone decides which message is shown.
bool SubmitVATReturn(LWaitHandler* wait, LVatDialog& dialog, const VATReturnData& data) {
  LShortString base;
  LLongString headers;
  if (!BeginAuthorizedRequest(dialog, "Failed Submission", HeaderOrder::kFraudHeadersFirst, &base, &headers)) return false;
  LLongString body, reply;
  LBuildVATReturnBody(data, &body);
  LShortString number, url;
  PercentEncodeText(dialog.vatNumber.c_str(), &number);
  url.Append(base.c_str());
  url.Append("/organisations/vat/");
  url.Append(number.c_str());
  url.Append("/returns");
  if (LHttpRequest(wait, "POST", url.c_str(), headers, body, &reply, "application/json", kPostTimeoutMs) != 0) {
    dialog.ShowMessage(true, "Failed Submission", "VAT Returns Submission Failed");
    return false;
  }
  dialog.ShowMessage(false, "Successful Submission", "VAT Returns has been submitted successfully");
  return true;
}

bool ParseVATReturn(LWaitHandler* wait, const char* reply, VATReturnData* data) {
  LJsonParseState state;
  LJsonValue root;
  if (!LIsCompleteJsonObjectText(reply) || LJsonValue::Parse(state, *wait, root, reply) != 0) return false;
  // Ten is the period key, five amounts and four whole numbers, all read below. A reply with a
  // member more or less is refused.
  if (root.GetType() != LJsonValue::kObject || root.MemberCount() != 10) return false;
  LShortString key;
  if (!TextMember(root, "periodKey", &key)) return false;
  // The key is cut to the size of the field. The "%s" matters: a key used as the format itself
  // would have its percent signs interpreted.
  snprintf(data->periodKey, sizeof data->periodKey, "%s", key.c_str());
  // Reading stops at the first missing or non-numeric member, with the earlier ones already
  // written, so data may be used only when the answer is true.
  return NumberMember(root, "vatDueSales", &data->vatDueSales) &&
         NumberMember(root, "vatDueAcquisitions", &data->vatDueAcquisitions) &&
         NumberMember(root, "totalVatDue", &data->totalVatDue) &&
         NumberMember(root, "vatReclaimedCurrPeriod", &data->vatReclaimedCurrPeriod) &&
         NumberMember(root, "netVatDue", &data->netVatDue) &&
         IntMember(root, "totalValueSalesExVAT", &data->totalValueSalesExVAT) &&
         IntMember(root, "totalValuePurchasesExVAT", &data->totalValuePurchasesExVAT) &&
         IntMember(root, "totalValueGoodsSuppliedExVAT", &data->totalValueGoodsSuppliedExVAT) &&
         IntMember(root, "totalAcquisitionsExVAT", &data->totalAcquisitionsExVAT);
}

bool ViewVATReturn(LWaitHandler* wait, LVatDialog& dialog, const char* periodKey, VATReturnData* data) {
  LShortString base;
  LLongString headers;
  if (!BeginAuthorizedRequest(dialog, "Viewing of VAT Return Failed", HeaderOrder::kAcceptFirst, &base, &headers)) return false;
  LShortString number, key, url;
  PercentEncodeText(dialog.vatNumber.c_str(), &number);
  // A '#' in a key would end the path and start a fragment that is not sent to the server; "#001"
  // therefore goes out as "%23001".
  PercentEncodeText(periodKey, &key);
  url.Append(base.c_str());
  url.Append("/organisations/vat/");
  url.Append(number.c_str());
  url.Append("/returns/");
  url.Append(key.c_str());
  LLongString none, reply;
  int status = 0;
  int rc = LHttpGetText(wait, url.c_str(), none, headers, &reply, &status);
  // The status is checked beside the transfer result, so an error reply never reaches
  // ParseVATReturn and data stays unchanged.
  if (rc != 0 || status < 200 || status > 299) {
    dialog.ShowMessage(true, "Viewing VAT Return Failed", "Viewing VAT Return Failed");
    return false;
  }
  return ParseVATReturn(wait, reply.c_str(), data);
}
