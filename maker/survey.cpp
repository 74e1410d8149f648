// The like-it page and the comment report.
#include "maker/survey.h"

#include "foundation/settings/settings_store.h"
#include "foundation/settings/split_test.h"
#include "maker/maker_query.h"
#include "maker/run_counters.h"
#include "net/http_client.h"
#include "net/web_links.h"

namespace {
// Builds the like-it page's address and posts the user's comment as a URL-encoded form. Both first
// look up their site setting and give up without it. Both ask LMayIdentifyAsking about the exact
// address in use, and its answer decides which usage parameters are added.
constexpr int kCommentTimeoutMs = 23194;
}  // namespace

bool LIsSurveyAvailable() {
  LLongString site;
  return LGetWebLinkSetting(kLMakerWebSite, site);
}

std::string LLikeItPageAddress(LMakerPresenter& presenter) {
  LLongString site;
  if (!LGetWebLinkSetting(kLMakerWebSite, site)) return {};
  std::string address = std::string(site.c_str()) + "/software/likeit.html";
  // Asked once, before any parameter is attached; the one answer governs ref, svar and the usage
  // parameters alike.
  const bool identify = LMayIdentifyAsking(address, presenter);
  address += "?software=Quillmere&version=13.00MAC&appname=Quillmere%20Accounting%20Software&domain=&base=accounting"
             "&email=";
  LShortString ref;
  if (identify && LGetSetting("Software", "Ref", "", &ref) && !ref.IsEmpty()) address += "&ref=" + LUrlEncode(ref.c_str());
  LLongString flags;
  if (identify && LGetSplitTestValues(&flags) && !flags.IsEmpty()) address += "&svar=" + LUrlEncode(flags.c_str());
  LAppendUsageParameters(address, identify);
  return address;
}

int SubmitComment(LWaitHandler* wait, const std::string& comment, LMakerPresenter& presenter) {
  // Counts bytes, not characters: 10 bytes are refused, 11 go on. This and the https test come
  // first, so the user is not asked about a comment that cannot be sent.
  if (comment.size() <= 10) return 2;
  LLongString site;
  if (!LGetWebLinkSetting(kLMakerCgiSite, site) || !LIsHttpsAddress(site.c_str())) return 2;
  const std::string url = std::string(site.c_str()) + "/cgi-bin/report.exe";
  std::string form = "software=Quillmere&version=13.00&report=COMMENT&text=COMMENT-" + LUrlEncode(comment) +
                     "&language=en&platform=Linux";
  LAppendUsageParameters(form, LMayIdentifyAsking(url, presenter));
  LLongString body, response;
  body.AssignText(form);
  return LHttpsPost(wait, url.c_str(), body, &response, LMakerTimeoutMs(kCommentTimeoutMs), "application/x-www-form-urlencoded", "");
}
